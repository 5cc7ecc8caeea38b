// The per-tick alarm evaluation of old-protocol and register axes.
#include "alarm/ChkErrAxis.h"
#include "alarm/ErrDef.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "tests/alarm/AlarmTestUtil.h"

namespace tavi::test {
namespace {

// ---- Shared by both protocols ------------------------------------------------------

class ChkErrBoth : public AlarmTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    if (GetParam() == 0) {
      SetAxisModel(kAxis, kModelAscii);
    } else {
      ASSERT_EQ(InstallMap(kAxis, TypicalMap()), 0);
      SetAxisModel(kAxis, kModelReg);
    }
    SetAxisCnct(kAxis, 1);
  }
  void SetControllerCode(int code) {
    if (GetParam() == 0)
      SetAlmCode(kAxis, code);
    else
      SetItemVal(kAxis, mi::ALMC, static_cast<uint16_t>(code));
  }
  void Tick() {
    if (GetParam() == 0)
      ChkErrAxisAscii(kAxis);
    else
      ChkErrAxisModbus(kAxis);
  }
  static constexpr int kAxis = 2;
};

TEST_P(ChkErrBoth, ControllerAlarmIsPostedOncePerOccurrence) {
  SetControllerCode(0x0C9);
  Tick();
  EXPECT_EQ(TakePend(kAxis), 0x0C9);
  EXPECT_TRUE(IsAlmOccurred(kAxis));
  EXPECT_EQ(GetLastAlmCode(kAxis), 0x0C9);
  SetAlmOccurred(kAxis, 0);
  Tick();  // still present
  EXPECT_EQ(TakePend(kAxis), 0);
  EXPECT_FALSE(IsAlmOccurred(kAxis));

  SetControllerCode(0);
  Tick();
  EXPECT_EQ(TakePend(kAxis), 0);
  EXPECT_EQ(GetLastAlmCode(kAxis), 0);
  EXPECT_FALSE(IsAlmOccurred(kAxis));

  SetControllerCode(0x0C9);  // back again
  Tick();
  EXPECT_EQ(TakePend(kAxis), 0x0C9);
}

TEST_P(ChkErrBoth, ErrorReplyIsPostedOnce) {
  SetErrRplyCode(kAxis, 0x073);
  SetErrRplyRcvd(kAxis, 1);
  Tick();
  Tick();
  EXPECT_EQ(TakePend(kAxis), 0x073);
  EXPECT_FALSE(IsErrRplyRcvd(kAxis));
  EXPECT_TRUE(IsAlmOccurred(kAxis));
  Tick();
  EXPECT_EQ(TakePend(kAxis), 0);
}

TEST_P(ChkErrBoth, AxisOutsideTheRangeIsRefused) {
  EXPECT_EQ(ChkErrAxisAscii(-1), -1);
  EXPECT_EQ(ChkErrAxisAscii(16), -1);
  EXPECT_EQ(ChkErrAxisModbus(16), -1);
}

INSTANTIATE_TEST_SUITE_P(Protocols, ChkErrBoth, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Ascii" : "Modbus"; });

// ---- Old protocol --------------------------------------------------------------------

class ChkErrAscii : public AlarmTest {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    EnvSetting.Prt = 0;
    SetAxisCnct(kAxis, 1);
    SetPntEditOpen(kAxis, 1);
    SetPcMotionActive(kAxis, 1);
  }
  static constexpr int kAxis = 1;
};

TEST_F(ChkErrAscii, MemoryCommandErrorReplyIsPostedOnce) {
  SetPntEditOpen(kAxis, 0);  // no PIO events to overwrite it
  SetErrRplyCode(kAxis, 0x08);
  SetMemErrRplyRcvd(kAxis, 1);
  ChkErrAxisAscii(kAxis);
  ChkErrAxisAscii(kAxis);
  EXPECT_EQ(TakePend(kAxis), 0x08);
  EXPECT_FALSE(IsMemErrRplyRcvd(kAxis));
  EXPECT_TRUE(IsAlmOccurred(kAxis));
}

