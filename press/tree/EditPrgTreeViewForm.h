#pragma once
// TEditPrgTreeViewForm: the small modal dialog of the axis tree that edits
// one press program's comment (mode 0), copies it to another program
// number of the same axis (mode 1) or deletes it (mode 2), directly in the
// connected controller, with a progress bar at its bottom. The controller
// work is CPrgTreeSteps's, one step per tick of a 100 ms timer; the dialog
// closes with OK once written and saved (or deleted) and the program read
// back, with cancel otherwise. It cannot be closed while a step runs.
#include <QDialog>

#include <functional>
#include <memory>

#include "press/tree/PrgTreeSteps.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavi {

class TEditPrgTreeViewForm : public QDialog {
  Q_OBJECT

 public:
  // Whether the single editor of (axis, program) is open: a copy is not
  // written over a program being edited.
  using EditorOpenFn = std::function<bool(int axis, int program)>;

  TEditPrgTreeViewForm(QWidget* owner, int axis, int program, int mode, EditorOpenFn editorOpen = {});
  ~TEditPrgTreeViewForm() override;

  int Mode() const { return mode_; }
  int NoStep() const { return steps_->Step(); }
  // The dialog has ended (its result set).
  bool Finished() const { return ending_; }
  CPrgTreeSteps& Steps() { return *steps_; }
  QLineEdit* Edit() const { return edtInputCmnt; }
  QComboBox* List() const { return cmbSlctPrg; }
  QPushButton* OkButton() const { return btnOK; }
  QProgressBar* Bar() const { return ProgressBar1; }

  void btnOKClick();
  // Tests tick the timer themselves.
  void SetTimerDriven(bool driven) { driven_ = driven; }
  void Timer1Timer();

  // The edit's old comment (file code page).
  const QByteArray& OldComment() const { return oldCmnt_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void SetTextMode();
  void ArrangeCtrlMode();
  void Begin(CPrgTreeSteps::Result r);
  void Finish(CPrgTreeSteps::Result r);
  bool Refused();

  int axis_;
  int program_;
  int mode_;
  EditorOpenFn editorOpen_;
  QByteArray oldCmnt_;
  std::unique_ptr<CPrgTreeSteps> steps_;
  bool driven_ = false;
  bool ending_ = false;

  QLabel* lblMsg = nullptr;
  QLabel* lblSlctPrg = nullptr;
  QLineEdit* edtInputCmnt = nullptr;
  QComboBox* cmbSlctPrg = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace tavi
