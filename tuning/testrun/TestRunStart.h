#pragma once
// The checks made when a test run is started, in their order, ending at
// the first refusal: restart, positions, accelerations, the velocity
// against the axis's, the actuator's and the load's limits, the triangle
// velocity, the S-motion acceleration limit, the run's times, the pattern
// check, the S-motion questions, the run-mode parameters, the plan times,
// the safety speed, another sampling, the monitoring mode. The caller
// shows the refusal (tool error, information box, focused edit) and, on
// kStart, prepares the run with the plan time.
#include <cstdint>
#include <string_view>

#include "tuning/testrun/TestRunRules.h"

namespace tavi {

// Tool codes of the start checks.
enum : int {
  kTrErrNoData = 1,
  kTrErrAtrFile = 27,
  kTrErrModel = 13,
  kTrErrPos = 32,
  kTrErrAccDcl = 33,
  kTrErrVel = 34,
  kTrErrPlanTimes = 35,
  kTrErrMonitMode = 74,
  kTrErrRunMode = 86,
  kTrErrLimits = 87,
  kTrErrTimeAccDcl = 88,
};

// What the checks read of the page, the actuator and the axis.
struct STestRunStartIn {
  std::string_view TextStart, TextEnd, TextVel, TextAcc, TextDcl;
  int GainSet = 0;  // gain-set combo
  int AccMode = 0;  // 0 trapezoid, 1 S-motion
  int32_t NoModel = 0;
  int32_t Lead = 0;  // 0.001 mm (rotary: gear ratio x 1000)
  int32_t Stroke = 0;
  int32_t LoadCrrier = 0;
  double CffcntFrctnViscs = 0, TrqFrctnDynamic = 0;
  int32_t KindMotor = 0, Attitude = 0;
  STestRunPtnAxis PtnAxis;               // for the pattern check
  int32_t Maxv = 0, Maxa = 0, Maxd = 0;  // (6,3) x 10 is the velocity limit
  uint32_t Fmnt = 0;                     // (7,53)
};

// The window's side of the checks: questions, writes and a few reads.
class ITestRunStartUi {
 public:
  virtual ~ITestRunStartUi() = default;
  enum Ask { kAskTrapezoid, kAskOvershoot, kAskRunMode, kAskMonitMode };
  virtual bool Question(Ask which) = 0;  // true on Yes
  virtual bool RestartPending() = 0;
  // The restart offer; true when the controller restarted (the pending
  // mark is then cleared).
  virtual bool OfferRestart() = 0;
  virtual void RefreshGainTestRun() = 0;
  // Effective stroke end (0.001 mm); 0 or the library's status.
  virtual int PosStrokeEnd(int32_t* end) = 0;
  // Motion limits of the tuning library's helpers: 0 or a status.
  virtual int MaxAccLimtSMotion(int32_t vel, int ratio, int gainFf, int flg, int32_t* acc) = 0;
  virtual int JudgeTimeAccDcl(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int ratio, int gainFf,
                              int flg, bool* ok) = 0;
  virtual int32_t FeedfrwrdOfSet(int gainSet) = 0;  // register image
  // The set's feed-forward gain or the S-motion ratio does not suit the mode.
  virtual bool RunModeNeedsChange(int gainSet, int mode) = 0;
  virtual int WrtValSMotion(int gainSet, int mode) = 0;  // 0 or -1
  // Shows the three plan times (ms); -1 when they cannot be shown.
  virtual int ShowPlanTimes(double acc, double uniform, double dcl) = 0;
  virtual void ChkSafetySpeed() = 0;
  virtual int SamplingAxis() = 0;           // an axis whose servo monitor samples, else -1
  virtual int WrtFmnt(uint32_t value) = 0;  // locked write of FMNT alone; 0 or -1
  virtual void ReadBufferGeometry() = 0;
};

struct STestRunStartResult {
  enum Kind {
    kStart,      // all checks passed
    kToolError,  // Code is the tool error
    kLibError,   // Code is the library's status
    kTooLarge,   // "...の設定が過大です" for the field Focus; Value its largest allowed value
    kNoRestart,  // the controller was not restarted after the parameters changed
    kSampling,   // another servo monitor samples on axis Value
    kStopped,    // a question answered No; nothing to show
  };
  enum Field { kFocusNone = -1, kFocusStart, kFocusEnd, kFocusVel, kFocusAcc, kFocusDcl };
  Kind What = kStopped;
  int Code = 0;
  int Focus = kFocusNone;  // the edit to focus (also the caption of kTooLarge)
  int32_t Value = 0;
  double PlanMs = 0;
  int32_t Distnc = 0, Vel = 0, Acc = 0, Dcl = 0;  // the run that passed
};

STestRunStartResult ChkTestRunStart(const RavEriZeviFnTbl& fn, const STestRunStartIn& in,
                                    ITestRunStartUi& ui);

// The fastest velocity the checks allow (0.001 mm/s): the lowest of the
// axis's (MAXV x 10), the load's and the actuator's limit, from the
// actuator fields, LoadCrrier and Maxv of in. 0, or the tool error
// (kTrErrAtrFile, kTrErrModel). The page fills no more than this.
int TestRunVelLimit(const RavEriZeviFnTbl& fn, const STestRunStartIn& in, int64_t* vmax);

// A page text as a value with d decimals (rounded); false when it is no
// decimal number or out of the 32-bit range.
bool TextToScaled(std::string_view text, int d, int32_t* out);

}  // namespace tavi
