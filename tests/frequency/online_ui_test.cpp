// The frequency tool window online, through its widgets, against the
// simulator on a pseudo-terminal: opened from the data-source dialog on a
// connected axis, a standing run on both channels, the analysis, the
// resonance written to the controller, and a run the lost axis ends. The
// window's own timers drive the sequence, the engine and the sequencer;
// the test moves the simulator's clock and recorder. With TAVI_FRANA_SHOT
// set (docs/screenshots/frequency-online.sh), the result page after the
// run is saved there as a picture.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <atomic>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "frequency/core/FranaNum.h"
#include "frequency/tool/FranaForms.h"
#include "frequency/tool/FranaSmpl.h"
#include "frequency/tool/FranaText.h"
#include "frequency/tool/FranaWrt.h"
#include "link/MotionSeq.h"
#include "record/ui/MonitSrvBuf.h"
#include "sim/SimKinematics.h"
#include "tests/frequency/FakeFranaHost.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/srvbuf/SrvBufTestUtil.h"

namespace tavi {
namespace {

constexpr int kRecords = 8000;
constexpr int kN = 4096;
constexpr double kBin = 1000.0 / kN;  // Hz
// Within the tool's candidate and write range of 0.5 to 30 Hz.
constexpr double kFr = 23.0;

class FranaWindowTest : public test::SimRecorderRig {
 public:
  void SetUp() override {
    sim::SetSimClock([this] { return now.load(); });
    AxisBusyMask = 0;
    EnvSetting.SmplActive = 0;
    CfgFrana = SCfgFrana{};
    CfgFrana.QntDatUse = kN;
    CfgFrana.TypeWinFnc = 1;  // Hanning
    host.axes.connected = {0};
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      shown << r.text;
      return (r.flags & 0xF) == kMbYesNo ? (answers.empty() ? kIdNo : answers.takeFirst()) : kIdOk;
    });
  }
  void TearDown() override {
    delete FranaMainForm().data();
    SetMsgBoxHook(nullptr);
    test::SimRecorderRig::TearDown();
    sim::SetSimClock(nullptr);
    AxisBusyMask = 0;
  }

  // A controller resonating at kFr (2 channels at 1 ms unless changed).
  void StartSim(int channels = 2, int cycle = 1) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.Channels = channels;
    c.Recorder.Cycle = uint16_t(cycle);
    c.Recorder.Records = kRecords;
    c.Plant.Fr = kFr;
    c.Plant.Zeta = 0.002;
    Start(c);
    Ctl()->Place(0, true, true);
    SetMapItemLong(0, mi::DSS1.Area, mi::DSS1.Item, 0, 1 << 4);  // homed, as the last poll saw it
  }
  // The data-source dialog on axis 0: the window, or null (dialog result
  // in *accepted).
  TFranaMainForm* OpenOnline(bool* accepted = nullptr) {
    TFranaSlctDatForm dlg(host);
    dlg.rbCtl->click();
    dlg.btnOk->click();
    if (accepted) *accepted = dlg.result() == QDialog::Accepted;
    return FranaMainForm();
  }
  // Runs the window's timers while the simulator's clock and recorder keep
  // pace, until cond holds.
  bool RunUntil(const std::function<bool()>& cond, uint32_t ms = 60000) {
    return test::PumpUntil(cond, ms, [this] {
      LinkSettled();
      Advance(now, 10);
    });
  }
  double FirstPeak(TFranaMainForm& w) {
    w.sbtnExecFft->click();
    double hz = -1;
    if (w.cmbFrqPeakRsltFft->count() > 0) TextToDbl_Frana(w.cmbFrqPeakRsltFft->itemText(0), &hz);
    return hz;
  }

  std::atomic<uint32_t> now{5000};
  QTemporaryDir dir;
  test::FakeFranaHost host{dir.path()};
  QStringList shown;
  QList<int> answers;
};

