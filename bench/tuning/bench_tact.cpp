// The cycle-time calculator's figures: the computation engine over 64
// patterns without widgets (checks, times, waveforms and sums; the window
// holds ten, so 64 is six full grids and one of four), and Execute in the
// window on ten patterns until the result page is painted. Best of several
// runs, offline over the sample data.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>

#include "app/ToolLibs.h"
#include "bench/tuning/BenchBest.h"
#include "common/MsgBox.h"
#include "tuning/tact/ui/TactTimeCalcForm.h"

using namespace tavi;
using namespace tavi::tact;

namespace {

// Agrees to every question so that Execute runs on without a user. Errors are swallowed here and
// show only in the count that Execute returns.
struct NullHost : ITactHost {
  void SelectCell(int, int) override {}
  void Info(const QString&) override {}
  bool Ask(const QString&, bool) override { return true; }
  void ShowError(int, unsigned) override {}
};

// Pattern k of a grid: back and forth over the stroke with varied moves.
QStringList Row(int k) {
  // Even k moves out, odd k returns to 5: for k = 1 to 4 the targets are 5, 70, 5 and 90.
  const int pos = (k % 2 == 0) ? 50 + 10 * k : 5;
  return {"5.000", QString::number(pos) + ".000", QString::number(60 + 5 * k) + ".00", "0.20", "0.25", "0.100",
          "0", "0", QString::number(k % 4), "0.200"};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ToolLib lib(kRavEriZeviDesc);
  static RavEriZeviFnTbl rav;
  char16_t name[64];
  // The order matters: the library is loaded, the table filled from it, and only then are its
  // functions called. The file name written by the third call is used by the fourth.
  if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0 ||
      !FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &rav) ||
      rav.GetDfltNameFileAtrDatActuatorRavEriZevi(name, 64, 0, 0, 0) != 0 ||
      rav.ReadFileAtrDatActuatorRavEriZevi(
          (QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/").toStdU16String() + name).c_str()) != 0) {
    std::fprintf(stderr, "libRavEriZevi.so or its data did not load from %s\n", TAVI_RAV_DIR);
    return 1;
  }
  SDatTactTimeCalc dat;
  if (!TactRecordOfModel(rav, 1, 0, 3, &dat)) return 1;
  bool ok = true;
  const double engine = BestMs([&] {
    NullHost host;
    int done = 0;
    // Six grids take ten patterns each, then min(10, 64 - 60) leaves four for the seventh.
    for (int grid = 0; done < 64; ++grid) {
      CTactPlan plan(rav, dat, 0, true, 4);
      // Row 1 holds the start position, so pattern p goes into row p + 1.
      plan.SetCell(kColPos, 1, "0.000");
      const int n = std::min(10, 64 - done);
      for (int p = 1; p <= n; ++p) {
        const QStringList r = Row(p);
        for (int c = 0; c < 10; ++c) plan.SetCell(c + 1, p + 1, r[c]);
      }
      // Fewer accepted patterns than entered counts as a failure. ok is never set back to true, so
      // one bad run out of five is enough.
      ok &= plan.Execute(host) == n;
      STactSums sums;
      for (int p = 1; p <= n; ++p) {
        STactWave w;
        ok &= plan.CalcWave(p, &w) == 0;
      }
      ok &= plan.CalcCycleTimeAccumulated(n - 1, &sums) == 0;
      done += n;
    }
  }, 5);
  std::printf("cycle-time engine, 64 patterns (checks, times, waveforms, sums): %.1f ms (bound 50 ms)%s\n", engine,
              ok ? "" : " FAILED");

  // A message box would block the unattended run; it is printed, answered with OK and counted as a
  // failure instead.
  SetMsgBoxHook([&ok](const MsgBoxRequest& r) {
    std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
    ok = false;
    return int(kIdOk);
  });
  STactEnv env;
  env.rav = &rav;
  TTactTimeCalcForm w(nullptr, -1, 0, app.font(), dat, env);
  w.show();
  for (int p = 1; p <= 10; ++p) {
    const QStringList r = Row(p);
    for (int c = 0; c < 10; ++c) w.Grid()->item(p, c + 1)->setText(r[c]);
  }
  // Lets the work queued by showing and filling the window finish before anything is timed.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  double window = 1e300;
  for (int run = 0; run < 5; ++run) {
    // Going back to the first page hides the result page, so the paint seen later has to come from
    // this run's click.
    w.Pages()->setCurrentIndex(0);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    PaintWatch watch;
    QWidget* page = w.Pages()->widget(1);
    page->installEventFilter(&watch);
    QElapsedTimer t;
    t.start();
    // The clock covers the click and the event loop up to the first paint. After 5 s without one
    // the wait ends and the check below fails the run.
    w.Button("Execute")->click();
    while (!watch.painted && t.elapsed() < 5000) QApplication::processEvents();
    window = std::min(window, t.nsecsElapsed() / 1e6);
    page->removeEventFilter(&watch);
    ok &= watch.painted && w.Pages()->currentIndex() == 1;
  }
  std::printf("cycle-time window, Execute on ten patterns to the painted result page: %.1f ms (bound 150 ms)%s\n",
              window, ok ? "" : " FAILED");
  // ok is shared by both parts, so a failure in the engine part also marks the window's line as
  // FAILED.
  return ok && engine < 50 && window < 150 ? 0 : 1;
}
