// Opens the chart view with eight curves, zoomed, with the measurement
// cross shown, and the cycle-time velocity window, and saves a picture of
// each into the folder given (docs/screenshots/chart.sh runs it under a
// virtual X display).
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QThread>

#include <cmath>
#include <vector>

#include "monitor/ui/CalcCycleTimeWaveForm.h"
#include "chart/CustomChart.h"

using namespace tavi;

namespace {

// Runs the event loop by hand ten times, 20 ms apart, about 0.2 s in all, so that queued show,
// layout and paint events and short timers are handled before a caller measures or grabs a window.
void Settle() {
  for (int k = 0; k < 10; ++k) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
}

// Returns false when the picture can't be written, for instance because the folder doesn't exist:
// QPixmap::save creates none.
bool Save(QWidget* w, const QString& path) {
  Settle();
  return w->grab().save(path);
}

bool EightCurves(const QString& path) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("chart"));
  window.resize(900, 560);
  CCustomChart chart(&window, 8);
  chart.SetParentCtrl(&window);
  const ChartColor colours[8] = {0x0000FF, 0xFF0000, 0xFF00FF, 0x008000, 0x0080FF, 0x808000, 0x800080, 0x000000};
  for (int s = 0; s < 8; ++s) {
    SChartSeriesStyle style;
    style.color = colours[s];
    style.penStyle = s < 4 ? kPenSolid : kPenDot;
    style.title = QStringLiteral("CH%1").arg(s + 1);
    chart.SetSeriesStyle(s, style);
    chart.SetSeriesActive(s, true);
    for (int i = 0; i < 60000; ++i) {
      const double t = i * 0.001;
      // Each curve has its own slow frequency and is raised 110 above the one before, from -400
      // for the first to 370 for the eighth. With at most 340 of swing they stay inside the range
      // of -1000 to 1000.
      chart.AddPoint(s, t, 300 * std::sin(t * (0.3 + 0.1 * s) + s) + 40 * std::sin(t * 7 + s) - 400 + 110 * s);
    }
  }
  chart.ShowLegend(true);
  chart.SetAxisTitles(QStringLiteral("[mm/s]"), QStringLiteral("[s]"), QString(), QString(), QString());
  chart.SetResolutionX(0.001);
  chart.SetDecimalsX(2);
  chart.SetRangeX(0, 60);
  chart.SetScrollParamsX(0, 0, 60);
  chart.SetRangeY(-1000, 1000);
  chart.UpdateScrollRangeY();
  chart.SetScrollPosY(0);
  // X zoom keeps the left edge, so four steps leave 60 / 1.2^4, about 28.9 s, from 0. The scroll
  // to 12 comes after them and moves that width to about 12 to 40.9 s.
  for (int k = 0; k < 4; ++k) chart.ZoomInX();
  chart.ZoomInY();
  chart.SetScrollPosX(12);
  window.show();
  Settle();
  // The point lies 18 s right of the left edge, inside the 28.9 s on view. The pixel is worked out
  // only after the window is shown and settled, since the layout decides the canvas size.
  const QPoint p(chart.PixelOfX(chart.Axis(kAxisBottom).min + 18), chart.PixelOfY(120));
  QMouseEvent press(QEvent::MouseButtonPress, p, chart.Canvas()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(chart.Canvas(), &press);
  // The picture is taken between press and release, while the left button still counts as held.
  const bool ok = Save(&window, path);
  QMouseEvent release(QEvent::MouseButtonRelease, p, chart.Canvas()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(chart.Canvas(), &release);
  return ok;
}

bool CycleTime(const QString& path) {
  // A trapezoid: 0.2 s up to 500 mm/s, 0.5 s at speed, 0.2 s down, 1 ms apart.
  std::vector<int32_t> samples(kCycleWaveMaxSamples, 0);
  const int n = 900;
  for (int i = 0; i < n; ++i) {
    const double t = i / 1000.0;
    // The ramps meet the plateau: 2500 * 0.2 is 500, and the fall from 0.7 s reaches 0 at 0.9 s.
    // The lower bound of 0 keeps a rounding error from giving a negative speed.
    const double v = t < 0.2 ? 2500 * t : t < 0.7 ? 500 : std::max(0.0, 500 - 2500 * (t - 0.7));
    // Samples are whole thousandths of a mm/s, so 500 mm/s is stored as 500000.
    samples[size_t(i)] = int32_t(std::lround(v * 1000));
  }
  auto* w = new TCalcCycleTimeWaveForm(nullptr, samples.data(), n, 1, 0.9, 50000, 1, 1, 0);
  w->show();
  const bool ok = Save(w, path);
  w->close();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QFont font = QApplication::font();
  font.setPointSize(9);
  QApplication::setFont(font);
  bool ok = EightCurves(dir + QStringLiteral("/chart-eight-curves.png"));
  // The call stands before && so that the second picture is made even when the first one failed;
  // either failure gives exit code 1.
  ok = CycleTime(dir + QStringLiteral("/cycle-time-velocity.png")) && ok;
  return ok ? 0 : 1;
}
