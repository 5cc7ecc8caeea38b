/*
 * Fills two application hooks, one for the connection scan dialog and one for the raw command
 * dialog, both run modally. The scan's configuration is built at each call, so it takes the port
 * configured at that moment, and it points to one shared object that passes reports on to the main
 * window.
 */
#include "app/ScanHooks.h"

#include <QPointer>

#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "app/SerialPorts.h"
#include "common/EnvSetting.h"
#include "link/ui/ConnectCheckForm.h"
#include "link/ui/ProtocolForm.h"

namespace tavi {

namespace {

// What the communication thread tells the main window: log lines into the
// communication log, failed requests as the error box.
class MainFormCommUi final : public ICommUi {
 public:
  void AddLogComm(const QString& line) override {
    if (MainForm) MainForm->AddLogComm(line);
  }
  void AddLogCommLines(const QStringList& lines) override {
    if (MainForm) MainForm->AddLogCommLines(lines);
  }
  void UpdateNodeAxis(int axis) override {
    if (MainForm) MainForm->UpdateNodeAxis(axis, 0);
  }
  void ShowCommError(int code, int axis) override { DspMsgErr(code, axis, -1); }
};

// Static, so the pointer given to the scan stays valid after the dialog has closed.
MainFormCommUi& CommUi() {
  static MainFormCommUi ui;
  return ui;
}

}  // namespace

void InstallScanHooks(const ScanHookOptions& options) {
  Hooks().connectionScan = [options](QWidget* owner) {
    SCnctChkConfig cfg;
    cfg.Device = PortDevicePath([](int n) { return ComPortDevice(n); }).toStdString();
    cfg.Ui = &CommUi();
    cfg.UiContext = MainForm ? static_cast<QObject*>(MainForm.data()) : static_cast<QObject*>(owner);
    cfg.Timing = options.timing;
    cfg.Times = options.times;
    TConnectCheckForm::Services services;
    services.dspMsgErr = [](int code, int axis) { DspMsgErr(code, axis, -1); };
    // Null when the owner is not the main window or has been destroyed; its window state is then
    // left alone.
    QPointer<TMainForm> main = qobject_cast<TMainForm*>(owner);
    services.onDestroyed = [main] {
      if (main) main->SetWindowStateFirst(Qt::WindowMaximized);
    };
    TConnectCheckForm dlg(owner, cfg, services);
    dlg.exec();
  };
  Hooks().rawCommandWindow = [](QWidget* owner) {
    TProtocolForm dlg(owner, [](int code, int axis) { DspMsgErr(code, axis, -1); });
    dlg.exec();
  };
}

}  // namespace tavi
