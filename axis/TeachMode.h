#pragma once
// The question that switches the small controllers from a MANU monitor
// mode to the matching teach mode, asked by the windows and actions that
// need the PC to operate an axis. Its boxes and the operation-mode box of
// the main window's tool bar come through ITeachModeUi, which the main
// window installs at start; without it (tests that install nothing) every
// question is answered No and there is no mode box.
#include <QString>

#include "common/MsgBoxFlags.h"

namespace tavi {

class ITeachModeUi {
 public:
  virtual ~ITeachModeUi() = default;
  // Message boxes, flags and results as in MsgBoxFlags.h; the second names
  // an axis (ComposeTextAxisPnt of messages n and m).
  virtual int ShowMsgBox(const QString& text, int flags) {
    (void)text, (void)flags;
    return kIdNo;
  }
  virtual int ShowMsgBoxAxisPnt(int n, int m, int axis, int pnt, int flags) {
    (void)n, (void)m, (void)axis, (void)pnt, (void)flags;
    return kIdOk;
  }
  // The operation-mode box: its index, -1 when there is none.
  virtual int ModeBoxIndex() const { return -1; }
  virtual void SetModeBoxIndex(int index) { (void)index; }
};

// Install (nullptr restores the default). The object must outlive its use.
void SetTeachModeUi(ITeachModeUi* ui);
ITeachModeUi& TeachModeUi();

// Offers to switch a small controller in a MANU monitor mode to the
// matching teach mode and applies it (settings and every connected axis):
// 0 switched, -1 declined or impossible.
int AskSwitchToTeachMode(int axis);

}  // namespace tavi