TEST_F(ChkErrAscii, PioInputsDuringAPcMotion) {
  // Model row 3 decodes its PIO by pattern (raw parameter 22): pattern 1
  // start = input bit 4, home = input bit 5, pause = extension bit 3;
  // pattern 4 jog = extension bits 0 and 3.
  constexpr int kStart = 1 << 4, kHome = 1 << 5, kStp = 1 << 3, kJog = 1 << 0;
  struct {
    int pattern;
    int32_t mask, in, ext;
    int expect;
  } const cases[] = {
      {1, 0, kStart, kStp, kAlmPioStart},
      {1, 0x10, kStart, kStp, 0},                  // start masked by parameter 8 bit 4
      {1, 0, kHome, kStp, kAlmPioHome},
      {1, 0x100, kHome, kStp, 0},                  // home masked by bit 8
      {1, 0, kStart | kHome, kStp, kAlmPioStart},  // the first that applies
      {1, 0, 0, 0, kAlmPioStp},                    // pause input off
      {1, 0x80, 0, 0, 0},                          // pause masked by bit 7
      {1, 0, 0, kStp, 0},
      {4, 0, 0, kJog | kStp, kAlmPioJog},
      {4, 0x190, 0, kJog | kStp, kAlmPioJog},      // jog has no mask
  };
  SetAxisModel(kAxis, 3);
  for (const auto& c : cases) {
    SetRawPara(kAxis, 22, c.pattern);
    SetRawPara(kAxis, 8, c.mask);
    SetPioInptBits(kAxis, c.in);
    SetPioExtBits(kAxis, c.ext);
    SetAlmOccurred(kAxis, 0);
    ChkErrAxisAscii(kAxis);
    EXPECT_EQ(TakePend(kAxis), c.expect) << c.pattern << " " << c.mask << " " << c.in << " " << c.ext;
    EXPECT_EQ(IsAlmOccurred(kAxis) != 0, c.expect != 0);
  }
}

TEST_F(ChkErrAscii, PioInputsNeedTheEditorAndAPcMotion) {
  SetAxisModel(kAxis, 3);
  SetRawPara(kAxis, 22, 1);
  SetPioInptBits(kAxis, 1 << 4);  // start on
  SetPioExtBits(kAxis, 1 << 3);
  SetPcMotionActive(kAxis, 0);
  ChkErrAxisAscii(kAxis);
  EXPECT_EQ(TakePend(kAxis), 0);
  SetPcMotionActive(kAxis, 1);
  SetPntEditOpen(kAxis, 0);
  ChkErrAxisAscii(kAxis);
  EXPECT_EQ(TakePend(kAxis), 0);
  SetPntEditOpen(kAxis, 1);
  SetAxisCnct(kAxis, 0);
  ChkErrAxisAscii(kAxis);
  EXPECT_EQ(TakePend(kAxis), 0);
  EXPECT_FALSE(IsAlmOccurred(kAxis));
}

class SoftLimit : public ChkErrAscii {
 protected:
  void SetUp() override {
    ChkErrAscii::SetUp();
    SetAxisModel(kAxis, kModelAscii);
    SetRawPara(kAxis, 8, 0x190);  // no PIO events
    SetAxisLead(kAxis, 100);      // 10 mm
    SetEncPls(kAxis, 1000);       // 1 pulse = 0.01 mm
    SetDirSign(kAxis, 1);
    SetRplyStat(kAxis, 0x08);     // home complete
    SetParaDspVal(kAxis, 2, 1000);
    SetParaDspVal(kAxis, 3, -1000);
  }
  int TickAt(uint32_t t, int32_t pos) {
    SetRawPos(kAxis, pos);
    ChkErrAxisAsciiAt(kAxis, t);
    return TakePend(kAxis);
  }
  static constexpr uint32_t kT0 = 0xFFFFFF00u;  // across the counter's wrap
};

