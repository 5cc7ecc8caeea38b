#pragma once
// The gateway data monitor without its widgets: the drive-source currents
// that the gateway unit measures for the 16 axes behind it, their sum and
// the largest sum, sampled every 80 ms into a chart of 17 series, and the
// texts of the grid cells and the two panels.
//
// The main window's polling keeps the gateway block current while the
// window is open; this model only reads it. A recording ends by Stop or
// after ten minutes; a Start with the clear-sync option first asks the
// gateway to clear its largest sum and samples nothing until the gateway
// has answered. After a recording the selection band can be dragged over
// the chart; FollowBand shows every axis's current and the sum at the band.
//
//   CGwMonit m(chart, GwMonitLiveEnv());
//   m.Create();                 // texts "----", chart set up
//   m.Start(clearSync);         // Timer1 on
//   if (!m.Tick()) timer1->stop();   // every 80 ms
//   m.FollowBand();             // every 10 ms while stopped
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "data/AxisData.h"

namespace tavi {

class CChartModel;

constexpr int kGwAxes = 16;
constexpr int kGwSumSeries = 16;        // series of the sum; 0..15 the axes
constexpr int kGwSeries = 17;
constexpr int kGwSampleMs = 80;         // sampling interval and X step
constexpr uint32_t kGwRecordMs = 600000;  // a recording stops after ten minutes

// What the model reads and sends; GwMonitLiveEnv() gives the program's.
struct SGwMonitEnv {
  std::function<uint32_t()> nowMs;          // millisecond clock
  std::function<int()> lastAxis;            // highest axis number of the settings
  std::function<bool(int axis)> axisCnct;
  std::function<void(SGwDat*)> readBlock;   // the gateway block as last received
  std::function<bool()> coilAck;            // the gateway has answered the clear
  std::function<void(bool)> setCoilAck;
  // Queues the write of the clear coil; 0 when queued.
  std::function<int()> writeClearCoil;
};
SGwMonitEnv GwMonitLiveEnv();

// Changed-text bits of TakeChanged: bit i the cell of axis i, then the two
// panels.
constexpr uint32_t kGwChangedSum = 1u << 16;
constexpr uint32_t kGwChangedMax = 1u << 17;

// The text of a milliampere value in amperes with three decimals.
QString GwAmpText(int32_t milliamps);
// What a cell or panel shows without a value.
QString GwNoValueText();

class CGwMonit {
 public:
  CGwMonit(CChartModel& chart, SGwMonitEnv env);

  // Chart set-up, shown flags from the connected axes, and one drawing
  // without data (every value "----").
  void Create();

  // A new recording from X = 0; with clearSync the gateway's largest sum is
  // cleared first and sampling waits for its answer.
  void Start(bool clearSync);
  void Stop();
  bool Running() const { return running_; }
  // Timer1 tick: samples once (or goes on waiting for the clear); false
  // once the recording has stopped (Stop or the ten-minute limit).
  bool Tick();
  // Timer2 tick while stopped: when the band has moved, the cells and the
  // sum follow it. True when it redrew.
  bool FollowBand();
  // The clear button: the gateway clears its largest sum. It is offered
  // only when bit 0 of the gateway's option word says the gateway can.
  int ClearMax();
  bool CanClearMax() const;

  // Check boxes: an axis can be shown or hidden while it is connected and
  // within the highest axis.
  bool Selectable(int axis) const;
  bool Shown(int axis) const { return axis >= 0 && axis < kGwAxes && shown_[axis]; }
  void ToggleShown(int axis);
  void ShowAll();
  void HideAll();

  // Texts of the grid's value cells and of the two panels.
  const QString& CellText(int axis) const { return cells_[axis < 0 || axis >= kGwAxes ? 0 : axis]; }
  const QString& SumText() const { return sumText_; }
  const QString& MaxText() const { return maxText_; }
  // The texts that changed since the last call (kGwChanged... bits).
  uint32_t TakeChanged();

  int SampleCount() const { return count_; }
  // Series s's value in mA at the band's start (X / 80 is the sample); none
  // while the series has no point.
  std::optional<int32_t> ValueAtBand(int series) const;

 private:
  void SetupChart();
  void SampleStep();
  void RefreshCell(int axis);
  void SetCell(int axis, const QString& text);
  void SetSum(const QString& text);
  void ApplyShown(int axis);

  CChartModel& chart_;
  SGwMonitEnv env_;
  std::optional<int32_t> last_[kGwAxes + 2];  // shown values: axes, the sum at the band, the largest sum
  bool restart_ = false;
  bool noData_ = true;
  bool running_ = false;
  bool clearSync_ = false;
  int count_ = 0;
  int32_t bandKey_ = INT32_MIN;
  uint32_t startMs_ = 0;
  bool shown_[kGwAxes] = {};
  QString cells_[kGwAxes];
  QString sumText_, maxText_;
  uint32_t changed_ = 0;
};

}  // namespace tavi
