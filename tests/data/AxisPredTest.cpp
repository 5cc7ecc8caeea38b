// Axis status predicates and capability checks.
#include <gtest/gtest.h>

#include "data/AxisPred.h"
#include "DataTestUtil.h"

namespace tavi::test {
namespace {

// Prepares axis 0 with the typical register map and model row 14, so that a test can write items
// at once. The base set-up runs first because the map and model are put on top of the state it
// leaves. A failed map install is fatal and keeps the test body from running.
class AxisPred : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    ASSERT_EQ(InstallMap(0, TypicalMap()), 0);
    SetAxisModel(0, 14);
  }
};

TEST_F(AxisPred, MoveEnd) {
  struct Case {
    int model;
    uint16_t dss1, dsse, almc;
    int want;
  };
  // With the servo on, row 14 needs the in-position bit in DSS1 and the one in DSSE together, or
  // DSS1 bit 11 alone. With the servo off the move counts as ended unless an alarm is present.
  constexpr uint16_t kInPos = 1 << 3, kBusyClr = 1 << 11, kSrv = 1 << 12, kInPosE = 1 << 8;
  const Case cases[] = {
      {14, kSrv, kInPosE, 0, 0},                     // servo on, moving
      {14, 0, 0, 0, 1},                              // servo off, no alarm
      {14, 0, 0, 0x80, 0},                           // servo off, alarm
      {14, kSrv | kInPos, 0, 0, 0},                  // in position but not extended
      {14, kSrv | kInPos, kInPosE, 0, 1},
      {14, kSrv | kBusyClr, 0, 0, 1},
      {5, kSrv | kInPos, 0, 0, 1},                   // rows 5 and 7 ignore DSSE
      {7, kSrv, kInPosE, 0, 0},
      {53, kSrv | kInPos, kInPosE, 0x20, 1},         // QV family: 0x10..0x7F is no alarm
      {53, kSrv | kInPos, kInPosE, 0x80, 0},
      {14, kSrv | kInPos, kInPosE, 0x20, 0},
  };
  for (const Case& c : cases) {
    SetAxisModel(0, c.model);
    // All three status items are written for each case, as axis 0 keeps its values from one case
    // to the next.
    SetItemVal(0, mi::DSS1, c.dss1);
    SetItemVal(0, mi::DSSE, c.dsse);
    SetItemVal(0, mi::ALMC, c.almc);
    EXPECT_EQ(IsMoveEnd(0), c.want) << c.model << " " << std::hex << c.dss1 << " " << c.dsse << " " << c.almc;
  }
  EXPECT_EQ(IsMoveEnd(17), 0);
}

TEST_F(AxisPred, PositionDecimals) {
  struct Case {
    int prt, axis;
    bool hasSup2;
    uint32_t sup2, atyp;
    int want;
  };
  // Three decimals need SUP2 bit 6 together with ATYP bit 12, or SUP2 bit 20 by itself. Either
  // half of the first pair alone gives two, and so do the ASCII protocol and slot 16 even with bit
  // 20 set.
  const Case cases[] = {
      {1, 0, true, 1u << 6, 1u << 12, 3},
      {1, 0, true, 1u << 6, 0, 2},
      {1, 0, true, 0, 1u << 12, 2},
      {1, 0, true, 1u << 20, 0, 3},  // servo press
      {0, 0, true, 1u << 20, 0, 2},  // ASCII protocol
      {1, 16, true, 1u << 20, 0, 2}, // file slot
      {1, 0, false, 0, 1u << 12, 2}, // no SUP2 in the map
  };
  for (const Case& c : cases) {
    settings.prt = c.prt;
    // The record is emptied before its map is installed, so a SUP2 value from an earlier case
    // cannot influence the case whose map lacks that item.
    ClearAxisData(c.axis);
    std::vector<AreaRep> map = TypicalMap();
    if (!c.hasSup2) map[0].format = 0x0000;  // variant 1 has no SUP2
    ASSERT_EQ(InstallMap(c.axis, map), 0);
    if (c.hasSup2) SetItemLong(c.axis, mi::SUP2, static_cast<int32_t>(c.sup2));
    SetItemLong(c.axis, mi::ATYP, static_cast<int32_t>(c.atyp));
    EXPECT_EQ(PosDecimals(c.axis), c.want) << c.prt << " " << c.axis << " " << std::hex << c.sup2;
  }
}

