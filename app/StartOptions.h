#pragma once
// What the user asked for when starting the program.
#include <QStringList>
#include <Qt>

class QCoreApplication;
class QLocale;
class QTranslator;

namespace tavi {

// The command-line switch that keeps the settings and history files in the
// program's folder, for display servers that do not report the keyboard
// state at start.
inline constexpr char kArgUseProgramFolder[] = "--use-program-folder";

struct StartOptions {
  bool useProgramFolder = false;  // settings and history beside the program
};

// Reads the switches above; anything else on the command line is ignored.
StartOptions ParseStartArgs(const QStringList& args);

// Shift and Ctrl both held at start ask for the program folder too.
bool ModifiersAskProgramFolder(Qt::KeyboardModifiers held);

// Qt's own texts (dialog buttons, file dialogs) in the language of lang,
// where Qt's translations are installed: the translator installed (the
// application owns it), or null when there is none for that language.
QTranslator* InstallQtTexts(QCoreApplication& app, const QLocale& lang);

}  // namespace tavi
