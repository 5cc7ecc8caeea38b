// The tuning window and its axis dialog, offscreen, over the built tuning
// library with its sample data and a fake controller set.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <set>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tests/tuning/TuneLayoutCheck.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "link/MotionSeq.h"
#include "record/ui/MonitSrvBuf.h"
#include "tuning/window/RavError.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi {
namespace {

using tune::FakeTuneAxis;
using tune::OnlineAxis;

// Boxes shown, answered with a given button.
struct Boxes {
  // Requests in the order they were raised, so back() is the last box shown; tests assert the size
  // before they index into it.
  std::vector<MsgBoxRequest> shown;
  // Read through this when a box comes up and not when the hook is set, so a test may still change
  // it after building Boxes.
  int answer = kIdOk;
  Boxes() {
    // The hook keeps a pointer to this object. Boxes must stay where it was built, and the tests
    // declare it before the window so that it outlives a window on the stack.
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      shown.push_back(r);
      return answer;
    });
  }
  // Puts an empty hook in place, since the old one would write into a destroyed object at the next
  // box.
  ~Boxes() { SetMsgBoxHook({}); }
};

// The library's function table behind RavFns() is shared by the whole process. SetUp copies a
// fresh table into it and TearDown does so again, so entries patched by one test do not reach the
// next.
class TuneWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so nothing below runs on a null
    // table.
    ASSERT_NE(Rav(), nullptr);
    RavFns() = *Rav();
    // The captions compared below are the Japanese ones, so the language must not be left over
    // from an earlier test.
    SetRavLang(0);
  }
  void TearDown() override { RavFns() = *Rav(); }

  // The environment holds pointers to this fixture's axes and to the caller's mode, so mode must
  // be declared before the window and live longer than it.
  SVozAzuTuningEnv Env(int* mode) {
    SVozAzuTuningEnv env = test::TuneWindowEnv(&axes, mode);
    env.axisClosed = [this](int a) { closedAxes.push_back(a); };
    return env;
  }
  FakeTuneAxis axes;
  // Axis numbers in the order the window handed them back through axisClosed.
  std::vector<int> closedAxes;
};

TEST_F(TuneWindowTest, OfflineWindowOpensOnTheModelPageWithTheSampleModels) {
  int mode = 0;
  Boxes boxes;
  TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, QFont(), Env(&mode));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w.NoPage, 0);
  EXPECT_FALSE(w.Ctrl("pnlSelectModel")->isHidden());
  // Page 0 is open, so the panels 1 to 5 must be hidden.
  for (int p = 1; p < 6; ++p) EXPECT_TRUE(w.Ctrl(tune::kPagePanel[p])->isHidden());
  auto* models = w.Ctrl<QComboBox>("cmbSelectModelNewKindModel");
  EXPECT_EQ(models->count(), RavFns().GetQntAtrDatActuatorRavEriZevi());
  EXPECT_GT(models->count(), 0);
  EXPECT_EQ(w.Ctrl<QLabel>("pnlSelectDisplay")->text(), QStringLiteral("機種選択"));
  EXPECT_EQ(w.Ctrl<QLabel>("lblVerAtrDatActuator")->text(), QStringLiteral("ｱｸﾁｭｴｰﾀ属性ﾃﾞｰﾀVer=1"));
  EXPECT_EQ(w.Ctrl<QLabel>("lblVerDatAdjstManuEasily")->text(), QStringLiteral("ﾏﾆｭｱﾙ調整ﾃﾞｰﾀVer=1"));
  // Offline: one gain set, both run modes, the record file beside the library.
  EXPECT_EQ(w.Ctrl<QComboBox>("cmbNoGainTestRun")->count(), 1);
  EXPECT_EQ(w.Ctrl<QComboBox>("cmbAccMode")->count(), 2);
  EXPECT_EQ(w.NameFileRcrdAdjsted, QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/RcrdAdjsted_D3_M0.oksd"));
  EXPECT_EQ(tune::CapTune().CapSysIdentify, 0);
  EXPECT_EQ(tune::CapTune().CapTuningMethod, 1);
  // The pages keep their whole size on a body that scrolls inside the
  // window; the window opens at that size.
  auto* body = w.findChild<QWidget*>(QStringLiteral("body"));
  ASSERT_NE(body, nullptr);
  // Equal minimum and maximum fix the body's size, so a smaller window has to scroll it and cannot
  // squeeze the controls.
  EXPECT_EQ(body->minimumSize(), body->maximumSize());
  EXPECT_EQ(w.size(), body->size());
  EXPECT_TRUE(body->isAncestorOf(w.Ctrl("spdbtnNext")));
  // The test-run bar's own CSV button stays hidden there.
  EXPECT_TRUE(w.Ctrl("spdbtnSaveCsvBitmapTestRunResult")->isHidden());
}

