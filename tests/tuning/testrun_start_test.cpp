// The start checks of a test run over a scripted library and window: each
// refusal in its order, the velocity lowered to the triangle profile, the
// S-motion and run-mode questions and the monitoring-mode nibble.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tunelib/RavEriZeviTbl.h"
#include "tuning/testrun/TestRunStart.h"

namespace tavi {
namespace {

// Drives ChkTestRunStart with no real library or window behind it. The stubs of StartTbl capture
// nothing and answer from the global g_start, while FakeUi plays the window: it answers from its
// own fields and logs some of its calls in order. StartIn gives inputs that pass, and a test bends
// one or two values in the inputs, the fake or g_start to reach a given outcome. Because g_start
// outlives a test, it has to be reset before a case changes it.
struct StartLib {
  double velModel = 1000;    // mm/s
  int32_t velLoad = 800000;  // 0.001 mm/s
  int32_t velTri = 1000000;
  // Flags the stubs hand back through their out-parameter; stsTrapezoid is instead the returned
  // status. A status of 2 here is expected back as kLibError with code 2, whereas the same 2 in
  // stsTimes is expected as kToolError with kTrErrPlanTimes.
  int32_t trapezoid = 0, risk = 0, stsTrapezoid = 0;
  int32_t stsTimes = 0;
  // Handed out as t1 to t4. The planned time expected below is 700, which is 200 + 300 + 200, so
  // the leading 1 shows that t1 stays out of the sum.
  double times[4] = {1, 200, 300, 200};
};
StartLib g_start;

// Fills in just these seven entries; a check that starts calling another library function needs a
// stub here too.
RavEriZeviFnTbl StartTbl() {
  RavEriZeviFnTbl t;
  t.GetMaxVelRavEriZevi = [](int32_t, double, int32_t, double* v) -> int32_t {
    *v = g_start.velModel;
    return 0;
  };
  t.GetMaxVelCrrspndLoadCrrier_RavEriZevi = [](int32_t, double, int32_t, int32_t, int32_t* v) -> int32_t {
    *v = g_start.velLoad;
    return 0;
  };
  t.CalcMaxVelRunningTriangleTaktTimeCalc = [](int32_t, int32_t, int32_t, int32_t* v) -> int32_t {
    *v = g_start.velTri;
    return 0;
  };
  t.ChkPtnRun_DrvTrapzoidCoercion = [](int32_t, int32_t, int32_t, int32_t, int32_t* f) -> int32_t {
    *f = g_start.trapezoid;
    return g_start.stsTrapezoid;
  };
  t.JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi =
      [](int32_t, double, int32_t, int32_t, double, double, int32_t, int32_t, int32_t, int32_t, int32_t,
         int32_t, int32_t, int32_t, int32_t, int32_t, int32_t* risk) -> int32_t {
    *risk = g_start.risk;
    return 0;
  };
  t.CalcTimeRunAccUniformDclTaktTimeCalc =
      [](int32_t, int32_t, int32_t, int32_t, double, double, int32_t, int32_t, int32_t, int32_t, int32_t,
         int32_t, int32_t, int32_t, int32_t, double* t1, double* t2, double* t3, double* t4) -> int32_t {
    *t1 = g_start.times[0];
    *t2 = g_start.times[1];
    *t3 = g_start.times[2];
    *t4 = g_start.times[3];
    return g_start.stsTimes;
  };
  t.GetTypeMotionRavEriZevi = [](int32_t, int32_t* type) -> int32_t {
    *type = 0;
    return 0;
  };
  return t;
}

class FakeUi final : public ITestRunStartUi {
 public:
  // pending is live state: OfferRestart clears it when restartOk is set, and both write methods
  // overwrite it with pendingAfterWrite.
  bool pending = false, restartOk = true, pendingAfterWrite = false;
  // Indexed by the numeric value of Ask, so that value must stay within 0 to 3. The cases use 0
  // for S-motion over 2 s, 1 for the overshoot risk, 2 for the run mode and 3 for the monitoring
  // mode.
  bool answers[4] = {true, true, true, true};
  bool needsRunMode = false;
  // A sampling value of -1 stands for no axis sampling; the case that sets 3 expects that axis
  // number back in Value.
  int wrtSMotion = 0, wrtFmntRet = 0, sampling = -1;
  // In hundredths, like the parsed accelerations: "0.30" becomes 30, so the default of 80 leaves
  // room and 29 is just too low.
  int32_t amax = 80;
  bool timesOk = true;
  std::vector<std::string> log;
  // Stays 0 until WrtFmnt is called, which is how a test sees that nothing was written.
  uint32_t fmntWritten = 0;

