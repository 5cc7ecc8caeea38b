// The offer rules of the axis selection, and the state they are fed from.
#include <functional>
#include <set>

#include "axis/SlctAxis.h"
#include "common/EnvSetting.h"
#include "data/AxisPred.h"
#include "tests/data/DataTestUtil.h"

namespace tavi::test {
namespace {

using Set = std::function<void(SSlctAxisState&, SSlctEnv&)>;

// A connected register controller with nothing open and every map region.
SSlctAxisState BaseAxis() {
  // Serves as the common start for the rule cases, each of which changes only what it is about.
  // SUP2 and PPST are not set here, so a type that depends on one of their bits is offered only
  // after the case sets it.
  SSlctAxisState s;
  s.Cnct = true;
  s.Model = 8;
  s.PntCountAscii = 16;
  s.Maxp = 768;
  s.MainteArea = true;
  s.TfanAddr = true;
  return s;
}

// Building blocks of the cases.
const Set kBase = [](SSlctAxisState&, SSlctEnv&) {};
// Protocol 0 is ASCII. It belongs to the environment and not to the axis, so it applies to every
// axis that is judged with it.
const Set kAscii = [](SSlctAxisState&, SSlctEnv& e) { e.Prt = 0; };
const Set kPntEdit = [](SSlctAxisState& s, SSlctEnv&) { s.PntEditOpen = true; };
const Set kParaEdit = [](SSlctAxisState& s, SSlctEnv&) { s.ParaEditOpen = true; };
const Set kBusy = [](SSlctAxisState& s, SSlctEnv&) { s.Busy = true; };
const Set kMonit = [](SSlctAxisState& s, SSlctEnv&) { s.MonitOpen = true; };
const Set kPress = [](SSlctAxisState& s, SSlctEnv&) { s.PressAxis = true; };
// A press axis with its status window open blocks types such as 2, 4, 5, 9 and 20, while either
// condition alone leaves 2 and 4 on offer.
const Set kPressMonit = [](SSlctAxisState& s, SSlctEnv&) { s.PressAxis = s.MonitOpen = true; };
const Set kPressInOp = [](SSlctAxisState& s, SSlctEnv&) {
  s.PressAxis = true;
  // Bit 1, value 2, marks the press as being in operation. The rules look at it only on a press
  // axis: the same bit on another axis does not block type 12.
  s.Ppst = 1 << 1;
};
const Set kMainteOpen = [](SSlctAxisState& s, SSlctEnv&) { s.MainteInfoOpen = true; };
const Set kNoMainteArea = [](SSlctAxisState& s, SSlctEnv&) { s.MainteArea = false; };
// Returns a closure that holds its own copy of the number, so it stays valid after the call that
// made it.
Set Model(int m) {
  return [m](SSlctAxisState& s, SSlctEnv&) { s.Model = m; };
}
// Overwrites the whole word instead of adding a bit, so of two such setters within one All only
// the last would count.
Set Sup2Bit(int b) {
  return [b](SSlctAxisState& s, SSlctEnv&) { s.Sup2 = 1u << b; };
}
// Applies the setters from left to right on the same state, so a later one can overwrite an
// earlier one.
Set All(std::initializer_list<Set> sets) {
  // Copied because the array behind an initializer_list ends with the calling expression, while
  // the returned closure runs later.
  std::vector<Set> v(sets);
  return [v](SSlctAxisState& s, SSlctEnv& e) {
    for (const Set& f : v) f(s, e);
  };
}

// One rule check: the selection type, a text for the failure message, the change made to the base
// axis and the expected answer.
struct Case {
  int type;
  const char* what;
  Set set;
  bool offered;
};

// The expected offers as a table, grouped by selection type. Editors, the busy flag and open
// windows block some types and not others: an open position editor excludes type 1 but leaves 3, 6
// and 19 available. A new rule belongs here with at least one case that is offered and one that is
// refused, since a single case would also pass for a rule that gives the same answer every time.
TEST(SlctAxisRules, EveryTypeByProtocolAndState) {
  // Some limits are easy to miss. Type 9 takes its position count from Maxp under Modbus, where 0
  // and -5 refuse the axis, but from PntCountAscii under ASCII, where Maxp 0 does no harm. Type 11
  // on model 53 needs bit 0 of Fmnt: 0x10 is refused and 0x1 accepted. Type 11 also refuses a
  // press axis unless bit 31 of Flg0 is set. Types without a rule, such as 0, 14 and 99, offer the
  // axis whatever its state.
  const Case cases[] = {
      // 1 position editors
      {1, "free axis", kBase, true},
      {1, "position editor open", kPntEdit, false},
      {1, "parameter editor open", kParaEdit, false},
      {1, "busy", kBusy, false},
      {1, "press axis", kPress, false},
      {1, "maintenance window open", kMainteOpen, false},
      {1, "status window open", kMonit, true},
      {1, "ASCII protocol", kAscii, true},
      // 2 parameter editors
      {2, "free axis", kBase, true},
      {2, "press axis", kPress, true},
      {2, "press axis with status window", kPressMonit, false},
      {2, "editor open", kPntEdit, false},
      {2, "busy", kBusy, false},
      {2, "maintenance window open", kMainteOpen, false},
      // 3 status window
      {3, "free axis", kBase, true},
      {3, "press axis", kPress, false},
      {3, "status window open", kMonit, false},
      {3, "editor open and busy", All({kPntEdit, kBusy}), true},
      // 4 parameter transfer, 5 backup, 20 shipping area
      {4, "free axis", kBase, true},
      {4, "editor open", kParaEdit, false},
      {4, "busy", kBusy, false},
      {4, "press axis", kPress, true},
      {4, "press axis with status window", kPressMonit, false},
      {4, "status window of another axis kind", kMonit, true},
      {4, "maintenance window open", kMainteOpen, true},
      {5, "free axis", kBase, true},
      {5, "editor open", kPntEdit, false},
      {5, "press axis with status window", kPressMonit, false},
      {20, "free axis", kBase, true},
      {20, "busy", kBusy, false},
      {20, "press axis with status window", kPressMonit, false},
      // 6 alarm list
      {6, "no list open", All({kPntEdit, kBusy, kPressMonit}), true},
      {6, "list open", [](SSlctAxisState& s, SSlctEnv&) { s.ErrorListOpen = true; }, false},
      // 7 velocity and current monitor
      {7, "model 8", kBase, true},
      {7, "model 3", Model(3), true},
      {7, "model 2", Model(2), false},
      {7, "monitor open", [](SSlctAxisState& s, SSlctEnv&) { s.VelCurOpen = true; }, false},
      // 8 software reset, 10 product information
      {8, "model 3", Model(3), true},
      {8, "model 2", Model(2), false},
      {8, "unsupported model", Model(-1), false},
      {10, "model 8", kBase, true},
      {10, "model 0", Model(0), false},
      // 9 position transfer
      {9, "free axis", kBase, true},
      {9, "MAXP 0", [](SSlctAxisState& s, SSlctEnv&) { s.Maxp = 0; }, false},
      {9, "MAXP negative", [](SSlctAxisState& s, SSlctEnv&) { s.Maxp = -5; }, false},
      {9, "MAXP above 768", [](SSlctAxisState& s, SSlctEnv&) { s.Maxp = 5000; }, true},
      {9, "ASCII without positions",
       All({kAscii, [](SSlctAxisState& s, SSlctEnv&) { s.PntCountAscii = 0; }}), false},
      {9, "ASCII counts its own positions", All({kAscii, [](SSlctAxisState& s, SSlctEnv&) { s.Maxp = 0; }}), true},
      {9, "editor open", kPntEdit, false},
      {9, "press axis with status window", kPressMonit, false},
      // 11 waveform monitor
      {11, "SUP2 bit 1", Sup2Bit(1), true},
      {11, "no SUP2 bit 1", Sup2Bit(2), false},
      {11, "ASCII protocol", All({Sup2Bit(1), kAscii}), false},
      {11, "press axis", All({Sup2Bit(1), kPress}), false},
      {11, "press axis in maker mode",
       All({Sup2Bit(1), kPress, [](SSlctAxisState&, SSlctEnv& e) { e.Flg0 = 1u << 31; }}), true},
      {11, "QV without FMNT", All({Sup2Bit(1), Model(53)}), false},
      {11, "QV with FMNT bit 4 only",
       All({Sup2Bit(1), Model(53), [](SSlctAxisState& s, SSlctEnv&) { s.Fmnt = 0x10; }}), false},
      {11, "QV with FMNT bit 0",
       All({Sup2Bit(1), Model(53), [](SSlctAxisState& s, SSlctEnv&) { s.Fmnt = 0x1; }}), true},
      // 12 clock
      {12, "SUP2 bit 2", Sup2Bit(2), true},
      {12, "no SUP2 bit 2", Sup2Bit(0), false},
      {12, "ASCII protocol", All({Sup2Bit(2), kAscii}), false},
      {12, "model 19", All({Sup2Bit(2), Model(19)}), false},
      {12, "model 43", All({Sup2Bit(2), Model(43)}), false},
      {12, "model 52", All({Sup2Bit(2), Model(52)}), false},
      {12, "model 53", All({Sup2Bit(2), Model(53)}), true},
      {12, "press axis in operation", All({Sup2Bit(2), kPressInOp}), false},
      {12, "press axis at rest", All({Sup2Bit(2), kPress}), true},
      {12, "PPST bit 1 of a non-press axis",
       All({Sup2Bit(2), [](SSlctAxisState& s, SSlctEnv&) { s.Ppst = 2; }}), true},
      // 13 load-cell calibration
      {13, "SUP2 bit 0", Sup2Bit(0), true},
      {13, "no SUP2 bit 0", kBase, false},
      {13, "ASCII protocol", All({Sup2Bit(0), kAscii}), false},
      {13, "press axis in operation", All({Sup2Bit(0), kPressInOp}), false},
      // 18 maintenance window
      {18, "free axis", kBase, true},
      {18, "no region 17", kNoMainteArea, false},
      {18, "press axis in operation", kPressInOp, false},
      {18, "editor open", kParaEdit, false},
      {18, "busy", kBusy, false},
      {18, "window open", kMainteOpen, false},
      // 19 actuator change
      {19, "free axis", All({kPntEdit, kBusy}), true},
      {19, "no region 17", kNoMainteArea, false},
      {19, "press axis in operation", kPressInOp, false},
      // 21 fan replacement
      {21, "with TFAN", kBase, true},
      {21, "without TFAN", [](SSlctAxisState& s, SSlctEnv&) { s.TfanAddr = false; }, false},
      {21, "no region 17", kNoMainteArea, false},
      {21, "press axis in operation", kPressInOp, false},
      // 22 pairing ID, 23 load-cell invalidation (both protocols)
      {22, "SUP2 bit 19", Sup2Bit(19), true},
      {22, "ASCII protocol", All({Sup2Bit(19), kAscii}), true},
      {22, "no SUP2 bit 19", kBase, false},
      {22, "press axis in operation", All({Sup2Bit(19), kPressInOp}), false},
      {23, "SUP2 bit 21", Sup2Bit(21), true},
      {23, "no SUP2 bit 21", Sup2Bit(19), false},
      {23, "press axis in operation", All({Sup2Bit(21), kPressInOp}), false},
      // 24 press programs
      {24, "press axis with programs",
       All({kPress, [](SSlctAxisState& s, SSlctEnv&) { s.PrssPrgCount = 4; }}), true},
      {24, "press axis without programs", kPress, false},
      {24, "not a press axis", [](SSlctAxisState& s, SSlctEnv&) { s.PrssPrgCount = 4; }, false},
      {24, "parameter editor open",
       All({kPress, kParaEdit, [](SSlctAxisState& s, SSlctEnv&) { s.PrssPrgCount = 4; }}), false},
      {24, "program editor and status window open",
       All({kPressMonit, kPntEdit, [](SSlctAxisState& s, SSlctEnv&) { s.PrssPrgCount = 4; }}), true},
      {24, "busy", All({kPress, kBusy, [](SSlctAxisState& s, SSlctEnv&) { s.PrssPrgCount = 4; }}), false},
      // 25 press run window
      {25, "press axis", kPress, true},
      {25, "not a press axis", kBase, false},
      {25, "parameter editor open", All({kPress, kParaEdit}), false},
      {25, "program editor open", All({kPress, kPntEdit}), true},
      {25, "status window open", kPressMonit, false},
      {25, "busy", All({kPress, kBusy}), false},
      // 26 small-controller I/O
      {26, "small controller with positions", Model(12), true},
      {26, "small controller without positions", Model(38), false},
      {26, "register controller", kBase, false},
      // 27 PIO customisation
      {27, "shipping area and function lists",
       All({Model(44), [](SSlctAxisState& s, SSlctEnv&) { s.ShipParaArea = true; }}), true},
      {27, "no function lists", [](SSlctAxisState& s, SSlctEnv&) { s.ShipParaArea = true; }, false},
      {27, "no shipping area", Model(44), false},
      // 28 field-bus monitor
      {28, "field-bus network", [](SSlctAxisState& s, SSlctEnv&) { s.FbNetwork = true; }, true},
      {28, "none", kBase, false},
      // other values: every axis
      {0, "everything open", All({kPntEdit, kParaEdit, kBusy, kPressInOp, kMainteOpen, kAscii}), true},
      {14, "everything open", All({kPntEdit, kBusy}), true},
      {99, "unsupported model", Model(-1), true},
  };
  for (const Case& c : cases) {
    // Built anew for each case, together with the environment, so no setting leaks into the next
    // one.
    SSlctAxisState s = BaseAxis();
    SSlctEnv env;
    c.set(s, env);
    // The type and the case text go into the message, because the loop has a single check for the
    // whole table and its line alone would not tell which case failed.
    EXPECT_EQ(IsAxisOffered(c.type, s, env), c.offered) << "type " << c.type << ": " << c.what;
  }
  // Each of the 24 types in use has its cases.
  std::set<int> seen;
  // Gathers the types from the table itself, so deleting the last case of a type makes the check
  // below fail with its number.
  for (const Case& c : cases) seen.insert(c.type);
  for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28})
    EXPECT_TRUE(seen.count(t)) << t;
}

