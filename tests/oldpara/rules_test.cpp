// The old-protocol parameter editor's rules without widgets: the three
// number forms of the system view, the user view's limits and its
// conversion into raw parameters, and which controllers take a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/ErrCodes.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "parameter/OldParaRules.h"
#include "parameter/ParaDefTbl.h"

namespace tavi {
namespace {

// The codes for an entry below its lower limit and above its upper one. Entries that are no valid
// value at all give kErrInputData instead.
constexpr int kBelow = 0x104, kAbove = 0x105;

TEST(OldSysForms, EntriesAreTakenOnlyAsTheFormPrintsThem) {
  struct Case {
    int form;
    const char* text;
    int rc;
    uint32_t value;
  } const cases[] = {
      {kOldSysUnsigned, "4294967295", 0, 0xFFFFFFFFu},
      {kOldSysUnsigned, "2147483648", 0, 0x80000000u},
      {kOldSysUnsigned, "0", 0, 0},
      {kOldSysUnsigned, "-1", kErrInputData, 0},
      {kOldSysUnsigned, "4294967296", kErrInputData, 0},
      {kOldSysUnsigned, "+7", kErrInputData, 0},
      {kOldSysSigned, "-2147483648", 0, 0x80000000u},
      {kOldSysSigned, "2147483647", 0, 0x7FFFFFFFu},
      {kOldSysSigned, "-12", 0, uint32_t(-12)},
      {kOldSysSigned, "+5", kErrInputData, 0},
      {kOldSysSigned, "007", kErrInputData, 0},
      {kOldSysSigned, "-0", kErrInputData, 0},
      {kOldSysSigned, "2147483648", kErrInputData, 0},
      {kOldSysSigned, "", kErrInputData, 0},
      {kOldSysSigned, " 5", kErrInputData, 0},
      {kOldSysHex, "FFFFFFFF", 0, 0xFFFFFFFFu},
      {kOldSysHex, "ab", 0, 0xABu},
      {kOldSysHex, "123456789", kErrInputData, 0},
      {kOldSysHex, "1G", kErrInputData, 0},
  };
  for (const Case& c : cases) {
    // A marker value: a refused text must leave the caller's variable untouched, so 5A5A has to be
    // there still.
    int32_t v = 0x5A5A;
    EXPECT_EQ(OldSysTextToVal(c.form, QString::fromLatin1(c.text), &v), c.rc) << c.form << " " << c.text;
    EXPECT_EQ(uint32_t(v), c.rc == 0 ? c.value : 0x5A5Au) << c.form << " " << c.text;
  }
}

TEST(OldSysForms, WhatIsPrintedReadsBackExactly) {
  // Both ends of the 32-bit range are included, where a conversion through a signed type would
  // most easily go wrong.
  const int32_t values[] = {0, 1, -1, 300, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  for (int form : {kOldSysSigned, kOldSysUnsigned, kOldSysHex})
    for (int32_t v : values) {
      int32_t back = 0;
      ASSERT_EQ(OldSysTextToVal(form, OldSysValText(form, v), &back), 0) << form << " " << v;
      EXPECT_EQ(back, v);
    }
  // The hexadecimal form pads to eight digits, although shorter entries such as "ab" are accepted.
  EXPECT_EQ(OldSysValText(kOldSysHex, 0x12AB), QStringLiteral("000012AB"));
  EXPECT_EQ(OldSysValText(kOldSysUnsigned, -1), QStringLiteral("4294967295"));
}

// The raw parameters of a model-row-3 controller as the simulator starts
// (10 mm lead, 800 pulses, 3000 rpm), and their user values.
struct Axis {
  int32_t raw[kQntRawPara] = {};
  int32_t user[kQntParaDspVal] = {};
  explicit Axis(int model = 3, int32_t raw6 = 0) {
    // Every word first gets a value of its own, so one that the conversion moves or overwrites by
    // mistake is noticed. The words with a meaning in these tests are set afterwards.
    for (int i = 0; i < kQntRawPara; ++i) raw[i] = 0x1000 + i;
    raw[2] = 24000, raw[3] = 0, raw[4] = 24000, raw[5] = 0, raw[6] = raw6, raw[7] = 0, raw[8] = 0;
    raw[9] = BaudToCode(9600), raw[12] = 0, raw[13] = 8, raw[14] = 3000, raw[15] = 177, raw[16] = 0x80;
    raw[19] = 0, raw[22] = 0, raw[23] = 6, raw[25] = 0x60, raw[27] = 100, raw[28] = -100, raw[32] = 40;
    raw[36] = 500, raw[42] = 800, raw[43] = 15000, raw[47] = 0;
    // The user values are derived in the shared file slot, in this order: model, raw words,
    // derivation. Building a second Axis overwrites the slot, but each object keeps its own
    // copies.
    SetAxisModel(kAxisFile, model);
    for (int i = 0; i < kQntRawPara; ++i) SetRawPara(kAxisFile, i, raw[i]);
    DeriveAsciiParaVals(kAxisFile);
    for (int i = 0; i < kQntParaDspVal; ++i) user[i] = GetParaDspVal(kAxisFile, i);
  }
};

TEST(UserToRaw, HomeDirectionFlipsOnlyBitZeroOfRawSix) {
  for (int model : {1, 2, 3}) {
    Axis a(model, 0x0D70);
    int32_t before[kQntRawPara];
    std::copy(std::begin(a.raw), std::end(a.raw), before);
    // This first conversion sets the baseline. Any rounding it causes is then in both arrays, and
    // the second pass can differ only through the direction.
    UserToRawPara(model, a.user, false, a.raw);
    a.user[4] = 1;  // No. 5
    int32_t after[kQntRawPara];
    std::copy(std::begin(a.raw), std::end(a.raw), after);
    UserToRawPara(model, a.user, false, after);
    EXPECT_EQ(after[6], a.raw[6] ^ 1) << model;
    // Only bit 0 holds the direction; the other bits of this word must come through the conversion
    // as they were.
    EXPECT_EQ(a.raw[6] & ~1, before[6] & ~1) << model;
    for (int i = 0; i < kQntRawPara; ++i) {
      if (i == 6) continue;
      EXPECT_EQ(after[i], a.raw[i]) << model << " raw " << i;
    }
  }
}

TEST(UserToRaw, AReversedAxisStoresItsLimitsSwappedAndNegated) {
  Axis a;
  // Positions are in hundredths of a millimetre: 10000 is 100.00 mm, times 80 pulses makes 8000.
  a.user[0] = 10000;   // No. 1 zone 1 +: 100.00 mm
  a.user[1] = -500;    // No. 2 zone 1 -
  a.user[2] = 30000;   // No. 3 soft limit +
  a.user[3] = 0;       // No. 4 soft limit -
  a.user[22] = 2000;   // No. 23 zone 2 +
  a.user[23] = -1000;  // No. 24 zone 2 -
  a.user[4] = 1;       // reversed
  int32_t mirrored[kQntRawPara];
  std::copy(std::begin(a.raw), std::end(a.raw), mirrored);
  UserToRawPara(3, a.user, true, mirrored);
  // 10 mm a turn, 800 pulses a turn: 80 pulses a millimetre.
  EXPECT_EQ(mirrored[5], -8000);
  // Turned round, the lower limit becomes the upper one: -500 is -5.00 mm or -400 pulses, which is
  // negated to 400 and goes into the word of the plus side. Without the swap the plus limit would
  // lie below the minus limit.
  EXPECT_EQ(mirrored[4], 400);
  EXPECT_EQ(mirrored[3], -24000);
  EXPECT_EQ(mirrored[2], 0);
  EXPECT_EQ(mirrored[28], -1600);
  EXPECT_EQ(mirrored[27], 800);
  // Shown as the controller counts (no mirroring), or a forward axis.
  for (bool mirror : {false, true}) {
    int32_t plain[kQntRawPara];
    std::copy(std::begin(a.raw), std::end(a.raw), plain);
    a.user[4] = mirror ? 0 : 1;
    UserToRawPara(3, a.user, mirror, plain);
    EXPECT_EQ(plain[4], 8000);
    EXPECT_EQ(plain[5], -400);
    EXPECT_EQ(plain[2], 24000);
    EXPECT_EQ(plain[3], 0);
    EXPECT_EQ(plain[27], 1600);
    EXPECT_EQ(plain[28], -800);
  }
}

TEST(UserToRaw, TheSmallestSpeedNeverBecomesZero) {
  Axis a;
  // Runs through 64 values of word 23 with the smallest entries, so no scaling that depends on it
  // may round a speed, an acceleration or the band down to zero.
  for (int code = 0; code < 64; ++code) {
    a.raw[23] = code;
    a.user[7] = 1;   // No. 8 speed 1 mm/s
    a.user[25] = 1;  // No. 26 jog speed
    a.user[8] = 1;   // No. 9 acceleration 0.01 G
    a.user[9] = 1;   // No. 10 band 0.01 mm
    UserToRawPara(3, a.user, false, a.raw);
    EXPECT_GE(a.raw[14], 1) << code;
    EXPECT_GE(a.raw[36], 1) << code;
    EXPECT_GE(a.raw[15], 1) << code;
    EXPECT_GE(a.raw[13], 1) << code;
  }
}

TEST(UserToRaw, ReadValuesGoBackToTheSameRawWords) {
  Axis a;
  int32_t back[kQntRawPara];
  std::copy(std::begin(a.raw), std::end(a.raw), back);
  UserToRawPara(3, a.user, false, back);
  // Only the words listed here are held to an exact round trip.
  for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 18, 19, 21, 22, 27, 28, 32, 47}) {
    EXPECT_EQ(back[i], a.raw[i]) << i;
  }
  // An unknown serial rate is stored as the controller's "unknown" code.
  a.user[15] = 12345;
  UserToRawPara(3, a.user, false, back);
  EXPECT_EQ(back[9], 0x800);
}

TEST(UserLimits, FollowTheLeadTheEncoderAndTheMotor) {
  Axis a;
  SOldParaCtx ctx;
  ctx.Model = 3;
  // The context points at the words and does not copy them, so the Axis has to outlive it.
  ctx.Raw = a.raw;
  struct Case {
    int no;
    int32_t value;
    bool limited;
    int rc;
  } const cases[] = {
      {8, 100, false, 0},    {8, 500, false, 0},   {8, 501, false, kAbove},  // 3000 rpm at 10 mm: 500 mm/s
      {8, 0, false, kBelow}, {26, 501, false, kAbove},
      {9, 0, false, kBelow}, {9, 30, false, 0},
      {16, 38400, false, 0}, {16, 12345, false, kErrInputData},
      {25, 5, false, 0},     {25, 5, true, kAbove}, {25, 4, true, 0},
      {1, 1000000, false, kAbove},
  };
  for (const Case& c : cases) {
    // With the limit on, the highest PIO pattern of row 3 drops to 4: pattern 5 passes in one case
    // and is refused in the next.
    ctx.PioPatternLimited = c.limited;
    const int rc = OldParaLimitChk(false, ParaDefOf(3, c.no), c.no, c.value, ctx);
    EXPECT_EQ(rc, c.rc) << "No. " << c.no << " = " << c.value;
  }
  // One pulse is 0.0125 mm: the band is at least 0.02 mm.
  EXPECT_EQ(OldParaLimitChk(false, ParaDefOf(3, 10), 10, 2, ctx), 0);
  EXPECT_EQ(OldParaLimitChk(false, ParaDefOf(3, 10), 10, 1, ctx), kBelow);
  ctx.Model = 4;
  ctx.PioPatternLimited = true;
  // The definition is still that of row 3. The refusal of pattern 1 therefore comes from the model
  // in the context, which is stricter than row 3 with its 4.
  EXPECT_EQ(OldParaLimitChk(false, ParaDefOf(3, 25), 25, 1, ctx), kAbove);
}

TEST(OldParaFiles, WhichControllersTakeAFile) {
  struct Case {
    int axisRow, fileRow;
    bool fits;
  } const cases[] = {
      {3, 3, true},  {5, 3, true},  {6, 3, true},  {9, 3, true},  {15, 3, true}, {5, 4, false},
      {7, 4, true},  {10, 4, true}, {16, 4, true}, {7, 3, false}, {0, 0, true},  {1, 2, false},
      {8, 3, false}, {8, 8, true},
  };
  // The rows are not simply compared: a row 3 file suits rows 5, 6, 9 and 15 but not 7 or 8, and a
  // row 4 file suits 7, 10 and 16. Neighbouring rows such as 1 and 2 do not fit each other.
  for (const Case& c : cases) EXPECT_EQ(OldParaFileFits(c.axisRow, c.fileRow), c.fits) << c.axisRow << "/" << c.fileRow;
}

}  // namespace
}  // namespace tavi
