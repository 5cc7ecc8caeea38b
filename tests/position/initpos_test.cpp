// Clearing all positions of a controller, against the simulated controller
// over the real link: the command empties the controller's table; refusals
// before the command, a refused command, a lost axis and a controller that
// does not answer are reported and change nothing else.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QPushButton>
#include <QTimer>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "position/InitPosSeq.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/PntDialogs.h"
#include "tests/position/PntTestUtil.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi {
namespace {

constexpr ESeq kDone = ESeq::kDone;

class InitPosSim : public test::SimLinkFixture {
 protected:
  void SetUp() override {
    test::SimLinkFixture::SetUp();
    AxisBusyMask = 0;
  }
  void TearDown() override {
    AxisBusyMask = 0;
    SetPntDlgRunner(nullptr);
    test::SimLinkFixture::TearDown();
  }

  // A controller at axis 0 with positions 3 and 7 and their used bits.
  sim::CSimAxis& Controller() {
    sim::CSimAxis& ctl = AddAxis(0);
    for (int rec : {3, 7}) {
      ctl.SetItemLong(12, 0, rec, 1000u * rec);
      ctl.SetItemLong(12, 1, rec, 5000);
    }
    ctl.SetItemLong(2, 2, 0, (1u << 3) | (1u << 7));  // PDE0
    return ctl;
  }

  CInitPosSeq::Env Env() {
    CInitPosSeq::Env e;
    e.ask = &ask;
    e.nowMs = [this] { return now; };
    return e;
  }

  // Ticks every 10 ms of simulated time until the sequence ends.
  ESeq Run(CInitPosSeq& seq, uint32_t ms = 5000) {
    ESeq r = ESeq::kRunning;
    test::PumpUntil(
        [&] {
          now += 10;
          r = seq.Tick();
          return r != ESeq::kRunning;
        },
        ms);
    return r;
  }

  static bool TableHolds(const sim::CSimAxis& ctl) {
    return ctl.ItemLong(12, 0, 3) != 0 && ctl.ItemLong(12, 1, 7) != 0 && ctl.ItemLong(2, 2, 0) != 0;
  }

