// The cycle-time calculator without widgets: reading rows, the row checks,
// the fastest fill, the computation and sums, and the row operations,
// through the built tuning library over its sample data.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tuning/TactFixture.h"
#include "tuning/tact/TactLock.h"
#include "tuning/tact/TactRecord.h"
#include "tuning/window/RavError.h"

namespace tavi::tact {
namespace {

class TactCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    rav = RavWithDb();
    ASSERT_NE(rav, nullptr);
    dat = TactDat(*rav);
  }
  CTactPlan Plan(int qntGainSet = 4, bool sMotion = true) const { return CTactPlan(*rav, dat, 0, sMotion, qntGainSet); }
  const RavEriZeviFnTbl* rav = nullptr;
  SDatTactTimeCalc dat;
  FakeTactHost host;
};

// load, pos, vel, acc, dcl, width, S, INC, gain set, dwell
const QStringList kMove1 = {"5.000", "100.000", "500.00", "0.30", "0.30", "0.100", "0", "0", "0", "0.500"};

TEST_F(TactCalc, ClosedFormMoveGivesItsPhaseTimes) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, kMove1);
  ASSERT_EQ(plan.Execute(host), 1);
  const SRsltPtnTactTime& r = plan.Results()[0];
  EXPECT_TRUE(r.Valid);
  EXPECT_EQ(r.TimeAcc, 170);
  EXPECT_EQ(r.TimeUniform, 30);
  EXPECT_EQ(r.TimeDcl, 170);
  EXPECT_EQ(r.DistncAcc + r.DistncUniform + r.DistncDcl, 100000);
  EXPECT_FALSE(plan.Changed(1));
  EXPECT_FALSE(plan.Changed(2));
}

TEST_F(TactCalc, ThreePatternsSumAndMatchDirectLibraryCalls) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, kMove1);
  SetRow(plan, 2, {"5.000", "300.000", "400.00", "0.20", "0.25", "0.050", "0", "0", "1", "1.000"});
  SetRow(plan, 3, {"2.000", "-150.000", "300.00", "0.30", "0.30", "0.100", "0", "1", "0", "0.250"});
  ASSERT_EQ(plan.Execute(host), 3);
  // Pattern 3 is incremental from 300 mm: 150 mm back.
  SPtnRunTactTime p3;
  ASSERT_EQ(plan.GetPtnRunTactTime(3, &p3), 0);
  EXPECT_EQ(p3.Distnc, 150000);
  // Each pattern's waveform against the library called directly.
  double sumT = 0, sumLf = 0;
  for (int ptn = 1; ptn <= 3; ++ptn) {
    STactWave w;
    ASSERT_EQ(plan.CalcWave(ptn, &w), 0);
    SPtnRunTactTime p;
    ASSERT_EQ(plan.GetPtnRunTactTime(ptn, &p), 0);
    const SGainSetTact& g = dat.GainSet[size_t(p.NoGainSet)];
    int32_t n = 0, m = 0;
    ASSERT_EQ(rav->CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.TimeDwell, 1.0,
                                                               g.GainPos, &n), 0);
    std::vector<double> buf(static_cast<size_t>(n));
    ASSERT_EQ(rav->CalcRcrdsPosRspncTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.WidthPos, 1.0, 0, g.GainPos,
                                                  g.GainFeedfrwrd, 0, buf.data(), n, &m), 0);
    EXPECT_EQ(w.QntRcrd, n);
    EXPECT_DOUBLE_EQ(w.TimeTact, m - 1.0) << ptn;
    EXPECT_DOUBLE_EQ(w.TimeCycle, w.TimeTact + p.TimeDwell);
    EXPECT_GT(w.FactorLoad, 0);
    for (const auto& s : w.Series) EXPECT_EQ(s.size(), size_t(n));
    EXPECT_NEAR(w.Series[3].back(), p.Distnc / 1000.0, p.WidthPos / 1000.0);
    sumT += w.TimeCycle;
    sumLf += w.FactorLoad;
    // Pattern 2 chosen: the accumulated values over patterns 1..2.
    if (ptn == 2) {
      STactSums s;
      ASSERT_EQ(plan.CalcCycleTimeAccumulated(1, &s), 0);
      EXPECT_TRUE(s.HasAccum);
      EXPECT_DOUBLE_EQ(s.CycleAccum, sumT);
      EXPECT_EQ(s.LoadAccum, int32_t(std::lround(sumLf / 2)));
    }
  }
  STactSums s;
  ASSERT_EQ(plan.CalcCycleTimeAccumulated(1, &s), 0);
  EXPECT_DOUBLE_EQ(s.CycleTotal, sumT);
  EXPECT_EQ(s.LoadTotal, int32_t(std::lround(sumLf / 3)));
}