// The window is built with mode 1. If the mode differs when it closes, it shows confirmation 5 and
// sets 1 again; if it is still 1, it closes without a box.
TEST_F(TuneWindowTest, ClosingGivesBackTheManuModeWithConfirmationFive) {
  for (bool changed : {false, true}) {
    int mode = 1;
    Boxes boxes;
    // Built on the heap because an accepted close may delete the window; the next test has to turn
    // that attribute off for its window on the stack. For the same reason w is not touched after
    // close().
    auto* w = new TVozAzuTuningForm(nullptr, 3, 0, 1, -1, 0, QFont(), Env(&mode));
    if (changed) mode = 0;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(mode, 1);
    ASSERT_EQ(boxes.shown.size(), changed ? 1u : 0u);
    if (changed) {
      EXPECT_EQ(boxes.shown[0].text, RavConfText(5));
      EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("情報"));
    }
  }
}

// While FlgWrtPara is set, close() returns false and the window stays up, so a parameter write
// under way does not lose its window.
TEST_F(TuneWindowTest, ClosingIsRefusedWhileParametersAreWritten) {
  int mode = 0;
  Boxes boxes;
  TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, QFont(), Env(&mode));
  // Without show() the later isVisible() check would fail even though the close was refused.
  w.show();
  w.FlgWrtPara = 1;
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  w.FlgWrtPara = 0;
  // This window is a local variable; deleting it on close would free an object that was not
  // allocated with new.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_TRUE(w.close());
}

// Library stand-ins for the construction's failures.
int32_t NoName(char16_t*, int32_t, int32_t, int32_t) { return 5; }
// Hands out a name that climbs out of its folder, with status 0, so a refusal must come from the
// window's own look at the name and not from the status.
int32_t PathName(char16_t* buf, int32_t len, int32_t, int32_t) {
  const char16_t name[] = u"../RcrdAdjsted.oksd";
  // The size counts the closing zero: 19 characters and the zero need a buffer of 20, and a
  // shorter one gets status 4 with nothing written.
  if (len < int32_t(std::size(name))) return 4;
  std::copy(std::begin(name), std::end(name), buf);
  return 0;
}
// Same answer with a fifth parameter, because the attribute file's table entry has another
// signature and a function pointer must match it exactly.
int32_t PathNameOfKind(char16_t* buf, int32_t len, int32_t a, int32_t b, int32_t) { return PathName(buf, len, a, b); }
int32_t PathNameOnly(char16_t* buf, int32_t len) { return PathName(buf, len, 0, 0); }
// The name is well formed and the status is 0, so the construction gets past the name and fails on
// the file itself.
int32_t ManualFileMissing(char16_t* buf, int32_t len) {
  const char16_t name[] = u"none.csv";
  if (len < int32_t(std::size(name))) return 4;
  std::copy(std::begin(name), std::end(name), buf);
  return 0;
}

