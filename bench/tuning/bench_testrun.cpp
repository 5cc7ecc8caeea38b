// The test run's analysis of one 30,000-record recording (a 30 s run at
// 1 ms): the plan's start and end, the band and the settling time over the
// velocity plan and the position response, plus the watch's pass over the
// same samples as they arrive in 100 ms ticks; and from the end of such a
// recording to the drawn result on the page's chart (analysis, series
// shifted, axes, settling band, label, the chart rendered). Best of
// several runs.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "bench/tuning/BenchBest.h"
#include "record/ui/MonitSrvBuf.h"
#include "tuning/testrun/TestRunRules.h"
#include "tuning/testrun/TestRunView.h"

using namespace tavi;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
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

  // The page's chart (offline engine, 16 series) at the page's size, with
  // series 0..3 holding the recording and series 5 a comparison record of
  // the same length; the series shown as on the page with the velocity
  // radio in maker mode and 8-channel monitoring (velocity response, plan,
  // comparison velocity).
  QWidget panel;
  panel.resize(760, 330);
  CMonitSrvBuf chart(&panel, -1, QStringLiteral("0"));
  chart.SetParentCtrl(&panel);
  const double* ys[4] = {vel.data(), vel.data(), pos.data(), plan.data()};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < n; ++i) chart.AddPoint(s, x[i], ys[s][i]);
  for (int i = 0; i < n; ++i) chart.AddPoint(5, x[i], 0.98 * vel[i]);
  STestRunSeriesIn shown;
  shown.Vel = shown.Maker = shown.FlgCmpr = true;
  shown.ModeMonit = 2;
  const auto rec = TestRunSeriesShown(shown);
  for (int s = 0; s < 5; ++s) chart.SetSeriesActive(s, rec[size_t(s)]);
  chart.SetSeriesActive(5, CmprSeriesShown(shown)[0]);
  double shift = 0;
  const double drawn = BestMs([&] {
    const CChartSeries* p = chart.Series(2);
    const CChartSeries* q = chart.Series(3);
    const STestRunResult rr = AnalyzeTestRunSeries({q->XData(), q->YData(), int(q->Count())},
                                                   {p->XData(), p->YData(), int(p->Count())}, true, 99.99);
    chart.SetInfoLabelText(QStringLiteral("PEND:%1[msec]").arg(rr.LabelMs));
    for (int s = 0; s <= 6; ++s) chart.OffsetSeries(s, -rr.T0, 0);
    shift += rr.T0;
    chart.SetRangeY(-1, 105);
    chart.SetScrollPosY(52);
    chart.SetScrollPosX(0);
    chart.SetSelBandPos(rr.TimePlanRun);
    chart.SetSelBandWidth(rr.TimeSettle);
    chart.ShowSelBand(true);
    const QImage img = chart.ChartImage();
    if (img.isNull()) std::printf("no image\n");
  });
  std::printf("test-run result drawn from a 30,000-record recording: %.3f ms (bound 100 ms)\n", drawn);
  return 0;
}
