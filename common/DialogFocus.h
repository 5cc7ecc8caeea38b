#pragma once
// After a modal dialog has gone, the keys go to the window it belonged to.
//
// When a dialog goes, the window manager hands the X server's keyboard
// focus back to a window of its choice. Where the window behind the dialog
// goes at once too (a box answered as the dialog behind it ends its work,
// a dialog closing after the restart it started), openbox reads the first
// window's going while the second is still on its list: it may give the
// focus neither to the second, which is going, nor to the main window,
// which that second, modal one still blocks, and leaves the focus on a
// window of its own, where it stays. Keys then go nowhere until the user
// clicks. So once a modal dialog has gone and the focus is on no client's
// window (none, the root window, the window manager's own), the window the
// keys belong to (the dialog still in front, else the window the dialog
// belonged to, else the main window) asks the window manager for it, as a
// window coming up does. A focus on another program's window stays there.
//
// Qt takes a focus the window manager hands to a window that a modal
// dialog blocks as meant for that dialog, and activates the dialog itself.
// When the program reads the window manager's handing back of the focus to
// the main window only once its next dialog is up (a box that comes and
// goes at once, a question after a progress box; a busy machine makes this
// common), and that dialog goes again before the window manager has given
// it the focus, the X server's focus stays on the main window while Qt
// holds the hidden dialog, or nothing, as its active window. So whenever a
// modal dialog has gone, or Qt's focus window has become nothing or a
// hidden window, while no dialog is in front: where the X server's focus
// is on one of the program's shown windows and Qt's active window is not
// that window, the window is told of its focus once more, as the X server
// tells it (a focus-in report sent to the program alone), and Qt activates
// it as it does on the X server's own report. Elsewhere than on X it does
// nothing.
class QWidget;

namespace tavi {

// Watches the modal dialogs and the focus of the whole program for as long
// as owner lives (the main window).
void KeepFocusAfterDialogs(QWidget* owner);

}  // namespace tavi
