#pragma once
// The controller restart sequence (software reset) of a set of axes, free
// of widgets: the restart dialog runs one Tick() every 500 ms.
//
// The set is the caller's axis mask (bit n = axis n); the sequence clears
// the bit of every axis that fails, so that afterwards the caller's mask
// holds exactly the axes that restarted and were read again. Three
// variants, chosen once at construction:
//   - old ASCII protocol: wait for servo off, "r" 04, controller info again;
//   - Modbus: wait for servo off, software reset command, the longest
//     restart time the controllers report (SRWT, capped at 30 s), then
//     everything the program keeps of the axis read again;
//   - Modbus with two-axis controllers: both axes of a board are reset
//     together through one of them once the board reports both servos off.
// The caller switches the servos off before it starts (SendSoftRstServoOff,
// SendSoftRstPairServoOff).
//
// Every wait has a deadline: an axis that has not finished a phase when its
// deadline passes fails like an axis that went off line, and the others go
// on. An axis that goes off line or reports an error reply drops out at the
// next tick.
#include <cstdint>
#include <functional>

#include "common/StepRunner.h"

namespace tavi {

// The ASCII frames of the restart (by default the ASCII link's
// operations; tests put a stand-in in their place).
class ISoftRstAsciiLink {
 public:
  virtual ~ISoftRstAsciiLink() = default;
  virtual int Servo(int axis, int on) = 0;    // "q" 1/0, priority queue
  virtual int ReqStat(int axis) = 0;          // "n", bulk queue
  virtual int SoftRst(int axis) = 0;          // "r" 04, priority queue
  virtual int ReqCntlrInfo(int axis) = 0;     // the controller information reads, bulk queue
};
ISoftRstAsciiLink& SoftRstAsciiLink();
void SetSoftRstAsciiLink(ISoftRstAsciiLink* link);  // nullptr restores the ASCII link's

// Deadlines of the phases, measured from the start of each phase.
struct SSoftRstLimits {
  uint32_t ServoOffMs = 30000;  // phase 0: servo off / board ready
  uint32_t AckMs = 30000;       // phase 2: the reset acknowledged
  uint32_t DataMs = 180000;     // phase 4: the axis read again
};

// What the sequence needs of the main window.
struct SSoftRstEnv {
  // The main window's progress gauge with this maximum (press programs
  // being read again). Empty: no gauge.
  std::function<void(int maximum)> showGauge;
};

class CSoftRstSeq {
 public:
  enum Handler : int {
    kFinished = 0,
    kAscii = 5,
    kModbus = 6,
    kModbusPair = 7,
  };
  static constexpr uint32_t kRestartWaitCapMs = 30000;

  // pAxisMask: the caller's mask; it must outlive the sequence. prt: the
  // protocol setting (0 ASCII, otherwise Modbus).
  CSoftRstSeq(int32_t* pAxisMask, int prt, SSoftRstEnv env = {}, SSoftRstLimits limits = {});

  // The variant for a mask: kAscii under the ASCII protocol, kModbusPair
  // when any axis of the mask has a two-axis controller model, else
  // kModbus.
  static int ChooseHandler(int32_t mask, int prt);

  // One tick: the drop-out check, then the current phase. Returns 0 (the
  // handlers never fail the dialog); Finished() tells when it has ended.
  int Tick();
  bool Finished() const { return run_.Idle(); }

  // The variant running (kFinished once the sequence has ended).
  int HandlerIndex() const;
  // The phase of the variant, 0..4 (4 once the sequence has ended: every
  // variant ends from its last phase).
  int Phase() const;
  int32_t WorkMask() const { return MaskWork; }
  uint32_t RestartWaitMs() const { return TimeRstWait; }

 private:
  // The phases of each variant: servo off, reset, acknowledgement, restart
  // (the axis identified or read again), and the wait for the data.
  enum class EStep {
    kFinished,
    kAsciiServoOff, kAsciiReset, kAsciiAck, kAsciiIdent, kAsciiData,
    kModbusServoOff, kModbusReset, kModbusAck, kModbusReload, kModbusData,
    kPairServoOff, kPairReset, kPairAck, kPairReload, kPairData,
    kCount
  };
  static constexpr int kPhases = 5;

  int StpAsciiServoOff();
  int StpAsciiReset();
  int StpAsciiAck();
  int StpAsciiIdent();
  int StpAsciiData();
  int StpModbusServoOff();
  int StpModbusReset();
  int StpModbusAck();
  int StpModbusReload();
  int StpModbusData();
  int StpPairServoOff();
  int StpPairReset();
  int StpPairAck();
  int StpPairReload();
  int StpPairData();

  void DropOut();
  void Reload();
  void NextPhase(EStep step);
  // The end of a waiting phase: whatever has not finished by its deadline
  // fails (whole boards when pairs); an empty working mask goes on to next
  // with the mask reloaded, or ends the sequence (EStep::kFinished).
  void EndWait(uint32_t limitMs, bool pairs, EStep next);
  void FailAxis(int axis);
  void FailPair(int pair);
  void FailRemaining(bool pairs);
  // Representative of pair p (axes 2p, 2p + 1) in the working mask, -1
  // when the pair is not active.
  int PairRep(int pair) const;
  void RemovePair(int pair);
  void PollStat(int axis);
  int SendReset(int axis);
  bool AckReset(int axis, bool* failed);
  int ReadAgain(int axis);

  uint32_t TimeRstAck = 0;
  uint32_t TimeRstWait = 0;
  int32_t* pMaskAxis;
  int32_t MaskWork;
  int32_t MaskPairDone = 0;
  // The step is the variant and its phase; the phase's deadline counts
  // from the step's start.
  TStepRunner<EStep> run_;
  SSoftRstEnv env_;
  SSoftRstLimits limits_;
  int32_t gaugeTotal_ = 0;
};

// What the caller does before it opens the restart dialog for one axis:
// under Modbus the servo-command flag cleared and controller command 9
// (servo off) queued on the priority queue; under the ASCII protocol the
// "q" reply flag cleared and "q" 0 sent. 0 when queued.
int SendSoftRstServoOff(int axis, int prt);
// The same for a two-axis controller: the flags of command 160 cleared and
// command 160 (both servos of the board off) queued to the axis. 0 when
// queued.
int SendSoftRstPairServoOff(int axis);

}  // namespace tavi
