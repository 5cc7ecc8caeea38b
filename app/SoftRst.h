#pragma once
// Restarting a controller from the main window: the checks that the
// controller may be restarted now, the servo-off question and command, and
// the restart progress dialog. Two-axis controllers are restarted as a
// board. Every feature that ends with "restart the controller" goes
// through SoftRstCntlr.
#include <functional>

class QWidget;

namespace tavi {

// What the restart needs of the main window.
struct SSoftRstHost {
  QWidget* owner = nullptr;
  // Closes the axis's windows; -1 when one refuses (it has shown why).
  std::function<int(int axis)> closeFormAxis;
  // The status-bar gauge for the press programs read again.
  std::function<void(int maximum)> showGauge;
};
void SetSoftRstHost(SSoftRstHost host);
const SSoftRstHost& SoftRstHost();

// 0 when the restart dialog ran; -1 when refused (a message was shown, or
// the axis is not connected) or the servo question was answered No.
int SoftRstCntlr(int axis);
// The same for an axis of a two-axis controller (called by SoftRstCntlr).
int SoftRstPair(int axis);
// The software-reset action: the axis choice, then SoftRstCntlr.
void SoftResetExecute(QWidget* owner);

}  // namespace tavi
