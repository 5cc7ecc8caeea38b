// The click that enters an edit selects its whole text, on a desktop with a
// window manager (tests/support/run_under_wm.sh runs this program on Xvfb
// managed by openbox): the program started as a new user starts it, each
// window opened through the main window, and each edit clicked with the X
// server's mouse as the first click after another control had the focus,
// as a user clicks into a field to change its value. The edit then shows
// its whole text selected, the value typed on the X server's keyboard
// replaces it, and the window takes the typed value.
//
// One table holds every such edit; the cases of one kind of controller run
// in one start of the program, window after window.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "alarm/InfoRegForm.h"
#include "common/MsgText.h"
#include "frequency/tool/FranaForms.h"
#include "frequency/tool/FranaPrintForm.h"
#include "position/PntCols.h"
#include "position/qv/QvRules.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "position/tune/ui/SmplTunePanel.h"
#include "position/ui/EditGrid.h"
#include "position/ui/EditPntForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/Hands.h"
#include "tests/desktop/QvScreen.h"
#include "tests/support/WmTitle.h"
#include "tests/support/XKeys.h"
#include "tests/support/XMouse.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi::test {
namespace selectall_test {
namespace {

constexpr uint32_t kTab = 0xff09;
constexpr uint32_t kReturn = xkeys::kReturn;

// The windows of the table.
enum class Win {
  InfoReg,      // register information window (maker mode)
  TuneModel,    // the tuning window's model page
  TuneIdent,    // its load page: the identification settings
  TuneLoad,     // the same: the load typed
  TuneTestRun,  // its test-run page
  Frequency,    // the frequency tool's value edits
  FranaPrint,   // the frequency tool's print dialog
  Loads,        // the simple-tuning panel's load dialog
  Actuator,     // the simple-tuning panel's actuator dialog
  Distance,     // the cycle-time fill's distance dialog: two positions
  DistanceMm,   // the same: a distance in mm
  Qv,           // the second family's screen
};

// One edit: clicked after `before` had the focus (clicked, or "<Tab>": the
// Tab key typed in the edit, which had the focus), the keys typed, the key
// that commits them (0 where the window's button does), and the value the
// window then takes (see Taken). Edits and controls are found by name,
// "#N" an edit whose tag is N, "@T.F" the second family's field of tag T
// and field F.
struct SEditCase {
  Win window;
  const char* edit;
  const char* before;
  const char* typed;
  uint32_t commit;
  const char* taken;
};

const SEditCase kCases[] = {
    // The address typed jumps there: the first row shows register 0x10A.
    {Win::InfoReg, "Memo1", "Grid", "10a", kReturn, "010A"},
    // Model page (stroke), load page (identification settings; the load
    // typed), test-run page: the text each shows once left.
    {Win::TuneModel, "edtSelectModelNewKindModelStroke", "cmbSelectModelNewKindModel", "250", kTab, "250"},
    {Win::TuneIdent, "edtMassTransportStartPosition", "edtMassTransportEndPosition", "10", kTab, "10.00"},
    {Win::TuneIdent, "edtMassTransportEndPosition", "edtMassTransportStartPosition", "200", kTab, "200.00"},
    {Win::TuneIdent, "edtMassTransport_MassTransport", "edtMassTransportStartPosition", "2.5", kTab, "2.500"},
    {Win::TuneIdent, "edtMassTransportAcceleration", "edtMassTransportStartPosition", "0.5", kTab, "0.50"},
    {Win::TuneIdent, "edtMassTransportDeceleration", "edtMassTransportStartPosition", "0.4", kTab, "0.40"},
    {Win::TuneIdent, "edtMassTransportVelocity", "edtMassTransportStartPosition", "100", kTab, "100.00"},
    {Win::TuneLoad, "edtMassTransportAssignment", "<Tab>", "5", kTab, "5.000"},  // the choice focuses it
    {Win::TuneTestRun, "edtTestRunStartPosition", "edtTestRunEndPosition", "5", kTab, "5.00"},
    {Win::TuneTestRun, "edtTestRunEndPosition", "edtTestRunStartPosition", "250", kTab, "250.00"},
    {Win::TuneTestRun, "edtTestRunVelocity", "edtTestRunStartPosition", "500", kTab, "500.00"},
    {Win::TuneTestRun, "edtTestRunAcceleration", "edtTestRunStartPosition", "0.2", kTab, "0.20"},
    {Win::TuneTestRun, "edtTestRunDeceleration", "edtTestRunStartPosition", "0.25", kTab, "0.25"},
    // The accepted text of each value edit (read-only ones keep theirs).
    {Win::Frequency, "#0", "#1", "1.5", kReturn, "1.500"},
    {Win::Frequency, "#1", "#0", "2", kReturn, "2"},
    {Win::Frequency, "#2", "#0", "7", kReturn, "12.286"},
    {Win::Frequency, "#3", "#0", "7", kReturn, "0.08139"},
    {Win::Frequency, "#4", "#5", "20", kReturn, "20.000"},
    {Win::Frequency, "#5", "#4", "2.5", kReturn, "2.500"},
    {Win::Frequency, "#6", "#7", "500", kReturn, "500.00000"},
    {Win::Frequency, "#7", "#6", "-250", kReturn, "-250.00000"},
    {Win::Frequency, "#8", "#9", "10", kReturn, "10.000"},
    {Win::Frequency, "#9", "#8", "3", kReturn, "3.000"},
    {Win::Frequency, "#10", "#11", "600", kReturn, "600.00000"},
    {Win::Frequency, "#11", "#10", "-300", kReturn, "-300.00000"},
    {Win::Frequency, "#12", "#10", "1", kReturn, "0.00000"},  // the analysed data are all 0
    {Win::Frequency, "#13", "#14", "12.5", kReturn, "12.50000"},
    {Win::Frequency, "#14", "#13", "2.25", kReturn, "2.25000"},
    {Win::Frequency, "#15", "#16", "0.8", kReturn, "0.800"},
    {Win::Frequency, "#16", "#15", "0.1", kReturn, "0.100"},
    {Win::Frequency, "#17", "#15", "5", kReturn, "1.000"},
    {Win::Frequency, "#18", "#15", "5", kReturn, "0.08139"},
    // The range each shows once committed.
    {Win::FranaPrint, "#1", "#0", "1.25", kReturn, "1.250"},
    {Win::FranaPrint, "#0", "#1", "20", kReturn, "20.000"},
    {Win::FranaPrint, "#3", "#2", "2", kReturn, "2.000"},
    {Win::FranaPrint, "#2", "#3", "12", kReturn, "12.000"},
    {Win::FranaPrint, "#5", "#4", "1.5", kReturn, "1.50000"},
    {Win::FranaPrint, "#4", "#5", "25", kReturn, "25.00000"},
    // The load stored in g once OK is clicked.
    {Win::Loads, "edtLoadCrrier_0", "edtLoadCrrier_1", "2.5", 0, "2500"},
    {Win::Loads, "edtLoadCrrier_1", "edtLoadCrrier_0", "1.25", 0, "1250"},
    {Win::Loads, "edtLoadCrrier_2", "edtLoadCrrier_3", "3", 0, "3000"},
    {Win::Loads, "edtLoadCrrier_3", "edtLoadCrrier_2", "0.75", 0, "750"},
    // The stroke the panel shows once the setting is chosen.
    {Win::Actuator, "edtStroke", "cmbTypeActuator", "250", 0, "250"},
    // The run from position 0 to position 1, and one of as many mm: the
    // rows filled for them take the same speed and accelerations.
    {Win::Distance, "edtNoPos_End", "edtNoPos_Start", "1", 0, "2.00 mm"},
    {Win::Distance, "edtNoPos_Start", "edtNoPos_End", "0", 0, "2.00 mm"},
    {Win::DistanceMm, "edtDistnc", "<Tab>", "2", 0, "2.00 mm"},
    // The screen's values: positions in 0.01 mm, the rest in percent; the
    // push force and the push's start once the outward motion pushes.
    {Win::Qv, "@0.0", "@0.1", "20", kReturn, "2000"},
    {Win::Qv, "@0.1", "@0.0", "250", kReturn, "25000"},
    {Win::Qv, "@1.0", "@2.0", "20", kReturn, "20"},
    {Win::Qv, "@2.0", "@1.0", "15", kReturn, "15"},
    {Win::Qv, "@3.0", "@1.0", "25", kReturn, "25"},
    {Win::Qv, "@1.1", "@2.1", "30", kReturn, "30"},
    {Win::Qv, "@2.1", "@1.1", "10", kReturn, "10"},
    {Win::Qv, "@3.1", "@1.1", "35", kReturn, "35"},
    {Win::Qv, "@4.1", "@1.1", "50", kReturn, "50"},
    {Win::Qv, "@0.2", "@0.0", "200", kReturn, "20000"},  // where the outward push starts
};

// The control of the window the key names (see SEditCase).
QWidget* Control(QWidget* window, const char* key) {
  const QString k = QString::fromLatin1(key);
  for (QWidget* c : window->findChildren<QWidget*>()) {
    if (k.startsWith(u'#')) {
      if (qobject_cast<QLineEdit*>(c) && c->property("tag").isValid() && c->property("tag").toInt() == k.mid(1).toInt())
        return c;
    } else if (k.startsWith(u'@')) {
      if (c->property("qvTag").isValid() &&
          QStringLiteral("@%1.%2").arg(c->property("qvTag").toInt()).arg(c->property("qvField").toInt()) == k)
        return c;
    } else if (c->objectName() == k) {
      return c;
    }
  }
  return nullptr;
}

// The case in its window as the user goes through it; fails saying what the
// user saw.
::testing::AssertionResult EnterAndType(CHands& hands, QWidget* window, const SEditCase& c) {
  auto* edit = qobject_cast<QLineEdit*>(Control(window, c.edit));
  const bool byTab = std::string(c.before) == "<Tab>";
  QWidget* before = byTab ? edit : Control(window, c.before);
  if (!edit || !before) return ::testing::AssertionFailure() << "no " << c.edit << " or " << c.before;
  if (!WaitFor([&] { return edit->isVisible() && edit->isEnabled() && window->isActiveWindow(); }, 20000))
    return ::testing::AssertionFailure() << "it is not there to click: visible " << edit->isVisible() << ", enabled "
                                         << edit->isEnabled() << "; the active window "
                                         << WidgetName(QApplication::activeWindow());
  if (byTab) {
    if (!edit->hasFocus()) return ::testing::AssertionFailure() << "the Tab key is typed in it, but it has no focus";
    if (auto r = hands.Key(kTab); !r) return r;
    if (!WaitFor([&] { return !edit->hasFocus(); }, 10000))
      return ::testing::AssertionFailure() << "the Tab key left the focus in it";
  } else {
    if (auto r = hands.Click(before); !r) return r;
    if (!WaitFor([&] { return before->hasFocus() || before->isAncestorOf(QApplication::focusWidget()); }, 10000))
      return ::testing::AssertionFailure() << c.before << " did not take the focus: it is on "
                                           << WidgetName(QApplication::focusWidget());
  }
  const QString was = edit->text();
  if (auto r = hands.Click(edit); !r) return r;
  if (!edit->hasFocus())
    return ::testing::AssertionFailure() << "the click left the focus on " << WidgetName(QApplication::focusWidget());
  // What the click selected is told beside what the typing made of it.
  std::string selected;
  if (edit->selectedText() != was)
    selected = "the click into it, showing \"" + was.toStdString() + "\", selected \"" +
               edit->selectedText().toStdString() + "\" with the caret at " + std::to_string(edit->cursorPosition());
  if (auto r = hands.Type(QString::fromLatin1(c.typed)); !r) return r;
  const QString typed = edit->text();
  if (c.commit)
    if (auto r = hands.Key(c.commit); !r) return r;
  if (!selected.empty())
    return ::testing::AssertionFailure() << selected << "; typing \"" << c.typed << "\" made \""
                                         << typed.toStdString() << "\"";
  return ::testing::AssertionSuccess();
}

// Two register controllers the tuning tools serve, with an actuator setting.
const QStringList kTunedAxes = {QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--type"),
                                QStringLiteral("AA02"), QStringLiteral("--actuator"), QStringLiteral("0,2,300")};

class SelectAllOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  // What goes wrong, case by case, and in the steps between them.
  std::vector<std::string> failures;

