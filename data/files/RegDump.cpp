/*
 * Turns register images into dump text and back, and measures how complete a dump held in memory
 * is. For writing, an axis is copied under its lock into an image and a list of spans; one run
 * walker then feeds both the text formatter and the missing-register counter, so the two agree on
 * what a dump holds. For reading, lines fill a value array and a parallel array of present flags.
 * Region lookups go through the directory inside the values themselves, so the map header and
 * directory must be loaded before any region is opened or counted.
 */
#include "data/files/RegDump.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/TextUtil.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/PntDat.h"
#include "data/RegImage.h"
#include "data/files/DataFileHdr.h"
#include "data/files/DumpArea.h"
#include "data/files/ParaSet.h"

namespace tavi {

namespace {

constexpr uint32_t kLastReg = kQntDumpReg - 1;
constexpr int kQntMainteItem = 43;  // items 0..42 of the maintenance region

// Registers first..last (inclusive, clipped to the image) as register
// lines "AAAA,VVVV" CR LF, written straight into the text's new tail.
void AppendRegs(QString* s, const uint16_t* img, uint64_t first, uint64_t count) {
  // A zero count has to leave first, because first + count - 1 would otherwise name the register
  // before the run, or wrap when first is 0.
  if (count == 0 || first > kLastReg) return;
  // With first 0xFFFE and count 4 the sum is 0x10001, so last becomes 0xFFFF and two lines (22
  // characters) are added. The sum is 64-bit, so a large count cannot wrap past the clip.
  const uint64_t last = std::min<uint64_t>(first + count - 1, kLastReg);
  constexpr qsizetype kLine = 11;
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  const qsizetype at = s->size();
  s->resize(at + static_cast<qsizetype>(last - first + 1) * kLine);
  QChar* d = s->data() + at;
  auto hex4 = [](QChar* o, uint32_t v) {
    o[0] = QChar(kDigits[(v >> 12) & 0xF]);
    o[1] = QChar(kDigits[(v >> 8) & 0xF]);
    o[2] = QChar(kDigits[(v >> 4) & 0xF]);
    o[3] = QChar(kDigits[v & 0xF]);
  };
  for (uint64_t a = first; a <= last; ++a, d += kLine) {
    hex4(d, static_cast<uint32_t>(a));
    d[4] = u',';
    hex4(d + 5, img[a]);
    d[9] = u'\r';
    d[10] = u'\n';
  }
}

const QString& KeyStrng() {
  static const QString k = QStringLiteral(";STRNG=");
  return k;
}

}  // namespace

// ---- Walking a region of a dump --------------------------------------------------------

namespace dump {

// The high word comes first. Address 0xFFFF reads as 0, since its low word would lie outside the
// array.
uint32_t Long(const uint16_t* v, uint32_t addr) {
  if (addr >= kLastReg) return 0;
  return (static_cast<uint32_t>(v[addr]) << 16) | v[addr + 1];
}

// Resolves a region through the dump's own directory and builds Slot, which maps each item
// position in the dump to its index in the built-in layout. Callers must check the result: on -1
// the structure may be only partly filled.
int OpenArea(int region, const uint16_t* v, SArea* a) {
  *a = SArea{};
  if (CopyDumpDirEntry(region, v, a->Ent) != 0) return -1;
  if (FindDumpRegionDef(region, v, &a->Def) != 0) return -1;
  a->Start = a->Ent[kAreaFldStart];
  a->Stride = 2u * a->Ent[kAreaFldItemCnt];
  a->RecCnt = a->Ent[kAreaFldRecCnt];
  const uint32_t list = a->Ent[kAreaFldItemList];
  if (list != 0) {
    const uint32_t n = a->Ent[kAreaFldItemCnt];
    // The item list takes two registers per item and must lie wholly inside the image. A list at
    // 0xFFFC with 2 items ends at 0xFFFF and passes; 3 items are refused.
    if (n != 0 && list + 2u * n - 1 > kLastReg) return -1;
    // A position whose key the built-in layout does not know stays -1. Readers skip it, but it
    // still takes up its two registers in the record.
    a->Slot.assign(n, -1);
    for (uint32_t b = 0; b < n; ++b) {
      const uint16_t key = v[list + 2 * b];
      for (int j = 0; j < a->Def.ItemCnt; ++j) {
        if (RegMapItemTbl[a->Def.FirstItem + j].Key == key) {
          a->Slot[b] = j;
          break;
        }
      }
    }
  } else {
    // Without an item list the dump names no keys, so the built-in order is taken. Stride still
    // comes from the entry's item count.
    a->Slot.resize(a->Def.ItemCnt);
    for (int j = 0; j < a->Def.ItemCnt; ++j) a->Slot[j] = j;
  }
  return 0;
}

// Looks in record 0 only and gives -1 when that record does not fit in the registers, so a result
// can be passed straight to Long.
int64_t KeyItemAddr(int region, const uint16_t* v, int key) {
  SArea a;
  if (OpenArea(region, v, &a) != 0 || RecordsThatFit(a, 1) < 1) return -1;
  for (uint32_t b = 0; b < a.Slot.size(); ++b) {
    const int j = a.Slot[b];
    if (j >= 0 && RegMapItemTbl[a.Def.FirstItem + j].Key == key) return ItemAddr(a, 0, b);
  }
  return -1;
}

// Both registers of the item must exist: 0xFFFE is a valid result, 0xFFFF gives -1.
int64_t ItemAddr(const SArea& a, uint32_t r, uint32_t b) {
  const uint64_t addr = uint64_t(a.Start) + uint64_t(r) * a.Stride + 2ull * b;
  if (addr + 1 > kLastReg) return -1;
  return static_cast<int64_t>(addr);
}

// Limits want to the records whose items all end inside the registers. Start 0xFFF0 with two items
// and stride 4 leaves (16 - 4) / 4 + 1 = 4 records, the last at 0xFFFC.
uint32_t RecordsThatFit(const SArea& a, uint32_t want) {
  if (a.Slot.empty()) return want;
  const uint64_t span = 2ull * a.Slot.size();  // registers the items of one record reach
  // Must precede the subtraction below, which is unsigned and would wrap if even record 0 did not
  // fit.
  if (a.Start + span - 1 > kLastReg) return 0;
  // With stride 0 every record is the same registers, so any number fits, and the division below
  // would fail.
  if (a.Stride == 0) return want;
  const uint64_t room = (kLastReg + 1 - a.Start - span) / a.Stride + 1;
  return static_cast<uint32_t>(std::min<uint64_t>(want, room));
}

// Delivers the record in built-in item order, whatever order the dump uses. raw needs room for
// Def.ItemCnt values; items the dump lacks, or that lie past the last register, read as 0.
void RawRecord(const SArea& a, const uint16_t* v, uint32_t r, uint32_t* raw) {
  std::fill(raw, raw + a.Def.ItemCnt, 0u);
  for (uint32_t b = 0; b < a.Slot.size(); ++b) {
    const int j = a.Slot[b];
    if (j < 0) continue;
    const int64_t addr = ItemAddr(a, r, b);
    if (addr < 0) continue;
    raw[j] = Long(v, static_cast<uint32_t>(addr));
  }
}

}  // namespace dump

// ---- Writing ------------------------------------------------------------------------------

void MakeDumpSource(int axis, SDumpSource* src, std::vector<uint16_t>* img) {
  img->assign(kQntDumpReg, 0);
  src->Spans.clear();
  src->Axis = axis;
  // Held until the function returns, so the register values, the decimals and the spans all
  // describe the same state of the axis.
  LockGuard lock(CsDat(axis));
  for (int a = 0; a < kQntDumpReg; ++a) GetRegImgVal(axis, a, &(*img)[a]);
  // src only points into *img: the vector must outlive src and must not be resized while src is in
  // use.
  src->Img = img->data();
  src->CntlrId = GetCntlrId(axis);
  src->LenDec = PosDecimals(axis);

  auto addArea = [&](int region) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, region, &start, &len);
    if (len > 0) src->Spans.push_back({start, static_cast<uint32_t>(len)});
  };
  for (const SInfoArea& ia : InfoAreaTbl) addArea(ia.Area);
  if (IsSrvPrssAxis(axis)) {
    addArea(kAreaPrssPrg);
  } else {
    uint16_t addr = 0, len = 0;
    GetMapItemSpan(axis, mi::MAXP.Area, mi::MAXP.Item, 0, &addr, &len);
    // Register 0 belongs to the map header, so an address still 0 means there is no item to add.
    if (addr != 0) src->Spans.push_back({addr, len});
    addArea(kAreaPnt);
  }
  uint16_t mStart = 0;
  int32_t mLen = 0;
  GetAreaSpan(axis, kAreaMainte, &mStart, &mLen);
  if (mStart != 0 && mLen != 0) {
    // Maintenance items are added one by one, each with its own address and length, instead of as
    // one region block.
    for (int item = 0; item < kQntMainteItem; ++item) {
      uint16_t addr = 0, len = 0;
      GetMapItemSpan(axis, kAreaMainte, item, 0, &addr, &len);
      if (addr != 0) src->Spans.push_back({addr, len});
    }
  }
}

