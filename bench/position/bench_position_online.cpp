// bench_position_online: the figures of the position editor of a connected
// register axis, over the in-process line with wire pacing at 115,200 bps.
// The same read and write for the small controllers' editor with 256
// positions (pattern 6).
//
//   - The read of 768 used positions when the editor opens, and the write
//     of all 768 rows with the controller's store: each against 110 % of
//     the wire time of its frames (every byte at 10 bits and the silence
//     that delimits each frame: the line's frame gap before a request,
//     fixed at 1.75 ms above 19,200 bps, and 3.5 characters before a
//     reply, as bench_backup counts them) plus one tick of the window's
//     100 ms timer per change of the transfer step. Beside each, where
//     the median run's time went: the wire, the line standing idle while
//     the window waits for its tick, and the rest per exchange (the
//     simulator's and the link's turnaround).
//   - From the release of a jog button to the stop frame reaching the
//     controller: against one tick of the 10 ms motion timer plus one
//     exchange already on the line (the longest seen during the jog) and
//     the stop frame's own wire time.
//
//   bench_position_online [runs]   (default 3)
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchLine.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "position/PntAxis.h"
#include "position/dova/ui/EditPntDovaForm.h"
#include "position/ui/EditPntForm.h"
#include "sim/SimStation.h"

using namespace tavi;
using namespace tavi::bench;

