// The alarm box as a caller sees it: the box shown, the button returned,
// and the alarm reset sent on Yes.
#include <QFontMetrics>
#include <QGuiApplication>

#include "alarm/DspMsgErr.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "tests/alarm/AlarmTestUtil.h"
#include "tests/link/QueuedReq.h"

namespace tavi::test {
namespace {

// Replaces the old-protocol link: it notes the axis of a reset request and returns a result the
// test can choose.
struct FakeAlarmLink : IAlarmLink {
  std::vector<int> resets;
  int result = 0;
  int AsciiAlarmRst(int axis) override {
    resets.push_back(axis);
    return result;
  }
};

class AlarmBox : public AlarmTest {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    SetAlarmLink(&ascii);
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    // The hook refers to this fixture, so it is removed before the fixture is destroyed.
    SetMsgBoxHook(nullptr);
    AlarmTest::TearDown();
  }
  FakeAlarmLink ascii;
  std::vector<MsgBoxRequest> boxes;
  int answer = kIdOk;
};

TEST_F(AlarmBox, CaptionAndButtonsFollowTheCode) {
  struct {
    int code;
    int captionMsg;
    unsigned flags;
  } const cases[] = {
      {0x000, 118, kMbIconStop},
      {0x041, 115, kMbIconWarning},
      {0x0C9, 118, kMbIconStop | kMbYesNo | kMbDefButton2},
      {0x10B, 118, kMbIconStop},
      {0x300, 118, kMbIconStop | kMbTopMost},
      {0xFFF, 118, kMbIconStop},
  };
  // The same call must show different boxes for different codes. Of these codes, 0x0C9 alone
  // offers a reset, and its default is the second button, No, so pressing Enter does not reset the
  // alarm.
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(DspMsgErr(c.code, 4, -1), kIdOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, MsgText(c.captionMsg)) << std::hex << c.code;
    EXPECT_EQ(boxes[0].flags, c.flags) << std::hex << c.code;
    EXPECT_EQ(boxes[0].text, ComposeTextMsgErr(c.code, 4, -1));
  }
}

TEST_F(AlarmBox, YesResetsTheAlarmOfTheAxis) {
  answer = kIdYes;
  // After Yes the return value is the result of sending the reset, here 0, and no longer the
  // button.
  EXPECT_EQ(DspMsgErr(0x0C9, 4, -1), 0);
  const std::vector<QueuedReq> reqs = TakeQueuedReqs();
  ASSERT_EQ(reqs.size(), 1u);
  const QueuedReq& call = reqs[0];
  EXPECT_EQ(call.Fc, 0x45);
  EXPECT_EQ(call.Axis, 4);
  EXPECT_EQ(call.Cmd(), 5);  // alarm reset command
  EXPECT_EQ(call.P1(), 0);   // p1 0: alarm, not software reset
  EXPECT_EQ(call.P2(), 0);
  EXPECT_EQ(call.Queue, 0);  // bulk queue
  EXPECT_TRUE(ascii.resets.empty());

  // Protocol 0 sends the reset through the alarm link and not as a queued request. The preset -1
  // must come back unchanged.
  EnvSetting.Prt = 0;
  ascii.result = -1;
  EXPECT_EQ(DspMsgErr(0x0FF, 6, 2), -1);  // the queueing result
  EXPECT_EQ(ascii.resets, std::vector<int>{6});
  EXPECT_TRUE(TakeQueuedReqs().empty());
}

TEST_F(AlarmBox, NoOrNoAxisSendsNothing) {
  answer = kIdNo;
  EXPECT_EQ(DspMsgErr(0x080, 1, -1), kIdNo);
  answer = kIdOk;
  // Axis -1 names no axis to reset, so a code that otherwise asks Yes or No gets a plain stop box.
  EXPECT_EQ(DspMsgErr(0x080, -1, -1), kIdOk);
  EXPECT_EQ(boxes.back().flags, unsigned{kMbIconStop});
  answer = kIdYes;  // a warning box has no reset even when answered Yes
  // The hook returns Yes although the box has no such button, which shows that the code decides
  // about the reset and not the answer alone.
  DspMsgErr(0x07F, 1, -1);
  EXPECT_TRUE(TakeQueuedReqs().empty());
  EXPECT_TRUE(ascii.resets.empty());
}

TEST_F(AlarmBox, ProgramAlarmBox) {
  EXPECT_EQ(DspMsgErrPrg(0x12A, 1, 3), kIdOk);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, MsgText(1523));
  EXPECT_EQ(boxes[0].flags, unsigned{kMbIconStop});
  EXPECT_EQ(boxes[0].text, ComposeTextMsgErrPrg(0x12A, 1, 3));
}

TEST(AlarmCategoryWidth, WidestNames) {
  // The widths depend on the application's font, so they are compared with measured texts and not
  // with fixed numbers.
  const QFontMetrics fm(QGuiApplication::font());
  EXPECT_GE(GetWidthMaxErrCtgry(fm), fm.horizontalAdvance(Q(u"その他")));
  EXPECT_LT(GetWidthMaxErrCtgry(fm), GetWidthMaxErrCtgryName(fm));
  EXPECT_GE(GetWidthMaxErrCtgryName(fm), fm.horizontalAdvance(Q(u"ｺﾝﾄﾛｰﾗ～ｴﾝｺｰﾀﾞ異常ｱﾗｰﾑ")));
}

}  // namespace
}  // namespace tavi::test
