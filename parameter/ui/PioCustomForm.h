#pragma once
// TPioCustomForm: the functions of the first eight PIO input and output
// ports of a controller with free I/O assignment. It reads the ports when
// it opens, lets the user choose the number of positions (which fixes the
// position-command and start ports) and assign the other ports from the
// model's lists, checks the assignment, writes and stores it, and offers a
// restart. With the maker option it takes the assignment from a parameter
// file.
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "parameter/PioCstmSeq.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

namespace tavi {

class CRadioGroup;

class TPioCustomForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTimerMs = 100;
  TPioCustomForm(QWidget* owner, int axis);
  ~TPioCustomForm() override;

  // 1 OK (written), 2 otherwise; the window is gone when it returns.
  int ShowModal();
  bool Busy() const { return read_.Running() || write_.Running(); }

  // Takes the assignment from a parameter file: 0, 267, 269 or -1 (the
  // pattern of another model); nothing changes unless 0.
  int LoadParameterFile(const QString& path);
  // 0 when the shown assignment may be written, else -1 (message shown).
  int CheckAssignments();
  void tbSaveCtlClick();
  void tbFileOpenClick();

  void reject() override;

 private:
  void rgSlctQntPosClick(bool force);
  void ShowAssignments();
  void TimerJobTimer();
  void SetEnblCtrls(bool on);
  bool Changed() const;
  void Finish(int result);
  QString FncText(int side, int code) const;
  void LayoutForm();

  QToolButton* tbFileOpen = nullptr;
  QToolButton* tbSaveCtl = nullptr;
  CRadioGroup* rgSlctQntPos = nullptr;
  QGroupBox* gbSlctIoIn = nullptr;
  QGroupBox* gbSlctIoOut = nullptr;
  QLabel* lbl[2][kPioCstmPorts] = {};
  QComboBox* cmb[2][kPioCstmPorts] = {};
  QProgressBar* CGauge = nullptr;
  QTimer* TimerJob = nullptr;

  int axis_;
  int model_;
  int choice_ = -2;
  bool restartAsked_ = false;
  bool written_ = false;
  uint8_t port_[2][kPioPortBytes] = {};
  std::vector<int> codes_[2];
  QStringList texts_[2];
  CPioCstmRead read_;
  CParaWriteSeq write_;
};

extern QPointer<TPioCustomForm> PioCustomForm;

}  // namespace tavi
