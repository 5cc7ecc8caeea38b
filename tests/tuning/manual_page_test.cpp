// The manual tuning page on the window, offline over the built library:
// the preparation from the method page, the scroll bars set up without
// running their handlers, what a drag redraws while it lasts and at its
// end, the filter check and the velocity band check of the preparation.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <vector>

#include "common/MsgBox.h"
#include "tests/app/AppTestUtil.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tuning/manual/ui/ManualPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneCtrls.h"
#include "tuning/window/ui/TuneIndicator.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {
namespace {

class ManualPageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Rav(), nullptr);
    RavFns() = *Rav();
    SetRavLang(0);
    ASSERT_TRUE(data.isValid());
    w = std::make_unique<TVozAzuTuningForm>(nullptr, 3, 0, 0, -1, 0, QFont(), test::OfflineTuneEnv(&axes, data.path()));
    InstallManualPage(w.get());
    page = w->findChild<TManualPage*>();
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    w.reset();
    RavFns() = *Rav();
  }
  void Next() { w->Ctrl<QPushButton>("spdbtnNext")->click(); }
  // Model page and a 5 kg load, then the method page with the manual method.
  void ToMethodPage() {
    auto* models = w->Ctrl<QComboBox>("cmbSelectModelNewKindModel");
    models->setCurrentIndex(0);
    emit models->activated(0);
    w->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText("300");
    Next();
    w->Ctrl<QLineEdit>("edtMassTransportAssignment")->setText("5.000");
    Next();
    ASSERT_EQ(w->NoPage, 2);
    w->Ctrl<QRadioButton>("rdbTuningMethodSimpleManual")->setChecked(true);
  }
  void Base(int caption) {
    auto* c = w->Ctrl<QComboBox>("cmbTuningMethodBaseGain");
    if (c->findText(RavCaption(caption)) < 0) c->addItem(RavCaption(caption));
    c->setCurrentIndex(c->findText(RavCaption(caption)));
  }
  std::vector<int> Codes() const { return test::RavToolCodes(boxes.boxes); }

  test::BoxRecorder boxes;
  tune::FakeTuneAxis axes;
  QTemporaryDir data;
  std::unique_ptr<TVozAzuTuningForm> w;
  TManualPage* page = nullptr;
};

