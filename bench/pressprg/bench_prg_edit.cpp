// bench_prg_edit: the figures of the single press program editor.
//
//   - Open to shown: the window built, its program read (after the
//     information regions) from the simulated servo press over the
//     in-process line with wire pacing at 115,200 bps, the 20 ms timer
//     ticking, and the program shown: goal under 0.5 s. An editor is
//     opened from the main window, so a stand-in main window (tool bar,
//     tree and table with Japanese text) is shown first: the style, the
//     font database and the Japanese fallback font are loaded by then,
//     as in the program. The first open's parts are printed too.
//   - A keystroke in a grid with its repaint (grid and stage diagram):
//     goal under 16 ms.
//
//   bench_prg_edit [runs]   (default 3)
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/BenchLine.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "press/prg/ui/StgCtlSrvPrss.h"
#include "sim/SimStation.h"

using namespace tavi;
using namespace tavi::bench;

namespace {

void Report(const char* what, std::vector<double> ms, double bound) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%-44s best %8.2f ms  mean %8.2f ms  worst %8.2f ms  goal %7.1f ms  %s\n", what, ms.front(),
              sum / double(ms.size()), ms.back(), bound, ms.back() <= bound ? "within" : "ABOVE");
}

// What the main window has drawn before any editor opens.
void ShowStandInMain() {
  QMainWindow w;
  w.addToolBar(QStringLiteral("tools"))->addAction(QStringLiteral("ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑ編集"));
  auto* tree = new QTreeWidget(&w);
  tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("軸 0  ｻｰﾎﾞﾌﾟﾚｽ")}));
  w.setCentralWidget(tree);
  auto* table = new QTableWidget(2, 2, &w);
  table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("速度[mm/s]")));
  w.statusBar()->addWidget(table);
  w.statusBar()->showMessage(QStringLiteral("接続中"));
  w.show();
  QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
  w.render(&img);
  QApplication::processEvents();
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

  sim::CSimBus bus;
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAA0D;
  cfg.ServoPress = true;
  sim::CSimAxis& ctl = bus.AddAxis(cfg);
  InstallMap(0, ctl, {kAreaPrssPrg, kAreaAxisInfo, kAreaCntlrPara});
  Wire wire;
  wire.bps = 115200;
  PacedLine paced(bus, wire, 4);

  ShowStandInMain();
  std::printf("Single press program editor: %d runs.\n", runs);
  std::vector<double> open;
  TProgramSrvPrssForm* form = nullptr;
  for (int r = 0; r < runs; ++r) {
    delete form;
    QElapsedTimer t;
    t.start();
    form = new TProgramSrvPrssForm(nullptr, true, 5, 0);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetTimersDriven(true);
    const double built = double(t.nsecsElapsed()) / 1e6;
    form->show();
    const double shown = double(t.nsecsElapsed()) / 1e6;
    form->StartOnline();
    const double t0 = Now();
    double next = t0 + 0.02;
    while (form->StepTimerTick() && Now() - t0 < 10) {
      const double wait = next - Now();
      if (wait > 0) SleepMs(uint32_t(wait * 1000));
      next += 0.02;
      QApplication::processEvents();
    }
    const double read = double(t.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    if (r == 0)
      std::printf("  first open: built %.1f ms, shown %.1f ms, program read %.1f ms, painted %.1f ms\n", built,
                  shown - built, read - shown, double(t.nsecsElapsed()) / 1e6 - read);
    if (!form->Xfer().Idle() || form->Edit().ModePrss < 0) {
      std::printf("  run %d did not complete\n", r + 1);
      continue;
    }
    open.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  if (!open.empty()) Report("open to shown, read at 115,200 bps", open, 500);

  QTableWidget* grid = form->Grid(kGrdPress);
  grid->setFocus();
  grid->setCurrentCell(0, 1);
  QImage img(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QImage dia(form->Stage()->size(), QImage::Format_ARGB32_Premultiplied);
  grid->viewport()->render(&img);
  form->Stage()->render(&dia);
  std::vector<double> keys;
  for (int k = 0; k < 20; ++k) {
    QElapsedTimer t;
    t.start();
    QTest::keyClick(grid, Qt::Key(Qt::Key_1 + k % 9));
    grid->viewport()->render(&img);
    form->Stage()->render(&dia);
    keys.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  Report("keystroke and its repaint", keys, 16);
  delete form;
  return 0;
}
