#pragma once
// One stored position of an axis. Lengths (position, band, zones) are in
// units of 10^-d mm with d = 2 or 3 by axis (PosDecimals).
#include <cstdint>

namespace tavi {

constexpr int kQntPntMax = 768;  // positions kept per axis

struct SPntDat {
  int32_t Pos;        // target position, or the move distance when FlgInc is 1
  int32_t Vel;        // 0.01 mm/s; 0 marks an undefined position
  int32_t Acc;        // 0.01 G
  int32_t Band;       // positioning band, or push width when Push is not 0
  int32_t Push;       // push current in percent; 0 = no push
  int32_t FlgAccMax;  // 0/1: acceleration only MAX
  int32_t FlgInc;     // 0/1: incremental move
  uint32_t CtlWord;   // control word as the controller keeps it
  int32_t PntMode;    // point-memory mode word of an old-protocol controller
  int32_t Dcl;        // 0.01 G; 0 = as the acceleration
  int32_t ZoneP;      // zone output upper bound
  int32_t ZoneM;      // zone output lower bound
  int32_t PushThr;    // push threshold in percent
  char16_t Cmnt[52];  // zero-terminated comment (files only)
};
static_assert(sizeof(SPntDat) == 156, "position record layout");

// Control-word bits of a position record as the register image holds them.
constexpr uint32_t kPntCtlAccMax = 1u << 0;
constexpr uint32_t kPntCtlPush = 1u << 1;
constexpr uint32_t kPntCtlPushDir = 1u << 2;
constexpr uint32_t kPntCtlInc = 1u << 3;
constexpr uint32_t kPntCtlBandUnsigned = 1u << 14;

}  // namespace tavi
