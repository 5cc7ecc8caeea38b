/*
 * Turns the raw parameters of an old-protocol controller into register writes for another axis and
 * queues them. The raw values are converted in one go, adjusted for the target model, and then
 * sent to the map items listed in a table that runs parallel to the converted values. Building the
 * list is separate from queuing it, so the list can be examined without sending anything.
 */
#include "parameter/AsciiParaReg.h"

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kRowSpioBit30 = 15;   // the one model row that needs SPIO bit 30
constexpr int kLastRowOldIopn = 7;  // later rows keep the PIO pattern in bits 8..10

// The record defaults to 0; just the second zone entries name another one.
constexpr SAsciiParaTarget T(int area, int item, int rec = 0) { return {area, item, rec}; }

}  // namespace

// clang-format off
extern const SAsciiParaTarget AsciiParaTargetTbl[kQntAsciiParaOut] = {
    // 0..6: axis information items 0..6
    T(6, 0), T(6, 1), T(6, 2), T(6, 3), T(6, 4), T(6, 5), T(6, 6),
    // 7..10: controller control items 0..3
    T(7, 0), T(7, 1), T(7, 2), T(7, 3),
    // 11..20: controller control items 7..16
    T(7, 7), T(7, 8), T(7, 9), T(7, 10), T(7, 11), T(7, 12), T(7, 13), T(7, 14), T(7, 15), T(7, 16),
    // 21..43: driver control items 0..22
    T(8, 0), T(8, 1), T(8, 2), T(8, 3), T(8, 4), T(8, 5), T(8, 6), T(8, 7), T(8, 8), T(8, 9), T(8, 10),
    T(8, 11), T(8, 12), T(8, 13), T(8, 14), T(8, 15), T(8, 16), T(8, 17), T(8, 18), T(8, 19), T(8, 20),
    T(8, 21), T(8, 22),
    // 44..47: zone items 0 and 1 of records 0 and 1
    T(9, 0), T(9, 1), T(9, 0, 1), T(9, 1, 1),
    // 48: axis information item 7
    T(6, 7),
};
// clang-format on

void MakeAsciiParaRegWrites(int axis, const int32_t raw[kQntAsciiParaIn], std::vector<SRegLongWrite>* out) {
  out->clear();
  int32_t val[kQntAsciiParaOut] = {};
  ConvAsciiParaToModbus(raw, val);
  if (GetAxisModel(axis) > kLastRowOldIopn) {
    const uint32_t v6 = static_cast<uint32_t>(val[6]);
    // Bits 0..2 are cleared and merged into bits 8..10, the rest stays: 0x5 becomes 0x500.
    val[6] = static_cast<int32_t>((v6 & ~0x7u) | ((v6 & 0x7u) << 8));
  }
  auto add = [&](int area, int item, int rec, int32_t v) {
    uint16_t addr = 0;
    // An address still 0 after the lookup means the axis lacks the item, and the write is dropped
    // without an error.
    GetMapItemAddr(axis, area, item, rec, &addr);
    if (addr != 0) out->push_back({addr, v});
  };
  // Index k ties value and target together, so the table order must match the output order of the
  // conversion.
  for (int k = 0; k < kQntAsciiParaOut; ++k) {
    const SAsciiParaTarget& t = AsciiParaTargetTbl[k];
    add(t.Area, t.Item, t.Rec, val[k]);
  }
  // Tests the raw value, not a converted one. It comes after the table's writes, so this 0 is the
  // later write should both address the same register.
  if (static_cast<uint32_t>(raw[47]) & (1u << 8)) add(mi::SVET.Area, mi::SVET.Item, 0, 0);
  if (GetAxisModel(axis) == kRowSpioBit30) {
    int32_t spio = 0;
    // Starts from the axis's register image so that the other bits of SPIO are written back as
    // they were read.
    GetMapItemLong(axis, mi::SPIO.Area, mi::SPIO.Item, 0, &spio);
    add(mi::SPIO.Area, mi::SPIO.Item, 0, static_cast<int32_t>(static_cast<uint32_t>(spio) | (1u << 30)));
  }
}

int WriteAsciiParaRegs(int axis, const int32_t raw[kQntAsciiParaIn], int32_t* count) {
  std::vector<SRegLongWrite> writes;
  MakeAsciiParaRegWrites(axis, raw, &writes);
  int32_t n = 0;
  for (const SRegLongWrite& w : writes) {
    const uint32_t v = static_cast<uint32_t>(w.Val);
    // The high word goes first: 0x00012345 is sent as 0x0001, 0x2345.
    const uint16_t regs[2] = {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v & 0xFFFF)};
    // Stops at the first request that cannot be queued and leaves *count untouched, so the caller
    // must not read it after -1.
    if (ModbusWriteRegisters(axis, w.Addr, 2, regs, 0, kQueBulk) != 0) return -1;
    n += 2;
  }
  *count = n;
  return 0;
}

}  // namespace tavi