// A failing construction shows one warning box and then throws, so no window object comes into
// being. The cases replace one library entry at a time and name the tool error expected from it.
TEST_F(TuneWindowTest, ConstructionFailuresAreShownAndOpenNothing) {
  const struct {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*patch)(RavEriZeviFnTbl&);
    int toolError;
  } cases[] = {
      {"record file name missing", [](RavEriZeviFnTbl& t) { t.GetDfltNameFileDatRcrdAdjstedRavEriZevi = NoName; }, 22},
      {"record file name with a path", [](RavEriZeviFnTbl& t) { t.GetDfltNameFileDatRcrdAdjstedRavEriZevi = PathName; }, 22},
      {"limiter name with a path", [](RavEriZeviFnTbl& t) { t.GetDfltNameFileDatLimtrAdjstBandRavEriZevi = PathName; }, 41},
      {"attribute name with a path", [](RavEriZeviFnTbl& t) { t.GetDfltNameFileAtrDatActuatorRavEriZevi = PathNameOfKind; }, 79},
      {"manual data name with a path", [](RavEriZeviFnTbl& t) { t.GetDfltNameFileDatAdjstManuEasilyRavEriZevi = PathNameOnly; }, 29},
      {"manual data file missing", [](RavEriZeviFnTbl& t) { t.GetDfltNameFileDatAdjstManuEasilyRavEriZevi = ManualFileMissing; }, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the previous case's patch; otherwise the replaced entries would add up and an earlier
    // failure would hide the one under test.
    RavFns() = *Rav();
    c.patch(RavFns());
    int mode = 0;
    Boxes boxes;
    EXPECT_THROW(TVozAzuTuningForm(nullptr, 3, 0, 0, -1, 0, QFont(), Env(&mode)), SVozAzuCtorFailed);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The error texts are counted from 0 and the tool errors from 1, so error 22 has text 21.
    EXPECT_EQ(boxes.shown[0].text, RavErrText(c.toolError - 1));
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("警告"));
  }
}


// Runs once with an axis of four gain sets and once with one. The axis number passed is 0 where
// the offline tests pass -1.
TEST_F(TuneWindowTest, OnlineWindowReadsItsAxis) {
  for (bool four : {true, false}) {
    axes = {};
    OnlineAxis(axes, four);
    int mode = 0;
    Boxes boxes;
    auto* w = new TVozAzuTuningForm(nullptr, 3, 0, 0, 0, 0, QFont(), Env(&mode));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(w->ParaInit.Val[0], 10);
    // Gain sets lie six values apart, so index 18 starts the fourth set and reads 10 + 18 = 28.
    // With a single set the window shows 10 there, the same as in Val[0].
    EXPECT_EQ(w->ParaInit.Val[18], four ? 28 : 10);
    EXPECT_EQ(w->ModeMonitInit, 34);
    EXPECT_EQ(w->Ctrl<QComboBox>("cmbNoGain")->count(), four ? 4 : 1);
    EXPECT_EQ(w->Ctrl<QComboBox>("cmbAccMode")->count(), 1);
    EXPECT_EQ(w->Ctrl<QComboBox>("cmbSelectModelNewKindModel")->currentIndex(), 1);
    // Cleared just before closing, so the comparison below sees nothing but what close() reports:
    // axis 0, once.
    closedAxes.clear();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(closedAxes, std::vector<int>{0});
  }
}

