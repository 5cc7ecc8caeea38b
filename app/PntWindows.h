#pragma once
// The position editor windows as the main window opens them: the editor of
// a position file, of a backup's positions or of a new table (registered
// with the window openers), the format choice of a new table, and the
// clearing of a connected controller's positions (the InitPos action).
// The editor of a connected axis reads its table when it opens and moves
// the axis by hand.
#include "position/PntEditSteps.h"

namespace tavi {

class IPntFileUi;
class TMainForm;

// The services the position windows take from the main window: axis
// choice, passwords, the teach-mode switch, the multi-axis window; and the
// main window's file dialogs, folders and file history.
SPntEditEnv PntEditEnv(TMainForm& main);
IPntFileUi& MainPntFileUi(TMainForm& main);

// Registers the factories of the position editor and the format choice.
void InstallPntWindows(TMainForm& main);

// Refreshes the control state of the open position editor of the axis.
void SetEnblCtrlsPnt(TMainForm& main, int axis);
void SetEnblCtrlsPntDova(TMainForm& main, int axis);

// The InitPos action: the clearing dialog, modal.
void InitPosExecute(TMainForm& main);

}  // namespace tavi
