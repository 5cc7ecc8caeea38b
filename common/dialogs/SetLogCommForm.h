#pragma once
// TSetLogCommForm: whether the communication log is cleared when it
// reaches a number of lines (1 000 to 20 000), and at how many. Only OK
// changes anything; the caller stores the two values in the settings.
//
//   TSetLogCommForm dlg(this, env.ClrLogComm, env.Flg0 & (1u << 5));
//   if (dlg.exec() == QDialog::Accepted) {
//     env.ClrLogComm = dlg.ClrLogComm();
//     env.Flg0 = dlg.NotClrLog() ? env.Flg0 | (1u << 5) : env.Flg0 & ~(1u << 5);
//   }
#include <QDialog>

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavi {

class TSetLogCommForm : public QDialog {
  Q_OBJECT

 public:
  // clrLogComm: the limit in thousands of lines; notClrLog: the log is
  // never cleared.
  TSetLogCommForm(QWidget* owner, int32_t clrLogComm, bool notClrLog);

  // The values after OK (the given ones until then).
  int32_t ClrLogComm() const { return clrLogComm_; }
  bool NotClrLog() const { return notClrLog_; }

 private:
  void radioButtonClick();
  void btnOKClick();

  QGroupBox* gbDispLog = nullptr;
  QRadioButton* rbClrLogLmt = nullptr;
  QRadioButton* rbNotClrLog = nullptr;
  QComboBox* cbValCol = nullptr;
  QLabel* lblUnitCol = nullptr;
  QPushButton* btnOK = nullptr;
  int32_t clrLogComm_ = 0;
  bool notClrLog_ = false;
};

}  // namespace tavi
