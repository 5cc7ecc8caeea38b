#pragma once
// The transfers of the single press program editor: reading its program
// (after the axis's information regions when asked), writing it to an axis
// and program followed by the controller's save handshake. Ten steps, one
// per tick of the editor's 20 ms timer; a step queues requests or polls the
// counters the communication thread sets, and nothing here waits. A
// transfer that starts with the information read holds its axis's bit in
// AxisBusyMask until the program is read or the transfer ends; everything
// ends at once when the axis drops, and with error 769 when nothing moves
// within the stall limit (a write never acknowledged, a controller never
// ready again).
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "common/StallWatch.h"
#include "press/prg/PrgCell.h"

namespace tavi {

class IPrgXferUi {
 public:
  virtual ~IPrgXferUi() = default;
  virtual void StartProgress(const QString& caption, int max) = 0;
  virtual void SetProgress(int pos) = 0;
  virtual void EndProgress() = 0;
  // Reading and writing are refused for the rest of the window's life.
  virtual void DisableXfer() = 0;
  // The program was read: show it anew.
  virtual void PrgRead() = 0;
  // A refused cell: cursor there and focus its grid.
  virtual void ShowCell(int g, int row) = 0;
  virtual void PrgErrBox(int code, int axis, int prg) = 0;
  virtual void ErrBox(int code, int axis) = 0;
  // A write (and the save) finished: the marks were cleared.
  virtual void Written() = 0;
  // A write the checks refused (a close waiting for it is given up).
  virtual void WriteRefused() = 0;
};

class CPrgEditXfer {
 public:
  // axis: the editor's axis (-1 for a file editor).
  CPrgEditXfer(CPrgEdit& edit, IPrgXferUi& ui, int axis);
  ~CPrgEditXfer();
  CPrgEditXfer(const CPrgEditXfer&) = delete;
  CPrgEditXfer& operator=(const CPrgEditXfer&) = delete;

  void SetNowMs(std::function<uint32_t()> now) { nowMs_ = std::move(now); }
  void SetStallLimitMs(uint32_t ms) { stall_.SetLimitMs(ms); }

  // Reads program prg of the editor's axis (information first): true when
  // the timer is to run.
  bool StartRead(int prg);
  // Writes to axis and program: withInfo reads the axis's information
  // first (a file editor's write). The cells are checked at the first step.
  bool StartWrite(int axis, int prg, bool withInfo);
  // One tick of the 20 ms timer: true to arm it again.
  bool Tick();
  // One tick of the 1 s watch of the editor's axis: true to arm it again.
  bool CommWatchTick();
  void Shutdown();

  int Axis() const { return axis_; }  // the file editor's, once it wrote
  int Step() const { return step_; }
  int AxisXfer() const { return axisXfer_; }
  int PrgXfer() const { return prgXfer_; }
  bool Idle() const { return axisXfer_ < 0 && step_ == 0; }
  bool XferDisabled() const { return disabled_; }
  int InfoRegs() const { return infoTotal_; }

 private:
  using StepFn = int (CPrgEditXfer::*)();
  int Run(int step);
  void Abort();
  void SetBusy(bool on);
  uint32_t Now() const;
  void CheckStall();
  int Fail(int code);
  void UseAxis(int axis);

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

  CPrgEdit& edit_;
  IPrgXferUi& ui_;
  int axis_;
  std::unique_ptr<IPrssAxis> axisData_;
  StepFn steps_[10];
  int step_ = 0;
  int axisXfer_ = -1;
  int prgXfer_ = -1;
  int busyAxis_ = -1;
  int32_t infoTotal_ = 0;
  bool readInfo_ = false;
  bool writeAfterInfo_ = false;
  bool paused_ = false;
  bool disabled_ = false;
  std::function<uint32_t()> nowMs_;
  CStallWatch stall_;
};

}  // namespace tavi
