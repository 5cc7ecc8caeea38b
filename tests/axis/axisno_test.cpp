// Axis number assignment: the entry rules, which axis may be renumbered,
// and the change itself against the simulator (Modbus) and through a
// stand-in of the ASCII frames.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "alarm/ErrDef.h"
#include "axis/AxisNoChange.h"
#include "axis/SetNoAxisForm.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/AsciiSeq.h"
#include "link/ModbusReq.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {
namespace {

// Unreadable text gives 290, a number below the range 260 and one above it 261. "-1" falls in with
// the unreadable text, while "-2" is reported as too low. A leading zero is accepted: "07" gives
// 7.
TEST(AxisNoEntry, Codes) {
  struct Case {
    const char* text;
    int code;
    int value;
  } cases[] = {
      {"", 290, 0}, {"x", 290, 0}, {"1a", 290, 0}, {"-1", 290, 0}, {"-2", 260, 0},
      {"16", 261, 0}, {"0", 0, 0}, {"15", 0, 15}, {"07", 0, 7},
  };
  for (const Case& c : cases) {
    // Preset to a value that no case expects, so an accepted entry that failed to write its result
    // would show up.
    int v = -99;
    EXPECT_EQ(CheckAxisNoEntry(QString::fromLatin1(c.text), 15, &v), c.code) << c.text;
    if (c.code == 0) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  int v = 0;
  // 4 passes under a limit of 15 but is too high under 3, so the limit comes from the argument and
  // is not a fixed 15.
  EXPECT_EQ(CheckAxisNoEntry(QStringLiteral("4"), 3, &v), 261);
}

// Renumbering needs exactly one connected axis: none gives 282, more than one gives 281.
TEST(AxisNoTarget, ExactlyOneConnectedAxisWithinTheSetting) {
  ResetLinkState();
  int axis = -1;
  EXPECT_EQ(FindAxisForNumbering(15, &axis), 282);
  SetAxisCnct(4, 1);
  EXPECT_EQ(FindAxisForNumbering(15, &axis), 0);
  EXPECT_EQ(axis, 4);
  // Axis 4 is still connected but lies above the limit of 3, so the answer is the same as for no
  // axis at all.
  EXPECT_EQ(FindAxisForNumbering(3, &axis), 282);
  SetAxisCnct(9, 1);
  EXPECT_EQ(FindAxisForNumbering(15, &axis), 281);
  // The second argument decides the result on both sides of 11: 15 stays 15 and 3 stays 3.
  EXPECT_EQ(AxisNoMax(11, 15), 15);
  EXPECT_EQ(AxisNoMax(11, 3), 3);
}

// In the last row both axes lie above the limit of 0 and the code is still 281, not 282. Several
// connected axes are therefore reported as such even when none of them is within the setting.
TEST(AxisNoTarget, ConnectedSetsAndTheHighestAxis) {
  struct Row {
    std::vector<int> connected;
    int axisMax;
    int code;
    int axis;
  };
  const Row rows[] = {
      {{}, 15, 282, -1},
      {{3}, 15, 0, 3},
      {{3}, 2, 282, -1},  // the one axis lies beyond the highest axis number
      {{1, 2}, 15, 281, -1},
      {{1, 14}, 0, 281, -1},
  };
  for (const Row& r : rows) {
    // Connections add up in the shared link state, so without the reset a row would also see the
    // axes of the rows before it.
    ResetLinkState();
    for (int a : r.connected) SetAxisCnct(a, 1);
    int axis = -1;
    EXPECT_EQ(FindAxisForNumbering(r.axisMax, &axis), r.code) << r.connected.size();
    if (r.code == 0) {
      EXPECT_EQ(axis, r.axis);
    }
  }
}

// With the program's own reply time-out (the fixture's): a reply that a
// loaded machine hands over late must not be taken for a lost one (the
// request would be tried again, and a refusal or a number change seen
// twice).
class AxisNoTest : public SimLinkFixture {};

// Runs a whole change over the simulated line, then proves with a fresh read that the controller
// really listens under the new number.
TEST_F(AxisNoTest, ModbusChangeReachesTheControllerAndMovesTheRecord) {
  sim::CSimAxis& ctl = AddAxis(0);
  StartLink();
  // A marker in the old record. It must turn up under axis 5 and be gone from axis 0, which shows
  // that the record was moved and not just copied.
  SetRegImgVal(0, 0x0610, 0xBEEF);  // something the record holds
  ASSERT_EQ(QntAxisCnct.load(), 1);
  CAxisNoChange seq(0);
  // Start returns false and queues no request, and the same object can still be started for a real
  // change afterwards.
  EXPECT_FALSE(seq.Start(0, 1));  // the number it has: nothing to do
  EXPECT_TRUE(DrainQueues().empty());
  ASSERT_TRUE(seq.Start(5, 1));
  ESeq r = ESeq::kRunning;
  // The sequence advances only when Tick is called, so the wait condition drives it. The result is
  // kept in r because the final state is checked after the wait.
  ASSERT_TRUE(PumpUntil([&] { return (r = seq.Tick()) != ESeq::kRunning; }, 3000));
  EXPECT_EQ(r, ESeq::kDone);
  // Station numbers on the line are one higher than axis numbers: axis 5 is station 6.
  EXPECT_EQ(ctl.Station(), 6);
  EXPECT_EQ(seq.Cur(), 5);
  // Step 0 is the idle state, so the finished sequence has returned to its start.
  EXPECT_EQ(seq.StepNo(), 0);
  EXPECT_TRUE(IsAxisCnct(5));
  EXPECT_FALSE(IsAxisCnct(0));
  EXPECT_EQ(QntAxisCnct.load(), 1);
  EXPECT_EQ(Img(5, 0x0610), 0xBEEF);
  EXPECT_EQ(Img(0, 0x0610), 0);
  // The controller answers under its new number.
  SetRegReadRcvd(5, 0);
  // Differs from the 0xBEEF that was moved along, so a match can come only from a new reply and
  // not from the old record.
  ctl.SetReg(0x0610, 0x1234);
  ASSERT_EQ(ModbusReadRegisters(5, 0x0610, 1, 0), 0);
  EXPECT_TRUE(PumpUntil([] { return Img(5, 0x0610) == 0x1234; }, 3000));
}

TEST_F(AxisNoTest, RefusedChangeKeepsTheNumber) {
  sim::CSimAxis& ctl = AddAxis(2);
  StartLink();
  // Station 3 is axis 2 on the line, so the fault hits the controller under its old number.
  Fault("refuse station=3 fc=0x45 code=1");
  CAxisNoChange seq(2);
  // Start still succeeds, because the refusal arrives as a reply and shows only in a later Tick.
  ASSERT_TRUE(seq.Start(7, 1));
  ESeq r = ESeq::kRunning;
  ASSERT_TRUE(PumpUntil([&] { return (r = seq.Tick()) != ESeq::kRunning; }, 3000));
  EXPECT_EQ(r, ESeq::kFailed);
  EXPECT_EQ(seq.Cur(), 2);
  EXPECT_EQ(ctl.Station(), 3);
  EXPECT_TRUE(IsAxisCnct(2));
  EXPECT_FALSE(IsAxisCnct(7));
}

TEST_F(AxisNoTest, SilentControllerEndsAtTheDeadline) {
  AddAxis(0);  // no link: the command stays queued and is never answered
  CAxisNoChange seq(0);
  // Shortened so that the sequence's own deadline ends the wait, well before the 2000 given to
  // PumpUntil.
  seq.SetReplyLimitMs(100);
  ASSERT_TRUE(seq.Start(1, 1));
  ESeq r = ESeq::kRunning;
  ASSERT_TRUE(PumpUntil([&] { return (r = seq.Tick()) != ESeq::kRunning; }, 2000));
  EXPECT_EQ(r, ESeq::kFailed);
  EXPECT_EQ(seq.Cur(), 0);
}

// Stands in for the ASCII frames; the controller's answers arrive at once.
struct FakeAxisNoAscii : IAxisNoAsciiLink {
  // Log of the calls in the order they were made, each with the axis it was addressed to where the
  // call names one.
  std::vector<std::string> sent;
  bool refuse = false;
  int SelArea(int axis, int area, int n) override {
    sent.push_back("Q1 " + std::to_string(area) + "," + std::to_string(n) + "@" + std::to_string(axis));
    return 0;
  }
  int SetAxisNo(int newNo) override {
    sent.push_back("xxs " + std::to_string(newNo));
    if (refuse) {
      // The new number is all this call receives, so the error has to be filed under the axis held
      // in current.
      SetErrRplyCmd(current, 'x');
      SetErrRplyRcvd(current, 1);
    } else {
      // The confirmation is flagged under the new number, not under the one the axis had when the
      // command was sent.
      SetAxisNoSetRcvd(newNo, 1);
    }
    return 0;
  }
  int StoreArea(int axis, int area, int n) override {
    sent.push_back("V5 " + std::to_string(area) + "," + std::to_string(n) + "@" + std::to_string(axis));
    SetAxisNoSavedRcvd(axis, 1);
    return 0;
  }
  // Must equal the connected axis, otherwise a refusal would be recorded where the sequence does
  // not look.
  int current = 0;
};

class AxisNoAsciiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    SetAxisNoAsciiLink(&link);
    SetAxisModel(1, 3);
    SetAxisCnct(1, 1);
    link.current = 1;
  }
  // The registered pointer refers to a member of this fixture and must not outlive it.
  void TearDown() override { SetAxisNoAsciiLink(nullptr); }
  ESeq RunToEnd(CAxisNoChange& seq) {
    for (int i = 0; i < 50; ++i)
      if (const ESeq r = seq.Tick(); r != ESeq::kRunning) return r;
    return ESeq::kRunning;
  }
  FakeAxisNoAscii link;
};

