// The cycle-time calculator's S-motion parameter buttons and its closing
// against the simulator: what is written and stored, the restart offers,
// closing refused while a restart is declined, and the saved values handed
// back to the tuning window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "data/RegImage.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/srvbuf/SrvBufTestUtil.h"
#include "tests/tuning/TactFixture.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "app/TactWindows.h"
#include "tuning/tact/ui/TactOnline.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/tact/ui/TactTimeCalcForm.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"
#include "tuning/xfer/ui/GainXferUi.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi::tact {
namespace {

constexpr int kItems[5] = {32, 78, 84, 90, 39};  // feed-forward gains of sets 0..3, the ratio

class TactSim : public test::SimRecorderRig {
 protected:
  // The simulated controller, the box hooks and the restart answers.
  void StartSim(bool fourSets, std::array<uint32_t, 5> start) {
    rav = RavWithDb();
    ASSERT_NE(rav, nullptr);
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.GainSets = fourSets;
    for (int i = 0; i < 5; ++i) c.SMotionItems[i] = start[size_t(i)];
    Start(c);
    // The window's own boxes, and the restart offers of the parameter writes.
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes << r.text;
      return (r.flags & 0xF) == 0x4 ? int(kIdYes) : int(kIdOk);
    });
    xfer::SXferHooks h;
    h.msgBoxRav = [this](const QString& t, unsigned) {
      offers << t;
      const bool yes = restartYes.empty() ? false : restartYes.front();
      if (!restartYes.empty()) restartYes.pop_front();
      return yes ? int(kIdYes) : int(kIdNo);
    };
    h.msgBoxMain = [this](const QString& t, unsigned) {
      offers << t;
      return int(kIdOk);
    };
    h.softRstCntlr = [this](int) {
      ++restarts;
      return 0;
    };
    xfer::SetXferHooks(std::move(h));
  }
  void Open(bool fourSets, std::array<uint32_t, 5> start = {70, 70, 70, 70, 0}) {
    StartSim(fourSets, start);
    if (HasFatalFailure()) return;
    STactEnv env;
    env.rav = rav;
    SetTactOnline(&env, 0);
    // The tuning tool's reading of the controller's gain sets.
    ASSERT_EQ(env.qntGainSet, fourSets ? 4 : 1);
    env.handOverSMotion = [this](const std::array<int32_t, 5>& v) { handed = v; };
    SDatTactTimeCalc d = TactDat(*rav);
    d.ValSMotionInit = TactValSMotion(0);
    w = std::make_unique<TTactTimeCalcForm>(nullptr, 0, 0, QApplication::font(), d, env);
    w->show();
    f = w.get();
  }
  void TearDown() override {
    w.reset();
    RavFns() = {};
    SetMsgBoxHook(nullptr);
    xfer::SetXferHooks({});
    test::SimRecorderRig::TearDown();
  }
  // Patterns: (S-motion, gain set) each, computed.
  void Compute(std::initializer_list<std::pair<int, int>> ptns) {
    CTactPlan& p = f->Plan();
    int n = 1;
    for (auto [s, g] : ptns) {
      const QString target = n % 2 ? "100.000" : "0.000";
      SetRow(p, n++, {"5.000", target, "200.00", "0.30", "0.30", "0.100", QString::number(s), "0", QString::number(g),
                      "0.500"});
    }
    f->RefreshGrid();
    f->ExecuteClick();
    ASSERT_EQ(f->PatternList()->count(), int(ptns.size())) << boxes.join("|").toStdString();
    boxes.clear();
  }
  std::array<uint32_t, 5> Stored() {
    std::array<uint32_t, 5> v{};
    for (int i = 0; i < 5; ++i) v[size_t(i)] = Ctl()->ItemLong(8, kItems[i]);
    return v;
  }

  const RavEriZeviFnTbl* rav = nullptr;
  std::unique_ptr<TTactTimeCalcForm> w;
  TTactTimeCalcForm* f = nullptr;  // the calculator Compute works on
  QStringList boxes, offers;
  std::deque<bool> restartYes;  // answers to the restart offers (empty: No)
  int restarts = 0;
  std::optional<std::array<int32_t, 5>> handed;
  test::QuietEnv quiet;
};

