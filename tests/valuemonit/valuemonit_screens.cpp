// Screenshots of the value monitors for a person, taken from the real
// windows opened through the main window's menu against simulated
// controllers whose currents and speeds move (valuemonit.sh runs it under
// a virtual display):
//   valuemonit_screens <folder>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>
#include <cstdio>

#include "monitor/ui/MonitADForm.h"
#include "monitor/ui/MonitDatGwForm.h"
#include "monitor/ui/MonitVelCurForm.h"
#include "chart/CustomChart.h"
#include "tests/valuemonit/MainSession.h"

using namespace tavi;

namespace {

bool Save(QWidget* w, const QString& path) {
  test::WaitFor([] { return false; }, 400);  // let the refreshes and paints settle
  const bool ok = test::FrameOf(w)->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toLocal8Bit().constData());
  return ok;
}

// The axes move back and forth: speed, currents and deviation follow.
void Move(sim::CSimAxis* const* axes, int n, double t) {
  for (int a = 0; a < n; ++a) {
    const double phase = t * (0.9 + 0.35 * a) + a;
    const double v = std::sin(phase);
    axes[a]->SetItemLong(13, 8, 0, uint32_t(int32_t(30000 * v)));                              // VNOW
    axes[a]->SetItemLong(13, 9, 0, uint32_t(int32_t(300 + 250 * std::fabs(std::cos(phase)))));  // CNOW
    axes[a]->SetItemLong(13, 18, 0, uint32_t(int32_t(280 + 260 * std::fabs(std::cos(phase + 0.2)))));
    axes[a]->SetItemLong(13, 10, 0, uint32_t(int32_t(1500 * std::fabs(std::cos(phase * 1.7)))));  // DEVI
  }
}

void DragBand(CCustomChart& chart, double x) {
  QWidget* canvas = chart.Canvas();
  const QPointF from(chart.PixelOfX(chart.Axis(kAxisBottom).min + 10), canvas->height() / 2.0);
  const QPointF to(chart.PixelOfX(x), canvas->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, from, canvas->mapToGlobal(from), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(canvas, &press);
  QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, canvas->mapToGlobal(to), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(canvas, &release);
}

int Shots(const QString& dir) {
  test::SimLine line;
  sim::CSimAxis* axes[3];
  for (int i = 0; i < 3; ++i) {
    sim::SAxisConfig c;
    c.Station = i + 1;
    c.TypeCode = 0xAC35;  // a model that works behind a gateway
    c.AnalogItems = i == 0 ? 2 : 1;
    axes[i] = &line.Bus().AddAxis(c);
    axes[i]->SetItemLong(3, 4, 0, 1000);  // MCUR: rated current 1,000 mA
  }
  line.Bus().AddGateway(true);
  test::MainSession s;
  s.fontSize = 9;
  if (!s.Connect(line, 3)) return 1;
  s.w->resize(1250, 900);
  double t = 0;
  QTimer motion;
  QObject::connect(&motion, &QTimer::timeout, [&] { Move(axes, 3, t += 0.1); });
  motion.start(50);

  int rc = 0;
  // The gateway monitor after a recording, the band placed on it.
  QAction* gwAct = s.w->Act(QStringLiteral("MoniGw"));
  test::WaitFor([&] { return gwAct->isEnabled(); }, 5000);
  gwAct->trigger();
  if (auto* gw = s.WaitWindow<TMonitDatGwForm>()) {
    gw->tbStartClick();
    test::WaitFor([] { return false; }, 6000);
    gw->tbStopClick();
    gw->Chart().ScrollBarXWidget()->setValue(gw->Chart().ScrollBarXWidget()->maximum() / 2);
    QApplication::processEvents();
    DragBand(gw->Chart(), (gw->Chart().Axis(kAxisBottom).min + gw->Chart().Axis(kAxisBottom).max) / 2);
    rc |= Save(gw, dir + QStringLiteral("/valuemonit-gateway.png")) ? 0 : 1;
    test::FrameOf(gw)->close();
  } else {
    rc = 1;
  }

  s.w->Act(QStringLiteral("MoniAnalog"))->trigger();
  if (auto* ad = s.WaitWindow<TMonitADForm>()) {
    test::WaitFor([&] { return !ad->Panel(kAdSupply)->text().isEmpty(); }, 3000);
    rc |= Save(ad, dir + QStringLiteral("/valuemonit-analog.png")) ? 0 : 1;
    test::FrameOf(ad)->close();
  } else {
    rc = 1;
  }

  // The velocity/current monitor of the first axis, rolling.
  test::MainSession::ChooseFirstAxis();
  s.w->Act(QStringLiteral("MoniVelCur"))->trigger();
  if (auto* vc = s.WaitWindow<TMonitVelCurForm>()) {
    vc->MagGroup(0)->Step(+1);
    vc->StartButton()->click();
    test::WaitFor([&] { return vc->Model().Samples() > 130; }, 30000);
    rc |= Save(vc, dir + QStringLiteral("/valuemonit-velcur.png")) ? 0 : 1;
    vc->StopButton()->click();
  } else {
    rc = 1;
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont ui(QStringLiteral("Noto Sans CJK JP"));
  ui.setPointSize(9);
  app.setFont(ui);
  return Shots(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
}
