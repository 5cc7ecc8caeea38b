#pragma once
// CFranaSmpl: the frequency tool's sampling sequence without widgets. It
// checks a start, then runs its fourteen states on the window's 100 ms
// timer (Tick): alarm reset and servo on, home return when needed, the
// channel choice, the recording, and with axis motion moves back and
// forth between two stored positions with a dwell at each end until the
// buffer is full. Every run ends through Stop, which takes the samples
// into the analysis record (also after a failure or a lost axis).
//
//   CFranaSmpl smpl(axis, model, engine, chart, motion, win);
//   smpl.Start(set);   // then Tick() every 100 ms
#include <QString>

#include <cstdint>
#include <functional>

#include "common/StepRunner.h"

namespace tavi {

class CChartModel;
class CCtrlMotion;
class CFranaModel;
class CSrvBufCore;

// What the sequence asks of its window and of the main window.
class IFranaSmplWin {
 public:
  virtual ~IFranaSmplWin() = default;
  // A tool text as a warning; a main-table message (arg formatted in) as
  // information or warning; a tool text as a Yes/No question (No default).
  virtual void WarnText(int text) = 0;
  virtual void MainMsg(int msg, int arg, bool info) = 0;
  virtual bool AskText(int text, int arg) = 0;
  virtual void EnblCtrl(bool on) = 0;
  // The axis's position editor: -1 when it is not open, else its
  // manual-motion step; its motion controls locked or released.
  virtual int EditPntStepMove(int axis) = 0;
  virtual void LockEditPnt(int axis, bool lock) = 0;
  // The measured data changed (what the window has to redo, kRedo...).
  virtual void Redo(unsigned redo) = 0;
};

// The window's sampling settings at the start.
struct SFranaSmplSet {
  bool Trq = true;      // chkTrqSmpl
  bool Vel = false;     // chkVelSmpl
  bool Move = false;    // chkMoveAxis
  QString Dwell;        // edtTimeWait
  int PntStart = 0;     // cmbNoPntStart (-1 none)
  int PntEnd = 1;       // cmbNoPntEnd
};

class CFranaSmpl {
 public:
  static constexpr int kItemTrq = 7, kItemVel = 5;
  static constexpr int kAlmLooks = 5;  // the alarm code fails the run at this look
  // The steps of a run.
  enum class EStep : int {
    kRecIdle = 0,
    kStAlmServo,
    kStServoWait,
    kStHome,
    kStHomeWait,
    kStRecStart,
    kStRecWait,
    kStMoveFirst,
    kStMoveFirstWait,
    kStMoveSecond,
    kStMoveSecondWait,
    kStRecordEnd,
    kStSetCh,
    kRecSetChWait,
    kCount
  };

  CFranaSmpl(int axis, CFranaModel& model, CSrvBufCore& engine, CChartModel& chart, CCtrlMotion& motion,
             IFranaSmplWin& win);

  // The start: 0 when the run began, else the message shown (421, 118 for
  // a No, 59, 215, 55, 56, 117) or -1 (no axis, or the recording refused).
  int Start(const SFranaSmplSet& set);
  // One tick of Timer1 (it does nothing while the timer is off).
  void Tick();
  // The stop procedure (the Stop button; every run ends here).
  void Stop();
  // rbTrq / rbVel after a run: the analysed channel.
  void SelectChannel(bool trq);

  bool Sampling() const { return sampling_; }
  bool TimerOn() const { return timerOn_; }
  EStep Step() const { return seq_.Step(); }
  bool RbTrqEnabled() const { return rbTrqOn_; }
  bool RbVelEnabled() const { return rbVelOn_; }
  bool AnalyseTrq() const { return analyseTrq_; }
  const int16_t* Items() const { return items_; }
  // The clock of the dwell (ms); the platform clock unless set.
  void SetClock(std::function<uint32_t()> nowMs) { nowMs_ = std::move(nowMs); }

 private:
  int StAlmServo();
  int StServoWait();
  int StHome();
  int StHomeWait();
  int StRecStart();
  int StRecWait();
  int StMove(int pnt, EStep next);
  int StMoveWait(EStep next);
  int StMoveFirst() { return StMove(idxStart_, EStep::kStMoveFirstWait); }
  int StMoveFirstWait() { return StMoveWait(EStep::kStMoveSecond); }
  int StMoveSecond() { return StMove(idxEnd_, EStep::kStMoveSecondWait); }
  int StMoveSecondWait() { return StMoveWait(EStep::kStMoveFirst); }
  int StRecordEnd();
  int StSetCh();
  int StSetChWait();
  void EndBySequence();
  int SeriesCount(int series, bool enabled) const;
  void TakeChannel();
  uint32_t Now() const;

  int axis_;
  CFranaModel& model_;
  CSrvBufCore& engine_;
  CChartModel& chart_;
  CCtrlMotion& motion_;
  IFranaSmplWin& win_;
  TStepRunner<EStep> seq_;
  bool endedInTick_ = false;  // the tick ended the run: the timer stays off
  bool sampling_ = false;
  bool timerOn_ = false;
  bool move_ = false;
  int16_t items_[8] = {};
  uint32_t timeWait_ = 0;
  int idxStart_ = 0, idxEnd_ = 1;
  bool movedOnce_ = false;
  uint32_t dwellStart_ = 0;
  int cntAlmWait_ = 0;
  bool rbTrqOn_ = true, rbVelOn_ = false, analyseTrq_ = true;
  std::function<uint32_t()> nowMs_;
};

}  // namespace tavi

namespace tavi {

struct SDatAnlyFft;

// What the tool's online construction takes from the axis's engine.
struct SFranaOnlineGeom {
  bool GeometryOk = false;  // the engine's buffer geometry is usable
  int Channels = 0;
  int Records = 0;          // records per channel
  int CycleMs = 0;          // sampling cycle
};

// The engine checks and the record's online setup: 0, or the message to
// show (57 a geometry without 2 channels of 128 records, 58 a cycle of
// 0), nothing changed. QntDatSmpl is the capacity (at most 30,000); N
// falls to 128 and the thinning to 0 when the capacity is short; the
// cycle, its decimals and the target time follow.
int SetupOnlineFrana(const SFranaOnlineGeom& g, SDatAnlyFft* d);

}  // namespace tavi