TEST_F(TactCalc, RowChecks) {
  struct Case {
    const char* what;
    QStringList prev;  // pattern 1 (empty: none)
    QStringList row;   // the checked pattern
    int expect;
    QPair<int, int> cell;  // selected cell, (0,0) when none
  } const cases[] = {
      {"distance 0", {}, {"5.000", "0.000", "100.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"}, 78, {kColPos, 2}},
      {"velocity 0", {}, {"5.000", "100.000", "0.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"}, 34, {kColVel, 2}},
      {"load over", {}, {"41.000", "100.000", "100.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"}, 25,
       {kColLoad, 2}},
      {"acc below 1", {}, {"5.000", "100.000", "100.00", "0.00", "0.30", "0.100", "0", "0", "0", "0"}, 87,
       {kColAcc, 2}},
      {"gain set 4", {}, {"5.000", "100.000", "100.00", "0.30", "0.30", "0.100", "0", "0", "4", "0"}, 87,
       {kColGainSet, 2}},
      {"bad text", {}, {"5.000", "100.000", "1x", "0.30", "0.30", "0.100", "0", "0", "0", "0"}, 47, {kColVel, 2}},
      {"absolute past the end", {}, {"5.000", "401.000", "100.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"}, 78,
       {kColPos, 2}},
      {"same target as before", {"5.000", "100.000", "100.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"},
       {"5.000", "100.000", "100.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"}, 78, {kColPos, 3}},
      {"good", {}, {"5.000", "100.000", "500.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    FakeTactHost h;
    CTactPlan plan = Plan();
    plan.SetCell(kColPos, 1, "0.000");
    int row = 2;
    if (!c.prev.isEmpty()) SetRow(plan, 1, c.prev), row = 3;
    SetRow(plan, row - 1, c.row);
    EXPECT_EQ(plan.ChkRowTactTime(row, h), c.expect) << c.what;
    if (c.cell.first) {
      ASSERT_FALSE(h.selected.empty()) << c.what;
      EXPECT_EQ(h.selected.back(), std::make_pair(c.cell.first, c.cell.second)) << c.what;
    }
  }
}

TEST_F(TactCalc, ShortDistanceShowsTheMinimumAsANote) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, {"5.000", "0.005", "100.00", "0.30", "0.30", "0.001", "0", "0", "0", "0"});
  EXPECT_EQ(plan.ChkRowTactTime(2, host), -1);
  ASSERT_EQ(host.infos.size(), 1);
  EXPECT_TRUE(host.infos[0].contains("0.010")) << host.infos[0].toStdString();
}

TEST_F(TactCalc, LoadOfTheTuningWindowIsAcceptedAboveTheLibraryLimit) {
  int32_t libMax = 0;
  ASSERT_EQ(rav->GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi(1, 10.0, 400, 0, 0, &libMax), 0);
  dat.LoadCrrier = libMax + 1000;
  CTactPlan plan = Plan();
  int32_t m = 0;
  ASSERT_EQ(plan.GetMaxLoadTactTime(host, &m), 0);
  EXPECT_EQ(m, libMax + 1000);
  host.loadKnown = true, host.loadCtl = libMax + 3000;  // the controller's setting is larger still
  ASSERT_EQ(plan.GetMaxLoadTactTime(host, &m), 0);
  EXPECT_EQ(m, libMax + 3000);
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, {QString::number((libMax + 1000) / 1000.0, 'f', 3), "100.000", "100.00", "0.10", "0.10", "0.100",
                   "0", "0", "0", "0"});
  EXPECT_NE(plan.ChkRowTactTime(2, host), 25);
}

