// bench_position_qv: what the simple two-end screen recomputes after each
// committed entry (limits and optimum values, both cycle times and the
// history grid's four) with a trapezoid motion standing in for the tuning
// library, over a full stroke at the slowest speed (the 30,000-sample cap).
#include <chrono>
#include <cstdio>

#include "position/qv/QvRules.h"
#include "tests/position/QvTrapezoid.h"

int main() {
  using namespace tavi;
  test::CQvTrapezoid lib;
  CQvScreen s;
  s.Online = true;
  s.TuningUsable = true;
  s.Ctl.Maxv = 100000, s.Ctl.Maxa = 100, s.Ctl.Maxd = 100, s.Ctl.Mxpp = 70, s.Ctl.Tcpc = 150, s.Ctl.Tcoa = 10;
  s.Ctl.Limm = 30000, s.Ctl.Liml = -30, s.Ctl.Inp = 10, s.Ctl.Plg0 = 6, s.Ctl.Scrv = 25, s.Ctl.Mini = 100;
  for (int side = 0; side < 2; ++side) {
    SPntDat r{};
    r.Pos = side ? 29970 : 0, r.Vel = 1, r.Acc = 1, r.Dcl = 1;  // the longest motion there is
    s.Work[256 + side] = s.Work[258 + side] = s.Work[side] = r;
  }
  s.LoadCurrentFromHistory();
  constexpr int kRuns = 20;
  double worst = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    s.StoreEntry(kQvTagVel, 1, QString::number(1 + i % 2));
    s.UpdateLimits(&lib);
    const auto d = s.CalcDistance();
    for (int side = 0; side < 2; ++side) {
      SQvCycle c;
      s.CalcCycleTime(&lib, s.Scr[kQvPhys][side], d[side], &c);
    }
    const auto h = s.HistoryTexts(&lib);
    (void)h;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms > worst) worst = ms;
  }
  std::printf("qv entry recompute (limits, optimum, 2 cycle times, 4 history cycle times): worst %.2f ms of %d, bound 50 ms\n",
              worst, kRuns);
  return 0;
}