namespace {

// Every run of registers a dump of the source holds, in the order written:
// the map header and directory as the controller reported them, the item
// lists (two registers per item), then the source's blocks.
template <class Fn>
void ForEachDumpRun(const SDumpSource& src, Fn&& fn) {
  // Register 1 holds the words per directory entry and register 2 the number of entries. With 8
  // and 10 the directory is registers 8 to 87; entry 3 starts at 32, with its item count at 34 and
  // its item-list address at 37. Runs may overlap or pass the last register, so each callback has
  // to clip them.
  const uint16_t* img = src.Img;
  fn(uint64_t(0), uint64_t(8));
  const uint32_t perEntry = img[1];
  const uint32_t entries = img[2];
  fn(uint64_t(8), uint64_t(perEntry) * entries);
  for (uint32_t j = 0; j < entries; ++j) {
    const uint64_t base = 8 + uint64_t(j) * perEntry;
    if (base + 5 > kLastReg) break;
    const uint32_t list = img[base + 5];
    if (list != 0) fn(uint64_t(list), 2ull * img[base + 2]);
    if (perEntry == 0) break;  // every entry is the same registers
  }
  for (const SDumpSpan& sp : src.Spans) fn(uint64_t(sp.Start), uint64_t(sp.Len));
}

// The registers of the source's runs the present flags lack; a register
// named twice counts once.
int32_t CountRunsMissing(const SDumpSource& src, const uint8_t* present) {
  // Runs are marked first and counted afterwards, which is what keeps overlapping runs from
  // counting a register twice.
  std::vector<uint8_t> wanted(kQntDumpReg, 0);
  ForEachDumpRun(src, [&](uint64_t first, uint64_t count) {
    if (count == 0 || first > kLastReg) return;
    const uint64_t last = std::min<uint64_t>(first + count - 1, kLastReg);
    std::fill(wanted.begin() + static_cast<qsizetype>(first), wanted.begin() + static_cast<qsizetype>(last) + 1, 1);
  });
  int32_t missing = 0;
  for (int a = 0; a < kQntDumpReg; ++a) missing += wanted[a] && !present[a];
  return missing;
}

}  // namespace

