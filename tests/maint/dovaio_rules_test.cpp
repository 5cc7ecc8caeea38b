// The small controllers' settings groups, their encoding into the settings
// word and the rows of the settings table.
#include <gtest/gtest.h>

#include "common/MsgText.h"
#include "parameter/DovaIoRules.h"

namespace tavi {
namespace {

// The dialog's way: the pattern's layout, the controller's values when the
// pattern is the controller's own, then the word written.
TEST(DovaIoRules, EncodesVisibleAndHiddenGroups) {
  struct Case {
    const char* what;
    int cntlrPattern;
    uint32_t spio;
    int chosen;
    uint32_t written;
  } cases[] = {
      // Stop signal disabled with double solenoid: it keeps its default.
      {"own pattern 2 takes the controller's values", 2, 0x10013, 2, 0x10011},
      // Hidden solenoid and stop groups have no choice: bits 0 and 1 stay.
      {"pattern 3 instead: defaults only", 2, 0x10013, 3, 0x3},
      {"pattern 4 sets double solenoid, clears bit 3", 0, 0x8, 4, 0x1},
      {"pattern 3 leaves bits 0 and 1", 0, 0x3, 3, 0x3},
      {"pattern 5 single solenoid, bits 2 and 3 stay", 0, 0xF, 5, 0xC},
      {"other bits carried, bit 15 cleared", 0, 0xFF008081, 0, 0xFF000081},
      // An assignment of 3 is no item: the bits stay as they were.
      {"assignment beyond the items stays", 0, 0x30010, 0, 0x30010},
      {"one-output pattern, assignment 2 stays", 3, 0x20010, 3, 0x20010},
  };
  for (const Case& c : cases) {
    CDovaIoGroups g;
    g.ApplyPattern(c.chosen);
    if (c.chosen == c.cntlrPattern) g.LoadWord(c.spio);
    EXPECT_EQ(g.Encode(c.spio), c.written) << c.what;
  }
}

TEST(DovaIoRules, SolenoidAndServoChoicesEnableTheirGroups) {
  CDovaIoGroups g;
  g.ApplyPattern(2);
  g.LoadWord(0x10013);
  EXPECT_EQ(g.Index(kGrpSolenoid), 1);
  EXPECT_FALSE(g.Enabled(kGrpStop));
  EXPECT_EQ(g.Index(kGrpStop), 0);
  EXPECT_TRUE(g.Enabled(kGrpInput));
  EXPECT_TRUE(g.Enabled(kGrpOutAssign));
  EXPECT_EQ(g.Index(kGrpOutAssign), 1);
  EXPECT_FALSE(g.Visible(kGrpMiddle));
  g.SetIndex(kGrpSolenoid, 0);
  g.SetIndex(kGrpServo, 0);
  EXPECT_TRUE(g.Enabled(kGrpStop));
  EXPECT_FALSE(g.Enabled(kGrpInput));
  EXPECT_FALSE(g.Enabled(kGrpOutAssign));
}

TEST(DovaIoRules, PatternSixChangesNothing) {
  CDovaIoGroups g;
  g.ApplyPattern(3);
  g.ApplyPattern(6);
  EXPECT_FALSE(g.Visible(kGrpSolenoid));
  EXPECT_TRUE(g.Visible(kGrpMiddle));
}

TEST(DovaIoRules, TableRowsPerPattern) {
  struct Case {
    int pattern;
    uint32_t spio;
    std::vector<int> rows;
  } cases[] = {
      {0, 0x0, {0, 1, 2, 3, 4, 7, 8}},
      {2, 0x11, {0, 1, 2, 3, 5, 7, 8, 9}},
      {3, 0x10, {0, 1, 3, 6, 7, 8, 9}},
      {4, 0x0, {0, 1, 3, 5, 7, 8}},
      {5, 0x10, {0, 1, 3, 4, 7, 8, 9}},
      {6, 0xFFFFFFFF, {0, 1}},
      {9, 0x0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(DovaDspRows(c.pattern, c.spio), c.rows) << c.pattern;
}

TEST(DovaIoRules, TableTexts) {
  const QString sv = QStringLiteral("[") + MsgText(904) + QStringLiteral("] ");
  const QString svAlm = QStringLiteral("[") + MsgText(904) + QStringLiteral(" / ") + MsgText(243) + QStringLiteral("] ");
  struct Case {
    int row;
    int pattern;
    uint32_t spio;
    QString text;
  } cases[] = {
      {0, 0, 0, MsgText(371)},
      {1, 5, 0, MsgText(916)},
      {1, 8, 0, QString()},
      {2, 0, 1, MsgText(897)},
      {3, 0, 0x10, MsgText(973)},
      {3, 0, 0, MsgText(972)},
      {7, 0, 0x20, MsgText(748)},
      {9, 3, 0x20000, sv},
      {9, 4, 0x30000, sv},
      {9, 0, 0x30000, svAlm},
      {9, 1, 0x20000, svAlm},
  };
  for (const Case& c : cases) EXPECT_EQ(DovaDspValue(c.row, c.pattern, c.spio), c.text) << c.row << " " << c.pattern;
  EXPECT_EQ(DovaDspName(9, 3), MsgText(582) + QStringLiteral(" [") + MsgText(922) + QStringLiteral("] "));
  EXPECT_EQ(DovaDspName(4, 0), MsgText(899));
}

}  // namespace
}  // namespace tavi
