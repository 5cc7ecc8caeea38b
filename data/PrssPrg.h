#pragma once
// One press program of a servo-press controller and its register form:
// 64 32-bit items d0..d63 (two registers each, high word first), of which
// the controller transfers d0..d59.
#include <cstdint>

namespace tavi {

constexpr int kQntPrssPrgMax = 64;   // programs per axis
constexpr int kQntPrssPrgItem = 64;  // items of one program record
constexpr int kQntPrssPrgXfer = 60;  // items the controller transfers (120 registers)

struct SPrssPrg {
  int32_t PosOrg;        // d0 PORG, 0.001 mm
  int32_t VelAprch;      // d1 AVCM, 0.01 mm/s
  int16_t AccAprch;      // d2 AADC high half, 0.01 G
  int16_t DclAprch;      // d2 AADC low half
  int32_t PosEndAprch;   // d3 AEPS
  int32_t LoadMaxAprch;  // d4 AMLD, 0.01 N
  int32_t VelExpl;       // d5 SVCM
  int16_t AccExpl;       // d6 SADC high
  int16_t DclExpl;       // d6 SADC low
  int32_t LoadEndExpl;   // d7 SELD
  int32_t PosLmtExpl;    // d8 SEPS
  int32_t VelPrss;       // d9 PVCM
  int16_t AccPrss;       // d10 PADC high
  int16_t DclPrss;       // d10 PADC low
  int32_t LoadMaxPrss;   // d11 PRLD
  int32_t PosEndPrss;    // d12 PEPS
  int16_t TimeLmtPrss;   // d13 PTIM high, 0.1 s
  int16_t TimeStopPrss;  // d13 PTIM low
  int32_t LoadSwPrss;    // d14 PDLD
  int32_t PosSwPrss;     // d15 PDPS
  int32_t VelSwPrss;     // d16 PVC2
  int32_t Rsv[15];       // no register form
  int16_t TimeLmtPrg;    // d32 PRTM high
  int16_t TimeWait;      // d32 PRTM low
  int32_t VelDprs;       // d33 DVCM
  int16_t AccDprs;       // d34 DADC high
  int16_t DclDprs;       // d34 DADC low
  int32_t LoadEndDprs;   // d35 DELD
  int32_t VelRtrn;       // d36 RVCM
  int16_t AccRtrn;       // d37 RADC high
  int16_t DclRtrn;       // d37 RADC low
  int32_t JdgPosMax;     // d38 JPSM
  int32_t JdgPosMin;     // d39 JPSL
  int32_t JdgLoadMax;    // d40 JLDM
  int32_t JdgLoadMin;    // d41 JLDL
  uint8_t Cmnt[64];      // d42..d57 CM00..CM0F: ANSI bytes, NUL-padded, no terminator when full
  int32_t Rsv2;          // no register form
  uint32_t FlgPrg;       // d58 PRGF
  int16_t ModePrss;      // d59 PMCP high: press mode, -1 empty program
  int16_t NoPrgLink;     // d59 PMCP low: linked program, -1 none
};
static_assert(sizeof(SPrssPrg) == 244, "press program record layout");

// Distributes items d0..d59 over the record's fields (16-bit pairs split
// high half first, the comment's bytes 4k..4k+3 from item d42 + k with the
// first byte most significant). The reserved words are left as they are.
void PrssPrgRegsToRec(const uint32_t items[kQntPrssPrgItem], SPrssPrg* out);

}  // namespace tavi
