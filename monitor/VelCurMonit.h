#pragma once
// The velocity and current monitor without its widgets: the full scales of
// an axis, the conversion of one sample, the three rolling charts (current,
// velocity and, where the controller supplies it, position deviation) and
// the CSV file of the shown samples.
//
// Each chart's bottom axis spans the horizontal record count; once the
// samples pass its right edge the oldest point is dropped and the axis moves
// on by one sample. The charts are models of the chart view, so that the
// rolling can be driven and checked without a window:
//
//   CVelCurMonit m(current, velocity, deviation, scales, secondSeries);
//   m.InitCharts(titles);
//   m.AddSample(VelCurFromModbus(raw, scales, ratio));   // every 100 ms
#include <QDateTime>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace tavi {

class CChartModel;

constexpr int kVelCurTickMs = 100;      // sampling interval
constexpr int kVelCurMaxSamples = 65535; // the monitoring stops itself here
constexpr int kVelCurRecMin = 10, kVelCurRecMax = 1000, kVelCurRecStep = 10, kVelCurRecStart = 100;
constexpr int kVelCurMagMin = 1, kVelCurMagMax = 10;

// Axis top of a chart: ceiling(fullScale / magnification x 2.2).
int32_t VelCurRange(double fullScale, int magnification);

// What an axis supplies and the scales its values are shown on.
struct SVelCurScales {
  bool pulse = false;       // velocity in pulse/s, signed (register controller in pulse-train mode)
  bool threeCharts = false; // the deviation chart is shown
  bool secondCur = false;   // the controller has the feedback current CNWF
  uint32_t curFull = 0;     // rated current, mA
  uint32_t velFull = 0;     // mm/s, or pulse/s in pulse display
  uint32_t devFull = 0;     // pulses
};

// Register controller: rated current MCUR (mA), maximum speed MAXV
// (0.01 mm/s), lead LEAD (0.01 mm), encoder pulses EPLS.
SVelCurScales VelCurScalesModbus(uint32_t mcur, int32_t maxv, int32_t lead, int32_t epls, bool pulseDisplay,
                                 bool hasCnwf);
// Old-protocol controller: current full scale (mA), maximum motor speed
// (rpm), lead (mm), encoder pulses (0 when unknown), deviation supplied.
SVelCurScales VelCurScalesAscii(int32_t curFull, int32_t maxRpm, double lead, int32_t encPls, bool deviation);
// The scales of a connected axis from the data store (protocol in force).
SVelCurScales VelCurScalesOf(int axis);

// One sample as plotted: current of the first current series, of the
// second one, velocity and deviation.
struct SVelCurSample {
  int32_t cur1 = 0;  // feedback current with CNWF, else the command current
  int32_t cur2 = 0;  // the command current when both are shown
  int32_t vel = 0;
  int32_t dev = 0;
};

// Status items of a register controller, read together (pulse display:
// vel is VNWP, else VNOW).
struct SVelCurRegs {
  int32_t vel = 0, cnow = 0, cnwf = 0, devi = 0;
};
SVelCurSample VelCurFromModbus(const SVelCurRegs& r, const SVelCurScales& s, bool ratio);
// Old protocol: the velocity/current word (current in the high half,
// velocity in the low half, both signed), the deviation and the lead (mm).
SVelCurSample VelCurFromAscii(int32_t word, int32_t deviation, double lead, const SVelCurScales& s, bool ratio);
// One sample of a connected axis from the data store.
SVelCurSample VelCurSampleOf(int axis, const SVelCurScales& s, bool ratio);

// Chart and column titles that depend on the display.
struct SVelCurTitles {
  QString current, velocity, deviation;   // chart titles
  QString curAxis, velAxis, devAxis;      // left-axis titles
  QString bottom;                         // "[100msec]"
  QString curColumn, velColumn, devColumn;  // CSV columns
};
SVelCurTitles VelCurTitlesOf(const SVelCurScales& s, bool ratio);

// The values the CSV file's head names.
struct SVelCurFileHead {
  QDateTime written;
  QString modelName;   // display name of the controller model
  uint32_t cntlrId = 0;
  int axis = 0;
};

class CVelCurMonit {
 public:
  enum Chart : int { kCurrent = 0, kVelocity = 1, kDeviation = 2 };

  // The three chart models (current: two series, velocity and deviation:
  // one); secondSeries: the second current series is drawn.
  CVelCurMonit(CChartModel& current, CChartModel& velocity, CChartModel& deviation, const SVelCurScales& scales,
               bool secondSeries);

  const SVelCurScales& Scales() const { return scales_; }
  bool Ratio() const { return ratio_; }
  void SetRatio(bool on) { ratio_ = on; }
  int RecordCount() const { return records_; }
  int Magnification(Chart c) const { return mag_[c]; }
  int Samples() const { return counter_; }

  // Clears the samples and sets titles, series and axes up again.
  void InitCharts();
  // Adds one sample at X = the sample counter, rolling the charts.
  void AddSample(const SVelCurSample& s);
  // A new vertical magnification (1..10) or record count (10..1000); false
  // when the value is refused.
  bool SetMagnification(Chart c, int value);
  bool SetRecordCount(int n);

  // The left-axis range a magnification gives.
  void LeftRange(Chart c, int magnification, double* lo, double* hi) const;

  // The CSV text of the shown samples (lines ended by CR LF).
  QString CsvText(const SVelCurFileHead& head) const;

 private:
  CChartModel& ChartOf(int c) const { return *charts_[c]; }
  void Roll(CChartModel& chart);

  CChartModel* charts_[3];
  SVelCurScales scales_;
  bool second_;
  bool ratio_ = false;
  int records_ = kVelCurRecStart;
  int mag_[3] = {1, 1, 1};
  int counter_ = 0;
};

// The print: the charts one below the other on a portrait page, from the
// margins (device pixels) to the page's last pixel R, B.
std::vector<QRect> VelCurPrintRects(int left, int top, int right, int bottom, bool threeCharts);
// A print margin of mm millimetres in pixels of a device of dpi pixels per
// inch (truncated).
int PrintMarginPx(int dpi, int mm);

// Writes the CSV text in the file code page: 0, or -1 when the file cannot
// be created or written. A file of that name is replaced only by a complete
// one; a failure leaves no partial file.
int SaveVelCurCsv(const QString& path, const QString& text);

}  // namespace tavi
