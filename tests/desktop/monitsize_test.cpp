// The axis status monitor sized by hand, on a desktop with a window
// manager (tests/support/run_under_wm.sh runs this program on Xvfb managed
// by openbox, at 1280 x 800 and, as a test of its own, at 1600 x 1000):
// the program started as a new user starts it against a register
// controller with force control and sixteen ports, the monitor opened
// through ﾓﾆﾀ > ｽﾃｰﾀｽ. The user drags the frame's border with the mouse
// (smaller, so that panels and grid rows are cut off, or larger) and
// clicks the panel buttons, in several orders. After each step:
//
// - every value the window shows in sight is on the screen as the window
//   paints it (read from the screen's pixels), and the window holds the
//   value the monitor has for it;
// - the frame is never larger than the panels laid out ask: the user may
//   shrink it but not enlarge it;
// - after a panel button the frame has the size the panels laid out ask,
//   and every panel shown is wholly in sight.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <ostream>
#include <string>
#include <vector>

#include "common/Layout.h"
#include "monitor/ui/MonitAxisForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/FrameDrag.h"
#include "tests/support/InSight.h"
#include "tests/support/ShownPixels.h"

namespace tavi::test {
namespace monitsize_test {
namespace {

// What the user does next.
struct Act {
  enum Kind { Shrink, Enlarge, Click } kind;
  int panel = -1;  // the button clicked
};
constexpr Act kShrink{Act::Shrink};
constexpr Act kEnlarge{Act::Enlarge};
constexpr Act Click(int panel) { return {Act::Click, panel}; }

struct SizeCase {
  const char* name;
  std::vector<Act> acts;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

const char* ActName(const Act& a) {
  static const char* const kPanels[kQntMonitPanel] = {"P", "F", "mA", "IN", "OUT", "SI", "NW"};
  switch (a.kind) {
    case Act::Shrink:
      return "the frame dragged smaller";
    case Act::Enlarge:
      return "the frame dragged larger";
    case Act::Click:
      break;
  }
  return kPanels[a.panel];
}

const SizeCase kCases[] = {
    // The current panel and the lower grid rows cut off, then the special
    // inputs' button twice.
    {"ShrunkThenSpecialInputs", {kShrink, Click(kPnlSipm), Click(kPnlSipm)}},
    // The ports' buttons, shrunk before each.
    {"ShrunkThenPorts", {kShrink, Click(kPnlPin), kShrink, Click(kPnlPout), Click(kPnlPin), Click(kPnlPout)}},
    // A panel off while the frame is small, back on.
    {"PanelOffShrunkOn", {Click(kPnlPin), kShrink, Click(kPnlPin), kShrink, Click(kPnlStat3)}},
    // Larger by hand at the full size and when shrunk.
    {"DraggedLarger", {kEnlarge, kShrink, kEnlarge, Click(kPnlSipm), kEnlarge, Click(kPnlSipm)}},
};

class MonitSizedOnTheDesktop : public OnTheDesktop<::testing::TestWithParam<SizeCase>> {
 protected:
  static QMdiSubWindow* Frame(TMonitAxisForm* f) { return qobject_cast<QMdiSubWindow*>(f->parentWidget()); }
  // The frame's margins around its form: its borders and title bar.
  static QSize Margins(TMonitAxisForm* f) {
    const QMargins m = Frame(f)->contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
  }
  // The size the panels laid out ask: to the right edge of the last column
  // shown and the bottom of the last row, as wide as the tool bar's
  // controls and 5 px more at least.
  static QSize LaidOut(TMonitAxisForm* f) {
    auto* bar = f->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    QSize s(GetExtentCtrls(bar).x() + 5, bar->geometry().bottom() + 1);
    for (int p = 0; p < kQntMonitPanel; ++p)
      if (QWidget* panel = f->Panel(p); panel && !panel->isHidden())
        s = s.expandedTo(QSize(panel->geometry().right() + 1, panel->geometry().bottom() + 1));
    return s;
  }
  // The frame at that size.
  static QSize FullFrame(TMonitAxisForm* f) { return LaidOut(f) + Margins(f); }

