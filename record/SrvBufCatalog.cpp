/*
 * Says which channel items a controller model offers, which message names each of them, and how a
 * raw sample of an item becomes a chart value. The catalog rows drive the item list, while naming
 * and scaling go by the item code alone, apart from one model code that renames item 40.
 * ScaleSample first sorts the code into a scaling kind through ScaleOf and then applies that
 * kind's formula with the axis constants and units handed in. The functions keep no state between
 * calls; the tables are constant.
 */
#include "record/SrvBufCatalog.h"

#include <initializer_list>

namespace tavi {

namespace {

// Maker-only entries are written M(code) in the rows below.
constexpr uint16_t kMakerMark = 0x100;
// The mark lies above the low byte that holds the code: M(32) is 0x120, which GetItemList splits
// again into code 32 and a maker flag of 1.
constexpr uint16_t M(int code) { return static_cast<uint16_t>(code | kMakerMark); }

constexpr uint16_t kModelCodeRegen = 0xAE32;  // names item 40 as message 1125

// One model and its item codes; their order in the row is the order of the items GetItemList
// returns.
struct SCatalogRow {
  int Model;
  std::initializer_list<uint16_t> Codes;
};

// The channel catalog by model row, searched in this order.
const SCatalogRow kCatalog[] = {
    {14, {0, M(1), 2, 3, 4, 5, 6, 7, 8, 9, 10, M(11), M(32), M(33), M(34), M(35), M(36)}},
    {15, {0, M(1), 2, 3, 4, 5, 6, 9, 10, M(11), M(36), M(37), M(38), M(39), M(40), M(41)}},
    {16, {0, M(1), 2, 3, 4, 5, 6, 9, 10, M(11), M(36), M(37), M(38), M(39), M(40), M(41)}},
    {21, {0, M(1), 2, 3, 4, 5, 6, 7, 8, 9, M(11), M(35), M(36), M(39)}},
    {22, {0, M(1), 2, 3, 4, 5, 6, 7, M(8), 9, M(11), M(32), M(33), M(34), M(35), 42}},
    {23, {0, M(1), 2, 3, 4, 5, 6, 7, 9, 10, M(11), M(32), M(34), M(35), M(36), M(37), M(38), M(39), M(40), M(44)}},
    {24, {0, M(1), 2, 3, 4, 5, 6, 7, 9, 10, M(11), M(32), M(34), M(35), M(36), M(37), M(38), M(39), M(40), M(44)}},
    {25, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), M(32), M(35), M(36), M(38), M(39)}},
    {26, {0, M(1), 2, 3, 4, 5, 6, 9, M(11), M(32), M(36), M(38), M(39), M(41)}},
    {27, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), M(32), M(34), M(35), M(36), M(39)}},
    {28, {0, M(1), 2, 3, 4, 5, 6, 9, 10, M(11), M(36), M(37), M(38), M(39), M(40), M(41)}},
    {29, {0, M(1), 2, 3, 4, 5, 6, 9, M(11), 12, M(32), 36, M(38), M(39), M(40), M(41)}},
    {30, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), 12, M(32), M(34), M(35), 36, M(38), M(39), M(40)}},
    {31, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), 12, M(32), M(34), M(35), 36, M(38), M(39), M(40)}},
    {32, {0, M(1), 2, 3, 4, 5, 6, 7, 9, 10, M(11), 12, M(32), M(34), M(35), 36, M(37), M(38), M(39), M(40), M(44)}},
    {33, {0, M(1), 2, 3, 4, 5, 6, 7, 9, 10, M(11), 12, M(32), M(34), M(35), 36, M(37), M(38), M(39), M(40), M(44)}},
    {34, {0, M(1), 2, 3, 4, 5, 6, 7, 8, 9, 10, M(11), 12, M(13), M(14), M(32), M(34), M(35), 36, M(39)}},
    {35, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), 12, M(32), M(34), M(35), M(36), M(37), M(38), M(39), M(40), 42, M(44)}},
    {36, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), 12, M(32), M(34), M(35), M(36), M(37), M(38), M(39), M(40), 42, M(44)}},
    {37, {0, M(1), 2, 3, 4, 5, 6, 7, 8, 9, M(11), 12, M(13), M(14), M(32), M(34), M(35), 36, M(39), M(45)}},
    {40, {0, M(1), 2, 3, 4, 5, 6, 7, M(8), 9, M(11), 12, M(13), M(14), M(32), M(34), M(35), M(39), 42}},
    {41, {0, M(1), 2, 3, 4, 5, 6, 9, 10, M(11), 12, M(32), 36, M(37), M(38), M(39), M(40), M(41), M(43), M(44)}},
    {42, {0, M(1), 2, 3, 4, 5, 6, 9, M(11), M(32), M(36), M(37), M(38), M(39), M(40), M(41), 42, M(43), M(44)}},
    {43, {0, M(1), 2, 3, 4, 5, 6, 9, M(11), 12, M(32), M(37), M(38), M(39), M(40), M(41), M(44)}},
    {44, {0, M(1), 2, 3, 4, 5, 6, 7, 9, 10, M(11), 12, M(32), M(34), M(35), 36, M(37), M(38), M(39), M(40), M(44)}},
    {45, {0, M(1), 2, 3, 4, 5, 6, 7, 9, 10, M(11), 12, M(32), M(34), M(35), 36, M(37), M(38), M(39), M(40), M(44)}},
    {46, {0, M(1), 2, 3, 4, 5, 6, 9, 10, M(11), 12, M(32), 36, M(37), M(38), M(39), M(40), M(41), M(44)}},
    {47, {0, M(1), 2, 3, 4, 5, 6, 9, M(11), 12, M(32), M(36), M(38), M(39), M(40), M(41), 42}},
    {48, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), 12, M(32), M(34), M(35), M(36), M(38), M(39), M(40), 42}},
    {49, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), 12, M(32), M(34), M(35), M(36), M(38), M(39), M(40), 42}},
    {50, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), 12, M(32), M(34), M(35), M(37), M(38), M(39), M(40), M(44)}},
    {51, {0, M(1), 2, 3, 4, 5, 6, 7, 9, M(11), 12, M(32), M(34), M(35), M(37), M(38), M(39), M(40), M(44)}},
    {52, {0, M(1), 2, 3, 4, 5, 6, 9, M(11), 12, M(32), M(37), M(38), M(39), M(40), M(41), M(44)}},
    {53, {0, M(1), 2, 3, 4, 5, 6, 9, 10, M(11), 12, M(32), 36, M(37), M(38), M(39), M(40), M(41), M(44)}},
};

