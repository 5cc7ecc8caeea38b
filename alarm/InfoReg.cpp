/*
 * Turns an axis's region directory into a flat list of register rows and answers questions about
 * those rows. InfoRegMapOf takes a snapshot of the directory, and BuildRegisterList walks the
 * addresses upward over it; the remaining functions work on that snapshot and those rows alone.
 * The rows come out in rising register order without gaps, which the binary search in FindRegRow
 * and the span end in InfoReadSpans rely on. Rows and map must come from the same snapshot, or
 * coils and reads would be worked out for the wrong regions.
 */
#include "alarm/InfoReg.h"

#include <algorithm>

#include "data/RegImage.h"
#include "data/RegMap.h"

namespace tavi {

namespace {

constexpr const char16_t* kFixedNames[8] = {u"MODL", u"DQNT", u"LQNT", u"BFRD", u"BFTD", u"RSV1", u"RSV2", u"RSV3"};
constexpr const char16_t* kDirWordNames[8] = {u"CI", u"MD", u"DQ", u"LQ", u"DA", u"IA", u"BA", u"MS"};
// One past the last register. It does not fit 16 bits, so addresses are walked in 32-bit
// variables.
constexpr uint32_t kRegEnd = 0x10000;
constexpr int kFirstDirReg = 8;

// Name has room for five characters and the closing zero; longer names are cut.
void SetName(SInfoRegRow* row, const QString& name) {
  const int n = static_cast<int>(std::min<qsizetype>(name.size(), 5));
  for (int i = 0; i < n; ++i) row->Name[i] = name[i].unicode();
  row->Name[n] = 0;
}

class CRowList {
 public:
  explicit CRowList(std::vector<SInfoRegRow>* rows) : rows_(rows) {}
  void Add(uint32_t reg, int size, int wr, const QString& name, int grp) {
    SInfoRegRow r;
    r.Reg = static_cast<uint16_t>(reg);
    r.Size = static_cast<uint8_t>(size);
    r.Wr = static_cast<uint8_t>(wr);
    r.BitGrp = grp;
    SetName(&r, name);
    rows_->push_back(r);
  }