TEST_F(TactCalc, IncrementalRowsStopAtBothStrokeEnds) {
  CTactPlan plan = Plan();
  int32_t end = 0;
  ASSERT_EQ(plan.GetPosStrokeEnd(&end), 0);
  plan.SetCell(kColPos, 1, "100.000");
  struct Case {
    const char* pos1;
    const char* pos2;
    int32_t d1, d2;
  } const cases[] = {
      {"-250.000", "50.000", 100000, 50000},    // to 0, then 50 mm out
      {"350.000", "-50.000", end - 100000, 50000},  // to the end, then 50 mm back
      {"20.000", "-500.000", 20000, 120000},    // 120 mm, then back to 0
  };
  for (const Case& c : cases) {
    SetRow(plan, 1, {"5.000", c.pos1, "", "", "", "", "", "1", "", ""});
    SetRow(plan, 2, {"5.000", c.pos2, "", "", "", "", "", "1", "", ""});
    int32_t d = 0;
    ASSERT_EQ(plan.GetDistncTactTime(1, &d), 0);
    EXPECT_EQ(d, c.d1) << c.pos1;
    ASSERT_EQ(plan.GetDistncTactTime(2, &d), 0);
    EXPECT_EQ(d, c.d2) << c.pos2;
  }
}

TEST_F(TactCalc, FastestFillWritesTheShortestMove) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, {"5.000", "400.000", "", "", "", "", "", "", "", ""});
  ASSERT_EQ(plan.SetRowPtnRunFastest(1, host), 0);
  EXPECT_TRUE(host.asks.isEmpty());
  EXPECT_EQ(plan.Cell(kColGainSet, 2), "0");
  EXPECT_EQ(plan.Cell(kColInc, 2), "0");
  EXPECT_EQ(plan.Cell(kColSMotion, 2), "0");
  EXPECT_EQ(plan.Cell(kColWidthPos, 2), "0.100");
  EXPECT_EQ(plan.Cell(kColDwell, 2), "0.000");
  EXPECT_EQ(plan.Cell(kColAcc, 2), plan.Cell(kColDcl, 2));
  EXPECT_TRUE(plan.Changed(2));
  // The filled row passes its check and equals the library's shortest run.
  EXPECT_EQ(plan.ChkRowTactTime(2, host), 0);
  int16_t a = 0;
  int32_t v = 0;
  ASSERT_EQ(rav->GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(
                1, 10.0, 400, 5000, plan.Viscs(), plan.FrctnDyn(), 0, 0, 400000, 0, 70, 0, &a, &v), 0);
  SPtnRunTactTime p;
  ASSERT_EQ(plan.GetPtnRunTactTime(1, &p), 0);
  EXPECT_EQ(p.Acc, a);
  EXPECT_EQ(p.Vel / 10, v / 10);
}

// The fastest fill passes the row check that Execute makes, on every linear
// actuator of the sample data at its shortest and its longest stroke (where
// the screw's top velocity, not the load's, is the limit) and with a load
// of all its decimals.
TEST_F(TactCalc, FastestFillPassesTheRowCheckOnEveryActuator) {
  int rows = 0;
  for (const Axis& a : Axes(*rav)) {
    if (a.type != 0) continue;
    for (const int32_t stroke : {a.strokeMin, a.strokeMax}) {
      SCOPED_TRACE(::testing::Message() << "model " << a.model << " lead " << a.lead << " stroke " << stroke);
      int32_t loadMax = 0;
      ASSERT_EQ(rav->GetMaxMassCrrierRavEriZevi(a.model, a.lead, stroke, 0, &loadMax), 0);
      dat.NoModel = a.model;
      dat.Lead = int32_t(std::lround(a.lead * 1000));
      dat.Stroke = stroke;
      dat.LoadCrrier = loadMax / 3 + 821;
      double visc = 0, dyn = 0;
      rav->GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(a.model, a.lead, &visc);
      rav->GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(a.model, a.lead, &dyn);
      dat.CffcntFrctnViscs = int32_t(std::lround(visc * 1e9));
      dat.TrqFrctnDynamic = int32_t(std::lround(dyn * 1e6));
      CTactPlan plan = Plan();
      int32_t end = 0;
      ASSERT_EQ(plan.GetPosStrokeEnd(&end), 0);
      plan.SetCell(kColPos, 1, "0.000");
      const QString load = CnvValToTextCell(dat.LoadCrrier, plan.Formats()[kColLoad]).trimmed();
      SetRow(plan, 1, {load, CnvValToTextCell(end, plan.Formats()[kColPos]).trimmed(), "", "", "", "", "", "", "", ""});
      ASSERT_EQ(plan.SetRowPtnRunFastest(1, host), 0);
      EXPECT_EQ(plan.ChkRowTactTime(2, host), 0) << plan.Cell(kColVel, 2).toStdString();
      ++rows;
    }
  }
  EXPECT_GT(rows, 0);
}

