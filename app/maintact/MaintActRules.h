#pragma once
// What the main window's controller maintenance actions decide, without
// widgets or the link: the actuator change, the fan replacement and the
// clearing of the paired encoder ID. Which axes an action works on, where it
// stops, and which maker commands it sends with which arguments.
#include <array>
#include <cstdint>
#include <functional>

#include "data/RegMap.h"

namespace tavi {

enum class MaintAct : int {
  ChangeAct,     // actuator change
  ReplaceFan,    // fan replacement
  ClrPairingId,  // clearing the paired encoder ID
};

struct SMaintActDef {
  MaintAct Act;
  int SlctType;      // axis selection type of the action
  int Question;      // message asked for each axis; only Yes goes on
  bool EveryAxis;    // every chosen axis in ascending order, else the lowest only
  int FailMsg;       // headline of the box that reports a refusal
};
const SMaintActDef& MaintActDef(MaintAct act);

// How a walk over the chosen axes ended, and at which axis (-1 Done, None).
enum class WalkEnd {
  Done,      // every axis it took was acted on
  None,      // no axis chosen
  NotTeach,  // the axis is not in a teach mode (nothing was asked)
  Declined,  // the question was not answered Yes
  Failed,    // the act reported a failure (it has said why)
};
struct SAxisWalk {
  WalkEnd End = WalkEnd::None;
  int Axis = -1;
};

// The axes of mask (bit n = axis n) from 0 to axisMax in ascending order,
// or only the lowest of them when the action takes one. For each: an axis
// outside teach mode ends the walk, so does a question not answered Yes or
// an act that fails; a later axis is then left alone.
SAxisWalk WalkChosenAxes(const SMaintActDef& def, int32_t mask, int axisMax, const std::function<bool(int)>& teach,
                         const std::function<bool(int)>& askYes, const std::function<bool(int)>& act);

// One maker command (function code 0x45) with its two arguments.
struct SMaintCmd {
  int Cmd;
  uint16_t P1, P2;
  bool operator==(const SMaintCmd&) const = default;
};

// The write of a 32-bit value into item n of region 17: command 32 + n,
// high word first. Item outside 0..42: command 0 (nothing to send).
SMaintCmd MainteItemCmd(int item, uint32_t value);
// The fan replacement: TFAN to 0.
SMaintCmd FanResetCmd();
// The clearing of the paired encoder ID.
SMaintCmd ClrPairingIdCmd();

// The actuator change's writes into region 17, in the order they are sent:
// the running count and distance kept in TLM3 and ODO3, both counters back
// to 0, the controller's own time as the time of the change. From: the
// item whose value (read just before the write is sent) is written, or
// Area -1 for 0.
struct SChgActWrite {
  MapItemRef To;
  MapItemRef From;
};
inline constexpr MapItemRef kValueZero{-1, -1};
extern const std::array<SChgActWrite, 5> kChgActWrites;

// True when the capability word SUP2 says the controller keeps a paired
// encoder ID (bit 19).
bool KeepsPairingId(uint32_t sup2);

}  // namespace tavi