 private:
  std::vector<SInfoRegRow>* rows_;
};

// Regions with Len 0 are unused entries and never match. Where several regions fit, the lowest
// index wins.
int RegionStartingAt(const SInfoRegMap& map, uint32_t a) {
  for (int k = 0; k < static_cast<int>(map.Regions.size()); ++k)
    if (map.Regions[k].Len > 0 && map.Regions[k].Start == a) return k;
  return -1;
}

int RegionWithItemList(const SInfoRegMap& map, uint32_t a) {
  for (int k = 0; k < static_cast<int>(map.Regions.size()); ++k)
    if (map.Regions[k].ItemList != 0 && map.Regions[k].ItemCnt > 0 && map.Regions[k].ItemList == a) return k;
  return -1;
}

int RegionHolding(const SInfoRegMap& map, uint32_t reg) {
  for (int k = 0; k < static_cast<int>(map.Regions.size()); ++k) {
    const SInfoRegRegion& r = map.Regions[k];
    // The end is summed in 32 bits: a region at 0xFFF0 with 16 registers ends at 0x10000, which
    // would wrap to 0 in 16 bits.
    if (r.Len > 0 && reg >= r.Start && reg < uint32_t(r.Start) + uint32_t(r.Len)) return k;
  }
  return -1;
}

// The items of every record of a region, as the passes over its items take
// them one after another from the region's start.
void AddRegionItems(const SInfoRegRegion& reg, CRowList* out, uint32_t* a) {
  // Table order need not be address order, so passes repeat until one takes nothing. With items at
  // 0x105 (1 register) and 0x100 (5 registers) and *a at 0x100, the first pass takes the second
  // item and the next pass the first. Each item taken moves *a on, so the loop ends; it also ends
  // where no item begins at *a.
  for (uint32_t rec = 0; rec < reg.RecCnt; ++rec) {
    for (bool took = true; took;) {
      took = false;
      for (const SInfoRegItem& it : reg.Items) {
        if (it.Addr == 0 || it.Len == 0) continue;
        // 64 bits keep a large record number times stride from wrapping onto a valid address.
        const uint64_t addr = it.Addr + uint64_t(rec) * reg.Stride;
        if (addr != *a || *a + it.Len > kRegEnd) continue;
        const SRegMapItem& def = RegMapItemTbl[static_cast<size_t>(it.TblIdx)];
        out->Add(*a, it.Len, def.Writable ? 1 : 0, QString::fromUtf16(def.Mnem), def.BitGrp);
        *a += it.Len;
        took = true;
      }
    }
  }
}

}  // namespace

SInfoRegMap InfoRegMapOf(int axis) {
  SInfoRegMap m;
  GetRegImgVal(axis, 1, &m.D1);
  GetRegImgVal(axis, 2, &m.D2);
  for (int k = 0; k < kQntRegArea; ++k) {
    SInfoRegRegion& r = m.Regions[static_cast<size_t>(k)];
    // A region without a span or starting at 0 is reset to empty; its Len of 0 keeps the lookups
    // away from it.
    if (GetAreaSpan(axis, k, &r.Start, &r.Len) != 0 || r.Start == 0) {
      r = SInfoRegRegion{};
      continue;
    }
    r.ItemCnt = static_cast<uint16_t>(GetAreaField(axis, k, kAreaFldItemCnt));
    r.RecCnt = static_cast<uint16_t>(GetAreaField(axis, k, kAreaFldRecCnt));
    r.ItemList = static_cast<uint16_t>(GetAreaField(axis, k, kAreaFldItemList));
    r.FirstCoil = static_cast<uint16_t>(GetAreaField(axis, k, kAreaFldCoil));
    int32_t stride = 0;
    GetAreaStride(axis, k, &stride);
    r.Stride = static_cast<uint32_t>(std::max(stride, 0));
    SRegMapArea def{};
    // Without a definition the region keeps its span and coils but has no items.
    if (GetAreaDef(axis, k, &def) != 0) continue;
    for (int i = 0; i < def.ItemCnt; ++i) {
      SInfoRegItem it;
      it.TblIdx = def.FirstItem + i;
      // Address 0 marks the item as absent, and AddRegionItems passes over it.
      if (GetMapItemSpan(axis, k, i, 0, &it.Addr, &it.Len) != 0) it.Addr = 0;
      r.Items.push_back(it);
    }
  }
  m.MvptBit11 = HasMapItem(axis, mi::MVPT) && (static_cast<uint32_t>(MapItemLong(axis, mi::MVPT)) & (1u << 11));
  return m;
}

// Every turn of the loop moves a on by at least one register. The order of the tests decides who
// names an address: header, directory, a region's items, an item list, and last the undefined
// word.
std::vector<SInfoRegRow> BuildRegisterList(const SInfoRegMap& map, bool undefDW) {
  std::vector<SInfoRegRow> rows;
  rows.reserve(kRegEnd);
  CRowList out(&rows);
  // Without both header words there is no directory to name.
  const uint32_t dirEnd =
      map.D1 && map.D2 ? (uint32_t(map.D1) * map.D2 + kFirstDirReg - 1) & 0xFFFF : uint32_t(kFirstDirReg - 1);
  uint32_t a = 0;
  while (a < kRegEnd) {
    if (a < kFirstDirReg) {
      out.Add(a, 1, 0, QString::fromUtf16(kFixedNames[a]), -1);
      ++a;
      continue;
    }
    if (a <= dirEnd) {
      // D1 cannot be 0 here, because dirEnd is then 7 and a is at least 8. With D1 = 8, register
      // 17 is word 1 of entry 2 and is named MD02.
      const uint32_t word = (a - kFirstDirReg) % map.D1, entry = (a - kFirstDirReg) / map.D1 + 1;
      const QString name = word < 8 ? QString::fromUtf16(kDirWordNames[word]) + QString::asprintf("%02u", entry)
                                    : QStringLiteral("-");
      out.Add(a, 1, 0, name, -1);
      ++a;
      continue;
    }
    if (const int k = RegionStartingAt(map, a); k >= 0) {
      const uint32_t before = a;
      AddRegionItems(map.Regions[static_cast<size_t>(k)], &out, &a);
      if (a != before) continue;  // else: no item at the start, an undefined word
    } else if (const int k = RegionWithItemList(map, a); k >= 0) {
      // Each item has two registers in the list: offset 2 is ID02 and offset 3 is RV02.
      const uint32_t list = a, n = 2u * map.Regions[static_cast<size_t>(k)].ItemCnt;
      for (; a < kRegEnd && a - list < n; ++a)
        out.Add(a, 1, 0, QString::asprintf((a - list) % 2 ? "RV%02u" : "ID%02u", (a - list) / 2 + 1), -1);
      continue;
    }
    // Pairs start at even addresses only, so the last one is 0xFFFE with 0xFFFF and none runs past
    // the end.
    const int size = undefDW && a % 2 == 0 ? 2 : 1;
    out.Add(a, size, 0, QStringLiteral("-"), -1);
    a += static_cast<uint32_t>(size);
  }
  return rows;
}

// For hi 0x1234 and lo 0x5678, order 0 gives 12345678, 1 gives 34127856, 2 gives 56781234 and 3
// gives 78563412. A one-register row has no words to exchange, so order 2 leaves it as it is and
// order 3 acts like 1.
uint32_t ConvertRegValue(int size, uint16_t hi, uint16_t lo, int order) {
  auto swap16 = [](uint32_t v) { return ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu); };
  if (size != 2) return order == 1 || order == 3 ? swap16(hi) & 0xFFFF : hi;
  const uint32_t v = (uint32_t(hi) << 16) | lo;
  switch (order) {
    case 1: return swap16(v);
    case 2: return (v << 16) | (v >> 16);
    case 3: return swap16((v << 16) | (v >> 16));
    default: return v;
  }
}

