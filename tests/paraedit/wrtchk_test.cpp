// What must hold before a parameter write: model compatibility of a file,
// plausibility of the network and gear settings, region layout versions.
#include <gtest/gtest.h>

#include "common/ErrCodes.h"
#include "data/RegMap.h"
#include "parameter/ParaWrtChk.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace wrtchk_test {
namespace {

// Code 0 allows the write and 270 refuses it; a refused pair reports no locks and sets neither
// flag. Maker mode opens some pairs, such as row 9 to row 15, but not row 11 to row 14. The rows
// alone do not decide: from row 20 to row 29, type AE4A passes and AE4B is refused, while row 26
// may go to AE4B.
TEST(ParaWrtChk, ModelCompatibility) {
  struct {
    const char* what;
    int fileRow, cntlrRow;
    uint16_t type;
    bool maker;
    int code;
    bool init, dropHigh;
    size_t locks;
  } const cases[] = {
      {"same model", 11, 11, 0xAC00, false, 0, false, false, 0},
      {"row 11 to row 12", 11, 12, 0xAC20, false, 0, false, false, 14},
      {"row 9 to row 13", 9, 13, 0xAE20, false, 0, false, false, 13},
      {"row 9 to row 15 in maker mode", 9, 15, 0xAE30, true, 0, false, true, 0},
      {"row 10 to row 16 in maker mode", 10, 16, 0xAE60, true, 0, false, true, 0},
      {"row 9 to row 15 for a user", 9, 15, 0xAE30, false, 270, false, false, 0},
      {"row 11 to row 23 in maker mode", 11, 23, 0xAC30, true, 0, false, false, 0},
      {"row 11 to row 23 for a user", 11, 23, 0xAC30, false, 270, false, false, 0},
      {"row 20 to row 29, type AE4A", 20, 29, 0xAE4A, false, 0, true, false, 33},
      {"row 20 to row 29, type AE4B", 20, 29, 0xAE4B, false, 270, false, false, 0},
      {"row 26 to row 29, type AE4B", 26, 29, 0xAE4B, false, 0, true, false, 14},
      {"row 19 to row 30", 19, 30, 0xAC3A, false, 0, true, false, 44},
      {"row 25 to row 31", 25, 31, 0xAC5A, false, 0, true, false, 9},
      {"row 15 to row 41", 15, 41, 0xAE44, false, 0, false, false, 1},
      {"row 52 to row 43", 52, 43, 0xAE66, false, 0, false, false, 0},
      {"row 43 to row 52", 43, 52, 0xAE68, false, 0, false, false, 0},
      {"row 11 to row 14", 11, 14, 0xAA02, true, 270, false, false, 0},
  };
  for (const auto& c : cases) {
    const SParaCompat r = ParaModelCompat(c.fileRow, c.cntlrRow, c.type, true, c.maker);
    EXPECT_EQ(r.Code, c.code) << c.what;
    EXPECT_EQ(r.InitUserDat, c.init) << c.what;
    EXPECT_EQ(r.DropHighOutput, c.dropHigh) << c.what;
    EXPECT_EQ(r.Locked.size(), c.locks) << c.what;
  }
}

TEST(ParaWrtChk, LockedItemsAreNotWritable) {
  // This is the pair with 14 locks in the test above, and the ranges below add up to the same
  // number: 7 + 3 + 1 + 3.
  const SParaCompat r = ParaModelCompat(11, 12, 0xAC20, true, false);
  SParaDataSet s;
  s.Cols[2] = RegMapAreaTbl[kAreaCntlrPara][1].ItemCnt;
  s.Rows[2] = 1;
  s.Tbl[2].assign(static_cast<size_t>(s.Cols[2]), SParaItemVal{});
  // Starting with each item writable means that a cleared flag can only come from the locks.
  for (SParaItemVal& e : s.Tbl[2]) e.Writable = 1;
  ApplyParaCompatLocks(r, &s);
  for (int k = 0; k < s.Cols[2]; ++k) {
    const bool locked = (k <= 6) || (k >= 21 && k <= 23) || k == 41 || (k >= 49 && k <= 51);
    EXPECT_EQ(s.Tbl[2][k].Writable, locked ? 0 : 1) << k;
  }
}

// A data set with the larger variant of every region, values 0.
struct Items {
  SParaDataSet s;
  Items() {
    for (int t = 0; t < kQntInfoTbl; ++t) {
      s.Cols[t] = RegMapAreaTbl[kAreaMfgInfo + t][1].ItemCnt;
      s.Rows[t] = 1;
      s.Tbl[t].assign(static_cast<size_t>(s.Cols[t]), SParaItemVal{});
    }
  }
  // Returns the set itself so that calls can be chained. The column serves directly as the element
  // index, which holds because each table has one record here. The value is taken unsigned and
  // stored with the same bits, so a case can pass 0xFFFFFFFF.
  Items& Set(const char* mnem, uint32_t v) {
    int tbl = -1, col = -1;
    EXPECT_TRUE(FindParaItem(mnem, &tbl, &col)) << mnem;
    s.Tbl[tbl][col].Val = static_cast<int32_t>(v);
    return *this;
  }
};

// Has holds one flag per item and table, all set, so no check is skipped because the controller
// lacks the item. A test clears single flags to model a smaller controller.
SParaTarget FullTarget(int row = 11, uint32_t sup2 = 0) {
  SParaTarget t;
  t.ModelRow = row;
  t.Sup2 = sup2;
  for (int tbl = 0; tbl < kQntInfoTbl; ++tbl) t.Has.emplace_back(RegMapAreaTbl[kAreaMfgInfo + tbl][1].ItemCnt, 1);
  return t;
}

TEST(ParaWrtChk, Network) {
  // The expected number names the parameter at fault: 84 is the mode, 85 the node, 86 the speed,
  // 87 the type and 140 the address. Type 0 skips the rest, so node 999 passes. In mode 3 a type 1
  // station takes four nodes up to 64: 61 fits as 61 to 64, while 62 would reach 65. With mask
  // 0xFFFFFF00, a last byte of 0x00 is the network and 0xFF the broadcast address, so both are
  // refused, and 0x0A passes.
  struct {
    const char* what;
    uint32_t ntyp, nadr, fbrs, fmod, ip, mask;
    int row;
    int code, no;
  } const cases[] = {
      {"no network", 0, 999, 9, 0, 0, 0, 11, 0, 0},
      {"unknown type", 11, 1, 0, 0, 0, 0, 11, 261, 87},
      {"type 1 node 0", 1, 0, 0, 0, 0, 0, 11, 260, 85},
      {"type 1 node 66", 1, 66, 0, 0, 0, 0, 11, 261, 85},
      {"type 1 speed 5", 1, 1, 5, 0, 0, 0, 11, 261, 86},
      {"type 1 mode 3 leaves room for 4", 1, 61, 0, 3, 0, 0, 11, 0, 0},
      {"type 1 mode 3 without room", 1, 62, 0, 3, 0, 0, 11, 261, 85},
      {"type 1 mode 9", 1, 1, 0, 9, 0, 0, 11, 261, 84},
      {"type 1 mode 2 on row 37", 1, 1, 0, 2, 0, 0, 37, 261, 84},
      {"type 1 mode 1 on row 37 without room", 1, 62, 0, 1, 0, 0, 37, 261, 85},
      {"type 2 node 64", 2, 64, 0, 0, 0, 0, 11, 261, 85},
      {"type 2 speed 4", 2, 1, 4, 0, 0, 0, 11, 261, 86},
      {"type 3 speed not checked", 3, 1, 9, 0, 0, 0, 11, 0, 0},
      {"type 5 node 96", 5, 96, 0, 0, 0, 0, 11, 260, 85},
      {"type 7 no address", 7, 0, 0, 0, 0, 0, 11, 0, 0},
      {"type 7 loopback", 7, 0, 0, 0, 0x7F000001, 0xFF000000, 11, 290, 140},
      {"type 7 multicast", 7, 0, 0, 0, 0xE0000001, 0xFF000000, 11, 290, 140},
      {"type 7 network address", 7, 0, 0, 0, 0xC0A80100, 0xFFFFFF00, 11, 290, 140},
      {"type 7 broadcast address", 7, 0, 0, 0, 0xC0A801FF, 0xFFFFFF00, 11, 290, 140},
      {"type 7 host", 7, 0, 0, 0, 0xC0A8010A, 0xFFFFFF00, 11, 0, 0},
  };
  for (const auto& c : cases) {
    Items i;
    i.Set("NTYP", c.ntyp).Set("NADR", c.nadr).Set("FBRS", c.fbrs).Set("FMOD", c.fmod).Set("IPAD", c.ip);
    i.Set("SNMK", c.mask);
    // Each case starts from a fresh set of zeros, so values of an earlier case cannot cause the
    // error.
    const SParaPlausErr e = ParaPlausChk(i.s, FullTarget(c.row));
    EXPECT_EQ(e.Code, c.code) << c.what;
    EXPECT_EQ(e.No, c.no) << c.what;
  }
  // A target without the network item is not checked.
  Items i;
  i.Set("NTYP", 11);
  SParaTarget t = FullTarget();
  int tbl = -1, col = -1;
  FindParaItem("NTYP", &tbl, &col);
  // Type 11 gives 261 in the table above; with this flag cleared the same value must pass.
  t.Has[tbl][col] = 0;
  EXPECT_EQ(ParaPlausChk(i.s, t).Code, 0);
}

// The limit of 4096 is inclusive and is lifted either by the model, as for row 22, or by bit 26 of
// Sup2. The comparison has to be unsigned even though items are stored signed: 0xFFFFFFFF would
// otherwise count as -1 and slip under the upper limit.
TEST(ParaWrtChk, ElectronicGears) {
  struct {
    const char* what;
    const char* mnem;
    uint32_t v;
    int row;
    uint32_t sup2;
    int code, no;
  } const cases[] = {
      {"numerator within 4096", "CNUM", 4096, 11, 0, 0, 0},
      {"numerator above 4096", "CNUM", 4097, 11, 0, 261, 65},
      {"denominator on a large-gear model", "CDEN", 5000, 22, 0, 0, 0},
      {"large gears by SUP2 bit 26", "FNUM", 5000, 11, 1u << 26, 0, 0},
      {"feedback denominator above 4096", "FDEN", 5000, 11, 0, 261, 116},
      {"compared unsigned", "CNUM", 0xFFFFFFFF, 22, 0, 261, 65},
  };
  for (const auto& c : cases) {
    Items i;
    i.Set(c.mnem, c.v);
    const SParaPlausErr e = ParaPlausChk(i.s, FullTarget(c.row, c.sup2));
    EXPECT_EQ(e.Code, c.code) << c.what;
    EXPECT_EQ(e.No, c.no) << c.what;
  }
}

TEST(ParaWrtChk, RegionLayoutVersions) {
  // The high byte is the version that must agree and the low byte may differ, so 0x0101 goes to
  // 0x0100. Region 0 is ignored. In region 1, version 0 is accepted by a controller with version 1
  // but not by one with version 2, which gives 291.
  struct {
    const char* what;
    int16_t win[5];
    uint16_t ctl[5];
    int code;
  } const cases[] = {
      {"equal", {0, 0x0100, 0, 0, 0}, {0, 0x0100, 0, 0, 0}, 0},
      {"minor versions differ", {0, 0x0101, 0x0002, 0, 0}, {0, 0x0100, 0x0005, 0, 0}, 0},
      {"manufacturing region never counts", {0x0300, 0x0100, 0, 0, 0}, {0, 0x0100, 0, 0, 0}, 0},
      {"old axis region to version 1", {0, 0x0001, 0, 0, 0}, {0, 0x0100, 0, 0, 0}, 0},
      {"old axis region to version 2", {0, 0x0001, 0, 0, 0}, {0, 0x0200, 0, 0, 0}, 291},
      {"driver region of another version", {0, 0x0100, 0, 0x0100, 0}, {0, 0x0100, 0, 0x0200, 0}, 291},
  };
  for (const auto& c : cases) EXPECT_EQ(ParaFormatChk(c.win, c.ctl), c.code) << c.what;
}

}  // namespace
}  // namespace wrtchk_test
}  // namespace tavi
