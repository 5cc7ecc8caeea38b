// The rules of a position table: live limits of both protocols, the check
// of one entered cell, the recommended ranges, a row to its record and back,
// the defaults of a new row and the range text.
#include <gtest/gtest.h>

#include <functional>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/RegMap.h"
#include "position/PntCols.h"
#include "position/PntTable.h"
#include "tests/position/PntTestUtil.h"

namespace tavi {
namespace {

using test::SFakeAxis;

// Most tests follow one path: prepare a fake axis, build a table on it, write cell texts, then
// call one rule and compare its return code, the cell or the record. The axis has to be prepared
// first, because the tests read the column limits as soon as the table exists. Tables built
// without an axis cover the file case, where limits and defaults cannot come from a device.
class PntRules : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetPntSettings(); }
  // Tests here write the global EnvSetting.Prt and EnvSetting.Flg0, so the reset also runs
  // afterwards to keep those values from reaching tests of other fixtures.
  void TearDown() override { test::ResetPntSettings(); }
};

// ---- Column table and views ----------------------------------------------------------------------

TEST_F(PntRules, ViewOrdersOfBothSets) {
  // Set 0 is the short column set and set 1 the extended one; full selects the wide view. Column
  // 11 appears only in the short set's full view, and the extended full view skips it.
  struct Case {
    int set;
    bool full;
    std::vector<int> order;
  } cases[] = {
      {0, false, {1, 2, 3, 16}},
      {0, true, {1, 2, 3, 5, 7, 11, 12, 16}},
      {1, false, {1, 2, 3, 4, 16}},
      {1, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PntViewOrder(PntGridColTbl[c.set], c.full), c.order) << c.set << " " << c.full;
  const std::vector<int> o = {1, 2, 3, 16};
  // Stepping wraps at both ends of the view and passes over hidden columns, so the neighbour of 16
  // is 1 and not 17.
  EXPECT_EQ(NextColOf(o, 16), 1);
  EXPECT_EQ(PrevColOf(o, 1), 16);
}

TEST_F(PntRules, HeadersAndThreeDecimalLengths) {
  // The short set and the extended set head the acceleration column with different texts, both
  // with a second line after a newline. The comment column has a single line.
  EXPECT_EQ(PntColHeader(PntGridColTbl[0], 0, kColAcc), MsgText(177) + u'\n' + MsgText(195));
  EXPECT_EQ(PntColHeader(PntGridColTbl[1], 1, kColAcc), MsgText(483) + u'\n' + MsgText(195));
  EXPECT_EQ(PntColHeader(PntGridColTbl[1], 1, kColCmnt), MsgText(182));
  // A copy is changed, so the shared PntGridColTbl keeps its decimals for the tests that follow.
  PntColTbl t = PntGridColTbl;
  SetPosDecimalsCol(&t, 3);
  for (int c : {kColPos, kColBand, kColZoneP, kColZoneM})
    for (int set : {0, 1}) {
      EXPECT_EQ(t[set][c].Decimals, 3);
      // Limits count in units of the last decimal: with 3 decimals 9999999 means 9999.999.
      EXPECT_EQ(t[set][c].Max, 9999999);
      EXPECT_EQ(t[set][c].Min, -9999999);
    }
}

// ---- Live limits ---------------------------------------------------------------------------------

TEST_F(PntRules, RegisterLimitsFromTheAxis) {
  // Min and max are in units of the column's last decimal, and digits counts the places before the
  // point. Soft limits 0..100 mm shrink by 0.15 mm at each end, giving 15..9985 with two decimals
  // and 150..99850 with three. Rotary index mode stops at 359.99, one unit short of a full turn.
  struct Case {
    const char* name;
    std::function<void(SFakeAxis&)> setup;
    int colSet;
    int col;
    int32_t min, max;
    int digits;
    bool readOnly;
  } cases[] = {
      {"soft limits 0..100 mm", [](SFakeAxis&) {}, 1, kColPos, 15, 9985, 4, false},
      {"soft limits, 3 decimals", [](SFakeAxis& s) { s.posDecimals = 3; }, 1, kColPos, 150, 99850, 4, false},
      {"rotary index mode", [](SFakeAxis& s) { s.rotIdx = true; }, 1, kColPos, 0, 35999, 4, false},
      {"rotary index mode, 3 decimals",
       [](SFakeAxis& s) {
         s.rotIdx = true;
         s.posDecimals = 3;
       },
       1, kColPos, 0, 359999, 4, false},
      {"rotary index mode has no push", [](SFakeAxis& s) { s.rotIdx = true; }, 1, kColPush, 0, 0, 2, false},
      {"speed with 2 decimals", [](SFakeAxis&) {}, 1, kColVel, 1, 999999, 4, false},
      {"speed whole mm/s", [](SFakeAxis&) {}, 0, kColVel, 1, 9999, 4, false},
      {"acceleration of the short set is the smaller",
       [](SFakeAxis& s) { s.Set(mi::MAXD, 80); }, 0, kColAcc, 1, 80, 1, false},
      {"deceleration", [](SFakeAxis& s) { s.Set(mi::MAXD, 80); }, 1, kColDcl, 1, 80, 1, false},
      {"short set has no deceleration", [](SFakeAxis&) {}, 0, kColDcl, 0, 0, 1, false},
      {"push from DPOW without MXPP",
       [](SFakeAxis& s) {
         // With item {6, 8} gone, the push limit is derived from DPOW as a share of 255: 102 * 100
         // / 255 = 40.
         s.items.erase({6, 8});
         s.Set(mi::DPOW, 102);
       },
       1, kColPush, 0, 40, 2, false},
      {"push from DPOW at most 70",
       [](SFakeAxis& s) {
         s.items.erase({6, 8});
         // 255 would give 100 percent by the same formula, but the result is capped at 70.
         s.Set(mi::DPOW, 255);
       },
       1, kColPush, 0, 70, 2, false},
      {"no push without SUPT bit 11", [](SFakeAxis& s) { s.Set(mi::SUPT, 0); }, 1, kColPush, 0, 0, 2, false},
      {"threshold follows push", [](SFakeAxis&) {}, 1, kColThr, 0, 70, 2, false},
      {"SPIO bits 26-28 allow threshold 100", [](SFakeAxis& s) { s.Set(mi::SPIO, 1u << 27); }, 1, kColThr, 0,
       100, 3, false},
      {"maker mode on a press row allows push 300",
       [](SFakeAxis& s) {
         // This limit needs the model row together with the maker flag in the global settings.
         s.model = 14;
         EnvSetting.Flg0 = kFlg0Maker;
       },
       1, kColPush, 0, 300, 3, false},
      {"band of an axis", [](SFakeAxis&) {}, 1, kColBand, 1, 99999, 4, false},
      {"band, 3 decimals", [](SFakeAxis& s) { s.posDecimals = 3; }, 1, kColBand, 1, 999999, 4, false},
      {"incremental on old firmware", [](SFakeAxis& s) { s.oldFw = true; }, 1, kColInc, 0, 0, 1, false},
      {"position item missing", [](SFakeAxis& s) { s.items.erase({12, 0}); }, 1, kColPos, 15, 9985, 4, true},
      {"flag item missing: acc-only MAX", [](SFakeAxis& s) { s.items.erase({12, 5}); }, 0, kColAccMax, 0, 1, 1,
       true},
      {"flag item missing: incremental", [](SFakeAxis& s) { s.items.erase({12, 5}); }, 1, kColInc, 0, 1, 1, true},
      {"short set: no zones", [](SFakeAxis&) {}, 0, kColZoneP, 0, 0, 4, false},
  };
  // A missing item makes its column read-only but leaves its range in place, as position keeps
  // 15..9985. Old firmware is different: the incremental column stays writable with the range
  // 0..0.
  for (const Case& c : cases) {
    auto s = test::RegisterAxis();
    // Cleared before setup runs, since the maker case sets the flag and it would otherwise stay on
    // for the cases after it.
    EnvSetting.Flg0 = 0;
    c.setup(*s);
    auto t = test::AxisTable(s, c.colSet);
    const SPntColLmt& l = t->InptLmtCol[c.col];
    EXPECT_EQ(l.Min, c.min) << c.name;
    EXPECT_EQ(l.Max, c.max) << c.name;
    EXPECT_EQ(l.Digits, c.digits) << c.name;
    EXPECT_EQ(l.ReadOnly != 0, c.readOnly) << c.name;
  }
}

TEST_F(PntRules, OldProtocolLimitsFromTheRawParameters) {
  EnvSetting.Prt = 0;
  // One pulse is 10 / 800 = 0.0125 mm, which as smallest band goes up to 2 units (0.02 mm). The
  // travel -10..1000 mm less 0.15 mm at each end gives -985..99985; a reversed direction negates
  // and swaps the two ends. Push is raw 17 times the factor over 255: 51 gives 20 with factor 100
  // and 60 with factor 300, and the cap of 70 holds here too.
  struct Case {
    const char* name;
    int model;
    int32_t dirSign;
    int32_t raw17;
    int col;
    int32_t min, max;
  } cases[] = {
      // Lead 10 mm, 800 pulses: raw 2 = 80000 pulses is +1000 mm, raw 3 = -800 is -10 mm.
      {"position", 3, 1, 0, kColPos, -985, 99985},
      {"position, reversed direction", 3, -1, 0, kColPos, -99985, 985},
      {"band: one encoder pulse", 3, 1, 0, kColBand, 2, 99999},
      {"push, factor 100", 3, 1, 51, kColPush, 0, 20},
      {"push, factor 300", 1, 1, 51, kColPush, 0, 60},
      {"push at most 70", 1, 1, 255, kColPush, 0, 70},
  };
  for (const Case& c : cases) {
    auto s = std::make_shared<SFakeAxis>();
    s->model = c.model;
    s->dirSign = c.dirSign;
    s->rawPara[2] = 80000;
    s->rawPara[3] = -800;
    s->rawPara[17] = c.raw17;
    auto t = test::AxisTable(s, 0);
    EXPECT_EQ(t->InptLmtCol[c.col].Min, c.min) << c.name;
    EXPECT_EQ(t->InptLmtCol[c.col].Max, c.max) << c.name;
  }
}

TEST_F(PntRules, FileTableLimitsByModelRow) {
  // Without an axis the limits depend on the model row alone. Row 15 shows that the threshold
  // maximum may exceed the push maximum, and the digit count grows to 3 once the maximum reaches
  // 100. Position has no soft limits to follow and spans the full -9999.99 mm.
  struct Case {
    int row;
    int32_t pushMax, thrMax;
    int thrDigits;
  } cases[] = {{8, 200, 200, 3}, {15, 70, 100, 3}, {10, 70, 70, 2}};
  for (const Case& c : cases) {
    CPntTable t(1, c.row);
    EXPECT_EQ(t.InptLmtCol[kColPush].Max, c.pushMax) << c.row;
    EXPECT_EQ(t.InptLmtCol[kColThr].Max, c.thrMax) << c.row;
    EXPECT_EQ(t.InptLmtCol[kColThr].Digits, c.thrDigits) << c.row;
    EXPECT_EQ(t.InptLmtCol[kColPos].Min, -999999) << c.row;
  }
}

TEST_F(PntRules, LenToUnitsRoundsOrTruncates) {
  auto s = test::RegisterAxis();
  auto t = test::AxisTable(s);
  // 12.345 mm is 1234.5 units. Halves go away from zero, so this gives 1235, and -0.5 units gives
  // -1.
  EXPECT_EQ(t->LenToUnits(12.345), 1235);
  EXPECT_EQ(t->LenToUnits(-0.005), -1);
  // A 3-decimal table whose position column is at 2 decimals for a while
  // (a transfer to an axis with 2) truncates.
  s->posDecimals = 3;
  auto t3 = test::AxisTable(s);
  EXPECT_EQ(t3->LenToUnits(12.345), 12345);
  // Only the column drops to 2 decimals while the table was built with 3, which switches the
  // conversion to cutting. It cuts toward zero for both signs: 1234.5 gives 1234 and -1234.5 gives
  // -1234.
  SetPosDecimalsCol(&t3->GridColTbl, 2);
  t3->UpdateColumnLimits();
  EXPECT_EQ(t3->LenToUnits(12.345), 1234);
  EXPECT_EQ(t3->LenToUnits(-12.345), -1234);
}

// ---- One entered cell ------------------------------------------------------------------------------

struct CellCase {
  const char* name;
  std::function<void(SFakeAxis&)> setup;
  std::vector<std::pair<int, QString>> row;  // other cells of the row
  int col;
  QString text;
  // 0 means accepted. Otherwise it is the code of the refusal: 260 below the minimum, 261 above
  // the maximum, 271 for incremental on old firmware, 290 for other invalid or unsupported values.
  int rc;
  QString after;  // the cell afterwards (empty: not looked at)
};

// Runs each case on a fresh axis and table, so neither items nor cells carry over. The other cells
// of the row are written as plain text first, because the rule for one cell may read its
// neighbours, such as push and band for a position.
void RunCellCases(const std::vector<CellCase>& cases) {
  for (const CellCase& c : cases) {
    auto s = test::RegisterAxis();
    c.setup(*s);
    auto t = test::AxisTable(s);
    for (const auto& [col, text] : c.row) t->SetCell(col, 0, text);
    t->SetCell(c.col, 0, c.text);
    EXPECT_EQ(t->ValidatePositionCell(c.col, 0), c.rc) << c.name;
    // Tests for null and not for empty: {} and QString() skip the comparison, while a literal with
    // no characters would be compared.
    if (!c.after.isNull()) {
      EXPECT_EQ(t->Cell(c.col, 0), c.after) << c.name;
    }
  }
}

// For cases that use the axis just as RegisterAxis delivers it.
auto noSetup = [](SFakeAxis&) {};

TEST_F(PntRules, PositionCells) {
  // A push row must also end inside the limits: 99.00 + 1.00 passes 99.85 and is refused, 99.00 +
  // 0.50 is accepted, and CTLF bit 14 turns this check off. An incremental position is a distance,
  // so it may be negative and is held against the travel span. With LIML at 1000, 95.00 is still
  // under the absolute maximum, so its 261 comes from the span. In rotary index mode an
  // incremental move may reach 360.00 either way, but an absolute position may not.
  RunCellCases({
      {"rounded to the table's decimals", noSetup, {}, kColPos, QStringLiteral("12.345"), 0, QStringLiteral("12.35")},
      {"a half step below zero", noSetup, {}, kColPos, QStringLiteral("-0.005"), 260, QStringLiteral("-0.01")},
      {"lowest", noSetup, {}, kColPos, QStringLiteral("0.15"), 0, QStringLiteral("0.15")},
      {"below the soft limit", noSetup, {}, kColPos, QStringLiteral("0.14"), 260, {}},
      {"highest", noSetup, {}, kColPos, QStringLiteral("99.85"), 0, {}},
      {"above the soft limit", noSetup, {}, kColPos, QStringLiteral("99.86"), 261, {}},
      {"not a number", noSetup, {}, kColPos, QStringLiteral("1x"), 290, {}},
      {"empty is accepted", noSetup, {}, kColPos, QStringLiteral("  "), 0, QString()},
      {"push end beyond the limit",
       noSetup,
       {{kColPush, QStringLiteral("10")}, {kColBand, QStringLiteral("1.00")}},
       kColPos,
       QStringLiteral("99.00"),
       261,
       {}},
      {"push end inside", noSetup, {{kColPush, QStringLiteral("10")}, {kColBand, QStringLiteral("0.50")}}, kColPos,
       QStringLiteral("99.00"), 0, {}},
      {"push end not checked with CTLF bit 14",
       [](SFakeAxis& s) { s.Set(mi::CTLF, 1u << 14); },
       {{kColPush, QStringLiteral("10")}, {kColBand, QStringLiteral("1.00")}},
       kColPos,
       QStringLiteral("99.00"),
       0,
       {}},
      {"band not a number", noSetup, {{kColPush, QStringLiteral("10")}, {kColBand, QStringLiteral("x")}}, kColPos,
       QStringLiteral("9.00"), 290, {}},
      {"incremental: below the minimum",
       [](SFakeAxis& s) { s.Set(mi::LIML, 1000); },
       {{kColInc, QStringLiteral("1")}},
       kColPos,
       QStringLiteral("-10.00"),
       0,
       {}},
      {"incremental: beyond the span",
       [](SFakeAxis& s) { s.Set(mi::LIML, 1000); },
       {{kColInc, QStringLiteral("1")}},
       kColPos,
       QStringLiteral("95.00"),
       261,
       {}},
      {"rotary, incremental 360", [](SFakeAxis& s) { s.rotIdx = true; }, {{kColInc, QStringLiteral("1")}}, kColPos,
       QStringLiteral("-360.00"), 0, {}},
      {"rotary, incremental above 360", [](SFakeAxis& s) { s.rotIdx = true; }, {{kColInc, QStringLiteral("1")}},
       kColPos, QStringLiteral("360.01"), 261, {}},
      {"rotary, absolute 359.99", [](SFakeAxis& s) { s.rotIdx = true; }, {}, kColPos, QStringLiteral("359.99"), 0,
       {}},
      {"rotary, absolute 360", [](SFakeAxis& s) { s.rotIdx = true; }, {}, kColPos, QStringLiteral("360.00"), 261,
       {}},
      {"rotary, absolute negative", [](SFakeAxis& s) { s.rotIdx = true; }, {}, kColPos, QStringLiteral("-0.01"), 260,
       {}},
  });
}

TEST_F(PntRules, BandAndFlagCells) {
  // CTLF bit 14 also takes away the negative band, which otherwise is a valid way to push
  // backwards.
  auto bit14 = [](SFakeAxis& s) { s.Set(mi::CTLF, 1u << 14); };
  // The same push end error gives 290 when the band is entered, but 261 when the position is. It
  // is skipped for an incremental row, whose position is no fixed place. Mode columns separate two
  // refusals: a number outside the column's range gives 261, while one in range that the axis does
  // not support gives 290. A speed too large for 32 bits must be reported as above the maximum,
  // neither wrapped round nor taken as unreadable.
  RunCellCases({
      {"negative band", noSetup, {}, kColBand, QStringLiteral("-0.50"), 0, QStringLiteral("-0.50")},
      {"negative band with CTLF bit 14", bit14, {}, kColBand, QStringLiteral("-0.50"), 290, {}},
      {"zero band", noSetup, {}, kColBand, QStringLiteral("0"), 290, {}},
      {"push end of the band beyond the limit",
       noSetup,
       {{kColPos, QStringLiteral("99.00")}, {kColPush, QStringLiteral("10")}},
       kColBand,
       QStringLiteral("1.00"),
       290,
       {}},
      {"band of an incremental push row",
       noSetup,
       {{kColPos, QStringLiteral("99.00")}, {kColPush, QStringLiteral("10")}, {kColInc, QStringLiteral("1")}},
       kColBand,
       QStringLiteral("1.00"),
       0,
       {}},
      {"acceleration mode 2 supported", noSetup, {}, kColAccMode, QStringLiteral("2"), 0, {}},
      {"acceleration mode 2 not supported", [](SFakeAxis& s) { s.Set(mi::MVPT, 0x03); }, {}, kColAccMode,
       QStringLiteral("2"), 290, {}},
      {"acceleration mode above 3", noSetup, {}, kColAccMode, QStringLiteral("4"), 261, {}},
      {"incremental on old firmware", [](SFakeAxis& s) { s.oldFw = true; }, {}, kColInc, QStringLiteral("1"), 271,
       {}},
      {"absolute on old firmware", [](SFakeAxis& s) { s.oldFw = true; }, {}, kColInc, QStringLiteral("0"), 0, {}},
      {"incremental is 0 or 1", noSetup, {}, kColInc, QStringLiteral("2"), 290, {}},
      {"gain set without gain sets or loads", [](SFakeAxis& s) { s.Set(mi::MVPT, 0x0F); }, {}, kColGain,
       QStringLiteral("1"), 290, {}},
      {"carrier load number",
       [](SFakeAxis& s) {
         s.Set(mi::MVPT, 0x0F);
         // The value 0 is enough to make load number 1 acceptable; the case before, without this
         // call, is refused.
         s.Set(pmi::CLD0, 0);
       },
       {},
       kColGain,
       QStringLiteral("1"),
       0,
       {}},
      {"stop mode not supported", [](SFakeAxis& s) { s.mvptModes = 1; }, {}, kColStop, QStringLiteral("4"), 290, {}},
      {"stop mode above 7", noSetup, {}, kColStop, QStringLiteral("8"), 261, {}},
      {"vibration suppression unsupported", [](SFakeAxis& s) { s.Set(mi::MVPT, 0x0F); }, {}, kColVib,
       QStringLiteral("1"), 290, {}},
      {"speed rewritten with its decimals", noSetup, {}, kColVel, QStringLiteral("12.5"), 0,
       QStringLiteral("12.50")},
      {"speed 0", noSetup, {}, kColVel, QStringLiteral("0"), 260, {}},
      {"a number too large for 32 bits", noSetup, {}, kColVel, QStringLiteral("99999999999"), 261, {}},
  });
}

TEST_F(PntRules, CommentOfThirtyColumns) {
  CPntTable t(0, 3);
  // The width comes to 29 + 2 = 31 columns, one too many. The last character is dropped whole and
  // the result is still 0, so an overlong comment is shortened without an error.
  const QString wide = QString(29, u'a') + QChar(0x3042);  // 29 + one double-width character
  t.SetCell(kColCmnt, 0, wide);
  EXPECT_EQ(t.ValidatePositionCell(kColCmnt, 0), 0);
  EXPECT_EQ(t.Cell(kColCmnt, 0), QString(29, u'a'));
  t.SetCell(kColCmnt, 0, QString(30, u'b'));
  EXPECT_EQ(t.ValidatePositionCell(kColCmnt, 0), 0);
  EXPECT_EQ(t.Cell(kColCmnt, 0), QString(30, u'b'));
}

TEST_F(PntRules, RecommendedRanges) {
  // These are warnings on top of the hard limits. Speed 5.00 is 500 units and lies below MINV
  // 1000, giving 1028. Acceleration 0.60 lies above RACC 50, giving 1029, while 0.50 is exactly on
  // the bound and passes. The band is compared by its size, so -0.10 counts as 10 against MINI 20.
  struct Case {
    const char* name;
    std::function<void(SFakeAxis&)> setup;
    uint32_t flg0;
    int col;
    QString text;
    int rc;
  } cases[] = {
      {"slow speed",
       [](SFakeAxis& s) {
         s.Set(mi::SUP2, 1u << 25);
         s.Set(mi::MINV, 1000);
       },
       0, kColVel, QStringLiteral("5.00"), 1028},
      {"slow speed, warnings off",
       [](SFakeAxis& s) {
         s.Set(mi::SUP2, 1u << 25);
         s.Set(mi::MINV, 1000);
       },
       kFlg0NoInputWarn, kColVel, QStringLiteral("5.00"), 0},
      {"fast acceleration", [](SFakeAxis& s) { s.Set(pmi::RACC, 50); }, 0, kColAcc, QStringLiteral("0.60"), 1029},
      {"fast deceleration", [](SFakeAxis& s) { s.Set(pmi::RACC, 50); }, 0, kColDcl, QStringLiteral("0.60"), 1029},
      {"acceleration within", [](SFakeAxis& s) { s.Set(pmi::RACC, 50); }, 0, kColAcc, QStringLiteral("0.50"), 0},
      {"narrow band, warnings off too",
       [](SFakeAxis& s) {
         s.Set(mi::SUP2, 1u << 24);
         s.Set(mi::ATYP, 1u << 24);
         // Unlike the speed warning, this result is not silenced by kFlg0NoInputWarn.
         s.Set(mi::MINI, 20);
       },
       kFlg0NoInputWarn, kColBand, QStringLiteral("-0.10"), 260},
  };
  for (const Case& c : cases) {
    auto s = test::RegisterAxis();
    c.setup(*s);
    EnvSetting.Flg0 = c.flg0;
    auto t = test::AxisTable(s);
    t->SetCell(c.col, 0, c.text);
    EXPECT_EQ(t->ChkRecmdRange(c.col, 0), c.rc) << c.name;
  }
  // A file table has no axis to recommend anything, so even a speed of 0.01 passes.
  CPntTable file(1, 8);
  file.SetCell(kColVel, 0, QStringLiteral("0.01"));
  EXPECT_EQ(file.ChkRecmdRange(kColVel, 0), 0);
}

TEST_F(PntRules, CommitAsksRefusesAndFillsANewRow) {
  auto s = test::RegisterAxis();
  s->Set(pmi::RACC, 50);
  auto t = test::AxisTable(s);
  test::CRecordAsk ask;

  // A refused entry is reported with the axis and the old text returns.
  QString org = QStringLiteral("1.00");
  t->SetCell(kColPos, 0, QStringLiteral("200"));
  EXPECT_EQ(t->CommitPosCell(kColPos, 0, &org, ask), -1);
  EXPECT_EQ(ask.Errs(), std::vector<int>{261});
  EXPECT_EQ(ask.asked.back().axis, 0);
  EXPECT_EQ(t->Cell(kColPos, 0), QStringLiteral("1.00"));
  // A refused entry must not mark the table as changed, since the old text is back in the cell.
  EXPECT_FALSE(t->IsChgPnt);

  // The first value of an empty row brings the axis's defaults.
  org.clear();
  t->SetCell(kColPos, 0, QStringLiteral("10"));
  EXPECT_EQ(t->CommitPosCell(kColPos, 0, &org, ask), 0);
  EXPECT_EQ(t->Cell(kColPos, 0), QStringLiteral("10.00"));
  EXPECT_EQ(t->Cell(kColVel, 0), QStringLiteral("100.00"));
  EXPECT_EQ(t->Cell(kColAcc, 0), QStringLiteral("0.30"));
  EXPECT_EQ(t->Cell(kColDcl, 0), QStringLiteral("0.30"));
  EXPECT_EQ(t->Cell(kColBand, 0), QStringLiteral("0.10"));
  EXPECT_EQ(t->Cell(kColZoneP, 0), QStringLiteral("0.00"));
  // The defaults leave the comment alone.
  EXPECT_EQ(t->Cell(kColCmnt, 0), QString());
  EXPECT_TRUE(t->IsChgPnt);

  // Outside the recommended range: Cancel restores, OK keeps.
  org = t->Cell(kColAcc, 0);
  t->SetCell(kColAcc, 0, QStringLiteral("0.9"));
  // The answer has to be queued before the commit, which asks its question during the call.
  ask.Answer(kIdCancel);
  EXPECT_EQ(t->CommitPosCell(kColAcc, 0, &org, ask), -1);
  EXPECT_EQ(t->Cell(kColAcc, 0), QStringLiteral("0.30"));
  t->SetCell(kColAcc, 0, QStringLiteral("0.9"));
  ask.Answer(kIdOk);
  EXPECT_EQ(t->CommitPosCell(kColAcc, 0, &org, ask), 0);
  // org now holds the normalised text 0.90 and not the typed 0.9, so the next comparison is
  // against what the cell shows.
  EXPECT_EQ(org, QStringLiteral("0.90"));
  EXPECT_TRUE(ask.AskedText(MsgText(1956)));

  // Unchanged text: nothing checked.
  const size_t n = ask.asked.size();
  // 0.90 is still outside the recommended range, but text equal to org returns before any check,
  // so the user is not asked again.
  EXPECT_EQ(t->CommitPosCell(kColAcc, 0, &org, ask), 0);
  EXPECT_EQ(ask.asked.size(), n);
}

// ---- Records -------------------------------------------------------------------------------------------

struct RowCase {
  const char* name;
  int colSet;
  std::vector<std::pair<int, QString>> cells;
  int rc;
  // The column that stopped the conversion, or -1 when the row converts.
  int badCol;
  std::function<void(const SPntDat&)> check;
};

// Fills the eight columns of the short set, leaving position, push and band to the caller, the
// values on which push mode and direction depend.
std::vector<std::pair<int, QString>> ShortRow(const QString& pos, const QString& push, const QString& band) {
  return {{kColPos, pos},          {kColVel, QStringLiteral("50")},  {kColAcc, QStringLiteral("0.30")},
          {kColPush, push},        {kColBand, band},                 {kColAccMax, QStringLiteral("0")},
          {kColInc, QStringLiteral("0")}, {kColCmnt, QStringLiteral("A")}};
}

TEST_F(PntRules, GridRowToRecordOfAnAxis) {
  // Records hold whole units: position 100.00 becomes 10000, and the short set's speed 50, shown
  // without decimals, becomes 5000. The conversion does not apply the soft limits, as 100.00
  // passes here although an entered cell stops at 99.85. It refuses a row with a missing or
  // unreadable value in a needed column and names that column.
  const RowCase cases[] = {
      {"positioning row", 0, ShortRow("100.00", "0", "0.10"), 0, -1,
       [](const SPntDat& r) {
         EXPECT_EQ(r.Pos, 10000);
         EXPECT_EQ(r.Vel, 5000);
         EXPECT_EQ(r.Acc, 30);
         EXPECT_EQ(r.Band, 10);
         EXPECT_EQ(r.PntMode, 0xC0);
         EXPECT_EQ(r.CtlWord, 0u);
         EXPECT_EQ(QString::fromUtf16(r.Cmnt), QStringLiteral("A"));
       }},
      {"zero band becomes the smallest band", 0, ShortRow("1.00", "0", "0"), 0, -1,
       [](const SPntDat& r) { EXPECT_EQ(r.Band, 1); }},
      {"push row: push and direction bits", 0, ShortRow("1.00", "30", "0.50"), 0, -1,
       [](const SPntDat& r) {
         // A push value adds 0x20 to the 0xC0 of a positioning row. A positive band sets the
         // direction bit as well.
         EXPECT_EQ(r.PntMode, 0xE0);
         EXPECT_EQ(r.CtlWord, kPntCtlPush | kPntCtlPushDir);
       }},
      {"push row backwards", 0, ShortRow("1.00", "30", "-0.50"), 0, -1,
       [](const SPntDat& r) {
         // The sign stays in the band, and the direction bit is left out for a backward push.
         EXPECT_EQ(r.Band, -50);
         EXPECT_EQ(r.CtlWord, kPntCtlPush);
       }},
      {"empty acceleration", 0, {{kColPos, "1.00"}, {kColVel, "50"}, {kColPush, "0"}, {kColBand, "0.10"},
                                 {kColAccMax, "0"}, {kColInc, "0"}}, -1, kColAcc, nullptr},
      {"speed rounding to 0 is undefined", 0, {{kColPos, "1.00"}, {kColVel, "0.004"}, {kColAcc, "0.30"},
                                               {kColPush, "0"}, {kColBand, "0.10"}, {kColAccMax, "0"},
                                               {kColInc, "0"}}, 0, -1,
       [](const SPntDat& r) {
         // 0.004 is 0.4 units and rounds to 0. A record with speed 0 counts as undefined, so the
         // row converts without an error but with mode 0.
         EXPECT_EQ(r.Vel, 0);
         EXPECT_EQ(r.PntMode, 0);
       }},
      {"only a comment: undefined, comment dropped", 0, {{kColCmnt, "x"}}, 0, -1,
       [](const SPntDat& r) {
         // A row holding nothing but a comment is no error either; it yields an undefined record
         // with 0x40 as its mode.
         EXPECT_EQ(r.PntMode, 0x40);
         EXPECT_EQ(r.Cmnt[0], 0);
       }},
      {"speed not a number", 0, {{kColPos, "1.00"}, {kColVel, "5x"}, {kColAcc, "0.30"}, {kColPush, "0"},
                                 {kColBand, "0.10"}, {kColAccMax, "0"}, {kColInc, "0"}}, -1, kColVel, nullptr},
      {"extended: control word from its columns", 1,
       {{kColPos, "1.00"}, {kColVel, "10.00"}, {kColAcc, "0.30"}, {kColDcl, "0.20"}, {kColPush, "0"},
        {kColThr, "0"}, {kColBand, "0.10"}, {kColZoneP, "2.00"}, {kColZoneM, "-2.00"}, {kColAccMode, "2"},
        {kColInc, "1"}, {kColGain, "3"}, {kColStop, "5"}, {kColVib, "1"}},
       0, -1,
       [](const SPntDat& r) {
         EXPECT_EQ(r.Dcl, 20);
         EXPECT_EQ(r.ZoneP, 200);
         EXPECT_EQ(r.ZoneM, -200);
         EXPECT_EQ(r.FlgInc, 1);
         // Acceleration mode starts at bit 6, gain at bit 4, stop mode at bit 8 and vibration at
         // bit 12. The values 2, 3, 5 and 1 make 0x80 + 0x30 + 0x500 + 0x1000 = 0x15B0, to which
         // the incremental bit is added.
         EXPECT_EQ(r.CtlWord, (2u << 6) | (3u << 4) | (5u << 8) | (1u << 12) | kPntCtlInc);
       }},
      {"extended: threshold missing", 1,
       {{kColPos, "1.00"}, {kColVel, "10.00"}, {kColAcc, "0.30"}, {kColDcl, "0.20"}, {kColPush, "0"},
        {kColThr, ""}, {kColBand, "0.10"}, {kColZoneP, "0"}, {kColZoneM, "0"}, {kColAccMode, "0"},
        {kColInc, "0"}, {kColGain, "0"}, {kColStop, "0"}, {kColVib, "0"}},
       -1, kColThr, nullptr},
  };
  for (const RowCase& c : cases) {
    auto s = test::RegisterAxis();
    auto t = test::AxisTable(s, c.colSet);
    for (const auto& [col, text] : c.cells) t->SetCell(col, 0, text);
    // Starts at -1 so that a successful conversion is also seen to leave it untouched.
    int badCol = -1;
    EXPECT_EQ(t->GridRowToRecord(0, &badCol), c.rc) << c.name;
    EXPECT_EQ(badCol, c.badCol) << c.name;
    if (c.check) c.check(t->PntDat[0]);
  }
}

TEST_F(PntRules, PushDirectionOfTheOldProtocolFollowsTheAxisSign) {
  EnvSetting.Prt = 0;
  // The band is positive in both rounds, so only the axis sign can change the bit. With sign 1 it
  // stays clear, the opposite of the register protocol, where a positive band sets it.
  for (int32_t sign : {1, -1}) {
    auto s = std::make_shared<SFakeAxis>();
    s->dirSign = sign;
    s->rawPara[2] = 80000;
    auto t = test::AxisTable(s, 0);
    for (const auto& [col, text] : ShortRow("1.00", "30", "0.50")) t->SetCell(col, 0, text);
    int bad = -1;
    // An assertion that stops the test, because the record is only worth reading after a
    // successful conversion.
    ASSERT_EQ(t->GridRowToRecord(0, &bad), 0);
    EXPECT_EQ((t->PntDat[0].CtlWord & kPntCtlPushDir) != 0, sign < 0) << sign;
  }
}

TEST_F(PntRules, ZeroBandOfAFileTableIsTheSmallestBand) {
  // The file table's band limits span the signed range: a zero band stays
  // the smallest valid band instead of becoming -9999.99 mm.
  CPntTable t(0, 3);
  for (const auto& [col, text] : ShortRow("1.00", "0", "0.00")) t.SetCell(col, 0, text);
  int bad = -1;
  ASSERT_EQ(t.GridRowToRecord(0, &bad), 0);
  EXPECT_EQ(t.PntDat[0].Band, 1);
  // The other direction: a record that already carries band 0 is shown as the smallest band, 0.01,
  // and not as zero.
  t.PntDat[1] = t.PntDat[0];
  t.PntDat[1].Band = 0;
  t.PntDatToGridRow(1);
  EXPECT_EQ(t.Cell(kColBand, 1), QStringLiteral("0.01"));
}

TEST_F(PntRules, LongPastedCommentIsCutAtACharacterBoundary) {
  CPntTable t(0, 3);
  for (const auto& [col, text] : ShortRow("1.00", "0", "0.10")) t.SetCell(col, 0, text);
  // This character takes two UTF-16 units, at places 51 and 52 of the comment.
  const QString pair = QString::fromUcs4(U"\U0001F600");
  t.SetCell(kColCmnt, 0, QString(50, u'c') + pair + QStringLiteral("tail"));
  int bad = -1;
  ASSERT_EQ(t.GridRowToRecord(0, &bad), 0);
  // The record keeps up to 51 units. A plain cut there would leave half of the pair, so the whole
  // character goes and 50 remain. The 60 plain letters below have no such boundary and fill all
  // 51.
  EXPECT_EQ(QString::fromUtf16(t.PntDat[0].Cmnt), QString(50, u'c'));
  t.SetCell(kColCmnt, 0, QString(60, u'd'));
  ASSERT_EQ(t.GridRowToRecord(0, &bad), 0);
  EXPECT_EQ(QString::fromUtf16(t.PntDat[0].Cmnt), QString(51, u'd'));
}

TEST_F(PntRules, RecordToRowShowsEveryColumn) {
  auto s = test::RegisterAxis();
  // With this bit set the sign of the band is not shown: -50 in the record appears as 0.50.
  s->Set(mi::CTLF, 1u << 14);
  auto t = test::AxisTable(s, 1);
  SPntDat& r = t->PntDat[2];
  r.Pos = -150;
  r.Vel = 1250;
  r.Acc = 30;
  r.Dcl = 20;
  r.Push = 40;
  r.PushThr = 10;
  r.Band = -50;
  r.ZoneP = 100;
  r.ZoneM = -100;
  r.FlgInc = 1;
  // The same bit layout read backwards: mode 1, gain 2, stop mode 3, vibration 1. The incremental
  // bit is absent, so the 1 expected in that column comes from FlgInc.
  r.CtlWord = (1u << 6) | (2u << 4) | (3u << 8) | (1u << 12);
  t->PntDatToGridRow(2);
  const std::pair<int, const char*> want[] = {
      {kColPos, "-1.50"},  {kColVel, "12.50"}, {kColAcc, "0.30"},   {kColDcl, "0.20"},  {kColPush, "40"},
      {kColThr, "10"},     {kColBand, "0.50"}, {kColZoneP, "1.00"}, {kColZoneM, "-1.00"}, {kColAccMode, "1"},
      {kColAccMax, "0"},   {kColInc, "1"},     {kColGain, "2"},     {kColStop, "3"},    {kColVib, "1"},
  };
  for (const auto& [col, text] : want) EXPECT_EQ(t->Cell(col, 2), QString::fromLatin1(text)) << col;
  // Speed 0 marks the record as undefined. Showing it must wipe the texts of the earlier call, or
  // the row would still look like a valid position.
  r.Vel = 0;
  t->PntDatToGridRow(2);
  EXPECT_TRUE(t->IsPntRowEmpty(2));
}

TEST_F(PntRules, DefaultsOfFileTablesAndOldProtocolAxes) {
  CPntTable file(0, 3);
  file.SetCell(kColPos, 0, QStringLiteral("1.00"));
  // The table has no axis, so the values are fixed ones. The zone column, which the short set does
  // not show, gets a plain 0 without decimals.
  file.FillRowDefaults(0);
  EXPECT_EQ(file.Cell(kColVel, 0), QStringLiteral("100"));
  EXPECT_EQ(file.Cell(kColAcc, 0), QStringLiteral("0.30"));
  EXPECT_EQ(file.Cell(kColBand, 0), QStringLiteral("0.10"));
  EXPECT_EQ(file.Cell(kColPush, 0), QStringLiteral("0"));
  EXPECT_EQ(file.Cell(kColZoneP, 0), QStringLiteral("0"));

  EnvSetting.Prt = 0;
  auto s = std::make_shared<SFakeAxis>();
  // The old protocol takes its defaults from these parameters: 7 is the speed as it stands, 8 the
  // acceleration in hundredths (20 gives 0.20), 9 the band in hundredths (5 gives 0.05) and 10 the
  // flag in the kColAccMax column.
  s->paraDsp[7] = 200;
  s->paraDsp[8] = 20;
  s->paraDsp[9] = 5;
  s->paraDsp[10] = 1;
  auto t = test::AxisTable(s, 0);
  t->FillRowDefaults(1);
  EXPECT_EQ(t->Cell(kColVel, 1), QStringLiteral("200"));
  EXPECT_EQ(t->Cell(kColAcc, 1), QStringLiteral("0.20"));
  EXPECT_EQ(t->Cell(kColBand, 1), QStringLiteral("0.05"));
  EXPECT_EQ(t->Cell(kColAccMax, 1), QStringLiteral("1"));
}

TEST_F(PntRules, InputRangeTexts) {
  // Builds the expected text from the same message as the code under test, so the comparison rests
  // on the two numbers and not on the wording.
  auto range = [](const char* lo, const char* hi) {
    return FormatMsg(MsgText(185), {QString::fromLatin1(lo), QString::fromLatin1(hi)});
  };
  CPntTable file(0, 3);
  EXPECT_EQ(file.InputRangeText(kColPos, 0), range("-9999.99", "9999.99"));
  EXPECT_EQ(file.InputRangeText(kColCmnt, 0), MsgText(186));
  auto s = test::RegisterAxis();
  auto t = test::AxisTable(s);
  EXPECT_EQ(t->InputRangeText(kColPos, 0), range("0.15", "99.85"));
  // The range is shown with both signs, since a negative band is valid here, although the column
  // limit itself starts at 1.
  EXPECT_EQ(t->InputRangeText(kColBand, 0), range("-999.99", "999.99"));
  // The text follows the row's own incremental flag at the time of the call. The span is 99.85 -
  // 0.15 = 99.70 and applies in both directions.
  t->SetCell(kColInc, 0, QStringLiteral("1"));
  EXPECT_EQ(t->InputRangeText(kColPos, 0), range("-99.70", "99.70"));
  s->rotIdx = true;
  // A new table is built after the switch to rotary index mode, so that its limits are worked out
  // for that mode.
  auto rot = test::AxisTable(s);
  rot->SetCell(kColInc, 0, QStringLiteral("1"));
  EXPECT_EQ(rot->InputRangeText(kColPos, 0), range("-360.00", "360.00"));
}

}  // namespace
}  // namespace tavi