// Message of each item's name by code; -1 for codes no row lists.
constexpr int kItemMsg[kItemMax + 1] = {
    1039, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1120, 1545, 1546, 1547,  // 0-14
    -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,   -1,    // 15-29
    -1,   -1,   1033, 1034, 1035, 1036, 1037, 1121, 1122, 1034, 1123, 1191, 1197, 1125, 1223,  // 30-44
    1507};

// Scaling kinds by item code.
enum class Scale { Raw, Position, VelMv, Velocity, Current, Factor, PcbTemp };

// Writes *factor for the Factor kind alone, so the caller has to set it beforehand. A code without
// a case of its own, such as 0 or 39, falls to Raw and keeps its sample value.
Scale ScaleOf(int code, double* factor) {
  switch (code) {
    case 1: case 2: case 11: return Scale::Position;
    case 3: return Scale::VelMv;
    case 4: case 5: return Scale::Velocity;
    case 6: case 7: case 13: case 14: return Scale::Current;
    case 8: *factor = 0.01; return Scale::Factor;
    case 33: return Scale::PcbTemp;
    // This is 1/128, so a raw 256 becomes 2.
    case 34: *factor = 0.0078125; return Scale::Factor;
    case 35: *factor = 0.125; return Scale::Factor;
    case 37: case 38: case 40: case 41: *factor = 0.1; return Scale::Factor;
    default: return Scale::Raw;
  }
}

}  // namespace

// Copies the one row of the model into items, each with its message, bare code and maker flag.
// Maker entries are included, and it is left to the caller to drop them by the flag. A model
// without a row gives an empty list.
std::vector<SMonitChItem> GetItemList(int model, int modelCode) {
  std::vector<SMonitChItem> out;
  for (const SCatalogRow& row : kCatalog) {
    if (row.Model != model) continue;
    bool renamed = false;
    for (uint16_t c : row.Codes) {
      const uint16_t code = c & ~kMakerMark;
      SMonitChItem e{kItemMsg[code], code, static_cast<uint16_t>((c & kMakerMark) ? 1 : 0)};
      // This rename has to agree with the one in ItemNameMsg, or the list and the single lookup
      // would name item 40 differently.
      if (code == 40 && modelCode == kModelCodeRegen && !renamed) {
        e.MsgNo = 1125;
        renamed = true;
      }
      out.push_back(e);
    }
    break;
  }
  return out;
}