TEST_F(AxisNoAsciiTest, SelectsChangesAndStoresUnderTheNewNumber) {
  CAxisNoChange seq(1);
  // The second argument selects the protocol: 0 takes the ASCII path, 1 the Modbus path used in
  // the tests above.
  ASSERT_TRUE(seq.Start(4, 0));
  EXPECT_EQ(RunToEnd(seq), ESeq::kDone);
  // The order matters: the store comes after the change and is therefore addressed to axis 4, no
  // longer to axis 1.
  EXPECT_EQ(link.sent, (std::vector<std::string>{"Q1 0,0@1", "xxs 4", "V5 0,0@4"}));
  EXPECT_TRUE(IsAxisCnct(4));
  EXPECT_FALSE(IsAxisCnct(1));
  EXPECT_EQ(GetAxisModel(4), 3);
  EXPECT_EQ(QntAxisCnct.load(), 1);
}

TEST_F(AxisNoAsciiTest, ErrorReplyEndsTheChangeAndLeavesNoPhantomAxis) {
  link.refuse = true;
  CAxisNoChange seq(1);
  ASSERT_TRUE(seq.Start(4, 0));
  EXPECT_EQ(RunToEnd(seq), ESeq::kFailed);
  EXPECT_TRUE(IsAxisCnct(1));
  EXPECT_FALSE(IsAxisCnct(4));
  EXPECT_EQ(QntAxisCnct.load(), 1);
}

