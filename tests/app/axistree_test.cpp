// The axis tree: node layout by axis kind, texts and icons, removal of
// axes that go off line, and the communication log's limit.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTreeWidget>

#include "app/AxisTree.h"
#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/AxisData.h"

namespace tavi {
namespace {

std::vector<int> Tags(const std::vector<STreeChild>& children) {
  std::vector<int> t;
  for (const STreeChild& c : children) t.push_back(c.Tag);
  return t;
}

TEST(AxisTreeLayout, ChildrenFollowTheKindOfAxis) {
  struct Case {
    const char* name;
    SAxisNodeFacts facts;
    std::vector<int> tags;
    int statMsg;
  };
  const Case cases[] = {
      {"register axis with maintenance data and network monitor",
       {true, false, 0, 11, true, true}, {0, 1, 2, 3, 4, 5, 6}, 56},
      {"old small controller: no velocity/current", {false, false, 0, 2, false, false}, {0, 1, 2, 3}, 56},
      {"maintenance region under the old protocol is not offered", {false, false, 0, 3, true, false},
       {0, 1, 2, 3, 4}, 56},
      {"press axis without programs: no programs node", {true, true, 0, 37, false, false}, {1, 2, 3, 4}, 1514},
      {"press axis with programs", {true, true, 4, 37, false, false}, {0, 1, 2, 3, 4}, 1514},
  };
  for (const Case& c : cases) {
    const auto children = AxisNodeChildren(c.facts);
    EXPECT_EQ(Tags(children), c.tags) << c.name;
    // Only the child tagged kTagStat has its message compared. A layout without that child passes
    // this loop, so the tag comparison above is what notices a missing node.
    for (const STreeChild& ch : children)
      if (ch.Tag == kTagStat) {
        EXPECT_EQ(ch.MsgNo, c.statMsg) << c.name;
      }
  }
}

TEST(AxisTreeText, RunTimeAndPressProgramNodes) {
  // 3723000 ms is 3723 s, that is 1 x 3600 + 2 x 60 + 3, hence 1:02:03; minutes and seconds are
  // padded to two digits, hours are not.
  EXPECT_EQ(RunTimeText(3723000), QStringLiteral("(1:02:03)"));
  EXPECT_EQ(RunTimeText(0), QStringLiteral("(0:00:00)"));
  struct Case {
    int32_t mode;
    const char* text;
    int image;
  };
  // The name Lid is handed over in each row, but mode -1 and a 10 in the upper 16 bits must drop
  // it and leave empty quotes. Mode 0 keeps the name with the off icon, a 3 in the upper bits with
  // the on icon.
  const Case cases[] = {
      {-1, "2.\"\"", kImgPrgEmpty},
      {10 << 16, "2.\"\"", kImgPrgEmpty},
      {0, "2.\"Lid\"", kImgPrgOff},
      {3 << 16, "2.\"Lid\"", kImgPrgOn},
  };
  for (const Case& c : cases) {
    int image = 0;
    EXPECT_EQ(PrssPrgNodeText(2, c.mode, QStringLiteral("Lid"), &image), QString::fromUtf8(c.text)) << c.mode;
    EXPECT_EQ(image, c.image) << c.mode;
  }
}

TEST(AxisTreeIcon, AlarmStatusAndBlinking) {
  SBlink blink;
  EXPECT_EQ(AxisNodeIcon(false, false, 0xFFFF, 0xFFFFFFFF, kImgAxis, false, 0, &blink), kImgAxisOk);
  EXPECT_EQ(AxisNodeIcon(false, true, 0, 0, kImgAxis, false, 0, &blink), kImgAxisAlarm);
  EXPECT_EQ(AxisNodeIcon(true, false, 0x8000, 0, kImgAxisOk, false, 0, &blink), kImgAxisAlarm);
  EXPECT_EQ(AxisNodeIcon(true, false, 0x4000, 0, kImgAxisOk, false, 0, &blink), kImgAxisAlarm);
  EXPECT_EQ(AxisNodeIcon(true, false, 0, 0, kImgAxis, false, 0, &blink), kImgAxisOk);
  // STAT bit 17: alternates, at most every 500 ms, at once when forced.
  const uint32_t stat = 1u << 17;
  // Counted from 1000, the call at 1200 is 200 ms later and keeps the icon, the one at 1500 is 500
  // ms later and swaps it. The swap must also move LastMs on: otherwise 1700 would count as 700 ms
  // and swap again.
  blink.LastMs = 1000;
  EXPECT_EQ(AxisNodeIcon(true, false, 0, stat, kImgAxisOk, false, 1200, &blink), kImgAxisOk);
  EXPECT_EQ(AxisNodeIcon(true, false, 0, stat, kImgAxisOk, false, 1500, &blink), kImgAxis);
  EXPECT_EQ(AxisNodeIcon(true, false, 0, stat, kImgAxis, false, 1700, &blink), kImgAxis);
  EXPECT_EQ(AxisNodeIcon(true, false, 0, stat, kImgAxis, true, 1701, &blink), kImgAxisOk);
}

TEST(CommLog, LimitClearsTheWholeLogUnlessDisabled) {
  // The limit counts thousands and must be exceeded: with 2, a size of 2000 stays and 2001 clears.
  EXPECT_FALSE(LogNeedsClear(2000, 2, false));
  EXPECT_TRUE(LogNeedsClear(2001, 2, false));
  EXPECT_FALSE(LogNeedsClear(5000000, 2, true));
  EXPECT_EQ(CleanLogLine(QStringLiteral(" \t>01 03 00\r\n")), QStringLiteral(">01 03 00"));
}

class AxisTreeWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    // Axis data and EnvSetting are global, so each test starts from cleared axes and from Prt 0,
    // which makes env.modbus answer false.
    InitAxisDataLocks();
    ClearAllAxisData();
    EnvSetting.Prt = 0;
    EnvSetting.Axis = 15;
    SAxisTreeEnv env;
    env.modbus = [] { return EnvSetting.Prt == 1; };
    env.axisMax = [] { return int(EnvSetting.Axis); };
    env.flg0 = [] { return 0u; };
    // Reads the fixture's member at the time of the call, so a test opens or closes the editor
    // just by setting paraOpenAxis before the next update.
    env.paraEditOpen = [this](int a) { return a == paraOpenAxis; };
    tree = std::make_unique<TAxisTree>(&widget, env);
    tree->captionOf = [](int axis) { return QStringLiteral("axis %1").arg(axis); };
  }
  void TearDown() override {
    // The globals outlive the fixture: axes 0 to 15 go off line again for whatever test runs next.
    for (int a = 0; a < 16; ++a) SetAxisCnct(a, 0);
    EnvSetting.Prt = 1;
  }
  QTreeWidget widget;
  // Built on the address of widget, so it is declared after it and destroyed before it.
  std::unique_ptr<TAxisTree> tree;
  int paraOpenAxis = -1;
};