// Takes no lock and reads no live registers; it works on the snapshot alone. The reserve is only a
// starting size, about 21,800 register lines, and the text grows beyond it when needed.
QString FormatRegDump(const SDumpSource& src, const QDateTime& when) {
  QString s;
  s.reserve(12 * 20000);
  s += MakeHeaderFileDat(src.Axis, src.CntlrId, when);
  s += KeyLineHex8(kKeyLenDecPos, static_cast<uint32_t>(src.LenDec));
  ForEachDumpRun(src, [&](uint64_t first, uint64_t count) { AppendRegs(&s, src.Img, first, count); });
  return s;
}

// The wanted registers come from the axis's current map, not from the dump's directory, and only
// presence is checked, not values.
int32_t CountDumpRegsMissing(int axis, const uint8_t* present) {
  SDumpSource src;
  std::vector<uint16_t> img;
  MakeDumpSource(axis, &src, &img);
  return CountRunsMissing(src, present);
}

namespace {

// The records of a region a reader takes: the first `want` of those that
// lie inside the registers, each item's two registers as a block of the
// source.
void AddRecordItems(int region, const uint16_t* values, uint32_t want, SDumpSource* src) {
  // A region that cannot be opened adds nothing, so its absence does not show up as missing
  // registers.
  dump::SArea a;
  if (dump::OpenArea(region, values, &a) != 0) return;
  dump::ForEachRecordItem(a, dump::RecordsThatFit(a, want),
                          [src](uint32_t addr, uint32_t) { src->Spans.push_back({addr, 2}); });
}

}  // namespace

