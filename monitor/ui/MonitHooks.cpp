/*
 * Keeps the one hook table, built on the first call.
 */
#include "monitor/ui/MonitHooks.h"

namespace tavi {

SMonitHooks& MonitHooks() {
  static SMonitHooks hooks;
  return hooks;
}

}  // namespace tavi