// Two fixed properties of a type, independent of any axis: whether several axes may be chosen, and
// which notice the form shows.
TEST(SlctAxisRules, ChoiceAndNoticeByType) {
  struct {
    int type;
    // True allows several axes. Type 5 is false and type 6 is true, for example.
    bool multi;
    // Number of the message text for the notice, such as the 207 that the form shows in Label2 for
    // the position editor. With -1 the type has no notice.
    int notice;
  } const cases[] = {
      {1, true, 207},   {2, true, 207},   {3, true, -1},    {4, false, 207},  {5, false, -1},
      {6, true, -1},    {7, true, 209},   {8, false, 209},  {9, false, 207},  {10, false, 209},
      {11, false, -1},  {12, false, -1},  {13, false, -1},  {18, true, -1},   {19, false, -1},
      {20, false, 207}, {21, false, -1},  {22, false, -1},  {23, false, -1},  {24, false, -1},
      {25, true, -1},   {26, false, -1},  {27, false, -1},  {28, true, -1},   {0, true, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlctTypeMulti(c.type), c.multi) << c.type;
    EXPECT_EQ(SlctTypeNotice(c.type), c.notice) << c.type;
  }
}

// The mask has one bit per axis, bit 0 for axis 0. An axis gets its bit only if it is connected,
// not above the highest axis number and offered by the rule of the type.
TEST(SlctAxisRules, OnlyConnectedAxesUpToTheHighestAreListed) {
  SSlctAxisState axes[16];
  for (auto& a : axes) a = BaseAxis();
  axes[2].Cnct = false;
  // Makes the two types below differ: the open editor blocks type 1 but not type 6.
  axes[4].PntEditOpen = true;
  SSlctEnv env;
  // The limit is inclusive, so axis 5 is still listed and 6 is not.
  env.AxisMax = 5;
  // Of the axes 0 to 5, number 2 is not connected and 4 has its editor open, which leaves 0, 1, 3
  // and 5: 1 + 2 + 8 + 32 = 43.
  EXPECT_EQ(SlctAxisMask(1, axes, env), 0b101011);
  // Type 6 ignores the editor, so axis 4 comes back and adds 16, making 59. Only the unconnected
  // axis 2 is still missing.
  EXPECT_EQ(SlctAxisMask(6, axes, env), 0b111011);
  env.AxisMax = 15;
  // All 16 bits would be 0xFFFF; without bit 2, which is worth 4, 0xFFFB remains.
  EXPECT_EQ(SlctAxisMask(6, axes, env), 0xFFFB);
  env.AxisMax = 40;  // a bad setting lists no axis beyond 15
  EXPECT_EQ(SlctAxisMask(6, axes, env), 0xFFFB);
  // Type 11 is refused under ASCII for each axis, so the mask is empty whatever the highest axis
  // number.
  env.Prt = 0;
  EXPECT_EQ(SlctAxisMask(11, axes, env), 0);
}

