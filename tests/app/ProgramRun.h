#pragma once
// The program started as its entry starts it (the link, the connection
// scan, the servo monitor's hooks and windows, the main window shown),
// against the simulator program on a link of its own, with the settings
// file scripts/run.sh writes for a new user: the port device alone. The
// windows are closed with the object. For tests that link the main
// window, the scan and the servo monitor's hooks (tavi_app_scan,
// tavi_app_srvbuf) and are given TAVI_SIM_EXE.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStringList>

#include <memory>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "app/SrvBufHooks.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/SimProgram.h"
#include "tests/scan/ScanLine.h"

namespace tavi::test {

// Menus and dialogs in a font that carries the Japanese texts, as the
// program's entry sets it.
inline void UseProgramFont(QApplication& app) {
  QFont ui(QStringLiteral("Noto Sans CJK JP"));
  ui.setPointSize(app.font().pointSize() > 0 ? app.font().pointSize() : 9);
  app.setFont(ui);
}

// The installs of the program's entry, then its main window, shown.
inline std::unique_ptr<TMainForm> StartProgramAsEntry() {
  InstallLink();
  InstallScanHooks();
  InstallSrvBufHooks();
  auto w = std::make_unique<TMainForm>(MainFormOptions{});
  InstallSrvBufWindows(*w);
  w->show();
  return w;
}

// The main window closed, its child windows first.
inline void EndMainWindow(std::unique_ptr<TMainForm>& w) {
  if (w) {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) delete s;
    w->close();
  }
  w.reset();
}

// The main window's child window of the class, else null.
template <class Form>
Form* ChildOf(const TMainForm& w) {
  for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
    if (auto* f = qobject_cast<Form*>(s->widget())) return f;
  return nullptr;
}

// Where a key typed now goes: the widget that has the focus, once the
// window that came up last (the modal dialog, when one runs) is active and
// has given the focus to one of its widgets; else the active window.
inline QWidget* KeyTarget() {
  WaitFor(
      [] {
        QWidget* top = QApplication::activeModalWidget();
        return (!top || QApplication::activeWindow() == top) && QApplication::focusWidget() != nullptr;
      },
      3000);
  QWidget* f = QApplication::focusWidget();
  return f ? f : QApplication::activeWindow();
}

// A window as the user sees it, into TAVI_SHOTS_DIR when given, named
// with the screen's size (docs/screenshots/user-dialogs.sh).
inline void SaveShot(QWidget* window, const QString& name) {
  const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
  if (dir.isEmpty()) return;
  WaitFor([] { return false; }, 300);
  const QSize s = window->screen()->size();
  window->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(s.width()).arg(s.height()));
}

struct ProgramRun {
  SimProgram sim;
  TempHome home;
  std::unique_ptr<TMainForm> w;
  QString device;  // the port device the settings name

  // False when the simulator did not start. `settings`: lines the user
  // wrote into the settings file beside the port device (README). With a
  // device path given, the settings name that path, a link to the
  // simulator's (a port device's path such as /dev/ttyS0 is shorter than
  // the simulator's), which goes with the object.
  bool Start(const QStringList& simArgs, const QString& settings = {}, const QString& deviceLink = {}) {
    if (!sim.Start(simArgs)) return false;
    device = sim.link;
    if (!deviceLink.isEmpty()) {
      QFile::remove(deviceLink);
      if (!QFile::link(sim.link, deviceLink)) return false;
      device = deviceLink;
    }
    ResetForScan();
    CommUnit().SetCnctChk(0);
    CommUnit().SetLine(nullptr);  // the real serial line
    home.WriteSettings(QStringLiteral("PortDev:%1\r\n").arg(device) + settings);
    w = StartProgramAsEntry();
    return true;
  }
  ~ProgramRun() {
    EndMainWindow(w);
    if (device != sim.link) QFile::remove(device);
  }
};

}  // namespace tavi::test
