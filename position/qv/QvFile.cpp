/*
 * Loads, formats, saves and prints the records of the two-end screen. A load picks its reader by
 * the path's extension, gathers records and keys in locals, and hands them to CQvScreen only after
 * the reader succeeded; the screen then derives its copies, limits and push ticks from them.
 * Formatting and saving go the other way and share one key block and one record list. A save of
 * offline edits works on a rolled copy of the history, which the screen adopts only after the
 * write returned 0.
 */
#include "position/qv/QvFile.h"

#include <array>

#include "common/ErrCodes.h"
#include "data/CntlrModel.h"
#include "data/files/ParaSet.h"
#include "data/files/PntFile.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "position/PntFileOps.h"

namespace tavi {
namespace {

constexpr int kMsgNoModel = 1206;
// The order matters: ReadQvFile passes this list from its third entry on as the history rows, so
// records 0 and 1 must stay in front.
constexpr std::array<int32_t, 10> kQvFileRecs = {0, 1, 256, 257, 258, 259, 260, 261, 262, 263};

SPntFileKeys QvKeys(const std::array<int32_t, 8>& qv) {
  SPntFileKeys keys;
  keys.QntPos = kQvSides;
  keys.LenDec = kQvPosDecimals;
  // Only a pointer into qv is stored, so the caller's array must outlive the returned keys; both
  // callers keep it in a local.
  keys.QvKeys = qv.data();
  return keys;
}

// Where the eight file keys stand in a dump's parameter data set (tables
// 0..4 are regions 5..9): MAXV, MAXA, MAXD, MXPP (6,3..8), AKID (6,32),
// ORG (8,15), TCPC and TCOA (6,33..34).
struct SQvKeyItem {
  int Tbl, Item;
};
constexpr SQvKeyItem kQvDumpKeys[kQntPntQvKey] = {{1, 3}, {1, 4}, {1, 5}, {1, 8}, {1, 32}, {3, 15}, {1, 33}, {1, 34}};

// The records and keys of a register dump: 0, or 269 when the dump's data
// set cannot be built or lacks one of the keys. *cut: the dump lacks some of
// the settings or positions it announces (cut at a line end).
int ReadQvDump(const QString& path, int model, std::vector<SPntDat>* recs, int32_t* keys, bool* cut) {
  std::vector<uint16_t> values(kQntDumpReg);
  std::vector<uint8_t> present(kQntDumpReg);
  uint32_t id = 0;
  int32_t decimals = kQvPosDecimals;
  if (const int rc = ReadRegDumpFileEx(path, values.data(), present.data(), &id, &decimals)) return rc;
  SParaDataSet set;
  if (BuildParaSetFromDump(CntlrTypeToParaSet(uint16_t(id >> 16)), values.data(), present.data(), &set) != 0)
    return kErrFileRead;
  for (int k = 0; k < kQntPntQvKey; ++k) {
    const int idx = ParaSetElemIdx(kQvDumpKeys[k].Tbl, kQvDumpKeys[k].Item, 0, set);
    // An absent key fails the read instead of passing as 0, which the conversions would take for a
    // value that is not available.
    if (idx < 0 || !set.Tbl[kQvDumpKeys[k].Tbl][size_t(idx)].Present) return kErrFileRead;
    keys[k] = set.Tbl[kQvDumpKeys[k].Tbl][size_t(idx)].Val;
  }
  DumpToPntDatAll(values.data(), recs->data(), model);
  *cut = CountDumpPartsMissing(values.data(), present.data(), kDumpInfo | kDumpPntAll) > 0;
  return 0;
}

}  // namespace

int QvModelOfPath(const QString& path, bool* backup) {
  const QString ext = PntExtOfPath(path);
  for (int r = 0; r < kCntlrModelUndef; ++r)
    if (PntSameExt(CntlrModelTbl[r].ExtPnt, ext)) {
      *backup = false;
      return r;
    }
  // Starts only after no row matched by position extension, so an extension used in both roles
  // counts as a position file.
  for (int r = 0; r < kCntlrModelUndef; ++r)
    if (PntSameExt(CntlrModelTbl[r].ExtBkup, ext)) {
      *backup = true;
      return r;
    }
  return -1;
}

int ReadQvFile(CQvScreen& s, const QString& path) {
  bool backup = false;
  const int model = QvModelOfPath(path, &backup);
  if (model < 0) return kErrFileRead;
  std::vector<SPntDat> recs(kQntPntMax);
  int32_t keys[kQntPntQvKey] = {};
  bool cut = false;
  const int rc = backup ? ReadQvDump(path, model, &recs, keys, &cut)
                        : ReadFilePntQV(path, kQntPntMax, recs.data(), kQvHistRows, kQvFileRecs.data() + 2,
                                        kQntPntQvKey, keys, &cut);
  if (rc != 0) return rc;
  s.FileCut = cut;
  s.Work = std::move(recs);
  // The keys go in before UpdateLimits, which derives the limits from them, and the screen copies
  // are loaded before TickFromRecords, which reads them.
  s.Ctl.SetFileKeys(keys);
  s.LoadCurrentFromHistory();
  s.UpdateLimits(nullptr);
  s.TickFromRecords();
  s.Modified = s.Untransferred = false;
  return 0;
}

QString FormatQvFile(const CQvScreen& s, const std::vector<SPntDat>& work, int axis, uint32_t ctlId,
                     const QDateTime& when) {
  const std::array<int32_t, 8> qv = s.Ctl.FileKeys();
  return FormatPntFile(axis, ctlId, QvKeys(qv), work.data(), kQvFileRecs.data(), int(kQvFileRecs.size()), true,
                       kQvPosDecimals, when);
}

int SaveQvFile(CQvScreen& s, const QString& path, int axis, uint32_t ctlId, const QDateTime& when) {
  bool backup = false;
  if (QvModelOfPath(path, &backup) < 0 || backup) return kMsgNoModel;
  const bool roll = !s.Online && s.Modified;
  const std::vector<SPntDat> work = roll ? s.RolledHistory() : s.Work;
  const std::array<int32_t, 8> qv = s.Ctl.FileKeys();
  const int rc = WritePositionFile(path, axis, ctlId, QvKeys(qv), work.data(), kQvFileRecs.data(),
                                   int(kQvFileRecs.size()), true, kQvPosDecimals, &when);
  if (rc != 0) return rc;
  // Committing before a successful write would let a retry roll twice, and the edits would then
  // fill the previous rows as well as the current ones.
  if (roll) s.CommitHistory(work);
  s.Modified = false;
  return 0;
}

int PrintQvTable(const CQvScreen& s, IPntReport& report, int axis, int model, const QString& title) {
  if (!report.SettingsDialog()) return -1;
  int count = 0;
  for (int p = 0; p < kQvSides && p < int(s.Work.size()); ++p)
    if (s.Work[size_t(p)].Vel != 0) count = p + 1;
  if (count == 0) return -1;
  report.SetPositionDataDec(axis, model, count, s.Work.data(), title, kQvPosDecimals);
  report.PrintPositionTableExt();
  return 0;
}

}  // namespace tavi
