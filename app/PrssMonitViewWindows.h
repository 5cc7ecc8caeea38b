#pragma once
// The press monitor viewer in the main window: ".psmks" files opened from
// the File menu and the file history, viewers placed as MDI children, the
// print settings dialog before a chart print and the file history after a
// save.
namespace tavi {

class TMainForm;

void InstallPrssMonitViewWindows(TMainForm& main);

}  // namespace tavi
