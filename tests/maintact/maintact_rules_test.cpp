// What the maintenance actions decide: the walk over the chosen axes, the
// maker commands and the order of the actuator change's writes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/maintact/MaintActRules.h"

namespace tavi {
namespace {

// Checks the rules behind the maintenance actions as plain values, with no controller and no
// window. In the walk, masks hold one bit per axis and axes go from low to high; each is checked
// for teach mode, then asked about, then acted on, and the first failure ends the walk. With mask
// 0b110 and Yes for axis 1 alone, axis 1 is acted on, axis 2 is asked, and the walk ends as
// Declined at 2.
TEST(MaintActRules, WalkOverTheChosenAxes) {
  struct Case {
    const char* name;
    MaintAct act;
    int32_t mask;
    int axisMax;
    int32_t teach;     // axes in a teach mode
    int32_t yes;       // axes whose question is answered Yes
    int32_t actFails;  // axes whose act fails
    std::vector<int> asked, acted;
    WalkEnd end;
    int endAxis;
  };
  const Case cases[] = {
      {"two axes, both Yes", MaintAct::ChangeAct, 0b110, 15, 0xFFFF, 0xFFFF, 0, {1, 2}, {1, 2}, WalkEnd::Done, -1},
      {"No on the lower of two", MaintAct::ChangeAct, 0b110, 15, 0xFFFF, 0b100, 0, {1}, {}, WalkEnd::Declined, 1},
      {"No on the upper of two", MaintAct::ReplaceFan, 0b110, 15, 0xFFFF, 0b010, 0, {1, 2}, {1}, WalkEnd::Declined, 2},
      {"lower not in teach mode", MaintAct::ReplaceFan, 0b110, 15, 0b100, 0xFFFF, 0, {}, {}, WalkEnd::NotTeach, 1},
      {"upper not in teach mode", MaintAct::ChangeAct, 0b110, 15, 0b010, 0xFFFF, 0, {1}, {1}, WalkEnd::NotTeach, 2},
      {"a failed act ends it", MaintAct::ReplaceFan, 0b1010, 15, 0xFFFF, 0xFFFF, 0b10, {1}, {1}, WalkEnd::Failed, 1},
      {"pairing ID: the lowest only", MaintAct::ClrPairingId, 0b1100, 15, 0xFFFF, 0xFFFF, 0, {2}, {2}, WalkEnd::Done,
       -1},
      {"nothing chosen", MaintAct::ChangeAct, 0, 15, 0xFFFF, 0xFFFF, 0, {}, {}, WalkEnd::None, -1},
      {"axes above the highest axis number", MaintAct::ChangeAct, 0b1100, 1, 0xFFFF, 0xFFFF, 0, {}, {},
       WalkEnd::None, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> asked, acted;
    const SAxisWalk w = WalkChosenAxes(
        MaintActDef(c.act), c.mask, c.axisMax, [&](int a) { return (c.teach >> a) & 1; },
        [&](int a) {
          asked.push_back(a);
          return ((c.yes >> a) & 1) != 0;
        },
        [&](int a) {
          acted.push_back(a);
          return ((c.actFails >> a) & 1) == 0;
        });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(acted, c.acted);
    EXPECT_EQ(w.End, c.end);
    EXPECT_EQ(w.Axis, c.endAxis);
  }
}

TEST(MaintActRules, MakerCommandsAndTheirArguments) {
  struct Case {
    const char* name;
    SMaintCmd got, want;
  };
  // An item's command is 32 plus its number, so item 22 gives 54 and the last, 42, gives 74; the
  // arguments are the high and low word of the value. Item 43 yields all zeros.
  const Case cases[] = {
      {"TLM3, high word first", MainteItemCmd(22, 0x12345678u), {54, 0x1234, 0x5678}},
      {"first item", MainteItemCmd(0, 0), {32, 0, 0}},
      {"last item", MainteItemCmd(42, 0xFFFFFFFFu), {74, 0xFFFF, 0xFFFF}},
      {"no such item", MainteItemCmd(43, 1), {0, 0, 0}},
      {"fan replacement: TFAN to 0", FanResetCmd(), {57, 0, 0}},
      {"pairing ID", ClrPairingIdCmd(), {29, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

// The old actuator's count and distance are kept before the counters
// restart, and the time of the change is the controller's own.
TEST(MaintActRules, ActuatorChangeWritesInOrder) {
  const std::map<int, uint32_t> region17 = {{0, 0x00010002u}, {1, 0x00030004u}, {17, 0x2E8A1C40u}};
  std::vector<SMaintCmd> sent;
  for (const SChgActWrite& w : kChgActWrites) {
    ASSERT_EQ(w.To.Area, 17);
    // A negative source area means the write puts 0. Otherwise at() throws on an item not in the
    // map, so a read from an unexpected item fails the test.
    const uint32_t v = w.From.Area < 0 ? 0u : region17.at(w.From.Item);
    if (w.From.Area >= 0) {
      EXPECT_EQ(w.From.Area, 17);
    }
    sent.push_back(MainteItemCmd(w.To.Item, v));
  }
  // Items 22 and 23 take the values of items 0 and 1 before those two are set to 0, and item 24
  // takes item 17. The map stays the same during the loop, so it is this comparison that checks
  // the order.
  const std::vector<SMaintCmd> want = {
      {54, 0x0001, 0x0002}, {55, 0x0003, 0x0004}, {32, 0, 0}, {33, 0, 0}, {56, 0x2E8A, 0x1C40}};
  EXPECT_EQ(sent, want);
}

TEST(MaintActRules, PairingIdIsSup2Bit19) {
  EXPECT_TRUE(KeepsPairingId(1u << 19));
  EXPECT_TRUE(KeepsPairingId(0xFFFFFFFFu));
  // Every bit but 19 is set here, so no other bit can pass for the flag.
  EXPECT_FALSE(KeepsPairingId(~(1u << 19)));
}

}  // namespace
}  // namespace tavi
