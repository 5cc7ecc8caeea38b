// Restarting a controller from the main window: the refusals, the servo
// question and the restart of single-axis and two-axis controllers of the
// simulator under both protocols.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/SoftRst.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {
namespace {

constexpr uint16_t kTypeSingle = 0xAC00;  // single-axis register controller
constexpr uint16_t kTypePair = 0xAA06;    // two axes per board

// Every box is recorded and answered with `answer`.
struct BoxRecorder {
  explicit BoxRecorder(int answer) {
    SetMsgBoxHook([this, answer](const MsgBoxRequest& r) {
      texts << r.text;
      return answer;
    });
  }
  ~BoxRecorder() { SetMsgBoxHook({}); }
  QStringList texts;
};

// The status words the program has last read: teach mode, servo as given.
void SetStatus(int axis, bool servoOn) {
  SetPollStatRcvd(axis, 1);  // the scan leaves the last poll answered
  SetMapItemLong(axis, 13, 6, 0, (1 << 8) | (1 << 13));  // DSSE: PC may operate, MANU
  SetMapItemLong(axis, 13, 4, 0, servoOn ? (1 << 12) : 0);
}

class SoftRstMainTest : public SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    EnvSetting.ModeManu = 0;
    SSoftRstHost host;
    host.closeFormAxis = [this](int axis) {
      closed << axis;
      return closeRefuses ? -1 : 0;
    };
    SetSoftRstHost(host);
  }
  void TearDown() override {
    SetSoftRstHost({});
    AxisBusyMask = 0;
    SimLinkFixture::TearDown();
  }
  // The command ends with its reply read, or given up by the program (its
  // tries spent: an error told, the axis dropped).
  void ServoOn(int axis) {
    SetSrvCmdDone(axis, 0);
    ASSERT_EQ(ModbusMakerCommand(axis, CmdServo, 1, 0, 0, 0, 1), 0);
    ASSERT_TRUE(WhileLineMoves([this, axis] {
      return IsSrvCmdDone(axis) != 0 || ui.ErrorCount() > 0 || !IsAxisCnct(axis) ||
             (!CommUnit().HasRequest() && !CommUnit().RequestInHand());
    })) << "the servo command of axis " << axis << " has not ended";
    ASSERT_NE(IsSrvCmdDone(axis), 0) << "the program gave the servo command of axis " << axis << " up\n" << Stood();
  }
  QList<int> closed;
  bool closeRefuses = false;
};

TEST_F(SoftRstMainTest, RefusalsShowOneMessageAndLeaveTheControllerAlone) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int msg;  // -1: no message
  };
  const std::vector<Case> cases = {
      {"not connected", [] { SetAxisCnct(3, 0); }, -1},
      {"not in a teach mode", [] { SetMapItemLong(3, 13, 6, 0, 1 << 13); }, 1928},
      {"connected to the controller body", [] { SetMapItemLong(3, 13, 7, 0, 1 << 12); }, 2116},
      {"transfer running", [] { AxisBusyMask = 1 << 3; }, 215},
      {"a window refuses to close", [this] { closeRefuses = true; }, -1},
  };
  sim::CSimAxis& ctl = AddAxis(3, kTypeSingle);
  StartLink();
  for (const Case& c : cases) {
    SetAxisCnct(3, 1);
    SetStatus(3, true);
    SetMapItemLong(3, 13, 7, 0, 0);
    AxisBusyMask = 0;
    closeRefuses = false;
    c.arrange();
    BoxRecorder boxes(kIdYes);
    EXPECT_EQ(SoftRstCntlr(3), -1) << c.name;
    if (c.msg < 0)
      EXPECT_TRUE(boxes.texts.isEmpty()) << c.name;
    else
      EXPECT_EQ(boxes.texts, QStringList{MsgText(c.msg)}) << c.name;
  }
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(ctl.SoftResets(), 0);
}

TEST_F(SoftRstMainTest, ServoOnIsSwitchedOffAfterYesAndTheControllerRestarts) {
  sim::CSimAxis& ctl = AddAxis(3, kTypeSingle);
  StartLink();
  ServoOn(3);
  SetStatus(3, true);
  BoxRecorder boxes(kIdYes);
  EXPECT_EQ(SoftRstCntlr(3), 0);
  EXPECT_EQ(boxes.texts, QStringList{MsgText(212)});
  EXPECT_EQ(closed, QList<int>{3});
  EXPECT_FALSE(ctl.ServoOn());
  EXPECT_EQ(ctl.SoftResets(), 1);
}

