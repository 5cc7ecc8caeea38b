// Figures of the chart view, measured in one run against QCustomPlot on the
// same data and image size: each figure the median of several rounds, with
// the best round and the process's CPU time per round (every drawing
// thread's) beside it; the goals hold on the medians:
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

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "chart/ChartRender.h"
#include "chart/CustomChart.h"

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

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// kRuns rounds of f: the median and the best round's milliseconds, and
// the median CPU milliseconds of the whole process (every thread) a round.
struct Timing {
  double median = 0, best = 0, cpu = 0;
};

Timing Time(const std::function<void()>& f) {
  std::vector<double> wall, cpu;
  for (int r = 0; r < kRuns; ++r) {
    const double c0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back(CpuMs() - c0);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], wall.front(), cpu[cpu.size() / 2]};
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
Timing OurRedraw(CChartModel& chart, QImage* image, double x0, double width) {
  bool flip = false;
  return Time([&] {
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
  Timing Redraw(double x0, double width, bool antialiased) {
    if (antialiased)
      plot.setNotAntialiasedElements(QCP::aeNone);
    else
      plot.setNotAntialiasedElements(QCP::aeAll);
    plot.xAxis->setRange(x0, x0 + width);
    return Time([&] {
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
  int differing = 0;  // pixels
  CChartModel chart(kSeries);
  chart.SetRangeY(-1000, 1000);
  chart.SetViewSize(kImage);
  QImage image;
  std::printf("chart benchmark: %d series into %dx%d images, median of %d rounds (best round and CPU ms a round\n"
              "beside; CPU: the whole process, every drawing thread; QCustomPlot's of its faster mode); ratio: our\n"
              "median over the faster QCustomPlot's\n",
              kSeries, kImage.width(), kImage.height(), kRuns);
  std::printf("  %-10s %-14s %9s %8s %8s %9s %12s %8s %8s\n", "points", "view", "ours ms", "best", "CPU ms",
              "QCP ms", "QCP noAA ms", "CPU ms", "ratio");
  for (int64_t n : sizes) {
    Fill(chart, n);
    Qcp qcp(n);
    for (const View& v : kViews) {
      const double width = ViewWidth(v, n), x0 = (double(n) - width) / 2 * (v.fraction < 1);
      const Timing ours = OurRedraw(chart, &image, x0, width);
      const Timing aa = qcp.Redraw(x0, width, true), plain = qcp.Redraw(x0, width, false);
      const Timing& faster = aa.median <= plain.median ? aa : plain;
      std::printf("  %-10lld %-14s %9.3f %8.3f %8.3f %9.3f %12.3f %8.3f %8.3f\n", (long long)n, v.name, ours.median,
                  ours.best, ours.cpu, aa.median, plain.median, faster.cpu, ours.median / faster.median);
      if (v.fraction == 1.0 && n == 60000) {
        ours60 = ours.median;
        qcp60 = faster.median;
        // The picture of the band threads against the one drawn on one band.
        QImage one, threaded;
        RenderChartImage(chart, chart.Layout(), &one, 1);
        RenderChartImage(chart, chart.Layout(), &threaded);
        for (int y = 0; y < one.height(); ++y)
          for (int x = 0; x < one.width(); ++x) differing += one.pixel(x, y) != threaded.pixel(x, y);
      }
      if (v.fraction == 1.0 && n == 1000000) ours1m = ours.median;
    }
  }

  // At 8 x 1,000,000 (the chart still holds them), in a view of 10 %.
  const int64_t n = sizes[2];
  chart.SetResolutionX(1);
  chart.SetRangeX(0, 0.1 * n);
  chart.SetScrollParamsX(0, 0, double(n));
  (void)chart.Layout();
  RenderChartImage(chart, chart.Layout(), &image);
  const double zoom = Time([&] {
    if (chart.ZoomInX() != 0) chart.ResetZoomX();
    RenderChartImage(chart, chart.Layout(), &image);
  }).median;
  int step = 0;
  const double scroll = Time([&] {
    chart.SetScrollPosX(chart.Axis(kAxisBottom).min + (++step % 2 ? 1 : -1) * 0.05 * n / 10);
    RenderChartImage(chart, chart.Layout(), &image);
  }).median;
  // A cross move repaints the overlay only: the cached layer, then the
  // cross with its read-out.
  QImage screen(kImage, QImage::Format_RGB32);
  int px = chart.Layout().plot.left() + 10;
  const double cross = Time([&] {
    chart.ShowCursorValues(chart.ValueAtPixelX(px += 7), chart.ValueAtPixelY(300));
    QPainter p(&screen);
    p.drawImage(0, 0, image);
    DrawChartOverlay(p, chart, chart.Layout(), true);
  }).median;
  int64_t next = n;
  const double append = Time([&] {
    for (int s = 0; s < kSeries; ++s)
      for (int64_t k = 0; k < 512; ++k) chart.AddPoint(s, double(next + k), Y(s, next + k));
    next += 512;
    chart.SetScrollParamsX(chart.ScrollBarX().pos, 0, double(next));
    chart.FollowLatestX();
    RenderChartImage(chart, chart.Layout(), &image);
  }).median;

  std::printf("\ngoals (medians)\n");
  char goal[64];
  std::snprintf(goal, sizeof goal, "<= 0.2 x QCP (%.3f ms)", qcp60);
  Line("full redraw 8 x 60,000 against the faster QCustomPlot", ours60 / qcp60, "x", goal, ours60 <= 0.2 * qcp60);
  Line("pixels of the threaded picture unlike the one-band one", differing, "", "0", differing == 0);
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
