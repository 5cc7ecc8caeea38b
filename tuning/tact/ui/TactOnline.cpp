/*
 * Connects the calculator to a controller axis by filling its environment with callbacks, which
 * run later, when the calculator calls them. Reads go through the register image, while writes go
 * to the controller first and are then copied into the image.
 */
#include "tuning/tact/ui/TactOnline.h"

#include <vector>

#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "tuning/window/TuneRules.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi::tact {

void SetTactOnline(STactEnv* env, int axis) {
  // The hooks keep a reference to this object and outlive the call, so it must exist as long as
  // env is used.
  const tune::ITuneAxis& ax = tune::RegImageTuneAxis();
  env->qntGainSet = xfer::GetQntGainSetAxis(axis);
  env->connected = [axis] { return IsAxisCnct(axis) != 0; };
  env->itemLong = [&ax, axis](int region, int item) { return ax.ItemLong(axis, region, item); };
  env->writeParas = [&ax, axis](const std::vector<STactParaWrite>& list, bool* pendRestart) {
    std::vector<uint16_t> addr;
    std::vector<int32_t> value;
    for (const STactParaWrite& w : list) {
      const uint16_t a = ax.ItemAddr(axis, w.region, w.item);
      // Addresses are all resolved before the transfer, so one unknown item returns -1 with
      // nothing written and *pendRestart untouched.
      if (a == 0) return -1;
      addr.push_back(a);
      value.push_back(w.value);
    }
    uint8_t pending = 0;
    const int rc = xfer::WrtParaListRavEriZevi(int(addr.size()), axis, addr.data(), value.data(), &pending);
    *pendRestart = rc == 0 && pending == 1;
    // The controller stored what was written: the image follows it.
    if (rc == 0)
      for (size_t i = 0; i < addr.size(); ++i) SetRegImgLong(axis, addr[i], value[i]);
    return rc;
  };
  env->offerRestart = [axis] { return xfer::OfferRestartCntlr(axis); };
  // The smallest positioning width, where the controller reports it (bit 24
  // of (6,6) and of (0,5) when the latter exists), in 0.001 mm.
  env->controllerWidthPosMin = [&ax, axis](uint32_t* width) {
    if (!(uint32_t(ax.ItemLong(axis, 6, 6)) & (1u << 24))) return false;
    if (ax.ItemAddr(axis, 0, 5) != 0 && !(uint32_t(ax.ItemLong(axis, 0, 5)) & (1u << 24))) return false;
    // With three position decimals the raw value is already in 0.001 mm. Otherwise it is
    // multiplied by ten, so a raw 5 becomes 50.
    const uint32_t w = uint32_t(ax.ItemLong(axis, 2, 66));
    *width = PosDecimals(axis) == 3 ? w : w * 10;
    return true;
  };
}

std::array<int32_t, 5> TactValSMotion(int axis) {
  std::array<int32_t, 5> v{};
  xfer::GetValSMotionAll(axis, v.data());
  return v;
}

}  // namespace tavi::tact
