#pragma once
// The controller clock dialog: shows an axis's controller clock live, and
// sets it to a chosen date and time or to the PC's local time (controller
// command 24). Opening any list stops the live display so that the choice
// is not overwritten; a set or a synchronisation waits for the
// controller's answer and then goes back to the live display.
#include <QDateTime>
#include <QDialog>

#include <cstdint>
#include <functional>

#include "data/RtcCalendar.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QTimer;

namespace tavi {

class TSetRtcForm : public QDialog {
  Q_OBJECT

 public:
  // unused: kept 0 by callers; axis 0..15.
  TSetRtcForm(QWidget* owner, int unused, int axis);

  void Timer1Timer();
  // A list was opened: the live display stops and the set button is enabled.
  void cmbDropDown();
  void btnSetClick();
  void btnSyncPCClick();

  // The PC's local time (tests put a fixed one).
  void SetNowSource(std::function<QDateTime()> f) { now_ = std::move(f); }
  bool IsWaiting() const { return waiting_ != 0; }
  // The record the six lists show.
  SRtcDateTime ListedTime() const;

  QGroupBox* gbDate = nullptr;
  QGroupBox* gbTime = nullptr;
  QComboBox* cmb[6] = {};  // year, month, day, hour, minute, second
  QPushButton* btnSyncPC = nullptr;
  QPushButton* btnSet = nullptr;
  QPushButton* btnClose = nullptr;
  QTimer* Timer1 = nullptr;

 private:
  int ReadClock();
  void SendSet(const SRtcDateTime& t);

  int axis_ = 0;
  uint32_t lastCount_ = 0;
  uint8_t waiting_ = 0;
  std::function<QDateTime()> now_;
};

}  // namespace tavi
