#pragma once
// Shared fixture of the data-store tests: fresh records and fake settings,
// and a helper that installs a register map the way
// the connection scan does (header and directory in the image, then the
// two build calls).
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "data/AxisData.h"
#include "data/DataHooks.h"
#include "data/RegImage.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tavi::test {

inline QString Q(const char16_t* s) { return QString::fromUtf16(s); }

struct FakeSettings : IDataSettings {
  int prt = 1, axisMax = 15, modeManu = 0;
  uint32_t flg0 = 0;
  int Prt() const override { return prt; }
  int AxisMax() const override { return axisMax; }
  int ModeManu() const override { return modeManu; }
  uint32_t Flg0() const override { return flg0; }
};

class DataTest : public ::testing::Test {
 protected:
  FakeSettings settings;
  void SetUp() override {
    InitAxisDataLocks();
    ClearAxisGlobals();
    ClearAllAxisData();
    ClearGwDat();
    SetDataSettings(&settings);
  }
  void TearDown() override {
    SetDataSettings(nullptr);
  }
};

// One directory entry of a controller's map report.
struct AreaRep {
  int region;
  uint16_t format, itemCnt, recCnt, start, listReg = 0, coil = 0, itemLen = 0;
  std::vector<uint16_t> keys = {};
};

// Writes the header (8 registers per entry) and the directory into the
// image, the item lists at their registers, and builds the map.
inline int InstallMap(int axis, const std::vector<AreaRep>& reps) {
  SetRegImgVal(axis, 1, 8);
  SetRegImgVal(axis, 2, static_cast<uint16_t>(reps.size()));
  for (size_t k = 0; k < reps.size(); ++k) {
    const AreaRep& r = reps[k];
    const int base = 8 + 8 * static_cast<int>(k);
    const uint16_t w[8] = {RegMapAreaTbl[r.region][0].Id, r.format, r.itemCnt, r.recCnt,
                           r.start, r.listReg, r.coil, r.itemLen};
    for (int j = 0; j < 8; ++j) SetRegImgVal(axis, base + j, w[j]);
    for (size_t j = 0; j < r.keys.size(); ++j) SetRegImgVal(axis, r.listReg + 2 * static_cast<int>(j), r.keys[j]);
  }
  const int rc = BuildMapDirectory(axis);
  return rc != 0 ? rc : BuildMapItems(axis);
}

// The map of a typical register controller (format 0x01xx layouts), all
// built-in items, no item lists.
inline std::vector<AreaRep> TypicalMap() {
  return {
      {0, 0x0100, 6, 1, 0x0200},     {1, 0x0000, 14, 1, 0x0210},   {2, 0x0000, 85, 1, 0x0300},
      {3, 0x0000, 58, 1, 0x0400},    {4, 0x0000, 3, 16, 0x0500},   {5, 0x0000, 36, 1, 0x0600},
      {6, 0x0100, 35, 1, 0x0700},    {7, 0x0000, 89, 1, 0x0800},   {8, 0x0000, 138, 1, 0x0900},
      {9, 0x0000, 2, 2, 0x0B00},     {10, 0x0000, 11, 1, 0x0C00, 0, 0x0100}, {11, 0x0000, 11, 1, 0x0C20},
      {12, 0x0100, 8, 768, 0x4000},  {13, 0x0000, 26, 1, 0x0D00},  {14, 0x0000, 16, 1, 0x0E00},
      {15, 0x0000, 16, 1, 0x0E40},   {16, 0x0000, 16, 1, 0x0E60},  {17, 0x0000, 43, 1, 0x0F00},
      {19, 0x0000, 64, 64, 0x7000},
  };
}

inline void SetItemLong(int axis, MapItemRef it, int32_t v, int rec = 0) {
  ASSERT_EQ(SetMapItemLong(axis, it.Area, it.Item, rec, v), 0) << it.Area << "," << it.Item;
}
inline void SetItemVal(int axis, MapItemRef it, uint16_t v) {
  uint16_t a = 0;
  GetMapItemAddr(axis, it.Area, it.Item, 0, &a);
  ASSERT_NE(a, 0) << it.Area << "," << it.Item;
  SetRegImgVal(axis, a, v);
}

}  // namespace tavi::test
