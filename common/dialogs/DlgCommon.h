#pragma once
// Helpers the small dialogs share.
#include <QFont>
#include <QString>

class QComboBox;
class QDialog;
class QLabel;
class QWidget;

namespace tavi {

// The font a dialog takes: its owner window's font (the main window's when
// the main window owns it), else the application's.
QFont OwnerFont(const QWidget* owner);

// A label that shows its text as written (never as rich text), since many
// texts come from controllers and files.
QLabel* NewPlainLabel(const QString& name, QWidget* parent);

// Width and height of "W" in a font, the unit the dialogs are sized in.
int WidthW(const QFont& font);
int HeightW(const QFont& font);

// A list as wide as its widest item plus 30 pixels, kept so in a layout.
void FitComboInLayout(QComboBox* list);

// A drop-down list that opens with at most `lines` lines, with a scroll bar
// for the rest. A style that opens a list which cannot be edited over the
// control (the program's own style on Linux) shows every item there, as
// far as the screen reaches, whatever number of lines the list was given;
// this list opens below the control (above it where the screen ends)
// instead, in the same style otherwise.
void ShowListLines(QComboBox* list, int lines);

// No button of the dialog answers Enter: Qt would make the first of its
// push buttons the default button when the dialog is shown, so that Enter
// in any list, field or grid pressed it. For dialogs whose buttons start
// a write to a controller and are meant to be clicked (or pressed with
// the space bar) only. Called once the buttons exist.
void NoDefaultButton(QDialog* dialog);

}  // namespace tavi
