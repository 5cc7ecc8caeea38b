// Figures of the live value monitors, measured in one run:
//   - the velocity/current monitor's tick with its three charts full (1,000
//     points each across, window of 1000 x 700): one sample added, the
//     charts rolled and drawn; goal: a few ms, far inside the 100 ms tick;
//   - the gateway monitor's tick with 7,500 points on each of its 17
//     series (a whole ten-minute recording): one sample step and the chart
//     drawn; goal: a few ms, far inside the 80 ms tick;
//   - the spread of the gateway monitor's 80 ms sampling over a run of the
//     real window on the event loop (one minute unless a number of seconds
//     is given): intervals between samples and the samples taken against
//     the 80 ms pace.
//
//   bench_valuemonit [seconds]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "monitor/GwMonit.h"
#include "monitor/ui/MonitDatGwForm.h"
#include "monitor/VelCurMonit.h"
#include "chart/CustomChart.h"
#include "platform/Clock.h"

using namespace tavi;

namespace {

struct Stats {
  double median, p95, max;
};

Stats Summary(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
  return {at(0.5), at(0.95), v.back()};
}

// Draws every chart canvas now, as the event loop would after the tick.
void Paint(std::initializer_list<CCustomChart*> charts) {
  for (CCustomChart* c : charts) c->Canvas()->repaint();
}

void BenchVelCur() {
  QWidget window;
  window.resize(1000, 700);
  CCustomChart cur(&window, 2), vel(&window, 1), dev(&window, 1);
  QWidget* panels[3];
  for (int c = 0; c < 3; ++c) {
    panels[c] = new QWidget(&window);
    panels[c]->setGeometry(0, c * 230, 1000, 230);
  }
  cur.SetParentCtrl(panels[0]);
  vel.SetParentCtrl(panels[1]);
  dev.SetParentCtrl(panels[2]);
  for (CCustomChart* c : {&cur, &vel, &dev}) c->ShowScrollBars(false);
  window.show();
  QApplication::processEvents();
  CVelCurMonit m(cur, vel, dev, VelCurScalesModbus(1000, 50000, 1000, 800, false, true), true);
  m.SetRecordCount(kVelCurRecMax);
  m.InitCharts();
  auto sample = [](int i) {
    SVelCurSample s;
    s.cur1 = 500 + int(400 * std::sin(i * 0.05));
    s.cur2 = s.cur1 - 30;
    s.vel = 300 + int(250 * std::sin(i * 0.02));
    s.dev = 4000 + int(3000 * std::sin(i * 0.11));
    return s;
  };
  int i = 0;
  for (; i < kVelCurRecMax; ++i) m.AddSample(sample(i));
  Paint({&cur, &vel, &dev});
  std::vector<double> ms;
  QElapsedTimer t;
  for (int k = 0; k < 300; ++k, ++i) {
    t.start();
    m.AddSample(sample(i));
    Paint({&cur, &vel, &dev});
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  const Stats s = Summary(ms);
  std::printf("velocity/current tick, 3 charts x 1,000 points (charts of %dx%d): median %.2f ms, p95 %.2f ms, max %.2f ms"
              "  (goal: a few ms; tick 100 ms)\n",
              cur.Canvas()->width(), cur.Canvas()->height(), s.median, s.p95, s.max);
}

// The gateway block as a recording of 16 axes sees it.
SGwMonitEnv GwEnv(uint32_t* now, std::vector<uint32_t>* sampledAt) {
  SGwMonitEnv e;
  e.nowMs = [now] { return now ? *now : TimeGetMs(); };
  e.lastAxis = [] { return 15; };
  e.axisCnct = [](int) { return true; };
  e.readBlock = [sampledAt](SGwDat* d) {
    if (sampledAt) sampledAt->push_back(TimeGetMs());
    static uint32_t k = 0;
    ++k;
    d->CurSum = 0;
    for (int a = 0; a < kGwAxes; ++a) {
      d->CurSrc[a] = 300 + uint32_t(200 * (1 + std::sin(k * 0.01 + a)));
      d->CurSum += d->CurSrc[a];
    }
    d->CurSumMax = std::max(d->CurSumMax, d->CurSum);
  };
  e.coilAck = [] { return true; };
  e.setCoilAck = [](bool) {};
  e.writeClearCoil = [] { return 0; };
  return e;
}

void BenchGwTick() {
  uint32_t now = 0;
  TMonitDatGwForm form(nullptr, GwEnv(&now, nullptr));
  form.resize(1200, 700);
  form.show();
  QApplication::processEvents();
  CGwMonit& m = form.Model();
  m.Start(false);
  while (m.SampleCount() < 7500) {
    m.Tick();
    now += kGwSampleMs;
  }
  now -= 1000;  // keep the recording going while measured
  CCustomChart& chart = form.Chart();
  Paint({&chart});
  std::vector<double> ms;
  QElapsedTimer t;
  for (int k = 0; k < 200; ++k) {
    t.start();
    m.Tick();
    form.Grid()->repaint();
    Paint({&chart});
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  const Stats s = Summary(ms);
  std::printf("gateway tick, 17 series x 7,500 points (chart of %dx%d): median %.2f ms, p95 %.2f ms, max %.2f ms"
              "  (goal: a few ms; tick 80 ms)\n",
              chart.Canvas()->width(), chart.Canvas()->height(), s.median, s.p95, s.max);
}

void BenchGwSpread(int seconds) {
  std::vector<uint32_t> at;
  TMonitDatGwForm form(nullptr, GwEnv(nullptr, &at));
  form.resize(1200, 700);
  form.show();
  form.tbStartClick();
  at.clear();
  QElapsedTimer run;
  run.start();
  QTimer end;
  end.setSingleShot(true);
  QObject::connect(&end, &QTimer::timeout, [] { QApplication::quit(); });
  end.start(seconds * 1000);
  QApplication::exec();
  form.tbStopClick();
  std::vector<double> gaps;
  for (size_t i = 1; i < at.size(); ++i) gaps.push_back(double(DiffTimeMs(at[i], at[i - 1])));
  if (gaps.empty()) return;
  const Stats s = Summary(gaps);
  const double mean = double(DiffTimeMs(at.back(), at.front())) / double(gaps.size());
  std::printf("gateway sampling over %d s: %zu samples (%d at an exact 80 ms pace); interval min %.0f, median %.0f, "
              "mean %.1f, p95 %.0f, max %.0f ms\n",
              seconds, at.size(), seconds * 1000 / kGwSampleMs,
              *std::min_element(gaps.begin(), gaps.end()), s.median, mean, s.p95, s.max);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BenchVelCur();
  BenchGwTick();
  BenchGwSpread(seconds);
  return 0;
}
