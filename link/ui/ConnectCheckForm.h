#pragma once
// TConnectCheckForm: the modal window of the connection scan (CCnctChk).
// A two-column grid of axis numbers and their state; no buttons; Esc
// cancels the scan, which leaves every axis not connected. The window
// closes itself when the scan ends and then makes the scan's final checks.
//
//   TConnectCheckForm dlg(mainWindow, config, services);
//   dlg.exec();
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

#include "link/CnctChk.h"

class QTableWidget;
class QTimer;

namespace tavi {

class TConnectCheckForm : public QDialog, private ICnctChkView {
  Q_OBJECT

 public:
  struct Services {
    // The error box of a code (axis -1: none); empty: a plain error box.
    std::function<void(int code, int axis)> dspMsgErr;
    // Runs when the window is destroyed (the main window maximises once).
    std::function<void()> onDestroyed;
  };

  TConnectCheckForm(QWidget* owner, const SCnctChkConfig& config, Services services = {});
  ~TConnectCheckForm() override;

  CCnctChk& Scan() { return *scan_; }
  // The text of an axis row's state cell.
  QString StateText(int axis) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Timer1Timer();
  void FormKeyPress(int key);
  void Cancel();
  void Finish();
  void ShowState(int axis, int state) override;
  void ShowErr(int code, int axis) override;
  void ShowMsg(const QString& text, unsigned flags) override;

  QTableWidget* Grid = nullptr;
  QTimer* Timer1 = nullptr;
  std::unique_ptr<CCnctChk> scan_;
  Services services_;
  bool finished_ = false;
};

// The scan window while it is open.
extern QPointer<TConnectCheckForm> ConnectCheckForm;

}  // namespace tavi
