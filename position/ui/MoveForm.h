#pragma once
// TMoveForm: moves several axes to one position number at the same moment.
// The 16 axes are listed with a check box each; the user ticks the axes
// that shall move, types the position number into one row (that axis
// leads: its block of defined positions is the run of a play) and starts
// them once (sbStep) or on through the block (sbPlay) until sbStop. The
// window is modal and stays on top; the steps are CMoveAllSteps' on the
// window's own 20 ms timer. Closing is refused while a move runs (the move
// is stopped instead).
#include <QDialog>
#include <QTableWidget>

#include <cstdint>

#include "position/MoveAllSteps.h"

class QCheckBox;
class QTimer;
class QToolButton;

namespace tavi {

class TMoveForm : public QDialog, private IMoveAllUi {
  Q_OBJECT

 public:
  TMoveForm(QWidget* owner, IPntAsk* ask, SMoveAllEnv env);
  ~TMoveForm() override;

  CMoveAllSteps& Steps() { return steps_; }
  // The caller ticks the timer itself (a test in its own clock).
  void SetTimerDriven(bool driven);
  void Timer1Timer();

  void sbStepClick(bool play);
  void sbStopClick();
  // The cell of an axis's position number: 0 accepted, -1 refused (error
  // shown, old text back).
  int CommitMoveCell();
  void UpdateMoveGrid(bool force);

  QTableWidget* MoveGrid = nullptr;
  QCheckBox* ChkAxis[16] = {};
  QToolButton* sbStep = nullptr;
  QToolButton* sbPlay = nullptr;
  QToolButton* sbStop = nullptr;
  QTimer* Timer1 = nullptr;

  // The window that is open (at most one), null none.
  static TMoveForm* Current();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void EnableCtrls() override;
  void DisableCtrls() override;
  void RaiseStop() override;
  void CheckClicked(int axis, bool on);
  void SelectRow(int row);
  QString Cell(int row) const;
  void SetCell(int row, const QString& text);

  IPntAsk* ask_;
  CMoveAllSteps steps_;
  bool driven_ = false;
  bool editing_ = false;
  int rowEdit_ = 1;
  QString textOrg_;
  int32_t posShown_[16];
  int32_t leadShown_ = -2;
  int decPos_[16] = {};
};

}  // namespace tavi
