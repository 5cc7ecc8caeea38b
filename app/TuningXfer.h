#pragma once
// The tuning tool's parameter writes with the main window: its message
// boxes, its controller restart and the position editors of the axis; and
// the gain transfer attached to each tuning window.
namespace tavi {

class TMainForm;
class TVozAzuTuningForm;

// At start, beside the tuning action.
void InstallTuningXferHooks(TMainForm& main);
// When a tuning window has been built.
void AttachTuningXfer(TMainForm& main, TVozAzuTuningForm* form);

}  // namespace tavi
