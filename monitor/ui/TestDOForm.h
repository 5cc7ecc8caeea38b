#pragma once
// The output test dialog: one check box per output port; every change
// sends the whole pattern of ticked outputs to the controller (command 17),
// which then drives its outputs from it. The dialog ends itself when the
// controller leaves MANU mode (result kTestDoAbort) or the axis goes off
// line, and every way out ends the test on the controller.
#include <QDialog>
#include <QPointer>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace tavi {

constexpr int kTestDoAbort = 3;  // the dialog's result when the controller left MANU mode

class TTestDOForm final : public QDialog {
  Q_OBJECT
 public:
  // Output ports 1..16 of the axis.
  TTestDOForm(QWidget* owner, int axis, int outputs);
  ~TTestDOForm() override;

  int Axis() const { return axis_; }
  int QntOut() const { return qntOut_; }
  QCheckBox* OutBox(int i) const { return cbOUT_[size_t(i)]; }
  // The MANU check of the 200 ms timer (called by it).
  void Timer1Timer();

 protected:
  void done(int r) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void cbOUTClick();
  void FormClose();

  int axis_;
  int qntOut_;
  std::array<QCheckBox*, 16> cbOUT_{};
  QLabel* LblAttent = nullptr;
  QPushButton* btClose = nullptr;
  QTimer* Timer1 = nullptr;
  bool closed_ = false;
};

// The open output test dialog, or null.
extern QPointer<TTestDOForm> TestDOForm;

// Opens the output test as every opener does: at most one dialog, stays on
// top, centred on the screen, modal; when it ended because the controller
// left MANU mode, says so (message 1895). Returns the dialog's result (-1
// when one was open already).
int RunTestDo(QWidget* owner, int axis, int outputs);

// The end of a test that could not be sent at once is tried again on later
// ticks (every 200 ms) until it is queued or the axis is gone; a test that
// could never be ended is reported. Exposed for tests: the number of ends
// still being tried.
int PendingTestDoEnds();

}  // namespace tavi
