#pragma once
// The live monitors in the main window: the status monitor and the
// field-bus data monitor of an axis as child windows of its work area.
namespace tavi {

class TMainForm;

// Registers the status monitor's factory and the field-bus monitor's
// openers (the menu action, the axis tree, the status monitor's button and
// the box after a field-bus network alarm).
void InstallMonitWindows(TMainForm& main);

// Opens the field-bus data monitor of an axis, or with -1 of the axes the
// user chooses; an open one is brought to the front.
void ShowMonitFb(TMainForm& main, int axis);

}  // namespace tavi
