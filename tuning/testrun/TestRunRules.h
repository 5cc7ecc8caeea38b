#pragma once
// The test run's rules without widgets or a line: the pattern check, the
// three direct-move blocks, the recorder channels, the watch on incoming
// samples and the analysis of a finished recording.
#include <cstdint>
#include <string_view>

#include "link/ModbusReq.h"

namespace tavi {

struct RavEriZeviFnTbl;

// Tool codes of the test run.
enum : int {
  kTrErrData = 9,         // data could not be read from the library
  kTrErrMoveFailed = 66,  // a step of the run failed
  kTrErrShortMove = 82,   // distance too short
  kTrErrLowVel = 94,      // reachable velocity too low
};

// What the pattern check needs of the axis and the actuator.
struct STestRunPtnAxis {
  bool Online = false;
  int32_t NoModel = 0;
  int32_t NoLead = 0;  // lead entry of the attribute data (gear ratio)
  double Lead = 0;     // mm per revolution
  int32_t Epls = 0;    // encoder pulses per revolution (8,11)
  int32_t VariantDrv = 0;
};

// The pattern check before a test run: 0, 9 (library), 82 (distance too
// short for the driver's minimum pulses) or 94 (reachable velocity below
// one pulse per ms). Distance 0.001 mm, velocity 0.001 mm/s, accelerations
// 0.01 G.
int ChkPtnTestRun(const RavEriZeviFnTbl& fn, const STestRunPtnAxis& ax, int32_t distnc, int32_t vel,
                  int32_t acc, int32_t dcl);

// What the three move blocks are made of: the page's texts and the
// controller's items.
struct STestRunMoveIn {
  std::string_view TextStart, TextEnd, TextVel, TextAcc, TextDcl;
  int GainSet = 0;       // item of the gain-set combo, 0..3
  int AccMode = 0;       // 0 trapezoid, 1 S-motion
  int DigitDecPos = 2;   // 2 or 3
  uint32_t Inp = 0;      // (7,8), 0.01 mm
  uint32_t Atyp = 0;     // (6,6)
  bool HasSup2 = false;  // (0,5) has an address
  uint32_t Sup2 = 0;
  uint32_t Mini = 0;            // (2,66), units of PCMD
  uint32_t Spow = 0, Dpow = 0;  // (7,11), (7,12)
  int32_t Liml = 0;             // (6,1), 0.01 mm
};

struct STestRunMoves {
  SDirectMoveBlk Start{}, End{}, Fin{};
};

// The blocks for the start, end and rest positions; -1 (nothing made) when
// a text does not convert.
int MakeTestRunMoves(const STestRunMoveIn& in, STestRunMoves* out);

// A text read as a decimal number: blanks around it allowed, nothing else.
bool ParseDecimal(std::string_view text, double* v);

// Item codes of the eight recorder channels for a test run.
struct STestRunChannels {
  uint16_t Item[8] = {};
};
STestRunChannels MakeTestRunChannels(bool capVel, bool capCur, bool maker, int modeMonit);

// The band the position must reach (mm): the end position less (forward)
// or plus (backward) INP of the start block.
double TestRunBandThreshold(const STestRunMoves& mv, int digitDecPos);
inline bool TestRunForward(const STestRunMoves& mv) { return mv.End.Pcmd > mv.Start.Pcmd; }

// The watch's state while the recording is read out.
struct STestRunWatch {
  bool InBand = false;
  bool RevVel = false;
  int IdxScanBand = 0;
};
// One look at the samples so far: the newest velocity against the move's
// direction, and the position points not yet tested against the band.
void WatchTestRunSamples(STestRunWatch* w, bool forward, double threshold, const double* vel, int nVel,
                         const double* pos, int nPos);

// When a recording holds the whole run: the plan's moves (the move to the
// end position and the last one), where the last one ends and the band
// around it (mm), and how long the recording must run on past the last
// move's plan (ms): MarginMs with the position within the band over the
// last HoldMs of it, or LimitMs whatever the position does.
struct STestRunEnd {
  int Moves = 2;
  double Fin = 0, Band = 0;
  double MarginMs = 500, HoldMs = 100, LimitMs = 3000;
};
// The end of a run on the moves' blocks: back to the start or to the rest
// position (a last move that does not move leaves one move in the plan).
STestRunEnd MakeTestRunEnd(const STestRunMoves& mv, bool finAtStart, int digitDecPos);

// One chart series as arrays (x in ms).
struct STestRunSeries {
  const double* X = nullptr;
  const double* Y = nullptr;
  int N = 0;
};

// True once the recording's plan holds the end of its last move and the
// samples run on past it as STestRunEnd asks.
bool TestRunRecordingComplete(const STestRunEnd& e, const STestRunSeries& plan, const STestRunSeries& pos);

// Result of the analysis of one recording (x in ms).
struct STestRunResult {
  bool HasPlan = false;  // the plan has a non-zero point
  int IdxStartPlan = 0;
  double T0 = 0, T1 = 0;  // plan start and end
  double TimePlanRun = 0;
  bool InBand = false;    // the position entered the band
  double Tp = 0;          // when it first did
  double TimeSettle = 0;  // Tp - T1
  int LabelMs = 0;        // Tp - T0 truncated, not below 0
};
// Over the velocity plan and the position response of one recording.
// Without a plan, T0 = 0 and the plan's end and length are taken as 0 (the
// band time then counts from the recording's start).
STestRunResult AnalyzeTestRunSeries(const STestRunSeries& plan, const STestRunSeries& pos, bool forward,
                                    double threshold);

}  // namespace tavi
