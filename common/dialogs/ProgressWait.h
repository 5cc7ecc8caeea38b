#pragma once
// Two small modal boxes that keep the user waiting while a timer-driven job
// of another window runs; the job's timers keep running meanwhile because
// the modal loop dispatches them.
//
// TProgressBarForm: a borderless gauge. The job creates it (when
// ProgressBarForm is empty), calls StartProgress, shows it with exec(),
// advances it with SetProgress and ends it with EndProgress. An end that
// arrives before the box is shown is kept and ends the box as soon as it
// shows. The box deletes itself when it closes; ProgressBarForm then reads
// null.
//
// TWaitForm: a one-line text. The owner shows it with exec() and asks it to
// close with ReqClose; it closes at its next 500 ms tick (never at once).
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>

#include <cstdint>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

namespace tavi {

class TProgressBarForm : public QDialog {
  Q_OBJECT

 public:
  TProgressBarForm(QWidget* owner, const QFont& font);

  // Gauge to 0 with the given maximum, and the window caption. Starts a
  // new job: an end kept from an earlier one is forgotten.
  void StartProgress(const QString& caption, int maximum);
  // Gauge position (kept within 0..maximum).
  void SetProgress(int value);
  // Gauge to 0 and the box ends with Accepted: at once while it is shown,
  // else as soon as it is shown.
  void EndProgress();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QProgressBar* CGauge = nullptr;
  bool endPending_ = false;
};

class TWaitForm : public QDialog {
  Q_OBJECT

 public:
  // Until-told box: closes at the first tick after ReqClose.
  TWaitForm(QWidget* owner, const QString& text);
  // Timed box: the text blinks (period 1 s) and the box closes once
  // waitTimeMs have passed.
  TWaitForm(QWidget* owner, const QString& text, int32_t waitTimeMs);

  // Asks the box to close at its next tick.
  void ReqClose() { ReqCloseWait = 1; }

  // One tick of Timer1 (every 500 ms while the box is shown).
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build(const QString& text);

  QFrame* Panel1 = nullptr;
  QLabel* Panel2 = nullptr;
  QTimer* Timer1 = nullptr;

  int32_t WaitTime = 0;
  int32_t WaitElapsed = 0;
  uint8_t WaitMode = 1;  // 0 timed, 1 until told
  uint8_t ReqCloseWait = 0;
};

// The program's one progress box and the wait box being shown, or null.
extern QPointer<TProgressBarForm> ProgressBarForm;
extern QPointer<TWaitForm> WaitForm;

}  // namespace tavi
