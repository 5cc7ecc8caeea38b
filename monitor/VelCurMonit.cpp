/*
 * Turns velocity, current and deviation readings of an axis into samples, plots them on three
 * rolling charts and writes the plotted points as CSV. VelCurScalesOf picks the source by
 * EnvSetting.Prt, and the scales it returns then steer VelCurSampleOf, the titles and
 * CVelCurMonit. In the monitor, counter_ is the shared X position, and AddSample rolls a chart
 * against it before adding the point. SetRatio changes just a flag, so InitCharts has to follow it
 * for titles and ranges to match. The chart models are held by pointer and must outlive the
 * monitor.
 */
#include "monitor/VelCurMonit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "chart/ChartModel.h"

namespace tavi {

namespace {

// The pulse-train bit of SUPT.
constexpr uint32_t kSuptPulseTrain = 1u << 10;

constexpr int kDefaultDevEnc = 8000;  // deviation full scale of an old axis that did not report its encoder
constexpr int kPcVersion[4] = {12, 0, 0, 0};

// Messages.
constexpr int kMsgBottom = 318;        // "[%dmsec]"
constexpr int kMsgRatioTitle = 319;    // "定格電流比"
constexpr int kMsgPercent = 143;       // "[%]"
constexpr int kMsgCurTitle2 = 743;     // "電流(定格電流 %d[mA])"
constexpr int kMsgCurTitle = 320;      // "電流(指令値) (定格電流 %d[mA])"
constexpr int kMsgMilliamps = 321;     // "[mA]"
constexpr int kMsgVelTitle = 322;      // "速度"
constexpr int kMsgPulsePerSec = 541;   // "[pulse/s]"
constexpr int kMsgMmPerSec = 138;      // "[mm/s]  "
constexpr int kMsgDevTitle = 464;      // "偏差"
constexpr int kMsgPulse = 465;         // "[pulse]"
constexpr int kMsgCsvWritten = 306, kMsgCsvSystem = 307, kMsgCsvCtlVer = 324, kMsgCsvAxis = 326,
              kMsgCsvRated = 327, kMsgCsvMaxVel = 328, kMsgCsvPcVer = 325, kMsgCsvRecNo = 329, kMsgCsvDev = 466;
constexpr int kMsgColRatio2 = 876, kMsgColRatio = 875, kMsgColCur2 = 744, kMsgColCur = 330;
constexpr int kMsgColVelPulse = 542, kMsgColVel = 331;

// Series of the charts: current Series1 and Series3, velocity, deviation.
constexpr int kSerFirst = 0, kSerSecond = 1;

// The positive of INT32_MIN does not fit in int32_t, so the largest value stands in for it.
int32_t Abs32(int32_t v) { return v == INT32_MIN ? INT32_MAX : std::abs(v); }

// Going through int16_t restores the sign: 0xFFFF gives -1.
int16_t Half(uint32_t w) { return static_cast<int16_t>(static_cast<uint16_t>(w & 0xFFFFu)); }

}  // namespace

// A magnification of 0 or less counts as 1, which keeps the divisor valid. A full scale of 1000 at
// magnification 3 gives 733.3, rounded up to 734.
int32_t VelCurRange(double fullScale, int magnification) {
  if (magnification <= 0) magnification = 1;
  return RoundUpToInt(fullScale / magnification * 2.2);
}

SVelCurScales VelCurScalesModbus(uint32_t mcur, int32_t maxv, int32_t lead, int32_t epls, bool pulseDisplay,
                                 bool hasCnwf) {
  SVelCurScales s;
  s.pulse = pulseDisplay;
  s.threeCharts = true;
  s.secondCur = hasCnwf;
  s.curFull = mcur;
  // A lead of 0 gives a full scale of 0 and leaves out the conversion to pulses. maxv and lead
  // come in hundredths, hence the division by 100.
  if (pulseDisplay)
    s.velFull = lead == 0 ? 0u : uint32_t(TruncToInt(MulDivX1000(maxv / 100.0, lead / 100.0, epls) * 1000));
  else
    s.velFull = uint32_t(RoundUpToInt(maxv / 100.0));
  s.devFull = uint32_t(epls) * 10u;
  return s;
}

SVelCurScales VelCurScalesAscii(int32_t curFull, int32_t maxRpm, double lead, int32_t encPls, bool deviation) {
  SVelCurScales s;
  s.threeCharts = deviation;
  s.curFull = uint32_t(curFull);
  // Revolutions per minute times lead over 60 gives mm/s: 3000 rpm with a 10 mm lead is 500.
  s.velFull = uint32_t(RoundUpToInt(maxRpm * lead / 60));
  s.devFull = encPls != 0 ? uint32_t(encPls) * 10u : uint32_t(kDefaultDevEnc);
  return s;
}

SVelCurScales VelCurScalesOf(int axis) {
  if (EnvSetting.Prt != 1)
    return VelCurScalesAscii(GetCurFullScale(axis), GetMaxRpm(axis), GetAxisLead(axis), GetEncPls(axis),
                             ChkAsciiFwVer7(axis) == 0);
  // Pulse display needs both the pulse-train bit of the controller and the unit flag in
  // EnvSetting.
  const bool pulse = (uint32_t(MapItemLong(axis, mi::SUPT)) & kSuptPulseTrain) && (EnvSetting.Flg0 & kFlg0UnitPulse);
  return VelCurScalesModbus(uint32_t(MapItemLong(axis, mi::MCUR)), MapItemLong(axis, mi::MAXV),
                            MapItemLong(axis, mi::LEAD), MapItemLong(axis, mi::EPLS), pulse,
                            HasMapItem(axis, mi::CNWF_3));
}

// Signs are dropped from the currents and from a velocity in mm/s; a pulse velocity keeps its
// sign, and LeftRange gives it a range below zero. With a rated current of 1000, a reading of 500
// becomes 50 in ratio display.
SVelCurSample VelCurFromModbus(const SVelCurRegs& r, const SVelCurScales& s, bool ratio) {
  double cnow = r.cnow, cnwf = r.cnwf;
  if (ratio) {
    // Without a rated current the ratio is 0 instead of a division by zero.
    cnow = s.curFull == 0 ? 0 : cnow * 100 / s.curFull;
    cnwf = s.curFull == 0 ? 0 : cnwf * 100 / s.curFull;
  }
  cnow = std::fabs(cnow);
  cnwf = std::fabs(cnwf);
  SVelCurSample out;
  out.cur1 = RoundToInt(s.secondCur ? cnwf : cnow);
  out.cur2 = RoundToInt(cnow);
  out.vel = s.pulse ? r.vel : RoundToInt(std::fabs(r.vel / 100.0));
  out.dev = Abs32(r.devi);
  return out;
}

SVelCurSample VelCurFromAscii(int32_t word, int32_t deviation, double lead, const SVelCurScales& s, bool ratio) {
  const int16_t c = Half(uint32_t(word) >> 16), v = Half(uint32_t(word));
  SVelCurSample out;
  // 4096 stands for the full scale: a current half of 2048 gives 50 in ratio display, or 500 with
  // a full scale of 1000. The sign is kept here, unlike in VelCurFromModbus.
  out.cur1 = out.cur2 = RoundToInt(ratio ? c * 100.0 / 4096 : double(s.curFull) * c / 4096);
  // A velocity half of 4096 with a lead of 10 gives 4096 x 50 x 10 / 4096 = 500.
  out.vel = RoundToInt(std::fabs(v * 50 * lead / 4096));
  out.dev = Abs32(deviation);
  return out;
}

SVelCurSample VelCurSampleOf(int axis, const SVelCurScales& s, bool ratio) {
  if (EnvSetting.Prt != 1) return VelCurFromAscii(GetVelCurWord(axis), GetPosDev(axis), GetAxisLead(axis), s, ratio);
  SVelCurRegs r;
  {
    LockGuard g(CsDat(axis));  // the four items of one poll
    r.vel = MapItemLong(axis, s.pulse ? mi::VNWP : mi::VNOW);
    r.cnow = MapItemLong(axis, mi::CNOW);
    r.cnwf = MapItemLong(axis, mi::CNWF);
    r.devi = MapItemLong(axis, mi::DEVI);
  }
  // The conversion works on the copies, so it runs after the lock is released.
  return VelCurFromModbus(r, s, ratio);
}

SVelCurTitles VelCurTitlesOf(const SVelCurScales& s, bool ratio) {
  SVelCurTitles t;
  t.bottom = FormatMsg(MsgText(kMsgBottom), {kVelCurTickMs});
  if (ratio) {
    t.current = MsgText(kMsgRatioTitle);
    t.curAxis = MsgText(kMsgPercent);
    t.curColumn = MsgText(s.secondCur ? kMsgColRatio2 : kMsgColRatio);
  } else {
    // Widened to 64 bits, so that a large unsigned current does not turn negative in the title.
    t.current = FormatMsg(MsgText(s.secondCur ? kMsgCurTitle2 : kMsgCurTitle), {qlonglong(s.curFull)});
    t.curAxis = MsgText(kMsgMilliamps);
    t.curColumn = MsgText(s.secondCur ? kMsgColCur2 : kMsgColCur);
  }
  t.velocity = MsgText(kMsgVelTitle);
  t.velAxis = MsgText(s.pulse ? kMsgPulsePerSec : kMsgMmPerSec);
  t.velColumn = MsgText(s.pulse ? kMsgColVelPulse : kMsgColVel);
  t.deviation = MsgText(kMsgDevTitle);
  t.devAxis = MsgText(kMsgPulse);
  t.devColumn = MsgText(kMsgCsvDev);
  return t;
}

// ---- Charts ---------------------------------------------------------------------------

CVelCurMonit::CVelCurMonit(CChartModel& current, CChartModel& velocity, CChartModel& deviation,
                           const SVelCurScales& scales, bool secondSeries)
    : charts_{&current, &velocity, &deviation}, scales_(scales), second_(secondSeries && scales.secondCur) {
  // Current: Series1 red and 2 pixels wide, Series3 black; velocity blue;
  // deviation green.
  const struct {
    int chart, series;
    ChartColor colour;
    int width;
  } styles[] = {{kCurrent, kSerFirst, kChartRed, 2}, {kCurrent, kSerSecond, kChartBlack, 1},
                {kVelocity, kSerFirst, kChartBlue, 1}, {kDeviation, kSerFirst, 0x008000, 1}};
  // Both current series are made active here; InitCharts switches the second one off again when
  // second_ is false.
  for (const auto& st : styles) {
    SChartSeriesStyle style;
    style.color = st.colour;
    style.penWidth = st.width;
    ChartOf(st.chart).SetSeriesStyle(st.series, style);
    ChartOf(st.chart).SetSeriesActive(st.series, true);
  }
  for (CChartModel* c : charts_) c->SetLabelFormatY(QStringLiteral("###,##0.###"));
}

void CVelCurMonit::LeftRange(Chart c, int m, double* lo, double* hi) const {
  *lo = 0;
  switch (c) {
    // In ratio display the full scale is taken as 300 percent, so magnification 1 gives a top of
    // 660.
    case kCurrent: *hi = VelCurRange(ratio_ ? 300.0 : double(scales_.curFull), m); break;
    case kVelocity:
      *hi = VelCurRange(scales_.velFull, m);
      if (scales_.pulse) *lo = -*hi;
      break;
    default: *hi = VelCurRange(scales_.devFull, m); break;
  }
}

void CVelCurMonit::InitCharts() {
  const SVelCurTitles t = VelCurTitlesOf(scales_, ratio_);
  const QString titles[3] = {t.current, t.velocity, t.deviation};
  const QString lefts[3] = {t.curAxis, t.velAxis, t.devAxis};
  for (int c = 0; c < 3; ++c) {
    CChartModel& chart = ChartOf(c);
    chart.ClearAllSeries();
    chart.SetChartTitle(titles[c]);
    chart.SetAxisTitles(lefts[c], t.bottom, QString(), QString(), QString());
    chart.SetRangeX(0, records_ - 1);
    double lo = 0, hi = 0;
    LeftRange(Chart(c), mag_[c], &lo, &hi);
    chart.SetRangeY(lo, hi);
  }
  ChartOf(kCurrent).SetSeriesActive(kSerSecond, second_);
  // The next sample starts at X = 0 again, in step with the new axis range.
  counter_ = 0;
}

void CVelCurMonit::Roll(CChartModel& chart) {
  const SChartAxisState& b = chart.Axis(kAxisBottom);
  // counter_ is the X of the sample about to be added, so this runs before the counter goes up.
  // With a window of 0 to 99, sample 100 drops the point at 0 and moves the window to 1 to 100.
  if (counter_ <= b.max) return;
  for (int s = 0; s < chart.SeriesCount(); ++s) chart.DropFrontPoints(s, 1);
  chart.SetRangeX(b.min + 1, b.max + 1);
}

void CVelCurMonit::AddSample(const SVelCurSample& s) {
  CChartModel& cur = ChartOf(kCurrent);
  CChartModel& vel = ChartOf(kVelocity);
  Roll(cur);
  Roll(vel);
  cur.AddPoint(kSerFirst, counter_, s.cur1);
  if (second_) cur.AddPoint(kSerSecond, counter_, s.cur2);
  vel.AddPoint(kSerFirst, counter_, s.vel);
  if (scales_.threeCharts) {
    CChartModel& dev = ChartOf(kDeviation);
    Roll(dev);
    dev.AddPoint(kSerFirst, counter_, s.dev);
  }
  ++counter_;
}

bool CVelCurMonit::SetMagnification(Chart c, int value) {
  // A refused value leaves the magnification and the axis as they were.
  if (c < kCurrent || c > kDeviation || value < kVelCurMagMin || value > kVelCurMagMax) return false;
  mag_[c] = value;
  double lo = 0, hi = 0;
  LeftRange(c, value, &lo, &hi);
  ChartOf(c).SetRangeY(lo, hi);
  return true;
}

bool CVelCurMonit::SetRecordCount(int n) {
  if (n < kVelCurRecMin || n > kVelCurRecMax) return false;
  records_ = n;
  for (int c = 0; c < 3; ++c) {
    CChartModel& chart = ChartOf(c);
    // The left edge is kept while the newest sample still fits; otherwise the window is moved to
    // end at that sample. After 250 samples at 100 records the window is 150 to 249: 200 records
    // make it 150 to 349, while 50 records make it 200 to 249 and drop the points before 200.
    const double min = chart.Axis(kAxisBottom).min;
    const double right = std::trunc(n + min - 1);
    if (right < counter_) {
      const double max = counter_ - 1, left = max - n + 1;
      chart.SetRangeX(left, max);
      // The points now left of the window go at once: each series keeps
      // at most n points.
      for (int s = 0; s < chart.SeriesCount(); ++s) {
        const CChartSeries* ser = chart.Series(s);
        if (ser && ser->Count() > 0) chart.DropFrontPoints(s, ser->LowerBoundX(left));
      }
    } else {
      chart.SetRangeX(min, right);
    }
  }
  return true;
}

// ---- CSV ------------------------------------------------------------------------------------

QString CVelCurMonit::CsvText(const SVelCurFileHead& head) const {
  const SVelCurTitles t = VelCurTitlesOf(scales_, ratio_);
  const bool three = scales_.threeCharts;
  QString out;
  const QString eol = QStringLiteral("\r\n");
  out += MsgText(kMsgCsvWritten) + u',' + head.written.toString(QStringLiteral("yyyy/MM/dd")) + u' ' +
         head.written.toString(QStringLiteral("HH:mm:ss")) + eol;
  out += MsgText(kMsgCsvSystem) + u',' + head.modelName + eol;
  out += MsgText(kMsgCsvCtlVer) + QString::asprintf(",%08X", head.cntlrId) + eol;
  out += MsgText(kMsgCsvAxis) + QString::asprintf(",%d", head.axis) + eol;
  out += MsgText(kMsgCsvRated) + QString::asprintf(",%ld", long(int32_t(scales_.curFull))) + eol;
  out += MsgText(kMsgCsvMaxVel) + QString::asprintf(",%ld", long(int32_t(scales_.velFull))) + eol;
  out += MsgText(kMsgCsvPcVer) +
         QString::asprintf(",%d.%d.%d.%d", kPcVersion[0], kPcVersion[1], kPcVersion[2], kPcVersion[3]) + eol + eol;
  out += MsgText(kMsgCsvRecNo) + u',' + t.curColumn + u',' + t.velColumn;
  if (three) out += u',' + t.devColumn;
  out += eol;

  const CChartModel& cur = ChartOf(kCurrent);
  const CChartModel& vel = ChartOf(kVelocity);
  const CChartModel& dev = ChartOf(kDeviation);
  // AddSample fills these series together and Roll takes one point from the front of each, so one
  // index finds the same sample in them. The second current series is not written.
  const int64_t n = cur.GetPointCount(kSerFirst);
  for (int64_t i = 0; i < n; ++i) {
    double x = 0, c = 0, v = 0, d = 0;
    cur.GetPoint(kSerFirst, i, &x, &c);
    vel.GetPoint(kSerFirst, i, &x, &v);
    // Rows are numbered from 0 at the oldest point still held, not by counter_; the X values read
    // are not used.
    out += QString::asprintf("%d,%f,%f", int(i), c, v);
    if (three) {
      dev.GetPoint(kSerFirst, i, &x, &d);
      out += QString::asprintf(",%ld", long(TruncToInt(d)));
    }
    out += eol;
  }
  return out;
}

// The splits are thirds or halves of bottom + top: top 100 and bottom 3100 split at 1066 and 2133.
// A QRect made from two points includes both corners, so neighbouring charts share the row of the
// split.
std::vector<QRect> VelCurPrintRects(int left, int top, int right, int bottom, bool threeCharts) {
  const auto rect = [&](int y0, int y1) { return QRect(QPoint(left, y0), QPoint(right, y1)); };
  if (threeCharts)
    return {rect(top, (bottom + top) / 3), rect((bottom + top) / 3, 2 * (bottom + top) / 3),
            rect(2 * (bottom + top) / 3, bottom)};
  return {rect(top, (bottom + top) / 2), rect((bottom + top) / 2, bottom)};
}

// An inch is 25.4 mm, kept here in whole numbers: 600 dpi and 10 mm give 60000 / 254 = 236. The
// 64-bit product keeps large values from overflowing int.
int PrintMarginPx(int dpi, int mm) { return int(int64_t(dpi) * mm * 10 / 254); }

// Whatever non-zero code WriteFileTextAll returns comes out as -1.
int SaveVelCurCsv(const QString& path, const QString& text) { return WriteFileTextAll(path, text) == 0 ? 0 : -1; }

}  // namespace tavi
