#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "chart/ChartModel.h"
#include "chart/ChartRender.h"

namespace tavi {
namespace {

const QSize kSize(320, 200);

QFont TestFont() {
  QFont f(QStringLiteral("Noto Sans CJK JP"));
  f.setPixelSize(11);
  return f;
}

// The chart as the screen shows it: series layer, then the overlay.
QImage Render(CChartModel& chart) {
  chart.SetChartFont(TestFont());
  chart.SetViewSize(kSize);
  QImage image;
  RenderChartImage(chart, chart.Layout(), &image);
  QPainter p(&image);
  DrawChartOverlay(p, chart, chart.Layout(), true);
  return image;
}

// Pixels whose channels differ by more than 48 from the golden picture:
// at most 0.3 % (text may be drawn a shade differently).
void ExpectGolden(const QImage& image, const char* name) {
  const QString path = QStringLiteral(TAVI_CHART_GOLDEN) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
  if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) {
    QDir().mkpath(QStringLiteral(TAVI_CHART_GOLDEN));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
  }
  const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
  ASSERT_EQ(golden.size(), image.size());
  const QImage got = image.convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x) {
      const QRgb a = got.pixel(x, y), b = golden.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 || std::abs(qBlue(a) - qBlue(b)) > 48)
        ++differing;
    }
  EXPECT_LE(differing, got.width() * got.height() * 3 / 1000) << name;
}

int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

SChartSeriesStyle Style(ChartColor colour, uint8_t pen, int width) {
  SChartSeriesStyle s;
  s.color = colour;
  s.penStyle = pen;
  s.penWidth = width;
  return s;
}

TEST(ChartRenderTest, SolidAndDottedSeries) {
  CChartModel chart(2);
  chart.SetRangeY(-1.2, 1.2);
  chart.SetDecimalsY(1);
  chart.SetRangeX(0, 1000);
  for (int i = 0; i < 2; ++i) chart.SetSeriesActive(i, true);
  chart.SetSeriesStyle(0, Style(kChartRed, kPenSolid, 1));
  chart.SetSeriesStyle(1, Style(kChartBlue, kPenDot, 2));
  for (int i = 0; i < 20000; ++i) chart.AddPoint(0, i * 0.05, std::sin(i * 0.05 / 80) + 0.1 * std::sin(i * 0.7));
  for (int i = 0; i <= 40; ++i) chart.AddPoint(1, i * 25, 0.8 * std::cos(i * 25 / 120.0));
  const QImage image = Render(chart);
  ExpectGolden(image, "solid_dotted");
  const QRect plot = chart.Layout().plot;
  EXPECT_GT(CountColour(image, plot, qRgb(255, 0, 0)), plot.width());  // a dense band of red
  EXPECT_GT(CountColour(image, plot, qRgb(0, 0, 255)), plot.width() / 2);
}

// Bands of columns drawn side by side give the picture drawn in one go:
// dense and sparse series, 1 and 2 pixels wide, solid and dotted, steep and
// flat lines across the band edges.
TEST(ChartRenderTest, BandsDrawTheSamePicture) {
  CChartModel chart(4);
  chart.SetRangeY(-1.5, 1.5);
  const struct {
    ChartColor colour;
    uint8_t pen;
    int width;
    int points;
    double step;
  } series[] = {{kChartRed, kPenSolid, 2, 30000, 0.04}, {kChartBlue, kPenDot, 1, 37, 27.7},
                {0x008000, kPenDot, 2, 301, 3.3}, {kChartBlack, kPenSolid, 1, 13, 83.3}};
  for (int i = 0; i < 4; ++i) {
    chart.SetSeriesActive(i, true);
    chart.SetSeriesStyle(i, Style(series[i].colour, series[i].pen, series[i].width));
    for (int k = 0; k < series[i].points; ++k) {
      const double x = k * series[i].step;
      chart.AddPoint(i, x, std::sin(x / (40.0 + 30 * i)) * (i % 2 ? 1.4 : 1.0) + (k % 2 ? 0.05 : -0.05) * i);
    }
  }
  chart.SetViewSize(QSize(333, 211));
  QImage one, many;
  RenderChartImage(chart, chart.Layout(), &one, 1);
  for (int bands : {2, 3, 8, 40}) {
    RenderChartImage(chart, chart.Layout(), &many, bands);
    EXPECT_EQ(one, many) << bands << " bands";
  }
}

