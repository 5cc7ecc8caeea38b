#pragma once
// Texts that come from controllers and files (axis names, controller type
// texts, file paths) are shown exactly as they are: no markup, no menu
// mnemonic, no title placeholder may be taken from them.
#include <QString>

namespace tavi {

// For a menu entry or a button: '&' stands for itself, not a mnemonic.
QString MenuTextPlain(const QString& text);
// For a window title: "[*]" stands for itself, not the modified marker.
QString TitleTextPlain(const QString& text);
// The title a window shows for the title it was given (a lone "[*]" is
// the modified marker, "[*][*]" shows as "[*]").
QString TitleTextShown(const QString& title);

}  // namespace tavi
