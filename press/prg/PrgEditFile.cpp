/*
 * Reads and writes press program files as 16-bit words, one block of kQntPrssPrgReg words per
 * program. Reading loads the whole file and converts only the blocks wanted; saving replaces one
 * block in the caller's buffer, which must already hold the other programs, and writes count
 * programs.
 */
#include "press/prg/PrgEditFile.h"

#include <algorithm>
#include <vector>

#include "common/ErrCodes.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/ParaFile.h"
#include "data/files/RecConv.h"

namespace tavi {

namespace {

SPrssPrg RecOfWords(const uint16_t* block) {
  uint32_t items[kQntPrssPrgItem] = {};
  // Each item is two words, high word first: 0x0001 and 0x86A0 give 100000.
  for (int k = 0; k < kQntPrssPrgItem; ++k) items[k] = uint32_t(block[2 * k]) << 16 | block[2 * k + 1];
  SPrssPrg rec{};
  PrssPrgRegsToRec(items, &rec);
  return rec;
}

}  // namespace

int ReadPrgFileWords(const QString& path, uint16_t* words, int32_t* count) {
  return ReadPrssPrgFile(path, words, count);
}

int ReadPrgOfFile(const QString& path, int prg, SPrssPrg* out, int32_t* count, bool* cut) {
  std::vector<uint16_t> words(kQntPrgFileWord);
  int32_t n = 0;
  if (const int rc = ReadPrssPrgFile(path, words.data(), &n, cut); rc != 0) return rc;
  // out and count are written only on success.
  if (prg < 0 || prg >= n) return kErrFileFormat;
  *out = RecOfWords(words.data() + prg * kQntPrssPrgReg);
  if (count) *count = n;
  return 0;
}

int ReadPrgLinksOfFile(const QString& path, SPrgLinkDat* links, int32_t* count) {
  std::vector<uint16_t> words(kQntPrgFileWord);
  int32_t n = 0;
  if (const int rc = ReadPrssPrgFile(path, words.data(), &n); rc != 0) return rc;
  // Slots beyond the file's count are reset, so no entry keeps older data.
  for (int p = 0; p < kQntPrssPrgMax; ++p) links[p] = p < n ? PrgLinkOfRec(RecOfWords(words.data() + p * kQntPrssPrgReg)) : SPrgLinkDat{};
  if (count) *count = n;
  return 0;
}

int AxisPrgFileWords(int axis, uint16_t* words) {
  std::fill(words, words + kQntPrgFileWord, uint16_t(0));
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, kAreaPrssPrg, &start, &len);
  const int n = std::clamp<int>(len, 0, kQntPrgFileWord);
  for (int i = 0; i < n; ++i) GetRegImgVal(axis, start + i, &words[i]);
  // The division drops a partial block: 300 words at 128 each hold 2 programs.
  return std::min<int>(PrssPrgCount(axis), n / kQntPrssPrgReg);
}

int SavePrgFileWords(const QString& path, uint16_t* words, int count, const SPrssPrg& rec, int target, int axis,
                     uint32_t ctlId, const QDateTime* when) {
  // Checked first, so a bad target leaves words unchanged.
  if (target < 0 || target >= count || count > kQntPrssPrgMax) return -1;
  if (PutPrssPrgInFileBuf(words, rec, target) != 0) return -1;
  return WritePressProgramFilePart(path, axis, ctlId, words, count, when);
}

}  // namespace tavi
