#pragma once
// The main window connected to simulated controllers on an in-process line,
// for the monitor windows' end-to-end tests.
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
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
    manuAtOpen = manu.Mark();
    w = std::make_unique<TMainForm>(mo);
    w->show();
  }
  int AxisNodes() {
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItem(0);
    return root ? root->childCount() : 0;
  }
  // Waits until the axis tree lists `axes` axes and, unless manuAsked is
  // false (the old protocol asks for none, or the test looks at what comes
  // before it), the MANU operation mode has been chosen; a scan that found
  // fewer fails (WaitScanFound). Success, or a failure that says which of
  // them is missing and what the program shows instead.
  ::testing::AssertionResult WaitConnected(int axes, bool manuAsked = true, int ms = 15000) {
    const ::testing::AssertionResult found =
        WaitScanFound(*w, manu, manuAtOpen, axes, [this] { return AxisNodes(); }, ms, LineSimLate(), manuAsked);
    if (found) return found;
    std::string cnct;
    for (int a = 0; a < 16; ++a)
      if (IsAxisCnct(a)) cnct += (cnct.empty() ? "" : ",") + std::to_string(a);
    QWidget* modal = QApplication::activeModalWidget();
    return ::testing::AssertionFailure()
           << found.message() << "; after " << ms << " ms the axis tree lists " << AxisNodes() << " of " << axes
           << " axes (connected: " << (cnct.empty() ? "none" : cnct) << "), the MANU mode choice was answered "
           << manu.answered << " times" << (manuAsked ? "" : " (none asked for)") << ", connection scan running "
           << CommUnit().IsCnctChk() << ", open modal dialog: "
           << (modal ? modal->metaObject()->className() : "none");
  }
  // Waits until the axis is in a teach mode and the status bar's gauge is
  // gone (the reads after the connection are done); the failure says which.
  ::testing::AssertionResult WaitTeachAndIdle(int axis, int ms = 10000) {
    if (WaitFor([&] { return IsModeTeach(axis) && !w->IsGaugeVisible(); }, ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << ms << " ms axis " << axis << " is "
                                         << (IsModeTeach(axis) ? "" : "not ") << "in a teach mode, the gauge "
                                         << (w->IsGaugeVisible() ? "still shows" : "is gone");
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
    connected = WaitConnected(1);
    return ctl;
  }

  TempHome home;
  ManuChoiceAnswerer manu;
  ScanMark manuAtOpen;  // MANU choices answered and scans ended before the main window opened
  std::unique_ptr<TMainForm> w;
  // What ConnectModbus came to (its message says what was missing).
  ::testing::AssertionResult connected = ::testing::AssertionFailure() << "not connected";
};

}  // namespace tavi::test
