#pragma once
// TSetNameAxisForm: the user types the name of an axis (at most 12 bytes in
// the file code page) and writes it into the controller. The dialog cannot
// be closed while the write runs; it closes by itself once the name is
// written, saved and read back, and returns to idle after a failure (with
// the alarm box) or when the axis goes off line (silently).
//
// The main window's axis-name action goes through ExecSetNameAxisForm, which
// refuses unless the PC may operate the axis (a MANU teach mode).
#include <QDialog>
#include <QPointer>

#include <cstdint>

#include "axis/AxisNameWrite.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavi {

class TSetNameAxisForm : public QDialog {
  Q_OBJECT

 public:
  TSetNameAxisForm(QWidget* owner, int axis);
  ~TSetNameAxisForm() override;

  int AxisNo() const { return seq_.AxisNo(); }
  int StepNo() const { return seq_.StepNo(); }
  // Deadline of each wait for the controller (tests shorten it).
  void SetWaitLimitMs(uint32_t ms) { seq_.SetWaitLimitMs(ms); }

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void btnSetNameAxisClick();
  void Timer1Timer();
  bool FormCloseQuery() const;
  bool edtNameAxisKeyPress(QKeyEvent* event);
  void edtNameAxisChange();

  QLineEdit* edtNameAxis = nullptr;
  QPushButton* btnSetNameAxis = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  CAxisNameWrite seq_;
  bool inChange_ = false;
};

// The instance while it is shown, or null.
extern QPointer<TSetNameAxisForm> SetNameAxisForm;

// The axis-name action: warning 1928 and -1 unless the PC may operate the
// axis (IsModeTeach); otherwise shows the dialog modally and returns 0.
int ExecSetNameAxisForm(QWidget* owner, int axis);

}  // namespace tavi