TEST_F(SoftRstMainTest, NoToTheServoQuestionSendsNothing) {
  sim::CSimAxis& ctl = AddAxis(3, kTypeSingle);
  StartLink();
  ServoOn(3);
  SetStatus(3, true);
  BoxRecorder boxes(7);
  EXPECT_EQ(SoftRstCntlr(3), -1);
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(ctl.ServoOn());
  EXPECT_EQ(ctl.SoftResets(), 0);
}

TEST_F(SoftRstMainTest, ServoAlreadyOffRestartsWithoutAQuestion) {
  sim::CSimAxis& ctl = AddAxis(0, kTypeSingle);
  StartLink();
  SetStatus(0, false);
  BoxRecorder boxes(7);
  EXPECT_EQ(SoftRstCntlr(0), 0);
  EXPECT_TRUE(boxes.texts.isEmpty());
  EXPECT_EQ(ctl.SoftResets(), 1);
}

class SoftRstMainPairTest : public SoftRstMainTest {
 protected:
  void SetUp() override {
    SoftRstMainTest::SetUp();
    lower = &AddAxis(2, kTypePair);
    upper = &AddAxis(3, kTypePair);
    lower->SetPairPartner(upper);
    upper->SetPairPartner(lower);
    // The link keeps the program's reply time-out: the board answers its
    // restart, and a shorter time-out gives up on tries whose replies a
    // busy machine's simulator writes late, the late replies then taken
    // for the next tries' (a servo command given up, a restart sent again).
    StartLink();
    ServoOn(2);
    SetStatus(2, true);
    SetStatus(3, false);
  }
  sim::CSimAxis* lower = nullptr;
  sim::CSimAxis* upper = nullptr;
};

TEST_F(SoftRstMainPairTest, BoardWithAServoOnIsAskedOnceNamingBothAxesLowerFirst) {
  BoxRecorder boxes(kIdYes);
  EXPECT_EQ(SoftRstCntlr(3), 0);
  EXPECT_EQ(boxes.texts, QStringList{FormatMsg(MsgText(1129), {2, 3, 2, 3})});
  EXPECT_EQ(closed, (QList<int>{3, 2}));
  EXPECT_FALSE(lower->ServoOn());
  EXPECT_EQ(lower->SoftResets() + upper->SoftResets(), 1);
}

TEST_F(SoftRstMainPairTest, NoToTheBoardQuestionSendsNothingMore) {
  BoxRecorder boxes(7);
  EXPECT_EQ(SoftRstCntlr(2), -1);
  EXPECT_EQ(boxes.texts.size(), 1);
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(lower->ServoOn());
  EXPECT_EQ(lower->SoftResets() + upper->SoftResets(), 0);
}

TEST_F(SoftRstMainPairTest, PartnerOffLineChecksOnlyTheAxisItself) {
  SetAxisCnct(2, 0);
  BoxRecorder boxes(kIdYes);
  EXPECT_EQ(SoftRstCntlr(3), 0);
  EXPECT_EQ(closed, QList<int>{3});
  EXPECT_GE(upper->PairStatQueries(), 1);  // the board is asked through axis 3
  EXPECT_EQ(lower->PairStatQueries(), 0);
}

// The data store reads the protocol from the settings record.
struct AsciiSettings final : IDataSettings {
  int Prt() const override { return 0; }
};

class SoftRstMainAsciiTest : public AsciiSimLinkFixture {
 protected:
  void SetUp() override {
    AsciiSimLinkFixture::SetUp();
    SetDataSettings(&settings);
  }
  void TearDown() override {
    SetDataSettings(nullptr);
    SetSoftRstHost({});
    AsciiSimLinkFixture::TearDown();
  }
  AsciiSettings settings;
};

TEST_F(SoftRstMainAsciiTest, ServoOnByReplyStatusIsAskedThenTheControllerRestarts) {
  sim::CSimAsciiAxis& ctl = AddAxis(1, 3);
  replyMs = kGiveUpSoonMs;  // the restarting controller falls silent
  StartLink();
  SetRplyStat(1, 0x02);  // servo on in the last reply
  BoxRecorder boxes(kIdYes);
  EXPECT_EQ(SoftRstCntlr(1), 0);
  EXPECT_EQ(boxes.texts, QStringList{MsgText(212)});
  EXPECT_EQ(ctl.SoftResets(), 1);
}

}  // namespace
}  // namespace tavi::test