TEST_F(SoftLimit, OutsideIsPostedAfterHalfASecondAndOnEveryTickAfter) {
  EXPECT_EQ(TickAt(kT0, 1010), 0);
  EXPECT_EQ(SoftLmtWatch[kAxis].Active, 1);
  EXPECT_EQ(SoftLmtWatch[kAxis].Margin, 5);
  EXPECT_EQ(TickAt(kT0 + 500, 1010), 0);
  EXPECT_FALSE(IsAlmOccurred(kAxis));
  EXPECT_EQ(TickAt(kT0 + 501, 1010), kAlmSoftLimit);
  EXPECT_TRUE(IsAlmOccurred(kAxis));
  EXPECT_EQ(TickAt(kT0 + 581, 1009), kAlmSoftLimit);  // back by less than the margin
  EXPECT_EQ(TickAt(kT0 + 661, 1005), 0);              // back by the margin: watch ends
  EXPECT_EQ(SoftLmtWatch[kAxis].Active, 0);
}

TEST_F(SoftLimit, MinusSideAndTheEndsOfTheWatch) {
  EXPECT_EQ(TickAt(kT0, -1020), 0);
  EXPECT_EQ(TickAt(kT0 + 600, -1020), kAlmSoftLimit);
  EXPECT_EQ(TickAt(kT0 + 700, -1015), 0);  // moving back in on the minus side
  EXPECT_EQ(SoftLmtWatch[kAxis].Active, 0);

  EXPECT_EQ(TickAt(kT0, 1010), 0);
  EXPECT_EQ(TickAt(kT0 + 100, 1000), 0);  // inside again (the limit itself counts as inside)
  EXPECT_EQ(SoftLmtWatch[kAxis].Active, 0);

  EXPECT_EQ(TickAt(kT0, 1010), 0);
  SetRplyStat(kAxis, 0);  // home complete lost
  EXPECT_EQ(TickAt(kT0 + 600, 1010), 0);
  EXPECT_EQ(SoftLmtWatch[kAxis].Active, 0);

  SetRplyStat(kAxis, 0x08);
  EXPECT_EQ(TickAt(kT0, 1010), 0);
  SetPcMotionActive(kAxis, 0);  // motion ended
  EXPECT_EQ(TickAt(kT0 + 600, 1010), 0);
  EXPECT_EQ(SoftLmtWatch[kAxis].Active, 0);
}

TEST_F(SoftLimit, MarginIsFiveEncoderPulsesRounded) {
  struct {
    int32_t leadTenth, enc, margin;
  } const cases[] = {
      {100, 1000, 5},
      {100, 0, 6},  // 800 pulses when the axis reports none: 6.25
      {3, 100, 2},  // 1.5 rounds away from zero
  };
  for (const auto& c : cases) {
    ClearSoftLmtWatch();
    SetAxisLead(kAxis, c.leadTenth);
    SetEncPls(kAxis, c.enc);
    SetRawPos(kAxis, 1 << 24);  // far outside whatever the scale
    ChkErrAxisAsciiAt(kAxis, 0);
    EXPECT_EQ(SoftLmtWatch[kAxis].Margin, c.margin) << c.leadTenth << " " << c.enc;
  }
}

// ---- Register controllers ------------------------------------------------------------

class ChkErrModbus : public AlarmTest {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    Install(TypicalMap());
  }
  void Install(const std::vector<AreaRep>& map) {
    ClearAxisData(kAxis);
    ASSERT_EQ(InstallMap(kAxis, map), 0);
    SetAxisModel(kAxis, kModelReg);
    SetAxisCnct(kAxis, 1);
    SetPntEditOpen(kAxis, 1);
    SetPcMotionActive(kAxis, 1);
    SetItemVal(kAxis, mi::DSSE, 1 << 8);  // MANU teach mode
  }
  void SetPress() { SetItemLong(kAxis, mi::SUP2, 1 << 20); }
  void SetCtl(uint16_t drg1, uint16_t drg2, uint16_t drge) {
    SetItemVal(kAxis, mi::DRG1, drg1);
    SetItemVal(kAxis, MapItemRef{10, 1}, drg2);
    SetItemVal(kAxis, mi::DRGE, drge);
  }
  // Ticks once; the posted code and whether the alarm-occurred flag rose.
  std::pair<int, bool> Tick() {
    SetAlmOccurred(kAxis, 0);
    ChkErrAxisModbus(kAxis);
    const bool flag = IsAlmOccurred(kAxis) != 0;
    return {TakePend(kAxis), flag};
  }
  static constexpr int kAxis = 3;
};

