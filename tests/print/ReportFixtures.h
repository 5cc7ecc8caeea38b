#pragma once
// The data the report tests and the screenshots print.
#include <QString>

#include <memory>
#include <vector>

#include "data/CntlrModel.h"
#include "data/PntDat.h"
#include "data/files/ParaSet.h"
#include "print/DRPrint.h"

namespace tavi::test {

// The first model row of a family (and column set) that has positions.
inline int ModelOfFamily(int family, int colSet = -1) {
  for (int r = 0; r < kQntCntlrModel - 1; ++r) {
    const SCntlrModel* m = CntlrModelRow(r);
    if (m->Family == family && (colSet < 0 || m->PntColSet == colSet) && m->MaxPnt > 0) return r;
  }
  return -1;
}

inline SPntDat Pnt(int32_t pos, int32_t vel, const char16_t* cmnt = u"", const char16_t* name = nullptr) {
  SPntDat d{};
  d.Pos = pos;
  d.Vel = vel;
  d.Acc = 30;
  d.Dcl = 25;
  d.Band = 10;
  d.ZoneP = 100;
  d.ZoneM = -100;
  d.CtlWord = (1u << 6) | (2u << 4) | (3u << 8) | (1u << 12);
  for (int i = 0; cmnt[i] && i < 30; ++i) d.Cmnt[i] = cmnt[i];
  if (name)
    for (int i = 0; name[i] && 31 + i < 51; ++i) d.Cmnt[31 + i] = name[i];
  return d;
}

// 64 positions of which only 0 and 63 are used.
inline std::vector<SPntDat> Only0And63() {
  std::vector<SPntDat> d(64, SPntDat{});
  d[0] = Pnt(12345, 10000, u"先頭");
  d[63] = Pnt(-4500, 2550, u"end");
  return d;
}

// A data set of the five information regions: region 0 two items (one
// without mnemonic, one without register), region 1 three records of two
// items, regions 2-4 one item each.
struct SysSet {
  SysSet() {
    auto item = [this](int32_t v, const char16_t* mnem, const char16_t* name, uint16_t reg) {
      names.push_back(std::make_unique<QString>(QString::fromUtf16(name)));
      SParaItemVal i{};
      i.Val = v;
      i.Mnem = mnem;
      i.Name = names.back().get();
      i.Reg = reg;
      return i;
    };
    set.Tbl[0] = {item(0x12AB, u"TYPE", u"ｺﾝﾄﾛｰﾗ種別", 0x0D00), item(-5, nullptr, u"ﾆﾓﾆｯｸなし", 0)};
    set.Cols[0] = 2;
    set.Rows[0] = 1;
    for (int r = 0; r < 3; ++r) {
      set.Tbl[1].push_back(item(100 * (r + 1), u"ZNM", u"ｿﾞｰﾝ+", uint16_t(0x1000 + 4 * r)));
      set.Tbl[1].push_back(item(-100 * (r + 1), u"ZNL", u"ｿﾞｰﾝ-", uint16_t(0x1002 + 4 * r)));
    }
    set.Cols[1] = 2;
    set.Rows[1] = 3;
    for (int k = 2; k < 5; ++k) {
      set.Tbl[k] = {item(k, u"AREA", u"領域", uint16_t(0x2000 + k))};
      set.Cols[k] = 1;
      set.Rows[k] = 1;
    }
  }
  std::vector<std::unique_ptr<QString>> names;
  SParaDataSet set;
};

// An alarm grid of five columns, the last one 3.5 "W" wide.
inline SAlarmListPrint AlarmGrid() {
  SAlarmListPrint g;
  g.ColCount = 5;
  g.RowCount = 4;
  g.FixedColCount = 1;
  g.Cells = {{QStringLiteral("No"), QStringLiteral("ｺｰﾄﾞ"), QStringLiteral("ｱﾗｰﾑ名称"), QStringLiteral("発生時刻"),
              QStringLiteral("ID")},
             {QStringLiteral("1"), QStringLiteral("0B0"), QStringLiteral("ﾓｰﾀ過負荷"), QStringLiteral("12:00:01"),
              QStringLiteral("1234")},
             {QStringLiteral("2"), QStringLiteral("0C8"), QStringLiteral("過電流"), QStringLiteral("12:00:02"),
              QStringLiteral("12345")},
             {QStringLiteral("3"), QStringLiteral("0E8"), QStringLiteral("ｴﾝｺｰﾀﾞ断線"), QStringLiteral("12:00:03"),
              QStringLiteral("7")}};
  g.ColWidthPx = {30, 50, 200, 110, 35};  // the last one 3.5 "W" wide
  g.GridWidthW = 10;
  g.AlmHist[9] = 0x00001F40;
  g.SoftVersion = 0x12340005;
  for (int i = 0; i < kQntMfgInfo; ++i) g.MfgInfo[i] = 0x100 * i + i;
  return g;
}

}  // namespace tavi::test