namespace {

constexpr int kQnt = 768;
constexpr int kQntDova = 256;
constexpr int kBaud115200 = 4;  // index in the rate table

// Waits for the transfer to end, counting the changes of its step.
template <class Form>
bool WaitXfer(Form* f, double limitS, int* changes) {
  const double t0 = Now();
  int last = f->Steps().StepXfer();
  *changes = 0;
  while ((f->Steps().AxisXfer >= 0 || f->Steps().StepXfer() != 0) && Now() - t0 < limitS) {
    QApplication::processEvents();
    if (f->Steps().StepXfer() != last) {
      last = f->Steps().StepXfer();
      ++*changes;
    }
    SleepMs(1);
  }
  return f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0;
}

// One transfer: its time, its bound, and where the time went.
struct SXferRun {
  double wall = 0, bound = 0;
  double limit = 0;     // every byte and the silence before each frame (the bound's wire time)
  double ticks = 0;     // the line idle while the window waited for its tick: before the
                        // first request, between exchanges, after the last reply
  double rest = 0;      // the remainder, per exchange
  uint64_t frames = 0, exchanges = 0;
};

SXferRun Measure(const Wire& w, double t0, double t1, double bound) {
  SXferRun r;
  r.wall = t1 - t0;
  r.bound = bound;
  r.limit = w.WireSeconds() + w.GapSeconds();
  r.frames = w.frames.load();
  r.exchanges = w.requests.load();
  const double head = w.firstRequest.load() > 0 ? w.firstRequest.load() - t0 : 0;
  const double tail = w.lastReplyEnd.load() > 0 ? t1 - w.lastReplyEnd.load() : 0;
  r.ticks = head + w.windowIdle.load() + tail;
  r.rest = r.exchanges ? (r.wall - r.limit - r.ticks) / double(r.exchanges) : 0;
  return r;
}

void Report(const char* what, std::vector<SXferRun> runs) {
  std::sort(runs.begin(), runs.end(), [](const SXferRun& a, const SXferRun& b) { return a.wall < b.wall; });
  const SXferRun& med = runs[runs.size() / 2];
  const SXferRun& worst = runs.back();
  std::printf("%-26s median %7.1f ms, worst %7.1f ms; wire %7.1f ms (%llu frames), bound %7.1f ms: %s\n", what,
              med.wall * 1e3, worst.wall * 1e3, med.limit * 1e3, static_cast<unsigned long long>(med.frames),
              worst.bound * 1e3, worst.wall <= worst.bound ? "within" : "ABOVE");
  if (med.exchanges > 0)
    std::printf("%-26s   where the median went: wire %.1f ms (%llu requests), line idle for the window's ticks\n"
                "%-26s   %.1f ms, the rest %.3f ms an exchange\n",
                "", med.limit * 1e3, static_cast<unsigned long long>(med.exchanges), "", med.ticks * 1e3,
                med.rest * 1e3);
}

void Report(const char* what, std::vector<double> walls, const std::vector<double>& bounds) {
  const size_t worstAt = size_t(std::max_element(walls.begin(), walls.end()) - walls.begin());
  const double worst = walls[worstAt], bound = bounds[worstAt];
  std::sort(walls.begin(), walls.end());
  std::printf("%-26s median %7.1f ms, worst %7.1f ms; bound %7.1f ms: %s\n", what, walls[walls.size() / 2] * 1e3,
              worst * 1e3, bound * 1e3, worst <= bound ? "within" : "ABOVE");
}

// The read when the editor opens and the write of every row, measured;
// false when a transfer did not end.
template <class Form>
bool ReadWrite(Form* f, Wire& wire, int qnt, std::vector<SXferRun>* reads, std::vector<SXferRun>* writes) {
  f->show();
  QApplication::processEvents();
  wire.Reset();
  double t0 = Now();
  f->StartOnline();
  int changes = 0;
  if (!WaitXfer(f, 120, &changes) || f->Table().Cell(1, qnt - 1).isEmpty()) return false;
  reads->push_back(Measure(wire, t0, Now(), 1.10 * (wire.WireSeconds() + wire.GapSeconds()) + (changes + 1) * 0.100));
  for (int p = 0; p < qnt; ++p) f->Table().SetChgPnt(p, true);
  wire.Reset();
  t0 = Now();
  f->bSaveCtClick();
  if (!WaitXfer(f, 120, &changes) || f->Table().IsChgPnt) return false;
  writes->push_back(Measure(wire, t0, Now(), 1.10 * (wire.WireSeconds() + wire.GapSeconds()) + (changes + 1) * 0.100));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  EnvSetting.Prt = 1;
  EnvSetting.ModeManu = 0;
  EnvSetting.ModeMaker = true;
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  ClearAllAxisMotion();
  SetMsgBoxHook([](const MsgBoxRequest&) { return int(kIdOk); });

  sim::CSimBus bus;
  sim::SAxisConfig cfg;
  cfg.Positions = kQnt;
  sim::CSimAxis& ctl = bus.AddAxis(cfg);
  ctl.Place(0, true, false);
  uint32_t words[24] = {};
  for (int n = 0; n < kQnt; ++n) {
    ctl.SetItemLong(12, 0, n, uint32_t(100 + n));
    ctl.SetItemLong(12, 1, n, 10);
    ctl.SetItemLong(12, 2, n, 1000);
    ctl.SetItemLong(12, 5, n, 30u << 16 | 30u);
    words[n / 32] |= 1u << (n % 32);
  }
  for (int w = 0; w < 24; ++w) ctl.SetItemLong(2, w == 0 ? 2 : w == 1 ? 3 : 26 + w - 2, 0, words[w]);
  InstallMap(0, ctl, {12});
  // A small controller in pattern 6 with 256 used positions at station 2.
  sim::SAxisConfig small;
  small.Station = 2;
  small.TypeCode = 0xAE28;
  small.Iopn = 6;
  small.Positions = kQntDova;
  sim::CSimAxis& dova = bus.AddAxis(small);
  uint32_t dovaWords[8] = {};
  for (int n = 0; n < kQntDova; ++n) {
    dova.SetItemLong(12, 0, n, uint32_t(100 + n));
    dova.SetItemLong(12, 1, n, 10);
    dova.SetItemLong(12, 2, n, 1000);
    dova.SetItemLong(12, 5, n, 30u << 16 | 30u);
    dova.SetItemLong(12, 7, n, (1u << 14) << 16);
    dovaWords[n / 32] |= 1u << (n % 32);
  }
  for (int w = 0; w < 8; ++w) dova.SetItemLong(2, w == 0 ? 2 : w == 1 ? 3 : 26 + w - 2, 0, dovaWords[w]);
  InstallMap(1, dova, {12});

  Wire wire;
  wire.bps = 115200;
  std::atomic<double> stopAt{0};
  std::atomic<uint64_t> longestExchange{0};  // bytes of the longest request and reply seen
  std::atomic<uint64_t> lastRequest{0};
  wire.tap = [&](bool rx, const uint8_t* p, size_t n) {
    if (rx) {
      lastRequest = n;
      if (n > 2 && IsModbusStopFrame(p, n - 2) && stopAt.load() == 0) stopAt = Now();
    } else if (lastRequest + n > longestExchange) {
      longestExchange = lastRequest + n;
    }
  };
  PacedLine paced(bus, wire, kBaud115200);
  const double charS = 10.0 / wire.bps;
  CalibrateTurnaround(wire);

  std::printf("Position editor of a connected register axis, %d used positions, Modbus RTU at %d bps with wire\n"
              "pacing, the window's timers at 100 ms and 10 ms; %d runs.\n",
              kQnt, wire.bps, runs);
  std::vector<SXferRun> reads, writes, dovaReads, dovaWrites;
  std::vector<double> stops, stopBounds;
  for (int r = 0; r < runs; ++r) {
    auto* d = new TEditPntDovaForm(nullptr, int32_t(uint32_t(GetAxisModel(1)) << 16 | 1u), MakeStorePntAxis(1), -1,
                                   nullptr);
    if (!ReadWrite(d, wire, kQntDova, &dovaReads, &dovaWrites)) {
      std::fprintf(stderr, "small controller: transfer did not end\n");
      return 1;
    }
    delete d;

    const int colSet = 1;  // whole records
    auto* f = new TEditPntForm(nullptr, int32_t(uint32_t(GetAxisModel(0)) << 16 | colSet), MakeStorePntAxis(0),
                               nullptr);
    if (!ReadWrite(f, wire, kQnt, &reads, &writes)) {
      std::fprintf(stderr, "transfer did not end\n");
      return 1;
    }

    // A jog held for 300 ms, then released.
    QTest::mousePress(f->sbJogF, Qt::LeftButton);
    const double held = Now();
    while (Now() - held < 0.3) {
      QApplication::processEvents();
      SleepMs(1);
    }
    longestExchange = 0;
    stopAt = 0;
    const double released = Now();
    QTest::mouseRelease(f->sbJogF, Qt::LeftButton);
    while (stopAt.load() == 0 && Now() - released < 2) {
      QApplication::processEvents();
      SleepMs(1);
    }
    if (stopAt.load() == 0) {
      std::fprintf(stderr, "no stop frame\n");
      return 1;
    }
    stops.push_back(stopAt.load() - released);
    stopBounds.push_back(0.010 + (double(longestExchange.load()) + 2 * 3.5) * charS + (8 + 3.5) * charS);
    while (f->GetStepMove() != 0 || ctl.Moving()) {
      QApplication::processEvents();
      SleepMs(1);
    }
    delete f;
  }
  Report("read of 768 positions", reads);
  Report("write of 768 positions", writes);
  Report("small: read of 256", dovaReads);
  Report("small: write of 256", dovaWrites);
  Report("jog release to stop frame", stops, stopBounds);
  return 0;
}
