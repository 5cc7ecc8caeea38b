// Message boxes whole on the desktop (tests/support/run_under_wm.sh: Xvfb
// managed by openbox): the program started as a new user starts it against
// the simulator as its README starts it, with a control FIFO; an alarm
// raised through it while the user goes to the alarm list with the ! tool
// button and declines its axis dialog, and the alarm box that the program
// then shows, again and again, the alarm cleared in between. Every box the
// user meets on the way is read as the user reads it once the window
// manager has given it the focus: each line of its text whole, the text as
// painted on the screen as wide as its lines, inside the box.
//
// A box's window is made at a small first size, and Qt moves it over its
// owner before it has taken the box's own size: the X server reports the
// first size, then the box's own, and the two reports may reach the
// program apart, as the window manager happens to pass on the box's first
// requests. That first size, reported late, must never leave the box
// narrower than its text.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alarm/ErrDef.h"
#include "data/AxisData.h"
#include "tests/app/AppTestUtil.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/support/WmTitle.h"

namespace tavi::test {
namespace {

constexpr int kAlarmCode = 0x0B0;  // "ﾊﾞﾝｸ30の実行時ﾃﾞｰﾀ異常(ﾊﾟﾗﾒｰﾀ)": the box asks whether to reset it
// How often the same box is raised: a late report of a box's first size
// comes now and then, as the window manager happens to pass on the box's
// first requests.
constexpr int kRaises = 30;

// The size a window of its own with an owner has before Qt sizes it
// (QWidget's first size for such a window).
const QSize kFirstSize(100, 30);

// The size of a window on the X server.
QSize ServerSize(const QWidget* window) {
  xcb_connection_t* c = wmtitle::Connection();
  if (!c) return {};
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window->winId())), nullptr);
  const QSize s = g ? QSize(g->width, g->height) : QSize();
  std::free(g);
  return s;
}

// Whether the box's label has been painted since the box last changed its
// size.
class CPaintedSinceResize : public QObject {
 public:
  CPaintedSinceResize(QWidget* box, QWidget* label) : box_(box), label_(label) {
    box->installEventFilter(this);
    label->installEventFilter(this);
  }
  bool painted = false;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == box_ && e->type() == QEvent::Resize) painted = false;
    if (o == label_ && e->type() == QEvent::Paint) painted = true;
    return false;
  }

 private:
  QWidget* box_;
  QWidget* label_;
};

// Waits until the box has settled: its size in the program is the size its
// window has on the X server, its text has been painted at that size, and
// so it stays for a moment (a size the program asked for may still be on
// its way to the server); then its pixels are on the screen.
bool Settled(QMessageBox* box) {
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return false;
  CPaintedSinceResize watch(box, label);
  label->update();
  const auto settled = [&] { return watch.painted && ServerSize(box) == box->size(); };
  bool held = false;
  QElapsedTimer total;
  total.start();
  while (!held && total.elapsed() < 20000)
    held = WaitFor(settled, 10000) && !PumpUntil([&] { return !settled(); }, 500);
  // A request that answers comes after all the program asked before it.
  if (xcb_connection_t* c = wmtitle::Connection())
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return held;
}

// What the user does not see whole of the box's text on the screen: a line
// wider than its label, the text as painted narrower than its widest line
// (cut at the label's edge), or the box narrower than its text and the
// layout's margins. Empty when all is whole.
std::vector<std::string> TextNotWhole(QMessageBox* box) {
  std::vector<std::string> out;
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return {"the box has no text label"};
  if (!Settled(box))
    out.push_back(QStringLiteral("the box did not settle: %1 x %2 in the program, %3 x %4 on the screen")
                      .arg(box->width())
                      .arg(box->height())
                      .arg(ServerSize(box).width())
                      .arg(ServerSize(box).height())
                      .toStdString());
  const QFontMetrics fm(label->font());
  const QRect room = label->contentsRect();
  int widest = 0;
  const QStringList lines = label->text().split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    const int w = fm.horizontalAdvance(lines[i]);
    widest = std::max(widest, w);
    if (w > room.width())
      out.push_back(QStringLiteral("line %1 \"%2\" needs %3 px, its label shows %4")
                        .arg(i + 1)
                        .arg(lines[i])
                        .arg(w)
                        .arg(room.width())
                        .toStdString());
  }
  // The text as the screen shows it: the columns of the label's area that
  // hold anything but the box's background.
  const QPoint at = label->mapToGlobal(QPoint(0, 0));
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), label->width(), label->height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  const QColor bg = box->palette().color(QPalette::Window);
  int inkLeft = shot.width(), inkRight = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor p = shot.pixelColor(x, y);
      if (std::abs(p.red() - bg.red()) + std::abs(p.green() - bg.green()) + std::abs(p.blue() - bg.blue()) < 96) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
    }
  // Glyphs stand a pixel or two inside their advance at either end.
  const int painted = inkRight - inkLeft + 1;
  if (painted < widest - fm.averageCharWidth())
    out.push_back(QStringLiteral("the text is painted %1 px wide, its widest line is %2 px").arg(painted).arg(widest).toStdString());
  int right = 0;
  box->layout()->getContentsMargins(nullptr, nullptr, &right, nullptr);
  const int needs = label->mapTo(box, room.topLeft()).x() + widest + right;
  if (ServerSize(box).width() < needs)
    out.push_back(QStringLiteral("the box is %1 px wide on the screen, its text needs %2 px with the margins")
                      .arg(ServerSize(box).width())
                      .arg(needs)
                      .toStdString());
  return out;
}

class BoxTextOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  void StartWithControl() {
    Start(WithControl({}), 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
    // The alarm list's axis dialog declined: the user changes their mind.
    user.Always(Press("tavi::TSelectForm", "bCancel"));
  }
  // The alarm raised at station 1 (axis 0) and the ! tool button clicked;
  // true once the program's alarm box has been met.
  bool RaiseAlarm() {
    const int before = alarmBoxes;
    if (!SimControl(QStringLiteral("alarm station=1 code=%1").arg(QString::number(kAlarmCode, 16).toUpper())))
      return false;
    ClickTool("tbErr");
    return !HasFatalFailure() && WaitFor([&] { return alarmBoxes > before; }, 30000);
  }
  // The alarm cleared at the controller and seen so by the program, so
  // that raising it again brings up its box again.
  bool ClearAlarm() {
    return QuietInFront(w.get()) && SimControl(QStringLiteral("alarm station=1 code=0")) &&
           WaitFor([] { return GetLastAlmCode(0) == 0; }, 30000);
  }
  // A box of the raised alarm (its text, as the box shows it).
  bool IsAlarmBox(const QMessageBox* box) const {
    QString text = ComposeTextMsgErr(kAlarmCode, 0, -1);
    return box && box->text() == text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }

  int alarmBoxes = 0;
};

// The same alarm raised again and again: every box the user meets shows
// every line of its text whole, however the window manager happens to pass
// on the box's first requests.
TEST_F(BoxTextOnTheDesktop, EveryLineOfAnAlarmBoxRaisedAgainAndAgainIsWhole) {
  StartWithControl();
  if (HasFatalFailure()) return;
  int boxes = 0;
  std::vector<std::string> cut;
  // Every box read once it has the focus, then declined (No, else OK).
  user.Always([&](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (!box) return false;
    ++boxes;
    for (const std::string& c : TextNotWhole(box))
      cut.push_back(QStringLiteral("box %1 (%2): ").arg(boxes).arg(box->text().section(u'\n', 0, 0)).toStdString() + c);
    if (IsAlarmBox(box) && ++alarmBoxes == 1) ShotOfScreen(QStringLiteral("alarm-box"));
    return false;
  });
  for (int i = 0; i < kRaises; ++i) {
    ASSERT_TRUE(RaiseAlarm()) << "raise " << i + 1 << ": no alarm box; " << ::testing::PrintToString(user.met);
    ASSERT_TRUE(ClearAlarm()) << "raise " << i + 1 << ": the alarm did not clear; " << ::testing::PrintToString(user.met);
  }
  EXPECT_EQ(alarmBoxes, kRaises) << ::testing::PrintToString(user.met);
  EXPECT_EQ(cut, std::vector<std::string>{}) << "of " << boxes << " boxes";
}

// The window system reports the alarm box's first size late, once the box
// is shown at its own size, the box's layout is asked again meanwhile, and
// then the size its window has on the X server is reported: the box stays
// as wide as its text. The reports are configure notices sent to the
// program alone, as the X server sends them.
TEST_F(BoxTextOnTheDesktop, ALateReportOfTheBoxsFirstSizeLeavesItWhole) {
  StartWithControl();
  if (HasFatalFailure()) return;
  QSize shown, late;
  std::vector<std::string> cut;
  user.Always([&](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (!IsAlarmBox(box)) return false;
    ++alarmBoxes;
    xcb_connection_t* c = wmtitle::Connection();
    if (!c || !Settled(box)) {
      cut.push_back("the box did not settle");
      return false;
    }
    shown = ServerSize(box);
    auto report = [&](QSize s) {
      xcb_configure_notify_event_t e;
      std::memset(&e, 0, sizeof e);
      e.response_type = XCB_CONFIGURE_NOTIFY;
      e.event = e.window = xcb_window_t(box->winId());
      const QPoint at = box->mapToGlobal(QPoint(0, 0));
      e.x = int16_t(at.x());
      e.y = int16_t(at.y());
      e.width = uint16_t(s.width());
      e.height = uint16_t(s.height());
      // An event goes out as 32 bytes, the notice's fields first; no event
      // mask: to the client that made the window, the program.
      char bytes[32] = {};
      static_assert(sizeof e <= sizeof bytes);
      std::memcpy(bytes, &e, sizeof e);
      xcb_send_event(c, 0, e.window, 0, bytes);
      xcb_flush(c);
    };
    report(kFirstSize);
    if (WaitFor([&] { return box->size() == kFirstSize; }, 10000)) late = kFirstSize;
    QCoreApplication::postEvent(box, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::sendPostedEvents(box, QEvent::LayoutRequest);
    report(shown);
    cut = TextNotWhole(box);
    ShotOfScreen(QStringLiteral("alarm-box-after-a-late-report"));
    return false;
  });
  ASSERT_TRUE(RaiseAlarm()) << ::testing::PrintToString(user.met);
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  EXPECT_EQ(late, kFirstSize) << "the program did not take the late report";
  EXPECT_EQ(cut, std::vector<std::string>{}) << "shown " << shown.width() << " x " << shown.height();
}

}  // namespace
}  // namespace tavi::test