// Collects the spans of the requested parts from the dump's own directory, then counts them
// together with the header, directory and item lists. A result of 0 does not prove that a
// requested region exists, since absent or unknown regions add no spans.
int32_t CountDumpPartsMissing(const uint16_t* values, const uint8_t* present, unsigned parts, int32_t prgLimit) {
  SDumpSource src;
  src.Img = values;
  if (parts & kDumpInfo) {
    for (int t = 0; t < kQntInfoTbl; ++t) {
      dump::SArea a;
      if (dump::OpenArea(kAreaMfgInfo + t, values, &a) == 0 && a.Stride > 0)
        src.Spans.push_back({a.Start, a.Stride * a.RecCnt});
    }
  }
  if (parts & kDumpPnt) {
    // The count first: without it no position is taken.
    const int64_t maxp = dump::KeyItemAddr(kAreaCntlrInfo, values, dump::kKeyMaxp);
    if (maxp >= 0) {
      src.Spans.push_back({static_cast<uint32_t>(maxp), 2});
      // Read as signed before clamping: 0xFFFFFFFF becomes -1 and so 0 positions, not 768.
      const int32_t n = static_cast<int32_t>(dump::Long(values, static_cast<uint32_t>(maxp)));
      AddRecordItems(kAreaPnt, values, static_cast<uint32_t>(std::clamp<int32_t>(n, 0, kQntPntMax)), &src);
    }
  }
  // Goes by the record count in the directory entry and so works without MAXP.
  if (parts & kDumpPntAll) {
    dump::SArea a;
    if (dump::OpenArea(kAreaPnt, values, &a) == 0)
      AddRecordItems(kAreaPnt, values, std::min<uint32_t>(a.RecCnt, kQntPntMax), &src);
  }
  if (parts & kDumpPrg) {
    dump::SArea a;
    if (dump::OpenArea(kAreaPrssPrg, values, &a) == 0) {
      // Clamped while still signed; a negative limit cast first would become a huge count.
      const uint32_t limit = static_cast<uint32_t>(std::clamp<int32_t>(prgLimit, 0, kQntPrssPrgMax));
      AddRecordItems(kAreaPrssPrg, values, std::min(a.RecCnt, limit), &src);
    }
  }
  return CountRunsMissing(src, present);
}

int32_t CountFileRegsMissing(const uint16_t* values, const uint8_t* present) {
  return CountDumpPartsMissing(values, present, kDumpInfo);
}

int32_t CountRestoreRegsMissing(int axis, const uint16_t* values, const uint8_t* present) {
  // The axis, not the dump, decides which part counts. Its own record count is the limit: a dump
  // with 64 programs for an axis with room for 32 is checked for 32.
  if (IsSrvPrssAxis(axis))
    return CountDumpPartsMissing(values, present, kDumpInfo | kDumpPrg,
                                 GetAreaField(axis, kAreaPrssPrg, kAreaFldRecCnt));
  return CountDumpPartsMissing(values, present, kDumpInfo | kDumpPnt);
}

bool DumpMapWhole(const uint16_t* values, const uint8_t* present) {
  // The header is checked first because the directory's size is computed from registers 1 and 2,
  // which mean nothing unless a line supplied them.
  for (uint32_t a = 0; a < 8; ++a)
    if (!present[a]) return false;
  const uint64_t end = std::min<uint64_t>(8 + uint64_t(values[1]) * values[2], kQntDumpReg);
  for (uint64_t a = 8; a < end; ++a)
    if (!present[a]) return false;
  return true;
}

int32_t DumpRecordsWhole(int region, const uint16_t* values, const uint8_t* present, int32_t want) {
  dump::SArea a;
  // want must be positive before the cast to unsigned below.
  if (dump::OpenArea(region, values, &a) != 0 || want <= 0) return 0;
  const uint32_t n = dump::RecordsThatFit(a, static_cast<uint32_t>(want));
  uint32_t whole = n;
  dump::ForEachRecordItem(a, n, [&](uint32_t addr, uint32_t r) {
    // whole can only shrink. With 5 records and a gap in record 3 it drops to 3, and a further gap
    // in record 4 changes nothing.
    if (r < whole && !(present[addr] && present[addr + 1])) whole = r;
  });
  return static_cast<int32_t>(whole);
}

int WriteRegDumpFile(int axis, const QString& path, const QDateTime* when) {
  SDumpSource src;
  std::vector<uint16_t> img;
  // The axis lock is released when this returns, so formatting and the file write do not hold up
  // other users of the axis.
  MakeDumpSource(axis, &src, &img);
  const QString text = FormatRegDump(src, when ? *when : QDateTime::currentDateTime());
  return WriteFileTextAll(path, text);
}

// ---- Reading ------------------------------------------------------------------------------

