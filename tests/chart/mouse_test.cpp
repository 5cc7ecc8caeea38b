#include <gtest/gtest.h>

#include <QScrollBar>

#include <QGuiApplication>

#include "chart/MouseCursor.h"
#include "tests/chart/ChartTestUtil.h"

namespace tavi {
namespace {

using test::ChartWindow;

// The read-out box lies toward the plot's centre from the pointer.
TEST(ChartMouseTest, CrossReadoutFacesThePlotCentre) {
  ChartWindow w(1);  // bottom 0..1000, left -1000..1000
  struct {
    double x, y;
    bool leftOfPointer, abovePointer;
  } const cases[] = {
      {800, -600, true, true},     // right of and below the centre
      {200, 600, false, false},    // left of and above
      {900, 700, true, false},
      {100, -900, false, true},
  };
  bool first = true;
  for (const auto& c : cases) {
    const QPoint p = w.At(c.x, c.y);
    if (first)
      w.Press(Qt::LeftButton, p);
    else
      w.Move(Qt::LeftButton, p);
    first = false;
    const SChartLabelBox& box = w.chart.ReadoutBox();
    ASSERT_TRUE(box.visible);
    const int px = w.chart.PixelOfX(w.chart.CrossV().x0), py = w.chart.PixelOfY(w.chart.CrossH().y0);
    if (c.leftOfPointer)
      EXPECT_EQ(box.left + box.width, px - 8) << c.x;
    else
      EXPECT_EQ(box.left, px + 10) << c.x;
    if (c.abovePointer)
      EXPECT_EQ(box.top + box.height, py - 8) << c.y;
    else
      EXPECT_EQ(box.top, py + 10) << c.y;
    EXPECT_EQ(box.labelLeft, box.left + 4);
    EXPECT_NEAR(w.chart.CrossV().x0, c.x, 4);  // the value under the pixel
    EXPECT_EQ(w.chart.CrossH().x0, 0);
    EXPECT_EQ(w.chart.CrossH().x1, 1000);
  }
  EXPECT_TRUE(IsMouseCursorHidden());
  EXPECT_TRUE(w.chart.CrossV().active && w.chart.CrossH().active);

  // Outside the plot the cross stays where it was.
  const double kept = w.chart.CrossV().x0;
  w.Move(Qt::LeftButton, QPoint(2, 2));
  EXPECT_EQ(w.chart.CrossV().x0, kept);

  w.Release(Qt::LeftButton, QPoint(2, 2));
  EXPECT_FALSE(IsMouseCursorHidden());
  EXPECT_FALSE(w.chart.CrossV().active || w.chart.CrossH().active);
  EXPECT_FALSE(w.chart.ReadoutBox().visible);
}

TEST(ChartMouseTest, LeftPressOutsideHidesTheCrossButNotThePointer) {
  ChartWindow w(1);
  w.Press(Qt::LeftButton, w.At(500, 0));
  ASSERT_TRUE(w.chart.CrossV().active);
  w.Press(Qt::LeftButton, QPoint(1, 1));  // a second press, outside, while the cross shows
  EXPECT_FALSE(w.chart.CrossV().active || w.chart.CrossH().active);
  w.Release(Qt::LeftButton, QPoint(1, 1));
  ShowMouseCursor();

  ChartWindow fresh(1);
  fresh.Press(Qt::LeftButton, QPoint(1, 1));
  EXPECT_FALSE(IsMouseCursorHidden());
  EXPECT_FALSE(fresh.chart.ReadoutBox().visible);
  fresh.Release(Qt::LeftButton, QPoint(1, 1));
  EXPECT_FALSE(IsMouseCursorHidden());
  EXPECT_FALSE(fresh.chart.ReadoutBox().visible);
}

// A right-button drag moves the band; it is held inside the bottom range at
// both ends, and its start changes only on release.
TEST(ChartMouseTest, BandDragIsHeldAtBothEnds) {
  ChartWindow w(1);
  w.chart.SetSelBandWidth(100);
  w.chart.ShowSelBand(true);
  w.Press(Qt::RightButton, w.At(500, 0));
  EXPECT_TRUE(w.chart.IsBandDragging());
  EXPECT_TRUE(w.chart.IsMouseCaptured());
  EXPECT_NEAR(w.chart.Band().x0, 500, 4);
  EXPECT_EQ(w.chart.Band().y0, -1000);
  EXPECT_EQ(w.chart.Band().y1, 1000);

  struct {
    QPoint pixel;
    double x0;
  } const moves[] = {
      {QPoint(630, 200), 900},   // past the right end: the right edge stays on the maximum
      {QPoint(-50, 200), 0},     // past the left end: the left edge stays on the minimum
      {w.At(950, 0), 900},
  };
  for (const auto& m : moves) {
    w.Move(Qt::RightButton, m.pixel);
    EXPECT_EQ(w.chart.Band().x0, m.x0) << m.pixel.x();
    EXPECT_EQ(w.chart.Band().x1, m.x0 + 100) << m.pixel.x();
    double start, end;
    w.chart.GetSelBand(&start, &end);
    EXPECT_EQ(start, 0) << "the start is the band's place before the drag";
  }
  w.Release(Qt::RightButton, w.At(950, 0));
  EXPECT_FALSE(w.chart.IsBandDragging());
  EXPECT_FALSE(w.chart.IsMouseCaptured());
  double start, end;
  w.chart.GetSelBand(&start, &end);
  EXPECT_EQ(start, 900);
  EXPECT_EQ(end, 1000);

  // A press near the right end puts the band's right edge on the maximum.
  w.Press(Qt::RightButton, w.At(980, 0));
  EXPECT_EQ(w.chart.Band().x1, 1000);
  w.Release(Qt::RightButton, w.At(980, 0));
}

TEST(ChartMouseTest, NoBandDragWhenNotAllowedOrOtherButtons) {
  ChartWindow w(1);
  w.chart.SetSelBandWidth(100);
  w.chart.EnableSelBandDrag(false);
  w.Press(Qt::RightButton, w.At(500, 0));
  EXPECT_FALSE(w.chart.IsBandDragging());
  EXPECT_FALSE(w.chart.IsMouseCaptured());
  EXPECT_EQ(w.chart.Band().x0, 0);
  w.Release(Qt::RightButton, w.At(500, 0));
  w.Press(Qt::MiddleButton, w.At(500, 0));
  EXPECT_FALSE(w.chart.CrossV().active);
  EXPECT_FALSE(IsMouseCursorHidden());
  w.Release(Qt::MiddleButton, w.At(500, 0));
}

// Following the newest data while the cross is held: the cross's vertical
// line moves to the value under the pointer, its horizontal line spans the
// new bottom range.
TEST(ChartMouseTest, FollowingTheNewestDataMovesAShownCross) {
  ChartWindow w(1);
  w.chart.SetScrollParamsX(0, 0, 100000);
  const QPoint p = w.At(250, 100);
  w.Press(Qt::LeftButton, p);
  for (int i = 0; i <= 40; ++i) w.chart.AddPoint(0, i * 100, 0);
  w.chart.FollowLatestX();
  EXPECT_EQ(w.chart.Axis(kAxisBottom).min, 3000);
  EXPECT_NEAR(w.chart.CrossV().x0, 3250, 4);
  EXPECT_EQ(w.chart.CrossH().x0, 3000);
  EXPECT_EQ(w.chart.CrossH().x1, 4000);
  w.Release(Qt::LeftButton, p);
}

TEST(ChartMouseTest, DoubleClickGoesToTheOwner) {
  ChartWindow w(1);
  int clicks = 0;
  w.chart.SetDblClickHandler([&] { ++clicks; });
  w.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, w.At(500, 0));
  w.Release(Qt::LeftButton, w.At(500, 0));
  EXPECT_EQ(clicks, 1);
}

TEST(ChartMouseTest, ScrollBarsFollowTheViewAndRefuseMovesPastTheLimits) {
  ChartWindow w(1);
  w.chart.AddPoint(0, 0, -9e14);
  w.chart.AddPoint(0, 1, 9e14);
  w.chart.UpdateScrollRangeY();
  w.chart.SetScrollPosY(0);
  w.chart.SetRangeY(-2e14, 2e14);
  QScrollBar* bar = w.chart.ScrollBarYWidget();
  EXPECT_EQ(bar->minimum(), w.chart.ScrollBarY().min);
  EXPECT_EQ(bar->maximum(), w.chart.ScrollBarY().max);
  const int before = bar->value();
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(bar->value(), before);
  EXPECT_EQ(w.chart.Axis(kAxisLeft).max, 2e14);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_GT(bar->value(), before);
  EXPECT_EQ(w.chart.ScrollBarY().pos, bar->value());

  w.chart.SetScrollParamsX(0, 0, 5000);
  w.chart.ScrollBarXWidget()->setValue(1200);  // the user drags the bar
  EXPECT_EQ(w.chart.Axis(kAxisBottom).min, 1200);
  EXPECT_EQ(w.chart.Axis(kAxisBottom).max, 2200);

  EXPECT_TRUE(w.chart.IsScrollBarYVisible());
  w.chart.ShowScrollBars(false);
  EXPECT_FALSE(w.chart.IsScrollBarYVisible());
  EXPECT_FALSE(w.chart.ScrollBarXWidget()->isVisibleTo(&w.host));
}

TEST(MouseCursor, HideAndShowDoNotStack) {
  HideMouseCursor();
  HideMouseCursor();
  EXPECT_TRUE(IsMouseCursorHidden());
  ShowMouseCursor();
  EXPECT_FALSE(IsMouseCursorHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tavi