TEST_F(TactCalc, FastestFillAsksBeforeOverwritingAndNoChangesNothing) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  const QStringList row = {"5.000", "100.000", "123.45", "", "", "", "", "", "", ""};
  SetRow(plan, 1, row);
  host.answers = {false};
  ASSERT_EQ(plan.SetRowPtnRunFastest(1, host), 0);
  EXPECT_EQ(host.asks.size(), 1);
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(plan.Cell(c, 2), row[c - 1]) << c;
  EXPECT_FALSE(plan.Changed(2));
  ASSERT_EQ(plan.SetRowPtnRunFastest(1, host), 0);  // Yes
  EXPECT_NE(plan.Cell(kColVel, 2), "123.45");
}

// A fill that fails after finding column 8 blank leaves the row as it was.
TEST_F(TactCalc, FailedFastestFillChangesNothing) {
  struct Case {
    QStringList row;
    int expect;
  } const cases[] = {
      {{"5.000", "450.000", "", "", "", "", "", "", "", ""}, 78},  // past the stroke end
      {{"5.000", "100.000", "", "", "", "", "", "", "7", ""}, 87},  // no such gain set
      {{"5.000", "", "", "", "", "", "", "", "", ""}, 50},
  };
  for (const Case& c : cases) {
    CTactPlan plan = Plan();
    plan.SetCell(kColPos, 1, "0.000");
    SetRow(plan, 1, c.row);
    EXPECT_EQ(plan.SetRowPtnRunFastest(1, host), c.expect);
    for (int col = 1; col <= 10; ++col) EXPECT_EQ(plan.Cell(col, 2), c.row[col - 1]) << col;
    EXPECT_FALSE(plan.Changed(2));
  }
}

TEST_F(TactCalc, NoValidPatternAndTheChecksEndingTheList) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  EXPECT_EQ(plan.Execute(host), 0);
  EXPECT_EQ(plan.QntValid(), 0);
  // A blank start position is error 47 with the start cell selected.
  plan.SetCell(kColPos, 1, "");
  try {
    plan.Execute(host);
    FAIL();
  } catch (const SInfoErrRavEriZeviTool& e) {
    EXPECT_EQ(e.Code, 47);
    EXPECT_EQ(host.selected.back(), std::make_pair(int(kColPos), 1));
  }
  // A bad pattern 2 ends the list after pattern 1 with its box (78 information).
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, kMove1);
  SetRow(plan, 2, kMove1);
  SetRow(plan, 3, kMove1);
  EXPECT_EQ(plan.Execute(host), 1);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], std::make_pair(78, 0x40u));
  EXPECT_FALSE(plan.Results()[1].Valid);
  EXPECT_FALSE(plan.Results()[2].Valid);
}

TEST_F(TactCalc, TrapezoidQuestionIsAskedOnceAndNoEndsTheList) {
  // Two S-motion patterns whose ramps last over 2 s, then a plain one.
  const QStringList slow1 = {"5.000", "300.000", "500.00", "0.01", "0.01", "0.100", "1", "0", "0", "0"};
  const QStringList slow2 = {"5.000", "0.000", "500.00", "0.01", "0.01", "0.100", "1", "0", "0", "0"};
  for (bool yes : {true, false}) {
    FakeTactHost h;
    h.answers = {yes};
    CTactPlan plan = Plan();
    plan.SetCell(kColPos, 1, "0.000");
    SetRow(plan, 1, slow1);
    SetRow(plan, 2, slow2);
    SetRow(plan, 3, kMove1);
    EXPECT_EQ(plan.Execute(h), yes ? 3 : 0);
    EXPECT_EQ(h.asks.size(), 1);
    EXPECT_EQ(h.selected.back(), std::make_pair(int(kColLoad), 2));
  }
}

