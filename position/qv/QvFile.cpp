#include "position/qv/QvFile.h"

#include <array>

#include "data/CntlrModel.h"
#include "data/files/PntFile.h"
#include "position/PntFileOps.h"

namespace tavi {
namespace {

constexpr int kErrFileFormat = 269;
constexpr int kMsgNoModel = 1206;
constexpr std::array<int32_t, 10> kQvFileRecs = {0, 1, 256, 257, 258, 259, 260, 261, 262, 263};

SPntFileKeys QvKeys(const std::array<int32_t, 8>& qv) {
  SPntFileKeys keys;
  keys.QntPos = kQvSides;
  keys.LenDec = kQvPosDecimals;
  keys.QvKeys = qv.data();
  return keys;
}

}  // namespace

int QvModelOfPath(const QString& path, bool* backup) {
  const QString ext = PntExtOfPath(path);
  for (int r = 0; r < kCntlrModelUndef; ++r)
    if (PntSameExt(CntlrModelTbl[r].ExtPnt, ext)) {
      *backup = false;
      return r;
    }
  for (int r = 0; r < kCntlrModelUndef; ++r)
    if (PntSameExt(CntlrModelTbl[r].ExtBkup, ext)) {
      *backup = true;
      return r;
    }
  return -1;
}

int ReadQvFile(CQvScreen& s, const QString& path) {
  bool backup = false;
  if (QvModelOfPath(path, &backup) < 0 || backup) return kErrFileFormat;
  std::vector<SPntDat> recs(kQntPntMax);
  int32_t keys[kQntPntQvKey] = {};
  const int rc = ReadFilePntQV(path, kQntPntMax, recs.data(), kQvHistRows, kQvFileRecs.data() + 2, kQntPntQvKey, keys);
  if (rc != 0) return rc;
  s.Work = std::move(recs);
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
  if (roll) s.CommitHistory(work);
  s.Modified = false;
  return 0;
}

}  // namespace tavi
