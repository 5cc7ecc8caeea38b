#pragma once
// TSetIOForm: the initial I/O setting of a small controller. It asks for
// the operation pattern first (TPIOSlctForm), shows the choices the pattern
// uses, writes the pattern and the settings word, has the controller store
// them and offers a restart. TDovaIoDspForm: the same settings read-only,
// as the axis's register image holds them.
//
//   auto* f = new TSetIOForm(owner, axis);
//   if (f->CloseAtOnce()) delete f; else rc = f->ShowModal();
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <cstdint>

#include "parameter/DovaIoRules.h"
#include "parameter/SetIOSeq.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

namespace tavi {

class CRadioGroup;

class TSetIOForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTimerMs = 200;

  TSetIOForm(QWidget* owner, int axis);
  ~TSetIOForm() override;

  // The pattern choice was cancelled, or pattern 6 was kept: nothing to
  // show; the caller deletes the dialog.
  bool CloseAtOnce() const { return closeAtOnce_; }
  // 1 OK (written), 2 Cancel; the window is gone when it returns.
  int ShowModal();

  int Pattern() const { return pattern_; }
  const CDovaIoGroups& Groups() const { return groups_; }
  bool Writing() const { return seq_.Running(); }

  // Refused while the write runs.
  void reject() override;

 private:
  bool ChoosePattern();
  void SetLayout(int pattern);
  void SyncGroups();
  void AfterPatternChosen(bool fromController);
  void Button1Click();
  void Button2Click();
  void StartWrite();
  void Timer1Timer();
  void Finish(int result);

  CRadioGroup* RadioGroup[kQntDovaGroup] = {};
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QWidget* Panel1 = nullptr;
  QProgressBar* CGauge = nullptr;
  QTimer Timer1;

  int axis_;
  int pattern_ = 0;
  int patternCntlr_ = 0;
  uint32_t spio_ = 0;
  CDovaIoGroups groups_;
  CParaWriteSeq seq_;
  bool closeAtOnce_ = false;
  bool syncing_ = false;
};

class TDovaIoDspForm : public QDialog {
  Q_OBJECT

 public:
  TDovaIoDspForm(QWidget* owner, int axis);
  ~TDovaIoDspForm() override;
  int ShowModal();

 private:
  void SetGrid();

  QLabel* lblSetState = nullptr;
  QLabel* lblSetVal = nullptr;
  QLabel* lblMovePtn = nullptr;
  QTableWidget* sgMovePtn = nullptr;
  QPushButton* bOk = nullptr;
  int axis_;
  int pattern_ = 0;
  uint32_t spio_ = 0;
};

// The open dialogs, or null.
extern QPointer<TSetIOForm> SetIOForm;
extern QPointer<TDovaIoDspForm> DovaIoDspForm;

}  // namespace tavi
