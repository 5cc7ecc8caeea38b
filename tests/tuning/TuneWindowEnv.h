#pragma once
// What the tuning window needs around it in tests: the built library's
// folder, the MANU mode in *mode, two position decimals, no maker mode.
#include <QFile>

#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi {

inline SVozAzuTuningEnv TuneWindowEnv(const tune::ITuneAxis* axes, int* mode) {
  SVozAzuTuningEnv env;
  env.axes = axes;
  env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
  env.fileExists = [](const QString& p) { return QFile::exists(p); };
  env.modeManu = [mode] { return *mode; };
  env.setModeManu = [mode](int m) { *mode = m; };
  env.posDecimals = [](int) { return 2; };
  env.makerMode = [] { return false; };
  env.axisClosed = [](int) {};
  return env;
}

}  // namespace tavi