// ---- The dialog ---------------------------------------------------------------------

class SetNoAxisFormTest : public SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    // Answers each box at once with OK, so no modal box can block a test, and keeps its text for
    // checking.
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      return kIdOk;
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed before the fixture goes away.
    SetMsgBoxHook(nullptr);
    SimLinkFixture::TearDown();
  }
  std::vector<QString> boxes;
};

TEST_F(SetNoAxisFormTest, ListFollowsTheHighestAxisSetting) {
  AddAxis(2);
  for (int axisMax : {15, 3}) {
    // Set before the dialog is built, which fills its list from it. Numbers start at 0, so a
    // highest axis of 3 gives 4 entries.
    EnvSetting.Axis = axisMax;
    TSetNoAxisForm dlg(nullptr, 2);
    auto* cb = dlg.findChild<QComboBox*>(QStringLiteral("cbNoAxis"));
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->count(), axisMax + 1);
    EXPECT_EQ(cb->currentText(), QStringLiteral("2"));
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              FormatMsg(MsgText(289), {0, axisMax}));
    EXPECT_EQ(dlg.windowTitle(), MsgText(287));
    for (const char* name : {"Panel1", "Panel2", "Label2", "bOK", "bCancel", "Timer1"})
      EXPECT_NE(dlg.findChild<QObject*>(QLatin1String(name)), nullptr) << name;
  }
}

