#pragma once
// CEditParaModbusSeq: the transfers of the register controllers' parameter
// editor, free of widgets, on a step runner the window ticks from its
// transfer timer (Tick()).
//
//   1, 2   the read of the five information regions when an online window
//          opens;
//   3..7   the write of the changed items (the high-output item of an older
//          model switched off first when asked), then the controller asked
//          until it is ready, the save coil, asked again until the store is
//          done, and the restart question;
//   8      the read of the maintenance region before an online window saves
//          a file;
//   9, 10  the user-data initialisation with a restart before a file of an
//          older model is written, then the write (3).
//
// A step that moves on runs the next one at once. Every wait ends when the
// transfer axis drops or reports a communication error, or when neither the
// step nor the register counter has moved for the stall limit (error 769);
// both busy bits of the axis are cleared on every way out. A read or a
// write holds the axis (AxisBusyMask) and takes only the replies to its own
// requests; one whose axis another job holds waits for it. What the window
// shows and asks goes through IEditParaModbusUi.
//
//   CEditParaModbusSeq seq(ui, data);
//   if (seq.StartRead() != 0) { the window cannot be used }
//   timer: seq.Tick(); tick again until seq.Idle() (or while online)
#include <cstdint>

#include "common/StepRunner.h"
#include "data/AxisHold.h"

namespace tavi {

class CParaEditData;
class IEditParaModbusUi;

class CEditParaModbusSeq {
 public:
  enum class EStep : int {
    kIdle = 0,
    kReadStart = 1,
    kReadWait = 2,
    kWrite = 3,
    kWriteWait = 4,
    kStoreReady = 5,
    kStoreCoil = 6,
    kStoreDone = 7,
    kMainteWait = 8,
    kInitUserDat = 9,
    kInitWait = 10,
    kCount
  };

  CEditParaModbusSeq(IEditParaModbusUi& ui, CParaEditData& data);

  // The read of the data set's axis (step 1 at once): 0, or the error shown
  // (the transfer has ended).
  int StartRead();
  // The write to axis (the first step at once); initUserDat: the user data
  // are initialised and the controller restarted first; dropHighOutput: the
  // high-output item is switched off first. The axis's bit of the
  // parameter-write mask is set until the write ends.
  void StartWrite(int axis, bool initUserDat, bool dropHighOutput);
  // Asks for the maintenance region (start, len) of the data set's axis:
  // 0, or the code of a request that could not be queued (nothing started).
  int StartMainteRead(uint16_t start, int32_t len);

  // One tick of the window's transfer timer. With a restart after the
  // store the window may be gone when it returns.
  void Tick();

  EStep Step() const { return run_.Step(); }
  bool Idle() const { return run_.Idle(); }
  int XferAxis() const { return xferAxis_; }
  void SetStallLimitMs(uint32_t ms) { run_.SetStallLimitMs(ms); }
  // The window closes: the axis the sequence holds is given back (another
  // job's hold stays).
  void Release();

 private:
  int StepReadStart();
  int StepReadWait();
  int StepWrite();
  int StepWriteWait();
  int StepStoreReady();
  int StepStoreCoil();
  int StepStoreDone();
  int StepMainteWait();
  int StepInitUserDat();
  int StepInitWait();
  void Ended(CStepRunner::EEnd why, int code);
  void ClearBusy(int axis);
  // Ends a transfer that cannot go on: both busy bits of the transfer axis
  // cleared, idle. code > 0 is shown.
  void Abort(int code);
  void Gauge(int pos);
  void GaugeUp() { Gauge(gaugePos_ + 1); }

  IEditParaModbusUi& ui_;
  CParaEditData& d_;
  int32_t xferAxis_ = -1;
  int32_t expectCnt_ = 0;
  bool dropHighOutput_ = false;
  int gaugeMax_ = 1;
  int gaugePos_ = 0;
  // A restart asked for during the tick, done at its end: the axis, and
  // whether the write goes on after it (the user-data initialisation).
  int32_t restartAxis_ = -1;
  bool writeAfterRestart_ = false;
  CAxisHold hold_;
  TStepRunner<EStep> run_;
};

// What the transfers do to the editor's window.
class IEditParaModbusUi {
 public:
  virtual ~IEditParaModbusUi() = default;
  // The status panel's gauge: shown at 0 of maximum (at least 1), moved.
  virtual void ShowGauge(int maximum) = 0;
  virtual void SetGauge(int pos) = 0;
  // A transfer has ended: controls enabled, every value shown again, the
  // gauge hidden a moment later.
  virtual void XferDone() = 0;
  // A transfer that could not go on: gauge hidden, controls enabled, every
  // value shown again (the error, if any, follows through ShowErr).
  virtual void XferAborted() = 0;
  // The transfer axis dropped while the transfer stood at step; the busy
  // bits are already cleared and the sequence is idle.
  virtual void XferLost(CEditParaModbusSeq::EStep step) = 0;
  // The read of an online window could not end: it has nothing to show.
  virtual void ReadFailed() = 0;
  // The maintenance region has been read: the file save goes on.
  virtual void MainteRead() = 0;
  // The error box of a code about an axis.
  virtual void ShowErr(int code, int axis) = 0;
  // After the store: the restart question (true: restart) or the notice
  // that the parameters were stored.
  virtual bool AskRestart() = 0;
  virtual void TellStored() = 0;
  // The store has ended (restarting: the restart follows at the end of this
  // tick).
  virtual void Stored(bool restarting) = 0;
  // The controller restart; it may close the window and end the sequence
  // with it: false then, and nothing of the sequence may be touched.
  virtual bool Restart(int axis) = 0;
};

}  // namespace tavi