TEST_F(AxisPred, ManuAndTeachModes) {
  // Without a MANU/AUTO switch the controller always counts as MANU.
  EXPECT_EQ(IsModeManu(0), 1);
  // SPTS bit 8 says that a switch exists. From then on DSSE bit 13 decides, and as it is still 0
  // the mode is not MANU.
  SetItemVal(0, mi::SPTS, 1 << 8);
  EXPECT_EQ(IsModeManu(0), 0);
  SetItemVal(0, mi::DSSE, 1 << 13);
  EXPECT_EQ(IsModeManu(0), 1);
  EXPECT_EQ(IsModeTeach(0), 0);  // DSSE bit 8 clear
  SetItemVal(0, mi::DSSE, (1 << 13) | (1 << 8));
  // On row 14 teaching needs DSSE bit 8 and manual-mode setting 1; setting 2 refuses it. Row 5
  // below allows it even with setting 2.
  settings.modeManu = 1;
  EXPECT_EQ(IsModeTeach(0), 1);
  settings.modeManu = 2;
  EXPECT_EQ(IsModeTeach(0), 0);
  SetAxisModel(0, 5);
  EXPECT_EQ(IsModeTeach(0), 1);
  // On the ASCII protocol both modes read 1 although DSSE is now 0 and the switch bit in SPTS is
  // still set.
  settings.prt = 0;
  SetItemVal(0, mi::DSSE, 0);
  EXPECT_EQ(IsModeManu(0), 1);
  EXPECT_EQ(IsModeTeach(0), 1);
}

TEST_F(AxisPred, CapabilityBits) {
  // These checks return 0 for supported and -1 for not. MVPT bit 8 covers the modes in mask 0x3
  // and bit 9 the one in 0x4. The second write replaces the whole word, so bit 8 is gone and mask
  // 0x1 fails.
  SetItemVal(0, mi::MVPT, 1 << 8);
  EXPECT_EQ(ChkPntModeSupport(0, 0x3), 0);
  EXPECT_EQ(ChkPntModeSupport(0, 0x4), -1);
  SetItemVal(0, mi::MVPT, 1 << 9);
  EXPECT_EQ(ChkPntModeSupport(0, 0x1), -1);
  EXPECT_EQ(ChkPntModeSupport(0, 0x4), 0);
  EXPECT_EQ(ChkSuptBit10(0), -1);
  SetItemLong(0, mi::SUPT, (1 << 10) | (1 << 3));
  EXPECT_EQ(ChkSuptBit10(0), 0);
  // 0x300 sets bits 8 and 9 and 0x100 only bit 8, so it is bit 9 that makes the difference.
  SetItemLong(0, mi::ATYP, 0x300);
  EXPECT_EQ(IsRotIndexMode(0), 1);
  SetItemLong(0, mi::ATYP, 0x100);
  EXPECT_EQ(IsRotIndexMode(0), 0);
  SetItemLong(0, mi::SUP2, (1 << 20) | (1 << 14));
  EXPECT_EQ(IsSrvPrssAxis(0), 1);
  EXPECT_EQ(HasShipParaArea(0), 1);
  EXPECT_EQ(IsSrvPrssAxis(5), 0);  // no map at all
}

TEST_F(AxisPred, FieldBusMonitorAndNetwork) {
  SetAxisModel(0, 34);  // descriptor with 9 modes
  EXPECT_EQ(ChkFbMonitCap(0), 0);
  // PCB bit 12 grants the monitor and SUP2 bit 15 takes it away again, whatever PCB says.
  SetItemLong(0, mi::PCB, 1 << 12);
  EXPECT_EQ(ChkFbMonitCap(0), 1);
  SetItemLong(0, mi::SUP2, 1 << 15);
  EXPECT_EQ(ChkFbMonitCap(0), 0);
  SetItemLong(0, mi::SUP2, 0);
  struct Case {
    int32_t ntyp, fmod;
    int valid;
  };
  // Nine modes make FMOD 1 to 8 valid: 0 and 9 fall just outside, -1 must not pass as a small
  // number, and NTYP 0 rejects even a good mode.
  for (const Case& c : {Case{1, 1, 1}, Case{1, 8, 1}, Case{1, 9, 0}, Case{1, 0, 0}, Case{0, 3, 0}, Case{1, -1, 0}}) {
    SetItemLong(0, mi::NTYP, c.ntyp);
    SetItemLong(0, mi::FMOD, c.fmod);
    int n = -1, ok = -1;
    ChkFbModeValid(0, &n, &ok);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(ok, c.valid) << c.ntyp << "/" << c.fmod;
    EXPECT_EQ(HasFbNetwork(0), c.valid);
  }
  // PCB bit 12 is still set and SUP2 is 0, so the missing descriptor alone must produce the zeros
  // below.
  SetAxisModel(0, 10);  // no descriptor
  int n = -1, ok = -1;
  ChkFbModeValid(0, &n, &ok);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(ChkFbMonitCap(0), 0);
}

