#pragma once
// The numbers of manual motion, without the link: jog speeds and steps and
// inching distances of the old protocol, the speed of a move to a
// position, the direct-move blocks of a register jog and inching move, and
// the run range of a move through a block of positions.
#include <cstdint>
#include <functional>

#include "data/AxisMotion.h"

namespace tavi {

// Jog speeds (mm/s) by index 0..4 and inching distances (mm) by item 0..2.
constexpr double kJogSpdTbl[5] = {1, 10, 30, 50, 100};
constexpr double kInchDistTbl[3] = {0.03, 0.10, 0.50};
constexpr int kQntJogSpd = 5;
constexpr int kIntvJogSpeedUp = 1000;  // ms a jog speed lasts before the next
constexpr int kIntvInchHold = 1600;    // ms an inching button is held before it jogs

// An old-protocol axis: lead in mm, encoder pulses per revolution, the
// motor's highest speed in rpm.
struct SAsciiDrive {
  double lead = 0;
  int32_t enc = 0;
  int32_t maxRpm = 0;
};

// The raw speed word (5 x rpm) of v mm/s, at most the motor's highest
// speed, never 0. A drive without a lead counts as 1 rpm.
int32_t JogSpdRaw(double v, const SAsciiDrive& d);
// Pulses a jog at speed index idx travels in five timer intervals of
// intervalMs, signed by dir.
int32_t JogStepPls(int idx, int intervalMs, int dir, const SAsciiDrive& d);
// Pulses of an inching distance in mm, signed by dir (800 pulses a
// revolution when the encoder is not known; 0 without a lead).
int32_t InchPulses(double mm, int dir, const SAsciiDrive& d);
// The speed word of an old-protocol move to a position of speed vel
// (0.01 mm/s) at override position ovr of 1..ovrMax: 0 (the position's own
// speed) at the highest position.
int32_t MoveSpdAscii(int32_t vel, int ovr, int ovrMax, const SAsciiDrive& d);
// The override byte of a register-protocol move (position 1..10 in tens of
// percent of 255).
int ModbusOverride(int ovr);

// The block of positions a move through positions starts in: target p, and
// first/last the ends of the run of positions around p whose position
// cells are filled (hasPos), within 0..qnt-1.
struct SPntRunRange {
  int target = 0;
  int first = 0;
  int last = 0;
};
SPntRunRange PntRunRange(int p, int qnt, const std::function<bool(int pnt)>& hasPos);
// The position after target in the run: past last back to first.
int NextRunTarget(int target, int first, int last);

// What a register axis's direct moves are made of.
struct SJogAxis {
  bool rotIdx = false;     // rotary axis in index mode
  bool homeCmplt = false;
  int lenDec = 2;          // position decimals of the table
  int32_t limm = 0;        // soft limits LIMM (6,0) and LIML (6,1), 0.01 mm
  int32_t liml = 0;
  int32_t colMax = 0;      // the position column's own range (table units)
  int32_t colMin = 0;
  int32_t maxv = 0;        // MAXV (6,3)
  int32_t vcmd = 0;        // the axis's defaults: VCMD (7,9), ACMD (7,10), INP (7,8), SPOW (7,11), DPOW (7,12)
  int32_t acmd = 0;
  int32_t inp = 0;
  int32_t spow = 0;
  int32_t dpow = 0;
  int32_t pnow = 0;        // PNOW (13,0)
};

// The point 0.2 mm inside the soft limit in the direction dir, in table units.
int32_t JogLimitPoint(const SJogAxis& a, int dir);
// Fills the block of a jog at speed index idx in direction dir (PPOW and
// the reserved bytes keep what they hold): toward the end of the position
// range, one turn of a rotary axis, or 0.2 mm inside the soft limit once
// home is complete.
void MakeJogBlock(const SJogAxis& a, int dir, int idx, SMvCmdBlk* blk);
// The block of a jog at speed index idx with its target kept (a speed-up).
void SetJogSpeed(const SJogAxis& a, int idx, SMvCmdBlk* blk);
// The block of one inching move of `mm` in direction dir: relative, or to
// the point 0.2 mm inside the soft limit when the step would pass it.
SMvCmdBlk MakeInchBlock(const SJogAxis& a, int dir, double mm);

}  // namespace tavi