// The cast to the row's own width makes the sign right: 0xFFFF in a one-register row reads -1,
// 65535 or FFFF.
QString RegValueText(int size, uint32_t v, int radix) {
  if (size == 2) {
    if (radix == kRadixSigned) return QString::number(static_cast<int32_t>(v));
    if (radix == kRadixUnsigned) return QString::number(v);
    return QString::asprintf("%08X", v);
  }
  if (radix == kRadixSigned) return QString::number(static_cast<int16_t>(v));
  if (radix == kRadixUnsigned) return QString::number(v & 0xFFFF);
  return QString::asprintf("%04X", v & 0xFFFF);
}

int InfoBitGroup(int group, bool mvptBit11) {
  if (mvptBit11 && (group == 8 || group == 32)) return group + 1;
  return group;
}

QString InfoBitName(int group, int bit) {
  if (group < 0) return QStringLiteral("-");
  const char16_t* n = RegBitName(group, bit);
  return n && *n ? QString::fromUtf16(n) : QStringLiteral("-");
}

SPhysBit PhysicalBit(const SInfoRegRow& row, int shownBit, int order) {
  // Every byte order is its own inverse: converting the shown bit gives the
  // bit of the raw value.
  const uint32_t shown = 1u << (shownBit & 31);
  const uint32_t raw =
      ConvertRegValue(row.Size, static_cast<uint16_t>(row.Size == 2 ? shown >> 16 : shown), uint16_t(shown), order);
  int p = 0;
  while (p < 31 && !(raw & (1u << p))) ++p;
  if (row.Size != 2) return {row.Reg, p};
  // The row's first register holds the upper 16 bits. In a two-register row shown bit 0 is bit 8
  // of the second register in order 1, and bit 0 of the first register in order 2.
  return p >= 16 ? SPhysBit{row.Reg, p - 16} : SPhysBit{static_cast<uint16_t>(row.Reg + 1), p};
}

uint16_t InfoRegCoil(const SInfoRegMap& map, const SInfoRegRow& row, int shownBit, int order) {
  if (!row.Wr) return 0;
  const SPhysBit pb = PhysicalBit(row, shownBit, order);
  // Looked up by the physical register, since the byte order can move a bit into the row's second
  // register.
  const int k = RegionHolding(map, pb.Reg);
  if (k < 0) return 0;
  const SInfoRegRegion& r = map.Regions[static_cast<size_t>(k)];
  if (r.FirstCoil == 0) return 0;
  // Each register has 16 coils, counted from the region's start: with FirstCoil 0x100, bit 3 of
  // the third register is coil 0x100 + 32 + 3 = 0x123.
  const uint32_t coil = r.FirstCoil + uint32_t(pb.Reg - r.Start) * 16 + uint32_t(pb.Bit);
  return coil <= 0xFFFF ? static_cast<uint16_t>(coil) : 0;
}

