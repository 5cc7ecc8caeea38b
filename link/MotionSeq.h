#pragma once
// CCtrlMotion: one motion command on one register (Modbus) axis at a time:
// servo on, home return, move to a stored position, direct numeric move,
// and stop. A command is queued at once by the calling method; a 50 ms
// timer then watches the acknowledgement and status flags the reply
// handlers raise, and ends the command done or failed. The owner polls
// IsDone and IsFailed from its own steps; the main window polls the status
// region faster while any sequencer exists (GetCtrlMotionMask).
//
// Every wait has a time limit (SCtrlMotionTiming) and ends failed when the
// axis goes off line or reports an alarm; an alarm posted for the axis
// while a command runs stops the axis and ends the command failed.
//
//   CCtrlMotion m(this, axis);
//   m.ServoOn();                // later: m.IsDone() / m.IsFailed()
//   m.MovePnt(3, 50);           // position 3 at 50 %
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/StepRunner.h"
#include "link/ModbusReq.h"

class QObject;
class QTimer;

namespace tavi {

// Time limits of the sequencer's waits in ms.
struct SCtrlMotionTiming {
  uint32_t TickMs = 50;
  uint32_t AckLimitMs = 10000;      // a command's acknowledgement
  uint32_t ServoOnLimitMs = 15000;  // servo on, counted from the acknowledgement
  uint32_t ServoOffLimitMs = 15000;
  uint32_t HomeLimitMs = 180000;    // a home return to its end
  uint32_t MoveLimitMs = 180000;    // a move to its end
  uint32_t StopLimitMs = 30000;     // a stop queued and the axis standing
};

// Bit n set while a sequencer with a timer exists for axis n.
uint16_t GetCtrlMotionMask();

class CCtrlMotion {
 public:
  enum class EStep : int {
    kIdle = 0,
    kServoOnSend,
    kServoOnAck,
    kServoOnWait,
    kServoOffSend,
    kServoOffWait,
    kHomeSend,
    kHomeWait,
    kDirectSend,
    kMoveWait,
    kStopSend,
    kStopWait,
    kCount
  };

  // The timer belongs to owner (may be null); an axis outside 0..15 gets no
  // timer and refuses every command.
  CCtrlMotion(QObject* owner, int axis, const SCtrlMotionTiming& timing = SCtrlMotionTiming{});
  ~CCtrlMotion();
  CCtrlMotion(const CCtrlMotion&) = delete;
  CCtrlMotion& operator=(const CCtrlMotion&) = delete;

  int IsDone() const { return done_; }
  int IsFailed() const { return failed_; }
  // 0 when a command may start (a timer and step 0), else -1.
  int ChkIdle() const;
  EStep Step() const { return run_.Step(); }

  // Each: -1 unless idle; else the command is sent at once and 0.
  int ServoOn();
  int HomeRtn();
  int MoveDirect(const SDirectMoveBlk& blk);
  // Position n (0 .. MAXP - 1) at s % (clamped to 1..100) of its speed; -1
  // also when the command cannot be queued.
  int MovePnt(int n, int speedPct);
  // Accepted whatever runs (-1 only for an axis outside 0..15).
  int Stop();

  // One tick of the 50 ms timer. Once a command has started it, the timer
  // goes on at the idle step: an axis that goes off line, or an alarm code,
  // marks the last command failed even then.
  void OnTimer();

 private:
  void StpServoOnSend();
  void StpServoOnAck();
  void StpServoOnWait();
  void StpServoOffSend();
  void StpServoOffWait();
  void StpHomeSend();
  void StpHomeWait();
  void StpDirectSend();
  void StpMoveWait();
  void StpStopSend();
  void StpStopWait();

  // Before each step: an alarm posted for the axis turns a running command
  // into a stop; an alarm code in the status block ends it failed.
  void CheckAlarm();
  void GoStop();
  void End(bool ok);
  bool Late(uint32_t limitMs) const { return run_.Late(limitMs); }
  void Begin();
  void Arm();
  // The command's first step at once, then the timer: 0.
  int Launch(EStep first);

  int axis_;
  uint8_t done_ = 1;
  uint8_t failed_ = 0;
  uint32_t startMs_ = 0;    // servo-on acknowledgement
  uint32_t stopMs_ = 0;     // the stop's first try
  bool alarmStop_ = false;  // the stop was made for an alarm
  SDirectMoveBlk blk_{};
  SCtrlMotionTiming timing_;
  // The timer's owner when the caller gives none.
  std::unique_ptr<QObject> host_;
  // The sequencer's own timer (the runner has none): it calls OnTimer.
  QPointer<QTimer> timer_;
  TStepRunner<EStep> run_;
};

}  // namespace tavi