  // Each value in sight that the screen does not show as the window paints
  // it, or that the window does not hold as the monitor has it; empty when
  // all are shown.
  static std::string Unshown(TMonitAxisForm* f) {
    std::string out;
    const CMonitAxisModel& m = f->Model();
    for (int i = 0; i < kQntStCell; ++i) {
      QLabel* l = f->Cell(StCell(i));
      if (!l || !l->isVisible()) continue;
      const std::string name = l->objectName().toStdString();
      if (l->text() != m.cell(StCell(i)).text)
        out +=
            " " + name + " holds '" + l->text().toStdString() + "' for '" + m.cell(StCell(i)).text.toStdString() + "';";
      if (const int n = UnlikeOwnPainting(l, PartInSight(l)); n > 0)
        out += " " + name + " (" + std::to_string(n) + " px unpainted);";
    }
    for (int g = 0; g < kQntStGrid; ++g) {
      QTableWidget* grid = f->Grid(g);
      if (!grid || !grid->isVisible()) continue;
      const SGridRows& rows = m.grid(g);
      for (int r = 0; r < rows.rows; ++r) {
        const QTableWidgetItem* state = grid->item(r + 1, 2);
        const QString shown = state ? state->text() : QString();
        if (shown != rows.state[size_t(r)])
          out += " " + grid->objectName().toStdString() + " row " + std::to_string(r) + " holds '" +
                 shown.toStdString() + "';";
      }
      QWidget* cells = grid->viewport();
      if (const int n = UnlikeOwnPainting(cells, PartInSight(cells)); n > 0)
        out += " " + grid->objectName().toStdString() + " (" + std::to_string(n) + " px unpainted);";
    }
    return out;
  }
  // Waits until every value in sight is shown; the monitor redraws what
  // changed on its timer, and the screen follows.
  ::testing::AssertionResult AllShown(TMonitAxisForm* f, const std::string& after) {
    if (ShownOnceStill([&] { return Unshown(f).empty(); }, [f] { return f->grab().toImage(); }))
      return ::testing::AssertionSuccess();
    ShotOfScreen(QStringLiteral("monit-unshown-%1").arg(QString::fromStdString(after).replace(u' ', u'-')));
    return ::testing::AssertionFailure() << "after " << after << " not shown:" << Unshown(f);
  }
  // The frame no larger than the panels laid out ask, and exactly that
  // large after a panel button, with every panel shown wholly in sight.
  static ::testing::AssertionResult SizeFaults(TMonitAxisForm* f, const Act& a, const std::string& after) {
    const QSize full = FullFrame(f), now = Frame(f)->size();
    auto fail = [&] {
      return ::testing::AssertionFailure()
             << "after " << after << " the frame is " << now.width() << "x" << now.height()
             << ", the panels laid out ask " << full.width() << "x" << full.height() << " with the frame";
    };
    if (f->maximumSize() != LaidOut(f)) return fail() << " (the window may grow past them)";
    if (now.width() > full.width() || now.height() > full.height()) return fail() << " (larger)";
    if (f->size() != now - Margins(f)) return fail() << " (the form does not fill it)";
    if (a.kind != Act::Click) return ::testing::AssertionSuccess();
    if (now != full) return fail();
    for (int p = 0; p < kQntMonitPanel; ++p)
      if (f->PanelButton(p)->isChecked() && f->Panel(p)->isVisible() && !WhollyInSight(f->Panel(p)))
        return fail() << " and panel " << p << " is not wholly in sight";
    return ::testing::AssertionSuccess();
  }

