#pragma once
// The tuning window's controls locked around a parameter write: which
// controls get Enabled = e, by the window's state (the radios chosen, the
// capability, the record and the page). No widgets: the window applies it.
#include <QString>

#include <utility>
#include <vector>

namespace tavi::xfer {

struct SLockState {
  bool NewModelSide = true;      // the model page's new-model side is chosen
  bool SysIdentify = false;      // identification is chosen on the load page
  bool CapSysIdentify = false;
  bool Online = false;
  bool SimpleTuning = false;     // the method radios
  bool SimpleManual = false;
  bool HasRcrd = false;          // NoRcrdAdjsted is not -1
  int NoPage = 0;
};

// (control name, enabled) in the window's order; controls the state leaves
// out are not touched.
std::vector<std::pair<QString, bool>> CtrlsWrtPara(bool e, const SLockState& s);

}  // namespace tavi::xfer