  void Fail(const std::string& what) { failures.push_back(what); }

  // Runs the window's cases in it; taken (where given) reads the value the
  // window took as each case is committed, else TakenAfter does once the
  // window has done with them.
  void RunCases(Win win, QWidget* window, const std::function<std::string(const SEditCase&, QLineEdit*)>& taken = {}) {
    for (const SEditCase& c : kCases) {
      if (c.window != win) continue;
      if (auto r = EnterAndType(hands, window, c); !r) Fail(std::string(c.edit) + ": " + r.message());
      if (taken) Expect(c, taken(c, qobject_cast<QLineEdit*>(Control(window, c.edit))));
    }
  }
  void TakenAfter(Win win, const std::function<std::string(const SEditCase&)>& taken) {
    for (const SEditCase& c : kCases)
      if (c.window == win) Expect(c, taken(c));
  }
  void Expect(const SEditCase& c, const std::string& took) {
    if (took != c.taken)
      Fail(std::string(c.edit) + ": typed \"" + c.typed + "\", the window took \"" + took + "\", not \"" + c.taken +
           "\"");
  }

  // A dialog the step opens, answered by running `run` in it (once: a
  // dialog offered again after a box of its own is cancelled).
  void AnswerDialog(const char* cls, const std::function<void(QDialog*)>& run, const char* cancel = "btnCancel") {
    auto seen = std::make_shared<bool>(false);
    user.Will([this, cls, run, cancel, seen](QDialog* d) {
      if (ClassOf(d) != cls) return false;
      if (*seen) {
        Fail(std::string(cls) + " offered again: what was typed was refused");
        return Click(d, cancel);
      }
      *seen = true;
      run(d);
      return true;
    });
  }

