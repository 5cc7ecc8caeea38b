#pragma once
// After a modal dialog has gone, the window the X server's keyboard focus
// is on is the active window for Qt as well.
//
// Qt takes a focus the window manager hands to a window that a modal
// dialog blocks as meant for that dialog, and activates the dialog itself.
// When the program reads the window manager's handing back of the focus to
// the main window only once its next dialog is up (a box that comes and
// goes at once, a question after a progress box; a busy machine makes this
// common), and that dialog goes again before the window manager has given
// it the focus, the X server's focus stays on the main window while Qt
// holds the hidden dialog, or nothing, as its active window. Keys then go
// nowhere, and no shortcut or menu key works, until the user clicks.
//
// So whenever a modal dialog has gone, or Qt's focus window has become
// nothing or a hidden window, while no dialog is in front: where the X
// server's focus is on one of the program's shown windows and Qt's active
// window is not that window, the window is told of its focus once more, as
// the X server tells it (a focus-in report sent to the program alone), and
// Qt activates it as it does on the X server's own report. Elsewhere than
// on X it does nothing.
class QObject;

namespace tavi {

// Watches the modal dialogs and the focus of the whole program for as long
// as owner lives (the main window).
void KeepFocusAfterDialogs(QObject* owner);

}  // namespace tavi
