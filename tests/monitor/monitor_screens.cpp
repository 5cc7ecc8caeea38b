// Screenshots of the monitors for a person, taken from the real windows of
// the main window connected to simulated controllers (monitors.sh runs it
// under a virtual display):
//   monitor_screens <folder>
#include <QApplication>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QToolButton>

#include <cstdio>

#include "monitor/ui/MonitAxisForm.h"
#include "monitor/ui/MonitFBForm.h"
#include "monitor/ui/MonitNetworkForm.h"
#include "monitor/ui/TestDOForm.h"
#include "tests/monitor/MonitRig.h"

using namespace tavi;

namespace {

// The window with its frame in the work area.
QWidget* FrameOf(QWidget* w) {
  // A window shown in the main window's MDI area is a child widget, and its parent QMdiSubWindow
  // paints the title bar, so the parent is what gets grabbed. A top-level dialog is returned as it
  // is.
  if (w->isWindow()) return w;
  auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  return sub ? sub : w;
}

bool Save(QWidget* w, const QString& path) {
  // The condition never holds, so this waits out the full 400 ms.
  test::WaitFor([] { return false; }, 400);  // let the refreshes and paints settle
  const bool ok = FrameOf(w)->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toLocal8Bit().constData());
  return ok;
}

// Gives null when no child of type T turns up within 5 s, so callers must check before use.
template <class T>
T* WaitWindow(QWidget* main) {
  T* f = nullptr;
  test::WaitFor([&] { return (f = main->findChild<T*>()) != nullptr; }, 5000);
  return f;
}

int ModbusShots(const QString& dir) {
  // The line is declared before the session, so on every return the session is destroyed first,
  // while the line it talks to still exists.
  test::SimLine line;
  test::MonitSession s;
  sim::CSimAxis& ctl = s.ConnectModbus(line, [](sim::CSimAxis& c) {
    c.SetReg(0xC000 + 3, 0);  // positioning band 0.00: outside its range
  });
  if (!s.connected) return 1;
  s.w->resize(1250, 880);
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Dipm, 0x0013, 0);
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Stat, 0x6, 0);  // servo on, running
  // Units are hundredths: 250.00 mm at 20.00 mm/s takes about 12.5 s from zero, so the axis is
  // still moving in the status picture.
  ctl.Move(25000, 2000);
  s.w->Act(QStringLiteral("MoniStat"))->trigger();
  auto* status = WaitWindow<TMonitAxisForm>(s.w.get());
  if (!status) return 1;
  test::WaitFor([] { return false; }, 1500);
  int rc = Save(status, dir + QStringLiteral("/monitor-status-modbus.png")) ? 0 : 1;

  s.home.boxes.answer = kIdYes;
  // Must be set before TestDOClick, which returns only after the dialog has closed. The handler
  // runs inside that call, so it takes the picture and closes the dialog itself; rc is still alive
  // to record a failure.
  test::OnNextModal([&](QDialog* d) {
    auto* dlg = qobject_cast<TTestDOForm*>(d);
    if (!dlg) return;
    dlg->OutBox(0)->click();
    dlg->OutBox(3)->click();
    if (!Save(dlg, dir + QStringLiteral("/monitor-output-test.png"))) rc = 1;
    dlg->close();
  });
  status->TestDOClick();

  status->findChild<QToolButton*>(QStringLiteral("btnMonitFb"))->click();
  // A missing window marks the run as failed but does not stop the network picture.
  if (auto* fb = WaitWindow<TMonitFBForm>(s.w.get()))
    rc |= Save(fb, dir + QStringLiteral("/monitor-fieldbus.png")) ? 0 : 1;
  else
    rc = 1;
  TMonitNetworkForm* net = ShowMonitNetwork(nullptr, 0);
  rc |= Save(net, dir + QStringLiteral("/monitor-network.png")) ? 0 : 1;
  net->close();
  return rc;
}

int AsciiShots(const QString& dir) {
  test::SimLine line;
  sim::SAsciiAxisConfig c;
  c.Station = 1;
  sim::CSimAsciiAxis& ctl = line.Ascii().AddAxis(c);
  line.Start(false, test::SimLine::kAscii);
  test::MonitSession s;
  s.Open(QStringLiteral("00000000"));
  if (!s.WaitConnected(1, false, 20000)) return 1;
  s.w->resize(1250, 880);
  s.w->Act(QStringLiteral("MoniStat"))->trigger();
  auto* status = WaitWindow<TMonitAxisForm>(s.w.get());
  if (!status) return 1;
  // The move starts only once the window exists, so that the picture 1.9 s later (1500 + 400 ms)
  // shows it under way.
  ctl.Move(80000, 300);
  test::WaitFor([] { return false; }, 1500);
  return Save(status, dir + QStringLiteral("/monitor-status-ascii.png")) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont ui(QStringLiteral("Noto Sans CJK JP"));
  ui.setPointSize(9);
  // Set before any window is created, so that all of them are laid out with this font.
  app.setFont(ui);
  // The folder must already exist, because saving a pixmap does not create one.
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  int rc = ModbusShots(dir);
  // Runs even after a failed Modbus part; the exit code is 0 only if both parts succeeded.
  rc |= AsciiShots(dir);
  return rc;
}
