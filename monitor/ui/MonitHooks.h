#pragma once
// What the monitors need of the main window, set by it at start. An empty
// entry: the service is not there (the monitors then leave it out).
#include <functional>

namespace tavi {

struct SMonitHooks {
  // Opens (or shows) the field-bus data monitor of an axis.
  std::function<void(int axis)> showMonitFb;
};

SMonitHooks& MonitHooks();

}  // namespace tavi
