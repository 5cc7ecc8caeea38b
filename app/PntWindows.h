#pragma once
// The position editor windows as the main window opens them: the editor of
// a position file, of a backup's positions or of a new table (registered
// with the window openers), the format choice of a new table, and the
// clearing of a connected controller's positions (the InitPos action).
// The position editor of a connected axis is not available yet.
class QWidget;

namespace tavi {

class TMainForm;

// Registers the factories of the position editor and the format choice.
void InstallPntWindows(TMainForm& main);

// The InitPos action: the clearing dialog, modal.
void InitPosExecute(TMainForm& main);

}  // namespace tavi
