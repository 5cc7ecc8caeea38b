#pragma once
// A modal dialog that asks for no minimise and no maximise button gets
// none from openbox either.
//
// The program's dialogs ask the window manager for their frame's buttons
// through the Motif hints, which Qt sets from the window flags. Openbox
// ignores those hints for the minimise, maximise and close buttons and
// gives a dialog all three; minimising a dialog there hides the whole
// program with it, and on a desktop without a task bar nothing brings it
// back. Openbox leaves the two buttons out only for a window whose first
// type it knows is the tool bar's (or the menu's): so, where openbox
// manages the screen, such a dialog names the tool bar type before the
// dialog type as it opens. Openbox gives a modal window the focus as it
// gives a dialog, and places it where the program asks. Other window
// managers are not told. Openbox gives every window with a title bar its
// close button; the dialogs take a close as Cancel, or refuse it where
// they cannot be left.
//
// A dialog shown without modality is left as it is: openbox does not hand
// the focus to a tool bar window that opens beside its program's main
// window. Elsewhere than on X it does nothing.
class QObject;

namespace tavi {

// Watches the dialogs of the whole program as they open, for as long as
// owner lives (the main window).
void KeepDialogFramesPlain(QObject* owner);

}  // namespace tavi