int ParseRegDumpText(QStringView text, uint16_t* values, uint8_t* present, uint32_t* ctlId, int32_t* lenDec) {
  // Every line of a dump ends with CR LF: a last line without its end is a
  // file cut short, and a cut dump is never taken for a smaller one.
  if (!TextLastLineEnded(text)) return kErrFileRead;
  int32_t dec = 2;
  const QString& keyCtl = DatKey(kKeyCtl);
  const QString& keyDec = DatKey(kKeyLenDecPos);
  const int rc = ForEachDatLine(text, [&](const QString& line) -> int {
    int32_t v = 0;
    if (line[0] == u';') {
      // Either key supplies the controller ID, as exactly 8 hex digits; if several such lines
      // occur, the last one stands.
      if (line.startsWith(keyCtl) || line.startsWith(KeyStrng())) {
        const qsizetype k = line.startsWith(keyCtl) ? keyCtl.size() : KeyStrng().size();
        if (HexAt(line, k, 8, &v) != 0) return kErrFileRead;
        *ctlId = static_cast<uint32_t>(v);
      } else if (line.startsWith(keyDec)) {
        if (HexRest(line, keyDec.size(), &v) != 0) return kErrFileRead;
        dec = PosDecimalsOf(v);
      }
      // Other lines starting with a semicolon are accepted and ignored.
      return 0;
    }
    return StoreRegLine(line, values, present);
  });
  if (rc != 0) return rc;
  // Written only on success. The values, present flags and controller ID may already be changed
  // when a later line fails, so callers must discard them on an error.
  if (lenDec) *lenDec = dec;
  return 0;
}

// addr indexes both arrays without a check here, so it relies on ParseRegLine to accept only
// addresses of the 65,536 registers. A register named twice keeps its last value.
int StoreRegLine(const QString& line, uint16_t* values, uint8_t* present) {
  int32_t addr = 0, v = 0;
  if (ParseRegLine(line, &addr, &v) != 0) return kErrFileRead;
  values[addr] = static_cast<uint16_t>(v);
  present[addr] = 1;
  return 0;
}

int ReadRegDumpFileEx(const QString& path, uint16_t* values, uint8_t* present, uint32_t* ctlId,
                      int32_t* lenDec) {
  QString text;
  int32_t count = 0;
  const int rc = ReadFileTextAll(path, &text, &count, nullptr, kRegDumpFileMax);
  if (rc != 0) return rc;
  return ParseRegDumpText(text, values, present, ctlId, lenDec);
}

int ReadRegDumpFile(const QString& path, uint16_t* values, uint8_t* present, uint32_t* ctlId) {
  return ReadRegDumpFileEx(path, values, present, ctlId, nullptr);
}

// ---- The dump's own directory ---------------------------------------------------------------

int CopyDumpDirEntry(int region, const uint16_t* v, uint16_t entry[kQntAreaField]) {
  if (region < 0 || region >= kQntRegArea) return -1;
  const uint16_t id = RegMapAreaTbl[region][0].Id;
  const uint32_t perEntry = v[1];
  const uint32_t entries = v[2];
  // An entry shorter than 8 words fills only the fields it has; the rest keep the caller's values,
  // which is why OpenArea resets its structure first.
  const uint32_t words = std::min<uint32_t>(perEntry, kQntAreaField);
  for (uint32_t j = 0; j < entries; ++j) {
    const uint64_t base = 8 + uint64_t(j) * perEntry;
    if (base > kLastReg) break;
    if (v[base] == id && words > 0) {
      // Words of an entry that runs past the last register are read as 0.
      for (uint32_t k = 0; k < words; ++k) entry[k] = base + k <= kLastReg ? v[base + k] : 0;
      return 0;
    }
    // With zero words per entry the base never moves, so further passes would read the same
    // register again.
    if (perEntry == 0) break;
  }
  return -1;
}

int FindDumpRegionDef(int region, const uint16_t* v, SRegMapArea* def) {
  if (region < 0 || region >= kQntRegArea) return -1;
  const uint16_t id = RegMapAreaTbl[region][0].Id;
  const uint32_t perEntry = v[1];
  const uint32_t entries = v[2];
  for (uint32_t j = 0; j < entries; ++j) {
    const uint64_t base = 8 + uint64_t(j) * perEntry;
    if (base > kLastReg) break;
    if (perEntry > 0 && v[base] == id) {
      // An entry of a single word has no format word and counts as format 0.
      const uint16_t format = perEntry > 1 && base + 1 <= kLastReg ? v[base + 1] : 0;
      for (int var = 0; var < 2; ++var) {
        // Only the high byte selects the variant: 0x0103 matches a built-in format 0x01xx. If
        // neither variant matches, the search goes on to later entries with the same ID.
        if ((RegMapAreaTbl[region][var].Format >> 8) == (format >> 8)) {
          *def = RegMapAreaTbl[region][var];
          return 0;
        }
      }
    }
    if (perEntry == 0) break;
  }
  return -1;
}

}  // namespace tavi