TEST_F(ChkErrModbus, NewAlarmFlagByAxisKind) {
  struct {
    int model;
    bool press;
    int code;
    bool flag;
  } const cases[] = {
      {kModelReg, false, 0x0C9, true}, {kModelReg, false, 0x040, true},
      {kModelQv, false, 0x0C9, true},  {kModelQv, false, 0x040, false},  // QV: warnings keep moving
      {kModelReg, true, 0x040, true},  {kModelReg, true, 0x0C9, false},  // press: only warnings stop
  };
  for (const auto& c : cases) {
    Install(TypicalMap());
    SetPntEditOpen(kAxis, 0);  // only the controller code
    SetAxisModel(kAxis, c.model);
    if (c.press) SetPress();
    SetItemVal(kAxis, mi::ALMC, static_cast<uint16_t>(c.code));
    EXPECT_EQ(Tick(), std::make_pair(c.code, c.flag)) << c.model << " " << c.press << " " << std::hex << c.code;
  }
}

TEST_F(ChkErrModbus, BatteryWarningIsShownOncePerOccurrence) {
  SetPntEditOpen(kAxis, 0);
  SetItemLong(kAxis, mi::STAT, static_cast<int32_t>(0x80000000u));
  ChkErrAxisModbus(kAxis);  // DSS1 bit 9 still clear
  EXPECT_TRUE(ui.texts.empty());
  SetItemVal(kAxis, mi::DSS1, 1 << 9);
  ChkErrAxisModbus(kAxis);
  ChkErrAxisModbus(kAxis);
  ASSERT_EQ(ui.texts.size(), 1u);
  EXPECT_EQ(ui.texts[0], Q(u"ABSﾊﾞｯﾃﾘ電圧低下しています。(軸No.3)"));
  EXPECT_TRUE(IsAbsBattWarnShown(kAxis));
  EXPECT_EQ(TakePend(kAxis), 0);  // shown at once, not posted

  SetItemVal(kAxis, mi::DSS1, 0);
  ChkErrAxisModbus(kAxis);
  EXPECT_FALSE(IsAbsBattWarnShown(kAxis));
  SetItemVal(kAxis, mi::DSS1, 1 << 9);
  ChkErrAxisModbus(kAxis);
  EXPECT_EQ(ui.texts.size(), 2u);
}

TEST_F(ChkErrModbus, ControlWordsDecideWhenTheMapHasInputFunctions) {
  struct {
    uint16_t drg1, drg2, drge;
    int expect;
  } const cases[] = {
      {1 << 3, 0, 0, kAlmPioStart}, {0, 1 << 0, 0, kAlmPioStart}, {0, 1 << 3, 0, kAlmPioStart},
      {1 << 4, 0, 0, kAlmPioHome},  {0, 1 << 8, 0, kAlmPioJog},   {0, 1 << 9, 0, kAlmPioJog},
      {1 << 5, 0, 0, kAlmPioStp},   {0, 0, 1 << 11, kAlmPioStart},
      {(1 << 4) | (1 << 5), 1 << 8, 0, kAlmPioHome},  // the first that applies
      {0, 1 << 4, 0, 0},            // other bits: no event, teach mode holds
  };
  for (const auto& c : cases) {
    SetCtl(c.drg1, c.drg2, c.drge);
    EXPECT_EQ(Tick(), std::make_pair(c.expect, c.expect != 0)) << c.drg1 << " " << c.drg2 << " " << c.drge;
  }
}