TEST_F(TuneWindowTest, ChartFillsTheIdentificationPanelAndItsButtonsZoom) {
  int mode = 0;
  Boxes boxes;
  QFont big;
  // Larger than the 9 points allowed for the chart, to show that the chart does not simply take
  // over the window's font.
  big.setPointSize(14);
  TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, big, Env(&mode));
  ASSERT_NE(w.pMonitSrvBuf, nullptr);
  EXPECT_EQ(w.pCtrlMotion, nullptr);  // offline
  CMonitSrvBuf& chart = *w.pMonitSrvBuf;
  EXPECT_EQ(chart.BasePanel()->parentWidget(), w.Ctrl("pnlMassTransportIdentificationGraph"));
  EXPECT_LE(chart.ChartFont().pointSizeF(), 9.0);
  // Page 1's "Horizontal" buttons zoom the vertical axis while held.
  auto* in = w.Ctrl<QAbstractButton>("spdbtnMassTransportResultRunGraphHorizontalExtension");
  // The level is kept to be compared for a change; which way the zoom counts is left open.
  const int levelY = chart.Axis(kAxisLeft).level;
  // Emits the button's signal directly, without a mouse event. Zooming starts at pressed and
  // repeats until released, so the two must come as a pair.
  in->pressed();
  EXPECT_TRUE(chart.IsZoomRepeating());
  EXPECT_NE(chart.Axis(kAxisLeft).level, levelY);
  in->released();
  EXPECT_FALSE(chart.IsZoomRepeating());
  // Page 4's bottom-axis button zooms the horizontal axis.
  const int levelX = chart.Axis(kAxisBottom).level;
  w.Ctrl<QAbstractButton>("spdbtnZoomInBottomAxisTestRunResult")->pressed();
  w.Ctrl<QAbstractButton>("spdbtnZoomInBottomAxisTestRunResult")->released();
  EXPECT_NE(chart.Axis(kAxisBottom).level, levelX);
  // The series radio runs the comparison and settling hooks.
  int series = 0;
  w.DspSeriesCmpr = [&] { ++series; };
  w.ShowTimeSettle = [&] { ++series; };
  // Both hooks add to one counter, so a single click has to bring it from 0 to 2.
  w.Ctrl<QRadioButton>("rdbDspSeriesCurTestRunResult")->click();
  EXPECT_EQ(series, 2);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TuneWindowTest, ComboKeysAndRecordStepFace) {
  int mode = 0;
  Boxes boxes;
  TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, QFont(), Env(&mode));
  // Letters typed into a model combo are entered as capitals: keys go to
  // the focused combo box, as the user types them.
  w.show();
  // QApplication::focusWidget() gives null while no window is active, and offscreen nobody
  // activates one, so the test does it itself.
  QApplication::setActiveWindow(&w);
  for (const char* name : {"cmbSelectModelNewKindModel", "cmbSelectModelLogKindModel"}) {
    auto* combo = w.Ctrl<QComboBox>(name);
    QLineEdit* edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    // Qt gives no keyboard focus to a disabled widget, so a combo the window left disabled could
    // not take the keys.
    combo->setEnabled(true);
    combo->setFocus();
    // An editable combo box is the focus proxy of its line edit, so the focus rests on the combo
    // and the keys pass through its handling first.
    ASSERT_EQ(QApplication::focusWidget(), combo) << name;
    edit->clear();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab1c"));
    EXPECT_EQ(edit->text(), QStringLiteral("AB1C")) << name;
  }
  // A drop-down list holds its signals from a typed key going down until
  // it comes up; the navigation keys pass.
  auto* rule = w.Ctrl<QComboBox>("cmbTuningMethodTuningRule");
  const struct {
    int key;
    bool held;
  } keys[] = {{Qt::Key_X, true}, {Qt::Key_Down, false}, {Qt::Key_Return, false}, {Qt::Key_5, true}};
  for (const auto& k : keys) {
    QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the blocked state can be read at once and the
    // event may live on the stack.
    QCoreApplication::sendEvent(rule, &press);
    EXPECT_EQ(rule->signalsBlocked(), k.held) << k.key;
    QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier);
    QCoreApplication::sendEvent(rule, &release);
    // Checked for the navigation keys too. A list left blocked after the key comes up would no
    // longer report the user's choice.
    EXPECT_FALSE(rule->signalsBlocked()) << k.key;
  }
  // The record-step buttons take the "Symbol" face in English only.
  const char* step = "bitbtnSelectModelDoubleIncrement";
  EXPECT_NE(w.Ctrl(step)->font().family(), QStringLiteral("Symbol"));
  // The last number before the font is the language: 1 gives the English window, 0 the Japanese
  // one built above.
  TVozAzuTuningForm english(nullptr, 3, 0, 0, -1, 1, QFont(), Env(&mode));
  EXPECT_EQ(english.Ctrl(step)->font().family(), QStringLiteral("Symbol"));
  EXPECT_TRUE(boxes.shown.empty());
}

