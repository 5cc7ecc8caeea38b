#pragma once
// Small questions about an axis of a register controller, answered from
// map items of its register image (an item the map does not have reads as
// 0), the MANU operation modes, and a few axis helpers.
#include <cstdint>

namespace tavi {

// The four MANU operation modes.
struct SManuMode {
  int32_t MsgNo;       // caption text
  uint8_t SafetySpd;   // safety speed valid
  uint8_t PioInhibit;  // PIO start inhibited
};
extern const SManuMode ManuModeTbl[4];

int IsServoOn(int axis);          // DSS1 bit 12
int IsHomeCmplt(int axis);        // DSS1 bit 4
int IsPrgHomeCmplt(int axis);     // PPST bit 0
int IsMoveEnd(int axis);          // 1 when the last move ended without alarm
int IsModeManu(int axis);
int IsModeTeach(int axis);        // 1 when the PC may operate the axis
int ChkPntModeSupport(int axis, int32_t modeBits);  // 0 supported, -1 not
int ChkSuptBit10(int axis);                          // 0 when SUPT bit 10 is set, else -1
int IsRotIndexMode(int axis);
int PosDecimals(int axis);        // 2 or 3
int IsSrvPrssAxis(int axis);      // SUP2 bit 20
int HasShipParaArea(int axis);    // SUP2 bit 14
int ChkFbMonitCap(int axis);
// *count = operation modes of the model's field-bus description (0 none);
// *valid = 1 when NTYP is not 0 and 0 < FMOD < *count.
void ChkFbModeValid(int axis, int* count, int* valid);
int HasFbNetwork(int axis);
int32_t ReduceByPct(int32_t value, int32_t percent);
int FindAxisPcMotion();           // first axis 0..AxisMax with a PC motion, -1 none
int GetDrvKindAxis(int axis);
// Servo gain sets of a controller: 4 when bit 11 of MVPT (0,2) is set and the
// controller's type code is not 0xAC3F (which has one set whatever MVPT says),
// else 1.
int QntGainSet(uint32_t mvpt, uint16_t typeCode);
int GetQntGainSetAxis(int axis);  // of an axis 0..15 from its image; 1 for any other
int GetAxisPair(int axis);        // the other axis of a two-axis controller

}  // namespace tavi
