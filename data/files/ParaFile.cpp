/*
 * Turns the text of parameter files and press-program files into register words, and register
 * words back into text. For a parameter file, the lines first fill the header words and the values
 * and present arrays. The arrays then become a data set, and items newer than the writing program
 * are marked absent in it. That order is needed because the build starts from an empty set. The
 * press-program path fills a flat word array and checks the links once the number of programs is
 * known. Read functions load the text and hand it to a Parse function; Write functions pass
 * formatted text to the file writer.
 */
#include "data/files/ParaFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"
#include "data/files/DataFileHdr.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"

namespace tavi {

namespace {

// 0 lies in none of the ranges FixParaSetByVer tests, so a word left at 0 selects no version
// column.
constexpr uint32_t kNone = 0;

struct SinceRange {
  int8_t Tbl;
  int8_t First;
  int8_t Last;
  uint32_t VerPc, Ver01, Ver02;
};

// Each row covers the items First..Last of a table, both ends included. A VerPc of 0x06000500 or
// more lies above the whole range accepted for the PC word, so those items are marked absent for
// each file judged by that column.
constexpr SinceRange kSinceRanges[] = {
    {1, 7, 7, 0x05000202, 0x01000000, 0x02000000},   {1, 8, 8, 0x06000203, 0x01010100, 0x02000000},
    {1, 9, 9, 0x06000500, 0x01020301, 0x02000400},   {2, 19, 19, 0x05000202, 0x01000000, 0x02000000},
    {2, 20, 20, 0x05000206, 0x01000000, 0x02000000}, {2, 21, 41, 0x0500020D, 0x01000000, 0x02000000},
    {2, 43, 44, 0x05000225, 0x01000000, 0x02000000}, {2, 45, 47, 0x06000205, 0x01010100, 0x02000000},
    {2, 48, 48, 0x06000401, 0x01020301, 0x02000400}, {3, 24, 24, 0x05000202, 0x01000000, 0x02000000},
    {3, 25, 35, 0x0500020D, 0x01000000, 0x02000000}, {3, 37, 39, 0x0500020D, 0x01000000, 0x02000000},
    {3, 40, 40, 0x05000229, 0x01000000, 0x02000000}, {3, 41, 41, 0x06000201, 0x01010100, 0x02000000},
    {3, 42, 48, 0x06000205, 0x01010100, 0x02000000}, {3, 49, 49, 0x06000401, 0x01020301, 0x02000400},
    {3, 50, 51, 0x06050001, 0x01020301, 0x02000400}, {3, 52, 53, 0x06000404, 0x01020301, 0x02000400},
    {3, 54, 54, 0x06000500, 0x01020301, 0x02000400},
};

// The size 62 must equal the number of items the ranges expand to. One item more would write past
// the array, which stops the build because this is evaluated at compile time. One item fewer
// leaves a zero entry, which FixParaSetByVer passes over since its version 0 is not above any
// word.
constexpr std::array<SParaItemSince, 62> MakeSinceTbl() {
  std::array<SParaItemSince, 62> t{};
  size_t n = 0;
  for (const SinceRange& r : kSinceRanges)
    for (int i = r.First; i <= r.Last; ++i) t[n++] = {r.Tbl, static_cast<int8_t>(i), r.VerPc, r.Ver01, r.Ver02};
  return t;
}

bool InRange(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

QString RegLine(uint32_t addr, uint32_t val) {
  return QString::asprintf("%04hX,%04hX\r\n", static_cast<unsigned short>(addr), static_cast<unsigned short>(val));
}

}  // namespace

// A constexpr variable is const and would have internal linkage by default; extern matches the
// declaration in the header, so other sources can link to it.
extern constexpr std::array<SParaItemSince, 62> ParaItemSinceTbl = MakeSinceTbl();

// Picks one version word and its column, in a fixed order of preference, then marks each item
// whose first version is above the word. With pc = 0x05000206, item 20 of table 2 (since
// 0x05000206) stays, while item 21 (since 0x0500020D) becomes absent.
void FixParaSetByVer(uint32_t pc, uint32_t chk, int paraSet, SParaDataSet* s) {
  enum { kColPc, kCol01, kCol02 } col;
  uint32_t word;
  if (InRange(pc, 0x01000000, 0x01FFFFFF)) {
    word = pc, col = kCol01;
  } else if (InRange(chk, 0x01000000, 0x01FFFFFF)) {
    word = chk, col = kCol01;
  } else if (InRange(pc, 0x05000000, 0x060004FF)) {
    word = pc, col = kColPc;
  } else if (InRange(chk, 0x02000000, 0x02FFFFFF)) {
    word = chk, col = kCol02;
  } else {
    // A word outside the ranges, such as 0x0C000000 with chk 0, leaves the set as it was built.
    return;
  }
  int marked = 0;
  for (const SParaItemSince& row : ParaItemSinceTbl) {
    const uint32_t since = col == kColPc ? row.VerPc : col == kCol01 ? row.Ver01 : row.Ver02;
    if (since <= word) continue;
    const int idx = ParaSetElemIdx(row.Tbl, row.Item, 0, *s);
    // The layout found in the file may have fewer columns or no record, so an item of the table
    // need not exist in this set.
    if (idx < 0) continue;
    SParaItemVal& e = s->Tbl[row.Tbl][idx];
    // Val keeps what was read; the flags and the zero Reg are what mark the item as absent.
    e.Present = 0;
    e.Mnem = u"Rsv";
    e.Name = &ParaRsvName();
    e.Writable = 0;
    e.Reg = 0;
    ++marked;
  }
  if (marked == 0) return;
  // The rows hold copies of Reg, Present and Writable, so they still show the old state of the
  // marked items until they are unpacked again.
  UnpackParaItems(paraSet, s);
  // By now the items carry their Writable flags, and the unpacking has copied them into the rows.
  // The definition table has the last word: Rsv 1 locks a row, Rsv 0 opens it if it is present,
  // and other values leave the item's flag.
  if (const SParaDef* defs = ParaDefOfSet(paraSet)) {
    for (int k = 0; k < kQntParaRow && k < static_cast<int>(s->Tbl[kParaTblRows].size()); ++k) {
      SParaItemVal& r = s->Tbl[kParaTblRows][k];
      if (defs[k].Rsv == 1)
        r.Writable = 0;
      else if (defs[k].Rsv == 0 && r.Present)
        r.Writable = 1;
    }
  }
}

int ParseParaModbusText(QStringView text, uint16_t* values, uint8_t* present, SParaDataSet* set, uint32_t* ctlId,
                        uint32_t* pcWord, uint32_t* chkWord, bool* cut) {
  if (cut) *cut = false;
  std::fill(values, values + kQntDumpReg, uint16_t{0});
  std::fill(present, present + kQntDumpReg, uint8_t{0});
  static const QString keyStrng = QStringLiteral(";STRNG=");
  static const QString keyVerCtl = QStringLiteral(";VerCtl ");
  static const QString keyChk = QStringLiteral(";CHK=");
  const QString& keyCtl = DatKey(kKeyCtl);
  const QString& keyPc = DatKey(kKeyPc);
  // Starts from the caller's ID, so a file without any ID key is read with the layout of the
  // controller the caller passed in.
  uint32_t id = *ctlId, pc = kNone, chk = kNone;
  bool havePc = false, haveChk = false;
  const int rc = ForEachDatLine(text, [&](const QString& line) -> int {
    int32_t v = 0;
    if (line[0] == u';') {
      const QString* key = nullptr;
      for (const QString* k : {&keyCtl, &keyStrng, &keyVerCtl, &keyPc, &keyChk})
        if (line.startsWith(*k)) key = k;
      // Other header or comment lines are skipped, which is how ";DATE=" or ";EDIT=" pass through.
      if (!key) return 0;
      if (HexRest(line, key->size(), &v) != 0) return kErrFileRead;
      if (key == &keyPc) {
        pc = static_cast<uint32_t>(v), havePc = true;
      } else if (key == &keyChk) {
        chk = static_cast<uint32_t>(v), haveChk = true;
      } else {
        // Three keys lead here, and the last such line in the file wins. *ctlId is changed at
        // once, so it may be altered even when a later line fails; the PC and CHK words are handed
        // over after the last line.
        id = static_cast<uint32_t>(v);
        *ctlId = id;
      }
      return 0;
    }
    return StoreRegLine(line, values, present);
  });
  if (rc != 0) return rc;
  if (havePc) *pcWord = pc;
  if (haveChk) *chkWord = chk;
  // The upper half of the ID is the controller type: 0x12340000 gives type 0x1234.
  const int paraSet = CntlrTypeToParaSet(static_cast<uint16_t>(id >> 16));
  if (BuildParaSetFromDump(paraSet, values, present, set) != 0) return kErrFileRead;
  // The default stays local and does not reach *chkWord, so the caller can still tell that the
  // file named no version. With 0x01010100, item 8 of table 1 stays and item 9 (since 0x01020301)
  // is marked.
  if (pc == 0 && chk == 0) chk = kVerChkDefault;
  FixParaSetByVer(pc, chk, paraSet, set);
  if (cut) *cut = CountFileRegsMissing(values, present) > 0;
  return 0;
}

int ReadParaModbusFile(const QString& path, uint16_t* values, uint8_t* present, SParaDataSet* set, uint32_t* ctlId,
                       uint32_t* pcWord, uint32_t* chkWord, bool* cut) {
  // Cleared here as well because a failed read returns before the parser gets to clear them.
  if (cut) *cut = false;
  std::fill(values, values + kQntDumpReg, uint16_t{0});
  std::fill(present, present + kQntDumpReg, uint8_t{0});
  QString text;
  int32_t count = 0;
  const int rc = ReadFileTextAll(path, &text, &count, nullptr, kParaFileMax);
  if (rc != 0) return rc;
  return ParseParaModbusText(text, values, present, set, ctlId, pcWord, chkWord, cut);
}

QString FormatModbusParaFile(int axis, uint32_t ctlId, bool keepVersion, uint32_t pcWord, uint32_t chkWord,
                             const uint16_t* addrs, const uint16_t* vals, int n, const QDateTime& when) {
  // The header's first four lines; the version lines follow the data's origin.
  QString s = MakeHeaderFileDat(axis, ctlId, when);
  // Cuts the version line off the common header, so that exactly one version choice follows.
  s.truncate(s.lastIndexOf(DatKey(kKeyPc)));
  if (!keepVersion) {
    s += KeyLineHex8(kKeyPc, kDatFileVer);
  } else {
    // With both words 0 this writes ";CHK=00000000", which the parser treats like a file without a
    // version and gives the default.
    if (pcWord != 0)
      s += KeyLineHex8(kKeyPc, pcWord);
    else
      s += QStringLiteral(";CHK=") + Hex8(chkWord) + QStringLiteral("\r\n");
    s += KeyLineHex8(kKeyEdit, kDatFileVer);
  }
  for (int i = 0; i < n; ++i) s += RegLine(addrs[i], vals[i]);
  return s;
}

int WriteModbusParaFile(const QString& path, int axis, uint32_t ctlId, bool keepVersion, uint32_t pcWord,
                        uint32_t chkWord, const uint16_t* addrs, const uint16_t* vals, int n, const QDateTime* when) {
  return WriteFileTextAll(path, FormatModbusParaFile(axis, ctlId, keepVersion, pcWord, chkWord, addrs, vals, n,
                                                     when ? *when : QDateTime::currentDateTime()));
}

int ParsePrssPrgText(QStringView text, uint16_t* words, int32_t* count, bool* cut) {
  std::fill(words, words + kQntPrgFileWord, uint16_t{0});
  *count = 0;
  if (cut) *cut = false;
  // A word given as 0 and a word not given look the same in words[], so the named ones are tracked
  // apart.
  std::vector<uint8_t> named(kQntPrgFileWord, 0);
  const int rc = ForEachDatLine(text, [&](const QString& line) -> int {
    if (line[0] == u';') return 0;
    int32_t addr = 0, val = 0;
    if (ParseRegLine(line, &addr, &val) != 0) return kErrFileRead;
    // Registers outside the program area are ignored, not refused.
    if (addr < kRegPrgFileFirst || addr >= kRegPrgFileFirst + kQntPrgFileWord) return 0;
    // Address 0x1080 is 128 words into the area, so it belongs to slot 1 and raises the count to
    // at least 2, even if its value is 0.
    const int32_t slot = (addr - kRegPrgFileFirst) / kQntPrssPrgReg;
    *count = std::max(*count, slot + 1);
    words[addr - kRegPrgFileFirst] = static_cast<uint16_t>(val);
    named[size_t(addr - kRegPrgFileFirst)] = 1;
    return 0;
  });
  if (rc != 0) return rc;
  if (cut) *cut = std::count(named.begin(), named.begin() + *count * kQntPrssPrgReg, uint8_t{1}) < *count * kQntPrssPrgReg;
  // Every linked program must be one of the programs read.
  for (int32_t p = 0; p < *count; ++p) {
    // Word 119 is read as signed, so 0xFFFF is -1 and passes. With three programs read, links
    // -1..2 are accepted and 3 is refused. This must wait until the last line, since a link may
    // point to a program further down.
    const int16_t link = static_cast<int16_t>(words[p * kQntPrssPrgReg + 119]);
    if (link < -1 || link >= *count) return kErrFileRead;
  }
  return 0;
}

int ReadPrssPrgFile(const QString& path, uint16_t* words, int32_t* count, bool* cut) {
  std::fill(words, words + kQntPrgFileWord, uint16_t{0});
  *count = 0;
  if (cut) *cut = false;
  QString text;
  int32_t n = 0;
  const int rc = ReadFileTextAll(path, &text, &n, nullptr, kPrgFileMax);
  if (rc != 0) return rc;
  return ParsePrssPrgText(text, words, count, cut);
}

namespace {
QString FormatPrssPrgWords(int axis, uint32_t ctlId, const uint16_t* words, int nWords, const QDateTime& when) {
  const bool online = axis >= 0 && axis < 16;
  QString s = MakeHeaderFileDat(axis, online ? ctlId : 0, when);
  s += KeyLineHex8(kKeyLenDecPos, 3);
  // 11 characters per line: two groups of four digits, the comma and CR LF.
  s.reserve(s.size() + nWords * 11);
  for (int i = 0; i < nWords; ++i) s += RegLine(kRegPrgFileFirst + i, words[i]);
  return s;
}
}  // namespace

QString FormatPressProgramFile(int axis, uint32_t ctlId, const uint16_t* words, const QDateTime& when) {
  // All slots are written, unused ones too, so reading such a file back gives the full number of
  // slots as its count.
  return FormatPrssPrgWords(axis, ctlId, words, kQntPrgFileWord, when);
}

int WritePressProgramFilePart(const QString& path, int axis, uint32_t ctlId, const uint16_t* words, int count,
                              const QDateTime* when) {
  // A negative count gives a file with header lines alone, and a count above the maximum is cut to
  // it, so words[] is not read past its end.
  const int n = std::clamp(count, 0, int(kQntPrssPrgMax)) * kQntPrssPrgReg;
  return WriteFileTextAll(path, FormatPrssPrgWords(axis, ctlId, words, n, when ? *when : QDateTime::currentDateTime()));
}

int WritePressProgramFile(const QString& path, int axis, uint32_t ctlId, const uint16_t* words,
                          const QDateTime* when) {
  return WriteFileTextAll(path,
                          FormatPressProgramFile(axis, ctlId, words, when ? *when : QDateTime::currentDateTime()));
}

}  // namespace tavi