TEST_F(FranaWindowTest, SamplesFindsAndWritesTheResonanceThenALostAxisEndsARun) {
  StartSim();
  bool accepted = false;
  TFranaMainForm* w = OpenOnline(&accepted);
  ASSERT_NE(w, nullptr) << shown.join(u'|').toStdString();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(CfgFrana.TypeDat, 0);
  EXPECT_EQ(host.children, 1);
  EXPECT_EQ(w->Axis(), 0);
  EXPECT_EQ(w->windowTitle(), TextFrana(11) + FormatMsg(TextFrana(12), {0}));
  EXPECT_EQ(w->Model().Dat().QntDatSmpl, kRecords);
  EXPECT_EQ(w->Model().Dat().MaskAxis, 1);
  EXPECT_TRUE(w->sbtnStartSmpl->isEnabled());
  EXPECT_TRUE(w->tbtnEditPnt->isEnabled());
  w->tbtnEditPnt->click();
  EXPECT_EQ(host.editPntOpened, 0) << "the axis's position editor";
  ASSERT_EQ(w->cmbNoAxisWrt->count(), 1);
  EXPECT_EQ(w->cmbNoAxisWrt->itemText(0), QStringLiteral("0"));
  // The end points and the dwell follow the motion box.
  EXPECT_FALSE(w->cmbNoPntStart->isEnabled());
  w->chkMoveAxis->click();
  EXPECT_TRUE(w->cmbNoPntStart->isEnabled());
  EXPECT_EQ(w->cmbNoPntEnd->currentIndex(), 1);
  w->chkMoveAxis->click();
  EXPECT_FALSE(w->EdtVal[kEdtTimeWait]->isEnabled());
  // A second window on the same axis cannot have the engine.
  EXPECT_EQ(CSrvBufCore::GetAxisMaskInUse(), 1);
  EXPECT_THROW(TFranaMainForm(host, 0), int);

  // A standing run on both channels.
  w->chkVelSmpl->setChecked(true);
  now += 10000;  // the disturbance has set the axis swinging
  w->sbtnStartSmpl->click();
  ASSERT_TRUE(w->Smpl()->Sampling()) << shown.join(u'|').toStdString();
  EXPECT_TRUE(w->Timer1->isActive());
  EXPECT_FALSE(w->sbtnStartSmpl->isEnabled());
  EXPECT_FALSE(w->chkTrqSmpl->isEnabled());
  w->close();
  EXPECT_TRUE(FranaMainForm()) << "closing waits for the run";
  ASSERT_TRUE(RunUntil([&] { return !w->Smpl()->Sampling(); }, 90000));
  EXPECT_EQ(w->MonitSmpl()->GetPointCount(0), kRecords);
  EXPECT_TRUE(w->sbtnStartSmpl->isEnabled());
  EXPECT_TRUE(w->rbTrq->isEnabled() && w->rbVel->isEnabled());
  EXPECT_TRUE(w->rbTrq->isChecked());
  EXPECT_NEAR(FirstPeak(*w), kFr, 2 * kBin) << "torque current";
  EXPECT_EQ(w->pcFft->currentIndex(), 1);
  if (const QString shot = qEnvironmentVariable("TAVI_FRANA_SHOT"); !shot.isEmpty()) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(shot)) << shot.toStdString();
  }
  w->pcFft->setCurrentIndex(0);
  w->rbVel->click();
  EXPECT_NEAR(FirstPeak(*w), kFr, 2 * kBin) << "velocity";

  // The first candidate written to set 1: Yes to 69, No to the restart.
  const QString peak = w->cmbFrqPeakRsltFft->currentText();
  double hz = 0;
  ASSERT_EQ(TextToDbl_Frana(peak, &hz), 0);
  shown.clear();
  answers = {kIdYes, kIdNo};
  w->sbtnWrtParaRsltFft->click();
  ASSERT_TRUE(w->Wrt()->Writing()) << shown.join(u'|').toStdString();
  EXPECT_FALSE(w->sbtnWrtParaRsltFft->isEnabled());
  ASSERT_TRUE(test::PumpUntil([&] { return !w->Wrt()->Writing(); }, 10000));
  EXPECT_EQ(Ctl()->ItemLong(8, 64), uint32_t(FrqToMilliHz(hz)));
  EXPECT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();  // 69, then 213
  EXPECT_TRUE(w->sbtnWrtParaRsltFft->isEnabled());

  // The axis drops mid-run: the run ends, the controls come back, the
  // samples are kept.
  w->pcFft->setCurrentIndex(0);
  w->chkVelSmpl->setChecked(false);
  answers = {kIdYes};
  w->sbtnStartSmpl->click();
  ASSERT_TRUE(w->Smpl()->Sampling());
  ASSERT_TRUE(RunUntil([&] { return w->MonitSmpl()->GetPointCount(0) >= 1000; }));
  SetAxisCnct(0, 0);
  ASSERT_TRUE(RunUntil([&] { return !w->Smpl()->Sampling(); }, 5000));
  EXPECT_FALSE(w->Timer1->isActive());
  EXPECT_TRUE(w->sbtnStartSmpl->isEnabled());
  const SDatAnlyFft& d = w->Model().Dat();
  EXPECT_TRUE(std::any_of(d.DatSmpl, d.DatSmpl + 1000, [](double v) { return v != 0.0; }));
  SetAxisCnct(0, 1);
}

// Monitor settings the tool cannot use: the message, no window, the
// dialog stays open and the axis keeps no engine or sequencer.
TEST_F(FranaWindowTest, UnusableMonitorSettingsKeepTheDialogOpen) {
  struct Case {
    int channels, cycle, text;
  } cases[] = {{1, 1, 57}, {2, 0, 58}};
  for (const Case& c : cases) {
    StartSim(c.channels, c.cycle);
    shown.clear();
    bool accepted = true;
    EXPECT_EQ(OpenOnline(&accepted), nullptr) << c.text;
    EXPECT_FALSE(accepted) << c.text;
    EXPECT_EQ(shown, QStringList{TextFrana(c.text)});
    EXPECT_EQ(CSrvBufCore::GetAxisMaskInUse(), 0);
    EXPECT_EQ(GetCtrlMotionMask(), 0);
  }
}

}  // namespace
}  // namespace tavi
