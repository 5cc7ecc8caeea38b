#pragma once
// Alarm evaluation of one axis for the main window's polling tick.
//
// The main window calls ChkErrAxisAscii (ASCII frame protocol) or
// ChkErrAxisModbus (Modbus) for every connected axis 0..15 on each tick.
// An evaluation reads only what the status polls have put into the axis's
// record and register image and sends nothing. What must be shown is
// posted as the axis's pending alarm (SetPendAlm with sub-code -1), which
// the main window's alarm timer shows with DspMsgErr; the alarm-occurred
// flag it raises stops a running PC-driven motion. Besides the controller's
// own alarm code and refused commands it raises the PC-side PIO events of a
// PC motion (0x20C, 0x20D, 0x211, 0x212), the soft-limit event 0x20E of an
// ASCII axis and, for a Modbus axis, 0x125 (operation outside MANU teach
// mode); the Modbus evaluation also shows the absolute-encoder battery
// warning once per occurrence (through the data store's message box).
//
// UI thread only.
#include <cstdint>

namespace tavi {

// Soft-limit watch of an ASCII axis: the first time it was seen outside its
// soft limits during a PC motion.
struct SSoftLmtWatch {
  uint16_t Active;
  int32_t Pos;      // position then, 0.01 mm
  uint32_t Time;    // multimedia-timer ms then
  int32_t Margin;   // 5 encoder pulses in 0.01 mm
};
extern SSoftLmtWatch SoftLmtWatch[16];

// Clears every watch (the state at start).
void ClearSoftLmtWatch();

// Per-tick evaluation; the result (0, -1 for an axis outside 0..15) may be
// ignored.
int ChkErrAxisAscii(int axis);
int ChkErrAxisModbus(int axis);

// The ASCII evaluation at a given multimedia-timer time (ms).
int ChkErrAxisAsciiAt(int axis, uint32_t nowMs);

}  // namespace tavi
