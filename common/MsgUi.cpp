/*
 * Holds the installed message-box implementation in an atomic pointer, with a default as fallback.
 */
#include "common/MsgUi.h"

#include <atomic>

namespace tavi {

namespace {
IMsgUi g_defUi;
std::atomic<IMsgUi*> g_ui{nullptr};
}  // namespace

void SetMsgUi(IMsgUi* ui) { g_ui.store(ui); }

IMsgUi& MsgUi() {
  IMsgUi* u = g_ui.load();
  return u ? *u : g_defUi;
}

}  // namespace tavi
