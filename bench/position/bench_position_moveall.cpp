// bench_position_moveall: the figures of the multi-axis start and of the
// simple program, over the in-process line with wire pacing at 115,200 bps
// and the windows' own timers.
//
//   - Start skew of four register axes started together: the spread of the
//     simulator's start stamps after the one broadcast move, beside the
//     spread when the same four are started one by one (a move command to
//     each in turn), and the wire time of one such exchange per axis.
//   - Stop-time jitter of the simple program: from the start of a stop
//     wait of 500 ms to the step that sends the next move, less 500 ms;
//     bound one tick of the 10 ms motion timer. The move frame's arrival at
//     the controller is printed beside it.
//
//   bench_position_moveall [runs]   (default 5)
#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>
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
#include "data/DataHooks.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "platform/Clock.h"
#include "position/PntAxis.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/MoveForm.h"
#include "position/ui/PrgPanel.h"
#include "sim/SimKinematics.h"
#include "sim/SimStation.h"

using namespace tavi;
using namespace tavi::bench;

namespace {

constexpr int kAxes = 4;
constexpr int kBaud115200 = 4;
constexpr uint32_t kStopMs = 500;

struct SSettings final : IDataSettings {
  int Prt() const override { return 1; }
  int AxisMax() const override { return kAxes - 1; }
  int ModeManu() const override { return 0; }
  uint32_t Flg0() const override { return 0; }
};

// The main window's status poll of each axis, every 50 ms at most.
void Poll() {
  static double last = 0;
  if (Now() - last < 0.050) return;
  last = Now();
  for (int a = 0; a < kAxes; ++a) {
    if (!IsPollStatRcvd(a)) continue;
    SetPollStatRcvd(a, 0);
    for (int region : {kAreaCtlWord, kAreaStat}) {
      uint16_t start = 0;
      int32_t len = 0;
      GetAreaSpan(a, region, &start, &len);
      if (start) ModbusReadRegisters(a, start, len, 0);
    }
  }
}

template <class Cond>
bool PumpUntil(Cond cond, double limitS) {
  const double t0 = Now();
  while (!cond()) {
    if (Now() - t0 > limitS) return false;
    QApplication::processEvents();
    Poll();
    SleepMs(1);
  }
  return true;
}

// Spread of the last start stamp of each axis.
uint32_t Spread(sim::CSimAxis* const* ctl) {
  uint32_t lo = UINT32_MAX, hi = 0;
  for (int a = 0; a < kAxes; ++a) {
    uint32_t last = 0;
    for (const auto& o : ctl[a]->MotionOrders())
      if (o.Kind == 'P') last = o.Ms;
    lo = std::min(lo, last);
    hi = std::max(hi, last);
  }
  return hi - lo;
}

size_t MovesOf(const sim::CSimAxis& c) {
  size_t n = 0;
  for (const auto& o : c.MotionOrders()) n += o.Kind == 'P';
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  EnvSetting.Prt = 1;
  EnvSetting.ModeManu = 0;
  EnvSetting.Axis = kAxes - 1;
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  ClearAllAxisMotion();
  SSettings settings;
  SetDataSettings(&settings);
  SetMsgBoxHook([](const MsgBoxRequest&) { return int(kIdOk); });

  sim::CSimBus bus;
  sim::CSimAxis* ctl[kAxes];
  for (int a = 0; a < kAxes; ++a) {
    sim::SAxisConfig cfg;
    cfg.Station = a + 1;
    cfg.Positions = 64;
    ctl[a] = &bus.AddAxis(cfg);
    ctl[a]->Place(0, true, true);
    for (int n = 1; n <= 2; ++n) {
      ctl[a]->SetItemLong(12, 0, n, uint32_t(2000 * n));
      ctl[a]->SetItemLong(12, 1, n, 10);
      ctl[a]->SetItemLong(12, 2, n, 20000);
      ctl[a]->SetItemLong(12, 5, n, 30u << 16 | 30u);
    }
    ctl[a]->SetItemLong(2, 2, 0, 0x6u);
    InstallMap(a, *ctl[a], {});
    SetPollStatRcvd(a, 1);
  }

  Wire wire;
  wire.bps = 115200;
  std::atomic<uint32_t> moveFrameAt{0};
  wire.tap = [&](bool rx, const uint8_t* p, size_t n) {
    // A move to a position (maker command 6) on its way to the controller.
    if (rx && n >= 8 && p[1] == 0x45 && p[3] == CmdMovePnt) moveFrameAt = TimeGetMs();
  };
  PacedLine paced(bus, wire, kBaud115200);
  const double charS = 10.0 / wire.bps;
  // A maker command: 10 bytes out, 6 back, 3.5 characters of silence after each.
  const double exchangeS = (10 + 6 + 7) * charS;

  std::printf("Multi-axis start of %d register axes and the simple program's stop times, Modbus RTU at %d bps\n"
              "with wire pacing, the windows' timers at 20 ms and 10 ms; %d runs.\n",
              kAxes, wire.bps, runs);

  // ---- Start skew ----
  std::vector<uint32_t> together, oneByOne;
  {
    SMoveAllEnv env;
    env.editorOpen = [](int) { return true; };
    TMoveForm form(nullptr, &ProgramPntAsk(), env);
    form.show();
    for (int a = 0; a < kAxes; ++a) form.ChkAxis[a]->click();
    for (int r = 0; r < runs; ++r) {
      const int target = 1 + r % 2;
      form.MoveGrid->item(0, 2)->setText(QString::number(target));
      form.sbStepClick(false);
      if (!PumpUntil([&] { return form.Steps().StepMvAll() == 0; }, 10)) {
        std::fprintf(stderr, "the start did not end\n");
        return 1;
      }
      together.push_back(Spread(ctl));
      const size_t before = MovesOf(*ctl[kAxes - 1]);
      for (int a = 0; a < kAxes; ++a) ModbusMakerCommand(a, CmdMovePnt, 3 - target, 255, 0, 0, 1);
      PumpUntil([&] { return MovesOf(*ctl[kAxes - 1]) > before; }, 5);
      oneByOne.push_back(Spread(ctl));
      PumpUntil([&] { return !ctl[0]->Moving() && !ctl[kAxes - 1]->Moving(); }, 5);
    }
  }
  std::sort(together.begin(), together.end());
  std::sort(oneByOne.begin(), oneByOne.end());
  std::printf("start skew, one broadcast    worst %u ms (median %u ms): %s one frame\n", together.back(),
              together[together.size() / 2], together.back() == 0 ? "within" : "ABOVE");
  std::printf("start skew, one by one       worst %u ms (median %u ms); the wire alone gives %.1f ms (%d axes x "
              "%.2f ms a command)\n",
              oneByOne.back(), oneByOne[oneByOne.size() / 2], (kAxes - 1) * exchangeS * 1e3, kAxes - 1,
              exchangeS * 1e3);

  // ---- Stop-time jitter ----
  SAxisMotion& m = AxisMotion[0];
  const int32_t prg[kQntPrgStep] = {1, -11, 2, -11, -10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::copy(std::begin(prg), std::end(prg), m.PrgStep);
  m.StpTime[0] = kStopMs;
  m.QntRptPrg = runs;
  auto* f = new TEditPntForm(nullptr, int32_t(uint32_t(GetAxisModel(0)) << 16 | 1u), MakeStorePntAxis(0), nullptr);
  f->show();
  f->StartOnline();
  if (!PumpUntil([&] { return f->Steps().AxisXfer < 0 && f->StepXfer() == 0; }, 30)) {
    std::fprintf(stderr, "read did not end\n");
    return 1;
  }
  std::vector<double> jitter, onLine;
  f->Prg()->sbProg->click();
  bool waiting = false;
  uint32_t waitFrom = 0;
  const double t0 = Now();
  while (f->GetStepMove() != 0 && Now() - t0 < 60) {
    QApplication::processEvents();
    Poll();
    SleepMs(1);
    if (m.IsStpWait && !waiting) {
      waitFrom = m.TimeStpStart;
      moveFrameAt = 0;
    }
    if (!m.IsStpWait && waiting && f->GetStepMove() != 0) {
      // The step sends the next move in the tick that ends the wait.
      jitter.push_back(double(m.TimeMoveStart - waitFrom) - kStopMs);
      PumpUntil([&] { return moveFrameAt.load() != 0 || f->GetStepMove() == 0; }, 2);
      if (moveFrameAt.load() != 0) onLine.push_back(double(moveFrameAt.load() - waitFrom) - kStopMs);
    }
    waiting = m.IsStpWait;
  }
  delete f;
  if (jitter.empty()) {
    std::fprintf(stderr, "no stop wait measured\n");
    return 1;
  }
  std::sort(jitter.begin(), jitter.end());
  std::sort(onLine.begin(), onLine.end());
  std::printf("stop time %u ms, %zu waits:   next move sent worst %+5.1f ms (median %+5.1f ms) beyond it, bound one "
              "tick 10 ms: %s\n",
              kStopMs, jitter.size(), jitter.back(), jitter[jitter.size() / 2],
              jitter.back() <= 10.0 ? "within" : "ABOVE");
  if (!onLine.empty())
    std::printf("                             its frame on the line worst %+5.1f ms (median %+5.1f ms) beyond it, "
                "behind a status poll on the line at most %.1f ms\n",
                onLine.back(), onLine[onLine.size() / 2], (8 + 5 + 2 * 3.5 + 8 + 3.5 + 40) * charS * 1e3);
  SetDataSettings(nullptr);
  return 0;
}