TEST_F(ManualPageTest, PreparedPageAndWhatADragRedraws) {
  ToMethodPage();
  Base(224);
  Next();
  ASSERT_EQ(Codes(), std::vector<int>{}) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text.toStdString());
  ASSERT_EQ(w->NoPage, 3);
  const manual::SManualState& s = page->S;
  EXPECT_EQ(s.dir, 0);
  EXPECT_EQ(s.content, 0);
  EXPECT_EQ(w->Wizard->DatRcrdAdjsted.CodeMethod, 2);
  EXPECT_EQ(w->Ctrl<QComboBox>("cmbManualTuningContents")->currentText(), RavCaption(106));
  // Setting the scroll bars up ran no change handler: every adjuster's
  // gauges were drawn once, by the preparation.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(page->Draws.dgr[size_t(i)], 1);
    const SDatAdjstr& a = s.a[i];
    EXPECT_EQ(a.BandNow, a.BandBase);
    EXPECT_EQ(w->Ctrl<QLineEdit>("edtManualTuningSetting" + QString(tune::kAdjstrSuffix[i]))->text(),
              QString::number(a.BandNow));
    auto* bar = w->Ctrl<QScrollBar>("slbManualTuningSetting" + QString(tune::kAdjstrSuffix[i]));
    EXPECT_EQ(bar->isEnabled(), bar->minimum() != bar->maximum());
    EXPECT_EQ(bar->isEnabled(), s.enbScroll[i]);
  }
  // An adjuster that cannot move shows no arrows.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(!w->Ctrl("imgAllowLeftVibrtn" + QString(tune::kAdjstrSuffix[i]))->isHidden(), manual::Active(s, i)) << i;
  // Factor gauges by thirds.
  for (int i = 0; i < 6; ++i) {
    auto* g =
        qobject_cast<TTuneIndicator*>(w->Ctrl("cggManualTuningFactorSettingBand" + QString(tune::kAdjstrSuffix[i])));
    const int v = g->Value();
    EXPECT_EQ(g->Minimum(), v <= 33 ? 0 : v < 67 ? 33 : 66) << i;
  }
  // A drag of the velocity band: each step redraws its own gauges, all
  // overshoot gauges, the factor gauges and the arrows; nothing else.
  auto* bar = w->Ctrl<QScrollBar>("slbManualTuningSettingBandCntrlVel");
  ASSERT_TRUE(bar->isEnabled());
  const TManualPage::SDraws before = page->Draws;
  const int32_t vel = s.a[3].BandNow;
  bar->setSliderDown(true);
  bar->setValue(bar->value() == bar->maximum() ? bar->value() - 1 : bar->value() + 1);
  EXPECT_NE(s.a[3].BandNow, vel);
  EXPECT_EQ(w->Ctrl<QLineEdit>("edtManualTuningSettingBandCntrlVel")->text(), QString::number(s.a[3].BandNow));
  EXPECT_EQ(page->Draws.dgr[3], before.dgr[3] + 1);
  EXPECT_EQ(page->Draws.dgr[0], before.dgr[0]);
  EXPECT_EQ(page->Draws.overshoot, before.overshoot + 1);
  EXPECT_EQ(page->Draws.factor, before.factor + 1);
  EXPECT_EQ(page->Draws.arrows, before.arrows + 1);
  EXPECT_EQ(page->Draws.leds, before.leds);
  EXPECT_EQ(page->Draws.prpty, before.prpty);
  EXPECT_EQ(page->Draws.scroll, before.scroll);
  // The end of the drag: lamps, gauge geometry, every adjuster's gauges and
  // the other adjusters' scroll bars follow.
  bar->setSliderDown(false);
  EXPECT_EQ(page->Draws.leds, before.leds + 1);
  EXPECT_EQ(page->Draws.prpty, before.prpty + 1);
  EXPECT_EQ(page->Draws.dgr[0], before.dgr[0] + 1);
  EXPECT_EQ(page->Draws.scroll[0], before.scroll[0] + 1);
  EXPECT_EQ(page->Draws.scroll[3], before.scroll[3]);
  EXPECT_TRUE(boxes.boxes.empty());
  // The adjusters' values go to the tuned gains.
  wiz::SManualAdj adj;
  ASSERT_TRUE(w->Wizard->ManualAdj(&adj));
  EXPECT_EQ(adj.BandVel, s.a[3].BandNow);
  EXPECT_EQ(adj.GainPos, s.a[0].BandNow);
  // A library call failing during a drag: tool error 60, the band moved
  // before the failure stays.
  RavFns().CalcFactorBandSettingTgtAdjsterWithArgInrtiaRavEriZevi = nullptr;
  const int32_t moved = s.a[3].BandNow;
  bar->setSliderDown(true);
  bar->setValue(bar->value() == bar->minimum() ? bar->value() + 1 : bar->value() - 1);
  bar->setSliderDown(false);
  EXPECT_EQ(Codes(), std::vector<int>{60});
  EXPECT_NE(s.a[3].BandNow, moved);
  RavFns() = *Rav();
  // The blink: feed-forward 100 and position gain 160 toggle the
  // responsiveness gauge of the feed-forward row on every tick.
  page->S.a[1].BandNow = 100;
  page->S.a[0].BandNow = 160;
  QWidget* g = w->Ctrl("cggManualTuningDgrGoodRespncFeedfrwrd");
  const bool shown = !g->isHidden();
  page->BlinkManualTuning();
  EXPECT_EQ(!g->isHidden(), !shown);
  page->BlinkManualTuning();
  EXPECT_EQ(!g->isHidden(), shown);
}

// The gains before tuning: a torque filter time constant of 0 checks the
// filter's switch; an integral gain that gives no velocity band refuses
// the manual method with 89 and keeps the method page.
TEST_F(ManualPageTest, GainsBeforeTuning) {
  ToMethodPage();
  SDatRcrdAdjsted& r = w->Wizard->DatRcrdAdjsted;
  r.GainPosBefore = 30;
  r.GainFfBefore = 50;
  r.FilterTrqBefore = 0;
  r.NoBandCrrntBefore = 1;
  const struct {
    int32_t gainI;
    int page;
    std::vector<int> codes;
  } cases[] = {{0, 2, {89}}, {20000, 3, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gainI);
    boxes.boxes.clear();
    w->Ctrl<QCheckBox>("chkDsbFilter")->setChecked(false);
    r.GainVelIBefore = c.gainI;
    Base(17);
    Next();
    EXPECT_EQ(w->NoPage, c.page);
    EXPECT_EQ(Codes(), c.codes);
    if (c.page == 3) {
      EXPECT_TRUE(w->Ctrl<QCheckBox>("chkDsbFilter")->isChecked());
      EXPECT_EQ(r.CodeMethod, 0);
      EXPECT_EQ(page->S.a[0].BandNow, 30);
    }
  }
}

