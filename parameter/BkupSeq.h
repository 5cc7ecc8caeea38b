#pragma once
// CBkupSeq: copies all data of a controller between the controller and the
// PC, free of widgets: every parameter, then the position table or, on a
// servo-press controller, the press programs. It never opens a file:
// callers read a backup into memory before and write the file from the
// axis record after a run that completed.
//
// Modes (BkupMode): 0 read one axis into its record; 1 write one axis (an
// old-protocol backup already loaded into the offline slot 16, or the
// register values of a dump); 2 read several axes one after the other with
// a per-axis result mask; 3 write one register controller after resetting
// its parameters and user data (a dump of a smaller model).
//
// The work is a table of 36 named steps on a step runner ticking every
// 200 ms (EStep; mode 2 runs each axis through the sub-steps of a runner of
// its own under step 25 or 26); a step only queues requests and polls the
// counters and flags the reply handlers keep, and a step that moves the run
// on lets the next one follow in the same tick, up to kMaxStepsPerTick, the
// line checked before each. What the run shows (gauge, texts, its end) goes
// to the IBkupUi its owner gives:
//
//   CBkupSeq seq(ui, kBkupRead, limit, axis);
//   if (seq.Prepare()) seq.Start();   // ui.Finished(completed, code, axis) at the end
//
// A run completes only when all of it went through. A run that failed (a
// request that could not be queued, a refused command, a dump that cannot
// be written, no progress within the stall limit) or whose axis went off
// line does not, so that no caller saves or counts a half-done transfer; in
// mode 2 a failed axis is left out of the result mask and the run goes on.
// In modes 0, 1 and 3 a failure the link has not reported already comes
// with its code for the alarm box: 0x10E for a dump that cannot be written,
// 769 for a controller that made no progress within the stall limit, 773
// for a request that could not be queued or a refused reset command.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/StepRunner.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/files/ParaSet.h"

namespace tavi {

enum BkupMode : int {
  kBkupRead = 0,       // one axis into its axis record
  kBkupWrite = 1,      // one axis from a backup
  kBkupReadMask = 2,   // several axes, result mask
  kBkupWriteInit = 3,  // one register controller, reset first
};

// The main window's controller restart (run modally inside a tick while
// the run's timer is off); its result is not used. The main window
// installs it once; without one a mode-3 run writes without restarting.
using BkupRestartFn = std::function<int(int axis)>;
void SetBkupRestartHook(BkupRestartFn fn);

// What a backup run shows.
class IBkupUi {
 public:
  virtual ~IBkupUi() = default;
  virtual void SetCaption(const QString& text) = 0;
  // The line under the gauge ("ﾃﾞｰﾀ読込み中", "ﾃﾞｰﾀ転送完了" ...).
  virtual void SetText(const QString& text) = 0;
  // The gauge: shown from 0 to maximum (at least 1) at 0; moved on; back
  // at 0 and hidden.
  virtual void ShowGauge(int maximum) = 0;
  virtual void SetGauge(int value) = 0;
  virtual void HideGauge() = 0;
  // The run has ended: the line hidden, OK enabled.
  virtual void ShowEnd() = 0;
  // The run is over (once): completed or not. errCode > 0: a failure on
  // axis the link has not reported, for the alarm box.
  virtual void Finished(bool completed, int errCode, int axis) = 0;
};

class CBkupSeq {
 public:
  // The steps of a run.
  enum class EStep : int {
    kIdle = 0,
    // Old protocol: read, write.
    kAsciiReadPara = 1, kAsciiReadParaWait = 2, kAsciiReadPnt = 3, kAsciiReadPntWait = 4,
    kAsciiWritePara = 5, kAsciiWriteParaWait = 6, kAsciiWritePnt = 7, kAsciiWritePntWait = 8,
    // Register controller: read; write of a dump.
    kReadInfo = 9, kReadInfoWait = 10, kReadPnt = 11, kReadPntWait = 12,
    kWriteDumpPara = 13, kWriteInfoWait = 14, kWriteDumpPnt = 15, kWriteDumpPntWait = 16,
    // Storing and the end of every register write.
    kStatWaitSave = 17, kSaveParaWait = 18, kSavePntWait = 19, kStatWaitEnd = 20,
    // Old-protocol data into a register controller.
    kWriteOldPara = 21, kWriteOldParaWait = 22, kWriteOldPnt = 23, kWriteOldPntWait = 24,
    // Several axes (mode 2): each axis through the sub-steps of EAxisStep.
    kMaskAscii = 25, kMaskModbus = 26,
    kMainteWait = 27, kReadPrg = 28, kReadPrgWait = 29, kWriteDumpPrg = 30, kWriteDumpPrgWait = 31,
    // Reset before a write (mode 3).
    kInitPara = 32, kInitParaWait = 33, kInitUserDat = 34, kInitUserDatWait = 35,
    kCount
  };
  // The sub-steps of one axis in mode 2.
  enum class EAxisStep : int {
    kIdle,
    // Old protocol (under kMaskAscii).
    kAsciiPara, kAsciiParaWait, kAsciiPnt, kAsciiPntWait,
    // Register controller (under kMaskModbus); the maintenance region is
    // waited for on the first axis only.
    kMainteWait, kInfo, kInfoWait, kPnt, kPntWait, kPrg, kPrgWait,
    kCount
  };
  static constexpr int kQntStep = static_cast<int>(EStep::kCount);
  static constexpr uint32_t kTickMs = 200;
  // Steps one tick runs at most while each moves the run on.
  static constexpr int kMaxStepsPerTick = 16;

