#pragma once
// Three small dialogs that send one acknowledged controller command to a
// register controller: the parameter reset to factory values (then the
// restart question), the clearing of all press programs (then the programs
// read again) and the save of the parameters into the shipping area in
// four steps. Each is shown modally and deleted on close.
#include <QDialog>
#include <QPointer>

#include <cstdint>

#include "parameter/CntlrCmdSeq.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavi {

// Whether the PC may operate the axis now: true in a teach mode, or once
// the user switched to one; otherwise the box of error 0x124 and false.
bool PcMayOperateOrRefuse(int axis);

// Axes offered by the program clearing: connected servo-press axes with at
// least one press program (bit n = axis n).
int32_t PrgrmClearAxes();

// The parameter reset and the program clearing share their form: a line of
// text, the axis list, the action and Cancel.
class TCntlrCmdForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTimerMs = 100;
  ~TCntlrCmdForm() override;
  // 1 OK, 2 Cancel; the window is gone when it returns.
  int ShowModal();
  bool Waiting() const { return cmd_.Waiting(); }
  // Refused while the command waits for its answer.
  void reject() override;

 protected:
  // cmd: 16 (parameter reset) or 243 (program clearing).
  TCntlrCmdForm(QWidget* owner, int cmd, int32_t axes, int msgCaption, int msgText, int msgOk);
  int Cmd() const { return cmdNo_; }
  void Start();
  virtual void Accepted(int axis) = 0;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* bOK = nullptr;
  QPushButton* bCancel = nullptr;
  QTimer* Timer1 = nullptr;

 private:
  void Tick();
  void EnableControls(bool on);
  void LayoutForm();

  int cmdNo_;
  int msgText_;
  CCntlrCmdWait cmd_;
};

class TInitParaForm : public TCntlrCmdForm {
  Q_OBJECT
 public:
  explicit TInitParaForm(QWidget* owner);

 private:
  void Accepted(int axis) override;
};

class TInitPrgrmForm : public TCntlrCmdForm {
  Q_OBJECT
 public:
  explicit TInitPrgrmForm(QWidget* owner);

 private:
  void Accepted(int axis) override;
};

class TSaveShipParaAreaForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTimerMs = 500;
  TSaveShipParaAreaForm(QWidget* owner, int axis);
  ~TSaveShipParaAreaForm() override;
  int ShowModal();
  void reject() override;

 private:
  void btOkClick();
  void Tick();

  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* btOk = nullptr;
  QPushButton* btCancel = nullptr;
  QTimer* Timer1 = nullptr;
  int axis_;
  CShipSaveSeq seq_;
};

extern QPointer<TInitParaForm> InitParaForm;
extern QPointer<TInitPrgrmForm> InitPrgrmForm;
extern QPointer<TSaveShipParaAreaForm> SaveShipParaAreaForm;

}  // namespace tavi
