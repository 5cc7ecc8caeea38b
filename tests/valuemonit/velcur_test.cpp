// The velocity and current monitor's model: scales, sample conversion, the
// rolling window and its shrink, the CSV file and the print layout.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/MsgText.h"
#include "monitor/VelCurMonit.h"
#include "chart/ChartModel.h"
#include "tests/support/FileSizeLimit.h"

namespace tavi {
namespace {

// The range is the full scale over the magnification, times 2.2, rounded up: 1000 at x3 gives
// 733.3, so 734, and a full scale of 0 gives 0. The 221 row also fixes the order of the
// arithmetic: 1000 x 2.2 is exactly 2200 in doubles, so multiplying before dividing by 10 would
// give 220.
TEST(VelCurTest, AxisRanges) {
  const struct {
    double full;
    int mag;
    int32_t range;
  } cases[] = {{1000, 1, 2200}, {1000, 3, 734}, {300, 1, 660}, {7, 3, 6}, {0, 1, 0},
                 {1000, 10, 221}};  // in floating point 100 x 2.2 lies a hair above 220
  for (const auto& c : cases) EXPECT_EQ(VelCurRange(c.full, c.mag), c.range) << c.full << " x" << c.mag;
}

// Speed and lead come in hundredths, so 50000 is 500 mm/s and a lead of 1000 is 10 mm. The full
// deviation is ten times epls and does not use the lead, which is why the row with lead 0 still
// expects 8000.
TEST(VelCurTest, ScalesOfRegisterControllers) {
  const struct {
    uint32_t mcur;
    int32_t maxv, lead, epls;
    bool pulse;
    uint32_t vel, dev;
  } cases[] = {
      {1000, 50000, 1000, 800, false, 500, 8000},     // 500.00 mm/s
      {1000, 50001, 1000, 800, false, 501, 8000},     // rounded up
      {1000, 50000, 1000, 800, true, 40000, 8000},    // 800 x 500 / 10 pulse/s
      {1000, 30000, 600, 8192, true, 409600, 81920},  // 8192 x 300 / 6
      {1000, 30000, 0, 800, true, 0, 8000},           // no lead: no pulse rate
  };
  for (const auto& c : cases) {
    const SVelCurScales s = VelCurScalesModbus(c.mcur, c.maxv, c.lead, c.epls, c.pulse, true);
    EXPECT_EQ(s.velFull, c.vel) << c.maxv << " " << c.pulse;
    EXPECT_EQ(s.devFull, c.dev);
    EXPECT_EQ(s.curFull, c.mcur);
    EXPECT_TRUE(s.threeCharts);
    EXPECT_EQ(s.pulse, c.pulse);
  }
}

// Full velocity is rpm x lead / 60, so 3000 x 12.5 / 60 = 625. 6.1 has no exact binary value, yet
// its row must still give 305, not a neighbour. The full deviation is ten times the encoder count.
TEST(VelCurTest, ScalesOfOldProtocolControllers) {
  const struct {
    int32_t rpm;
    double lead;
    int32_t enc;
    bool dev;
    uint32_t vel, devFull;
  } cases[] = {
      {3000, 10, 800, true, 500, 8000},
      {3000, 12.5, 1000, true, 625, 10000},
      {4500, 3, 0, false, 225, 8000},  // no encoder count: 8,000
      {3000, 6.1, 800, true, 305, 8000},
  };
  // The third chart depends on the deviation flag here, whereas the register controllers above
  // have it in every row. Neither a pulse speed nor a second current is expected from this
  // protocol.
  for (const auto& c : cases) {
    const SVelCurScales s = VelCurScalesAscii(1200, c.rpm, c.lead, c.enc, c.dev);
    EXPECT_EQ(s.velFull, c.vel) << c.rpm << " " << c.lead;
    EXPECT_EQ(s.devFull, c.devFull);
    EXPECT_EQ(s.threeCharts, c.dev);
    EXPECT_FALSE(s.pulse);
    EXPECT_FALSE(s.secondCur);
  }
}

// The registers are listed as velocity, command current, feedback current, deviation. With a
// second current in the scales, cur1 takes the feedback and cur2 the command; without it both take
// the command, so the 900 in the first row is ignored.
TEST(VelCurTest, RegisterSamples) {
  SVelCurScales mm = VelCurScalesModbus(1000, 50000, 1000, 800, false, false);
  SVelCurScales both = VelCurScalesModbus(1000, 50000, 1000, 800, false, true);
  SVelCurScales pulse = VelCurScalesModbus(1000, 50000, 1000, 800, true, true);
  // A ratio against a rated current of 0 must come out as 0 instead of dividing by zero.
  SVelCurScales noRated = VelCurScalesModbus(0, 50000, 1000, 800, false, true);
  // Rounding works on the value without its sign: -12345 is 123.45 and gives 123, -12350 is 123.5
  // and gives 124. As a ratio, 255 of 1000 is 25.5 percent and gives 26.
  const struct {
    const char* name;
    SVelCurRegs r;
    const SVelCurScales* s;
    bool ratio;
    SVelCurSample want;
  } cases[] = {
      {"mm/s made absolute", {-12345, -800, 900, -7}, &mm, false, {800, 800, 123, 7}},
      {"half a mm/s rounds up", {-12350, 0, 0, 0}, &mm, false, {0, 0, 124, 0}},
      {"feedback current first", {100, 600, -650, 3}, &both, false, {650, 600, 1, 3}},
      {"ratio of the rated current", {0, 500, -255, 0}, &both, true, {26, 50, 0, 0}},
      {"rated current 0", {0, 500, 700, 0}, &noRated, true, {0, 0, 0, 0}},
      {"pulses keep their sign", {-4000, 10, 10, 0}, &pulse, false, {10, 10, -4000, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SVelCurSample got = VelCurFromModbus(c.r, *c.s, c.ratio);
    EXPECT_EQ(got.cur1, c.want.cur1);
    EXPECT_EQ(got.cur2, c.want.cur2);
    EXPECT_EQ(got.vel, c.want.vel);
    EXPECT_EQ(got.dev, c.want.dev);
  }
}

TEST(VelCurTest, OldProtocolSamples) {
  const SVelCurScales s = VelCurScalesAscii(1000, 3000, 10, 800, true);
  // The current sits in the upper 16 bits and the velocity in the lower 16. Each half goes through
  // uint16_t first, because a negative velocity widened with its sign would overwrite the current
  // with ones.
  auto word = [](int16_t cur, int16_t vel) {
    return int32_t(uint32_t(uint16_t(cur)) << 16 | uint16_t(vel));
  };
  // Velocity and deviation lose their sign but the current does not: -1024 of 4096 at 1000 mA is
  // -250. The last row shows that a single count, about 0.24 mA, rounds to 0.
  const struct {
    int32_t word, dev;
    bool ratio;
    int32_t cur, vel, devOut;
  } cases[] = {
      {word(2048, -4096), -12, false, 500, 500, 12},  // 1000 x 2048 / 4096; |-4096 x 50 x 10 / 4096|
      {word(2048, 410), 0, true, 50, 50, 0},          // percent; 50.05 rounds to 50
      {word(-1024, 0), 0, false, -250, 0, 0},         // the current keeps its sign
      {word(1, 1), 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const SVelCurSample got = VelCurFromAscii(c.word, c.dev, 10, s, c.ratio);
    EXPECT_EQ(got.cur1, c.cur) << std::hex << c.word;
    EXPECT_EQ(got.vel, c.vel) << std::hex << c.word;
    EXPECT_EQ(got.dev, c.devOut);
  }
}

// Three chart models as the window has them.
struct Charts {
  // The current chart has two series, for cur1 and cur2; the others have one each.
  Charts() : cur(2), vel(1), dev(1) {}
  CChartModel cur, vel, dev;
  double Min(const CChartModel& c) const { return c.Axis(kAxisBottom).min; }
  double Max(const CChartModel& c) const { return c.Axis(kAxisBottom).max; }
  double FirstX(const CChartModel& c, int s = 0) const {
    // x starts at -1, which is no sample's position, so a point that was never filled in cannot
    // pass for sample 0.
    double x = -1, y = 0;
    c.GetPoint(s, 0, &x, &y);
    return x;
  }
};

// The four values of one sample lie 100 apart, so a value put into the wrong series or CSV column
// shows up at once.
SVelCurSample Sample(int i) {
  SVelCurSample s;
  s.cur1 = 100 + i;
  s.cur2 = 200 + i;
  s.vel = 300 + i;
  s.dev = 400 + i;
  return s;
}

// The charts roll by one sample once the window is full: 100 samples fill
// 0..99, the 101st drops sample 0 and shifts the axis to 1..100.
TEST(VelCurTest, RollingAfterTheWindowIsFull) {
  // The monitor writes into these charts, so they are declared before it and destroyed after it.
  Charts c;
  CVelCurMonit m(c.cur, c.vel, c.dev, VelCurScalesModbus(1000, 50000, 1000, 800, false, true), true);
  // No record count is set here: the window of 100 samples is the default.
  m.InitCharts();
  for (int i = 0; i < 100; ++i) m.AddSample(Sample(i));
  for (const CChartModel* ch : {&c.cur, &c.vel, &c.dev}) {
    EXPECT_EQ(c.Min(*ch), 0);
    EXPECT_EQ(c.Max(*ch), 99);
    EXPECT_EQ(ch->GetPointCount(0), 100);
  }
  m.AddSample(Sample(100));
  for (const CChartModel* ch : {&c.cur, &c.vel, &c.dev}) {
    EXPECT_EQ(c.Min(*ch), 1);
    EXPECT_EQ(c.Max(*ch), 100);
    EXPECT_EQ(ch->GetPointCount(0), 100);
    EXPECT_EQ(c.FirstX(*ch), 1);
  }
  EXPECT_EQ(c.cur.GetPointCount(1), 100) << "the second current series rolls along";
  // A second InitCharts starts over: the sample count, the points and the axis all return to the
  // beginning, so the next sample would be number 0 again.
  m.InitCharts();
  EXPECT_EQ(m.Samples(), 0);
  EXPECT_EQ(c.cur.GetPointCount(0), 0);
  EXPECT_EQ(c.Max(c.cur), 99);
}

// Lowering the record count from 100 to 50 after 300 samples keeps samples
// 250..299 in every chart; raising it again widens the window to the right.
TEST(VelCurTest, ShrinkingTheWindowKeepsTheNewestSamples) {
  Charts c;
  CVelCurMonit m(c.cur, c.vel, c.dev, VelCurScalesModbus(1000, 50000, 1000, 800, false, true), true);
  m.InitCharts();
  for (int i = 0; i < 300; ++i) m.AddSample(Sample(i));
  // The newest sample, 299, stays at the right edge, and the left edge moves to 299 - 49 = 250.
  // Points left of it are dropped from both current series too.
  ASSERT_TRUE(m.SetRecordCount(50));
  for (const CChartModel* ch : {&c.cur, &c.vel, &c.dev}) {
    EXPECT_EQ(c.Min(*ch), 250);
    EXPECT_EQ(c.Max(*ch), 299);
    EXPECT_EQ(ch->GetPointCount(0), 50);
    EXPECT_EQ(c.FirstX(*ch), 250);
  }
  EXPECT_EQ(c.cur.GetPointCount(1), 50);
  // Widening keeps the left edge and moves the right one to 250 + 99 = 349. The dropped samples do
  // not come back, so 50 points remain and sample 300 makes 51.
  ASSERT_TRUE(m.SetRecordCount(100));
  EXPECT_EQ(c.Min(c.vel), 250);
  EXPECT_EQ(c.Max(c.vel), 349);
  m.AddSample(Sample(300));
  EXPECT_EQ(c.vel.GetPointCount(0), 51) << "nothing rolls until the wider window is full";

  // Refused values change nothing.
  for (int n : {0, 9, 1001}) EXPECT_FALSE(m.SetRecordCount(n)) << n;
  for (int mag : {0, 11}) EXPECT_FALSE(m.SetMagnification(CVelCurMonit::kCurrent, mag)) << mag;
  EXPECT_EQ(m.RecordCount(), 100);
  EXPECT_EQ(c.Max(c.vel), 349);
}

// The axis top is VelCurRange of the chart's full scale, which is 300 percent for the ratio
// display: 300 x 2.2 = 660. Pulse speeds keep their sign, so their axis runs equally far below
// zero: 40000 x 2.2 = 88000.
TEST(VelCurTest, MagnificationSetsTheLeftAxis) {
  const SVelCurScales mm = VelCurScalesModbus(1000, 50000, 1000, 800, false, true);
  const SVelCurScales pulse = VelCurScalesModbus(1000, 50000, 1000, 800, true, true);
  const struct {
    const char* name;
    const SVelCurScales* s;
    bool ratio;
    CVelCurMonit::Chart chart;
    int mag;
    double lo, hi;
  } cases[] = {
      {"current x1", &mm, false, CVelCurMonit::kCurrent, 1, 0, 2200},
      {"current x3", &mm, false, CVelCurMonit::kCurrent, 3, 0, 734},
      {"ratio x1", &mm, true, CVelCurMonit::kCurrent, 1, 0, 660},
      {"velocity mm/s", &mm, false, CVelCurMonit::kVelocity, 2, 0, 550},
      {"velocity pulses", &pulse, false, CVelCurMonit::kVelocity, 1, -88000, 88000},
      {"deviation", &mm, false, CVelCurMonit::kDeviation, 1, 0, 17600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Charts ch;
    CVelCurMonit m(ch.cur, ch.vel, ch.dev, *c.s, false);
    m.SetRatio(c.ratio);
    m.InitCharts();
    ASSERT_TRUE(m.SetMagnification(c.chart, c.mag));
    // Indexed by the Chart enum, so this order must match kCurrent, kVelocity, kDeviation.
    const CChartModel* target[] = {&ch.cur, &ch.vel, &ch.dev};
    double lo = 0, hi = 0;
    target[c.chart]->GetRangeY(&lo, &hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
}

TEST(VelCurTest, TitlesFollowTheDisplay) {
  SVelCurScales s = VelCurScalesModbus(1500, 50000, 1000, 800, false, true);
  SVelCurTitles t = VelCurTitlesOf(s, false);
  EXPECT_EQ(t.current, QStringLiteral("電流(定格電流 1500[mA])"));
  EXPECT_EQ(t.bottom, QStringLiteral("[100msec]"));
  EXPECT_EQ(t.curColumn, MsgText(744));
  EXPECT_EQ(t.velAxis, MsgText(138));
  // Only the flags are changed; velFull still holds the mm/s scale, which none of the titles
  // checked here shows.
  s.secondCur = false;
  s.pulse = true;
  t = VelCurTitlesOf(s, false);
  EXPECT_EQ(t.current, QStringLiteral("電流(指令値) (定格電流 1500[mA])"));
  EXPECT_EQ(t.velColumn, QStringLiteral("速度[pulse/s]"));
  // The ratio display replaces the whole current title, so neither the rated current nor the
  // command-value note appears in it.
  t = VelCurTitlesOf(s, true);
  EXPECT_EQ(t.current, MsgText(319));
  EXPECT_EQ(t.curColumn, MsgText(875));
}

// ---- CSV ------------------------------------------------------------------------------------

QByteArray Written(const QString& path) {
  // A missing file and an empty one both read as empty, which ExpectGolden relies on to report a
  // missing golden file.
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The written file equals the golden file byte for byte
// (TAVI_UPDATE_GOLDEN=1 writes the golden file instead).
void ExpectGolden(const QString& path, const char* name) {
  const QString golden = QStringLiteral(TAVI_VALUEMONIT_GOLDEN) + u'/' + QString::fromLatin1(name);
  if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) {
    // QFile::copy does not overwrite, so the old golden file has to go first. The comparison below
    // then still runs, against the fresh copy.
    QFile::remove(golden);
    ASSERT_TRUE(QFile::copy(path, golden));
  }
  const QByteArray want = Written(golden);
  ASSERT_FALSE(want.isEmpty()) << "missing " << golden.toStdString();
  EXPECT_EQ(Written(path), want);
}

SVelCurFileHead Head(int axis) {
  SVelCurFileHead h;
  // A fixed time instead of the clock: the golden files are compared byte for byte, so the head
  // must be the same on every run.
  h.written = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7));
  h.modelName = QStringLiteral("TESTMODEL");
  h.cntlrId = 0xAC000107;
  h.axis = axis;
  return h;
}

// After 300 samples and the record count lowered to 50 the file holds 50
// lines numbered 0..49 (samples 250..299), in CP932 with CR LF line ends.
TEST(VelCurCsvTest, FiftyLinesAfterTheShrink) {
  QTemporaryDir dir;
  Charts c;
  CVelCurMonit m(c.cur, c.vel, c.dev, VelCurScalesModbus(1000, 50000, 1000, 800, false, true), true);
  m.InitCharts();
  for (int i = 0; i < 300; ++i) m.AddSample(Sample(i));
  ASSERT_TRUE(m.SetRecordCount(50));
  const QString path = dir.filePath(QStringLiteral("0.csv"));
  ASSERT_EQ(SaveVelCurCsv(path, m.CsvText(Head(2))), 0);
  ExpectGolden(path, "velcur_three.csv");
}

// An old-protocol controller without the deviation: three columns.
TEST(VelCurCsvTest, TwoChartsWriteThreeColumns) {
  QTemporaryDir dir;
  Charts c;
  CVelCurMonit m(c.cur, c.vel, c.dev, VelCurScalesAscii(1200, 3000, 10, 800, false), false);
  m.SetRatio(true);
  m.InitCharts();
  for (int i = 0; i < 12; ++i) m.AddSample(Sample(i));
  // The samples do carry a deviation, but without a third chart the monitor must not store it.
  EXPECT_EQ(c.dev.GetPointCount(0), 0);
  const QString path = dir.filePath(QStringLiteral("old.csv"));
  ASSERT_EQ(SaveVelCurCsv(path, m.CsvText(Head(0))), 0);
  ExpectGolden(path, "velcur_two.csv");
}

// A file that cannot be written completely leaves the file there as it
// was: never half a file.
TEST(VelCurCsvTest, FailedWriteLeavesNoPartialFile) {
  QTemporaryDir dir;
  Charts c;
  CVelCurMonit m(c.cur, c.vel, c.dev, VelCurScalesModbus(1000, 50000, 1000, 800, false, true), true);
  m.SetRecordCount(1000);
  m.InitCharts();
  for (int i = 0; i < 1000; ++i) m.AddSample(Sample(i));
  const QString text = m.CsvText(Head(1));
  // Each character takes at least one byte in the file, so this length guarantees that the save
  // runs into the 8192-byte limit below.
  ASSERT_GT(text.size(), 20000);

  const QString kept = dir.filePath(QStringLiteral("kept.csv"));
  ASSERT_EQ(SaveVelCurCsv(kept, QStringLiteral("old\r\n")), 0);
  // The results are carried out of the block, so that the checks and file reads below run after
  // the limit object is gone.
  int rc = 0, rcNew = 0;
  {
    test::FileSizeLimit limit(8192);
    ASSERT_TRUE(limit.Ok());
    rc = SaveVelCurCsv(kept, text);
    rcNew = SaveVelCurCsv(dir.filePath(QStringLiteral("new.csv")), text);
  }
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(rcNew, -1);
  EXPECT_EQ(Written(kept), QByteArray("old\r\n"));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.csv"))));
  EXPECT_EQ(SaveVelCurCsv(dir.filePath(QStringLiteral("no/such/folder.csv")), text), -1);
}

// ---- Print layout ---------------------------------------------------------------------------

TEST(VelCurPrintTest, ChartsOneBelowTheOther) {
  // The dividing lines lie at equal parts of top + bottom = 7180: 7180 / 3 gives 2393 and 4786,
  // 7180 / 2 gives 3590. A QRect made from two points includes both corners, so neighbouring
  // charts share the row on the dividing line.
  const struct {
    bool three;
    std::vector<QRect> want;
  } cases[] = {
      {true,
       {QRect(QPoint(100, 120), QPoint(4959, 2393)), QRect(QPoint(100, 2393), QPoint(4959, 4786)),
        QRect(QPoint(100, 4786), QPoint(4959, 7060))}},
      {false, {QRect(QPoint(100, 120), QPoint(4959, 3590)), QRect(QPoint(100, 3590), QPoint(4959, 7060))}},
  };
  for (const auto& c : cases) EXPECT_EQ(VelCurPrintRects(100, 120, 4959, 7060, c.three), c.want) << c.three;
}

// Pixels are dpi x mm / 25.4 with the fraction cut off: 96 x 5 / 25.4 = 18.9 gives 18. The last
// row is exactly 3000 and must not drop to 2999 through floating-point error.
TEST(VelCurPrintTest, MarginsInDevicePixels) {
  const struct {
    int dpi, mm, px;
  } cases[] = {{600, 5, 118}, {96, 5, 18}, {1200, 0, 0}, {300, 254, 3000}};
  for (const auto& c : cases) EXPECT_EQ(PrintMarginPx(c.dpi, c.mm), c.px) << c.dpi << " dpi " << c.mm << " mm";
}

}  // namespace
}  // namespace tavi
