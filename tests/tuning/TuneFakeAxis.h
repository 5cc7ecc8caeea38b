#pragma once
// A small controller set for the tuning rules: map items with addresses
// and values per axis, the model row's bytes and the MANU switch.
#include <map>
#include <tuple>

#include "tuning/window/TuneRules.h"

namespace tavi::tune {

class FakeTuneAxis : public ITuneAxis {
 public:
  struct Axis {
    bool connected = true, enbTuning = true, manu = true;
    int drvKind = 0;
    uint8_t cap[4] = {1, 1, 1, 1};
  };
  std::map<int, Axis> axes;
  std::map<std::tuple<int, int, int>, uint16_t> addr;  // (axis, region, item) -> address
  std::map<std::pair<int, uint16_t>, int32_t> regs;     // (axis, address) -> value

  void Item(int axis, int region, int item, int32_t value) {
    const uint16_t a = uint16_t(0x1000 + region * 0x200 + item * 2);
    addr[{axis, region, item}] = a;
    regs[{axis, a}] = value;
  }
  bool IsConnected(int a) const override { return axes.count(a) && axes.at(a).connected; }
  bool EnbTuning(int a) const override { return axes.count(a) && axes.at(a).enbTuning; }
  bool IsModeManu(int a) const override { return axes.count(a) && axes.at(a).manu; }
  int DrvKind(int a) const override { return axes.count(a) ? axes.at(a).drvKind : 0; }
  uint8_t TuneCap(int a, int i) const override { return axes.count(a) ? axes.at(a).cap[i] : 0; }
  uint16_t ItemAddr(int a, int region, int item) const override {
    const auto it = addr.find({a, region, item});
    return it == addr.end() ? 0 : it->second;
  }
  int32_t RegLong(int a, uint16_t address) const override {
    const auto it = regs.find({a, address});
    return it == regs.end() ? 0 : it->second;
  }
  int32_t ItemLong(int a, int region, int item) const override {
    const uint16_t ad = ItemAddr(a, region, item);
    return ad ? RegLong(a, ad) : 0;
  }
};

// Axis 0 online, with four gain sets or one.
inline void OnlineAxis(FakeTuneAxis& ax, bool fourSets) {
  ax.axes[0] = {};
  for (int i = 0; i < kQntParaInit; ++i) {
    if (!fourSets && i >= 6 && i < 24) continue;
    const auto [region, item] = ParaInitItem(3, i);
    ax.Item(0, region, item, 10 + i);
  }
  ax.Item(0, 0, 5, 0x2);
  ax.Item(0, 2, 54, 0x100);
  ax.Item(0, 0, 2, fourSets ? 1 << 11 : 0);  // MVPT: the gain sets; no S-motion run
  ax.Item(0, 6, 14, 1 | 1 << 16);  // actuator setting: model 1 (SL42-M), lead No. 1,
  ax.Item(0, 6, 15, 300);          // 300 mm of stroke
}

}  // namespace tavi::tune