TEST_F(TactSim, SMotionWritesTheUsedSetsAndRestoreWritesTheSavedValuesBack) {
  Open(true);
  ASSERT_TRUE(w->Button("SetPara_SMotion")->isEnabled());
  Compute({{1, 1}, {1, 2}, {0, 3}});
  const int stores = Ctl()->Stores();
  restartYes = {true};
  w->Button("SetPara_SMotion")->click();
  EXPECT_EQ(Stored(), (std::array<uint32_t, 5>{70, 90, 90, 70, 100}));
  EXPECT_GT(Ctl()->Stores(), stores);
  ASSERT_EQ(boxes.size(), 1);  // the question only
  EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("運転ﾓｰﾄﾞを切り替えるには")));
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(w->PendRestart());
  EXPECT_EQ(w->WrtGainSets(), (std::array<bool, 4>{false, true, true, false}));
  // Restore: every saved value back, the marks cleared; closing hands nothing over.
  boxes.clear();
  restartYes = {true};
  w->Button("SetPara_Reset")->click();
  EXPECT_EQ(Stored(), (std::array<uint32_t, 5>{70, 70, 70, 70, 0}));
  EXPECT_EQ(w->WrtGainSets(), (std::array<bool, 4>{}));
  // Nothing differs any more: the restore reports it and writes nothing.
  boxes.clear();
  const int after = Ctl()->Stores();
  w->Button("SetPara_Reset")->click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QStringLiteral("現在のﾊﾟﾗﾒｰﾀ設定を変更する必要はありません。"));
  EXPECT_EQ(Ctl()->Stores(), after);
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(handed.has_value());
}

TEST_F(TactSim, OneGainSetWritesSetZeroAndUnneededChangesWriteNothing) {
  Open(false);
  Compute({{1, 0}});
  restartYes = {true};
  w->Button("SetPara_SMotion")->click();
  EXPECT_EQ(Stored(), (std::array<uint32_t, 5>{90, 70, 70, 70, 100}));
  EXPECT_EQ(w->WrtGainSets(), (std::array<bool, 4>{true, false, false, false}));
  // Already at 90/100 (and 95/100 below): no change needed, nothing written.
  for (uint32_t gain : {90u, 95u}) {
    SetMapItemLong(0, 8, 32, 0, int32_t(gain));
    boxes.clear();
    const int stores = Ctl()->Stores();
    w->Button("SetPara_SMotion")->click();
    ASSERT_EQ(boxes.size(), 1) << gain;
    EXPECT_EQ(boxes[0], QStringLiteral("現在のﾊﾟﾗﾒｰﾀ設定を変更する必要はありません。"));
    EXPECT_EQ(Ctl()->Stores(), stores);
  }
  // Only trapezoidal patterns: no change needed; an edited row: no computed pattern.
  Compute({{0, 0}});
  boxes.clear();
  w->Button("SetPara_SMotion")->click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QStringLiteral("現在のﾊﾟﾗﾒｰﾀ設定を変更する必要はありません。"));
  w->Plan().SetChanged(2, true);
  boxes.clear();
  w->Button("SetPara_SMotion")->click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QStringLiteral("ｻｲｸﾙﾀｲﾑ計算が完了している動作ﾊﾟﾀｰﾝがありません。"));
}

TEST_F(TactSim, DecliningTheRestartRefusesTheCloseThenTheSavedValuesAreHandedBack) {
  Open(true);
  Compute({{1, 1}});
  restartYes = {false};  // the write's offer declined
  w->Button("SetPara_SMotion")->click();
  EXPECT_EQ(Stored(), (std::array<uint32_t, 5>{70, 90, 70, 70, 100}));
  EXPECT_TRUE(w->PendRestart());
  // Closing offers the restart first; No keeps the window.
  offers.clear();
  restartYes = {false};
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(offers.size(), 1);
  EXPECT_EQ(offers[0], RavConfText(34));
  EXPECT_EQ(restarts, 0);
  // The buttons offer it too and stop when it is declined.
  const int stores = Ctl()->Stores();
  restartYes = {false};
  w->Button("SetPara_Reset")->click();
  EXPECT_EQ(Ctl()->Stores(), stores);
  // Yes: restarted, closed, set 1's gain and the ratio re-read and handed over.
  restartYes = {true};
  EXPECT_TRUE(w->close());
  EXPECT_EQ(restarts, 1);
  ASSERT_TRUE(handed.has_value());
  EXPECT_EQ(*handed, (std::array<int32_t, 5>{70, 90, 70, 70, 100}));
}


