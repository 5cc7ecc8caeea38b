// The gateway data monitor window against the simulated gateway: the wait
// for the clear, sampling, the band read-out after a recording, the
// ten-minute stop, the clear button and the rows of unconnected axes.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include "common/NumUtil.h"
#include "link/ModbusReq.h"
#include "monitor/ui/MonitDatGwForm.h"
#include "chart/CustomChart.h"
#include "tests/valuemonit/ValueMonitRig.h"

namespace tavi::test {
namespace {

class GwWindowTest : public ValueMonitRig<SimLinkFixture> {
 protected:
  void SetUp() override {
    ValueMonitRig::SetUp();
    ax[0] = &AddAxis(0);
    ax[1] = &AddAxis(1);
    gw = &bus.AddGateway(true);
    // The clear's answer is made late on purpose, well within the
    // program's time-out (the fixture's) even on a slow (sanitized,
    // loaded) run.
    StartLink();
    // What the connection does: the identification brings the current
    // block, the option word follows.
    ASSERT_EQ(ModbusReadRegisters(kAxisGw1, 0xFA00, 2, 0), 0);
    ASSERT_EQ(ModbusReadRegisters(kAxisGw1, 0xFA18, 2, 0), 0);
    ASSERT_TRUE(PumpUntil([] { return IsGwDatRcvd() == 1; }, 2000));
    host.SetOpen(PollWin::MonitDatGw);
    pollTimer.start();
  }
  // The cell of an axis's check box, in the grid's pixels.
  QPoint CheckBoxOf(TMonitDatGwForm& f, int axis) {
    const QWidget* g = f.Grid();
    // Row heights are equal: 17 rows over the grid's height.
    const int rowH = (g->height() - 5) / 17;
    return QPoint(g->width() - 20, rowH * (axis + 1) + rowH / 2);
  }
  sim::CSimAxis* ax[2] = {};
  sim::CSimGateway* gw = nullptr;
};

// Start with the clear option plots nothing until the gateway has answered
// the clear; then a sample every 80 ms; after Stop the band placed at
// X = 840 reads the 11th sample for every axis and the sum.
TEST_F(GwWindowTest, ClearSyncRecordingAndTheBand) {
  TMonitDatGwForm form(nullptr);
  form.show();
  CCustomChart& chart = form.Chart();
  EXPECT_EQ(form.Model().CellText(2), QStringLiteral("----"));
  EXPECT_TRUE(form.ClearButton()->isVisibleTo(&form));

  Fault("late station=208 fc=5 ms=500");
  form.ClearSyncBox()->setChecked(true);
  QTest::mouseClick(form.StartButton(), Qt::LeftButton);
  EXPECT_FALSE(form.StartButton()->isEnabled());
  EXPECT_FALSE(form.ClearSyncBox()->isEnabled());
  Run(150);
  for (int s = 0; s < kGwSeries; ++s) EXPECT_EQ(chart.GetPointCount(s), 0) << "nothing before the answer";
  ASSERT_TRUE(PumpUntil([&] { return chart.GetPointCount(kGwSumSeries) > 0; }, 3000));
  EXPECT_EQ(gw->ClearCoilWrites(), 1);

  // Axis 1's servo goes on and off while recording: its current changes.
  ASSERT_EQ(ModbusMakerCommand(1, 9, 1, 0, 0, 0, 1), 0);
  ASSERT_TRUE(PumpUntil([&] { return chart.GetPointCount(kGwSumSeries) >= 8; }, 5000));
  ASSERT_EQ(ModbusMakerCommand(1, 9, 0, 0, 0, 0, 1), 0);
  ASSERT_TRUE(PumpUntil([&] { return chart.GetPointCount(kGwSumSeries) >= 16; }, 5000));
  QTest::mouseClick(form.StopButton(), Qt::LeftButton);
  EXPECT_TRUE(form.StartButton()->isEnabled());
  const int64_t n = chart.GetPointCount(kGwSumSeries);
  Run(200);
  EXPECT_EQ(chart.GetPointCount(kGwSumSeries), n) << "stopped";
  for (int64_t i = 0; i < n; ++i) {
    double x = 0, y = 0;
    chart.GetPoint(kGwSumSeries, i, &x, &y);
    EXPECT_EQ(x, 80.0 * double(i));
  }
  EXPECT_EQ(chart.GetPointCount(2), 0) << "no points for an axis that is not there";

  // The user scrolls back and drags the band with the right button.
  chart.ScrollBarXWidget()->setValue(0);
  QApplication::processEvents();
  const QPoint from(chart.PixelOfX(400), chart.PixelOfY(0.5));
  const QPoint to(chart.PixelOfX(840), chart.PixelOfY(0.5));
  QWidget* canvas = chart.Canvas();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), canvas->mapToGlobal(QPointF(from)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::RightButton,
                   Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &release);
  double start = 0, end = 0;
  chart.GetSelBand(&start, &end);
  ASSERT_EQ(int(start) / 80, 10) << start;
  // The window's timer follows the band: the 11th sample's values.
  auto at11th = [&](int series) {
    double x = 0, y = 0;
    chart.GetPoint(series, 10, &x, &y);
    return GwAmpText(RoundToInt(y * 1000));
  };
  PumpUntil(
      [&] {
        return form.Model().CellText(0) == at11th(0) && form.Model().CellText(1) == at11th(1) &&
               form.SumPanel()->text() == at11th(kGwSumSeries);
      },
      3000);
  for (int s : {0, 1}) EXPECT_EQ(form.Model().CellText(s), at11th(s)) << s;
  EXPECT_EQ(form.SumPanel()->text(), at11th(kGwSumSeries));
}

// An axis that is not connected: grey row, "----", a check box that does
// not change.
TEST_F(GwWindowTest, UnconnectedAxesCannotBeShown) {
  TMonitDatGwForm form(nullptr);
  form.show();
  QApplication::processEvents();
  EXPECT_TRUE(form.Model().Shown(1));
  QTest::mouseClick(form.Grid(), Qt::LeftButton, {}, CheckBoxOf(form, 5));
  EXPECT_FALSE(form.Model().Shown(5));
  EXPECT_FALSE(form.Chart().Series(5)->active);
  QTest::mouseClick(form.Grid(), Qt::LeftButton, {}, CheckBoxOf(form, 1));
  EXPECT_FALSE(form.Model().Shown(1));
  EXPECT_FALSE(form.Chart().Series(1)->active);
  EXPECT_EQ(form.Model().CellText(5), QStringLiteral("----"));
}

// Without bit 0 of the option word the clear button is hidden and the
// window is shorter.
TEST_F(GwWindowTest, ClearButtonOnlyWithOptionBit0) {
  int heights[2] = {};
  for (uint32_t word : {1u, 0u}) {
    gw->SetOptionWord(word);
    ASSERT_EQ(ModbusReadRegisters(kAxisGw1, 0xFA18, 2, 0), 0);
    ASSERT_TRUE(PumpUntil([word] {
      SGwDat d{};
      GetGwDat(&d);
      return d.OptWord == word;
    }, 2000));
    TMonitDatGwForm form(nullptr);
    EXPECT_EQ(form.ClearButton()->isVisibleTo(&form), word == 1);
    heights[word] = form.height();
  }
  EXPECT_LT(heights[0], heights[1]);
}

// After ten minutes (a clock the test moves) the recording stops by
// itself; Start begins again at X = 0.
TEST_F(GwWindowTest, TenMinuteStop) {
  uint32_t now = 1000;
  SGwMonitEnv env = GwMonitLiveEnv();
  env.nowMs = [&now] { return now; };
  TMonitDatGwForm form(nullptr, env);
  form.show();
  QTest::mouseClick(form.StartButton(), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return form.Chart().GetPointCount(kGwSumSeries) >= 3; }, 3000));
  EXPECT_TRUE(form.SampleTimer()->isActive() || form.Model().Running());
  now += 600000;
  ASSERT_TRUE(PumpUntil([&] { return !form.Model().Running(); }, 3000));
  Run(100);
  EXPECT_FALSE(form.SampleTimer()->isActive());
  EXPECT_TRUE(form.StartButton()->isEnabled());
  EXPECT_FALSE(form.StopButton()->isEnabled());
  QTest::mouseClick(form.StartButton(), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return form.Chart().GetPointCount(kGwSumSeries) >= 1; }, 3000));
  double x = -1, y = 0;
  form.Chart().GetPoint(kGwSumSeries, 0, &x, &y);
  EXPECT_EQ(x, 0);
}

}  // namespace
}  // namespace tavi::test
