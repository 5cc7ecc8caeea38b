/*
 * Checks the caption, text and flags of message boxes through a hook that answers in place of the
 * user. The fixture installs the hook before each test, and the tests read the request it recorded
 * after every call.
 */
#include <gtest/gtest.h>

#include "common/MsgBox.h"
#include "common/MsgText.h"

namespace tavi {
namespace {

class MsgBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      seen_ = r;
      return kIdYes;
    });
  }
  // The hook captures this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { SetMsgBoxHook(nullptr); }
  MsgBoxRequest seen_;
};

// The caption depends on the icon bits alone, so 0x31 is captioned like 0x30. 0x50 gets its own
// caption and is passed on as 0x10.
TEST_F(MsgBoxTest, CaptionFollowsTheIcon) {
  struct {
    unsigned flags;
    int captionMsg;
    unsigned passedOn;
  } const cases[] = {
      {0x10, 118, 0x10}, {0x20, 117, 0x20}, {0x31, 115, 0x31}, {0x40, 116, 0x40},
      {0x50, 1523, 0x10}, {0x00, 0, 0x00}, {0x60, 0, 0x60},   {0x74, 0, 0x74},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowMsgBox(QStringLiteral("t"), c.flags), kIdYes);
    EXPECT_EQ(seen_.caption, MsgText(c.captionMsg)) << std::hex << c.flags;
    EXPECT_EQ(seen_.flags, c.passedOn) << std::hex << c.flags;
    EXPECT_EQ(seen_.text, QStringLiteral("t"));
  }
}

TEST_F(MsgBoxTest, ComposedBoxesUseMessageZeroForTheProgramAlarmIcon) {
  ShowMsgBoxAxisPnt(216, 217, 3, -1, 0x50);
  EXPECT_EQ(seen_.caption, MsgText(0));
  EXPECT_EQ(seen_.flags, 0x50u);
}

// A number of -1 leaves its part out, while 0 is a real axis number. The blank line stays even
// without a second message.
TEST_F(MsgBoxTest, AxisAndPositionSuffixes) {
  ShowMsgBoxAxisPnt(216, 217, 3, -1, 0x30);
  EXPECT_EQ(seen_.caption, MsgText(115));
  EXPECT_EQ(seen_.text, MsgText(216) + QStringLiteral("[軸No.3]\r\n\r\n") + MsgText(217));

  ShowMsgBoxAxisPnt(216, -1, -1, 12, 0x40);
  EXPECT_EQ(seen_.text, MsgText(216) + QStringLiteral("[ﾎﾟｼﾞｼｮﾝNo.12]\r\n\r\n"));

  ShowMsgBoxAxisPrg(216, -1, 0, 5, 0x10);
  EXPECT_EQ(seen_.text, MsgText(216) + QStringLiteral("[軸No.0][ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑNo.5]\r\n\r\n"));
}

TEST_F(MsgBoxTest, TextAndProgram) {
  ShowMsgBoxTextPrg(216, -1, QString(), -1, 0x20);
  EXPECT_EQ(seen_.text, MsgText(216) + QStringLiteral("[]\r\n\r\n"));
  ShowMsgBoxTextPrg(216, 217, QStringLiteral("ab"), 7, 0x20);
  EXPECT_EQ(seen_.text, MsgText(216) + QStringLiteral("[ab][ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑNo.7]\r\n\r\n") + MsgText(217));
}

}  // namespace
}  // namespace tavi