TEST_F(AxisTreeWidget, AxisGoingOffLineLeavesTheTreeAndTheLastTakesTheRoot) {
  for (int a : {0, 1, 2, 5}) {
    SetAxisModel(a, 3);
    SetAxisCnct(a, 1);
  }
  tree->BuildTreeAxis();
  ASSERT_EQ(widget.topLevelItemCount(), 1);
  EXPECT_EQ(widget.topLevelItem(0)->text(0), MsgText(84));
  EXPECT_EQ(widget.topLevelItem(0)->childCount(), 4);
  EXPECT_EQ(tree->AxisNode(5)->text(0), QStringLiteral("axis 5"));

  // The connection flag changes first, so that UpdateNodeAxis finds the axis gone and takes its
  // node out. Axis 5 then moves from the fourth place to the third, and -1 marks the freed place.
  SetAxisCnct(2, 0);
  tree->UpdateNodeAxis(2, 0);
  const std::array<int32_t, 4> head{tree->AxisOfNode()[0], tree->AxisOfNode()[1], tree->AxisOfNode()[2],
                                    tree->AxisOfNode()[3]};
  EXPECT_EQ(head, (std::array<int32_t, 4>{0, 1, 5, -1}));
  int axis = -1, tag = -1, prg = -1;
  // The lookup from a child node must still give axis 5 although its place is now index 2: place
  // and axis number are different things.
  ASSERT_TRUE(tree->Locate(tree->FindChildNodeAxis(5, kTagErr), &axis, &tag, &prg));
  EXPECT_EQ(axis, 5);
  EXPECT_EQ(tag, kTagErr);

  for (int a : {0, 1, 5}) {
    SetAxisCnct(a, 0);
    tree->UpdateNodeAxis(a, 0);
  }
  EXPECT_EQ(widget.topLevelItemCount(), 0);
}

TEST_F(AxisTreeWidget, OldProtocolIconsFollowTheAlarmAndOpenEditors) {
  SetAxisModel(1, 3);
  SetAxisCnct(1, 1);
  tree->BuildTreeAxis();
  tree->UpdateNodeAxis(1, 0);
  EXPECT_EQ(TAxisTree::ImageOf(tree->AxisNode(1)), kImgAxisOk);
  SetAlmCode(1, 0x0C0);
  tree->UpdateNodeAxis(1, 0);
  EXPECT_EQ(TAxisTree::ImageOf(tree->AxisNode(1)), kImgAxisAlarm);
  paraOpenAxis = 1;
  tree->UpdateNodeAxis(1, 0);
  EXPECT_EQ(TAxisTree::ImageOf(tree->FindChildNodeAxis(1, kTagPnt)), kImgBusy);
  paraOpenAxis = -1;
  tree->UpdateNodeAxis(1, 0);
  EXPECT_EQ(TAxisTree::ImageOf(tree->FindChildNodeAxis(1, kTagPnt)), kImgPnt);
}

TEST_F(AxisTreeWidget, EmptyScanLeavesAnEmptyTree) {
  tree->BuildTreeAxis();
  EXPECT_EQ(widget.topLevelItemCount(), 0);
}

}  // namespace
}  // namespace tavi