// The servo gain sets: MVPT bit 11 gives four, except on the one type code
// that has a single set whatever MVPT says; axes outside 0..15 have one.
TEST_F(AxisPred, GainSetsByMvptAndTypeCode) {
  const struct {
    uint16_t mvpt, type;
    int want;
  } cases[] = {
      {1 << 11, 0xAA02, 4},
      {0xFFFF, 0xAE30, 4},
      {0xFFFF & ~(1 << 11), 0xAE30, 1},
      {0, 0xAA02, 1},
      {1 << 11, 0xAC3F, 1},  // single gain set
      {1 << 11, 0xAC3E, 4},  // its neighbour of the same model row
      {0, 0xAC3F, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mvpt << " " << c.type);
    // Each case runs twice: on the plain function, then through the items and id of axis 0, so a
    // wrong lookup shows apart from a wrong rule.
    EXPECT_EQ(QntGainSet(c.mvpt, c.type), c.want);
    SetItemVal(0, mi::MVPT, c.mvpt);
    // The type code goes in the upper half of the id. It is widened first because a 16-bit value
    // promotes to signed int, where shifting 0xAA02 by 16 would not fit.
    SetCntlrId(0, uint32_t(c.type) << 16 | 0x0102);
    EXPECT_EQ(GetQntGainSetAxis(0), c.want);
  }
  EXPECT_EQ(GetQntGainSetAxis(-1), 1);
  EXPECT_EQ(GetQntGainSetAxis(kQntAxis), 1) << "the offline slot";
}

TEST_F(AxisPred, SmallHelpers) {
  // The result is value x 100 / (100 + percent), at least 1 here: 50 at 100 percent gives 25, and
  // 1 would give 0 but is raised to 1. A percentage of -100 makes the divisor zero, so the value
  // is returned unchanged.
  EXPECT_EQ(ReduceByPct(50, 100), 25);
  EXPECT_EQ(ReduceByPct(1, 100), 1);
  EXPECT_EQ(ReduceByPct(0, 0), 1);
  EXPECT_EQ(ReduceByPct(2000000000, 0), 2000000000);  // no overflow in value x 100
  EXPECT_EQ(ReduceByPct(50, -100), 50);               // no division by zero
  EXPECT_EQ(GetAxisPair(4), 5);
  EXPECT_EQ(GetAxisPair(5), 4);
  EXPECT_EQ(GetDrvKindAxis(-1), 0);
  EXPECT_EQ(FindAxisPcMotion(), -1);
  // The higher axis is activated first, yet 3 is found: the lowest number wins, not the latest.
  // With axisMax at 2, axis 3 lies outside the search and the result is -1.
  SetPcMotionActive(9, 1);
  SetPcMotionActive(3, 1);
  EXPECT_EQ(FindAxisPcMotion(), 3);
  settings.axisMax = 2;
  EXPECT_EQ(FindAxisPcMotion(), -1);
  SetItemVal(0, mi::DSS1, (1 << 12) | (1 << 4));
  SetItemVal(0, mi::PPST, 1);
  EXPECT_EQ(IsServoOn(0), 1);
  EXPECT_EQ(IsHomeCmplt(0), 1);
  EXPECT_EQ(IsPrgHomeCmplt(0), 1);
  EXPECT_EQ(ManuModeTbl[2].MsgNo, 505);
}

}  // namespace
}  // namespace tavi::test
