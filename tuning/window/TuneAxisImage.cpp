// The tuning rules' view of the program's axes: the register image and the
// model table, as the poll keeps them.
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "tuning/window/TuneRules.h"

namespace tavi::tune {

namespace {

class RegImageAxis final : public ITuneAxis {
 public:
  bool IsConnected(int axis) const override { return IsAxisCnct(axis) != 0; }
  bool EnbTuning(int axis) const override {
    const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
    return row && row->EnbTuning == 1;
  }
  bool IsModeManu(int axis) const override { return tavi::IsModeManu(axis) != 0; }
  int DrvKind(int axis) const override { return GetDrvKindAxis(axis); }
  uint8_t TuneCap(int axis, int i) const override {
    const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
    return row && i >= 0 && i < 4 ? row->TuneCap[i] : 0;
  }
  uint16_t ItemAddr(int axis, int region, int item) const override {
    uint16_t a = 0;
    return GetMapItemAddr(axis, region, item, 0, &a) == 0 ? a : 0;
  }
  int32_t RegLong(int axis, uint16_t address) const override {
    int32_t v = 0;
    return GetRegImgLong(axis, address, &v) == 0 ? v : 0;
  }
  // A one-register item is its register alone; the long read would join
  // the next register to it.
  int32_t ItemLong(int axis, int region, int item) const override {
    uint16_t len = 0;
    if (GetMapItemLen(axis, region, item, &len) == 0 && len == 1) {
      uint16_t w = 0;
      return GetMapItemVal(axis, region, item, 0, &w) == 0 ? w : 0;
    }
    int32_t v = 0;
    return GetMapItemLong(axis, region, item, 0, &v) == 0 ? v : 0;
  }
};

}  // namespace

const ITuneAxis& RegImageTuneAxis() {
  static const RegImageAxis ax;
  return ax;
}

}  // namespace tavi::tune
