#pragma once
// The alarm list and the register information window in the main window:
// their openers and what they ask of the main window (save dialog, print).
namespace tavi {

class TMainForm;

void InstallAlarmWindows(TMainForm& main);

}  // namespace tavi
