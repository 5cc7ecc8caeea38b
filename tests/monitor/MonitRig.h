#pragma once
// The main window connected to simulated controllers on an in-process line,
// for the monitor windows' end-to-end tests.
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <utility>
#include <vector>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "tests/app/AppTestUtil.h"
#include "tests/scan/ScanLine.h"

namespace tavi::test {

// The main window with its settings in a private home; usable by tests and
// by the screenshot program.
class MonitSession {
 public:
  ~MonitSession() { Close(); }
  void Close() {
    if (w) w->close();
    w.reset();
  }
  // prt: "00000001" Modbus, "00000000" the old protocol; more: further
  // settings lines.
  void Open(const QString& prt, const std::vector<std::pair<QString, QString>>& more = {}) {
    std::vector<std::pair<QString, QString>> settings = {{"Baud:", "115200"}, {"Axis:", "15"}, {"Prt :", prt}};
    settings.insert(settings.end(), more.begin(), more.end());
    home.WriteSettings(SettingsText(settings));
    home.boxes.answer = kIdNo;
    ResetForScan();
    CommUnit().SetCnctChk(0);
    InstallLink();
    ScanHookOptions opt;
    opt.timing = FastTiming();
    InstallScanHooks(opt);
    MainFormOptions mo;
    mo.programFolder = home.programFolder;
    w = std::make_unique<TMainForm>(mo);
    w->show();
  }
  int AxisNodes() {
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItem(0);
    return root ? root->childCount() : 0;
  }
  // One register controller at station 1 (configured by cfg before the
  // line starts), connected with its MANU mode chosen.
  sim::CSimAxis& ConnectModbus(SimLine& line, const std::function<void(sim::CSimAxis&)>& cfg = {}) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.FieldBus = true;
    sim::CSimAxis& ctl = line.Bus().AddAxis(c);
    if (cfg) cfg(ctl);
    line.Start();
    Open(QStringLiteral("00000001"));
    connected = WaitFor([&] { return AxisNodes() == 1 && manu.answered == 1; }, 15000);
    return ctl;
  }

  TempHome home;
  ManuChoiceAnswerer manu;
  std::unique_ptr<TMainForm> w;
  bool connected = false;
};

}  // namespace tavi::test
