#pragma once
// The main window's off-board tuning action: the axis dialog, the checks
// of an online axis, then the tuning window (one at a time), with the
// axis's position editor locked while it is open.
namespace tavi {

class TMainForm;

// Binds the tuning action and fills the tuning library's entry table from
// the loaded library (after the main window loaded it).
void InstallTuningWindows(TMainForm& main);

// The tuning window is open.
bool IsTuningWindowOpen();

// The tuning window writes parameters: the main window must not close.
bool IsTuningWindowWriting();

}  // namespace tavi
