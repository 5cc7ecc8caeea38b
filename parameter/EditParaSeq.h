#pragma once
// CEditParaSeq: the transfers of the old-protocol controllers' parameter
// editor, free of widgets, on a step runner the window ticks from its
// transfer timer (Tick()).
//
//   1, 2    the read when an online window opens;
//   3, 4    the write, its store frame settled for 100 ms after the last
//           word;
//   5, 6    the clearing of the positions before a write (then 3);
//   7..11   the write of a file into a register controller through the
//           conversion, with the store handshake (asked until ready, the
//           save coil, asked again until stored).
//
// A write ends with the restart question (model rows above 2) or the
// notice that the parameters were stored. A step that moves on runs the
// next one at once. Every wait ends when the transfer axis drops or
// reports a communication error, or when neither the step nor the
// transfer counters have moved for the stall limit (error 769). A transfer
// holds its axis (AxisBusyMask) and takes only the replies to its own
// requests; one whose axis another job holds waits for it. The axis is
// given back on every way out. What the window shows and asks goes through
// IEditParaUi.
//
//   CEditParaSeq seq(ui, raw);               // raw: the window's raw parameters
//   if (seq.StartRead(axis, model) != 0) { the window cannot be used }
//   timer: seq.Tick();
#include <cstdint>

#include "common/StepRunner.h"
#include "data/AxisHold.h"

namespace tavi {

// What the transfers do to the editor's window.
class IEditParaUi {
 public:
  virtual ~IEditParaUi() = default;
  // The gauge at 0 of maximum (at least 1), with the status text of
  // message msgNo (none when 0); moved.
  virtual void ShowGauge(int maximum, int msgNo) = 0;
  virtual void SetGauge(int pos) = 0;
  // A transfer has started: the controls are off while it runs.
  virtual void XferStarted() = 0;
  // A transfer has ended: gauge and status text gone, controls on; code > 0
  // is shown as an error of the axis. givenUp: it ended because its axis
  // dropped or it made no progress (a close waiting for it is off).
  virtual void XferEnded(int code, int axis, bool givenUp) = 0;
  // After the end of a transfer whose axis dropped (not the read).
  virtual void XferLost() = 0;
  // The read of an online window could not end: it has nothing to show.
  virtual void ReadFailed() = 0;
  // The values read (raw and user parameters): taken as unchanged.
  virtual void TakeRead(const int32_t* raw, const int32_t* user) = 0;
  // The values sent are now the controller's.
  virtual void Written() = 0;
  // Every value shown again, the grid focused.
  virtual void ShowValues() = 0;
  // After a write: the restart question (true: restart) or the notice that
  // the parameters were stored, then the write's end (restarting: the
  // restart follows at the end of this tick).
  virtual bool AskRestart() = 0;
  virtual void TellStored() = 0;
  virtual void Stored(bool restarting) = 0;
  // The controller restart; it may close the window and end the sequence
  // with it: false then, and nothing of the sequence may be touched.
  virtual bool Restart(int axis) = 0;
};

class CEditParaSeq {
 public:
  enum class EStep : int {
    kIdle = 0,
    kRead = 1,
    kReadWait = 2,
    kWrite = 3,
    kWriteWait = 4,
    kClearPnt = 5,
    kClearWait = 6,
    kWriteReg = 7,
    kRegWait = 8,
    kStoreReady = 9,
    kStoreCoil = 10,
    kStoreDone = 11,
    kCount
  };
  static constexpr uint32_t kSettleMs = 100;

  // raw: the window's raw parameters, sent by the writes.
  CEditParaSeq(IEditParaUi& ui, const int32_t* raw);

  // The read of axis, a controller of model row model (step 1 at once): 0,
  // or the error shown (the transfer has ended).
  int StartRead(int axis, int model);
  // A write to axis starting at first (kWrite, kClearPnt or kWriteReg), the
  // first step at once.
  void StartWrite(int axis, EStep first, int model);

  // One tick of the window's transfer timer. With a restart after the
  // write the window may be gone when it returns.
  void Tick();

  EStep Step() const { return run_.Step(); }
  bool Idle() const { return run_.Idle(); }
  int XferAxis() const { return xferAxis_; }
  void SetStallLimitMs(uint32_t ms) { run_.SetStallLimitMs(ms); }
  // The window closes: the axis the sequence holds is given back.
  void Release();

 private:
  int StepRead();
  int StepReadWait();
  int StepWrite();
  int StepWriteWait();
  int StepClearPnt();
  int StepClearWait();
  int StepWriteReg();
  int StepRegWait();
  int StepStoreReady();
  int StepStoreCoil();
  int StepStoreDone();
  // Takes the axis for a transfer: false while another job holds it.
  bool StartXfer(int axis);
  // Ends the transfer: the axis given back, idle; code > 0 is shown.
  void EndXfer(int code, bool givenUp = false);
  void Ended(CStepRunner::EEnd why, int code);
  // The write is done: the values are the controller's, then the question.
  void WriteDone(int axis);
  void ShowGauge(int maximum, int msgNo);
  void AdvanceGauge(int n);
  // True once ms have passed since the first call in this state.
  bool Settled(uint32_t ms);
  int RawCnt() const;

  IEditParaUi& ui_;
  const int32_t* raw_;
  int32_t xferAxis_ = -1;
  int32_t model_ = 2;
  int32_t expectRegs_ = 0;
  int gaugeMax_ = 1;
  int gaugePos_ = 0;
  bool settling_ = false;
  uint32_t settleStartMs_ = 0;
  int32_t restartAxis_ = -1;  // a restart asked for, done at the end of the tick
  CAxisHold hold_;
  TStepRunner<EStep> run_;
};

}  // namespace tavi
