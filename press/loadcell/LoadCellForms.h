#pragma once
// The two modal waiting dialogs of the load cell. Neither has a button or a
// close box; each ends by itself through its 500 ms timer, with OK when its
// procedure is done and Cancel on any failure.
//
//   TClbLoadCellForm: sends the calibration command, then waits until the
//   controller reports the calibration done.
//   TInvalidLCForm: invalidates the load cell, waits while the controller
//   restarts and reads the axis data again; its text blinks.
//
// Both free themselves when ShowModal returns.
#include <QDialog>
#include <QPointer>

#include "press/loadcell/LoadCellSeq.h"

class QLabel;
class QTimer;

namespace tavi {

// What the two dialogs share: the label, the timer that runs one step of
// the procedure per tick, and no way to close them by hand.
class TLoadCellWaitForm : public QDialog {
  Q_OBJECT

 public:
  // The user cannot end the dialog (Escape, the window's close).
  void reject() override {}

 protected:
  TLoadCellWaitForm(QWidget* owner, const char* name, bool blink);
  // Starts the timer and shows the dialog modally: 1 (OK) done, 2 (Cancel)
  // otherwise.
  int RunModal();
  // One step of the procedure.
  virtual LcOutcome Step() = 0;
  virtual LcOutcome Outcome() const = 0;
  void closeEvent(QCloseEvent* event) override;

  QLabel* Label1 = nullptr;
  QTimer* Timer1 = nullptr;

 private:
  void Timer1Timer();
  bool blink_;
};

class TClbLoadCellForm : public TLoadCellWaitForm {
  Q_OBJECT

 public:
  TClbLoadCellForm(QWidget* owner, int axis, SLoadCellLimits limits = {}, LcClock clock = {},
                   LcHoldPoll holdPoll = {});

  // Sends the command and shows the dialog modally: 1 (OK) the calibration
  // is done, 2 (Cancel) otherwise, without a dialog when the command cannot
  // be queued.
  int ShowModal();
  const CClbLoadCellSeq& Seq() const { return seq_; }

 protected:
  LcOutcome Step() override { return seq_.Tick(); }
  LcOutcome Outcome() const override { return seq_.Outcome(); }

 private:
  CClbLoadCellSeq seq_;
};

class TInvalidLCForm : public TLoadCellWaitForm {
  Q_OBJECT

 public:
  // env.askServoOff may be left empty: the dialog asks message 1281 itself.
  TInvalidLCForm(QWidget* owner, int axis, SInvalidLcEnv env = {}, SLoadCellLimits limits = {},
                 LcClock clock = {});
  ~TInvalidLCForm() override;

  // 1 (OK) the load cell is invalidated and the data read again, 2 (Cancel)
  // otherwise.
  int ShowModal() { return RunModal(); }
  const CInvalidLcSeq& Seq() const { return seq_; }

 protected:
  LcOutcome Step() override { return seq_.Tick(); }
  LcOutcome Outcome() const override { return seq_.Outcome(); }

 private:
  CInvalidLcSeq seq_;
};

// The open dialogs, or null.
extern QPointer<TClbLoadCellForm> ClbLoadCellForm;
extern QPointer<TInvalidLCForm> InvalidLCForm;

}  // namespace tavi
