#pragma once
// A servo-press axis for the table's rules without a controller: map items
// by (region, item), PME0 present unless taken away.
#include <map>
#include <utility>

#include "press/PrssItem.h"

namespace tavi::test {

struct FakePrssAxis final : IPrssAxis {
  FakePrssAxis() {
    Set(mi::LIMM, 30000);   // 300 mm
    Set(mi::LIML, -30);
    Set(mi::MAXV, 100000);
    Set(mi::MAXA, 100);
    Set(mi::MAXD, 90);
    Set(pi::MXPH, 2000);
    Set(pi::MXPF, 500001);  // not a multiple of 10 or 20: the integer order shows
    Set(pi::SEDV, 500);
    Set(pi::MXPV, 5000);
    Set(mi::VCMD, 10000);
    Set(mi::ACMD, 30);
    Set(pi::PSHV, 1000);
    Set(pi::FPRS, 1);
    Set(mi::MINV, 1);
    Set(pi::LCAP, 2019);
    Set(mi::PME0, 0x3FF);
  }
  void Set(MapItemRef it, int32_t v) { vals[{it.Area, it.Item}] = v; }
  void Drop(MapItemRef it) { vals.erase({it.Area, it.Item}); }
  int32_t Long(MapItemRef it) const override {
    const auto f = vals.find({it.Area, it.Item});
    return f == vals.end() ? 0 : f->second;
  }
  bool Has(MapItemRef it) const override { return vals.count({it.Area, it.Item}) != 0; }
  std::map<std::pair<int, int>, int32_t> vals;
};

}  // namespace tavi::test