TEST_F(TactCalc, LongMoveIsDrawnWithThirtyThousandRecords) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, {"5.000", "390.000", "10.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"});
  ASSERT_EQ(plan.Execute(host), 1);
  STactWave w;
  ASSERT_EQ(plan.CalcWave(1, &w), 0);
  EXPECT_EQ(w.QntRcrd, kQntRcrdTactMax);
  EXPECT_GT(w.TimeDiscrt, 1.0);
  for (const auto& s : w.Series) EXPECT_EQ(s.size(), size_t(kQntRcrdTactMax));
  EXPECT_GT(w.TimeTact, 39000.0);
  // T is (M - 1) steps of the larger step.
  const double steps = w.TimeTact / w.TimeDiscrt;
  EXPECT_NEAR(steps, std::round(steps), 1e-6);
}

TEST_F(TactCalc, ChangedRowsAfterExecuteBlockOnlyWhenComputed) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, kMove1);
  SetRow(plan, 2, {"5.000", "0.000", "500.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"});
  ASSERT_EQ(plan.Execute(host), 2);
  EXPECT_EQ(plan.ChangedComputedRow(), 0);
  plan.SetChanged(5, true);  // below the last valid pattern
  EXPECT_EQ(plan.ChangedComputedRow(), 0);
  plan.SetChanged(3, true);  // pattern 2
  EXPECT_EQ(plan.ChangedComputedRow(), 3);
  plan.ClearComputedChanges();
  EXPECT_EQ(plan.ChangedComputedRow(), 0);
  EXPECT_TRUE(plan.Changed(5));
}

TEST_F(TactCalc, InsertAndDeleteRows) {
  CTactPlan plan = Plan();
  for (int p = 1; p <= 10; ++p) SetRow(plan, p, {QString::number(p), "", "", "", "", "", "", "", "", ""});
  // Pattern 10 filled: insert asks; No changes nothing.
  host.answers = {false};
  EXPECT_EQ(plan.InsertRow(3, host), 1);
  EXPECT_EQ(plan.Cell(kColLoad, 11), "10");
  EXPECT_EQ(plan.InsertRow(3, host), 0);  // Yes
  EXPECT_EQ(host.asks.size(), 2);
  EXPECT_EQ(plan.Cell(kColLoad, 3), "");
  EXPECT_EQ(plan.Cell(kColLoad, 4), "2");
  EXPECT_EQ(plan.Cell(kColLoad, 11), "9");
  EXPECT_EQ(plan.Cell(kColNo, 11), "10");
  // Delete on pattern 10 leaves it blank; delete on 1 moves all up.
  EXPECT_EQ(plan.DeleteRow(11), 0);
  EXPECT_EQ(plan.Cell(kColLoad, 11), "");
  EXPECT_EQ(plan.DeleteRow(2), 0);
  EXPECT_EQ(plan.Cell(kColLoad, 2), "");
  EXPECT_EQ(plan.Cell(kColLoad, 3), "2");
  for (int r = 2; r <= 11; ++r) EXPECT_TRUE(plan.Changed(r));
  // An empty grid: insert just blanks from the row down, no question.
  plan.DeleteAllRows();
  host.asks.clear();
  EXPECT_EQ(plan.InsertRow(2, host), 0);
  EXPECT_TRUE(host.asks.isEmpty());
  EXPECT_EQ(plan.GetColFilled(2), 0);
}

TEST_F(TactCalc, PositionEditorLinesDropTheThirdDecimal) {
  CTactPlan plan = Plan();
  plan.SetCell(kColPos, 1, "0.000");
  SetRow(plan, 1, {"5.000", "12.345", "100.00", "0.30", "0.30", "0.100", "0", "0", "2", "0"});
  SetRow(plan, 2, {"5.000", "-2.000", "50.00", "0.20", "0.10", "0.055", "1", "1", "0", "0"});
  QStringList lines;
  EXPECT_EQ(plan.PntLines(2, 3, &lines), 0);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "12.34,100.00,0.30,0.30,0,0,0.10,0.00,0.00,0,0,0,2,0,0,\r\n");
  EXPECT_EQ(lines[1], "-2.00,50.00,0.20,0.10,0,0,0.05,0.00,0.00,1,0,1,0,0,0,\r\n");
  // A changed row gives an empty line, the others theirs.
  plan.SetChanged(3, true);
  EXPECT_EQ(plan.PntLines(2, 3, &lines), 0);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "12.34,100.00,0.30,0.30,0,0,0.10,0.00,0.00,0,0,0,2,0,0,\r\n");
  EXPECT_EQ(lines[1], "\r\n");
}

