// Identification's rules over a library whose answers the test sets:
// Start's chain, the monitoring parameter, the fastest pattern and the
// evaluation of a recording.
#include <gtest/gtest.h>

#include <vector>

#include "tuning/ident/IdentRules.h"

namespace tavi::ident {
namespace {

// The scripted library (plain entry points, so its answers are globals).
struct Script {
  double velMax = 500;       // mm/s
  int32_t accMax = 100;      // 0.01 G
  double plan = 200;         // ms
  int32_t loadMax = 20000;   // 0.001 kg
  int32_t status = 0;        // of the identification
  int32_t out[3] = {1234567, 2000, 30000};
  int16_t fastAcc = 80;
  int32_t fastVel = 400000;
  // What the identification was handed.
  int32_t qnt = 0, diff = 0, avg = 0, cycle = 0, load = 0, vel0 = 0, cur0 = 0;
};
// Captureless lambdas can't hold state, so they share this one object. A test that calls the
// library sets it back to Script{} first, or the answers set by an earlier test would carry over
// into it.
Script S;

// Each entry reads S when it is called, not when the table is built, so a test builds the table
// once and still changes the answers between calls.
RavEriZeviFnTbl Fake() {
  RavEriZeviFnTbl t;
  // The comma expression stores the answer through the pointer, then yields 0, which the rules
  // take as success.
  t.GetMaxVelRavEriZevi = [](int32_t, double, int32_t, double* v) { return *v = S.velMax, int32_t(0); };
  t.GetMaxAccRavEriZevi = [](int32_t, double, int32_t, int32_t* a) { return *a = S.accMax, int32_t(0); };
  t.GetMaxMassCrrierRavEriZevi = [](int32_t, double, int32_t, int32_t, int32_t* m) {
    return *m = S.loadMax, int32_t(0);
  };
  t.CalcTimeTotalPlanRunningTaktTimeCalc = [](int32_t, double, int32_t, int32_t, double, double, int32_t, int32_t,
                                              int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                              double* time) { return *time = S.plan, int32_t(0); };
  t.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi =
      [](int32_t, double, int32_t, int32_t, double, double, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
         int16_t* acc, int32_t* vel) {
        *acc = S.fastAcc;
        *vel = S.fastVel;
        return int32_t(0);
      };
  t.CalcSysIdentifyTarnRavEriZevi = [](int32_t, double, int32_t, const int32_t* vel, const int32_t* cur, int32_t qnt,
                                       int32_t diff, int32_t avg, int32_t cycle, int32_t load, int32_t* jt,
                                       int32_t* bm, int32_t* dm) {
    // Reads the first sample of both arrays, so it must not be called with an empty recording.
    S.qnt = qnt, S.diff = diff, S.avg = avg, S.cycle = cycle, S.load = load, S.vel0 = vel[0], S.cur0 = cur[0];
    *jt = S.out[0], *bm = S.out[1], *dm = S.out[2];
    // The outputs are filled in even when the status reports a failure, which lets the test see
    // that such values are not passed on.
    return S.status;
  };
  return t;
}

// A valid page: a 100 mm move inside the 400 mm stroke, with every value below the scripted
// limits. A case therefore needs to change just the field it is about.
SIdentPage Page() {
  SIdentPage p;
  p.Pos[0] = "10.00";
  p.Pos[1] = "110.00";
  p.Acc = "0.30";
  p.Dcl = "0.30";
  p.Vel = "200.00";
  p.Load = "2.000";
  return p;
}

SIdentCtlr Ctlr() {
  SIdentCtlr c;
  c.Online = true;
  c.MaxV = 60000;  // 600 mm/s
  // In 0.01 G, so 100 is 1.00 G and leaves room above the page's 0.30.
  c.MaxA = c.MaxD = 100;
  c.Inp = 10;
  c.Spow = 70;
  // Carries a bit above the low half on purpose: the moves are expected to hold just 0x50.
  c.Dpow = 0x10050;
  c.Liml = -30;
  return c;
}

// In 0.001 mm, so 400 mm; the page's "400.01" is 10 units beyond it.
constexpr int32_t kStrokeEnd = 400000;

// Two kinds of answer are told apart. A field that can't be used gives a Code and no Conf; a value
// above a limit leaves Code at 0 and gives Conf 13 with the limit as text. Callers have to look at
// both before they move the axis.
TEST(IdentStart, ChainGivesTheFirstRefusal) {
  struct Case {
    const char* what;
    // Edits a fresh valid page and controller, so the cases don't depend on their order.
    std::function<void(SIdentPage&, SIdentCtlr&)> set;
    int code, focus, conf;
    const char* limit;
  } cases[] = {
      {"all fine", [](SIdentPage&, SIdentCtlr&) {}, 0, kEdtNone, 0, ""},
      {"start not a number", [](SIdentPage& p, SIdentCtlr&) { p.Pos[0] = "x"; }, 32, kEdtStart, 0, ""},
      {"end beyond the stroke", [](SIdentPage& p, SIdentCtlr&) { p.Pos[1] = "400.01"; }, 32, kEdtEnd, 0, ""},
      {"end on the start", [](SIdentPage& p, SIdentCtlr&) { p.Pos[1] = "10.00"; }, 32, kEdtEnd, 0, ""},
      {"acceleration 0", [](SIdentPage& p, SIdentCtlr&) { p.Acc = "0.00"; }, 33, kEdtAcc, 0, ""},
      {"deceleration empty", [](SIdentPage& p, SIdentCtlr&) { p.Dcl = ""; }, 33, kEdtDcl, 0, ""},
      {"velocity not a number", [](SIdentPage& p, SIdentCtlr&) { p.Vel = "fast"; }, 34, kEdtVel, 0, ""},
      // The library's 500 mm/s is below the controller's 600.
      {"velocity above the limit", [](SIdentPage& p, SIdentCtlr&) { p.Vel = "500.01"; }, 0, kEdtVel, 13, "500.00"},
      {"velocity on the limit", [](SIdentPage& p, SIdentCtlr&) { p.Vel = "500.00"; }, 0, kEdtNone, 0, ""},
      {"controller's limit lower", [](SIdentPage&, SIdentCtlr& c) { c.MaxV = 15000; }, 0, kEdtVel, 13, "150.00"},
      {"velocity first, then acceleration",
       [](SIdentPage& p, SIdentCtlr& c) {
         // Two limits are broken at once: 550 is above the library's 500, and the page's 0.30 G is
         // above 0.20 G. Just the velocity is reported, which fixes the order of the checks.
         p.Vel = "550.00";
         c.MaxA = 20;
       },
       0, kEdtVel, 13, "500.00"},
      {"acceleration above the controller's", [](SIdentPage&, SIdentCtlr& c) { c.MaxA = 20; }, 0, kEdtAcc, 13,
       "0.20"},
      {"deceleration above", [](SIdentPage&, SIdentCtlr& c) { c.MaxD = 29; }, 0, kEdtDcl, 13, "0.29"},
  };
  const RavEriZeviFnTbl fn = Fake();
  S = Script{};
  for (const Case& k : cases) {
    SIdentPage p = Page();
    SIdentCtlr c = Ctlr();
    k.set(p, c);
    const SIdentStart r = ChkStartIdent(fn, p, SIdentAct{}, c, kStrokeEnd);
    EXPECT_EQ(r.Code, k.code) << k.what;
    EXPECT_EQ(r.Focus, k.focus) << k.what;
    EXPECT_EQ(r.Conf, k.conf) << k.what;
    EXPECT_EQ(r.Limit, QString(k.limit)) << k.what;
  }
}

// The plan time is compared unrounded: 9.999 ms is still refused, though it would print as 10.00.
TEST(IdentStart, PlanOfNineMsIsRefusedTenStarts) {
  const RavEriZeviFnTbl fn = Fake();
  for (auto [plan, code] : {std::pair{9.0, 81}, {9.999, 81}, {10.0, 0}, {2500.0, 0}}) {
    S = Script{};
    S.plan = plan;
    const SIdentStart r = ChkStartIdent(fn, Page(), SIdentAct{}, Ctlr(), kStrokeEnd);
    EXPECT_EQ(r.Code, code) << plan;
    if (code == 0) {
      EXPECT_EQ(r.PlanMs, plan);
    }
  }
  // A copy, so the working table stays as it is. The replaced entry fails without writing its
  // output, so the result must come from the return value. S.plan is still 2500 here and can't be
  // the cause of the refusal.
  RavEriZeviFnTbl noLib = fn;
  noLib.GetMaxVelRavEriZevi = [](int32_t, double, int32_t, double*) { return int32_t(2); };
  EXPECT_EQ(ChkStartIdent(noLib, Page(), SIdentAct{}, Ctlr(), kStrokeEnd).Code, 27);
}

// Positions and the in-position width follow the controller's decimals, while velocity and
// acceleration do not. With two decimals 10.00 mm becomes 1000; with three, 10.01 mm becomes 10010
// and the width of 10 becomes 100.
TEST(IdentStart, Blocks) {
  const RavEriZeviFnTbl fn = Fake();
  S = Script{};
  struct Case {
    const char* what;
    int digits;
    uint32_t atyp;
    bool mini;
    const char *start, *end;
    // In the clamped case 390.00 mm would be 390000 at three decimals, but a wrapping axis ends
    // one unit below a full turn, at 359999.
    int32_t pStart, pEnd, pFin, inp;
  } cases[] = {
      {"two decimals", 2, 0, false, "10.00", "110.00", 1000, 11000, 0, 10},  // LIML -30 + 30
      {"three decimals", 3, 0, false, "10.01", "110.00", 10010, 110000, 0, 100},
      {"raised to MINI", 3, 1u << 24, true, "10.00", "110.00", 10000, 110000, 0, 150},
      {"wraps: rest at 0", 2, 0x300, false, "10.00", "110.00", 1000, 11000, 0, 10},
      {"wraps: clamped", 3, 0x300, false, "10.00", "390.00", 10000, 359999, 0, 100},
  };
  for (const Case& k : cases) {
    SIdentPage p = Page();
    p.Pos[0] = k.start;
    p.Pos[1] = k.end;
    SIdentCtlr c = Ctlr();
    c.DigitDecPos = k.digits;
    c.Atyp = k.atyp;
    c.RaiseToMini = k.mini;
    // Set for every case, but it takes effect just where RaiseToMini is on: there the scaled width
    // of 100 is raised to 150, elsewhere it stays 10 or 100.
    c.Mini = 150;
    const SIdentStart r = ChkStartIdent(fn, p, SIdentAct{}, c, kStrokeEnd);
    ASSERT_EQ(r.Code, 0) << k.what;
    EXPECT_EQ(r.Start.Pcmd, k.pStart) << k.what;
    EXPECT_EQ(r.End.Pcmd, k.pEnd) << k.what;
    EXPECT_EQ(r.Fin.Pcmd, k.pFin) << k.what;
    EXPECT_EQ(r.Start.Inp, k.inp) << k.what;
    // The three moves differ in their target alone; 200.00 mm/s and 0.30 G give 20000 and 30 at
    // either number of decimals.
    for (const SDirectMoveBlk* b : {&r.Start, &r.End, &r.Fin}) {
      EXPECT_EQ(b->Vcmd, 20000) << k.what;
      EXPECT_EQ(b->Acmd, 30) << k.what;
      EXPECT_EQ(b->Dcmd, 30) << k.what;
      EXPECT_EQ(b->Spow, 70) << k.what;
      EXPECT_EQ(b->Dpow, 0x50) << k.what;
      EXPECT_EQ(b->Ctlf, 0) << k.what;
    }
  }
  // The rest next to the minus soft limit, 0.30 mm inside it.
  SIdentCtlr c = Ctlr();
  // The soft limit is in 0.01 mm whatever the decimals: 500 + 30 gives 530, and with three
  // decimals the sum is scaled by ten to 5300.
  c.Liml = 500;
  EXPECT_EQ(ChkStartIdent(fn, Page(), SIdentAct{}, c, kStrokeEnd).Fin.Pcmd, 530);
  c.DigitDecPos = 3;
  EXPECT_EQ(ChkStartIdent(fn, Page(), SIdentAct{}, c, kStrokeEnd).Fin.Pcmd, 5300);
}

// The upper half of the word holds the cycle and the lowest digit the mode. 0x0002ABC2 with mode 3
// becomes 0x0001ABC3, so ABC survives the change.
TEST(IdentStart, MonitoringParameter) {
  struct Case {
    uint32_t fmnt;
    int cap;
    bool change;
    uint32_t wanted;
  } cases[] = {
      {0x00010001, 1, false, 0x00010001},  // already cycle 1 and the mode
      {0x00010003, 3, false, 0x00010003},
      {0x00010001, 3, true, 0x00010003},
      {0x00050001, 1, true, 0x00010001},   // cycle 5
      {0x0002ABC2, 3, true, 0x0001ABC3},   // the other bits kept
  };
  for (const Case& k : cases) {
    // Starts at 0 so that the unchanged cases also prove the wanted value is written when the
    // function returns false.
    uint32_t w = 0;
    EXPECT_EQ(FmntForIdent(k.fmnt, k.cap, &w), k.change) << std::hex << k.fmnt;
    EXPECT_EQ(w, k.wanted) << std::hex << k.fmnt;
  }
}

TEST(IdentFastest, AsksRefusesAndFills) {
  const RavEriZeviFnTbl fn = Fake();
  S = Script{};
  int asked = 0;
  bool answer = true;
  // Captures by reference: later changes to answer take effect, and asked counts over the whole
  // test.
  auto ask = [&] { return ++asked, answer; };
  SIdentPage p = Page();
  // A missing load is refused before the question, so the user isn't asked about a fill that can't
  // happen.
  p.Load = "";
  EXPECT_EQ(FastestIdent(fn, &p, SIdentAct{}, Ctlr(), kStrokeEnd, ask).Code, 62);
  EXPECT_EQ(asked, 0);
  // A velocity typed: asked, and No writes nothing.
  p = Page();
  answer = false;
  SIdentFast r = FastestIdent(fn, &p, SIdentAct{}, Ctlr(), kStrokeEnd, ask);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(p.Vel, "200.00");
  // Empty pattern: not asked; 400 mm/s and 0.80 G, each cut to the controller's limits.
  p.Vel = p.Acc = p.Dcl = "";
  SIdentCtlr c = Ctlr();
  // Lower than the run's 0.80 G for the deceleration alone, so it is cut to 0.50 while the
  // acceleration keeps 0.80.
  c.MaxD = 50;
  r = FastestIdent(fn, &p, SIdentAct{}, c, kStrokeEnd, ask);
  EXPECT_EQ(asked, 1);
  // The answer is still No at this point, so the fill shows that the question was skipped and not
  // answered.
  EXPECT_TRUE(r.Written);
  EXPECT_EQ(p.Vel, "400.00");
  EXPECT_EQ(p.Acc, "0.80");
  EXPECT_EQ(p.Dcl, "0.50");
  // A load above the maximum is refused with the load focused.
  p = Page();
  // One gram above the scripted 20000; 20.000 below is accepted, so the maximum itself is allowed.
  p.Load = "20.001";
  answer = true;
  r = FastestIdent(fn, &p, SIdentAct{}, Ctlr(), kStrokeEnd, ask);
  EXPECT_EQ(r.Code, 25);
  EXPECT_EQ(r.Focus, kEdtLoad);
  EXPECT_EQ(p.Vel, "200.00");
  p.Load = "20.000";
  EXPECT_EQ(FastestIdent(fn, &p, SIdentAct{}, Ctlr(), kStrokeEnd, ask).Code, 0);
  p.Pos[1] = "10.00";
  EXPECT_EQ(FastestIdent(fn, &p, SIdentAct{}, Ctlr(), kStrokeEnd, ask).Code, 63);
}

// What the fastest pattern fills passes Start's own limits, also where the
// library's fastest run is faster than the actuator allows for its stroke
// or accelerates harder than the actuator may: the fill is lowered to
// those limits, the velocity shown rounded down.
TEST(IdentFastest, WhatItFillsPassesStart) {
  const RavEriZeviFnTbl fn = Fake();
  struct Case {
    const char* what;
    // Cutting to two decimals matters here: 398.4357 shown as 398.44 would lie above the limit,
    // and Start would answer with Conf 13. Rounded down to 398.43 it passes.
    double velMax;  // the actuator's top velocity for the stroke, mm/s
    int32_t accMax, fastVel;
    int16_t fastAcc;
    const char *vel, *acc;
  } const cases[] = {
      {"the run's own", 500, 100, 398437, 80, "398.43", "0.80"},
      {"faster than the stroke allows", 398.4357, 100, 523456, 80, "398.43", "0.80"},
      {"harder than the actuator may", 500, 70, 398437, 95, "398.43", "0.70"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    S = Script{};
    S.velMax = k.velMax, S.accMax = k.accMax, S.fastVel = k.fastVel, S.fastAcc = k.fastAcc;
    SIdentPage p = Page();
    p.Vel = p.Acc = p.Dcl = "";
    const SIdentFast f = FastestIdent(fn, &p, SIdentAct{}, Ctlr(), kStrokeEnd, [] { return true; });
    ASSERT_EQ(f.Code, 0);
    ASSERT_TRUE(f.Written);
    EXPECT_EQ(p.Vel.toStdString(), k.vel);
    EXPECT_EQ(p.Acc.toStdString(), k.acc);
    EXPECT_EQ(p.Dcl.toStdString(), k.acc);
    // The filled page goes to Start unchanged, with the same library answers, controller and
    // stroke.
    const SIdentStart r = ChkStartIdent(fn, p, SIdentAct{}, Ctlr(), kStrokeEnd);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Conf, 0) << r.Limit.toStdString();
  }
}

TEST(IdentEval, RecordCountsCodesAndArguments) {
  const RavEriZeviFnTbl fn = Fake();
  struct Case {
    const char* what;
    int64_t nVel, nCur;
    // The caller supplies the sample minimum and the code for falling short of it, so 14999 of
    // 15000 gives 65 and 7999 of 8000 gives 92.
    int min, codeShort;
    int32_t status;
    int32_t out[3];
    int code;
    bool silent;
  } cases[] = {
      {"15,000 evaluate", 15000, 15000, 15000, 65, 0, {1234567, 2000, 30000}, 0, false},
      {"one short", 14999, 14999, 15000, 65, 0, {1, 1, 1}, 65, false},
      {"8,000-sample model", 7999, 7999, 8000, 92, 0, {1, 1, 1}, 92, false},
      {"8,000 enough there", 8000, 8000, 8000, 92, 0, {1234567, 2000, 30000}, 0, false},
      {"none recorded", 0, 0, 15000, 65, 0, {1, 1, 1}, 0, true},
      {"current short", 15000, 100, 15000, 65, 0, {1, 1, 1}, 65, false},
      {"library fails", 15000, 15000, 15000, 65, 7, {1, 1, 1}, 64, false},
      {"negative inertia", 15000, 15000, 15000, 65, 0, {-1, 1, 1}, 72, false},
      {"negative friction", 15000, 15000, 15000, 65, 0, {1, 1, -5}, 72, false},
  };
  for (const Case& k : cases) {
    S = Script{};
    S.status = k.status;
    std::copy(k.out, k.out + 3, S.out);
    // The values have fractions beyond the library's units to show the cut: -12.3456789 mm/s is
    // -12345.6789 in 0.001 mm/s and arrives as -12345, where rounding down would give -12346.
    std::vector<double> vel(size_t(k.nVel), -12.3456789), cur(size_t(k.nCur), 345.9);
    SIdentEvalIn in;
    // The input holds bare pointers into the vectors, which must outlive the call. With no samples
    // they may be null.
    in.Vel = vel.data(), in.QntVel = k.nVel, in.Crrnt = cur.data(), in.QntCrrnt = k.nCur;
    in.MinSmpl = k.min, in.CodeShort = k.codeShort, in.CycleMs = 1, in.Load = "2.000";
    const SIdentEval r = EvalIdent(fn, SIdentAct{}, in);
    EXPECT_EQ(r.Code, k.code) << k.what;
    EXPECT_EQ(r.Silent, k.silent) << k.what;
    // An empty recording has Code 0 as well, so Silent must be looked at before the results are
    // used.
    if (k.code != 0 || k.silent) {
      EXPECT_TRUE(r.Jt.isEmpty()) << k.what;
      continue;
    }
    // The library's integers become text with a fixed number of decimals: 1234567 is divided by
    // 1e9 here, and 30000 by 1e6 for Dm.
    EXPECT_EQ(r.Jt, "0.001234567") << k.what;
    EXPECT_EQ(r.Bm, "0.000002000") << k.what;
    EXPECT_EQ(r.Dm, "0.030000") << k.what;
    EXPECT_EQ(S.qnt, k.nVel) << k.what;
    EXPECT_EQ(S.diff, 1) << k.what;
    EXPECT_EQ(S.avg, 20) << k.what;
    EXPECT_EQ(S.load, 2000) << k.what;
    EXPECT_EQ(S.vel0, -12345) << k.what;  // 0.001 mm/s, toward zero
    EXPECT_EQ(S.cur0, 345) << k.what;
  }
}

// More current points than velocity points: the library is handed only
// as many as both arrays hold.
TEST(IdentEval, HandsNoMoreThanBothArraysHold) {
  const RavEriZeviFnTbl fn = Fake();
  S = Script{};
  std::vector<double> vel(15000, 1.0), cur(15500, 1.0);
  SIdentEvalIn in;
  // Passing on the 15500 of the current would make the library read 500 values past the end of the
  // velocity.
  in.Vel = vel.data(), in.QntVel = 15000, in.Crrnt = cur.data(), in.QntCrrnt = 15500, in.Load = "0";
  EXPECT_EQ(EvalIdent(fn, SIdentAct{}, in).Code, 0);
  EXPECT_EQ(S.qnt, 15000);
}

}  // namespace
}  // namespace tavi::ident
