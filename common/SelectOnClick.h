#pragma once
// The click that enters an edit selects its whole text, so that what the
// user types next replaces the value shown; a click into an edit that has
// the focus already places the caret, as any click does.
//
// Qt gives a clicked widget the focus before the press reaches it or any
// filter set on it, and the edit's own press handler then places the caret
// and clears a selection. So the edit is marked when the focus comes with a
// click, and the whole text is selected as that click's button is released,
// once the edit has handled the press. A press that drags further than the
// platform's drag distance selects what it drags over; a double click
// selects its word; the other buttons, and the focus that comes by the
// keys (the Tab key selects all by itself), by the program or with the
// window, leave the text as it is.
class QLineEdit;

namespace tavi {

// For an edit whose entering click selects all; the helper lives as long as
// the edit. Installing it twice on one edit installs it once.
void SelectAllOnEnteringClick(QLineEdit* edit);

}  // namespace tavi