// ---- Reading the state from the data store ---------------------------------------------

class SlctAxisState : public DataTest {
 protected:
  // The default settings and an empty busy mask give each test a known start, as both are global
  // and would otherwise carry over from an earlier test.
  void SetUp() override {
    DataTest::SetUp();
    DefaultSettings();
    AxisBusyMask = 0;
  }
  void TearDown() override {
    // The window queries are global callbacks too. They are replaced by empty ones, so that no
    // later test is answered by the lambdas of this one.
    SetSlctWinQuery({});
    AxisBusyMask = 0;
    DataTest::TearDown();
  }
};

// Fills the data store and the window queries, then checks that each value ends up in the right
// field of the state. The values differ where fields could be mixed up, for instance 64, 5 and 7
// for three of the registers.
TEST_F(SlctAxisState, FromTheRecordsAndTheWindows) {
  constexpr int a = 3;
  // Comes before the items are written, because their register addresses are taken from the map of
  // the axis.
  ASSERT_EQ(InstallMap(a, TypicalMap()), 0);
  SetAxisModel(a, 8);
  SetAxisCnct(a, 1);
  SetParaEditOpen(a, 1);
  SetAxisMonitOpen(a, 1);
  // Two separate bits, so the check further down shows that the whole word is passed on and not
  // just one flag of it.
  SetItemLong(a, mi::SUP2, (1 << 20) | (1 << 2));
  SetItemVal(a, mi::PPST, 2);
  SetItemLong(a, mi::MAXP, 64);
  SetItemLong(a, mi::FMNT, 5);
  SetItemLong(a, mi::MXPG, 7);
  // One bit per axis, so 1 << 3 marks only axis 3 as busy.
  AxisBusyMask = 1 << a;
  // The order of the three queries is maintenance window, alarm list, velocity and current
  // monitor. Each is asked with the axis number. The second one is left empty, which has to count
  // as closed and must not be called.
  SetSlctWinQuery({[](int n) { return n == 3; }, {}, [](int n) { return n == 4; }});

  // Read only after everything above is in place, since the state is a copy that does not follow
  // later changes.
  const SSlctAxisState s = GetSlctAxisState(a);
  EXPECT_TRUE(s.Cnct);
  EXPECT_TRUE(s.Busy);
  EXPECT_FALSE(s.PntEditOpen);
  EXPECT_TRUE(s.ParaEditOpen);
  EXPECT_TRUE(s.MonitOpen);
  EXPECT_TRUE(s.MainteInfoOpen);
  EXPECT_FALSE(s.ErrorListOpen);
  // The third query answers yes only for axis 4, so axis 3 must come out as closed.
  EXPECT_FALSE(s.VelCurOpen);
  // Nothing above sets this flag directly; it is worked out from the stored records.
  EXPECT_TRUE(s.PressAxis);
  EXPECT_EQ(s.Ppst, 2);
  EXPECT_EQ(s.Model, 8);
  EXPECT_EQ(s.Sup2, (1u << 20) | (1u << 2));
  EXPECT_EQ(s.Fmnt, 5u);
  EXPECT_EQ(s.Maxp, 64);
  EXPECT_TRUE(s.MainteArea);
  EXPECT_TRUE(s.TfanAddr);
  EXPECT_EQ(s.PrssPrgCount, 7);

  // An axis without a map has no maintenance region.
  const SSlctAxisState t = GetSlctAxisState(5);
  // Axis 5 was never set up, so reading it must give plain false values instead of failing on the
  // absent map.
  EXPECT_FALSE(t.Cnct);
  EXPECT_FALSE(t.MainteArea);
  EXPECT_FALSE(t.TfanAddr);
  EXPECT_FALSE(t.VelCurOpen);
  // The counterpart to the two false results: the query is really asked, and with the number of
  // the axis concerned.
  EXPECT_TRUE(GetSlctAxisState(4).VelCurOpen);
}

// Goes through the whole path from settings, records and window queries to the mask, where the
// rule test above passes its states in by hand.
TEST_F(SlctAxisState, MaskNowUsesTheSettings) {
  for (int a : {1, 3, 9}) {
    SetAxisModel(a, 8);
    SetAxisCnct(a, 1);
  }
  // Axis 9 is connected but lies above 8, so only bits 1 and 3 remain: 2 + 8 = 10.
  EnvSetting.Axis = 8;
  EXPECT_EQ(SlctAxisMaskNow(kSlctErrorList), 0b1010);
  EnvSetting.Axis = 15;
  // With the limit raised to 15, axis 9 adds 512 and the mask becomes 522. No axis was touched in
  // between, so the setting is read again at each call.
  EXPECT_EQ(SlctAxisMaskNow(kSlctErrorList), 0b1000001010);
  // Only the second query is given, and it reports an open alarm list for axis 1. That axis drops
  // out of type 6, leaving 8 + 512 = 520.
  SetSlctWinQuery({{}, [](int n) { return n == 1; }, {}});
  EXPECT_EQ(SlctAxisMaskNow(kSlctErrorList), 0b1000001000);
}

}  // namespace
}  // namespace tavi::test