// The result is a position in the table, not a model number: 14 gives 0 and 21 gives 3. Inserting
// a row therefore shifts the result for the models after it.
int CatalogRowOfModel(int model) {
  int row = 0;
  for (const SCatalogRow& r : kCatalog) {
    if (r.Model == model) return row;
    ++row;
  }
  return -1;
}

int ItemNameMsg(int code, int modelCode) {
  // The range test guards the table access below. A code inside the range that no row lists, such
  // as 20, still gives -1, from the table itself.
  if (code < 0 || code > kItemMax) return -1;
  if (code == 40 && modelCode == kModelCodeRegen) return 1125;
  return kItemMsg[code];
}

bool IsPlottedItem(int code) { return code != kItemOff && code != kItemPio && code != kItemPrssStat; }

double ScaleSample(int code, int32_t raw, const SScaleParams& p) {
  using X = long double;
  // Working in long double keeps the products below from wrapping as 32-bit integers would and the
  // divisions from dropping their fractions; the result is narrowed once, at the end.
  const X v = raw;
  const X lead = p.Lead, epls = p.Epls, mspd = p.Mspd, mcur = p.Mcur;
  const bool flip = (p.Org & 1) != 0;
  double factor = 1.0;
  X y = v;
  // Only the low byte picks the kind, so a code that still carries the maker mark scales like the
  // bare one.
  switch (ScaleOf(code & 0xFF, &factor)) {
    case Scale::Position:
      if (p.UnitPosPls == 0) {
        // Raw 8000 with Lead 1000 and Epls 8000 gives 8000 * 1000 / 8000 / 100 = 10. A zero Epls
        // gives 0 instead of a division by zero.
        y = epls == 0 ? X(0) : v * lead / epls / 100;
        if (flip) y = -y;
      }
      break;
    case Scale::VelMv:
      // Raw 8 gives 8000 in pulse units; otherwise, with Lead 1000 and Epls 8000, it gives 1 *
      // 1000 / 100 = 10.
      if (p.UnitPosPls != 0) y = v * 1000;
      else y = epls == 0 ? X(0) : v * lead / epls * 1000 / 100;
      if (flip) y = -y;
      break;
    case Scale::Velocity:
      // Outside pulse units, raw 24576 with Lead 1000 and Mspd 500 gives 50000 after the division
      // by 245760, and 500 after the one by 100. The pulse branch puts Epls in the place of Lead
      // and leaves out the last division.
      if (p.UnitPosPls != 0) y = v * epls * mspd / 245760;
      else y = v * lead * mspd / 245760 / 100;
      if (flip) y = -y;
      break;
    case Scale::Current:
      // As a percentage, raw 500 against Mcur 2000 gives 25; without the percent unit the raw
      // value stands.
      if (p.UnitCurPct != 0) y = mcur == 0 ? X(0) : v / mcur * 100;
      break;
    case Scale::Factor:
      y = v * X(factor);
      break;
    case Scale::PcbTemp:
      // The value falls as the raw reading rises: 300 gives 157.36 - 124.71 = 32.65.
      y = X(157.36L) - v * X(0.4157L);
      break;
    case Scale::Raw:
      break;
  }
  double out = static_cast<double>(y);
  // A tiny negative such as -0.004 would print as -0.00 with two decimals, so it becomes 0. With
  // three decimals it is a visible value and is kept.
  if (p.Decimals != 3 && out > -0.01 && out < 0) out = 0;
  return out;
}

// Turns one bit of a 32-bit PIO word into a trace with two levels, offset for 0 and offset +
// height for 1. Value 327680 (0x50000) with half 0 and bit 2 reads 5 from the upper word, whose
// bit 2 is set; height 10 and offset 20 then give 30.
double PioTraceY(double value, uint16_t half, uint16_t bit, uint16_t height, int16_t offset) {
  // The step through int64_t keeps the bit pattern of a negative value: -1 becomes 0xFFFFFFFF,
  // whereas converting a negative double straight to an unsigned type is undefined.
  const uint32_t w = static_cast<uint32_t>(static_cast<int64_t>(value));
  const uint32_t h = half == 0 ? w >> 16 : w & 0xFFFF;
  // The modulo keeps the shift below the word's width. As h holds 16 bits, positions 16 to 31 read
  // as 0.
  const uint32_t b = (h >> (bit % 32)) & 1u;
  return static_cast<double>(height) * b + offset;
}

}  // namespace tavi
