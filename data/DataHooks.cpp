/*
 * Holds the installed settings pointer in an atomic; DataSettings falls back to the default object
 * while it is null.
 */
#include "data/DataHooks.h"

#include <atomic>

namespace tavi {

namespace {
IDataSettings g_defSettings;
std::atomic<IDataSettings*> g_settings{nullptr};
}  // namespace

void SetDataSettings(IDataSettings* s) { g_settings.store(s); }

IDataSettings& DataSettings() {
  IDataSettings* s = g_settings.load();
  return s ? *s : g_defSettings;
}

}  // namespace tavi
