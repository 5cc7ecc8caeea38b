/*
 * Reads what the user asked for at start, from the command line and the held keys, and installs
 * Qt's own texts for a language.
 */
#include "app/StartOptions.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavi {

StartOptions ParseStartArgs(const QStringList& args) {
  StartOptions opt;
  // The first entry is the program itself.
  for (qsizetype i = 1; i < args.size(); ++i)
    if (args[i] == QLatin1String(kArgUseProgramFolder)) opt.useProgramFolder = true;
  return opt;
}

bool ModifiersAskProgramFolder(Qt::KeyboardModifiers held) {
  return held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier);
}

QTranslator* InstallQtTexts(QCoreApplication& app, const QLocale& lang) {
  // The application as parent deletes an installed translator at its end; one that loads nothing
  // is deleted at once.
  auto* texts = new QTranslator(&app);
  if (!texts->load(lang, QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete texts;
    return nullptr;
  }
  QCoreApplication::installTranslator(texts);
  return texts;
}

}  // namespace tavi
