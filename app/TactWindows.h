#pragma once
// The cycle-time calculator opened from the tuning window's button, with
// what the program gives it: the library, the tuning window's record and
// saved S-motion values, the axis's gain sets and S-motion parameters, the
// controller's loads, the position editors' row buffer and tool lock.
#include <functional>

namespace tavi {

class TVozAzuTuningForm;
namespace tune {
class ITuneAxis;
}

// lockPntTools(axis): the axis's open position editors lock their tools
// (null: no editors to lock).
void InstallTactOpener(TVozAzuTuningForm* tuning, const tune::ITuneAxis& axes,
                       std::function<void(int axis)> lockPntTools = {});

}  // namespace tavi