  QWidget* Child(const char* cls) {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
      if (s->widget() && ClassOf(s->widget()) == cls) return s->widget();
    return nullptr;
  }
  // A step that opens an MDI window of the class; the window once the main
  // window is in front again.
  QWidget* Opened(const char* cls) {
    QWidget* f = nullptr;
    EXPECT_TRUE(QuietInFront(w.get(), [&] { return (f = Child(cls)) != nullptr; }))
        << cls << ": " << ::testing::PrintToString(user.met);
    user.StepDone();
    return f;
  }
  // A button of a window clicked by the hand, then the main window in front
  // again (the dialogs on the way answered).
  void ClickButton(QWidget* window, const char* name) {
    ClickButton(qobject_cast<QAbstractButton*>(Control(window, name)), name);
  }
  void ClickButton(QAbstractButton* b, const char* name) {
    ASSERT_TRUE(b && WaitFor([b] { return b->isVisible() && b->isEnabled(); }, 20000)) << name;
    ASSERT_TRUE(hands.Click(b));
    ASSERT_TRUE(QuietInFront(w.get())) << name << ": " << ::testing::PrintToString(user.met);
  }
  void CloseAllWindows() {
    ChooseMenu({"MenuWindow", "WindowCloseAll"});
    ASSERT_TRUE(QuietInFront(w.get(), [this] { return w->MdiArea()->subWindowList().isEmpty(); }))
        << ::testing::PrintToString(user.met);
  }

