// Test-run recordings: saved in both formats without the comparison
// channels (which come back on every way out), the CSV golden file, opened
// again as comparison data, records without comparison items, and the
// comparison file's label.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "chart/ChartModel.h"
#include "tests/srvbuf/SrvBufTestUtil.h"
#include "tuning/testrun/TestRunRecord.h"

namespace tavi {
namespace {

QString Fixture(const char* name) {
  return QStringLiteral(TAVI_TUNING_FIXTURES "/") + QString::fromUtf8(name);
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TestRunRecord, SavedWithoutTheComparisonChannelsInBothFormats) {
  test::Engine engine(-1, Fixture("testrun_recording.bsmks"));
  ASSERT_EQ(engine->LoadBinary(Fixture("testrun_recording.bsmks")), 0);
  ASSERT_EQ(engine->GetChannelItem(5), 5);
  ASSERT_EQ(engine->GetChannelItem(6), 7);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("run1.dat"));
  ASSERT_EQ(SaveTestRunRecording(*engine.core, name, true, true, 0), 0);
  // The comparison slots carry their items again.
  EXPECT_EQ(engine->GetChannelItem(5), 5);
  EXPECT_EQ(engine->GetChannelItem(6), 7);
  // The CSV is the golden file.
  EXPECT_EQ(Bytes(dir.filePath(QStringLiteral("run1.csv"))), Bytes(Fixture("testrun_recording.csv")));
  // The binary holds the five recorded channels alone and opens as comparison data.
  test::Engine back(-1, dir.filePath(QStringLiteral("run1.bsmks")));
  ASSERT_EQ(back->LoadBinary(dir.filePath(QStringLiteral("run1.bsmks"))), 0);
  const int items[8] = {5, 7, 2, 3, 6, 0, 0, 0};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(back->GetChannelItem(c), items[c]) << c;
  }
  STestRunCmpr cmpr;
  ASSERT_EQ(LoadTestRunCmpr(dir.filePath(QStringLiteral("run1.bsmks")), &cmpr), 0);
  EXPECT_TRUE(cmpr.HasVel);
  EXPECT_TRUE(cmpr.HasCur);
  EXPECT_EQ(cmpr.Cycle, 1);
  ASSERT_EQ(cmpr.Vel.size(), 6u);
  // 2458 of the top speed (LEAD 10 mm x MSPD 1000 / 245,760) is 100 mm/s; 350 mA of 1000 is 35 %.
  EXPECT_NEAR(cmpr.Vel[2], 100.0, 0.05);
  EXPECT_NEAR(cmpr.Cur[2], 35.0, 1e-9);

  // Drawn as series 5 and 6.
  CChartModel chart(16);
  PlotTestRunCmpr(chart, cmpr, 10, 0);
  ASSERT_EQ(chart.GetPointCount(5), 6);
  double x = 0, y = 0;
  ASSERT_EQ(chart.GetPoint(5, 2, &x, &y), 0);
  EXPECT_DOUBLE_EQ(x, 12);
}

TEST(TestRunRecord, FailedSaveAndRecordsWithoutComparisonItems) {
  test::Engine engine(-1, Fixture("testrun_recording.bsmks"));
  ASSERT_EQ(engine->LoadBinary(Fixture("testrun_recording.bsmks")), 0);
  EXPECT_EQ(SaveTestRunRecording(*engine.core, QStringLiteral("/nonexistent-dir/run"), true, false, 0),
            kTrErrSaveRecord);
  EXPECT_EQ(engine->GetChannelItem(5), 5);
  EXPECT_EQ(engine->GetChannelItem(6), 7);

  STestRunCmpr cmpr;
  cmpr.Cycle = 99;
  EXPECT_EQ(LoadTestRunCmpr(QStringLiteral(TAVI_SRVBUF_FIXTURES "/two_channels.bsmks"), &cmpr),
            kTrCnfNoCmprData);
  EXPECT_EQ(LoadTestRunCmpr(QStringLiteral("/nonexistent.bsmks"), &cmpr), kTrErrOpenRecord);
  EXPECT_EQ(cmpr.Cycle, 99);  // nothing taken
}

TEST(TestRunRecord, LabelCutToTheRoom) {
  struct Case {
    const char* text;
    int width, room, widthW;
    const char* expected;
  };
  const Case cases[] = {
      {"abc.bsmks", 90, 100, 10, "abc.bsmks"},
      {"abcdefghij.bsmks", 160, 100, 10, "abcdefghij..."},
      {"abcdefghij.bsmks", 160, 95, 10, "abcdefghi..."},
      {"試運転abc", 90, 50, 10, "試運..."},  // full-width characters take two columns
      {"ｼｽﾃﾑabc", 70, 50, 10, "ｼｽﾃﾑa..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CutCmprLabel(QString::fromUtf8(c.text), c.width, c.room, c.widthW),
              QString::fromUtf8(c.expected))
        << c.text;
}

}  // namespace
}  // namespace tavi
