#pragma once
// The live value monitors in the main window: the gateway data monitor, the
// analog data monitor and the velocity/current monitors as child windows of
// its work area, and the direct register monitor as a modal window.
namespace tavi {

class TMainForm;

// Registers the factories of the analog, velocity/current and direct
// monitors, connects the gateway-monitor action and gives the monitors the
// main window's save dialog.
void InstallValueMonitWindows(TMainForm& main);

// Opens the gateway data monitor, or brings the open one to the front.
void ShowMonitDatGw(TMainForm& main);

}  // namespace tavi