// SetUnitCrrierLoad() takes a model number and sets captions, edit tags and the label's place by
// that model's motion type. Several models may share a type, so the test looks at the first model
// of each.
TEST_F(TuneWindowTest, CarrierLoadUnitFollowsTheMotionType) {
  int mode = 0;
  Boxes boxes;
  TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, QFont(), Env(&mode));
  const int32_t count = RavFns().GetQntAtrDatActuatorRavEriZevi();
  std::set<int32_t> seen;
  for (int32_t m = 0; m < count; ++m) {
    int32_t type = -1;
    ASSERT_EQ(RavFns().GetTypeMotionRavEriZevi(m, &type), 0);
    // insert() reports false for a type already seen, which skips the repeat.
    if (!seen.insert(type).second) continue;
    SCOPED_TRACE(testing::Message() << "motion type " << type);
    w.SetUnitCrrierLoad(m);
    const QString caption = RavCaption(type == 0 ? 36 : 166);
    for (const char* n : {"lblMassTransportAssignment", "lblTestRunMassTransport", "lblMassTransport_MassTransport"})
      EXPECT_EQ(w.Ctrl<QLabel>(n)->text(), caption) << n;
    // The tag picks the edit's number format: 7 is the kg format with three decimals, 16 the kgm²
    // format with six. A wrong tag would filter the user's keys by the wrong unit.
    for (const char* n : {"edtMassTransportAssignment", "edtTestRunMassTransport", "edtMassTransport_MassTransport"})
      EXPECT_EQ(w.Ctrl(n)->property("tag").toInt(), type == 0 ? 7 : 16) << n;
    // QRect::right() is the last pixel inside, x + width - 1. A label at 10 with width 50 ends at
    // 59, so the edit starts at 62 and two pixels stay free.
    EXPECT_EQ(w.Ctrl("lblMassTransport_MassTransport")->geometry().right() + 3,
              w.Ctrl("edtMassTransport_MassTransport")->x());
  }
  // Makes sure the sample data reached the branch for type 0 at all.
  EXPECT_TRUE(seen.count(0));
  // A model the library does not know: tool error 17.
  try {
    // Caught by hand because the code inside the exception is checked as well as its type.
    w.SetUnitCrrierLoad(count + 5);
    ADD_FAILURE() << "no error";
  } catch (const SInfoErrRavEriZeviTool& e) {
    EXPECT_EQ(e.Code, 17);
  }
}

TEST_F(TuneWindowTest, ActivationLoadsTheChosenDataKindAgain) {
  int mode = 0;
  Boxes boxes;
  TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, QFont(), Env(&mode));
  const int32_t count = RavFns().GetQntAtrDatActuatorRavEriZevi();
  w.FormActivate();
  EXPECT_TRUE(boxes.shown.empty());
  // Loading again must replace the library's models; appending them would raise the count.
  EXPECT_EQ(RavFns().GetQntAtrDatActuatorRavEriZevi(), count);
  // A data kind the window does not know: tool error 4, shown.
  auto* kind = w.Ctrl<QComboBox>("cmbSelectModelNewKindData");
  kind->addItem(QStringLiteral("?"));
  // The item was added behind the known kinds, so its index is one the window has no data for.
  kind->setCurrentIndex(kind->count() - 1);
  w.FormActivate();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(boxes.shown[0].text.contains(RavErrText(3))) << boxes.shown[0].text.toStdString();
}

// Measures a real font, builds the layout from those measures without opening a window, and
// reports each broken relation as a failure of its own.
TEST(TuneLayoutFonts, RelationsHoldAtNineAndSixteenPoints) {
  for (int points : {9, 16})
    for (int lang : {0, 1}) {
      SCOPED_TRACE(testing::Message() << points << " pt, language " << lang);
      QFont f;
      f.setPointSize(points);
      const QFontMetrics fm(f);
      QLineEdit probe;
      probe.setFont(f);
      tune::SLayoutIn in;
      in.W = fm.horizontalAdvance(QStringLiteral("W"));
      in.H = fm.height();
      in.E = probe.sizeHint().height();
      in.codeLang = lang;
      in.lenTypeName = 24;
      // Takes the metrics by value, so the function stored in the layout input does not hang on a
      // local variable.
      in.textWidth = [fm](const QString& s) { return fm.horizontalAdvance(s); };
      for (const std::string& fault : tune::LayoutFaults(tune::LayoutTuningForm(in), false)) ADD_FAILURE() << fault;
    }
}

