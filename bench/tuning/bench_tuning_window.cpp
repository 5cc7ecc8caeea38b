// The tuning window's figure: construction (texts, data files, layout of
// every page) to its first paint, offline over the sample data, best of
// several runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>

#include <algorithm>
#include <cstdio>

#include "bench/tuning/BenchBest.h"
#include "bench/tuning/BenchRav.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

using namespace tavi;

// Builds and shows the window five times over one loaded library and one environment, so loading
// the library stays outside the timing, and keeps the fastest run. Each run pumps events until the
// watch sees a paint or five seconds pass. An unpainted run, an exception or a best time of 300 ms
// or more makes the exit code 1.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ToolLib lib(kRavEriZeviDesc);
  if (!LoadRavForBench(lib)) return 1;
  SVozAzuTuningEnv env;
  env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
  env.fileExists = [](const QString& p) { return QFile::exists(p); };
  double best = 1e300;
  bool ok = true;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer t;
    t.start();
    try {
      TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, app.font(), env);
      // The window lives on the stack, so a close must not make Qt delete it.
      w.setAttribute(Qt::WA_DeleteOnClose, false);
      PaintWatch watch;
      w.installEventFilter(&watch);
      w.show();
      while (!watch.painted && t.elapsed() < 5000) QApplication::processEvents();
      ok &= watch.painted;
      best = std::min(best, t.nsecsElapsed() / 1e6);
    } catch (...) {
      ok = false;
    }
  }
  std::printf("tuning window, construction to the first paint: %.1f ms (bound 300 ms)%s\n", best, ok ? "" : " FAILED");
  return ok && best < 300 ? 0 : 1;
}