TEST_F(SetNoAxisFormTest, BadEntriesShowTheirCodeAndSameNumberDoesNothing) {
  AddAxis(2);
  EnvSetting.Axis = 3;
  TSetNoAxisForm dlg(nullptr, 2);
  auto* cb = dlg.findChild<QComboBox*>(QStringLiteral("cbNoAxis"));
  auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("bOK"));
  const struct {
    const char* text;
    int code;
  } cases[] = {{"", 290}, {"x", 290}, {"-3", 260}, {"9", 261}};
  for (const auto& c : cases) {
    boxes.clear();
    cb->setEditText(QString::fromLatin1(c.text));
    ok->click();
    // Stops here if there is no box, because the next check reads boxes[0].
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    EXPECT_EQ(boxes[0], ComposeTextMsgErr(c.code, -1, -1)) << c.text;
    EXPECT_EQ(dlg.StepNo(), 0);
  }
  boxes.clear();
  cb->setEditText(QStringLiteral("2"));
  ok->click();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dlg.StepNo(), 0);
  EXPECT_TRUE(DrainQueues().empty());
}

TEST_F(SetNoAxisFormTest, ChangeThroughTheDialogStaysOpenAndRefusesCancelMeanwhile) {
  sim::CSimAxis& ctl = AddAxis(0);
  StartLink();
  int trees = 0;
  // Allocated on the heap because closing deletes it. After the last reject the pointer must not
  // be used again.
  auto* dlg = new TSetNoAxisForm(nullptr, 0, [&] { ++trees; });
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  dlg->show();
  auto* cb = dlg->findChild<QComboBox*>(QStringLiteral("cbNoAxis"));
  cb->setEditText(QStringLiteral("9"));
  dlg->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
  EXPECT_FALSE(cb->isEnabled());
  dlg->reject();  // refused while the change runs
  EXPECT_TRUE(dlg->isVisible());
  // Waited for while the change moves from step to step; a step that
  // stands longer than the change's own wait for an answer has hung.
  int step = dlg->StepNo();
  uint32_t since = TimeGetMs();
  // The outer limit is practically switched off. The wait ends with a box or when one step has
  // lasted too long, so a slow but advancing change is not cut short.
  PumpUntil([&] {
    if (dlg->StepNo() != step) {
      step = dlg->StepNo();
      since = TimeGetMs();
    }
    // The extra 5000 ms let the change's own reply limit run out first, so that its failure box
    // can appear before the test gives up.
    return !boxes.empty() || DiffTimeMs(TimeGetMs(), since) > CAxisNoChange::kReplyLimitMs + 5000;
  }, UINT32_MAX);
  ASSERT_FALSE(boxes.empty()) << "the change stood at step " << dlg->StepNo();
  EXPECT_EQ(boxes.front(), MsgText(290));
  EXPECT_EQ(trees, 1);
  EXPECT_TRUE(cb->isEnabled());
  EXPECT_EQ(dlg->NoAxisCur(), 9);
  EXPECT_EQ(ctl.Station(), 10);
  EXPECT_TRUE(dlg->isVisible());
  dlg->reject();
  // The global pointer becomes null once the dialog is deleted, which happens only while events
  // are processed.
  EXPECT_TRUE(PumpUntil([] { return SetNoAxisForm.isNull(); }, 1000));
}

}  // namespace
}  // namespace tavi::test

namespace tavi::test {
namespace {

class AxisNoAsciiSimTest : public AsciiSimLinkFixture {};

TEST_F(AxisNoAsciiSimTest, ChangeReachesTheControllerAndIsStored) {
  sim::CSimAsciiAxis& ctl = AddAxis(0);
  StartLink();
  // Taken as a baseline, so the later check proves exactly one store by this change.
  const int stores = ctl.ParaStores();
  CAxisNoChange seq(0);
  ASSERT_TRUE(seq.Start(6, 0));
  ESeq r = ESeq::kRunning;
  ASSERT_TRUE(PumpUntil([&] { return (r = seq.Tick()) != ESeq::kRunning; }, 5000));
  EXPECT_EQ(r, ESeq::kDone);
  EXPECT_EQ(ctl.Station(), 7);
  EXPECT_EQ(ctl.ParaStores(), stores + 1);
  EXPECT_TRUE(IsAxisCnct(6));
  EXPECT_FALSE(IsAxisCnct(0));
  EXPECT_EQ(GetAxisModel(6), 3);
  // The controller answers under its new number.
  SetStatInqRcvd(6, 0);
  // The reply flag was cleared just before, so a set flag can come only from an answer to this
  // request.
  ASSERT_EQ(AsciiReqStat(6), 0);
  EXPECT_TRUE(PumpUntil([] { return IsStatInqRcvd(6) != 0; }, 3000));
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

}  // namespace
}  // namespace tavi::test