  test::CRecordAsk ask;
  uint32_t now = 0;
};

TEST_F(InitPosSim, ClearingEmptiesTheControllersTable) {
  sim::CSimAxis& ctl = Controller();
  StartLink();
  CInitPosSeq seq(Env());
  ASSERT_TRUE(seq.Start(0));
  EXPECT_TRUE(AxisBusyMask.load() & 1);
  EXPECT_EQ(Run(seq), kDone);
  EXPECT_FALSE(AxisBusyMask.load() & 1);
  for (int rec = 0; rec < 64; ++rec) {
    EXPECT_EQ(ctl.ItemLong(12, 0, rec), 0u) << rec;
    EXPECT_EQ(ctl.ItemLong(12, 1, rec), 0u) << rec;
  }
  EXPECT_EQ(ctl.ItemLong(2, 2, 0), 0u);
  // The question, and nothing after the clear.
  ASSERT_EQ(ask.asked.size(), 1u);
  EXPECT_EQ(ask.asked[0].flags, unsigned(kMbYesNo | kMbIconWarning | kMbDefButton2));
}

TEST_F(InitPosSim, RefusalsBeforeTheCommand) {
  struct Case {
    const char* name;
    std::function<void(InitPosSim&)> setup;
    int answer;
    test::SAsked::Kind kind;
    int code;  // Err: the code; AxisPnt: first message; Box: message number
  } cases[] = {
      {"a transfer runs", [](InitPosSim&) { AxisBusyMask = 1; }, 0, test::SAsked::Box, 215},
      {"a motion runs", [](InitPosSim&) { SetPcMotionActive(0, 1); }, 0, test::SAsked::AxisPnt, 216},
      {"not in a teach mode",
       [](InitPosSim&) {
         int32_t dsse = 0;
         GetMapItemLong(0, 13, 6, 0, &dsse);
         SetMapItemLong(0, 13, 6, 0, dsse & ~(1 << 8));
       },
       0, test::SAsked::Err, 0x124},
      {"declined", [](InitPosSim&) {}, kIdNo, test::SAsked::Box, 1209},
  };
  sim::CSimAxis& ctl = Controller();
  StartLink();
  for (const Case& c : cases) {
    ask.asked.clear();
    c.setup(*this);
    if (c.answer) ask.Answer(c.answer);
    CInitPosSeq seq(Env());
    EXPECT_FALSE(seq.Start(0)) << c.name;
    EXPECT_FALSE(seq.Waiting()) << c.name;
    ASSERT_FALSE(ask.asked.empty()) << c.name;
    const test::SAsked& a = ask.asked.back();
    EXPECT_EQ(a.kind, c.kind) << c.name;
    if (c.kind == test::SAsked::Box)
      EXPECT_TRUE(a.text.startsWith(MsgText(c.code))) << c.name;
    else
      EXPECT_EQ(a.n, c.code) << c.name;
    AxisBusyMask = 0;
    SetPcMotionActive(0, 0);
    test::InstallSimMap(0, ctl);
  }
  QTest::qWait(50);
  EXPECT_TRUE(TableHolds(ctl));
}

TEST_F(InitPosSim, AnOpenEditorThatWillNotCloseStopsIt) {
  sim::CSimAxis& ctl = Controller();
  StartLink();
  CInitPosSeq::Env env = Env();
  int asked = -1;
  env.closePntWindows = [&](int axis) {
    asked = axis;
    return false;
  };
  CInitPosSeq seq(env);
  EXPECT_FALSE(seq.Start(0));
  EXPECT_EQ(asked, 0);
  QTest::qWait(50);
  EXPECT_TRUE(TableHolds(ctl));
}

TEST_F(InitPosSim, ARefusedCommandIsReportedAndChangesNothing) {
  sim::CSimAxis& ctl = Controller();
  Fault("refuse fc=0x45 code=1");
  StartLink();
  CInitPosSeq seq(Env());
  ASSERT_TRUE(seq.Start(0));
  EXPECT_EQ(Run(seq), ESeq::kFailed);
  EXPECT_EQ(ask.asked.back().n, 1208);
  EXPECT_EQ(ask.asked.back().m, 984);
  EXPECT_TRUE(TableHolds(ctl));
  EXPECT_FALSE(AxisBusyMask.load() & 1);
}

TEST_F(InitPosSim, ALostAxisIsReported) {
  // The line is gone before the command leaves the queue.
  sim::CSimAxis& ctl = Controller();
  CInitPosSeq seq(Env());
  ASSERT_TRUE(seq.Start(0));
  SetAxisCnct(0, 0);  // as the link does once its retries are spent
  EXPECT_EQ(Run(seq), ESeq::kLost);
  EXPECT_EQ(ask.asked.back().m, 984);
  EXPECT_FALSE(AxisBusyMask.load() & 1);
  EXPECT_TRUE(TableHolds(ctl));
}

TEST_F(InitPosSim, NoAnswerEndsAfterTheLimit) {
  Controller();
  Fault("noreply fc=0x45 count=-1");
  StartLink();
  CInitPosSeq seq(Env());
  seq.SetLimitMs(200);
  ASSERT_TRUE(seq.Start(0));
  now += 100;
  EXPECT_EQ(seq.Tick(), ESeq::kRunning);
  now += 100;
  EXPECT_EQ(seq.Tick(), ESeq::kStalled);
  EXPECT_EQ(ask.Errs(), std::vector<int>{769});
  EXPECT_FALSE(seq.Waiting());
}

TEST_F(InitPosSim, TheDialogListsAxesAndHoldsWhileWaiting) {
  Controller();
  sim::SAxisConfig press;
  press.Station = 2;
  press.ServoPress = true;
  test::InstallSimMap(1, bus.AddAxis(press));
  StartLink();
  TInitPosForm dlg(nullptr, Env());
  ASSERT_EQ(dlg.cmbNoAxis->count(), 1);  // the servo press is not listed
  EXPECT_EQ(dlg.cmbNoAxis->itemText(0), QStringLiteral("0"));
  dlg.show();
  dlg.btnOKClick();
  EXPECT_FALSE(dlg.btnOK->isEnabled());
  EXPECT_FALSE(dlg.btnCancel->isEnabled());
  dlg.reject();  // refused while waiting
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(test::PumpUntil([&] { return dlg.btnOK->isEnabled(); }, 5000));
  EXPECT_EQ(ask.asked.size(), 1u);  // the question alone
}

}  // namespace
}  // namespace tavi