std::vector<std::pair<uint16_t, uint16_t>> InfoReadSpans(const SInfoRegMap& map, const std::vector<SInfoRegRow>& rows,
                                                         int first, int count, uint16_t* end) {
  std::vector<std::pair<uint16_t, uint16_t>> spans;
  const int n = static_cast<int>(rows.size());
  if (first < 0 || first >= n || count <= 0) return spans;
  const int after = std::min(first + count, n);
  // The register before the next row's, so that the second half of a two-register row is read too.
  const uint32_t last = after < n ? uint32_t(rows[static_cast<size_t>(after)].Reg) - 1 : 0xFFFFu;
  uint32_t b = rows[static_cast<size_t>(first)].Reg;
  while (b <= last) {
    uint32_t e;
    if (const int k = RegionHolding(map, b); k >= 0) {
      const SInfoRegRegion& r = map.Regions[static_cast<size_t>(k)];
      e = std::min(last, uint32_t(r.Start) + uint32_t(r.Len) - 1);
    } else {
      // An even address takes its neighbour along, which can reach one register past last.
      e = b % 2 == 0 && b < 0xFFFF ? b + 1 : b;
    }
    spans.emplace_back(static_cast<uint16_t>(b), static_cast<uint16_t>(e - b + 1));
    b = e + 1;
  }
  if (end) *end = static_cast<uint16_t>(last);
  return spans;
}

int FindRegRow(const std::vector<SInfoRegRow>& rows, uint32_t reg) {
  if (rows.empty()) return -1;
  const auto it = std::lower_bound(rows.begin(), rows.end(), reg,
                                   [](const SInfoRegRow& r, uint32_t v) { return uint32_t(r.Reg) < v; });
  // A register behind the last row gives the last row.
  if (it == rows.end()) return static_cast<int>(rows.size()) - 1;
  const int i = static_cast<int>(it - rows.begin());
  // With rows at 0x10 (two registers) and 0x12, register 0x11 finds 0x12 first and steps back to
  // the row that holds it.
  return it->Reg == reg || i == 0 ? i : i - 1;
}

int SearchRegName(const std::vector<SInfoRegRow>& rows, const QString& text, int from, bool forward) {
  if (text.size() > 6) return -1;
  const QString t = text.toUpper();
  const int n = static_cast<int>(rows.size());
  for (int i = forward ? from + 1 : from - 1; i >= 0 && i < n; i += forward ? 1 : -1)
    if (rows[static_cast<size_t>(i)].NameText().toUpper() == t) return i;
  return -1;
}

// Bits 0-3 axis, 4-19 register, 20-21 radix, 22-25 byte order, 26 the pair option. The radix is
// stored as 2 - Radix, so the default options pack to 0.
uint32_t PackInfoRegOpt(const SInfoRegOpt& o) {
  return (uint32_t(o.Axis) & 0xF) | (uint32_t(o.Reg) << 4) | ((uint32_t(2 - o.Radix) & 3) << 20) |
         ((uint32_t(o.Order) & 0xF) << 22) | (o.UndefDW ? 1u << 26 : 0);
}

SInfoRegOpt UnpackInfoRegOpt(uint32_t w) {
  SInfoRegOpt o;
  o.Axis = static_cast<int>(w & 0xF);
  o.Reg = static_cast<uint16_t>((w >> 4) & 0xFFFF);
  // A stored 3 would give -1; the clamp turns it into 0. The order is limited to 3 likewise, so
  // both fit the lists they select in.
  o.Radix = std::clamp(2 - static_cast<int>((w >> 20) & 3), 0, 2);
  o.Order = std::min(static_cast<int>((w >> 22) & 0xF), 3);
  o.UndefDW = (w >> 26) & 1;
  return o;
}

}  // namespace tavi
