#pragma once
// The transfers of the press program table: reading all programs of an
// axis with the limits they are checked against, and writing the changed
// programs (or all of a file's) followed by the controller's save
// handshake. Ten steps, one per tick of the window's 100 ms timer; a step
// queues requests or polls the counters and flags the communication
// thread sets, and nothing here waits. A transfer holds its axis's bit in
// AxisBusyMask until the programs have been read; it ends at once when the
// axis drops, and with error 769 when nothing moves within the stall limit
// (a write never acknowledged, a controller never ready again).
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "common/StallWatch.h"
#include "press/PrssPrgTbl.h"

namespace tavi {

// What the steps do to the window.
class IPrssXferUi {
 public:
  virtual ~IPrssXferUi() = default;
  // The progress window (created on demand, modal while shown).
  virtual void StartProgress(const QString& caption, int max) = 0;
  virtual void SetProgress(int pos) = 0;
  virtual void EndProgress() = 0;
  // Reading and writing are refused for the rest of the window's life.
  virtual void DisableXfer() = 0;
  // The table was read: show every program, cursors and status anew.
  virtual void TableRead() = 0;
  // A refused cell: cursor there and focus its grid.
  virtual void ShowCell(int prg, int item) = 0;
  // The press-program alarm box and the error box.
  virtual void PrgErrBox(int code, int axis, int prg) = 0;
  virtual void ErrBox(int code, int axis) = 0;
  // The marks were cleared after a completed write.
  virtual void ChangesCleared() = 0;
};

class CPrssPrgXfer {
 public:
  // axis: the window's axis (-1 for a table from a file).
  CPrssPrgXfer(CPrssPrgTbl& table, IPrssXferUi& ui, int axis);
  ~CPrssPrgXfer();
  CPrssPrgXfer(const CPrssPrgXfer&) = delete;
  CPrssPrgXfer& operator=(const CPrssPrgXfer&) = delete;

  void SetNowMs(std::function<uint32_t()> now) { nowMs_ = std::move(now); }
  void SetStallLimitMs(uint32_t ms) { stall_.SetLimitMs(ms); }

  // Reads all programs of the window's axis: true when the timer is to run.
  bool StartRead();
  // Writes to an axis (the window's, or the one chosen for a file's table):
  // the records are built from the cells now; false (and the refused cell
  // shown) when a cell cannot be read. The timer then runs step 5.
  bool StartWrite(int axis);
  // One tick of the 100 ms timer: true to arm it again.
  bool Tick();
  // One tick of the 1 s watch of the window's axis: true to arm it again.
  bool CommWatchTick();
  // The window goes: the busy bit is given back.
  void Shutdown();

  int Step() const { return step_; }
  int AxisXfer() const { return axisXfer_; }
  bool Idle() const { return axisXfer_ < 0 && step_ == 0; }
  bool XferDisabled() const { return disabled_; }
  // Programs written by the last write, in order.
  const std::vector<int>& Written() const { return written_; }

 private:
  using StepFn = int (CPrssPrgXfer::*)();
  int Run(int step);
  void Abort();
  void SetBusy(bool on);
  uint32_t Now() const;
  void CheckStall();
  int Fail(int code);

  int StepEnd();
  int StepReadInfo();
  int StepWaitInfo();
  int StepReadPrg();
  int StepWaitPrg();
  int StepWritePrg();
  int StepWaitWrite();
  int StepWaitReady();
  int StepWaitSave();
  int StepWaitSaved();

  CPrssPrgTbl& table_;
  IPrssXferUi& ui_;
  int axis_;
  std::unique_ptr<IPrssAxis> windowAxis_;
  std::unique_ptr<IPrssAxis> xferAxisData_;
  StepFn steps_[10];
  int step_ = 0;
  int axisXfer_ = -1;
  int busyAxis_ = -1;
  int32_t expected_ = 0;
  int32_t infoTotal_ = 0;
  bool paused_ = false;
  bool disabled_ = false;
  SPrssPrg out_[kQntPrssPrgMax];  // records of a write
  std::vector<int> written_;
  std::function<uint32_t()> nowMs_;
  CStallWatch stall_;
};

}  // namespace tavi
