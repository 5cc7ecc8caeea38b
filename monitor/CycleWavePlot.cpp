/*
 * Converts velocity samples into plot points, derives both axis ranges and builds the left title.
 */
#include "monitor/CycleWavePlot.h"

#include <algorithm>

#include "common/MsgText.h"

namespace tavi {

QString CycleWaveLeftTitle(int unitMmPerS) { return MsgText(322) + MsgText(unitMmPerS ? 194 : 143); }

SCycleWavePlot CalcCycleWavePlot(int unitMmPerS, int32_t refSpeed, int32_t interval, int32_t count,
                                 const int32_t* samples) {
  SCycleWavePlot plot;
  count = std::clamp(count, 0, kCycleWaveMaxSamples);
  plot.leftTitle = CycleWaveLeftTitle(unitMmPerS);
  // Spans count whole intervals, so the last point, at index count - 1, lies one interval before
  // the edge.
  plot.xMax = double(interval) * count / 1000.0;
  const bool drawable = samples && (unitMmPerS || refSpeed != 0);
  if (drawable) {
    plot.points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
      const double v = samples[i];
      // In % mode v / 10 brings the sample to the unit of refSpeed: 250000 against 50000 gives 100
      // x 25000 / 50000 = 50.
      const double y = unitMmPerS ? v / 1000.0 : 100.0 * (v / 10.0) / refSpeed;
      plot.points.push_back({double(interval) * i / 1000.0, y});
    }
  }
  double top = 0;  // the largest Y of the series; 0 when it is empty
  if (!plot.points.empty()) {
    top = plot.points.front().y;
    for (const auto& p : plot.points) top = std::max(top, p.y);
  }
  plot.yMax = 1.2 * top;
  return plot;
}

}  // namespace tavi
