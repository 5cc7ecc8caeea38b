#pragma once
// The frequency tool in the main window: what the tool needs of it, and
// the tool action, which shows the data-source dialog.
namespace tavi {

class TMainForm;
class IFranaHost;

// The tool's view of the main window (one per main window).
IFranaHost& FranaHostOf(TMainForm& main);
// The tool action: the data-source dialog, modal; it opens the window.
void ParaFranaExecute(TMainForm& main);
// The tool window is open.
bool IsFranaOpen();

}  // namespace tavi
