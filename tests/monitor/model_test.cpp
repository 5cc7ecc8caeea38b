// The status monitor's cells and grid rows, refreshed from status values
// at simulated times.
#include <gtest/gtest.h>

#include "common/MsgText.h"
#include "data/PioSig.h"
#include "monitor/MonitAxisModel.h"
#include "tests/data/DataTestUtil.h"

namespace tavi {
namespace {

// Checks the status monitor's model with no window or controller. A setup, fixed at construction,
// says what the axis offers; each Refresh then takes a snapshot of status values and a time in
// milliseconds, updates the cells and the port grids, and marks what has to be redrawn. Tests that
// judge the marks of one refresh call ClearDirty before it. The times are made up, so the blinking
// can be tested without waiting. FullSetup and Snap give a complete axis in normal state, and each
// test changes the fields it is about.
class MonitModel : public test::DataTest {
 protected:
  // A register controller with every panel.
  static SMonitAxisSetup FullSetup() {
    SMonitAxisSetup s;
    s.modelRow = 11;
    s.modbus = true;
    s.crntFb = true;
    s.force = s.overload = s.takt = s.mac = true;
    s.hasSpts = true;
    s.spts = 0x0109;
    s.hasStat3 = s.hasNetwork = s.testDoOffered = true;
    s.ports = {2, 2};
    // Each word holds two functions for one port, the low byte for the normal names and the high
    // byte for those used while STAT bit 18 is set. 0x0D01 gives port 0 functions 1 and 13; 0x0202
    // gives port 1 function 2 both ways. The two words match the two ports set above.
    const uint16_t words[2] = {0x0D01, 0x0202};
    SigsFromFncWords(0, words, 2, false, &s.sigIn);
    SigsFromFncWords(1, words, 2, false, &s.sigOut);
    // The fifth text, the MAC address, stays empty, which leaves its label disabled.
    s.net = {QStringLiteral("CC-Link"), QStringLiteral("3"), QStringLiteral("10Mbps"), QStringLiteral("1:簡易直値"), {}};
    return s;
  }
  static SMonitAxisSnap Snap() {
    SMonitAxisSnap v;
    v.stat = 0x2F;  // power, servo, run, home, link
    // Bit 8 stands for the MANU mode; without it the output test would be blocked.
    v.dsse = 1u << 8;
    // The rated current that the current ratio is divided by.
    v.mcur = 1000;
    return v;
  }
};

TEST_F(MonitModel, AlarmCellFollowsTheCode) {
  CMonitAxisModel m(FullSetup());
  SMonitAxisSnap v = Snap();
  // Yellow ends at 127 and red starts at 128. With 0 last, the cell has to go from red back to
  // white, so the end of an alarm is tested as a change too.
  struct Case {
    uint16_t code;
    CellBg bg;
    CellFg fg;
  } cases[] = {{127, CellBg::Yellow, CellFg::Black}, {128, CellBg::Red, CellFg::White}, {0, CellBg::White, CellFg::Black}};
  uint32_t t = 0;
  for (const Case& c : cases) {
    v.almc = c.code;
    m.Refresh(v, t += 80);
    EXPECT_TRUE(m.dirty(StCell::Alarm));
    EXPECT_EQ(m.cell(StCell::Alarm).bg, c.bg);
    EXPECT_EQ(m.cell(StCell::Alarm).fg, c.fg);
    m.ClearDirty();
  }
}

TEST_F(MonitModel, OnlyChangedValuesAreRedrawn) {
  CMonitAxisModel m(FullSetup());
  SMonitAxisSnap v = Snap();
  v.pnow = 12345;
  v.vnow = -500;
  m.Refresh(v, 0);
  EXPECT_EQ(m.cell(StCell::Pnow).text, QStringLiteral("123.45"));
  EXPECT_EQ(m.cell(StCell::Vnow).text, QStringLiteral("5.00"));  // the speed's magnitude
  EXPECT_EQ(m.cell(StCell::Takt).text, QStringLiteral("0.000"));
  m.ClearDirty();
  m.Refresh(v, 80);
  // Same values at a later time: the passing of time alone marks nothing.
  EXPECT_EQ(m.dirtyMask(), 0u);
  v.pnow = -5;
  m.Refresh(v, 160);
  // The mask has one bit per cell, at the position of its StCell value. Comparing the whole mask
  // also proves that no other cell was marked.
  EXPECT_EQ(m.dirtyMask(), 1u << int(StCell::Pnow));
  EXPECT_EQ(m.cell(StCell::Pnow).text, QStringLiteral("-0.05"));
  m.ClearDirty();
  m.RequestFull();
  m.Refresh(v, 240);  // a full refresh compares nothing but still only marks what differs from the screen
  EXPECT_EQ(m.dirtyMask(), 0u);
}

// ASOF: RUN turns red-lettered on white and its background alternates
// white and aqua, each held at least 500 ms.
TEST_F(MonitModel, RunBlinksNoFasterThanEveryHalfSecond) {
  CMonitAxisModel m(FullSetup());
  SMonitAxisSnap v = Snap();
  m.Refresh(v, 0);
  EXPECT_EQ(m.cell(StCell::Run).bg, CellBg::Aqua);
  // Bit 17 is ASOF, which starts the blinking.
  v.stat |= 1u << 17;
  // The background flips in the first refresh at least 500 ms after the last flip: white at 1000
  // still holds at 1499 and turns aqua at 1500. A late refresh flips only once, as at 2580, which
  // is 580 ms after 2000.
  struct Step {
    uint32_t t;
    CellBg bg;
  } steps[] = {{1000, CellBg::White}, {1080, CellBg::White}, {1499, CellBg::White}, {1500, CellBg::Aqua},
               {1580, CellBg::Aqua},  {1999, CellBg::Aqua},  {2000, CellBg::White}, {2580, CellBg::Aqua}};
  for (const Step& s : steps) {
    m.Refresh(v, s.t);
    EXPECT_EQ(m.cell(StCell::Run).bg, s.bg) << s.t;
    EXPECT_EQ(m.cell(StCell::Run).fg, CellFg::Red) << s.t;
  }
  v.stat &= ~(1u << 17);
  // Only 80 ms after the last flip, yet the lettering is black again at once: the hold time does
  // not delay the end of the blinking.
  m.Refresh(v, 2660);
  EXPECT_EQ(m.cell(StCell::Run).fg, CellFg::Black);
  EXPECT_EQ(m.cell(StCell::Run).bg, CellBg::Aqua);
}

TEST_F(MonitModel, StopOverMotorVoltageAndPortSwitchMode) {
  CMonitAxisModel m(FullSetup());
  SMonitAxisSnap v = Snap();
  // Bit 15 selects message 546 and bit 14 message 545; with both set (0xC000) bit 15 wins. Bit 13
  // only switches the port message, independently of the other two, as the last case shows. Where
  // the cell is hidden, msg is not looked at.
  struct Case {
    uint16_t dsse;
    bool visible;
    int msg;
    int portMsg;
  } cases[] = {{0xC000, true, 546, 748}, {0x4000, true, 545, 748}, {0x2000, false, 0, 747}, {0x8000 | 0x2000, true, 546, 747}};
  uint32_t t = 0;
  for (const Case& c : cases) {
    v.dsse = c.dsse;
    m.Refresh(v, t += 80);
    EXPECT_EQ(m.cell(StCell::Emg).visible, c.visible) << c.dsse;
    if (c.visible) {
      EXPECT_EQ(m.cell(StCell::Emg).text, MsgText(c.msg));
      EXPECT_EQ(m.cell(StCell::Emg).bg, CellBg::Red);
      EXPECT_EQ(m.cell(StCell::Emg).fg, CellFg::White);
    }
    EXPECT_EQ(m.cell(StCell::PortSW).text, MsgText(c.portMsg));
  }
}

TEST_F(MonitModel, StatusBit18SwitchesThePortNames) {
  CMonitAxisModel m(FullSetup());
  SMonitAxisSnap v = Snap();
  m.Refresh(v, 0);
  EXPECT_EQ(m.grid(kGridIn).name[0], QString::fromUtf16(PioInSigTbl[1].Mnem));
  m.ClearDirty();
  v.stat |= 1u << 18;
  m.Refresh(v, 80);
  EXPECT_EQ(m.grid(kGridIn).name[0], QString::fromUtf16(PioInSigTbl[13].Mnem));
  // The name marks hold one bit per port, so 1 means port 0 alone.
  EXPECT_EQ(m.grid(kGridIn).dirtyName, 1u);  // port 1 names one function in both variants
  // Input bit 1 belongs to port 1, which turns ON (message 228), while port 0 stays OFF (229).
  v.dipm = 0x2;
  m.Refresh(v, 160);
  EXPECT_EQ(m.grid(kGridIn).state[1], MsgText(228));
  EXPECT_EQ(m.grid(kGridIn).state[0], MsgText(229));
}

TEST_F(MonitModel, CurrentRatioNeedsTheRatedCurrent) {
  CMonitAxisModel m(FullSetup());
  SMonitAxisSnap v = Snap();
  v.cnwf = -250;
  m.Refresh(v, 0);
  EXPECT_EQ(m.cell(StCell::Crnt).text, QStringLiteral("250"));
  // 250 of 1000 is 25.0 percent, padded on the left to five characters. The sign of the current is
  // dropped in both cells.
  EXPECT_EQ(m.cell(StCell::CrntRate).text, QStringLiteral(" 25.0"));
  // With no rated current there is nothing to divide by: the ratio goes blank, while the current
  // itself still shows.
  v.mcur = 0;
  m.Refresh(v, 80);
  EXPECT_EQ(m.cell(StCell::Crnt).text, QStringLiteral("250"));
  EXPECT_TRUE(m.cell(StCell::CrntRate).text.isEmpty());
}

TEST_F(MonitModel, ForceValuesWhileTheLoadCellIsDisabled) {
  CMonitAxisModel m(FullSetup());
  SMonitAxisSnap v = Snap();
  v.fbfc = 1234;
  v.dss1 = 1u << 1;
  m.Refresh(v, 0);
  EXPECT_EQ(m.cell(StCell::ForceFb).text, QStringLiteral("12.34"));
  EXPECT_EQ(m.cell(StCell::Calib).text, MsgText(1063));
  // Bit 26 reports the load cell as disabled; one message then replaces both the force and the
  // calibration text, although their values are still there.
  v.stat |= 1u << 26;
  m.Refresh(v, 80);
  EXPECT_EQ(m.cell(StCell::ForceFb).text, MsgText(1513));
  EXPECT_TRUE(m.cell(StCell::ForceFb).centre);
  EXPECT_EQ(m.cell(StCell::Calib).text, MsgText(1513));
  // The force is 1234 as before, so comparing values alone would find no change and leave the
  // message standing. The end of the disabled state has to count as a change.
  v.stat &= ~(1u << 26);
  m.Refresh(v, 160);  // values unchanged, drawn again
  EXPECT_EQ(m.cell(StCell::ForceFb).text, QStringLiteral("12.34"));
  EXPECT_FALSE(m.cell(StCell::ForceFb).centre);
  EXPECT_EQ(m.cell(StCell::Calib).text, MsgText(1063));
}

TEST_F(MonitModel, OutputTestNeedsManuAndNoPcMotion) {
  CMonitAxisModel m(FullSetup());
  // Blocked depends on the MANU bit alone. Motion from the PC, in the last case, disables the
  // output test without blocking it.
  struct Case {
    uint16_t dsse;
    bool motion;
    bool enabled;
  } cases[] = {{1u << 8, false, true}, {0, false, false}, {1u << 8, true, false}};
  for (const Case& c : cases) {
    SMonitAxisSnap v = Snap();
    v.dsse = c.dsse;
    v.pcMotionAny = c.motion;
    m.Refresh(v, 0);
    EXPECT_EQ(m.testDoEnabled(), c.enabled);
    EXPECT_EQ(m.testDoBlocked(), c.dsse == 0);
  }
}

TEST_F(MonitModel, NetworkRowsGreyWithoutTheLink) {
  CMonitAxisModel m(FullSetup());
  SMonitAxisSnap v = Snap();
  m.Refresh(v, 0);
  EXPECT_EQ(m.cell(StCell::Net0).bg, CellBg::White);
  EXPECT_FALSE(m.cell(StCell::Net4).enabled);  // empty MAC: label disabled
  // The network texts come from the setup and do not change here, so the shading has to follow the
  // link bit at each refresh.
  v.stat &= ~(1u << 5);
  m.Refresh(v, 80);
  EXPECT_EQ(m.cell(StCell::Net0).bg, CellBg::Face);
  EXPECT_EQ(m.cell(StCell::Net0).fg, CellFg::Grey);
}

TEST_F(MonitModel, PulseDisplay) {
  SMonitAxisSetup s = FullSetup();
  // Takes position and speed from the pulse fields of the snapshot, shown as whole numbers. The
  // position keeps its sign; the speed shows its magnitude. Has to be set before the model is
  // built from the setup.
  s.pulse = true;
  CMonitAxisModel m(s);
  SMonitAxisSnap v = Snap();
  v.pnwp = -800;
  v.vnwp = -1600;
  m.Refresh(v, 0);
  EXPECT_EQ(m.cell(StCell::Pnow).text, QStringLiteral("-800"));
  EXPECT_EQ(m.cell(StCell::Vnow).text, QStringLiteral("1600"));
}

// Built-in signal sets: a row without a bit stays OFF; the old protocol's
// rows take their bit from the interleaved port word.
TEST_F(MonitModel, LegacyRowsAndOldProtocolWords) {
  SMonitAxisSetup s = FullSetup();
  s.ports = {10, 10};
  SigsFromLegacySet(0, 3, 10, &s.sigIn);
  SigsFromLegacySet(1, 3, 10, &s.sigOut);
  CMonitAxisModel m(s);
  SMonitAxisSnap v = Snap();
  // Every input bit is on, so row 4 can only read OFF because this signal set gives it no bit.
  v.dipm = 0xFFFF;
  m.Refresh(v, 0);
  EXPECT_EQ(m.grid(kGridIn).state[4], MsgText(229));
  EXPECT_EQ(m.grid(kGridIn).state[0], MsgText(228));

  // Keeps the same signal sets and changes only the protocol, so row 4, OFF above, can now turn ON
  // through bit 2 of the extra word.
  SMonitAxisSetup a = s;
  a.modbus = false;
  CMonitAxisModel old(a);
  SMonitAxisSnap w;
  w.leadKnown = true;
  w.lead = 10.0;
  // 300 x 0.2 is 60 rpm, one turn per second, and a turn moves 10 mm. The sign is dropped.
  w.rawSpd = -300;  // x 0.2 rpm on a 10 mm lead: 10 mm/s
  w.curPos = 2000;
  w.pioExt = 0x4;   // extra input bit 2
  old.Refresh(w, 0);
  EXPECT_EQ(old.grid(kGridIn).state[4], MsgText(228));
  EXPECT_EQ(old.cell(StCell::Pnow).text, QStringLiteral("20.00"));
  EXPECT_EQ(old.cell(StCell::Vnow).text, QStringLiteral("10"));
  // Nothing is drawn before the lead is known.
  CMonitAxisModel early(a);
  // Clears whatever a new model starts with, so the zero mask below speaks for Refresh alone. The
  // snapshot still holds a position, a speed and an input, so only the unknown lead keeps them
  // from being drawn.
  early.ClearDirty();
  w.leadKnown = false;
  early.Refresh(w, 0);
  EXPECT_EQ(early.dirtyMask(), 0u);
}

}  // namespace
}  // namespace tavi
