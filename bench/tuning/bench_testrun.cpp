// The test run's analysis of one 30,000-record recording (a 30 s run at
// 1 ms): the plan's start and end, the band and the settling time over the
// velocity plan and the position response, plus the watch's pass over the
// same samples as they arrive in 100 ms ticks. Best of several runs.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/tuning/BenchBest.h"
#include "tuning/testrun/TestRunRules.h"

using namespace tavi;

int main() {
  constexpr int n = 30000;
  std::vector<double> x(n), plan(n), pos(n), vel(n);
  // 10 s standing, a 100 mm move of 2 s, a settling swing, then standing.
  for (int i = 0; i < n; ++i) {
    x[i] = i;
    const double t = (i - 10000) / 1000.0;
    const bool moving = t > 0 && t < 2;
    plan[i] = moving ? 50 * std::sin(M_PI * t / 2) : 0;
    // The position follows 20 ms late and swings into the band.
    const double tl = t - 0.02;
    const double p = tl <= 0 ? 0 : tl >= 2 ? 100 : 50 * (1 - std::cos(M_PI * tl / 2));
    pos[i] = tl > 2 ? 100 - 0.5 * std::exp(-(tl - 2) * 20) * std::cos(40 * (tl - 2)) : std::min(p, 99.5);
    vel[i] = plan[i];
  }
  const STestRunSeries sp{x.data(), plan.data(), n}, ss{x.data(), pos.data(), n};
  STestRunResult r;
  const double analysis = BestMs([&] { r = AnalyzeTestRunSeries(sp, ss, true, 99.99); });
  // The worst case: the position never enters the band, every point is read.
  const double never = BestMs([&] { AnalyzeTestRunSeries(sp, ss, true, 200); });
  const double watch = BestMs([&] {
    STestRunWatch w;
    for (int k = 100; k <= n; k += 100) WatchTestRunSamples(&w, true, 99.99, vel.data(), k, pos.data(), k);
  });
  std::printf("test-run analysis, 30,000 records: %.3f ms (bound 5 ms); settling %.0f ms\n", analysis,
              r.TimeSettle);
  std::printf("test-run analysis, never in band (every record read): %.3f ms (bound 5 ms)\n", never);
  std::printf("test-run watch over the same run in 100-record ticks: %.3f ms in all\n", watch);
  return 0;
}
