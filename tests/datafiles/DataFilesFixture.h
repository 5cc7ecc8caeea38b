#pragma once
// Shared helpers of the data-file tests: fixture paths, whole-file helpers
// and an axis record set up from a register dump (image, map and ID), as the
// connection scan would leave it.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/AxisData.h"
#include "data/PrssPrg.h"
#include "data/RegImage.h"
#include "data/files/RegDump.h"

namespace tavi::test {

inline QString FixturePath(const char* name) {
  return QStringLiteral(TAVI_DATAFILES_FIXTURES "/") + QString::fromUtf8(name);
}

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The date and time every fixture header carries.
inline QDateTime FixtureTime() { return QDateTime(QDate(2017, 2, 3), QTime(9, 5, 7)); }

struct Dump {
  std::vector<uint16_t> Val = std::vector<uint16_t>(kQntDumpReg, 0);
  std::vector<uint8_t> Prs = std::vector<uint8_t>(kQntDumpReg, 0);
  uint32_t CtlId = 0;
  int32_t Dec = 0;
};

inline int ReadDump(const QString& path, Dump* d) {
  return ReadRegDumpFileEx(path, d->Val.data(), d->Prs.data(), &d->CtlId, &d->Dec);
}

// The fixture controller's SUP2 (support flags are not part of a dump):
// bit 6, position lengths with 3 decimals where ATYP bit 12 says so.
constexpr int kFixtureSup2Reg = 0x1000;
constexpr int32_t kFixtureSup2 = 0x00000040;

// Loads the registers a dump names into an axis, with the given SUP2, and
// builds its map from the dump's own description.
inline void LoadAxisFromDump(int axis, const Dump& d, int modelIdx = 8, int32_t sup2 = kFixtureSup2) {
  ClearAxisData(axis);
  for (int a = 0; a < kQntDumpReg; ++a)
    if (d.Prs[a]) SetRegImgVal(axis, a, d.Val[a]);
  SetRegImgLong(axis, kFixtureSup2Reg, sup2);
  ASSERT_EQ(BuildMapDirectory(axis), 0);
  ASSERT_EQ(BuildMapItems(axis), 0);
  SetCntlrId(axis, d.CtlId);
  SetAxisModel(axis, modelIdx);
}

// A press program with a value in most fields and a five-letter comment.
inline SPrssPrg SamplePrg() {
  SPrssPrg r;
  std::memset(&r, 0, sizeof r);
  r.PosOrg = -1000;
  r.VelAprch = 5000;
  r.AccAprch = 30;
  r.DclAprch = -2;
  r.TimeLmtPrss = 100;
  r.TimeStopPrss = 5;
  r.VelSwPrss = 77;
  r.TimeLmtPrg = 600;
  r.TimeWait = 1;
  r.JdgLoadMin = -3;
  r.FlgPrg = 0x80000001;
  r.ModePrss = 2;
  r.NoPrgLink = -1;
  std::memcpy(r.Cmnt, "ABCDE", 5);
  return r;
}

}  // namespace tavi::test
