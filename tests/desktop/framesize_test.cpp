// The frames of the windows the user sizes and whose contents change, on a
// desktop with a window manager (tests/support/run_under_wm.sh runs this
// program on Xvfb managed by openbox, at 1280 x 800 and, as a test of its
// own, at 1600 x 1000): the program started as a new user starts it against
// the simulator, each window opened through the menus, the tool bar or the
// axis tree as a new user opens it. The user then
//
// - drags the frame's corner smaller, and clicks each control that changes
//   what the window shows;
// - sizes the frame through its window menu with the arrow keys (larger
//   where the work area has room), and clicks the same controls again;
// - drags the corner larger, and clicks them once more.
//
// After each step the frame is no smaller than the size the user last gave
// it (unless the work area or the window's largest size is smaller), it is
// wholly inside the work area, the parts that must stay in sight (a status
// line) are, and the screen shows every part of the window in sight as the
// window paints it (no part left grey). A window with a fixed border keeps
// its size through the drags, and its window menu offers no Size.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/FrameDrag.h"
#include "tests/desktop/PressTable.h"
#include "tests/support/InSight.h"
#include "tests/support/ShownPixels.h"

namespace tavi::test {
namespace framesize_test {
namespace {

const QStringList kPress = {QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--press")};

// A window kind: how the program is started and the window opened, the
// controls that change what it shows (clicked in this order, each once it
// is shown and enabled), and the parts that must stay in sight.
struct SWindowCase {
  const char* name;
  QStringList sim;
  int axes = 1;
  // Opens the window as a new user does; the window once it is ready, else
  // null after a failure that says why.
  std::function<QWidget*(DesktopProgram&)> open;
  std::vector<const char*> controls;
  std::vector<const char*> inSight;
  bool sizeable = true;  // false: a fixed border
};

void PrintTo(const SWindowCase& c, std::ostream* os) { *os << c.name; }

// ---- Opening the windows ---------------------------------------------------------------------

// The press program table of axis 0 through ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑ > 編集, the axis
// chosen, all programs; once it has read its controller.
TPrgrmTblSrvPrssForm* OpenPressTableFromMenu(DesktopProgram& p) {
  p.user.Will(ChooseAxis(0));
  p.user.Will([](QDialog* d) {
    if (ClassOf(d) != "tavi::TSlctNoPrgrmForm") return false;
    auto* all = d->findChild<QRadioButton*>(QStringLiteral("rbPrgAll"));
    if (!all) return false;
    QTest::mouseClick(all, Qt::LeftButton);
    return Click(d, "btnOk");
  });
  p.ChooseMenu({"MenuPrg", "PrgEdit"});
  if (::testing::Test::HasFatalFailure()) return nullptr;
  TPrgrmTblSrvPrssForm* table = nullptr;
  if (!WaitFor(
          [&] {
            table = ChildOf<TPrgrmTblSrvPrssForm>(*p.w);
            return table && table->isVisible() && table->isEnabled() && table->Xfer().Idle();
          },
          60000)) {
    ADD_FAILURE() << "the program table did not come up: " << ::testing::PrintToString(p.user.met);
    return nullptr;
  }
  p.user.StepDone();
  if (const ::testing::AssertionResult quiet = QuietInFront(p.w.get()); !quiet) {
    ADD_FAILURE() << quiet.message();
    return nullptr;
  }
  return table;
}

QWidget* PressTable(DesktopProgram& p) { return OpenPressTableFromMenu(p); }

// The editor of program 45 from the tree while the program table is open:
// it opens beside the table, lower down the work area.
QWidget* PressEditor(DesktopProgram& p) {
  if (!OpenPressTableFromMenu(p)) return nullptr;
  return OpenPrgEditor(p, 45);
}

const SWindowCase kCases[] = {
    {"PressProgramEditor",
     kPress,
     1,
     PressEditor,
     {"spbDspChng", "btnChgDspAdc", "btnChgDspAdc", "spbDspChng"},
     {"QStatusBar"}},
    {"PressProgramTable", kPress, 1, PressTable, {"tbRefresh"}, {}},
};

// ---- The user's steps and what they leave ---------------------------------------------------

std::string SizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

class FrameSizedOnTheDesktop : public OnTheDesktop<::testing::TestWithParam<SWindowCase>> {
 protected:
  QMdiSubWindow* Frame() const { return qobject_cast<QMdiSubWindow*>(form_ ? form_->parentWidget() : nullptr); }
  QRect Room() const { return w->MdiArea()->viewport()->rect(); }

  // What is wrong with the frame and the window after a step; empty when
  // nothing is.
  std::string Faults() const {
    QMdiSubWindow* sub = Frame();
    if (!sub) return "the window has no frame";
    std::string out;
    const QSize least = user_.boundedTo(Room().size()).boundedTo(sub->maximumSize());
    if (sub->width() < least.width() || sub->height() < least.height())
      out += " the frame is " + SizeText(sub->size()) + ", smaller than the user made it (" + SizeText(user_) + ");";
    if (!Room().contains(sub->geometry()))
      out += " the frame at " + std::to_string(sub->x()) + "," + std::to_string(sub->y()) + " " +
             SizeText(sub->size()) + " is not wholly inside the work area of " + SizeText(Room().size()) + ";";
    for (const char* name : GetParam().inSight) {
      const QWidget* part = nullptr;
      for (const QWidget* c : form_->findChildren<QWidget*>())
        if (c->objectName() == QLatin1String(name) || c->metaObject()->className() == std::string(name)) part = c;
      if (!part || !WhollyInSight(part)) out += std::string(" ") + name + " is not wholly in sight;";
    }
    return out;
  }
  // The pixels in sight the screen shows otherwise than the window paints
  // them (a tool tip the pointer brought up is not the window's).
  int Unpainted() const {
    QToolTip::hideText();
    return UnlikeOwnPainting(form_, PartInSight(form_));
  }
  // The frame settled after the step, then checked; the window painted in
  // full once the screen has caught up with it.
  void Check(const std::string& after) {
    ShotOfScreen(QStringLiteral("frame-%1-%2").arg(QString::fromLatin1(GetParam().name)).arg(++shot_));
    ASSERT_TRUE(form_) << "the window closed " << after;
    ASSERT_TRUE(FrameSettled(Frame())) << "the frame keeps changing " << after;
    EXPECT_EQ(Faults(), "") << after;
    EXPECT_TRUE(WaitFor([&] { return Unpainted() == 0; }, 20000))
        << after << ": " << Unpainted() << " px of the window in sight are not as it paints them";
  }

  // The frame's corner dragged by `by` with the mouse; the size it then has
  // is the user's.
  void Drag(QPoint by, const std::string& what) {
    QMdiSubWindow* sub = Frame();
    const QSize before = sub->size();
    ASSERT_TRUE(DragFrameBorder(sub, Grip::Corner, by)) << what;
    ASSERT_TRUE(FrameSettled(sub)) << what;
    if (!GetParam().sizeable) {
      EXPECT_EQ(SizeText(sub->size()), SizeText(before)) << what << ": a fixed border took the drag";
      return;
    }
    EXPECT_NE(SizeText(sub->size()), SizeText(before)) << what << " did not size the frame";
    user_ = sub->size();
    Check("after " + what);
  }
  // Smaller by a fifth each way, not below the frame's least size.
  void DragSmaller() {
    QMdiSubWindow* sub = Frame();
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    const QPoint by(-std::min(sub->width() / 5, sub->width() - least.width()),
                    -std::min(sub->height() / 5, sub->height() - least.height()));
    Drag(by, "the frame dragged smaller");
  }
  // Larger by up to 150 x 100 px, as far as the work area has room.
  void DragLarger() {
    QMdiSubWindow* sub = Frame();
    const QRect g = sub->geometry();
    const QPoint by(std::min(150, Room().right() - 4 - g.right()), std::min(100, Room().bottom() - 4 - g.bottom()));
    Drag(by, "the frame dragged larger");
  }
  // Through the window menu: four arrows right and four down where the
  // work area has room, else left and up where the frame may be smaller.
  void SizeByKeys() {
    QMdiSubWindow* sub = Frame();
    if (!GetParam().sizeable) {
      QAction* size = WindowMenuSize(sub);
      ASSERT_NE(size, nullptr);
      EXPECT_FALSE(size->isEnabled()) << "the window menu of a fixed border offers Size";
      return;
    }
    const QRect g = sub->geometry();
    const QSize spare = sub->size() - sub->minimumSizeHint().expandedTo(sub->minimumSize());
    const auto way = [](int room, int spare) { return room > 30 ? 4 : spare > 30 ? -4 : 0; };
    const QPoint steps(way(Room().right() - g.right(), spare.width()), way(Room().bottom() - g.bottom(), spare.height()));
    ASSERT_FALSE(steps.isNull()) << "the frame can be sized neither way";
    const QSize before = sub->size();
    ASSERT_TRUE(SizeFrameByKeys(sub, steps));
    ASSERT_TRUE(FrameSettled(sub));
    EXPECT_EQ(SizeText(sub->size()), SizeText(before + QSize(5 * steps.x(), 5 * steps.y())))
        << "the keys did not size the frame";
    user_ = sub->size();
    Check("after the frame was sized through its window menu");
  }
  // Each control clicked in turn, the window checked after each.
  void Controls(const std::string& round) {
    for (const char* name : GetParam().controls) {
      const std::string after = std::string("after ") + name + " (" + round + ")";
      QAbstractButton* b = nullptr;
      ASSERT_TRUE(WaitFor(
          [&] {
            b = form_ ? form_->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
            return b && b->isEnabled() && WhollyInSight(b);
          },
          20000))
          << name << " is not there to click, " << after;
      ASSERT_TRUE(ClickOnScreen(b)) << after;
      ASSERT_TRUE(QuietInFront(w.get())) << after << ": " << ::testing::PrintToString(user.met);
      Check(after);
      if (HasFatalFailure()) return;
    }
  }

  QPointer<QWidget> form_;
  QSize user_{0, 0};  // the size the user last gave the frame
  int shot_ = 0;
};

TEST_P(FrameSizedOnTheDesktop, KeepsTheUsersSizeInsideTheWorkAreaPainted) {
  const SWindowCase& c = GetParam();
  Start(c.sim, c.axes);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); })) << ::testing::PrintToString(user.met);
  user.StepDone();
  form_ = c.open(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(form_) << "the window did not open";
  ASSERT_NE(Frame(), nullptr) << "the window is not in the work area";
  Check("as the window opened");
  if (HasFatalFailure()) return;

  DragSmaller();
  if (HasFatalFailure()) return;
  Controls("the frame dragged smaller");
  if (HasFatalFailure()) return;
  SizeByKeys();
  if (HasFatalFailure()) return;
  Controls("the frame sized through its window menu");
  if (HasFatalFailure()) return;
  DragLarger();
  if (HasFatalFailure()) return;
  Controls("the frame dragged larger");
}

INSTANTIATE_TEST_SUITE_P(Desktop, FrameSizedOnTheDesktop, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SWindowCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace framesize_test
}  // namespace tavi::test