// The chart as the chart benchmark draws it (8 series of 60,000 points,
// 1000 x 600): the picture on the band threads equals the one drawn on one
// band, to the plot's right edge.
TEST(ChartRenderTest, ThreadedPictureIsTheOneBandPicture) {
  constexpr int kSeries = 8;
  constexpr int64_t kPoints = 60000;
  const ChartColor colours[kSeries] = {0x0000FF, 0xFF0000, 0xFF00FF, 0x008000, 0x0080FF, 0x808000, 0x800080, 0x404040};
  CChartModel chart(kSeries);
  chart.SetRangeY(-1000, 1000);
  chart.SetViewSize(QSize(1000, 600));
  for (int s = 0; s < kSeries; ++s) {
    chart.SetSeriesStyle(s, Style(colours[s], kPenSolid, 1));
    chart.SetSeriesActive(s, true);
    for (int64_t i = 0; i < kPoints; ++i) {
      const double t = double(i);
      chart.AddPoint(s, t,
                     300 * std::sin(t * 2e-5 * (1 + 0.2 * s) + s) + 40 * std::sin(t * 0.013 + s) +
                         15 * std::sin(t * 0.9) - 400 + 110 * s);
    }
  }
  // The whole range, 10 % and about 1,000 points in the middle; each also a
  // hair wider, as the benchmark's redraws alternate.
  const double whole = double(kPoints - 1);
  for (double width : {whole, whole + 1e-9, 0.1 * whole, 0.1 * whole + 1e-9, 1000.0}) {
    const double x0 = width < kPoints - 1 ? (kPoints - width) / 2 : 0;
    chart.SetRangeX(x0, x0 + width);
    QImage one, threaded;
    RenderChartImage(chart, chart.Layout(), &one, 1);
    for (int bands : {0, 8}) {
      RenderChartImage(chart, chart.Layout(), &threaded, bands);
      ASSERT_EQ(one.size(), threaded.size());
      int differing = 0, firstColumn = -1;
      for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
          if (one.pixel(x, y) != threaded.pixel(x, y)) {
            ++differing;
            if (firstColumn < 0 || x < firstColumn) firstColumn = x;
          }
      EXPECT_EQ(differing, 0) << "width " << width << ", " << bands << " bands, from column " << firstColumn
                              << " (plot right edge " << chart.Layout().plot.right() << ")";
    }
  }
}

TEST(ChartRenderTest, ZeroWidthBandAndMarker) {
  CChartModel chart(1);
  chart.SetSelBandPos(300);
  chart.SetSelBandWidth(0);
  chart.ShowSelBand(true);
  chart.ShowMarkerLine(true);
  chart.SetMarkerLineX(700);
  const QImage image = Render(chart);
  ExpectGolden(image, "band_marker");
  const QRect plot = chart.Layout().plot;
  const int band = chart.PixelOfX(300), marker = chart.PixelOfX(700);
  const QRect bandColumn(band - 1, plot.top() + 5, 3, plot.height() - 10);
  EXPECT_GE(CountColour(image, bandColumn, qRgb(255, 0, 0)), plot.height() - 10);  // a red line though 0 wide
  const QRect markerColumns(marker - 2, plot.top() + 5, 5, plot.height() - 10);
  EXPECT_GE(CountColour(image, markerColumns, qRgb(0, 0, 255)), 2 * (plot.height() - 10));  // 2 pixels wide
}

TEST(ChartRenderTest, CrossWithItsReadout) {
  CChartModel chart(1);
  chart.SetDecimalsX(1);
  chart.SetDecimalsY(2);
  chart.SetChartFont(TestFont());
  chart.SetViewSize(kSize);
  chart.OnChartMouseDown(Qt::LeftButton, chart.PixelOfX(650), chart.PixelOfY(-300));
  const QImage image = Render(chart);
  chart.OnChartMouseUp(Qt::LeftButton, 0, 0);
  ExpectGolden(image, "cross");
}

TEST(ChartRenderTest, OnePointAndEmptyRanges) {
  struct {
    const char* name;
    double x, y;
    double xMin, xMax, yMin, yMax;
  } const cases[] = {
      {"one_point", 500, 250, 0, 1000, -1000, 1000},
      {"empty_range", 0, 0, 0, 0, 0, 0},  // minimum = maximum on both axes
  };
  for (const auto& c : cases) {
    CChartModel chart(1);
    chart.SetSeriesActive(0, true);
    chart.SetSeriesStyle(0, Style(kChartRed, kPenSolid, 2));
    chart.AddPoint(0, c.x, c.y);
    chart.SetRangeX(c.xMin, c.xMax);
    chart.SetRangeY(c.yMin, c.yMax);
    chart.ShowSelBand(true);
    chart.ShowMarkerLine(true);
    const QImage image = Render(chart);
    ExpectGolden(image, c.name);
    EXPECT_GE(CountColour(image, chart.Layout().plot.adjusted(-1, -1, 1, 1), qRgb(255, 0, 0)), 1) << c.name;
  }
}

