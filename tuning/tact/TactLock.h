#pragma once
// The tuning window's controls while the cycle-time calculator is open:
// which controls get which Enabled state. No widgets: the opener applies it.
#include <QString>

#include <utility>
#include <vector>

namespace tavi::tact {

struct STactLockState {
  bool Online = false;       // the window's axis is 0..15
  bool HasRcrd = false;      // a stored record is loaded (NoRcrdAdjsted is not -1)
  bool CapMonitCur = false;  // the controller records the current feedback
};

// (control name, enabled) for busy (the calculator open) or not, in the
// window's order.
std::vector<std::pair<QString, bool>> CtrlsTactTime(bool busy, const STactLockState& s);

}  // namespace tavi::tact
