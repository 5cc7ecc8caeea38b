#pragma once
// The register information list of one controller without the window:
// one row for every register address 0..0xFFFF (fixed header words, the
// region directory, the items of every region, the item lists and the
// words nobody names), the value of a row by radix and byte order, the
// names of its bits, the reads that keep the visible rows current, the coil
// of a shown bit and the options kept between openings.
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavi {

struct SInfoRegRow {
  uint16_t Reg = 0;
  uint8_t Size = 1;   // registers: 1 (16 bits) or 2 (32 bits)
  uint8_t Wr = 0;     // 1: writable
  char16_t Name[6] = {};
  int32_t BitGrp = -1;
  QString NameText() const { return QString::fromUtf16(Name); }
};

// What the list is built from: the header words, and per region its span,
// directory words and the built-in items with their record-0 addresses.
struct SInfoRegItem {
  uint16_t Addr = 0;  // record 0; 0: no address
  uint16_t Len = 1;
  int TblIdx = 0;     // index into RegMapItemTbl
};
struct SInfoRegRegion {
  uint16_t Start = 0;
  int32_t Len = 0;        // registers of the whole region
  uint16_t RecCnt = 0;
  uint16_t ItemCnt = 0;   // directory word 2
  uint16_t ItemList = 0;  // directory word 5
  uint16_t FirstCoil = 0; // directory word 6
  uint32_t Stride = 0;    // registers per record
  std::vector<SInfoRegItem> Items;
};
struct SInfoRegMap {
  uint16_t D1 = 0;  // registers per directory entry
  uint16_t D2 = 0;  // directory entries
  std::array<SInfoRegRegion, 22> Regions{};
  bool MvptBit11 = false;  // the alternative bit-name groups
};

// The map of an axis as its register image and directory hold it.
SInfoRegMap InfoRegMapOf(int axis);

// The rows; undefDW: an undefined even word and the next form one 32-bit row.
std::vector<SInfoRegRow> BuildRegisterList(const SInfoRegMap& map, bool undefDW);

// Radix: 0 signed decimal, 1 unsigned decimal, 2 hexadecimal. Byte order
// 0 ABCD, 1 BADC, 2 CDAB, 3 DCBA.
enum { kRadixSigned = 0, kRadixUnsigned = 1, kRadixHex = 2 };
// The value of a row as shown: hi is the row's first register, lo the next
// (unused for a 16-bit row).
uint32_t ConvertRegValue(int size, uint16_t hi, uint16_t lo, int order);
QString RegValueText(int size, uint32_t converted, int radix);

// Bit-name group as the bit grid uses it (groups 8 and 32 switch to 9 and
// 33 when MVPT bit 11 is set), and the name of bit b ("-" when none).
int InfoBitGroup(int group, bool mvptBit11);
QString InfoBitName(int group, int bit);

// The register and bit that a shown bit (0..31 of the converted value)
// physically is.
struct SPhysBit {
  uint16_t Reg = 0;
  int Bit = 0;
};
SPhysBit PhysicalBit(const SInfoRegRow& row, int shownBit, int order);
// Coil of a shown bit of a writable row inside a region with coils; 0 when
// the row has none.
uint16_t InfoRegCoil(const SInfoRegMap& map, const SInfoRegRow& row, int shownBit, int order);

// Reads that cover the visible rows first..first+count-1: one per
// contiguous stretch inside a region (ending at the region's end), two
// registers from an even or one from an odd address outside the regions.
// *end receives the last register covered (the one to watch).
std::vector<std::pair<uint16_t, uint16_t>> InfoReadSpans(const SInfoRegMap& map, const std::vector<SInfoRegRow>& rows,
                                                         int first, int count, uint16_t* end);

// Row index for a jump to a register: the row of that register, or the one
// before the first greater one; -1 for an empty list.
int FindRegRow(const std::vector<SInfoRegRow>& rows, uint32_t reg);
// Search by name (upper case, whole name) from the row after (forward) or
// before (backward) `from`; -1 when not found or the text is longer than 6.
int SearchRegName(const std::vector<SInfoRegRow>& rows, const QString& text, int from, bool forward);

// The options word kept while the program runs.
struct SInfoRegOpt {
  int Axis = 0;
  uint16_t Reg = 0;
  int Radix = kRadixHex;
  int Order = 0;
  bool UndefDW = false;
};
uint32_t PackInfoRegOpt(const SInfoRegOpt& o);
SInfoRegOpt UnpackInfoRegOpt(uint32_t w);

// The CSV text: one line a row, the value as the image holds it (no byte
// order), CR LF line ends. value(reg) gives an image register.
template <class RegFn>
QString InfoRegCsvText(const std::vector<SInfoRegRow>& rows, RegFn value) {
  QString s;
  for (const SInfoRegRow& r : rows) {
    if (r.Size == 2)
      s += QString::asprintf("%04X,", r.Reg) + r.NameText() +
           QString::asprintf(",32,%08X\r\n", (uint32_t(value(r.Reg)) << 16) | value(uint16_t(r.Reg + 1)));
    else
      s += QString::asprintf("%04X,", r.Reg) + r.NameText() + QString::asprintf(",16,%04X\r\n", value(r.Reg));
  }
  return s;
}

}  // namespace tavi
