#pragma once
// The simple two-end position screen of the second actuator family as the
// main window opens it: online for a connected axis (its records are read)
// or on a position file, registered with the window openers.
namespace tavi {

class TMainForm;

void InstallQvWindows(TMainForm& main);

}  // namespace tavi