TEST_F(ChkErrModbus, InputsDecideWithoutInputFunctions) {
  std::vector<AreaRep> map = TypicalMap();
  std::erase_if(map, [](const AreaRep& r) { return r.region == 15; });
  // Model row 5 with I/O pattern 4: start DIPM bit 6 unless DOPM bit 4,
  // home DIPM bit 7, jog DOPM bit 4 with DIPM bit 5 or 9, pause DIPM bit 5
  // (on while DOPM bit 4).
  struct {
    int32_t fpio;
    uint16_t dipm, dopm;
    int expect;
  } const cases[] = {
      {0, (1 << 6) | (1 << 5), 0, kAlmPioStart},
      {0x10, (1 << 6) | (1 << 5), 0, 0},              // start masked by FPIO bit 4
      {0, (1 << 7) | (1 << 5), 0, kAlmPioHome},
      {0x100, (1 << 7) | (1 << 5), 0, 0},             // home masked by bit 8
      {0x190, 1 << 5, 1 << 4, kAlmPioJog},            // jog has no mask
      {0, 0, 0, kAlmPioStp},
      {0x80, 0, 0, 0},                                // pause masked by bit 7
  };
  for (const auto& c : cases) {
    Install(map);
    SetAxisModel(kAxis, 5);
    SetItemLong(kAxis, mi::IOPN, 4);
    SetItemLong(kAxis, mi::FPIO, c.fpio);
    SetItemVal(kAxis, mi::DIPM, c.dipm);
    SetItemVal(kAxis, mi::DOPM, c.dopm);
    EXPECT_EQ(Tick(), std::make_pair(c.expect, c.expect != 0)) << c.fpio << " " << c.dipm << " " << c.dopm;
  }
}

TEST_F(ChkErrModbus, OperationOutsideTeachMode) {
  struct {
    int model;
    uint16_t dsse;
    int expect;
    bool flag;
  } const cases[] = {
      {kModelReg, 0, kAlmNotTeachMode, true},
      {kModelReg, 1 << 8, 0, false},    // teach mode
      {kModelReg, 1 << 15, 0, true},    // emergency stop: flag only
      {kModelReg, 1 << 14, 0, true},
      {5, 0, 0, false},                 // rows 5 and 7 never
      {7, 0, 0, false},
  };
  for (const auto& c : cases) {
    SetAxisModel(kAxis, c.model);
    SetItemVal(kAxis, mi::DSSE, c.dsse);
    EXPECT_EQ(Tick(), std::make_pair(c.expect, c.flag)) << c.model << " " << c.dsse;
  }
}

TEST_F(ChkErrModbus, PressAxisNeedsItsStatusWindow) {
  SetPress();
  SetCtl(1 << 3, 0, 0);
  EXPECT_EQ(Tick(), std::make_pair(0, false));  // editor open, no status window
  SetItemVal(kAxis, mi::DSSE, 0);
  EXPECT_EQ(Tick(), std::make_pair(0, false));

  SetAxisMonitOpen(kAxis, 1);
  SetPntEditOpen(kAxis, 0);
  EXPECT_EQ(Tick(), std::make_pair(int{kAlmPioStart}, false));  // PIO events never stop a press axis
  SetCtl(0, 0, 0);
  EXPECT_EQ(Tick(), std::make_pair(int{kAlmNotTeachMode}, true));
}

TEST_F(ChkErrModbus, QvAxisWithAWarningKeepsMoving) {
  SetAxisModel(kAxis, kModelQv);
  SetItemVal(kAxis, mi::ALMC, 0x040);
  EXPECT_EQ(Tick(), std::make_pair(0x040, false));  // the warning itself
  SetCtl(1 << 3, 0, 0);
  EXPECT_EQ(Tick(), std::make_pair(int{kAlmPioStart}, false));
  SetCtl(0, 0, 0);
  SetItemVal(kAxis, mi::DSSE, 0);
  EXPECT_EQ(Tick(), std::make_pair(int{kAlmNotTeachMode}, false));

  SetItemVal(kAxis, mi::ALMC, 0);
  EXPECT_EQ(Tick(), std::make_pair(int{kAlmNotTeachMode}, true));
}

TEST_F(ChkErrModbus, NothingMoreWithoutAPcMotion) {
  SetCtl(1 << 3, 0, 0);
  SetPcMotionActive(kAxis, 0);
  EXPECT_EQ(Tick(), std::make_pair(0, false));
  SetPcMotionActive(kAxis, 1);
  SetPntEditOpen(kAxis, 0);
  EXPECT_EQ(Tick(), std::make_pair(0, false));
}

}  // namespace
}  // namespace tavi::test
