#pragma once
// The maintenance information window of an axis (the menu action and the
// axis tree) and the manufacturing information editor (its menu action).
namespace tavi {

class TMainForm;

void InstallMainteWindows(TMainForm& main);

// Opens the maintenance information window of an axis, or with -1 of the
// axes the user chooses; an open one is brought to the front.
void ShowMainteInfo(TMainForm& main, int axis);

// The manufacturing information action: nothing while a child window is
// open; the service access code, one axis, the teach mode, then the editor.
void EditInfoProductExecute(TMainForm& main);

}  // namespace tavi
