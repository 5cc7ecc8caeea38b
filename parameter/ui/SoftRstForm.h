#pragma once
// TSoftRstForm: the modal progress dialog of a controller restart. It runs
// the restart sequence (CSoftRstSeq) on its 500 ms timer while its text
// blinks, cannot be closed by the user, and ends by itself with OK once the
// sequence is complete; the caller's axis mask then holds exactly the axes
// that restarted (failed axes are cleared from it).
//
// The caller switches the servos off first, then opens the dialog:
//
//   int32_t mask = 1 << axis;
//   SendSoftRstServoOff(axis, EnvSetting.Prt);
//   TSoftRstForm* f = new TSoftRstForm(this, &mask, env);
//   f->SetLabelText(FormatMsg(MsgText(211), {axis}));
//   f->ShowModal();               // the form frees itself when it closes
//   if (!(mask >> axis & 1)) ...  // the axis did not restart
//
// For a two-axis controller the caller sends SendSoftRstPairServoOff to one
// axis of the board instead and puts that axis's bit into the mask.
// While the dialog is open, SoftRstForm is set; the main window's polling
// timers hold back then.
#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>

#include "parameter/SoftRstSeq.h"

class QLabel;
class QTimer;

namespace tavi {

class TSoftRstForm : public QDialog {
  Q_OBJECT

 public:
  // pAxisMask: the caller's mask (bit n = axis n), read at each phase and
  // cleared of failed axes; it must outlive the dialog.
  TSoftRstForm(QWidget* owner, int32_t* pAxisMask, SSoftRstEnv env = {}, SSoftRstLimits limits = {});
  ~TSoftRstForm() override;

  // Replaces the blinking text (e.g. message 211 with the axis number or
  // 214 with both axes of a board) and fits the dialog to it.
  void SetLabelText(const QString& text);
  // Shows the dialog modally; returns 1 (OK) once the sequence is complete.
  // The form is freed when it returns.
  int ShowModal();

  const CSoftRstSeq& Seq() const { return seq_; }

 public slots:
  // The user cannot end the dialog (Escape, the window's close).
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Timer1Timer();
  void FitToLabel();

  QLabel* Label1 = nullptr;
  QTimer* Timer1 = nullptr;
  CSoftRstSeq seq_;
};

// The open restart dialog, or null.
extern QPointer<TSoftRstForm> SoftRstForm;

}  // namespace tavi