// ---- Axis dialog ----

struct DialogRig {
  FakeTuneAxis axes;
  int mode = 0;
  std::vector<QString> files;
  // The value -9 stands for "not written": no case expects it as a result, so an output the dialog
  // left alone can be told from one it set.
  int16_t variant = -9, kind = -9;
  int32_t axis = -9;
  // The callbacks and the axes pointer refer to this rig, so it must outlive the dialog and must
  // not be copied in between.
  SSlctAxisEnv Env() {
    SSlctAxisEnv env;
    env.axes = &axes;
    // The kind comes first and is the M number, the variant is the D number: kind 2 with variant 1
    // gives AtrDatActuator_M2_D1.csv.
    env.atrFileName = [](int k, int v) { return QStringLiteral("AtrDatActuator_M%1_D%2.csv").arg(k).arg(v); };
    env.dataFolder = QStringLiteral("/db/");
    env.fileExists = [this](const QString& p) { return std::find(files.begin(), files.end(), p) != files.end(); };
    env.modeManu = [this] { return mode; };
    env.setModeManu = [this](int m) { mode = m; };
    return env;
  }
};

// Of the four connected axes, 2 is not in manual mode and 3 has no tuning enabled, so 1 and 12
// remain. Of the categories, the two whose attribute files exist are offered.
TEST(SlctAxisDialog, ListsConnectedManuAxesAndPresentCategories) {
  DialogRig rig;
  rig.axes.axes[1] = {};
  rig.axes.axes[2] = {};
  rig.axes.axes[2].manu = false;
  rig.axes.axes[3] = {};
  rig.axes.axes[3].enbTuning = false;
  rig.axes.axes[12] = {};
  rig.files = {"/db/AtrDatActuator_M2_D3.csv", "/db/AtrDatActuator_M2_D1.csv"};
  TSlctAxisRavEriZeviForm dlg(nullptr, &rig.variant, &rig.kind, &rig.axis, QFont(), rig.Env());
  ASSERT_EQ(dlg.cmbNoAxis->count(), 2);
  EXPECT_EQ(dlg.cmbNoAxis->itemText(0), QStringLiteral("1"));
  EXPECT_EQ(dlg.cmbNoAxis->itemText(1), QStringLiteral("12"));
  EXPECT_TRUE(dlg.rbOnLine->isChecked());
  EXPECT_FALSE(dlg.cmbSlctCtgryMotor->isEnabled());
  ASSERT_EQ(dlg.cmbSlctCtgryMotor->count(), 2);
  EXPECT_EQ(dlg.cmbSlctCtgryMotor->itemText(0), SlctAxisCategoryName(0, 2));
  EXPECT_EQ(dlg.cmbSlctCtgryMotor->itemText(1), SlctAxisCategoryName(0, 4));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ｵﾌﾎﾞｰﾄﾞﾁｭｰﾆﾝｸﾞ対象軸No.選択"));
  // Offline with the second category.
  dlg.rbOffLine->setChecked(true);
  // setChecked() does not emit clicked(), so the handler that enables and disables the two lists
  // is called by hand.
  dlg.rbOnLineClick();
  EXPECT_TRUE(dlg.cmbSlctCtgryMotor->isEnabled());
  EXPECT_FALSE(dlg.cmbNoAxis->isEnabled());
  dlg.cmbSlctCtgryMotor->setCurrentIndex(1);
  dlg.btnOkClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Axis -1 tells the caller that offline was chosen; kind and variant then come from the
  // category, here the file M2_D1.
  EXPECT_EQ(rig.axis, -1);
  EXPECT_EQ(rig.kind, 2);
  EXPECT_EQ(rig.variant, 1);
}

