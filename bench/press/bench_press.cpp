// bench_press: the figures of the press program table.
//
//   - The read of all 64 programs (with the limits' regions 6 and 7) from
//     the simulated servo press over the in-process line with wire pacing,
//     at 115,200 and 38,400 bps, the window's 100 ms timer ticking: against
//     1.15 x the wire time of its frames (every byte at 10 bits, 3.5
//     character times of silence after each frame) plus 300 ms.
//   - A full repaint of the seven grids showing 64 program columns, and a
//     keystroke with its repaint: each under 16 ms.
//
//   bench_press [runs]   (default 3)
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/BenchLine.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "data/files/RecConv.h"
#include "press/PrssPrgXfer.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "sim/SimStation.h"

using namespace tavi;
using namespace tavi::bench;

namespace {

struct NoUi final : IPrssXferUi {
  void StartProgress(const QString&, int) override {}
  void SetProgress(int) override {}
  void EndProgress() override {}
  void DisableXfer() override {}
  void TableRead() override {}
  void ShowCell(int, int) override {}
  void PrgErrBox(int, int, int) override {}
  void ErrBox(int code, int) override { err = code; }
  void BusyBox() override { err = -1; }
  void ChangesCleared() override {}
  int err = 0;
};

void Report(const char* what, std::vector<double> ms, double bound) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%-44s best %8.2f ms  mean %8.2f ms  worst %8.2f ms  bound %7.1f ms  %s\n", what, ms.front(),
              sum / double(ms.size()), ms.back(), bound, ms.back() <= bound ? "within" : "ABOVE");
}

std::vector<double> Times(int runs, const std::function<void()>& run) {
  std::vector<double> out;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    run();
    out.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  return out;
}

// Reads the programs with the window's timer: one tick every 100 ms.
void BenchRead(int baudIdx, int bps, int runs) {
  sim::CSimBus bus;
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAA0D;
  cfg.ServoPress = true;
  sim::CSimAxis& ctl = bus.AddAxis(cfg);
  InstallMap(0, ctl, {kAreaPrssPrg, kAreaAxisInfo, kAreaCntlrPara});
  Wire wire;
  wire.bps = bps;
  PacedLine paced(bus, wire, baudIdx);
  std::vector<double> walls;
  double bound = 0, wireS = 0;
  for (int r = 0; r < runs; ++r) {
    CPrssPrgTbl table(true, PrssPrgCount(0));
    NoUi ui;
    CPrssPrgXfer xfer(table, ui, 0);
    wire.Reset();
    const double t0 = Now();
    bool on = xfer.StartRead();
    double next = t0 + 0.1;
    while (on && Now() - t0 < 60) {
      const double wait = next - Now();
      if (wait > 0) SleepMs(uint32_t(wait * 1000));
      next += 0.1;
      on = xfer.Tick();
    }
    const double wall = Now() - t0;
    if (!xfer.Idle() || ui.err != 0 || table.Count() != 64 || table.Cell[0][kPiCmnt] != QStringLiteral("PRG00")) {
      std::printf("  run %d at %d bps did not complete after %.0f ms (error %d, axis %s)\n", r + 1, bps,
                  (Now() - t0) * 1e3, ui.err, IsAxisCommErr(0) ? "in communication error" : "connected");
      SetAxisCommErr(0, 0);
      continue;
    }
    walls.push_back(wall * 1e3);
    wireS = wire.LimitSeconds();
    bound = std::max(bound, (1.15 * wireS + 0.3) * 1e3);
  }
  if (walls.empty()) return;
  char what[96];
  std::snprintf(what, sizeof what, "read 64 programs at %d bps (wire %.2f s)", bps, wireS);
  Report(what, walls, bound);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  EnvSetting.Prt = 1;
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  SetMsgBoxHook([](const MsgBoxRequest&) { return int(kIdOk); });

  std::printf("Press program table: %d runs.\n", runs);
  BenchRead(4, 115200, runs);
  BenchRead(2, 38400, runs);

  auto* form = new TPrgrmTblSrvPrssForm(nullptr, false, -1);
  if (form->ReadFilePrg(TAVI_PRESS_FIXTURES "/table.prg") != 0) {
    std::fprintf(stderr, "fixture not read\n");
    return 1;
  }
  form->resize(6000, 1400);  // every program column on the screen
  form->show();
  QApplication::processEvents();
  QImage img;
  for (int g = 0; g < kQntPrssGrp; ++g) {  // fonts and glyphs loaded once before the figures
    QWidget* vp = form->Grid(g)->viewport();
    img = QImage(vp->size(), QImage::Format_ARGB32_Premultiplied);
    vp->render(&img);
  }
  Report("full repaint of 7 grids x 64 columns", Times(20, [&] {
           for (int g = 0; g < kQntPrssGrp; ++g) {
             QWidget* vp = form->Grid(g)->viewport();
             if (img.size() != vp->size()) img = QImage(vp->size(), QImage::Format_ARGB32_Premultiplied);
             vp->render(&img);
           }
         }),
         16);
  QTableView* grid = form->Grid(0);
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(2, 0));
  int k = 0;
  Report("keystroke and its repaint", Times(20, [&] {
           QTest::keyClick(grid, Qt::Key(Qt::Key_1 + (k++ % 9)));
           QWidget* vp = grid->viewport();
           if (img.size() != vp->size()) img = QImage(vp->size(), QImage::Format_ARGB32_Premultiplied);
           vp->render(&img);
         }),
         16);
  delete form;
  return 0;
}