TEST_F(TactCalc, CellTexts) {
  const auto f = TactFormats(0, true, 4);
  const auto r = TactFormats(1, false, 1);
  EXPECT_EQ(f[kColLoad].Max, 999999);
  EXPECT_EQ(r[kColLoad].QntDecimal, 6);
  EXPECT_EQ(r[kColLoad].Max, 9999999);
  EXPECT_EQ(r[kColSMotion].Max, 0);
  EXPECT_EQ(r[kColGainSet].Max, 0);
  EXPECT_EQ(f[kColGainSet].Max, 3);
  struct Case {
    int col;
    const char* in;
    int sts;
    const char* out;
  } const cases[] = {
      {kColPos, "12.3456", 0, "12.346"}, {kColPos, "123456", -1, "123456"}, {kColPos, "-12345.5", 0, "-12345.500"},
      {kColVel, "1.5", 0, "1.50"},       {kColVel, "", 0, ""},               {kColAcc, "abc", -1, "abc"},
      {kColInc, "1", 0, "1"},            {kColLoad, "1000.5", -1, "1000.5"},
  };
  for (const Case& c : cases) {
    QString out;
    EXPECT_EQ(ReFrmtTextCell(c.in, f[size_t(c.col)], &out), c.sts) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
  int32_t v = 0;
  EXPECT_EQ(CnvTextToValScaled("100.00", f[kColVel], 3, &v), 0);
  EXPECT_EQ(v, 100000);
  QString t;
  EXPECT_EQ(CnvValScaledToText(12345, f[kColVel], 3, &t), 0);
  EXPECT_EQ(t, "12.35");
  EXPECT_EQ(CnvValScaledToText(-12345, f[kColVel], 3, &t), 0);
  EXPECT_EQ(t, "-12.35");
}

}  // namespace
}  // namespace tavi::tact

