#pragma once
// The tuning window's surroundings for the window tests: the built library's
// folder as the program folder, a data folder of the test's own, no MANU
// switching, two position decimals, no maker mode.
#include <QFile>
#include <QString>

#include <vector>

#include "common/MsgBox.h"
#include "tuning/window/RavTexts.h"

#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi::test {

inline SVozAzuTuningEnv OfflineTuneEnv(const tune::ITuneAxis* axes, const QString& dataFolder) {
  SVozAzuTuningEnv env;
  env.axes = axes;
  env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
  env.dataFolder = dataFolder + "/";
  env.fileExists = [](const QString& p) { return QFile::exists(p); };
  env.modeManu = [] { return 0; };
  env.setModeManu = [](int) {};
  env.posDecimals = [](int) { return 2; };
  env.makerMode = [] { return false; };
  return env;
}

// Online or offline over the given axes: the MANU mode in *mode, the axis
// closing noticed by nobody.
inline SVozAzuTuningEnv TuneWindowEnv(const tune::ITuneAxis* axes, int* mode) {
  SVozAzuTuningEnv env = OfflineTuneEnv(axes, QString());
  env.dataFolder.clear();
  env.modeManu = [mode] { return *mode; };
  env.setModeManu = [mode](int m) { *mode = m; };
  env.axisClosed = [](int) {};
  return env;
}

// The window on a page as its navigation enters it (the page's own set-up
// runs, as after Next or Back).
inline void EnterTuningPage(TVozAzuTuningForm* w, int page) {
  w->NoPage = page;
  w->Wizard->EnterPage();
}

// The tool error codes of the boxes shown, by their texts (a box may add a
// line of detail beneath the text).
inline std::vector<int> RavToolCodes(const std::vector<MsgBoxRequest>& shown) {
  std::vector<int> out;
  for (const MsgBoxRequest& r : shown)
    for (int c = 0; c < 94; ++c)
      if (r.text == RavErrText(c) || r.text.startsWith(RavErrText(c) + u'\n')) out.push_back(c + 1);
  return out;
}

}  // namespace tavi::test
