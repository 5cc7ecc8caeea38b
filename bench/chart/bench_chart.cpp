// Figures of the chart view, measured in one run against QCustomPlot on the
// same data and image size (best of several runs each):
//   - full redraw of 8 series of 60,000, 250,000 and 1,000,000 points, whole
//     range, 10 % of it and about 1,000 points in view; QCustomPlot with its
//     defaults and with antialiasing off; goal: 8 x 60,000 at most 0.2 x
//     the faster QCustomPlot, and 8 x 1,000,000 within 1.5 x the 8 x 60,000
//     time;
//   - at 8 x 1,000,000: a zoom step, a scroll step and a cross move, each
//     under 16 ms; appending 8 x 512 points and redrawing under 5 ms.
// --show opens the chart with 8 x 1,000,000 points in a window to try by
// hand (buttons zoom while held; the mouse shows the cross and drags the
// band).
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "monitor/chart/ChartRender.h"
#include "monitor/chart/CustomChart.h"

using namespace tavi;

namespace {

constexpr int kSeries = 8;
const QSize kImage(1000, 600);
constexpr int kRuns = 15;
const ChartColor kColours[kSeries] = {0x0000FF, 0xFF0000, 0xFF00FF, 0x008000, 0x0080FF, 0x808000, 0x800080, 0x404040};

double Y(int s, int64_t i) {
  const double t = double(i);
  return 300 * std::sin(t * 2e-5 * (1 + 0.2 * s) + s) + 40 * std::sin(t * 0.013 + s) + 15 * std::sin(t * 0.9) - 400 +
         110 * s;
}

// Milliseconds of the fastest of kRuns runs of f.
double BestMs(const std::function<void()>& f) {
  double best = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

struct View {
  const char* name;
  double fraction;  // of the whole X range; 0: about 1,000 points
};
const View kViews[] = {{"full view", 1.0}, {"10 % view", 0.1}, {"~1,000 points", 0.0}};

double ViewWidth(const View& v, int64_t n) { return v.fraction > 0 ? v.fraction * double(n - 1) : 1000.0; }

void Fill(CChartModel& chart, int64_t n) {
  chart.ClearAllSeries();
  for (int s = 0; s < kSeries; ++s) {
    SChartSeriesStyle style;
    style.color = kColours[s];
    chart.SetSeriesStyle(s, style);
    chart.SetSeriesActive(s, true);
    for (int64_t i = 0; i < n; ++i) chart.AddPoint(s, double(i), Y(s, i));
  }
}

// Our chart: lay out and draw the series layer into the image.
double OurRedraw(CChartModel& chart, QImage* image, double x0, double width) {
  bool flip = false;
  return BestMs([&] {
    // A range change invalidates the layer, as a zoom or scroll would.
    chart.SetRangeX(x0, x0 + width + (flip ? 1e-9 : 0));
    flip = !flip;
    RenderChartImage(chart, chart.Layout(), image);
  });
}

struct Qcp {
  explicit Qcp(int64_t n) {
    plot.resize(kImage);
    QVector<double> keys(n);
    for (int64_t i = 0; i < n; ++i) keys[i] = double(i);
    for (int s = 0; s < kSeries; ++s) {
      QVector<double> values(n);
      for (int64_t i = 0; i < n; ++i) values[i] = Y(s, i);
      QCPGraph* g = plot.addGraph();
      g->setPen(QPen(ToQColor(kColours[s])));
      g->setData(keys, values, true);
    }
    plot.yAxis->setRange(-1000, 1000);
  }
  double Redraw(double x0, double width, bool antialiased) {
    if (antialiased)
      plot.setNotAntialiasedElements(QCP::aeNone);
    else
      plot.setNotAntialiasedElements(QCP::aeAll);
    plot.xAxis->setRange(x0, x0 + width);
    return BestMs([&] {
      image.fill(Qt::white);
      QCPPainter painter(&image);
      plot.toPainter(&painter, kImage.width(), kImage.height());
    });
  }
  QCustomPlot plot;
  QImage image{kImage, QImage::Format_RGB32};
};

void Line(const char* what, double figure, const char* unit, const char* goal, bool met) {
  std::printf("  %-58s %9.3f %-3s  %-28s %s\n", what, figure, unit, goal, met ? "met" : "MISSED");
}

int Bench() {
  const int64_t sizes[] = {60000, 250000, 1000000};
  double ours60 = 0, qcp60 = 0, ours1m = 0;
  CChartModel chart(kSeries);
  chart.SetRangeY(-1000, 1000);
  chart.SetViewSize(kImage);
  QImage image;
  std::printf("chart benchmark: %d series into %dx%d images, best of %d runs\n", kSeries, kImage.width(),
              kImage.height(), kRuns);
  std::printf("  %-26s %-14s %10s %12s %12s %8s\n", "points per series", "view", "ours ms", "QCP ms", "QCP noAA ms",
              "ratio");
  for (int64_t n : sizes) {
    Fill(chart, n);
    Qcp qcp(n);
    for (const View& v : kViews) {
      const double width = ViewWidth(v, n), x0 = (double(n) - width) / 2 * (v.fraction < 1);
      const double ours = OurRedraw(chart, &image, x0, width);
      const double aa = qcp.Redraw(x0, width, true), plain = qcp.Redraw(x0, width, false);
      const double faster = std::min(aa, plain);
      std::printf("  %-26lld %-14s %10.3f %12.3f %12.3f %8.3f\n", (long long)n, v.name, ours, aa, plain, ours / faster);
      if (v.fraction == 1.0 && n == 60000) {
        ours60 = ours;
        qcp60 = faster;
      }
      if (v.fraction == 1.0 && n == 1000000) ours1m = ours;
    }
  }

  // At 8 x 1,000,000 (the chart still holds them), in a view of 10 %.
  const int64_t n = sizes[2];
  chart.SetResolutionX(1);
  chart.SetRangeX(0, 0.1 * n);
  chart.SetScrollParamsX(0, 0, double(n));
  (void)chart.Layout();
  RenderChartImage(chart, chart.Layout(), &image);
  const double zoom = BestMs([&] {
    if (chart.ZoomInX() != 0) chart.ResetZoomX();
    RenderChartImage(chart, chart.Layout(), &image);
  });
  int step = 0;
  const double scroll = BestMs([&] {
    chart.SetScrollPosX(chart.Axis(kAxisBottom).min + (++step % 2 ? 1 : -1) * 0.05 * n / 10);
    RenderChartImage(chart, chart.Layout(), &image);
  });
  // A cross move repaints the overlay only: the cached layer, then the
  // cross with its read-out.
  QImage screen(kImage, QImage::Format_RGB32);
  int px = chart.Layout().plot.left() + 10;
  const double cross = BestMs([&] {
    chart.ShowCursorValues(chart.ValueAtPixelX(px += 7), chart.ValueAtPixelY(300));
    QPainter p(&screen);
    p.drawImage(0, 0, image);
    DrawChartOverlay(p, chart, chart.Layout(), true);
  });
  int64_t next = n;
  const double append = BestMs([&] {
    for (int s = 0; s < kSeries; ++s)
      for (int64_t k = 0; k < 512; ++k) chart.AddPoint(s, double(next + k), Y(s, next + k));
    next += 512;
    chart.SetScrollParamsX(chart.ScrollBarX().pos, 0, double(next));
    chart.FollowLatestX();
    RenderChartImage(chart, chart.Layout(), &image);
  });

  std::printf("\ngoals\n");
  char goal[64];
  std::snprintf(goal, sizeof goal, "<= 0.2 x QCP (%.3f ms)", qcp60);
  Line("full redraw 8 x 60,000 against the faster QCustomPlot", ours60 / qcp60, "x", goal, ours60 <= 0.2 * qcp60);
  std::snprintf(goal, sizeof goal, "<= 1.5 x (%.3f ms)", ours60);
  Line("full redraw 8 x 1,000,000 against 8 x 60,000", ours1m / ours60, "x", goal, ours1m <= 1.5 * ours60);
  Line("zoom step at 8 x 1,000,000", zoom, "ms", "< 16 ms", zoom < 16);
  Line("scroll step at 8 x 1,000,000", scroll, "ms", "< 16 ms", scroll < 16);
  Line("cross move at 8 x 1,000,000", cross, "ms", "< 16 ms", cross < 16);
  Line("append 8 x 512 points and redraw", append, "ms", "< 5 ms", append < 5);
  return 0;
}

int Show() {
  QWidget window;
  window.setWindowTitle(QStringLiteral("chart: 8 x 1,000,000 points"));
  window.resize(1200, 760);
  auto* column = new QVBoxLayout(&window);
  auto* buttons = new QHBoxLayout();
  column->addLayout(buttons);
  auto* area = new QWidget(&window);
  column->addWidget(area, 1);
  CCustomChart chart(&window, kSeries);
  Fill(chart, 1000000);
  chart.SetParentCtrl(area);
  chart.SetRangeY(-1000, 1000);
  chart.UpdateScrollRangeY();
  chart.SetScrollPosY(0);
  chart.SetRangeX(0, 1000000);
  chart.SetScrollParamsX(0, 0, 1000000);
  chart.UpdateScrollPageY();
  chart.SetSelBandWidth(20000);
  chart.ShowSelBand(true);
  const char* names[4] = {"Y in", "Y out", "X in", "X out"};
  for (int k = 0; k < 4; ++k) {
    auto* b = new QPushButton(QString::fromLatin1(names[k]), &window);
    buttons->addWidget(b);
    QObject::connect(b, &QPushButton::pressed, [&chart, k] { chart.StartZoomRepeat(k); });
    QObject::connect(b, &QPushButton::released, [&chart] { chart.StopZoomRepeat(); });
  }
  auto* reset = new QPushButton(QStringLiteral("reset"), &window);
  buttons->addWidget(reset);
  QObject::connect(reset, &QPushButton::clicked, [&chart] {
    chart.ResetZoomX();
    chart.ResetZoomY();
  });
  buttons->addStretch(1);
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
  if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return show ? Show() : Bench();
}
