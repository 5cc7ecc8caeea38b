#pragma once
// The press program windows in the main window: the program table (of an
// axis, or of a ".prg" file), the program number choice, and the program
// editing actions of the menu, the tool bar and the axis tree.
namespace tavi {

class TMainForm;

void InstallPressWindows(TMainForm& main);

// Opens the press programs of an axis: axis -1 lets the user choose the
// axis and then the program (-1 all); all programs open the table, one
// program its own editor.
void ShowPrgEdit(TMainForm& main, int axis, int program);

}  // namespace tavi
