#pragma once
// Where the waveform sampling engine plugs into the main window: the axes
// with an engine (windows of those axes close when they go offline) and the
// settings dialog's save-format button.
namespace tavi {

void InstallSrvBufHooks();

}  // namespace tavi
