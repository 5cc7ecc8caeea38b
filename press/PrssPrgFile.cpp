/*
 * Moves the table through a buffer of file words; the file format itself is handled by the called
 * reader and writer.
 */
#include "press/PrssPrgFile.h"

#include <vector>

#include "data/files/ParaFile.h"
#include "data/files/RecConv.h"

namespace tavi {

int SavePrssTblFile(const CPrssPrgTbl& table, const QString& path, int axis, uint32_t ctlId, const QDateTime* when) {
  std::vector<uint16_t> words(kQntPrgFileWord);
  table.ToFileWords(words.data());
  return WritePressProgramFile(path, axis, ctlId, words.data(), when);
}

int LoadPrssTblFile(CPrssPrgTbl* table, const QString& path, bool* cut) {
  std::vector<uint16_t> words(kQntPrgFileWord);
  int32_t count = 0;
  // An error returns before the table is touched, since the reader fills just the local buffer.
  if (const int rc = ReadPrssPrgFile(path, words.data(), &count, cut); rc != 0) return rc;
  table->FromFileWords(words.data(), count);
  return 0;
}

}  // namespace tavi
