#pragma once
// The program started as its entry starts it (the link, the connection
// scan, the servo monitor's hooks and windows, the main window shown),
// against the simulator program on a link of its own, with the settings
// file scripts/run.sh writes for a new user: the port device alone. The
// windows are closed with the object. For tests that link the main
// window, the scan and the servo monitor's hooks (tavi_app_scan,
// tavi_app_srvbuf) and are given TAVI_SIM_EXE.
#include <QMdiArea>
#include <QMdiSubWindow>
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

struct ProgramRun {
  SimProgram sim;
  TempHome home;
  std::unique_ptr<TMainForm> w;

  // False when the simulator did not start.
  bool Start(const QStringList& simArgs) {
    if (!sim.Start(simArgs)) return false;
    ResetForScan();
    CommUnit().SetCnctChk(0);
    CommUnit().SetLine(nullptr);  // the real serial line
    home.WriteSettings(QStringLiteral("PortDev:%1\r\n").arg(sim.link));
    w = StartProgramAsEntry();
    return true;
  }
  ~ProgramRun() {
    if (!w) return;
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) delete s;
    w->close();
    w.reset();
  }
};

}  // namespace tavi::test
