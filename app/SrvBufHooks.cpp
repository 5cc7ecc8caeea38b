#include "app/SrvBufHooks.h"

#include "app/AppHooks.h"
#include "monitor/srvbuf/SetFileSavForm.h"
#include "monitor/srvbuf/SrvBufCore.h"

namespace tavi {

void InstallSrvBufHooks() {
  Hooks().srvBufAxisMask = [] { return static_cast<uint32_t>(CSrvBufCore::GetAxisMaskInUse()); };
  // The settings dialog is where the choice is changed: no note saying so.
  Hooks().setFileSavMonitSrvBuf = [](QWidget* owner, const QFont& font) {
    TSetFileSav_MonitSrvBufForm dlg(owner, true, font);
    dlg.exec();
    return 0;
  };
}

}  // namespace tavi
