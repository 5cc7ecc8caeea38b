#pragma once
// Where the waveform sampling engine plugs into the main window: the axes
// with an engine (windows of those axes close when they go offline), the
// settings dialog's save-format button, the servo monitor window (online
// from its action, offline from a recording file) and the controller
// clock dialog (its action and the one the alarm of the stopped clock
// opens).
namespace tavi {

class TMainForm;

void InstallSrvBufHooks();
void InstallSrvBufWindows(TMainForm& main);

// The clock dialog of one axis, after the teach-mode check.
void ShowSetRtc(TMainForm& main, int axis);

}  // namespace tavi