  // The frame's corner dragged so that the form shows a little more than
  // half of its width and height: the right column (the current panel)
  // and the grids' lower rows cut off. Waits until the frame took it.
  ::testing::AssertionResult Shrink(TMonitAxisForm* f) {
    const QSize want(f->width() * 11 / 20, f->height() * 3 / 5);
    const QSize before = Frame(f)->size();
    if (auto r =
            DragFrameBorder(Frame(f), Grip::Corner, QPoint(want.width() - f->width(), want.height() - f->height()));
        !r)
      return r;
    if (WaitFor([&] { return Frame(f)->width() < before.width() && Frame(f)->height() < before.height(); }, 5000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the drag did not shrink the frame: " << before.width() << "x"
                                         << before.height() << " before, " << Frame(f)->width() << "x"
                                         << Frame(f)->height() << " after";
  }
  // The frame's corner dragged 160 px right and 120 px down, within the
  // work area. A frame smaller than its panels grows (the drag took it).
  static ::testing::AssertionResult Enlarge(TMonitAxisForm* f) {
    const QRect room = Frame(f)->mdiArea()->viewport()->rect();
    const QRect g = Frame(f)->geometry();
    const QPoint by(std::min(160, room.right() - 4 - g.right()), std::min(120, room.bottom() - 4 - g.bottom()));
    const QSize before = Frame(f)->size();
    const bool smaller = before.width() < FullFrame(f).width() && before.height() < FullFrame(f).height();
    if (auto r = DragFrameBorder(Frame(f), Grip::Corner, by); !r) return r;
    if (!smaller ||
        WaitFor([&] { return Frame(f)->width() > before.width() && Frame(f)->height() > before.height(); }, 5000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the drag did not enlarge the frame: " << before.width() << "x"
                                         << before.height() << " before, " << Frame(f)->width() << "x"
                                         << Frame(f)->height() << " after";
  }
};

TEST_P(MonitSizedOnTheDesktop, EveryValueShownAndTheFrameNoLargerThanItsPanels) {
  const SizeCase& c = GetParam();
  Start({QStringLiteral("--axes"), QStringLiteral("1")}, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); })) << ::testing::PrintToString(user.met);
  user.Will(ChooseAxis(0));
  ChooseMenu({"MenuMoni", "MoniStat"});
  if (HasFatalFailure()) return;
  TMonitAxisForm* f = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        f = ChildOf<TMonitAxisForm>(*w);
        return f && f->isVisible() && Frame(f);
      },
      20000))
      << ::testing::PrintToString(user.met);
  user.StepDone();
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  const QPointer<TMonitAxisForm> alive(f);
  for (int p : {kPnlStat3, kPnlPin, kPnlPout, kPnlSipm})
    ASSERT_TRUE(f->PanelButton(p)->isChecked() && f->Panel(p)->isVisible()) << "panel " << p << " is not shown";
  EXPECT_TRUE(AllShown(f, "the opening"));
  EXPECT_TRUE(SizeFaults(f, Click(kPnlStat1), "the opening"));
  const QString shot = QStringLiteral("monit-%1").arg(QString::fromLatin1(c.name));
  ShotOfScreen(shot + QStringLiteral("-0-open"));

  int step = 0;
  for (const Act& a : c.acts) {
    ++step;
    const std::string after = std::to_string(step) + " (" + ActName(a) + ")";
    switch (a.kind) {
      case Act::Shrink:
        ASSERT_TRUE(Shrink(f)) << "step " << after;
        break;
      case Act::Enlarge:
        ASSERT_TRUE(Enlarge(f)) << "step " << after;
        break;
      case Act::Click: {
        QToolButton* b = f->PanelButton(a.panel);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << "step " << after;
        const bool was = b->isChecked();
        ASSERT_TRUE(ClickOnScreen(b)) << "step " << after;
        ASSERT_TRUE(WaitFor([&] { return b->isChecked() != was; }, 5000)) << "the click did not reach " << after;
        break;
      }
    }
    ASSERT_TRUE(alive) << "the monitor closed";
    ShotOfScreen(shot + QStringLiteral("-%1").arg(step));
    EXPECT_TRUE(AllShown(f, "step " + after));
    EXPECT_TRUE(SizeFaults(f, a, "step " + after));
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, MonitSizedOnTheDesktop, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace monitsize_test
}  // namespace tavi::test
