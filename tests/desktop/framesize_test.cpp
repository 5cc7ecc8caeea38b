// The frames of the windows the user sizes and whose contents change, on a
// desktop with a window manager (tests/support/run_under_wm.sh runs this
// program on Xvfb managed by openbox, at 1280 x 800 and, as a test of its
// own, at 1600 x 1000): the program started as a new user starts it against
// the simulator, each window opened through the menus, the tool bar or the
// axis tree as a new user opens it. The user then
//
// - drags the frame's corner smaller, then larger than the window opened;
// - sizes the frame through its window menu with the arrow keys (larger
//   where the work area has room);
// - clicks each control that changes what the window shows.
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
#include <QCheckBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frequency/tool/FranaForms.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/FrameDrag.h"
#include "tests/desktop/PressTable.h"
#include "tests/desktop/QvScreen.h"
#include "tests/desktop/TuningPages.h"
#include "tests/support/InSight.h"
#include "tests/support/ShownPixels.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/tact/ui/TactTimeCalcForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {
namespace framesize_test {
namespace {

std::string SizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// A step of the user that changes what the window shows, taken as the user
// takes it; fails telling why it could not be taken.
struct SControl {
  std::string what;
  std::function<::testing::AssertionResult(DesktopProgram&, QWidget* form)> take;
};

// The window's widget the locator finds clicked with the mouse in the
// middle of its part given (the whole widget unless given), once the widget
// is enabled and that part is wholly in sight.
SControl ClickOn(std::string what, std::function<QWidget*(QWidget* form, QRect* part)> find) {
  return {what, [what, find](DesktopProgram&, QWidget* form) -> ::testing::AssertionResult {
            QWidget* on = nullptr;
            QRect part;
            if (!WaitFor(
                    [&] {
                      on = form ? find(form, &part) : nullptr;
                      if (on && part.isNull()) part = on->rect();
                      return on && on->isEnabled() && PartInSight(on).contains(part);
                    },
                    20000)) {
              const QRect seen = on ? PartInSight(on) : QRect();
              std::string chain;
              for (const QWidget* p = on; p && p != form->parentWidget(); p = p->parentWidget())
                chain += " < " + ClassOf(p) + (p->isVisible() ? "" : " (hidden)") + " at " +
                         std::to_string(p->x()) + "," + std::to_string(p->y()) + " " + SizeText(p->size());
              return ::testing::AssertionFailure()
                     << what << " is not there to click: "
                     << (!on ? std::string("no such control")
                             : std::string(on->isEnabled() ? "enabled" : "disabled") + ", " +
                                   SizeText(seen.size()) + " of " + SizeText(part.size()) + " in sight;" + chain);
            }
            return ClickOnScreen(on, part.center());
          }};
}
// The control of that name.
SControl ClickNamed(const char* name) {
  return ClickOn(name, [name](QWidget* form, QRect*) { return form->findChild<QWidget*>(QString::fromLatin1(name)); });
}
// A tab of the window's tab widget the locator finds.
SControl TabOf(std::string tabs, int index, std::function<QTabWidget*(QWidget* form)> find) {
  return ClickOn(tabs + " tab " + std::to_string(index), [index, find](QWidget* form, QRect* part) {
    QTabWidget* t = find(form);
    if (!t || index >= t->count()) return static_cast<QWidget*>(nullptr);
    *part = t->tabBar()->tabRect(index);
    return static_cast<QWidget*>(t->tabBar());
  });
}
// A tab of the named tab widget.
SControl Tab(const char* tabs, int index) {
  return TabOf(tabs, index, [tabs](QWidget* form) { return form->findChild<QTabWidget*>(QString::fromLatin1(tabs)); });
}
// A tab of the frequency window's pages.
SControl FranaPage(int index) {
  return TabOf("the pages", index, [](QWidget* form) { return qobject_cast<TFranaMainForm*>(form)->pcFft; });
}
// A window kind: how the program is started and the window opened, the
// controls that change what it shows (taken in this order), and the parts
// that must stay in sight.
struct SWindowCase {
  const char* name;
  QStringList sim;
  int axes = 1;
  // Opens the window as a new user does; the window once it is ready, else
  // null after a failure that says why.
  std::function<QWidget*(DesktopProgram&)> open = {};
  std::vector<SControl> controls = {};
  std::vector<const char*> inSight = {};
  bool sizeable = true;  // false: a fixed border
  const char* settings = nullptr;  // lines the user wrote into the settings
};

void PrintTo(const SWindowCase& c, std::ostream* os) { *os << c.name; }

QStringList Args(std::initializer_list<const char*> args) {
  QStringList out;
  for (const char* a : args) out << QString::fromLatin1(a);
  return out;
}

const QStringList kPress = Args({"--axes", "1", "--press"});

// ---- Opening the windows ---------------------------------------------------------------------

// The window a step of the user brings up.
std::function<QWidget*(DesktopProgram&)> Opened(Step step) {
  return [step](DesktopProgram& p) -> QWidget* {
    QMdiSubWindow* sub = TakeStep(p, step);
    if (!sub) ADD_FAILURE() << step.cls << " did not open: " << ::testing::PrintToString(p.user.met);
    return sub ? sub->widget() : nullptr;
  };
}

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

// The second family's screen from the tool bar, once it has read its
// controller.
QWidget* QvScreen(DesktopProgram& p) {
  QWidget* form = Opened({"tbPnt", {}, {ChooseAxis(0), PositionPassword()}, "tavi::TEditPntQVForm"})(p);
  auto* f = qobject_cast<TEditPntQVForm*>(form);
  if (f && !WaitFor([f] { return QvIdle(f) && f->Screen().Online; }, 60000))
    ADD_FAILURE() << "the screen did not read its controller";
  return f;
}
SControl QvPushBox(int side) {
  return ClickOn(side == 1 ? "the outward push box" : "the return push box", [side](QWidget* form, QRect* part) {
    QCheckBox* box = qobject_cast<TEditPntQVForm*>(form)->PushBox(side);
    *part = QRect(0, 0, 16, box->height());  // its box
    return static_cast<QWidget*>(box);
  });
}

// The tuning window from the menus, online on axis 0; the monitoring mode
// it offers taken whenever it asks.
QWidget* Tuning(DesktopProgram& p) {
  p.user.Always(Press("tavi::TSlctModeMonitRavEriZeviForm", "btnYes"));
  return Opened({nullptr, {"MenuPara", "MenuParaTool", "ParaRavEriZevi"}, {TuneOnline(0)}, "tavi::TVozAzuTuningForm"})(
      p);
}
// Its model page's choice, then its next page.
const SControl kTuningNext = {"a model chosen, then 次へ", [](DesktopProgram& p, QWidget* form) {
                                auto* t = qobject_cast<TVozAzuTuningForm*>(form);
                                if (!ChooseLinearModel(t, 300)) return ::testing::AssertionFailure() << "no model";
                                return ClickNamed("spdbtnNext").take(p, form);
                              }};

// The cycle-time window from the tuning window's test-run page, the tuning
// window tuned by hand up to there.
QWidget* CycleTime(DesktopProgram& p) {
  auto* t = qobject_cast<TVozAzuTuningForm*>(Tuning(p));
  if (!t || !TuneByHandToTestRun(p, t)) return nullptr;
  if (const ::testing::AssertionResult quiet = QuietInFront(p.w.get()); !quiet) {
    ADD_FAILURE() << quiet.message();
    return nullptr;
  }
  if (!ClickOnScreen(t->Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc"))) return nullptr;
  tact::TTactTimeCalcForm* calc = nullptr;
  if (!WaitFor([&] { return (calc = tact::TactTimeCalcForm()) && calc->isVisible(); }, 60000)) {
    ADD_FAILURE() << "the cycle-time window did not open: " << ::testing::PrintToString(p.user.met);
    return nullptr;
  }
  if (const ::testing::AssertionResult quiet = QuietInFront(p.w.get()); !quiet) ADD_FAILURE() << quiet.message();
  return calc;
}

// The cycle-time window's patterns run: 実行, once it has filled its list
// of patterns.
const SControl kCycleTimeRun = {"実行", [](DesktopProgram&, QWidget* form) -> ::testing::AssertionResult {
                                   auto* calc = qobject_cast<tact::TTactTimeCalcForm*>(form);
                                   if (auto r = ClickOnScreen(calc->Button(QStringLiteral("Execute"))); !r) return r;
                                   if (WaitFor([calc] { return calc->PatternList()->count() > 0; }, 60000))
                                     return ::testing::AssertionSuccess();
                                   return ::testing::AssertionFailure() << "the patterns did not run";
                                 }};

const QStringList kTuned = Args({"--axes", "1", "--type", "AC30", "--plant", "14.2"});

// A user who chose the old protocol in the settings dialog.
const char* const kOldProtocolUser = "Prt :00000000\r\n";

const SWindowCase kCases[] = {
    {"PressProgramEditor",
     kPress,
     1,
     PressEditor,
     {ClickNamed("spbDspChng"), ClickNamed("btnChgDspAdc"), ClickNamed("btnChgDspAdc"), ClickNamed("spbDspChng")},
     {"QStatusBar"}},
    {"PressProgramTable", kPress, 1, PressTable, {ClickNamed("tbRefresh")}},
    {"PositionEditor",
     Args({"--axes", "1"}),
     1,
     Opened({"tbPnt", {}, {ChooseAxis(0), PositionPassword()}, "tavi::TEditPntForm"}),
     {ClickNamed("tbModeChange"), ClickNamed("tbModeChange")}},
    {"SmallPositionEditor",
     Args({"--axes", "1", "--type", "AE28"}),
     1,
     Opened({"tbPnt", {}, {ChooseAxis(0), PositionPassword()}, "tavi::TEditPntDovaForm"}),
     {ClickNamed("tbRfrsh")}},
    {"SecondFamilyScreen",
     Args({"--axes", "1", "--type", "EC00", "--actuator", "0,2,300"}),
     1,
     QvScreen,
     {QvPushBox(1), ClickNamed("btnChngUnit"), QvPushBox(1), QvPushBox(0), QvPushBox(0), ClickNamed("btnChngUnit")}},
    {"ParameterEditor",
     Args({"--axes", "1"}),
     1,
     Opened({"tbPara", {}, {ChooseAxis(0)}, "tavi::TEditParaModbusForm"})},
    {"OldProtocolParameterEditor",
     Args({"--axes", "1", "--protocol", "ascii", "--old-model", "3"}),
     1,
     Opened({"tbPara", {}, {ChooseAxis(0)}, "tavi::TEditParaForm"}),
     {},
     {},
     true,
     kOldProtocolUser},
    {"StatusMonitor",
     Args({"--axes", "1"}),
     1,
     Opened({nullptr, {"MenuMoni", "MoniStat"}, {ChooseAxis(0)}, "tavi::TMonitAxisForm"}),
     {ClickNamed("tbSIPM"), ClickNamed("tbPin"), ClickNamed("tbPin"), ClickNamed("tbSIPM")}},
    {"VelocityMonitor",
     Args({"--axes", "1"}),
     1,
     Opened({"tbVelCur", {}, {ChooseAxis(0)}, "tavi::TMonitVelCurForm"}),
     {ClickNamed("CheckBox1"), ClickNamed("CheckBox1"), ClickNamed("tbStart"), ClickNamed("tbStop")}},
    {"ServoMonitor",
     Args({"--axes", "1", "--type", "AE30"}),
     1,
     Opened({nullptr, {"MenuMoni", "MoniSrvBuf"}, {ChooseAxis(0)}, "tavi::TMonitSrvBufForm"}),
     {Tab("PageControl1", 1), Tab("PageControl1", 0), ClickNamed("chkCh2"), ClickNamed("chkCh2")}},
    {"PressRunWindow",
     kPress,
     1,
     Opened({"tbPrgMoni", {}, {}, "tavi::TSrvPrssCtrlForm"}),
     {ClickNamed("sbDspInOut")}},
    {"TuningWindow", kTuned, 1, Tuning, {kTuningNext, ClickNamed("spdbtnBack")}},
    {"CycleTimeWindow", kTuned, 1, CycleTime, {kCycleTimeRun, Tab("pgcTactTime", 1), Tab("pgcTactTime", 0)}, {}, false},
    {"FrequencyWindow",
     Args({"--axes", "1", "--type", "AE30", "--plant", "14.2"}),
     1,
     Opened({nullptr, {"MenuPara", "MenuParaTool", "ParaFrana"}, {FranaFromController()}, "tavi::TFranaMainForm"}),
     {FranaPage(1), FranaPage(0)},
     {},
     false},
};

// ---- The user's steps and what they leave ---------------------------------------------------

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
    ASSERT_TRUE(form_) << "the window closed " << after;
    ASSERT_TRUE(FrameSettled(Frame())) << "the frame keeps changing " << after;
    ShotOfScreen(QStringLiteral("frame-%1-%2").arg(QString::fromLatin1(GetParam().name)).arg(++shot_));
    EXPECT_EQ(Faults(), "") << after;
    if (ShownOnceStill([&] { return Unpainted() == 0; }, [&] { return form_->grab(PartInSight(form_)).toImage(); }))
      return;
    ADD_FAILURE() << after << ": " << Unpainted() << " px of the window in sight are not as it paints them"
                  << Where();
  }
  // Where the screen and the window's own painting differ, for a failure's
  // message; both pictures into TAVI_SHOTS_DIR when given.
  std::string Where() const {
    const QRect r = PartInSight(form_);
    const QImage shown = ShownArea(form_, r).convertToFormat(QImage::Format_RGB32);
    const QImage own = form_->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    QRect differ;
    for (int y = 0; y < std::min(shown.height(), own.height()); ++y)
      for (int x = 0; x < std::min(shown.width(), own.width()); ++x)
        if (!Within(shown.pixel(x, y), QColor(own.pixel(x, y)), 8)) differ |= QRect(x, y, 1, 1);
    const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
    if (!dir.isEmpty()) {
      const QString name = QStringLiteral("%1/frame-%2-%3-").arg(dir, QString::fromLatin1(GetParam().name)).arg(shot_);
      shown.save(name + QStringLiteral("shown.png"));
      own.save(name + QStringLiteral("own.png"));
    }
    const QWidget* at = form_->childAt(differ.center() + r.topLeft());
    const std::string over = at ? ClassOf(at) + " '" + at->objectName().toStdString() + "'" : "the window";
    return " (within " + std::to_string(differ.x() + r.x()) + "," + std::to_string(differ.y() + r.y()) + " " +
           SizeText(differ.size()) + " of the window, over " + over + ")";
  }

  // The least and the largest size the frame may have.
  QSize Least() const { return Frame()->minimumSizeHint().expandedTo(Frame()->minimumSize()); }
  QSize Most() const { return Frame()->maximumSize(); }
  // The frame's corner dragged by `by` with the mouse; the size it then has
  // is the user's. A fixed border keeps its size.
  void Drag(QPoint by, const std::string& what) {
    QMdiSubWindow* sub = Frame();
    const QSize before = sub->size();
    const bool sizeable = GetParam().sizeable;
    ASSERT_TRUE(DragFrameBorder(sub, Grip::Corner, by, sizeable)) << what;
    ASSERT_TRUE(FrameSettled(sub)) << what;
    const QSize want = sizeable ? (before + QSize(by.x(), by.y())).boundedTo(Most()).expandedTo(Least()) : before;
    EXPECT_EQ(SizeText(sub->size()), SizeText(want)) << what << " from " << SizeText(before);
    if (sizeable) user_ = sub->size();
    Check("after " + what);
  }
  // Smaller by a fifth each way, not below the frame's least size.
  void DragSmaller() {
    QMdiSubWindow* sub = Frame();
    const QSize spare = sub->size() - Least();
    Drag(QPoint(-std::min(sub->width() / 5, spare.width()), -std::min(sub->height() / 5, spare.height())),
         "the frame dragged smaller");
  }
  // Larger than the window opened by 100 x 60 px, as far as the work area
  // has room but for the keys' 20 px.
  void DragLarger() {
    const QRect g = Frame()->geometry();
    const QSize to = opened_ + QSize(100, 60) - g.size();
    Drag(QPoint(std::min(to.width(), Room().right() - 20 - g.right()),
                std::min(to.height(), Room().bottom() - 20 - g.bottom())),
         "the frame dragged larger");
  }
  // Through the window menu: four arrows right and four down where the
  // frame may grow (the work area has room, the window asks no less),
  // else left and up where it may be smaller. A fixed border's window menu
  // offers no Size.
  void SizeByKeys() {
    QMdiSubWindow* sub = Frame();
    if (!GetParam().sizeable) {
      QAction* size = WindowMenuSize(sub);
      ASSERT_NE(size, nullptr);
      EXPECT_FALSE(size->isEnabled()) << "the window menu of a fixed border offers Size";
      return;
    }
    const QRect g = sub->geometry();
    const QSize spare = sub->size() - Least(), more = Most() - sub->size();
    const auto way = [](int room, int more, int spare) { return room >= 20 && more >= 20 ? 4 : spare > 30 ? -4 : 0; };
    const QPoint steps(way(Room().right() - g.right(), more.width(), spare.width()),
                       way(Room().bottom() - g.bottom(), more.height(), spare.height()));
    ASSERT_FALSE(steps.isNull()) << "the frame can be sized neither way";
    const QSize before = sub->size();
    ASSERT_TRUE(SizeFrameByKeys(sub, steps));
    ASSERT_TRUE(FrameSettled(sub));
    EXPECT_EQ(SizeText(sub->size()), SizeText(before + QSize(5 * steps.x(), 5 * steps.y())))
        << "the keys did not size the frame";
    user_ = sub->size();
    Check("after the frame was sized through its window menu");
  }
  // Each control taken in turn, the window checked after each.
  void Controls() {
    for (const SControl& control : GetParam().controls) {
      const std::string after = "after " + control.what;
      ASSERT_TRUE(control.take(*this, form_)) << after;
      ASSERT_TRUE(QuietInFront(w.get())) << after << ": " << ::testing::PrintToString(user.met);
      Check(after);
      if (HasFatalFailure()) return;
    }
  }

  QPointer<QWidget> form_;
  QSize user_{0, 0};    // the size the user last gave the frame
  QSize opened_{0, 0};  // the frame as the window opened
  int shot_ = 0;
};

TEST_P(FrameSizedOnTheDesktop, KeepsTheUsersSizeInsideTheWorkAreaPainted) {
  const SWindowCase& c = GetParam();
  Start(c.sim, c.axes, {}, c.settings ? QString::fromLatin1(c.settings) : QString());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); })) << ::testing::PrintToString(user.met);
  user.StepDone();
  form_ = c.open(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(form_) << "the window did not open";
  ASSERT_NE(Frame(), nullptr) << "the window is not in the work area";
  Check("as the window opened");
  if (HasFatalFailure()) return;

  opened_ = Frame()->size();
  DragSmaller();
  if (HasFatalFailure()) return;
  DragLarger();
  if (HasFatalFailure()) return;
  SizeByKeys();
  if (HasFatalFailure()) return;
  Controls();
}

INSTANTIATE_TEST_SUITE_P(Desktop, FrameSizedOnTheDesktop, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SWindowCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace framesize_test
}  // namespace tavi::test