  bool Question(Ask which) override {
    log.push_back("ask " + std::to_string(int(which)));
    return answers[which];
  }
  bool RestartPending() override { return pending; }
  bool OfferRestart() override {
    log.push_back("restart");
    if (restartOk) pending = false;
    return restartOk;
  }
  void RefreshGainTestRun() override { log.push_back("gains"); }
  // The stroke end is in 0.001 mm, so 100000 is 100 mm and a start of "100.001" lies one unit
  // beyond it.
  int PosStrokeEnd(int32_t* end) override {
    *end = 100000;
    return 0;
  }
  int MaxAccLimtSMotion(int32_t, int, int, int, int32_t* acc) override {
    *acc = amax;
    return 0;
  }
  int JudgeTimeAccDcl(int32_t, int32_t, int32_t, int32_t, int, int, int, bool* ok) override {
    *ok = timesOk;
    return 0;
  }
  int32_t FeedfrwrdOfSet(int) override { return 50; }
  bool RunModeNeedsChange(int, int) override { return needsRunMode; }
  // Leaves a restart outstanding when pendingAfterWrite is set. After this write that is expected
  // to end in kStopped, after WrtFmnt in kNoRestart.
  int WrtValSMotion(int, int) override {
    log.push_back("write s-motion");
    pending = pendingAfterWrite;
    return wrtSMotion;
  }
  int ShowPlanTimes(double, double, double) override { return 0; }
  void ChkSafetySpeed() override { log.push_back("safety"); }
  int SamplingAxis() override { return sampling; }
  int WrtFmnt(uint32_t v) override {
    fmntWritten = v;
    pending = pendingAfterWrite;
    return wrtFmntRet;
  }
  void ReadBufferGeometry() override { log.push_back("geometry"); }
};

// Every value lies inside the default limits: 100 mm/s is 100000 against a load limit of 800000,
// and 0.30 is 30 against 100 for Maxa and Maxd. The low nibble of Fmnt is 1, so no monitoring-mode
// question comes up.
STestRunStartIn StartIn() {
  STestRunStartIn in;
  in.TextStart = "0";
  in.TextEnd = "50";
  in.TextVel = "100";
  in.TextAcc = "0.30";
  in.TextDcl = "0.30";
  in.Lead = 10000;
  in.Maxv = 100000;
  in.Maxa = in.Maxd = 100;
  in.Fmnt = 0x31;
  return in;
}

using R = STestRunStartResult;

TEST(TestRunStart, ChecksInOrder) {
  struct Case {
    const char* name;
    // May also change g_start, which the lambdas reach as a global.
    std::function<void(STestRunStartIn&, FakeUi&)> set;
    R::Kind what;
    int code;
    int focus;
    // The limit that was exceeded, in the integer unit of the field, or the number of the sampling
    // axis; otherwise 0.
    int32_t value;
  };
  // Several inputs sit one step past a limit. "800.001" is 800001 against 800000, "1.01" is 101
  // against 100, and "0.0001" mm/s is less than one unit of 0.001 mm/s and so counts as velocity
  // 0. An actuator limit of 99.5 mm/s is reported as 99500.
  const Case cases[] = {
      {"all pass", [](STestRunStartIn&, FakeUi&) {}, R::kStart, 0, R::kFocusNone, 0},
      {"restart declined", [](STestRunStartIn&, FakeUi& u) { u.pending = true, u.restartOk = false; },
       R::kStopped, 0, R::kFocusNone, 0},
      {"restart made", [](STestRunStartIn&, FakeUi& u) { u.pending = true; }, R::kStart, 0, R::kFocusNone, 0},
      {"equal positions", [](STestRunStartIn& in, FakeUi&) { in.TextEnd = "0.000"; }, R::kToolError,
       kTrErrPos, R::kFocusEnd, 0},
      {"start past the stroke", [](STestRunStartIn& in, FakeUi&) { in.TextStart = "100.001"; }, R::kToolError,
       kTrErrPos, R::kFocusStart, 0},
      {"end not a number", [](STestRunStartIn& in, FakeUi&) { in.TextEnd = "5O"; }, R::kToolError, kTrErrPos,
       R::kFocusEnd, 0},
      {"acceleration 0", [](STestRunStartIn& in, FakeUi&) { in.TextAcc = "0.00"; }, R::kToolError,
       kTrErrAccDcl, R::kFocusAcc, 0},
      {"deceleration above MAXD", [](STestRunStartIn& in, FakeUi&) { in.TextDcl = "1.01"; }, R::kToolError,
       kTrErrLimits, R::kFocusDcl, 0},
      {"velocity 0", [](STestRunStartIn& in, FakeUi&) { in.TextVel = "0.0001"; }, R::kToolError, kTrErrVel,
       R::kFocusVel, 0},
      {"velocity above the load's limit", [](STestRunStartIn& in, FakeUi&) { in.TextVel = "800.001"; },
       R::kTooLarge, 0, R::kFocusVel, 800000},
      {"velocity above MAXV", [](STestRunStartIn& in, FakeUi&) { in.Maxv = 5000; }, R::kTooLarge, 0,
       R::kFocusVel, 50000},
      {"velocity above the actuator's", [](STestRunStartIn&, FakeUi&) { g_start.velModel = 99.5; },
       R::kTooLarge, 0, R::kFocusVel, 99500},
      {"acceleration above the S-motion limit", [](STestRunStartIn&, FakeUi& u) { u.amax = 29; },
       R::kTooLarge, 0, R::kFocusAcc, 29},
      {"deceleration above its limit", [](STestRunStartIn& in, FakeUi& u) { u.amax = 30, in.Maxd = 20; },
       R::kToolError, kTrErrLimits, R::kFocusDcl, 0},
      {"no time to accelerate", [](STestRunStartIn&, FakeUi& u) { u.timesOk = false; }, R::kToolError,
       kTrErrTimeAccDcl, R::kFocusNone, 0},
      {"move under a revolution",
       [](STestRunStartIn& in, FakeUi&) { in.PtnAxis = {true, 1, 0, 10.0, 8192, 7}, in.TextEnd = "9.999"; },
       R::kToolError, kTrErrShortMove, R::kFocusNone, 0},
      {"S-motion over 2 s, No",
       [](STestRunStartIn& in, FakeUi& u) { in.AccMode = 1, g_start.trapezoid = 1, u.answers[0] = false; },
       R::kStopped, 0, R::kFocusNone, 0},
      {"S-motion over 2 s, Yes", [](STestRunStartIn& in, FakeUi&) { in.AccMode = 1, g_start.trapezoid = 1; },
       R::kStart, 0, R::kFocusNone, 0},
      {"S-motion library fails",
       [](STestRunStartIn& in, FakeUi&) { in.AccMode = 1, g_start.stsTrapezoid = 2; }, R::kLibError, 2,
       R::kFocusNone, 0},
      {"overshoot risk, No",
       [](STestRunStartIn& in, FakeUi& u) { in.AccMode = 1, g_start.risk = 1, u.answers[1] = false; },
       R::kStopped, 0, R::kFocusNone, 0},
      {"run mode, No", [](STestRunStartIn&, FakeUi& u) { u.needsRunMode = true, u.answers[2] = false; },
       R::kStopped, 0, R::kFocusNone, 0},
      {"run mode write fails", [](STestRunStartIn&, FakeUi& u) { u.needsRunMode = true, u.wrtSMotion = -1; },
       R::kToolError, kTrErrRunMode, R::kFocusNone, 0},
      {"run mode, restart declined",
       [](STestRunStartIn&, FakeUi& u) { u.needsRunMode = true, u.pendingAfterWrite = true; }, R::kStopped, 0,
       R::kFocusNone, 0},
      {"plan times fail", [](STestRunStartIn&, FakeUi&) { g_start.stsTimes = 2; }, R::kToolError,
       kTrErrPlanTimes, R::kFocusNone, 0},
      {"plan times too long", [](STestRunStartIn&, FakeUi&) { g_start.times[2] = 1000000; }, R::kToolError,
       kTrErrPlanTimes, R::kFocusNone, 0},
      {"another axis samples", [](STestRunStartIn&, FakeUi& u) { u.sampling = 3; }, R::kSampling, 0,
       R::kFocusNone, 3},
      {"monitoring mode, No", [](STestRunStartIn& in, FakeUi& u) { in.Fmnt = 0x30, u.answers[3] = false; },
       R::kStopped, 0, R::kFocusNone, 0},
      {"monitoring mode write fails",
       [](STestRunStartIn& in, FakeUi& u) { in.Fmnt = 0x33, u.wrtFmntRet = -1; }, R::kToolError,
       kTrErrMonitMode, R::kFocusNone, 0},
      {"monitoring mode, not restarted",
       [](STestRunStartIn& in, FakeUi& u) { in.Fmnt = 0x3F, u.pendingAfterWrite = true; }, R::kNoRestart, 0,
       R::kFocusNone, 0},
  };
  const RavEriZeviFnTbl tbl = StartTbl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before c.set, which may write to g_start; without the reset a limit lowered by one
    // case would carry over into the next.
    g_start = StartLib{};
    STestRunStartIn in = StartIn();
    FakeUi ui;
    c.set(in, ui);
    const R r = ChkTestRunStart(tbl, in, ui);
    EXPECT_EQ(r.What, c.what);
    EXPECT_EQ(r.Code, c.code);
    EXPECT_EQ(r.Focus, c.focus);
    EXPECT_EQ(r.Value, c.value);
  }
}

TEST(TestRunStart, PassedRunAndItsSideEffects) {
  const RavEriZeviFnTbl tbl = StartTbl();
  g_start = StartLib{};
  // 60 mm/s, below the 100 mm/s asked for but above zero, so the run still starts, at the lower
  // speed.
  g_start.velTri = 60000;  // a short move's triangle
  STestRunStartIn in = StartIn();
  FakeUi ui;
  R r = ChkTestRunStart(tbl, in, ui);
  ASSERT_EQ(r.What, R::kStart);
  EXPECT_EQ(r.Vel, 60000);  // lowered silently
  EXPECT_EQ(r.Distnc, 50000);
  EXPECT_EQ(r.Acc, 30);
  EXPECT_DOUBLE_EQ(r.PlanMs, 700);
  // The exact list also proves that no question, restart or S-motion write took place, since each
  // of those would add an entry.
  EXPECT_EQ(ui.log, (std::vector<std::string>{"gains", "safety"}));

  // Monitoring nibbles 1 and 2 need nothing; others become 1, keeping the high bits.
  for (uint32_t fmnt : {0x31u, 0x42u, 0x30u, 0x53u, 0x6Fu}) {
    SCOPED_TRACE(fmnt);
    // A fresh fake for each value, so that fmntWritten is 0 again and the log holds this pass
    // alone.
    FakeUi u;
    in.Fmnt = fmnt;
    r = ChkTestRunStart(tbl, in, u);
    EXPECT_EQ(r.What, R::kStart);
    const uint32_t nib = fmnt & 0xF;
    // For example 0x53 has nibble 3 and is written as 0x51, and 0x6F becomes 0x61, while 0x42 is
    // left alone and the field stays 0.
    EXPECT_EQ(u.fmntWritten, nib == 1 || nib == 2 ? 0u : (fmnt & 0xF0u) | 1u);
    // WrtFmnt logs nothing itself; the buffer geometry being read last shows that a changed mode
    // is followed by a fresh read.
    EXPECT_EQ(u.log.back(), nib == 1 || nib == 2 ? "safety" : "geometry");
  }
}

}  // namespace
}  // namespace tavi
