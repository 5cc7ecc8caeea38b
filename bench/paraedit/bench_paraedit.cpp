// bench_paraedit: the figures of the register controllers' parameter
// editor.
//
//   - Opening a window on a parameter file of a model with 189 parameter
//     rows, from construction until it has been shown: against 100 ms.
//   - The read of the five information regions when an online window opens,
//     and a write of ten changed rows with the controller's store, over the
//     in-process line with wire pacing at 230,400 bps: against 110 % of
//     the wire time of their frames (every byte at 10 bits, 3.5 character
//     times of silence after each frame) plus one tick of the window's
//     100 ms timer per step of the transfer (read 2 steps, write 5).
//
//   bench_paraedit [runs]   (default 5)
#include <QApplication>
#include <QDateTime>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BenchLine.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/ParaDefTbl.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

using namespace bench;

constexpr double kTickS = 0.100;
constexpr uint16_t kType189 = 0xAA0D;  // model row 37: 189 parameter rows

bool WaitIdle(TEditParaModbusForm* f, double limitS) {
  const double t0 = Now();
  while (f->Step() != 0 && Now() - t0 < limitS) {
    QApplication::processEvents();
    SleepMs(1);
  }
  return f->Step() == 0;
}

// Link turnaround per exchange beyond the wire time, in s.
double g_turnS = 0;

void Report(const char* what, std::vector<double> walls, const Wire& w, int steps) {
  std::sort(walls.begin(), walls.end());
  const double median = walls[walls.size() / 2], worst = walls.back();
  const double wire = w.LimitSeconds();
  const double bound = 1.10 * wire + steps * kTickS;
  const double withLink = bound + static_cast<double>(w.frames.load()) / 2 * g_turnS;
  std::printf("%-20s median %6.1f ms, worst %6.1f ms; wire %5.1f ms (%llu frames): bound 1.10 x wire + %d ticks"
              " = %6.1f ms (%s), with the link's turnaround %6.1f ms (%s)\n",
              what, median * 1e3, worst * 1e3, wire * 1e3, static_cast<unsigned long long>(w.frames.load()), steps,
              bound * 1e3, median <= bound ? "median within" : "median ABOVE", withLink * 1e3,
              worst <= withLink ? "worst within" : "worst ABOVE");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  RegisterParaDefTbl();
  EnvSetting.Prt = 1;
  EnvSetting.ModeManu = 0;
  EnvSetting.SysPass = QString::fromLatin1(kPassDefault);
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  SetMsgBoxHook([](const MsgBoxRequest& r) { return r.text == MsgText(213) ? int(kIdNo) : int(kIdYes); });

  sim::CSimBus bus;
  sim::SAxisConfig cfg;
  cfg.TypeCode = kType189;
  cfg.StoreBusyMs = 0;
  sim::CSimAxis& ctl = bus.AddAxis(cfg);
  InstallMap(0, ctl, {5, 6, 7, 8, 9});

  Wire wire;
  bench::PacedLine paced(bus, wire);

  std::printf("Register-controller parameter editor, model row 37 (189 rows), Modbus RTU at %d bps with wire\n"
              "pacing, the window's timer at %.0f ms; %d runs.\n",
              kBps, kTickS * 1e3, runs);
  // The main window is up before any editor opens: fonts and styles are
  // loaded by then.
  {
    QTableWidget warm(3, 3);
    warm.setItem(0, 0, new QTableWidgetItem(QStringLiteral("ﾊﾟﾗﾒｰﾀ")));
    warm.show();
    QApplication::processEvents();
  }
  g_turnS = CalibrateTurnaround(wire);
  std::vector<double> reads, writes, opens;
  Wire readWire, writeWire;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00.prx35"));
  SEditParaModbusEnv env;
  env.saveDialog = [path](QWidget*, const QString&, const QString&, const QString&, int, const QString&, QString* p) {
    *p = path;
    return 0;
  };
  SetEditParaModbusEnv(env);

  for (int r = 0; r < runs; ++r) {
    wire.Reset();
    double t0 = Now();
    auto* f = new TEditParaModbusForm(nullptr, false, 0);
    if (!WaitIdle(f, 30)) {
      std::fprintf(stderr, "read did not end\n");
      return 1;
    }
    reads.push_back(Now() - t0);
    if (std::getenv("BENCH_VERBOSE")) std::printf("  read %d: %.1f ms\n", r, (Now() - t0) * 1e3);
    readWire.bytes = wire.bytes.load();
    readWire.frames = wire.frames.load();

    // Ten rows changed.
    int changed = 0;
    for (int no : {1, 2, 3, 4, 6, 7, 8, 10, 22, 23}) {
      SParaItemVal* row = f->Data().Rec(kParaTblRows, no - 1);
      if (!row || !row->Writable) continue;
      row->Val += 1 + r;
      f->Data().Mark(kParaTblRows, no - 1);
      ++changed;
    }
    if (changed != 10) {
      std::fprintf(stderr, "only %d rows to change\n", changed);
      return 1;
    }
    wire.Reset();
    t0 = Now();
    f->tbSaveCtlClick();
    if (!WaitIdle(f, 30) || ctl.Stores() != r + 1) {
      std::fprintf(stderr, "write did not end\n");
      return 1;
    }
    writes.push_back(Now() - t0);
    writeWire.bytes = wire.bytes.load();
    writeWire.frames = wire.frames.load();
    if (r == 0) {
      f->tbSaveFileClick();  // reads the maintenance region first
      WaitIdle(f, 30);
    }
    delete f;
  }

  for (int r = 0; r < runs; ++r) {
    const double t0 = Now();
    auto* f = new TEditParaModbusForm(nullptr, path, false);
    if (f->OpenResult() != 0) {
      std::fprintf(stderr, "file not read\n");
      return 1;
    }
    const double built = Now() - t0;
    f->show();
    QApplication::processEvents();
    opens.push_back(Now() - t0);
    if (std::getenv("BENCH_VERBOSE")) std::printf("  open %d: built %.1f ms, shown %.1f ms\n", r, built * 1e3, opens.back() * 1e3);
    delete f;
  }

  Report("read of regions 5-9", reads, readWire, 2);
  Report("write of 10 rows", writes, writeWire, 5);
  std::sort(opens.begin(), opens.end());
  std::printf("%-22s median %7.1f ms, worst %7.1f ms; bound 100 ms: %s\n", "file window, 189 rows",
              opens[opens.size() / 2] * 1e3, opens.back() * 1e3, opens.back() <= 0.100 ? "within" : "ABOVE");

  return 0;
}
