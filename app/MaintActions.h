#pragma once
// The main window's actions that open the maintenance dialogs acting on a
// whole controller: the parameter reset (the initialise action under
// Modbus), the press-program clearing, the PIO assignment, the small
// controllers' I/O settings and their display, and the check of a small
// controller's pending initial I/O setting before one of its windows opens.
#include <cstdint>
#include <functional>

class QWidget;

namespace tavi {

class IWindowHost;

// Registers the initialisation windows: the parameter reset under Modbus,
// the old-protocol initialisation.
void InstallMaintDialogs();

// Clears the press programs of an axis: message 1211 when no connected
// servo-press axis holds a program, else the dialog.
void InitPrgrmExecute(QWidget* owner);

// The shipping-area save (offered when the settings ask for it): nothing
// while a child window is open; else the axis choice, the main timers on
// (enableTimers), and the dialog for the first chosen connected axis that
// passes the teach-mode offer. A busy axis ends it with the busy refusal;
// no axis taken: "not connected".
void ParaSaveShipAreaExecute(IWindowHost& host, const std::function<void()>& enableTimers);

// The I/O settings dialog of a small controller: 0 when it ended with OK,
// -1 otherwise (also when it had nothing to show).
int ShowSetIO(QWidget* owner, int axis);
void SetIOExecute(IWindowHost& host);
void DovaIoDspExecute(IWindowHost& host);
// The PIO function assignment of a free-assignment controller.
void ParaIoCstmExecute(IWindowHost& host);

// Before a window of a small controller opens: when its initial I/O setting
// is pending (SPIO bit 15), offers the settings dialog; declined (or not
// confirmed), the setting is marked done on the controller and the axis's
// bit set in *mask, so that the window opens once the controller's data
// have been read again. 0 go on, -1 refused.
int ChkIoSettingDova(QWidget* owner, int axis, int32_t* mask);

}  // namespace tavi