// A new model on a connected axis: the gains before tuning are those of
// the gain set being tuned, as the controller had them when the window
// opened (position gain = servo gain number x 5 + 5); set 1 with an
// integral gain of 0 is refused with 89, set 2 starts from its own gains.
TEST(ManualPageOnline, GainsBeforeTuningComeFromTheSetBeingTuned) {
  ASSERT_NE(Rav(), nullptr);
  RavFns() = *Rav();
  SetRavLang(0);
  test::BoxRecorder boxes;
  QTemporaryDir data;
  tune::FakeTuneAxis axes;
  tune::OnlineAxis(axes, true);
  auto w = std::make_unique<TVozAzuTuningForm>(nullptr, 3, 0, 0, 0, 0, QFont(), test::OfflineTuneEnv(&axes, data.path()));
  InstallManualPage(w.get());
  auto* page = w->findChild<TManualPage*>();
  ASSERT_NE(page, nullptr);
  TTuneWizard& z = *w->Wizard;
  z.QntGainSet = [] { return 4; };
  z.WrtGainToCntlr = [] { return 0; };
  // Sets 1 and 2 as the controller had them: servo gain number, feed-forward,
  // velocity P, velocity I, torque filter, current band No.
  const int32_t set1[6] = {9, 40, 300, 0, 0, 1}, set2[6] = {5, 50, 300, 20000, 0, 1};
  for (int i = 0; i < 6; ++i) {
    w->ParaInit.Val[size_t(6 + i)] = set1[i];
    w->ParaInit.Val[size_t(12 + i)] = set2[i];
  }
  boxes.boxes.clear();
  auto* models = w->Ctrl<QComboBox>("cmbSelectModelNewKindModel");
  models->setCurrentIndex(0);
  emit models->activated(0);
  w->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText("300");
  w->Ctrl<QPushButton>("spdbtnNext")->click();
  w->Ctrl<QRadioButton>("rdbMassTransportAssignment")->setChecked(true);
  w->Ctrl<QLineEdit>("edtMassTransportAssignment")->setText("5.000");
  w->Ctrl<QPushButton>("spdbtnNext")->click();
  ASSERT_EQ(w->NoPage, 2) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text.toStdString());
  w->Ctrl<QRadioButton>("rdbTuningMethodSimpleManual")->setChecked(true);
  auto* base = w->Ctrl<QComboBox>("cmbTuningMethodBaseGain");
  if (base->findText(RavCaption(17)) < 0) base->addItem(RavCaption(17));
  base->setCurrentIndex(base->findText(RavCaption(17)));
  auto* sets = w->Ctrl<QComboBox>("cmbNoGainAdjsting");
  while (sets->count() < 4) sets->addItem(QString::number(sets->count()));
  const struct {
    int set, page;
    std::vector<int> codes;
    int16_t gainPos;
  } cases[] = {{1, 2, {89}, 50}, {2, 3, {}, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    boxes.boxes.clear();
    sets->setCurrentIndex(c.set);
    w->Ctrl<QPushButton>("spdbtnNext")->click();
    EXPECT_EQ(w->NoPage, c.page);
    EXPECT_EQ(test::RavToolCodes(boxes.boxes), c.codes);
    const SDatRcrdAdjsted& r = z.DatRcrdAdjsted;
    EXPECT_EQ(r.NoGainSetBefore, c.set);
    EXPECT_EQ(r.GainPosBefore, c.gainPos);
    EXPECT_EQ(r.GainVelIBefore, c.set == 1 ? 0 : 20000);
    if (c.page == 3) {
      EXPECT_EQ(page->S.a[0].BandNow, 30);
      EXPECT_EQ(page->S.a[1].BandNow, 50);
    }
  }
  w.reset();
  RavFns() = *Rav();
}

}  // namespace
}  // namespace tavi
