// The maintenance information window offscreen against the simulated
// controller: what it shows for each kind of controller, the odometer
// unit, the item writes of the three kinds of rows, and a threshold write
// with its restart question.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include "alarm/ErrDef.h"
#include "alarm/mainte/MainteInfoForm.h"
#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "tests/mainte/MainteRig.h"

namespace tavi::test {
namespace {

constexpr int kItemTfan = 25;

// The longest the window's transfer may run: the write of a threshold
// waits in five steps (the write, the status before the store, the store,
// the status after it, the read of the thresholds again), each ended by
// its own deadline at the latest, and pauses twice; one deadline more as
// a backstop. A transfer that ends returns at once.
constexpr uint32_t kSeqEndsMs = 6 * CMainteTargetSeq::kWaitLimitMs + 2 * CMainteTargetSeq::kPauseMs;
// A write or read of the window's items goes as one request of the link.
constexpr uint32_t kRequestMs = kProgramRequestMs + 2000;

class MainteWindow : public MainteRig {
 protected:
  void SetUp() override {
    MainteRig::SetUp();
    EnvSetting.Flg0 &= ~uint32_t(kFlg0OdometerMetres);
    SetMainteRestart([this](int axis) {
      restarts.push_back(axis);
      if (form) form->close();  // the restart closes the axis's windows first
      return 0;
    });
  }
  void TearDown() override {
    delete form.data();
    SetMainteRestart({});
    MainteRig::TearDown();
  }

