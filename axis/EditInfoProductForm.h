#pragma once
// TEditInfoProductForm: a service user rewrites the two serial numbers a
// register controller keeps in its manufacturing region (the controller's,
// items CTS1..CTS4, and the connected actuator's, ACS1..ACS4; 16 characters
// each). The write runs the manufacturing region's write sequence
// (CAxisNameWrite) and checks what the controller read back. The dialog
// cannot be closed while the write runs.
#include <QDialog>

#include <array>
#include <cstdint>

#include "axis/AxisNameWrite.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavi {

class TEditInfoProductForm : public QDialog {
  Q_OBJECT

 public:
  TEditInfoProductForm(QWidget* owner, int model, int axis);
  ~TEditInfoProductForm() override;

  int StepNo() const { return seq_.StepNo(); }
  void SetWaitLimitMs(uint32_t ms) { seq_.SetWaitLimitMs(ms); }

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void btnWrtClick();
  void Timer1Timer();
  void EditChange(QLineEdit* e);
  bool ReadBackMatches() const;

  int axis_;
  int model_;
  QLabel* lblCts = nullptr;
  QLabel* lblAcs = nullptr;
  QLineEdit* edtCts = nullptr;
  QLineEdit* edtAcs = nullptr;
  QPushButton* btnWrt = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  CAxisNameWrite seq_;
  std::array<uint32_t, 8> values_{};
  bool inChange_ = false;
};

// The serial numbers an axis's register image holds: controller, actuator.
QString SerialText(int axis, bool actuator);

}  // namespace tavi
