#pragma once
// The tuning tool's message boxes: the caption follows the icon bits, and
// an error record is shown with its text (RavError.h).
#include <QString>

class QWidget;

#include "tuning/window/RavError.h"

namespace tavi {

// The box's button ID; caption by the icon bits 0x70 of the flags.
int MsgBoxRavEriZevi(const QString& text, unsigned flags);
// Shows an error record in the language; the library's texts come from the
// loaded tuning library. A detail (what exactly failed) goes on a line of
// its own beneath the text.
int DspMsgErrRavEriZevi(const SInfoErrRavEriZeviTool& err, int codeLang, unsigned flags,
                        const QString& detail = {});

// The tool's file dialog over owner: filter "text (*.ext)|*.ext" (its
// display part is shown), default extension ext, starting in the data
// folder the main window remembers (where the user last saved or opened a
// data file; the settings folder without a main window); a save asks
// nothing about overwriting. The chosen path, or empty.
QString RavFileDialog(QWidget* owner, const QString& filter, const QString& ext, bool save);

}  // namespace tavi