  // ---- The windows, opened as the user opens them ---------------------------------------------

  // Maker mode (Ctrl and Alt on the version box's logo), then the register
  // information window from the monitor menu (with no other window open).
  void InfoReg() {
    CloseAllWindows();
    user.Will([](QDialog* d) {
      if (ClassOf(d) != "tavi::TAboutBox") return false;
      if (auto* logo = d->findChild<QAbstractButton*>(QStringLiteral("sbMorvek")))
        QTest::mouseClick(logo, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
      d->reject();
      return true;
    });
    ChooseMenu({"MenuHelp", "HelpAbout1"});
    ASSERT_TRUE(QuietInFront(w.get(), [this] { return w->Act(QStringLiteral("MoniDat"))->isVisible(); }))
        << "no maker mode: " << ::testing::PrintToString(user.met);
    user.StepDone();
    AnswerDialog("tavi::TInfoRegForm", [this](QDialog* d) {
      auto* f = static_cast<TInfoRegForm*>(d);
      RunCases(Win::InfoReg, f, [f](const SEditCase&, QLineEdit*) {
        return QString::asprintf("%04X", f->Rows()[size_t(f->Position())].Reg).toStdString();
      });
      hands.Key(xkeys::kEscape);
    });
    ChooseMenu({"MenuMoni", "MoniDat"});
    ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
    user.StepDone();
  }

  // The tuning window on the first axis: the model page's stroke, Next; the
  // load page's identification settings, then the typed load, Next; the
  // simple tuning, Next (the gains not transferred); the test-run page.
  void Tuning() {
    user.Will(TuneOnline(0));
    ChooseMenu({"MenuPara", "MenuParaTool", "ParaRavEriZevi"});
    auto* t = qobject_cast<TVozAzuTuningForm*>(Opened("tavi::TVozAzuTuningForm"));
    ASSERT_NE(t, nullptr);
    auto page = [&](Win win) {
      RunCases(win, t, [](const SEditCase&, QLineEdit* e) { return e->text().toStdString(); });
    };
    page(Win::TuneModel);
    ClickButton(t, "spdbtnNext");
    ASSERT_EQ(t->NoPage, 1) << ::testing::PrintToString(user.met);
    EXPECT_EQ(t->Ctrl<QLabel>("pnlStrokeLength")->text().toStdString(), "250") << "the stroke the load page shows";
    page(Win::TuneIdent);
    ClickButton(t, "rdbMassTransportAssignment");
    page(Win::TuneLoad);
    ClickButton(t, "spdbtnNext");
    ASSERT_EQ(t->NoPage, 2) << ::testing::PrintToString(user.met) << ::testing::PrintToString(failures);
    EXPECT_EQ(t->Wizard->DatRcrdAdjsted.LoadCrrier, 5000) << "the load the tuning takes";
    ClickButton(t, "rdbTuningMethodSimpleTuning");
    ClickButton(t, "spdbtnNext");
    ASSERT_EQ(t->NoPage, 4) << ::testing::PrintToString(user.met);
    page(Win::TuneTestRun);
    CloseAllWindows();
  }

  // The frequency tool on the controller: its value edits; the transform
  // run (over the data as they are) for the result page's edits; then the
  // print dialog's ranges, the dialog closed.
  void Frequency() {
    user.Will(FranaFromController());
    ChooseMenu({"MenuPara", "MenuParaTool", "ParaFrana"});
    auto* f = qobject_cast<TFranaMainForm*>(Opened("tavi::TFranaMainForm"));
    ASSERT_NE(f, nullptr);
    auto accepted = [f](const SEditCase& c, QLineEdit*) {
      return f->Model().TextVal(QString::fromLatin1(c.edit).mid(1).toInt()).toStdString();
    };
    int n = 0;
    for (const SEditCase& c : kCases) {
      if (c.window != Win::Frequency) continue;
      if (n++ == 13) {
        // The result page once the transform has run.
        ClickButton(f->sbtnExecFft, "sbtnExecFft");
        ASSERT_TRUE(f->Model().Dat().FftDone) << ::testing::PrintToString(user.met);
        ASSERT_TRUE(hands.Click(f->pcFft->tabBar(), f->pcFft->tabBar()->tabRect(1).center()));
        ASSERT_TRUE(QuietInFront(w.get(), [f] { return f->pcFft->currentIndex() == 1; }));
      }
      if (auto r = EnterAndType(hands, f, c); !r) Fail(std::string(c.edit) + ": " + r.message());
      Expect(c, accepted(c, nullptr));
    }
    AnswerDialog(
        "tavi::TFranaPrintForm",
        [this](QDialog* d) {
          RunCases(Win::FranaPrint, d, [](const SEditCase&, QLineEdit* e) { return e->text().toStdString(); });
          Click(d, "btnClose");
        },
        "btnClose");
    ClickButton(f->tbtnPrint, "tbtnPrint");
    user.StepDone();
    CloseAllWindows();
  }

  // The position editor of the first axis from the tool bar, with its
  // simple-tuning panel: the loads; the actuator's stroke; positions typed
  // into rows 1 and 3 with the cycle-time mode off, then the mode on and
  // rows 0 and 2 filled from the distance dialog, the first by the run from
  // position 0 to position 1 (10 to 12 mm), the second by a distance of 2 mm.
  void PositionEditor() {
    user.Will(ChooseAxis(0));
    ClickTool("tbPnt");
    if (HasFatalFailure()) return;
    auto* form = qobject_cast<TEditPntForm*>(Opened("tavi::TEditPntForm"));
    ASSERT_NE(form, nullptr);
    auto* panel = dynamic_cast<CSmplTunePanel*>(form->findChild<QWidget*>(QStringLiteral("pnlSmplTune")));
    ASSERT_TRUE(panel && panel->isVisible()) << "no tuning panel";

    AnswerDialog("tavi::TSetLoadCrrier_SmplTuneForm", [this](QDialog* d) {
      RunCases(Win::Loads, d);
      Click(d, "btnOk");
    });
    ClickButton(panel, "btnSetLoad_SmplTune");
    TakenAfter(Win::Loads, [panel](const SEditCase& c) {
      const int i = QString::fromLatin1(c.edit).right(1).toInt();
      return std::to_string(panel->ActSetCur().Load[size_t(i)]);
    });

    AnswerDialog("tavi::TSetActuator_SmplTuneForm", [this](QDialog* d) {
      RunCases(Win::Actuator, d);
      Click(d, "btnSet");
    });
    ClickButton(panel, "btnSlctAct_SmplTune");
    TakenAfter(Win::Actuator, [panel](const SEditCase&) { return panel->pnlStroke_SmplTune->text().toStdString(); });

    // The rows' positions as the user types them into the grid.
    CEditGrid* grid = form->Grid();
    auto typeRow = [&](int pnt, const char* pos) {
      const QRect cell = grid->visualRect(grid->model()->index(pnt, kColPos));
      ASSERT_TRUE(hands.Click(grid->viewport(), cell.center()));
      ASSERT_TRUE(WaitFor([&] { return grid->Row() == pnt && grid->Col() == kColPos; }, 5000))
          << "the click on row " << pnt << " made row " << grid->Row() << ", column " << grid->Col() << " current";
      ASSERT_TRUE(hands.Type(QString::fromLatin1(pos)));
      ASSERT_TRUE(hands.Key(kReturn));
      ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
    };
    // The mode off while the positions the runs go to are typed.
    if (panel->IsCTOptimz()) ClickButton(panel->bitbtnCTOptimz, "bitbtnCTOptimz");
    ASSERT_FALSE(panel->IsCTOptimz());
    typeRow(1, "12");
    typeRow(3, "40");
    ClickButton(panel->bitbtnCTOptimz, "bitbtnCTOptimz");
    ASSERT_TRUE(panel->IsCTOptimz()) << ::testing::PrintToString(user.met);
    // Each new row asks how to fill it: speed and acceleration from the
    // load and the distance.
    auto byDistance = [this] {
      user.Will([](QDialog* d) {
        if (ClassOf(d) != "tavi::TSlctMethod_CTOptimzForm") return false;
        QTest::mouseClick(d->findChild<QRadioButton*>(QStringLiteral("rdbSetAccVelFromDistance")), Qt::LeftButton);
        return Click(d, "btnOK");
      });
    };
    byDistance();
    AnswerDialog("tavi::TSetRng_SmplTuneForm", [this](QDialog* d) {
      RunCases(Win::Distance, d);
      Click(d, "btnOk");
    });
    typeRow(0, "10");
    user.StepDone();
    byDistance();
    AnswerDialog("tavi::TSetRng_SmplTuneForm", [this](QDialog* d) {
      if (!hands.Click(Control(d, "rdbAssignDistnc"))) Fail("the distance's choice was not clicked");
      RunCases(Win::DistanceMm, d);
      Click(d, "btnOk");
    });
    typeRow(2, "30");
    user.StepDone();
    // Both rows filled, alike: each by a run of 2 mm.
    const CPntTable& table = form->Table();
    auto fill = [&table](int pnt) {
      return QStringList{table.Cell(kColVel, pnt), table.Cell(kColAcc, pnt), table.Cell(kColDcl, pnt)}
          .join(u' ')
          .toStdString();
    };
    const auto runs = [&](const SEditCase&) {
      return !table.Cell(kColVel, 0).isEmpty() && fill(0) == fill(2)
                 ? std::string("2.00 mm")
                 : "row 0 filled \"" + fill(0) + "\", row 2 \"" + fill(2) + "\"";
    };
    TakenAfter(Win::Distance, runs);
    TakenAfter(Win::DistanceMm, runs);
  }

  CHands hands;
};

// The windows of a register controller the tuning tools serve.
TEST_F(SelectAllOnTheDesktop, RegisterControllerWindows) {
  Start(kTunedAxes, 2);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); })) << ::testing::PrintToString(user.met);
  for (const std::function<void()>& step : std::vector<std::function<void()>>{
           [this] { Tuning(); }, [this] { Frequency(); }, [this] { PositionEditor(); }, [this] { InfoReg(); }}) {
    step();
    if (HasFatalFailure()) break;
  }
  EXPECT_EQ(failures, std::vector<std::string>{}) << ::testing::PrintToString(user.met);
}

