// The question that switches small controllers from a MANU monitor mode to
// a teach mode: when it is asked, what a No or a moving axis leaves, and
// the commands a Yes sends.
#include <gtest/gtest.h>

#include <vector>

#include "axis/TeachMode.h"
#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "tests/data/DataTestUtil.h"
#include "tests/link/QueuedReq.h"

namespace tavi::test {
namespace {

struct FakeUi : ITeachModeUi {
  int answer = kIdNo;
  int box = -1;
  std::vector<QString> texts;
  std::vector<int> warnAxes;
  int ShowMsgBox(const QString& text, int) override {
    texts.push_back(text);
    return answer;
  }
  int ShowMsgBoxAxisPnt(int, int, int axis, int, int) override {
    warnAxes.push_back(axis);
    return kIdOk;
  }
  int ModeBoxIndex() const override { return box; }
  void SetModeBoxIndex(int i) override { box = i; }
};

class TeachMode : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    CommUnit().ClearQueues();
    SetTeachModeUi(&ui);
    modeBefore = EnvSetting.ModeManu;
  }
  void TearDown() override {
    SetTeachModeUi(nullptr);
    EnvSetting.ModeManu = modeBefore;
    CommUnit().ClearQueues();
    DataTest::TearDown();
  }
  FakeUi ui;
  int modeBefore = 0;
};

TEST_F(TeachMode, AskSwitchToTeachMode) {
  for (int a = 0; a < 3; ++a) {
    ASSERT_EQ(InstallMap(a, TypicalMap()), 0);
    SetAxisModel(a, 12);  // a small position controller
    SetAxisCnct(a, 1);
  }
  EnvSetting.Axis = 2;
  EnvSetting.ModeManu = 1;  // a teach mode: nothing to ask
  EXPECT_EQ(AskSwitchToTeachMode(0), -1);
  EXPECT_TRUE(ui.texts.empty());

  EnvSetting.ModeManu = 3;  // monitor mode 2
  ui.answer = kIdNo;
  EXPECT_EQ(AskSwitchToTeachMode(0), -1);
  ASSERT_EQ(ui.texts.size(), 1u);
  EXPECT_EQ(ui.texts[0], FormatMsg(MsgText(199), {MsgTextAbs(1798), MsgText(510)}));
  EXPECT_TRUE(TakeQueuedReqs().empty());

  ui.answer = kIdYes;  // Yes, but axis 1 moves
  ui.box = 3;
  SetPcMotionActive(1, 1);
  EXPECT_EQ(AskSwitchToTeachMode(0), -1);
  EXPECT_EQ(ui.warnAxes, std::vector<int>{1});
  EXPECT_EQ(ui.box, 3);
  EXPECT_EQ(EnvSetting.ModeManu, 3);

  SetPcMotionActive(1, 0);
  SetAxisCnct(2, 0);
  EXPECT_EQ(AskSwitchToTeachMode(0), 0);
  EXPECT_EQ(EnvSetting.ModeManu, 1);  // teach mode 2
  int cmds = 0;
  for (const QueuedReq& r : TakeQueuedReqs())
    if (r.Fc == 0x45) {
      ++cmds;
      EXPECT_EQ(r.Cmd(), 12);
      EXPECT_EQ(r.P1(), 1);  // PIO start inhibited
      EXPECT_EQ(r.P2(), 0);  // safety speed not valid
      EXPECT_NE(r.Axis, 2);
    }
  EXPECT_EQ(cmds, 2);

  SetAxisModel(0, 14);  // not a small controller
  EXPECT_EQ(AskSwitchToTeachMode(0), -1);
}

}  // namespace
}  // namespace tavi::test