  // By axis: mode 0, 1 or 3; pntLimit caps the positions moved. Under
  // Modbus a write (mode 1 or 3) takes the old-protocol data held in the
  // offline slot 16 and converts it for the register controller. A mode-0
  // read under Modbus asks for the maintenance information at once.
  CBkupSeq(IBkupUi& ui, int mode, int pntLimit, int axis);
  // By file: mode 1 or 3 from a register dump (65,536 present flags and
  // values, owned by the caller, kept until the run is over).
  CBkupSeq(IBkupUi& ui, int mode, const uint8_t* dumpFlg, const uint16_t* dumpVal, int axis);
  // By mask: mode 2 over the axes of axisMask; bit n of *maskResult is set
  // when axis n was read completely (the run only sets bits).
  CBkupSeq(IBkupUi& ui, int mode, uint32_t* maskResult, uint32_t axisMask);
  ~CBkupSeq();
  CBkupSeq(const CBkupSeq&) = delete;
  CBkupSeq& operator=(const CBkupSeq&) = delete;

  // Caption, text and gauge for the mode and the first step; false when
  // there is nothing to run (not a mode, no axis).
  bool Prepare();
  // Starts the prepared run, or lets it tick again; nothing after its end.
  void Start();
  // One tick of the run.
  void Tick() { run_.Tick(); }
  // The owner goes away: no further tick, the busy bits given back.
  void Halt();
  // OK after the end: the end is reported again.
  void Acknowledge();

  void SetTickMs(uint32_t ms) { run_.SetTickMs(ms); }
  // The longest time a run may stand without progress (30 s).
  void SetStallLimitMs(uint32_t ms) { run_.SetStallLimitMs(ms); }

  int Mode() const { return ModeBkup; }
  int Axis() const { return NoAxis; }
  int AxisCount() const { return QntAxis; }
  EStep Step() const { return run_.Step(); }
  EAxisStep AxisStep() const { return axisRun_.Step(); }
  bool Ended() const { return ended_; }
  bool Failed() const { return failed_; }

 private:
  using EEnd = CStepRunner::EEnd;

  // ---- Gauge --------------------------------------------------------------------------
  void ShowGauge(int maximum);
  void AdvanceGauge(int value);

  // ---- Run control ----------------------------------------------------------------------
  int RawCnt() const;
  // Takes the axis for the run: false when another job holds it.
  bool SetBusy(int axis);
  void ClearBusy(int axis);
  void ReleaseBusy();
  // Marks the run failed with code (> 0; shown at the end); the result of
  // the failing step.
  int Fail(int code);
  // Mode 2: gives up the current axis (its result bit stays clear) and goes
  // to the next.
  int GiveUpAxis();
  // Mode 2: the current axis was read completely; on to the next.
  void AxisDone();
  // Clears the current axis's busy bit and takes the next axis of the list,
  // or completes the run after the last.
  void NextAxis();
  // The run went through: the text of msg, then its end.
  void Complete(int msg);
  void Ended(EEnd why, int code);
  void EndRun();
  void Finish();