// With nothing to choose from, the dialog falls back to offline and OK is still accepted, with
// kind 0 and variant 3 as defaults.
TEST(SlctAxisDialog, NoAxisAndNoCategory) {
  DialogRig rig;
  TSlctAxisRavEriZeviForm dlg(nullptr, &rig.variant, &rig.kind, &rig.axis, QFont(), rig.Env());
  EXPECT_FALSE(dlg.rbOnLine->isEnabled());
  EXPECT_TRUE(dlg.rbOffLine->isChecked());
  EXPECT_EQ(dlg.cmbSlctCtgryMotor->count(), 0);
  dlg.btnOkClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(rig.axis, -1);
  EXPECT_EQ(rig.kind, 0);
  EXPECT_EQ(rig.variant, 3);
}

// OK first deals with a monitor mode, then with the servo monitor. Answering Yes turns mode 3 into
// 1 and mode 2 into 0; modes 0 and 1 stay as they are.
TEST(SlctAxisDialog, OnlineOkByModeAndServoMonitor) {
  const struct {
    const char* what;
    int mode;
    int answer;
    // Raw parameter values: bit 0x2 of sup2 tells that the axis has the servo monitor, bit 0x100
    // of mnmx that it is switched on.
    int32_t sup2, mnmx;
    int wantResult, wantMode;
    QString wantBox;  // text of the last box, empty for none
    // Whether the outputs are written, which is not the same as accepted: with the monitor
    // switched off the dialog is rejected after it has set them. A caller must go by the result.
    bool outputs;
  } cases[] = {
      {"teach mode, monitor on", 1, kIdYes, 0x2, 0x100, QDialog::Accepted, 1, QString(), true},
      {"monitor mode 2 answered Yes", 3, kIdYes, 0x2, 0x100, QDialog::Accepted, 1, QString(), true},
      {"monitor mode 1 answered Yes", 2, kIdYes, 0x2, 0x100, QDialog::Accepted, 0, QString(), true},
      {"monitor mode answered No", 3, kIdNo, 0x2, 0x100, QDialog::Rejected, 3, MsgTextErr(261), false},
      {"monitor switched off", 3, kIdYes, 0x2, 0, QDialog::Rejected, 1, RavErrText(92), true},
      {"no servo monitor", 0, kIdOk, 0x0, 0x100, QDialog::Accepted, 0, RavConfText(47), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DialogRig rig;
    rig.mode = c.mode;
    rig.axes.axes[4] = {};
    rig.axes.axes[4].drvKind = 2;
    rig.axes.Item(4, 8, 98, 150);  // gain scheduling: variant 1
    rig.axes.Item(4, 0, 5, c.sup2);
    rig.axes.Item(4, 2, 54, c.mnmx);
    Boxes boxes;
    boxes.answer = c.answer;
    TSlctAxisRavEriZeviForm dlg(nullptr, &rig.variant, &rig.kind, &rig.axis, QFont(), rig.Env());
    dlg.btnOkClick();
    EXPECT_EQ(dlg.result(), c.wantResult);
    EXPECT_EQ(rig.mode, c.wantMode);
    if (c.wantBox.isEmpty()) {
      // A case without a last box may still have shown the question about the monitor mode, which
      // is text 261.
      EXPECT_TRUE(boxes.shown.empty() || boxes.shown.back().text == MsgTextErr(261));
    } else {
      ASSERT_FALSE(boxes.shown.empty());
      EXPECT_EQ(boxes.shown.back().text, c.wantBox);
    }
    if (c.outputs) {
      EXPECT_EQ(rig.axis, 4);
      EXPECT_EQ(rig.kind, 2);
      EXPECT_EQ(rig.variant, 1);
    } else {
      // Refusing the mode question ends OK before the outputs are touched, so the marker is still
      // there.
      EXPECT_EQ(rig.axis, -9);
    }
  }
}

}  // namespace
}  // namespace tavi
