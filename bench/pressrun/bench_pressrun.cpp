// bench_pressrun: the figures of the press run window, against the
// simulated servo press over the in-process line paced at 230,400 bps.
//
//   - One status pass with nothing changed (goal 0.5 ms or less) and one
//     pass that redraws everything (goal under 5 ms).
//   - From the click on the servo button to its 0x45 frame on the wire
//     (goal under 20 ms).
//   - From a stage change of a running program in the simulator to the
//     stage text shown (goal one 80 ms tick plus one reply), the window's
//     80 ms status timer and the main window's 80 ms status poll running.
//
//   bench_pressrun [runs]   (default 200 passes, 20 clicks)
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchLine.h"
#include "common/MsgText.h"
#include "data/AxisMotion.h"
#include "press/run/SrvPrssCtrlForm.h"
#include "sim/SimStation.h"

using namespace tavi;
using namespace tavi::bench;

namespace {

void Report(const char* what, std::vector<double> ms, double bound) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%-46s best %8.3f ms  mean %8.3f ms  worst %8.3f ms  goal %6.1f ms  %s\n", what, ms.front(),
              sum / double(ms.size()), ms.back(), bound, sum / double(ms.size()) <= bound ? "within" : "ABOVE");
}

void Pump(double s) {
  const double end = Now() + s;
  while (Now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    SleepMs(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  InitAxisDataLocks();
  ClearAllAxisData();
  ClearAllAxisMotion();

  sim::CSimBus bus;
  sim::SAxisConfig cfg;
  cfg.Station = 1;
  cfg.TypeCode = 0xAA0D;
  cfg.ServoPress = true;
  cfg.PressStageMs = sim::CSimAxis::kPressStageMs;  // the stages the lag is measured against
  bus.AddAxis(cfg);
  sim::CSimAxis* ctl = bus.Axis(1);
  ctl->Place(5000, true, true);
  Wire wire;
  std::atomic<double> fc45At{0};
  std::atomic<int> fc45Cmd{-1};
  wire.tap = [&](bool rx, const uint8_t* p, size_t n) {
    if (rx && n >= 4 && p[1] == 0x45 && fc45At.load() == 0) {
      fc45Cmd = p[3];
      fc45At = Now();
    }
  };
  PacedLine line(bus, wire);
  InstallMap(0, *ctl, {});

  TSrvPrssCtrlForm w(nullptr, 0);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show();
  w.StatTimer()->stop();

  // Status passes.
  std::vector<double> quiet, full;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    w.DspStat(false);
    quiet.push_back(double(t.nsecsElapsed()) / 1e6);
    t.restart();
    w.DspStat(true);
    full.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  Report("status pass, nothing changed", quiet, 0.5);
  Report("status pass, everything redrawn", full, 5.0);

  // Click to frame.
  std::vector<double> click;
  const int clicks = std::max(5, runs / 10);
  for (int i = 0; i < clicks; ++i) {
    fc45At = 0;
    const double t0 = Now();
    QTest::mouseClick(w.Btn("sbServoP"), Qt::LeftButton);
    while (fc45At.load() == 0 && Now() - t0 < 2) SleepMs(0);
    click.push_back((fc45At.load() - t0) * 1e3);
    Pump(0.03);
  }
  ctl->Place(5000, true, true);
  Report("click to its 0x45 frame on the wire", click, 20.0);

  // Stage lag: the main window's 80 ms poll; the window's pass follows each reply.
  QTimer poll;
  poll.setInterval(80);
  QObject::connect(&poll, &QTimer::timeout, [] {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(0, 13, &start, &len);
    ModbusReadRegisters(0, start, len, 0);
  });
  Pump(0.2);
  poll.start();
  w.StatTimer()->start();
  std::vector<double> lag;
  for (int run = 0; run < 3; ++run) {
    fc45At = 0;
    QTest::mouseClick(w.Btn("sbPlay"), Qt::LeftButton);
    const double t0 = Now();
    while (fc45At.load() == 0 && Now() - t0 < 2) QCoreApplication::processEvents();
    const double start = fc45At.load();
    QString last = w.Panel("pnlStage")->text();
    int stage = 0;
    while (Now() - start < 1.5 && stage < sim::CSimAxis::kPressStages) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      const QString now = w.Panel("pnlStage")->text();
      if (now != last) {
        last = now;
        ++stage;
        // Stage k begins (k - 1) stage lengths after the start reached the controller.
        if (stage > 1)
          lag.push_back((Now() - start - (stage - 1) * sim::CSimAxis::kPressStageMs / 1000.0) * 1e3);
      }
      SleepMs(0);
    }
    Pump(0.5);
    w.Move().StopClick();
    Pump(0.2);
  }
  poll.stop();
  const double reply = 1e3 * 200 * 10.0 / kBps;  // about one status reply at the line rate
  Report("stage change in the simulator to the display", lag, 80.0 + reply);
  std::printf("(goal: one 80 ms tick plus one status reply of about %.1f ms)\n", reply);
  w.StatTimer()->stop();
  return 0;
}
