#include "data/DataHooks.h"

#include <atomic>

namespace tavi {

namespace {
IDataSettings g_defSettings;
IDataUi g_defUi;
std::atomic<IDataSettings*> g_settings{nullptr};
std::atomic<IDataUi*> g_ui{nullptr};
}  // namespace

void SetDataSettings(IDataSettings* s) { g_settings.store(s); }
void SetDataUi(IDataUi* u) { g_ui.store(u); }

IDataSettings& DataSettings() {
  IDataSettings* s = g_settings.load();
  return s ? *s : g_defSettings;
}
IDataUi& DataUi() {
  IDataUi* u = g_ui.load();
  return u ? *u : g_defUi;
}

}  // namespace tavi