  sim::CSimAxis& Controller(const sim::SAxisConfig& base = {}) {
    sim::SAxisConfig c = base;
    c.Station = 1;
    c.MainteValues = true;
    sim::CSimAxis& a = bus.AddAxis(c);
    return a;
  }
  // Installs the controller's map and values and opens the window once the
  // thresholds are read.
  void Open(sim::CSimAxis& a) {
    InstallSimMap(0, a);
    StartLink();
    form = new TMainteInfoForm(nullptr, 0);
    form->show();
    ASSERT_TRUE(SeqEnded());
  }
  // Waits until the window's transfer has ended, by completing or by its
  // own deadlines, and then tells which: a transfer that failed has shown
  // its communication error.
  ::testing::AssertionResult SeqEnded() {
    if (!PumpUntil([&] { return form.isNull() || !form->Seq().Busy(); }, kSeqEndsMs))
      return ::testing::AssertionFailure() << "the transfer still runs at step " << int(form->Seq().State())
                                           << " (gauge " << form->Seq().GaugePos() << " of "
                                           << form->Seq().GaugeMax() << ")\n"
                                           << Stood();
    if (Boxed(MsgTextAbs(1732)) || !IsAxisCnct(0) || IsAxisCommErr(0))
      return ::testing::AssertionFailure() << "the transfer ended by its own failure (the axis "
                                           << (IsAxisCnct(0) && !IsAxisCommErr(0) ? "on line" : "dropped")
                                           << ")\n" << Stood();
    return ::testing::AssertionSuccess();
  }
  template <class T = QWidget>
  T* W(const QString& name) const {
    return form->findChild<T*>(name);
  }
  QString Panel(const char* mnem) const { return W<QLabel>(QStringLiteral("pnl") + QLatin1String(mnem))->text(); }
  CMainteEdit* Edit(const char* mnem) const { return W<CMainteEdit>(QStringLiteral("edt") + QLatin1String(mnem)); }
  void Click(const char* mnem) const { W<QPushButton>(QStringLiteral("btn") + QLatin1String(mnem))->click(); }
  // The main window's poll of region 17.
  void PollMainte() {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(0, kAreaMainte, &start, &len);
    ModbusReadRegisters(0, start, len, 0);
  }
  ::testing::AssertionResult SimHolds(sim::CSimAxis& a, int item, uint32_t v) {
    if (PumpUntil([&] { return a.ItemLong(17, item) == v; }, kRequestMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "item " << item << " holds " << a.ItemLong(17, item) << ", not " << v
                                         << "\n" << Stood();
  }
  void Type(const char* mnem, const char* keys) {
    CMainteEdit* e = Edit(mnem);
    e->clear();
    QTest::keyClicks(e, QString::fromLatin1(keys));
  }

  QPointer<TMainteInfoForm> form;
  std::vector<int> restarts;
};

TEST_F(MainteWindow, ShowsTheControllersValuesAndFollowsThem) {
  EnvSetting.EnbMainteExt = 1;
  sim::CSimAxis& a = Controller();
  a.SetItemLong(17, 1, 0, 12345678);
  a.SetItemLong(17, 6, 0, 90061);  // TTIM: 1 d 1 h 1 min
  Open(a);
  EXPECT_EQ(Panel("TLMC"), QStringLiteral("123456"));
  EXPECT_EQ(Panel("ODOM"), QStringLiteral("12345"));
  EXPECT_EQ(Panel("TEMP_H"), QStringLiteral("30"));
  EXPECT_EQ(Panel("TEMP_L"), QStringLiteral("45"));
  EXPECT_EQ(Panel("TMP2_L"), QStringLiteral("-10"));
  EXPECT_EQ(Panel("MNTF"), QStringLiteral("0000001F"));
  EXPECT_EQ(Panel("TTIM"), QStringLiteral("    1: 1: 1 d:h:m"));
  EXPECT_EQ(Panel("TFAN"), QStringLiteral("    1"));
  EXPECT_EQ(Panel("TMCT"), QStringLiteral("5000000"));
  EXPECT_EQ(Panel("ODOT"), QStringLiteral("12345"));
  EXPECT_EQ(Panel("OLWL"), QStringLiteral("100"));
  for (const char* b : {"TMCT", "ODOT", "OLWL"})
    EXPECT_TRUE(W<QPushButton>(QStringLiteral("btn") + QLatin1String(b))->isEnabled()) << b;
  // The span edits start from the value, the others empty.
  EXPECT_EQ(Edit("TTIM_d")->text(), QStringLiteral("1"));
  EXPECT_EQ(W<QComboBox>(QStringLiteral("cmbTTIM_hh"))->currentIndex(), 1);
  EXPECT_TRUE(Edit("FMAX")->text().isEmpty());

  a.SetItemLong(17, 0, 0, 999);
  PollMainte();
  EXPECT_TRUE(PumpUntil([&] { return Panel("TLMC") == QStringLiteral("999"); }, kRequestMs)) << Stood();
}

struct SOffer {
  bool tfan, overload, clock, ext;
};

class MainteOffers : public MainteWindow, public testing::WithParamInterface<SOffer> {};

TEST_P(MainteOffers, WhatEachControllerOffers) {
  const SOffer c = GetParam();
  EnvSetting.EnbMainteExt = c.ext;
  sim::SAxisConfig cfg;
  if (!c.tfan) cfg.MainteMissing = {kItemTfan, 34};
  cfg.Sup2Overload = c.overload;
  cfg.Sup2Clock = c.clock;
  Open(Controller(cfg));
  EXPECT_EQ(W(QStringLiteral("lblTFAN")) != nullptr, c.tfan);
  if (c.tfan) {
    EXPECT_EQ(Edit("TFAN_d")->isVisibleTo(form), c.ext);
  }
  EXPECT_EQ(W(QStringLiteral("btnOLWL")) != nullptr, c.overload);
  EXPECT_EQ(W(QStringLiteral("PanelBottom"))->isVisibleTo(form), c.ext);
  EXPECT_EQ(W(QStringLiteral("dtpTFMX_Date"))->isEnabled(), c.clock);
  EXPECT_EQ(W(QStringLiteral("lblACHT"))->isEnabled(), c.clock);
  // A missing item's row stays, greyed.
  EXPECT_EQ(W(QStringLiteral("btnLDMX"))->isEnabled(), c.tfan);
}

INSTANTIATE_TEST_SUITE_P(Controllers, MainteOffers,
                         testing::Values(SOffer{true, true, true, true}, SOffer{false, false, true, true},
                                         SOffer{true, true, false, false}, SOffer{false, true, false, true}));

TEST_F(MainteWindow, TheOdometerUnitSwitchesAndIsKept) {
  sim::CSimAxis& a = Controller();
  a.SetItemLong(17, 1, 0, 12345678);
  Open(a);
  auto* unit = W<CRadioGroup>(QStringLiteral("rgDspUnitOdom"));
  Type("ODOM", "12");
  unit->Button(1)->click();
  EXPECT_EQ(Panel("ODOM"), QStringLiteral("12345678"));
  EXPECT_EQ(Panel("ODOT"), QStringLiteral("12345000"));
  EXPECT_EQ(Edit("ODOM")->text(), QStringLiteral("12000"));
  EXPECT_EQ(W<QLabel>(QStringLiteral("lblODOM"))->text(), MsgText(952));
  EXPECT_TRUE(uint32_t(EnvSetting.Flg0) & kFlg0OdometerMetres);
  unit->Button(0)->click();
  EXPECT_EQ(Panel("ODOM"), QStringLiteral("12345"));
  EXPECT_EQ(Edit("ODOM")->text(), QStringLiteral("12"));
  EXPECT_FALSE(uint32_t(EnvSetting.Flg0) & kFlg0OdometerMetres);
}

TEST_F(MainteWindow, ACurrentValueIsWrittenOnlyWithTheServiceCode) {
  sim::CSimAxis& a = Controller();
  Open(a);
  Type("TLMC", "77");
  code = QStringLiteral("1234");
  Click("TLMC");
  EXPECT_EQ(codesAsked, 1);
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(a.ItemLong(17, 0), 123456u);  // nothing sent
  code = QStringLiteral("0739");
  Click("TLMC");
  EXPECT_TRUE(SimHolds(a, 0, 77));
  // The largest odometer in kilometres; one digit more cannot be typed.
  Type("ODOM", "42949670");
  EXPECT_EQ(Edit("ODOM")->text(), QStringLiteral("4294967"));
  Click("ODOM");
  EXPECT_TRUE(SimHolds(a, 1, 4294967000u));
  // An empty edit does nothing and asks nothing.
  Edit("TLMC")->clear();
  const int asked = codesAsked;
  Click("TLMC");
  EXPECT_EQ(codesAsked, asked);
}

TEST_F(MainteWindow, PageRowsWriteAtOnce) {
  EnvSetting.EnbMainteExt = 1;
  sim::CSimAxis& a = Controller();
  Open(a);
  Type("FMAX", "12.34");
  EXPECT_EQ(Edit("FMAX")->text(), QStringLiteral("12.3"));
  Click("FMAX");
  EXPECT_TRUE(SimHolds(a, 2, 123));
  Type("TEMP_H", "-5");
  Click("TEMP_H");
  EXPECT_TRUE(SimHolds(a, 8, (65531u << 16) | 45u));  // the low half kept
  Type("MNTF", "-1f");
  EXPECT_EQ(Edit("MNTF")->text(), QStringLiteral("1f"));
  Click("MNTF");
  EXPECT_TRUE(SimHolds(a, 33, 0x1F));
  // A day count at the limit pulls the combos to 6 h 28 min.
  auto* hh = W<QComboBox>(QStringLiteral("cmbTTIM_hh"));
  auto* mm = W<QComboBox>(QStringLiteral("cmbTTIM_mm"));
  hh->setCurrentIndex(23);
  mm->setCurrentIndex(59);
  Type("TTIM_d", "49711");
  EXPECT_EQ(Edit("TTIM_d")->text(), QStringLiteral("4971"));
  QTest::keyClicks(Edit("TTIM_d"), QStringLiteral("0"));
  EXPECT_EQ(hh->currentIndex(), 6);
  EXPECT_EQ(mm->currentIndex(), 28);
  mm->setCurrentIndex(59);
  EXPECT_EQ(mm->currentIndex(), 28);
  Click("TTIM");
  EXPECT_TRUE(SimHolds(a, 6, 4294967280u));
  // A time stamp sends its clock count.
  W<QDateEdit>(QStringLiteral("dtpTFMX_Date"))->setDate(QDate(2099, 12, 31));
  W<QTimeEdit>(QStringLiteral("dtpTFMX_Time"))->setTime(QTime(23, 59, 59));
  Click("TFMX");
  EXPECT_TRUE(SimHolds(a, 18, 0xBC19137Fu));
  EXPECT_EQ(codesAsked, 0);
  // Out of range: the input error, nothing sent.
  Edit("TMP2_H")->setText(QStringLiteral("40000"));
  Click("TMP2_H");
  EXPECT_TRUE(Boxed(ComposeTextMsgErr(0x122, -1, -1)));
}

TEST_F(MainteWindow, ThresholdWriteThenTheRestartQuestion) {
  sim::CSimAxis& a = Controller();
  Open(a);
  for (const char* v : {"49", "101"}) {
    boxes.clear();
    Edit("OLWL")->setText(QString::fromLatin1(v));
    Click("OLWL");
    EXPECT_TRUE(Boxed(ComposeTextMsgErr(0x122, -1, -1))) << v;
    EXPECT_FALSE(form->Seq().Busy());
  }
  boxes.clear();
  Edit("OLWL")->setText(QStringLiteral("50"));
  Click("OLWL");
  EXPECT_TRUE(Boxed(MsgText(456)));
  EXPECT_TRUE(form->Seq().Busy());
  EXPECT_FALSE(W<QPushButton>(QStringLiteral("btnTMCT"))->isEnabled());
  EXPECT_FALSE(form->close());  // refused while the sequence runs
  ASSERT_TRUE(SeqEnded());
  EXPECT_EQ(a.ItemLong(8, 101), 50u);
  EXPECT_EQ(a.Stores(), 1);
  EXPECT_EQ(Panel("OLWL"), QStringLiteral("50"));
  EXPECT_TRUE(W<QPushButton>(QStringLiteral("btnTMCT"))->isEnabled());
  EXPECT_EQ(EnvSetting.ParaWrtAxisMask & 1, 0);

  // No: message 405 and the window closes.
  answer = [](const MsgBoxRequest& r) { return (r.flags & 0xF) == kMbYesNo ? kIdNo : kIdOk; };
  boxes.clear();
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(Boxed(MsgText(213)));
  EXPECT_TRUE(Boxed(MsgText(405)));
  EXPECT_TRUE(restarts.empty());
}

TEST_F(MainteWindow, YesToTheRestartRunsIt) {
  sim::CSimAxis& a = Controller();
  Open(a);
  Edit("TMCT")->setText(QStringLiteral("1000"));
  Click("TMCT");
  ASSERT_TRUE(SeqEnded());
  EXPECT_EQ(a.ItemLong(7, 58), 1000u);
  EXPECT_FALSE(form->close());  // asked; the restart follows on the timer
  // The restart comes on the window's next tick, however late.
  EXPECT_TRUE(PumpUntil([&] { return !restarts.empty(); }, kRequestMs));
  EXPECT_EQ(restarts, std::vector<int>{0});
  EXPECT_TRUE(PumpUntil([&] { return form.isNull() || !form->isVisible(); }, 1000));
}

}  // namespace
}  // namespace tavi::test
