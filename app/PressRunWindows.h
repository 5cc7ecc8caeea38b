#pragma once
// The press run window in the main window: the run action of the menu and
// tool bar (axes chosen by the user) and the axis tree's opening of one axis.
namespace tavi {

class TMainForm;

void InstallPressRunWindows(TMainForm& main);

// Opens or raises the press run window of the axis; axis -1 lets the user
// choose the axes.
void ShowSrvPrssCtrl(TMainForm& main, int axis);

}  // namespace tavi
