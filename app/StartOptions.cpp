#include "app/StartOptions.h"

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

}  // namespace tavi