// A chart title takes one line above the plot, on screen and on paper alike;
// without one the plot keeps its place.
TEST(ChartRenderTest, TitleAbovePlot) {
  CChartModel chart(1);
  const QImage plain = Render(chart);
  const QRect before = chart.Layout().plot;
  EXPECT_TRUE(chart.Layout().title.isNull());

  chart.SetChartTitle(QStringLiteral("Current (rated 1000 mA)"));
  const QImage titled = Render(chart);
  const SChartLayout& L = chart.Layout();
  ASSERT_FALSE(L.title.isNull());
  EXPECT_LE(L.title.bottom(), L.plot.top());
  EXPECT_GE(L.plot.top() - before.top(), L.title.height());
  const QRect band(kSize.width() / 4, L.title.top(), kSize.width() / 2, L.title.height());  // clear of the axis labels
  EXPECT_EQ(CountColour(plain, band, qRgb(0, 0, 0)), 0);
  EXPECT_GT(CountColour(titled, band, qRgb(0, 0, 0)), 20);  // the text

  QImage paper(kSize, QImage::Format_RGB32);
  paper.fill(Qt::white);
  {
    QPainter p(&paper);
    PaintChartVector(p, chart, paper.rect(), 0);
  }
  EXPECT_GT(CountColour(paper, band, qRgb(0, 0, 0)), 20);

  chart.SetChartTitle(QString());
  EXPECT_EQ(chart.Layout().plot, before);
}

}  // namespace
}  // namespace tavi

namespace tavi {
namespace {

// A legend above or below the plot stays within the chart's width: its
// entries go on as many rows as they need, and a title longer than the
// whole width is cut short with an ellipsis; beside the plot it takes at
// most half the width.
TEST(ChartLegendTest, EntriesStayWithinTheChartsWidth) {
  struct Case {
    int align;
    int width;
    int series;
    int titleChars;
    int rows;  // 1: one row of entries, 2: more than one, 0: a column
  };
  const Case cases[] = {
      {2, 480, 2, 10, 1},  {2, 480, 4, 24, 2}, {3, 480, 8, 6, 2},
      {2, 160, 1, 80, 1},  {1, 480, 4, 80, 0}, {0, 300, 3, 12, 0},
  };
  for (const Case& c : cases) {
    CChartModel chart(c.series);
    chart.SetChartFont(TestFont());
    for (int i = 0; i < c.series; ++i) {
      chart.SetSeriesActive(i, true);
      chart.SetSeriesTitle(i, QStringLiteral("CH%1(").arg(i + 1) + QString(c.titleChars, u'位') + u')');
    }
    chart.ShowLegend(true);
    chart.SetLegendAlign(c.align);
    chart.SetViewSize(QSize(c.width, 400));
    const SChartLayout& L = chart.Layout();
    const std::string what = "align " + std::to_string(c.align) + ", width " + std::to_string(c.width) + ", " +
                             std::to_string(c.series) + " series";
    ASSERT_EQ(int(L.legendItems.size()), c.series) << what;
    EXPECT_GE(L.legend.left(), 0) << what;
    EXPECT_LE(L.legend.right(), c.width - 1) << what;
    if (c.rows == 0) {
      EXPECT_LE(L.legend.width(), c.width / 2) << what;
    }
    std::set<int> tops;
    const QFontMetrics fm(L.font);
    for (const SChartLegendItem& it : L.legendItems) {
      EXPECT_TRUE(L.legend.contains(it.text)) << what << ": entry " << it.series;
      EXPECT_LE(fm.horizontalAdvance(it.label), it.text.width()) << what << ": entry " << it.series;
      const QString title = chart.Series(it.series)->style.title;
      if (it.label != title) {
        EXPECT_TRUE(it.label.endsWith(QChar(0x2026))) << what << ": entry " << it.series;
      }
      tops.insert(it.text.top());
    }
    if (c.rows == 1) {
      EXPECT_EQ(tops.size(), 1u) << what;
    } else if (c.rows == 2) {
      EXPECT_GT(tops.size(), 1u) << what;
    }
    // The rows never cover the plot.
    if (c.align == 2) {
      EXPECT_LT(L.legend.bottom(), L.plot.top()) << what;
    } else if (c.align == 3) {
      EXPECT_GT(L.legend.top(), L.plot.bottom()) << what;
    }
  }
}

}  // namespace
}  // namespace tavi