  // ---- Shared request groups ------------------------------------------------------------
  // The five information regions, each as one span; *count += registers.
  int ReadInfoRegions(int axis, int32_t* count);
  // Records 0..QntData-1 of region 12, two per request.
  int ReadPntRecords(int axis);
  int ReadPrssPrgRegion(int axis);
  // Model row and data set of the dump, checked before anything is written
  // (in mode 3 before the controller is reset). 0, or an error code.
  int PrepDumpParaSet();
  int PrssPrgWriteCount() const;

  // ---- Steps ----------------------------------------------------------------------------
  int StepAsciiReadPara();
  int StepAsciiReadParaWait();
  int StepAsciiReadPnt();
  int StepAsciiReadPntWait();
  int StepAsciiWritePara();
  int StepAsciiWriteParaWait();
  int StepAsciiWritePnt();
  int StepAsciiWritePntWait();
  int StepReadInfo();
  int StepReadInfoWait();
  int StepReadPnt();
  int StepReadPntWait();
  int StepWriteDumpPara();
  int StepWriteInfoWait();
  int StepWriteDumpPnt();
  int StepWriteDumpPntWait();
  int StepStatWaitSave();
  int StepSaveParaWait();
  int StepSavePntWait();
  int StepStatWaitEnd();
  int StepWriteOldPara();
  int StepWriteOldParaWait();
  int StepWriteOldPnt();
  int StepWriteOldPntWait();
  int StepMainteWait();
  int StepReadPrg();
  int StepReadPrgWait();
  int StepWriteDumpPrg();
  int StepWriteDumpPrgWait();
  int StepInitPara();
  int StepInitParaWait();
  int StepInitUserDat();
  int StepInitUserDatWait();

  // ---- Sub-steps of one axis (mode 2) ----------------------------------------------------------
  int AxisAsciiPara();
  int AxisAsciiParaWait();
  int AxisAsciiPnt();
  int AxisAsciiPntWait();
  int AxisMainteWait();
  int AxisInfo();
  int AxisInfoWait();
  int AxisPnt();
  int AxisPntWait();
  int AxisPrg();
  int AxisPrgWait();
  // The gauge at done of the axis's work; the axis read completely when
  // whole (then the next axis).
  int AxisWorkDone(int32_t done, bool whole);
  // The current axis's sub-step, or the next axis when the current one is
  // off line.
  int StepAxis();

  void SetUpRunner();
  // The runner's table: a step called by a tick runs the steps it moves on
  // to in the same tick (RunChain); called within that chain, the step alone.
  std::vector<CStepRunner::StepFn> Chained(std::vector<CStepRunner::StepFn> steps);
  int RunChain(const CStepRunner::StepFn& first);
  // True when the axis of a one-axis run has gone off line.
  bool LineLost() const;
  // The request of the status after a write, then step (kStatWaitSave or
  // kStatWaitEnd).
  int ReqStatThen(EStep step);

  IBkupUi& ui_;
  QObject timerHost_;  // owns the runner's timer
  TStepRunner<EStep> run_;
  TStepRunner<EAxisStep> axisRun_;           // mode 2: the current axis's sub-step
  bool chaining_ = false;                    // a tick's chain of steps is under way
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  int32_t NoAxis = 0;
  int32_t ModelIdx = 0;
  int32_t ModeBkup = 0;
  int32_t QntData = 0;
  int32_t QntRegInfo = 0;
  EStep firstStep_ = EStep::kIdle;
  uint8_t FlgOldData = 0;
  const uint16_t* pDumpVal = nullptr;
  const uint8_t* pDumpFlg = nullptr;
  uint8_t FlgMainteReq = 0;
  uint32_t MaskMainteReq = 0;
  int32_t QntAxis = 0;
  int32_t IdxAxis = 0;
  int32_t NoAxisList[kQntAxis] = {};
  int32_t QntWorkAxis = 0;
  int32_t QntDoneAxis = 0;
  uint32_t* pMaskResult = nullptr;

  int gaugeMax_ = 1;
  int gaugeVal_ = 0;
  bool prepared_ = false;
  bool ended_ = false;
  bool failed_ = false;
  int failCode_ = 0;
  CAxisHold hold_;                         // the axes the run holds
  std::unique_ptr<SParaDataSet> paraSet_;  // dump parameters, checked, not yet written
};

}  // namespace tavi
