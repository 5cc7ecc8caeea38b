#pragma once
// TSetNoAxisForm: gives the one connected controller a new axis number and
// moves the PC-side data of the axis with it. The dialog stays open after a
// change (a further change starts from the new number) and ends only with
// Cancel or Escape, which are refused while a change runs.
//
// The caller opens it only when exactly one axis is connected
// (FindAxisForNumbering), and refreshes its axis tree afterwards:
//
//   int axis = -1;
//   if (const int code = FindAxisForNumbering(EnvSetting.Axis, &axis)) {
//     DspMsgErr(code, -1, -1);
//   } else {
//     TSetNoAxisForm dlg(this, axis, [this] { BuildTreeAxis(); });
//     dlg.exec();
//   }
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>

#include "axis/AxisNoChange.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace tavi {

class TSetNoAxisForm : public QDialog {
  Q_OBJECT

 public:
  // axis: the axis number the controller answers under now. buildTreeAxis:
  // the main window rebuilds its axis tree after each completed change.
  TSetNoAxisForm(QWidget* owner, int axis, std::function<void()> buildTreeAxis = {});
  ~TSetNoAxisForm() override;

  int NoAxisCur() const { return seq_.Cur(); }
  int NoAxisMax() const { return NoAxisMax_; }
  int StepNo() const { return seq_.StepNo(); }
  // Deadline of each wait for the controller (tests shorten it).
  void SetReplyLimitMs(uint32_t ms) { seq_.SetReplyLimitMs(ms); }

 public slots:
  // Cancel and Escape: refused while a change runs.
  void reject() override;

 private:
  void bOKClick();
  void Timer1Timer();
  void EnableCtrls(bool on);

  QFrame* Panel1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cbNoAxis = nullptr;
  QLabel* Label1 = nullptr;
  QFrame* Panel2 = nullptr;
  QPushButton* bOK = nullptr;
  QPushButton* bCancel = nullptr;
  QTimer* Timer1 = nullptr;

  int32_t NoAxisMax_ = 0;
  int32_t ModelIdx = 0;
  CAxisNoChange seq_;
  std::function<void()> buildTreeAxis_;
};

// The open instance, or null.
extern QPointer<TSetNoAxisForm> SetNoAxisForm;

}  // namespace tavi