// Opened from a tuning window on the controller: the calculator works on a
// copy of the window's record and saved S-motion values; after an S-motion
// write, closing hands what the controller now holds back to the tuning
// window, whose tuned set's feed-forward gain and gain displays follow, and
// the axis's position editor locks its tools again.
TEST_F(TactSim, OpenedFromTheTuningWindowClosingHandsTheValuesBack) {
  StartSim(true, {70, 70, 70, 70, 0});
  ASSERT_FALSE(HasFatalFailure());
  RavFns() = *rav;
  SetRavLang(0);
  int mode = 1;
  TVozAzuTuningForm tuning(nullptr, 3, 0, 1, 0, 0, QApplication::font(),
                           test::TuneWindowEnv(&tune::RegImageTuneAxis(), &mode));
  EXPECT_EQ(tuning.ValSMotionInit, (std::array<int32_t, 5>{70, 70, 70, 70, 0}));
  // The actuator, load and tuned gains (set 1) the earlier pages leave.
  TTuneWizard& z = *tuning.Wizard;
  ApplyTunedWindow(z, TunedWindow(*rav));
  z.Tuned = {2500, 1800, 0};
  const SDatRcrdAdjsted& r = z.DatRcrdAdjsted;
  // The gain transfer's side fills the test-run gain display's refresh.
  SGainXferUiEnv xe;
  xe.axes = &tune::RegImageTuneAxis();
  AttachGainXfer(&tuning, xe);
  test::EnterTuningPage(&tuning, 4);
  auto* ffShown = tuning.Ctrl<QLabel>("pnlTestRunGainTuned_FSG");
  ffShown->clear();
  std::vector<int> locks;
  InstallTactOpener(&tuning, tune::RegImageTuneAxis(), [&locks](int axis) { locks.push_back(axis); });
  tuning.Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc")->click();
  f = TactTimeCalcForm();
  ASSERT_NE(f, nullptr) << boxes.join("|").toStdString();
  const SDatTactTimeCalc& d = f->Plan().Dat();
  EXPECT_EQ(d.LoadCrrier, 5000);
  EXPECT_EQ(d.GainSet[0].GainPos, tuning.ParaInit.Val[0] * 5 + 5);
  EXPECT_EQ(d.GainSet[1].GainPos, 45);
  EXPECT_EQ(d.GainSet[1].GainFeedfrwrd, 60);
  EXPECT_EQ(d.WidthPosDflt, tune::RegImageTuneAxis().ItemLong(0, 7, 8) * 10);
  EXPECT_EQ(d.ValSMotionInit, tuning.ValSMotionInit);
  EXPECT_EQ(locks, (std::vector<int>{0}));
  Compute({{1, 1}});
  restartYes = {true};
  f->Button("SetPara_SMotion")->click();
  EXPECT_EQ(Stored(), (std::array<uint32_t, 5>{70, 90, 70, 70, 100}));
  boxes.clear();
  EXPECT_TRUE(f->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TactTimeCalcForm(), nullptr);
  EXPECT_EQ(tuning.ValSMotionInit, (std::array<int32_t, 5>{70, 90, 70, 70, 100}));
  EXPECT_EQ(r.GainFfTuned, 90);
  EXPECT_EQ(tuning.Ctrl<QLabel>("pnlSelectModelGainTuned_FSG")->text(), "90");
  EXPECT_EQ(ffShown->text(), "90");  // the test-run gain display shows the tuned gains
  EXPECT_EQ(locks, (std::vector<int>{0, 0}));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
}

}  // namespace
}  // namespace tavi::tact
