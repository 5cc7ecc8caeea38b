// The test run's rules: pattern check, move blocks, recorder channels, the
// watch on incoming samples and the analysis of a recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tunelib/RavEriZeviTbl.h"
#include "tuning/testrun/TestRunRules.h"
#include "tuning/testrun/TestRunView.h"
#include "tuning/window/RavTexts.h"

namespace tavi {
namespace {

// ---- Pattern check over a scripted library ---------------------------------------------------

struct FakeLib {
  // What the scripted library answers. Each sts field is the status its function returns, and a
  // nonzero one makes that call fail.
  int32_t typeMotion = 0, stsType = 0;
  double gear = 1, stsGear = 0;
  int32_t velTri = 1000000, stsTri = 0;
};
// The lambdas in the table capture nothing, so they take their answers from this global; each case
// overwrites it whole before the check runs.
FakeLib g_lib;

RavEriZeviFnTbl PtnTbl() {
  RavEriZeviFnTbl t;
  t.GetTypeMotionRavEriZevi = [](int32_t, int32_t* type) -> int32_t {
    *type = g_lib.typeMotion;
    return g_lib.stsType;
  };
  t.GetRatioGearFromNoAtrDatLeadRavEriZevi = [](int32_t, double* gear) -> int32_t {
    *gear = g_lib.gear;
    // The status is stored as a double and converted back here, as the function returns an
    // integer.
    return int32_t(g_lib.stsGear);
  };
  t.CalcMaxVelRunningTriangleTaktTimeCalc = [](int32_t, int32_t, int32_t, int32_t* vel) -> int32_t {
    *vel = g_lib.velTri;
    return g_lib.stsTri;
  };
  return t;
}

TEST(TestRunPtn, CasesByDistanceVelocityAndDriver) {
  struct Case {
    const char* name;
    bool online;
    // 0 is a linear model, which uses the lead; 1 is a rotary one, which asks for the gear ratio.
    // With 36:1 a motor revolution gives 360 / 36 = 10 degrees, so both kinds share the same
    // distances.
    int32_t type;
    // Distance and velocity count in thousandths: 10000 is the 10 mm of one revolution. With 8192
    // pulses, 32 is 26.2 pulses and too short for variant 0, while 40 is 32.8 and enough. Velocity
    // 2 is 1.6 pulses a second and refused, 3 is 2.5 and accepted.
    int32_t epls, variant, dist, vel, velTri;
    // At most one status is nonzero in a row, so each failure is seen alone. A failing gear call
    // matters only to the rotary type, since the linear one never makes it.
    int32_t stsType, stsGear, stsTri;
    int expected;
  };
  // A 10 mm lead (or a 36:1 gear) travels 10 mm or 10 degrees per
  // revolution; 8192 pulses give 26 pulses at least for variant 0, 31
  // for variant 2; 400 pulses give 3 for variants 1 and 3.
  const Case cases[] = {
      {"offline", false, 0, 8192, 0, 1, 1, 1, 0, 0, 0, 0},
      {"long enough", true, 0, 8192, 0, 40, 100000, 1000000, 0, 0, 0, 0},
      {"variant 0 short", true, 0, 8192, 0, 32, 100000, 1000000, 0, 0, 0, kTrErrShortMove},
      {"variant 2 short", true, 0, 8192, 2, 37, 100000, 1000000, 0, 0, 0, kTrErrShortMove},
      {"variant 2 enough", true, 0, 8192, 2, 40, 100000, 1000000, 0, 0, 0, 0},
      {"variant 1 at least 3", true, 0, 400, 1, 80, 100000, 1000000, 0, 0, 0, kTrErrShortMove},
      {"variant 3 four pulses", true, 0, 400, 3, 100, 100000, 1000000, 0, 0, 0, 0},
      {"other variant a revolution", true, 0, 400, 7, 10000, 100000, 1000000, 0, 0, 0, kTrErrShortMove},
      {"other variant past a revolution", true, 0, 400, 7, 10025, 100000, 1000000, 0, 0, 0, 0},
      {"velocity one pulse", true, 0, 8192, 0, 100000, 2, 1000000, 0, 0, 0, kTrErrLowVel},
      {"triangle one pulse", true, 0, 8192, 0, 100000, 100000, 2, 0, 0, 0, kTrErrLowVel},
      {"three pulses a second", true, 0, 8192, 0, 100000, 3, 1000000, 0, 0, 0, 0},
      {"rotary", true, 1, 8192, 0, 32, 100000, 1000000, 0, 0, 0, kTrErrShortMove},
      {"rotary enough", true, 1, 8192, 0, 40, 100000, 1000000, 0, 0, 0, 0},
      {"motion type fails", true, 0, 8192, 0, 40, 100000, 1000000, 5, 0, 0, kTrErrData},
      {"gear fails", true, 1, 8192, 0, 40, 100000, 1000000, 0, 2, 0, kTrErrData},
      {"gear of a linear model not asked", true, 0, 8192, 0, 40, 100000, 1000000, 0, 2, 0, 0},
      {"triangle fails", true, 0, 8192, 0, 40, 100000, 1000000, 0, 0, 2, kTrErrData},
      {"no encoder pulses", true, 0, 0, 0, 40, 100000, 1000000, 0, 0, 0, kTrErrData},
  };
  const RavEriZeviFnTbl tbl = PtnTbl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_lib = FakeLib{c.type, c.stsType, 36.0, double(c.stsGear), c.velTri, c.stsTri};
    // The offline row has a distance and velocity of 1, far below the limits, and still expects 0:
    // without a controller the check passes everything.
    STestRunPtnAxis ax{c.online, 1, 2, 10.0, c.epls, c.variant};
    EXPECT_EQ(ChkPtnTestRun(tbl, ax, c.dist, c.vel, 30, 30), c.expected);
  }
}

// ---- Move blocks ------------------------------------------------------------------------------

STestRunMoveIn MovesIn() {
  // A valid input that the tests below alter one field at a time. With two decimals, start 10.00
  // and end 50.00 become 1000 and 5000.
  STestRunMoveIn in;
  in.TextStart = "10.00";
  in.TextEnd = "50.00";
  in.TextVel = "100.00";
  in.TextAcc = "0.30";
  in.TextDcl = "0.25";
  in.Inp = 10;
  // Carries a bit above the low 16 on purpose; the finished block must hold 0x46.
  in.Spow = 0x10046;
  in.Dpow = 0x50;
  // The soft limit and the band are in hundredths whatever the axis's decimals: -100 is -1.00 mm,
  // and with three decimals the final target becomes -700 and the band 100.
  in.Liml = -100;
  return in;
}

TEST(TestRunMoves, ThreeBlocksDifferOnlyInTarget) {
  STestRunMoveIn in = MovesIn();
  in.GainSet = 2;
  in.AccMode = 1;
  STestRunMoves mv;
  ASSERT_EQ(MakeTestRunMoves(in, &mv), 0);
  // Gain set 2 and acceleration mode 1 together make the control flags 0x60.
  EXPECT_EQ(mv.Start.Ctlf, 0x20 | 0x40);
  EXPECT_EQ(mv.Start.Vcmd, 10000);
  EXPECT_EQ(mv.Start.Acmd, 30);
  EXPECT_EQ(mv.Start.Dcmd, 25);
  EXPECT_EQ(mv.Start.Inp, 10);
  EXPECT_EQ(mv.Start.Spow, 0x46);
  EXPECT_EQ(mv.Start.Dpow, 0x50);
  EXPECT_EQ(mv.Start.Pcmd, 1000);
  EXPECT_EQ(mv.End.Pcmd, 5000);
  EXPECT_EQ(mv.Fin.Pcmd, -70);  // 0.30 mm inside the minus soft limit
  // Start was checked against fixed numbers above, so comparing the other two blocks with it
  // covers their shared fields as well.
  for (const SDirectMoveBlk* b : {&mv.End, &mv.Fin}) {
    EXPECT_EQ(b->Vcmd, mv.Start.Vcmd);
    EXPECT_EQ(b->Ctlf, mv.Start.Ctlf);
    EXPECT_EQ(b->Inp, mv.Start.Inp);
    EXPECT_EQ(b->Ppow, 0);
  }
  EXPECT_TRUE(TestRunForward(mv));
  // The end position less the band: 50.00 - 0.10 = 49.90. A forward run is in band once its
  // position is past this.
  EXPECT_DOUBLE_EQ(TestRunBandThreshold(mv, 2), 49.9);
}

TEST(TestRunMoves, TableOfAxes) {
  struct Case {
    const char* name;
    int dec;
    // MINI takes effect only with bit 24 set in both words and HasSup2 true; the table removes one
    // condition at a time.
    uint32_t atyp, sup2;
    bool hasSup2;
    const char *start, *end, *vel;
    // Positions scale with the decimals and round half away from zero: at two decimals 10.125
    // gives 1013 and -0.125 gives -13. The velocity stays in hundredths and is truncated: 100.129
    // gives 10012.
    int32_t pStart, pEnd, pFin, inp, vcmd;
  };
  // Bits 8 and 9 are both needed for a wrapping axis. Its positions are then held within 0 and one
  // step below 360 degrees: 400 becomes 35999 and -5 becomes 0. The final target is 0 instead of a
  // point near the soft limit.
  const uint32_t wrap = 0x300, mini = 1u << 24;
  const Case cases[] = {
      {"three decimals", 3, 0, 0, false, "10.123", "50", "100.00", 10123, 50000, -700, 100, 10000},
      {"velocity truncated", 2, 0, 0, false, "10", "50", "100.129", 1000, 5000, -70, 10, 10012},
      {"position rounded half away", 2, 0, 0, false, "10.125", "-0.125", "1", 1013, -13, -70, 10, 100},
      {"MINI raises the band", 2, mini, mini, true, "0", "5", "1", 0, 500, -70, 25, 100},
      {"MINI needs SUP2 bit 24", 2, mini, 0, true, "0", "5", "1", 0, 500, -70, 10, 100},
      {"MINI needs SUP2's address", 2, mini, mini, false, "0", "5", "1", 0, 500, -70, 10, 100},
      {"MINI needs ATYP bit 24", 2, 0, mini, true, "0", "5", "1", 0, 500, -70, 10, 100},
      {"wrap two decimals", 2, wrap, 0, false, "400", "-5", "1", 35999, 0, 0, 10, 100},
      {"wrap three decimals", 3, wrap, 0, false, "359.9995", "360", "1", 359999, 359999, 0, 100, 100},
      {"bit 8 alone does not wrap", 2, 0x100, 0, false, "400", "5", "1", 40000, 500, -70, 10, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    STestRunMoveIn in = MovesIn();
    in.DigitDecPos = c.dec;
    in.Atyp = c.atyp;
    in.Sup2 = c.sup2;
    in.HasSup2 = c.hasSup2;
    // Larger than the band of 10, so the raise to 25 shows in the result.
    in.Mini = 25;
    in.TextStart = c.start;
    in.TextEnd = c.end;
    in.TextVel = c.vel;
    STestRunMoves mv;
    ASSERT_EQ(MakeTestRunMoves(in, &mv), 0);
    EXPECT_EQ(mv.Start.Pcmd, c.pStart);
    EXPECT_EQ(mv.End.Pcmd, c.pEnd);
    EXPECT_EQ(mv.Fin.Pcmd, c.pFin);
    EXPECT_EQ(mv.Start.Inp, c.inp);
    EXPECT_EQ(mv.Start.Vcmd, c.vcmd);
  }
}

TEST(TestRunMoves, TextsThatDoNotConvertMakeNothing) {
  // "1e3" and "0x10" are forms that general number parsers may take; only plain decimals are
  // allowed here. The last text is a plain number, but too large.
  for (const char* bad : {"", "  ", "abc", "1e3", "1.2.3", "0x10", "12a", "-", "99999999999"}) {
    SCOPED_TRACE(bad);
    // One field is spoiled at a time while the other four stay valid, so each field's own check
    // has to catch it.
    for (int field = 0; field < 5; ++field) {
      STestRunMoveIn in = MovesIn();
      std::string_view* f[] = {&in.TextStart, &in.TextEnd, &in.TextVel, &in.TextAcc, &in.TextDcl};
      *f[field] = bad;
      STestRunMoves mv;
      // A marker value: on failure the caller's blocks must stay as they were, not be half filled.
      mv.Start.Pcmd = 12345;
      EXPECT_EQ(MakeTestRunMoves(in, &mv), -1);
      EXPECT_EQ(mv.Start.Pcmd, 12345);
    }
  }
  double v = 0;
  // Blanks around a number are accepted, although blanks alone are refused above.
  EXPECT_TRUE(ParseDecimal(" 12.5 ", &v));
  EXPECT_DOUBLE_EQ(v, 12.5);
}

TEST(TestRunChannels, ByCapabilityAndMode) {
  struct Case {
    bool vel, cur, maker;
    int mode;
    // Each item has a fixed slot, and an absent one leaves 0 there without moving the others:
    // current alone gives 0, 7. Slot 4 takes item 6 only in the row with velocity, current, maker
    // mode and mode 2 together.
    std::vector<uint16_t> items;
  };
  const Case cases[] = {
      {false, false, true, 2, {0, 0, 0, 0, 0, 0, 0, 0}}, {true, false, true, 2, {5, 0, 2, 3, 0, 0, 0, 0}},
      {false, true, false, 2, {0, 7, 0, 0, 0, 0, 0, 0}}, {true, true, true, 1, {5, 7, 2, 3, 0, 0, 0, 0}},
      {true, true, true, 2, {5, 7, 2, 3, 6, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const STestRunChannels ch = MakeTestRunChannels(c.vel, c.cur, c.maker, c.mode);
    EXPECT_EQ(std::vector<uint16_t>(ch.Item, ch.Item + 8), c.items);
  }
}

// ---- Watch and analysis ----------------------------------------------------------------------

TEST(TestRunWatch, EachPointTestedOnceAndReversal) {
  // The watch keeps its state between calls. IdxScanBand is the next position to test, so a call
  // resumes where the last one stopped instead of scanning from the start.
  STestRunWatch w;
  std::vector<double> pos = {0, 1, 2};
  std::vector<double> vel = {0, 5, 5};
  WatchTestRunSamples(&w, true, 9.9, vel.data(), 3, pos.data(), 3);
  EXPECT_FALSE(w.InBand);
  EXPECT_EQ(w.IdxScanBand, 3);
  pos.insert(pos.end(), {5, 9.9, 10.0, 10.01});
  vel.insert(vel.end(), {5, 1, 0, -0.1});
  // The vectors already hold seven points, but the counts offer four velocities and five
  // positions, as when the channels have not arrived equally far. The samples beyond the counts
  // must not be looked at.
  WatchTestRunSamples(&w, true, 9.9, vel.data(), 4, pos.data(), 5);
  EXPECT_FALSE(w.InBand);  // 9.9 is not past the threshold
  EXPECT_FALSE(w.RevVel);
  EXPECT_EQ(w.IdxScanBand, 5);
  WatchTestRunSamples(&w, true, 9.9, vel.data(), 7, pos.data(), 7);
  EXPECT_TRUE(w.InBand);
  // The scan stops on the first point in band, index 5 with 10.0, and does not move on to index 6.
  EXPECT_EQ(w.IdxScanBand, 5);
  // The velocity of -0.1 at index 6 runs against a forward move.
  EXPECT_TRUE(w.RevVel);

  STestRunWatch back;
  const double bpos[] = {10, 0.05};
  const double bvel[] = {1};
  // Backward, both tests turn round: 0.05 is in band for being below 0.1, and a positive velocity
  // is the reversal.
  WatchTestRunSamples(&back, false, 0.1, bvel, 1, bpos, 2);
  EXPECT_TRUE(back.InBand);
  EXPECT_TRUE(back.RevVel);
}

TEST(TestRunAnalysis, PlanAndBandCases) {
  struct Case {
    const char* name;
    std::vector<double> plan, pos;
    bool forward;
    double threshold;
    bool hasPlan;
    // The last point at 0 before the plan starts, or 0 if the plan runs from the first point. In
    // "forward" the plan first differs from 0 at index 2, so this is 1.
    int idxStart;
    // T0 is the time at the start index, T1 the time the plan is back at 0, or the last point if
    // it never returns; timePlan is their difference. "forward" gives 10, 40 and 30.
    double t0, t1, timePlan;
    bool inBand;
    // Time from the plan's end to the first point in band: in "forward" index 5 is at 50 ms, so 50
    // - 40 = 10. It is negative when the band is reached before the plan ends.
    double settle;
    // Time from T0 to the band, 50 - 10 = 40 in "forward". It does not go below 0: in "band before
    // the plan" 0 - 20 gives 0. Without a band it is 0.
    int label;
  };
  // x = 10 ms per point.
  const Case cases[] = {
      {"forward",
       {0, 0, 5, 5, 0, 0, 0},
       {0, 0, 2, 8, 9.8, 10, 10},
       true,
       9.9,
       true,
       1,
       10,
       40,
       30,
       true,
       10,
       40},
      {"plan from the first point",
       {5, 5, 0, 0},
       {0, 10, 10, 10},
       true,
       9.9,
       true,
       0,
       0,
       20,
       20,
       true,
       -10,
       10},
      {"plan never back to 0", {0, 5, 5, 5}, {0, 0, 0, 10}, true, 9.9, true, 0, 0, 30, 30, true, 0, 30},
      {"never in band", {0, 5, 0}, {0, 1, 2}, true, 9.9, true, 0, 0, 20, 20, false, 0, 0},
      {"backward", {0, -5, -5, 0, 0}, {10, 8, 1, 0.2, 0}, false, 0.1, true, 0, 0, 30, 30, true, 10, 40},
      {"no plan", {0, 0, 0}, {0, 10, 10}, true, 9.9, false, 0, 0, 0, 0, true, 10, 10},
      {"band before the plan",
       {0, 0, 0, 5, 0},
       {10, 10, 10, 10, 10},
       true,
       9.9,
       true,
       2,
       20,
       40,
       20,
       true,
       -40,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> x;
    for (size_t i = 0; i < c.plan.size(); ++i) x.push_back(10.0 * double(i));
    // The series hold bare pointers into these vectors, which must stay alive and unchanged during
    // the analysis.
    const STestRunSeries plan{x.data(), c.plan.data(), int(c.plan.size())};
    const STestRunSeries pos{x.data(), c.pos.data(), int(c.pos.size())};
    const STestRunResult r = AnalyzeTestRunSeries(plan, pos, c.forward, c.threshold);
    EXPECT_EQ(r.HasPlan, c.hasPlan);
    EXPECT_EQ(r.IdxStartPlan, c.idxStart);
    EXPECT_DOUBLE_EQ(r.T0, c.t0);
    EXPECT_DOUBLE_EQ(r.T1, c.t1);
    EXPECT_DOUBLE_EQ(r.TimePlanRun, c.timePlan);
    EXPECT_EQ(r.InBand, c.inBand);
    // Without a point in band there is no settling time to compare.
    if (c.inBand) {
      EXPECT_DOUBLE_EQ(r.TimeSettle, c.settle);
    }
    EXPECT_EQ(r.LabelMs, c.label);
  }
}

// ---- What the page shows ------------------------------------------------------------------------

TEST(TestRunView, SeriesShownByRadiosMakerModeMonitoringModeAndComparison) {
  struct Case {
    bool vel, cur, maker;
    // 2 is the 8-channel mode, in which the current command is recorded too.
    int mode;
    bool box, cmpr;
    const char* shown;  // series 0..6
  } cases[] = {
      {true, false, false, 1, false, false, "1000000"},
      {false, true, false, 1, false, false, "0100000"},
      // Maker mode: the plan with the 8-channel mode or the box, the command
      // with the 8-channel mode; the position response never.
      {true, false, true, 2, false, false, "1001000"},
      {true, false, true, 1, true, false, "1001000"},
      {true, false, true, 1, false, false, "1000000"},
      {false, true, true, 2, true, false, "0100100"},
      {false, true, true, 1, true, false, "0100000"},
      {true, false, false, 2, true, false, "1000000"},
      // The comparison curve of the radio, only with a record loaded.
      {true, false, false, 1, false, true, "1000010"},
      {false, true, false, 1, false, true, "0100001"},
      {false, false, true, 2, true, true, "0000000"},
  };
  for (const Case& c : cases) {
    STestRunSeriesIn in;
    in.Vel = c.vel;
    in.Cur = c.cur;
    in.Maker = c.maker;
    in.ModeMonit = c.mode;
    in.DspTimeCnvrgnc = c.box;
    in.FlgCmpr = c.cmpr;
    std::string got;
    // The first function gives the five recorded series and the second the two comparison ones;
    // joined in this order they make the seven digits of the table.
    for (bool b : TestRunSeriesShown(in)) got += b ? '1' : '0';
    for (bool b : CmprSeriesShown(in)) got += b ? '1' : '0';
    EXPECT_EQ(got, c.shown) << c.vel << c.cur << c.maker << c.mode << c.box << c.cmpr;
  }
}

TEST(TestRunView, VelocityTextsInCanonicalForm) {
  const SFrmtVal vel{1, 999999, 4, 2, kFrmtDec, 0};  // the page's velocity format
  // The same rules with three decimals, showing that the digits come from the format: "7" becomes
  // "7.000".
  const SFrmtVal fine{1, 9999999, 4, 3, kFrmtDec, 0};
  struct Case {
    // Halves round up on the decimal digits as typed, 12.345 to 12.35 and 0.005 to 0.01. Text that
    // is not a number comes back unchanged.
    const SFrmtVal* f;
    const char* typed;
    const char* shown;
  } cases[] = {
      {&vel, "12.3", "12.30"},    {&vel, "100", "100.00"}, {&vel, "12.345", "12.35"},
      {&vel, "0.005", "0.01"},    {&vel, "", ""},
      {&vel, "abc", "abc"},       {&vel, "1.2.3", "1.2.3"}, {&fine, "1.2345", "1.235"},
      {&fine, "7", "7.000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReFrmtVelText(*c.f, QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
}

TEST(TestRunView, ComparisonOpenFilter) {
  SetRavLang(0);
  EXPECT_EQ(CmprOpenFilter(RavCaption(212), QStringLiteral(".bsmks")),
            QStringLiteral("試運転結果ﾓﾆﾀﾘﾝｸﾞﾃﾞｰﾀ(*.bsmks)|*.bsmks"));
  SetRavLang(1);
  // The caption is looked up again after the switch, since its text depends on the current
  // language.
  EXPECT_EQ(CmprOpenFilter(RavCaption(212), QStringLiteral(".bsmks")),
            QStringLiteral("Test run monitoring data(*.bsmks)|*.bsmks"));
  // The language is global, so it is set back for the tests that run after this one.
  SetRavLang(0);
}

}  // namespace
}  // namespace tavi