namespace tavi::tact {
namespace {

TEST_F(TactCalc, SMotionAndRestoreWriteLists) {
  // Patterns 1 (S-motion, gain set 2) and 2 (plain, gain set 1) computed.
  auto computed = [&](int sets) {
    CTactPlan plan = Plan(4);
    (void)sets;
    plan.SetCell(kColPos, 1, "0.000");
    SetRow(plan, 1, {"5.000", "100.000", "100.00", "0.30", "0.30", "0.100", "1", "0", "2", "0"});
    SetRow(plan, 2, {"5.000", "0.000", "100.00", "0.30", "0.30", "0.100", "0", "0", "1", "0"});
    EXPECT_EQ(plan.Execute(host), 2);
    return plan;
  };
  struct Case {
    int sets;
    int32_t gainNow, ratioNow;
    int expect;
    std::vector<int32_t> values;  // feed-forward gains of the sets, then the ratio
    std::array<bool, 4> marks;
  } const cases[] = {
      {4, 70, 0, 0, {70, 70, 90, 70, 100}, {false, false, true, false}},
      {1, 70, 0, 0, {90, 100}, {true, false, false, false}},  // one set: set 0 is written
      {4, 95, 100, 2, {}, {false, false, true, false}},       // already there: nothing to write
  };
  for (const Case& c : cases) {
    CTactPlan plan = computed(c.sets);
    std::array<bool, 4> marks{};
    std::vector<STactParaWrite> list;
    auto item = [&](int region, int it) {
      return region == 8 && it == 39 ? c.ratioNow : c.gainNow;
    };
    EXPECT_EQ(SMotionWriteList(plan, c.sets, item, &marks, &list), c.expect) << c.sets;
    EXPECT_EQ(marks, c.marks);
    std::vector<int32_t> values;
    for (const auto& w : list) values.push_back(w.value);
    EXPECT_EQ(values, c.values);
    if (!list.empty()) {
      EXPECT_EQ(list.back().item, 39);
      EXPECT_EQ(list.front().item, 32);
    }
  }
  // An edited S-motion row counts as not computed.
  CTactPlan plan = computed(4);
  plan.SetChanged(2, true);
  plan.SetChanged(3, true);
  std::array<bool, 4> marks{};
  std::vector<STactParaWrite> list;
  EXPECT_EQ(SMotionWriteList(plan, 4, [](int, int) { return 0; }, &marks, &list), 1);
  // Restore: the saved values when the controller differs, else nothing.
  EXPECT_EQ(RestoreWriteList(plan, 4, [](int, int it) { return it == 39 ? 0 : 70; }, &list), 2);
  EXPECT_EQ(RestoreWriteList(plan, 4, [](int, int it) { return it == 39 ? 100 : 90; }, &list), 0);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[3].item, 90);
  EXPECT_EQ(list[3].value, 70);
  EXPECT_EQ(list[4].value, 0);
}


// The tuning window's record for the calculator: the working record, the
// window's values and where the gain sets come from offline and online.
TEST_F(TactCalc, RecordOfTheTuningWindow) {
  STactRecordIn in;
  in.Rec = TunedWindow(*rav).Rec;
  in.Rec.NoGainSetTuned = 2;
  in.Rec.NoDirManual = 1;
  in.Rec.NoContentsManual = 2;
  in.Lead = 10000;
  in.Attitude = 1;
  in.InrtiaTotal = 2.5e-5;
  in.TrqFrctnDynamic = 0.0125;
  in.CffcntFrctnViscs = 1.5e-4;
  in.ValSMotionInit = {11, 12, 13, 14, 100};
  for (int g = 0; g < 4; ++g) {
    in.ParaInitVal[size_t(6 * g)] = 5 + g;       // servo gain No.
    in.ParaInitVal[size_t(6 * g + 1)] = 70 + g;  // feed-forward gain
    in.ParaInitVal[size_t(6 * g + 2)] = 200 + g; // velocity loop P gain
  }
  in.Inp = 10;
  double pTuned = 0;
  ASSERT_EQ(rav->CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(1, in.InrtiaTotal, in.CffcntFrctnViscs,
                                                                                 40.0, &pTuned),
            0);
  const SGainSetTact tuned{45, 60, int16_t(std::lround(pTuned))};
  const auto eq = [](const SGainSetTact& a, const SGainSetTact& b) {
    return a.GainPos == b.GainPos && a.GainFeedfrwrd == b.GainFeedfrwrd && a.GainVelPrprtnl == b.GainVelPrprtnl;
  };

  // Offline with the tuning method: every set gets the tuned gains.
  in.CapTuningMethod = true;
  SDatTactTimeCalc d;
  ASSERT_EQ(TactRecordOfWindow(*rav, in, &d), 0);
  EXPECT_EQ(d.NoModel, 1);
  EXPECT_EQ(d.Lead, 10000);
  EXPECT_EQ(d.Stroke, 400);
  EXPECT_EQ(d.LoadCrrier, 5000);
  EXPECT_EQ(d.InrtiaTotal, 25000);
  EXPECT_EQ(d.TrqFrctnDynamic, 12500);
  EXPECT_EQ(d.CffcntFrctnViscs, 150000);
  EXPECT_EQ(d.Attitude, 1);
  EXPECT_EQ(d.RateAttnuatn, 80);
  EXPECT_EQ(d.BandCntrlVel, 40);
  EXPECT_GT(d.BandCntrlCrrnt, 0);
  EXPECT_EQ(d.NoDirManual, 1);
  EXPECT_EQ(d.NoContentsManual, 2);
  EXPECT_EQ(d.WidthPosDflt, 100);
  for (const SGainSetTact& g : d.GainSet) EXPECT_TRUE(eq(g, tuned));
  EXPECT_EQ(d.ValSMotionInit, in.ValSMotionInit);

  // Offline without it: set 0 from the attribute data, copied into 1..3;
  // the attenuation rate and velocity band from the attribute data too.
  in.CapTuningMethod = false;
  ASSERT_EQ(TactRecordOfWindow(*rav, in, &d), 0);
  int32_t pos = 0, ff = 0, rate = 0;
  ASSERT_EQ(rav->GetGainPosFromAtrDatStrokeRavEriZevi(1, 10.0, 400, &pos), 0);
  ASSERT_EQ(rav->GetGainPosFeedfrwrdRavEriZevi(1, 10.0, 400, &ff), 0);
  ASSERT_EQ(rav->GetRateAttnuatnFromAtrDatStrokeRavEriZevi(1, 10.0, 400, &rate), 0);
  EXPECT_EQ(d.GainSet[0].GainPos, pos);
  EXPECT_EQ(d.GainSet[0].GainFeedfrwrd, ff);
  EXPECT_GT(d.GainSet[0].GainVelPrprtnl, 0);
  for (const SGainSetTact& g : d.GainSet) EXPECT_TRUE(eq(g, d.GainSet[0]));
  EXPECT_EQ(d.RateAttnuatn, rate);

  // Online: the gains saved at opening, the tuned set replaced (a set
  // outside 0..3 counts as 0); the controller's positioning band x 10.
  in.Online = true;
  in.CapTuningMethod = true;
  ASSERT_EQ(TactRecordOfWindow(*rav, in, &d), 0);
  EXPECT_EQ(d.WidthPosDflt, 100);
  EXPECT_TRUE(eq(d.GainSet[0], {30, 70, 200}));
  EXPECT_TRUE(eq(d.GainSet[1], {35, 71, 201}));
  EXPECT_TRUE(eq(d.GainSet[2], tuned));
  EXPECT_TRUE(eq(d.GainSet[3], {45, 73, 203}));
  in.Rec.NoGainSetTuned = -1;
  ASSERT_EQ(TactRecordOfWindow(*rav, in, &d), 0);
  EXPECT_TRUE(eq(d.GainSet[0], tuned));
  EXPECT_TRUE(eq(d.GainSet[2], {40, 72, 202}));
  in.CapTuningMethod = false;
  ASSERT_EQ(TactRecordOfWindow(*rav, in, &d), 0);
  EXPECT_TRUE(eq(d.GainSet[0], {30, 70, 200}));

  // The tuning method's code: (record's CodeMethod, NoRule, simple rule).
  const struct {
    int16_t codeMethod, noRule;
    int rule;
    int16_t want;
  } methods[] = {{3, -1, -1, -2}, {0, 2, 2, -2}, {-1, -1, -1, -1}, {-1, 1, 1, 1}, {-1, 3, 3, 3}};
  for (const auto& m : methods) {
    in.Rec.CodeMethod = m.codeMethod;
    in.Rec.NoRule = m.noRule;
    in.NoRuleSmplTune = m.rule;
    ASSERT_EQ(TactRecordOfWindow(*rav, in, &d), 0) << m.codeMethod << " " << m.noRule;
    EXPECT_EQ(d.CodeMethod, m.want) << m.codeMethod << " " << m.noRule;
  }

  // A model the library does not know: 52, the record left as it was.
  in.Rec.NoModel = 999;
  const SDatTactTimeCalc before = d;
  EXPECT_EQ(TactRecordOfWindow(*rav, in, &d), kErrTactOpen);
  EXPECT_EQ(d.NoModel, before.NoModel);
}

// The tuning window's controls while the calculator is open and after it
// closed: page buttons follow the calculator alone, the overwrite button
// also needs a loaded record, the test-run controls an online axis, the
// current radio the current feedback.
TEST(TactLock, ControlsByCalculatorAxisRecordAndCurrentFeedback) {
  struct Case {
    bool busy, online, rcrd, cur;
    bool next, overWrt, start, curRadio;
  } cases[] = {
      {true, true, true, true, false, false, false, false},
      {false, true, true, true, true, true, true, true},
      {false, true, false, false, true, false, true, false},
      {false, false, true, true, true, true, false, false},
      {true, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const auto list = CtrlsTactTime(c.busy, STactLockState{c.online, c.rcrd, c.cur});
    auto en = [&](const char* n) {
      for (const auto& [name, e] : list)
        if (name == QLatin1String(n)) return int(e);
      return -1;
    };
    SCOPED_TRACE(testing::Message() << c.busy << c.online << c.rcrd << c.cur);
    EXPECT_EQ(en("spdbtnNext"), int(c.next));
    EXPECT_EQ(en("bitbtnSaveDataSave"), int(c.next));
    EXPECT_EQ(en("bitbtnSaveDataOverWrt"), int(c.overWrt));
    EXPECT_EQ(en("bitbtnTestRunStartTestRun"), int(c.start));
    EXPECT_EQ(en("gpbTestRunResultGraph"), int(c.start));
    EXPECT_EQ(en("rdbDspSeriesCurTestRunResult"), int(c.curRadio));
  }
}

}  // namespace
}  // namespace tavi::tact
