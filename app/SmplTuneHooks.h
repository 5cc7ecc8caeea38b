#pragma once
// The position editor's simple tuning in the program: the tuning library's
// table handed to it at start, and the panel put on each online editor.
#include <QString>

namespace tavi {

class TEditPntForm;
class TMainForm;
class ToolLib;

// Binds the table of the loaded tuning library when the library is usable
// (the tuning action is visible); the attribute data are read from
// DB_VOZAZU/ in the program's folder.
void BindSmplTune(const ToolLib& lib, const QString& programFolder);
// Puts the simple-tuning panel on an online editor (hidden where it is not
// offered).
void AttachSmplTuneToEditor(TMainForm& main, TEditPntForm* form);

}  // namespace tavi
