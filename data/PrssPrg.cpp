/*
 * Unpacks the register items of one press program into the record's fields. Whole items become
 * signed 32-bit values, paired items split into two signed 16-bit halves, and the comment is taken
 * out by shifts, so the host's byte order does not matter.
 */
#include "data/PrssPrg.h"

namespace tavi {

namespace {
// The half is reinterpreted as signed, so 0xFFFF arrives as -1: item 59 of 0xFFFF0003 gives
// ModePrss -1 and NoPrgLink 3.
int16_t Hi16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v >> 16)); }
int16_t Lo16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t S32(uint32_t v) { return static_cast<int32_t>(v); }
}  // namespace

void PrssPrgRegsToRec(const uint32_t d[kQntPrssPrgItem], SPrssPrg* r) {
  if (!d || !r) return;
  r->PosOrg = S32(d[0]);
  r->VelAprch = S32(d[1]);
  r->AccAprch = Hi16(d[2]);
  r->DclAprch = Lo16(d[2]);
  r->PosEndAprch = S32(d[3]);
  r->LoadMaxAprch = S32(d[4]);
  r->VelExpl = S32(d[5]);
  r->AccExpl = Hi16(d[6]);
  r->DclExpl = Lo16(d[6]);
  r->LoadEndExpl = S32(d[7]);
  r->PosLmtExpl = S32(d[8]);
  r->VelPrss = S32(d[9]);
  r->AccPrss = Hi16(d[10]);
  r->DclPrss = Lo16(d[10]);
  r->LoadMaxPrss = S32(d[11]);
  r->PosEndPrss = S32(d[12]);
  r->TimeLmtPrss = Hi16(d[13]);
  r->TimeStopPrss = Lo16(d[13]);
  r->LoadSwPrss = S32(d[14]);
  r->PosSwPrss = S32(d[15]);
  r->VelSwPrss = S32(d[16]);
  // Items 17 to 31 are passed over because no field takes them.
  r->TimeLmtPrg = Hi16(d[32]);
  r->TimeWait = Lo16(d[32]);
  r->VelDprs = S32(d[33]);
  r->AccDprs = Hi16(d[34]);
  r->DclDprs = Lo16(d[34]);
  r->LoadEndDprs = S32(d[35]);
  r->VelRtrn = S32(d[36]);
  r->AccRtrn = Hi16(d[37]);
  r->DclRtrn = Lo16(d[37]);
  r->JdgPosMax = S32(d[38]);
  r->JdgPosMin = S32(d[39]);
  r->JdgLoadMax = S32(d[40]);
  r->JdgLoadMin = S32(d[41]);
  // The last round, k = 15, reads d[57] into bytes 60 to 63.
  for (int k = 0; k < 16; ++k) {
    const uint32_t v = d[42 + k];
    r->Cmnt[4 * k + 0] = static_cast<uint8_t>(v >> 24);
    r->Cmnt[4 * k + 1] = static_cast<uint8_t>(v >> 16);
    r->Cmnt[4 * k + 2] = static_cast<uint8_t>(v >> 8);
    r->Cmnt[4 * k + 3] = static_cast<uint8_t>(v);
  }
  r->FlgPrg = d[58];
  r->ModePrss = Hi16(d[59]);
  r->NoPrgLink = Lo16(d[59]);
}

}  // namespace tavi
