#pragma once
// What the cycle-time velocity window plots for a velocity profile: the
// points, the axis ranges and the left-axis title, without a window.
#include <QString>

#include <cstdint>
#include <vector>

namespace tavi {

constexpr int kCycleWaveMaxSamples = 30000;

struct SCycleWavePoint {
  double x;  // s
  double y;  // mm/s, or % of the reference speed
};

struct SCycleWavePlot {
  std::vector<SCycleWavePoint> points;
  double xMax = 0;  // X range 0 .. xMax
  double yMax = 0;  // Y range 0 .. yMax (1.2 x the largest Y)
  QString leftTitle;
};

// samples: count velocities in 0.001 mm/s taken interval ms apart (count
// is held to 0..30,000, the caller's array); unitMmPerS: Y in mm/s, else
// in % of refSpeed (0.01 mm/s). In % mode a reference speed of 0 plots
// nothing.
SCycleWavePlot CalcCycleWavePlot(int unitMmPerS, int32_t refSpeed, int32_t interval, int32_t count,
                                 const int32_t* samples);

// Left-axis title: "速度" and "[mm/s]" or "[%]".
QString CycleWaveLeftTitle(int unitMmPerS);

}  // namespace tavi