// The second family's screen: its loads confirmed first (else entering a
// field asks for them), then its fields, the push force once the outward
// motion pushes.
TEST_F(SelectAllOnTheDesktop, SecondFamilyScreen) {
  TEditPntQVForm* f = nullptr;
  OpenQvScreen(*this, &f);
  if (HasFatalFailure()) return;
  // The loads as they stand, confirmed with OK.
  user.Will([](QDialog* d) {
    if (ClassOf(d) != "tavi::TSetLoadCrrier_QVForm") return false;
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == MsgText(69)) {
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
      }
    return false;
  });
  ClickButton(f, "btnLoad");
  user.StepDone();
  ASSERT_TRUE(WaitFor([f] { return QvIdle(f); }, 60000));
  QCheckBox* push = f->PushBox(1);
  // Positions in the physical copy, the rest in the percent copy, of the
  // field's side (the push's start is the pushing side's position).
  auto value = [f](const SEditCase& c, QLineEdit*) {
    const int tag = c.edit[1] - '0', side = c.edit[3] == '2' ? 1 : c.edit[3] - '0';
    const SPntDat& p = f->Screen().Scr[tag == kQvTagPos ? kQvPhys : kQvPct][side];
    const int32_t v = tag == kQvTagPos   ? p.Pos
                      : tag == kQvTagAcc ? p.Acc
                      : tag == kQvTagVel ? p.Vel
                      : tag == kQvTagDcl ? p.Dcl
                                         : p.Push;
    return std::to_string(v);
  };
  for (const SEditCase& c : kCases) {
    if (c.window != Win::Qv) continue;
    if ((c.edit[1] - '0' == kQvTagPush || std::string(c.edit) == "@0.2") && !push->isChecked()) {
      ASSERT_TRUE(hands.Click(push));
      ASSERT_TRUE(QuietInFront(w.get(), [push] { return push->isChecked(); })) << ::testing::PrintToString(user.met);
    }
    if (auto r = EnterAndType(hands, f, c); !r) Fail(std::string(c.edit) + ": " + r.message());
    Expect(c, value(c, nullptr));
  }
  EXPECT_EQ(failures, std::vector<std::string>{}) << ::testing::PrintToString(user.met);
}

}  // namespace
}  // namespace selectall_test
}  // namespace tavi::test
