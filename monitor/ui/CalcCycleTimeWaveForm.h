#pragma once
// TCalcCycleTimeWaveForm: the velocity-time curve of one of the two
// velocity profiles the position screen computes for an axis (outward or
// return move). It only draws. The position screen creates it when the
// user clicks a velocity-time picture and no window of that axis and
// direction is open, enters it in CalcCycleTimeWaveForm, shows it, and
// calls DspWaveVel again after each recomputation:
//
//   auto*& slot = CalcCycleTimeWaveForm[axis * 2 + direction];
//   if (!slot) slot = new TCalcCycleTimeWaveForm(this, samples, count, interval,
//                                                cycleTime, refSpeed, unit, direction, axis);
//   slot->show();
//
// Closing the window frees it; it also goes with its owner.
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

#include "monitor/CycleWavePlot.h"

namespace tavi {

class CCustomChart;

class TCalcCycleTimeWaveForm : public QWidget {
  Q_OBJECT

 public:
  // samples: the caller's profile of 30,000 entries (0.001 mm/s), copied;
  // interval in ms; refSpeed, the 100 % speed, in 0.01 mm/s; unit non-zero
  // for mm/s, 0 for %; direction 1 outward, 0 return; axis 0..15.
  TCalcCycleTimeWaveForm(QWidget* owner, const int32_t* samples, int32_t count, int32_t interval, double cycleTime,
                         int32_t refSpeed, int32_t unit, int32_t direction, int32_t axis);
  ~TCalcCycleTimeWaveForm() override;

  // Plots a new profile; the cycle time is kept, not shown.
  void DspWaveVel(int32_t unit, double cycleTime, int32_t interval, int32_t count, const int32_t* samples);

  CCustomChart* Chart() const { return chart_.get(); }
  int32_t Direction() const { return direction_; }
  int32_t Axis() const { return axis_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int CreateChart();
  void SetTitles();

  std::unique_ptr<CCustomChart> chart_;
  int32_t direction_;
  int32_t axis_;
  int32_t unit_;
  int32_t refSpeed_;
  double cycleTime_;
  int32_t interval_;
  int32_t count_;
  std::array<int32_t, kCycleWaveMaxSamples> samples_{};
};

// The open windows, by axis x 2 + direction (16 axes x 2).
extern QPointer<TCalcCycleTimeWaveForm> CalcCycleTimeWaveForm[32];

}  // namespace tavi
