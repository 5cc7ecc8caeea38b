#pragma once
// Carrying the raw parameters of an old-protocol controller into a register
// controller of a later model: the 49 converted values (ConvAsciiParaToModbus)
// go to fixed map items of the target axis, with the few model-dependent
// adjustments the later models need. Used by the backup window when it
// writes an old-protocol backup into a register controller, and by the
// old-protocol parameter editor when it sends a file to one.
#include <cstdint>
#include <vector>

#include "data/files/ParaSet.h"

namespace tavi {

// One 32-bit value for a register address (two registers, high word first).
struct SRegLongWrite {
  uint16_t Addr;
  int32_t Val;
};

// Map item (region, item, record) that receives converted value k.
struct SAsciiParaTarget {
  int Area;
  int Item;
  int Rec;
};
extern const SAsciiParaTarget AsciiParaTargetTbl[kQntAsciiParaOut];

// The writes for the axis, in order: every converted value whose target
// item has an address on the axis; then 0 to SVET (8,23) when bit 8 of raw
// parameter 47 is set; then, on model row 15, SPIO (7,49) from the axis's
// register image with bit 30 set. On model rows above 7 bits 0..2 of value
// 6 move to bits 8..10 first. Items the axis does not have are left out.
void MakeAsciiParaRegWrites(int axis, const int32_t raw[kQntAsciiParaIn], std::vector<SRegLongWrite>* out);

// Queues those writes on the bulk queue (FC10, two registers each, no
// broadcast). 0 and *count = registers queued; -1 when a request could not
// be queued (the requests queued before it stay queued).
int WriteAsciiParaRegs(int axis, const int32_t raw[kQntAsciiParaIn], int32_t* count);

}  // namespace tavi
