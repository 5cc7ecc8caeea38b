#pragma once
// The manual-motion record of an axis: the state of the motion step
// machine that jog, inching, home, moves to a position and the simple
// program share. It belongs to the axis, not to a window, so every window
// of the axis sees the same motion, and a motion outlives the window that
// started it. One record per axis 0..15 in AxisMotion; everything that
// touches them runs on the UI thread, so no lock guards them.
#include <cstdint>

#include "data/AxisData.h"

namespace tavi {

constexpr int kQntPrgStep = 16;  // entries of the simple program
constexpr int kQntStpTime = 5;   // stop times T1..T5

// FlgMove bits.
constexpr uint8_t kFlgMoveNext = 1u << 0;  // after a move go on with the next position of the run range
constexpr uint8_t kFlgMovePush = 1u << 1;  // the target pushes (an old-protocol push move is armed)
constexpr uint8_t kFlgMoveInc = 1u << 2;   // the target is incremental (its end is taken from stillness)

// IntvPhase of a phase that never ends.
constexpr uint32_t kIntvPhaseEndless = 0xFFFFFFFFu;

// The direct-move block of a register controller (40 bytes, 20 registers).
struct SMvCmdBlk {
  int32_t PCMD;  // target position
  int32_t VCMD;  // speed
  int32_t ACMD;  // acceleration
  int32_t DCMD;  // deceleration
  int32_t INP;   // positioning band
  int16_t SPOW;  // push current
  int16_t DPOW;
  int16_t PPOW;
  int16_t CTLF;  // control flags
  uint8_t Rsv[12];
};
static_assert(sizeof(SMvCmdBlk) == 40, "direct-move block layout");

struct SAxisMotion {
  SMvCmdBlk MvCmdBlk;       // the direct move being sent
  int32_t PosTarget;        // end of a push move: position + band of the target (position units)
  uint32_t TimePhase;       // ms clock when the current jog speed phase or inching hold began
  uint32_t TimeStpStart;    // ms clock when the old protocol's stop reply came / a stop wait began
  uint32_t IntvPhase;       // length of the phase in ms; kIntvPhaseEndless: no end
  int32_t DistJogStep;      // old protocol: last relative jog step, pulses, signed
  int32_t PosJogTarget;     // old protocol: absolute jog target, pulses
  int32_t DistInch;         // old protocol: inching distance, pulses, signed
  int32_t PosStartRaw;      // old protocol: pulses where an incremental push move was last seen moving
  uint32_t TimeMoveStart;   // ms clock of the last move sent (old-protocol push: last seen moving)
  int32_t PntTarget;        // position number moved to, 0..767
  int32_t PntFirst;         // first and last position number of the run range
  int32_t PntLast;
  int32_t StepMove;         // motion step 0..25; 0 idle
  int32_t IdxJogSpd;        // index 0..4 of the jog speed; -1: start at 0 and speed up
  int32_t DirJog;           // +1 / -1 (old protocol: times the axis' position sign)
  // Simple program.
  int32_t IdxPrg;                  // entry being executed 0..15; 16 past the last
  int32_t PrgStep[kQntPrgStep];    // entries: position number, -1 end, -10 repeat, -11..-15 stop time
  bool IsStpWait;                  // a stop time is being waited out
  uint16_t StpTime[kQntStpTime];   // stop times in ms
  int32_t QntRptPrg;               // run count; 0 endless
  int32_t QntRemPrg;               // runs left of the count (shown beside it)
  uint8_t FlgMove;                 // kFlgMove* bits; the others belong to the position editors
};

extern SAxisMotion AxisMotion[kQntAxis];

// Record of an axis, or null for an axis outside 0..15.
SAxisMotion* AxisMotionOf(int axis);

// Clears one record (all zero, every program entry -1); an axis outside
// 0..15 is ignored.
void ClearAxisMotion(int axis);
// The same for all 16 records (done when the line is connected again).
void ClearAllAxisMotion();

}  // namespace tavi
