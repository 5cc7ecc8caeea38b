#pragma once
// The operations of the press run window without widgets: servo, home,
// alarm reset, jog and inching, the direct-value move, program home and
// program start, and the stop, as a 15-step machine that the window's
// 10 ms timer drives. Its step is its runner's; the rest of its state is
// the axis's manual-motion record (AxisMotion: the move block, times, jog
// direction) and PC-motion flag.
#include <QString>

#include <cstdint>
#include <functional>

#include "common/StepRunner.h"
#include "press/run/SrvPrssRunRules.h"

namespace tavi {

// What the machine needs of its window.
class ISrvPrssRunUi {
 public:
  virtual ~ISrvPrssRunUi() = default;
  virtual QString EdtText(int box) = 0;                     // PrssEdt
  virtual void SetEdtText(int box, const QString& text) = 0;
  virtual QString PrgNoText() = 0;                          // cmbNoPrgrm
  virtual bool LinkChecked() = 0;                           // chkLinkPrgrm
  // Lock or unlock the controls of a motion (held jog: dir is its button).
  virtual void LockCtrl(bool lock, bool jogHeld, int dir) = 0;
  virtual void ReleaseStopButtons() = 0;
  virtual void ErrBox(int code) = 0;                        // DspMsgErr(code, axis, -1)
  virtual void BusyBox() = 0;                               // message 215
  virtual void StartRecording() = 0;                        // a normal press recording (tbStartNrml)
};

// Motion modes.
enum SrvPrssMode : int { kModeNone = 0, kModeJog = 1, kModeInch = 2, kModeDirct = 3 };

constexpr int32_t kJogFar = 9999999;      // relative jog without home
constexpr int32_t kLimMargin = 20;        // 0.20 mm inside the soft limits
constexpr uint32_t kInchToJogMs = 1600;   // inching held this long becomes a jog
constexpr int32_t kJogVelCap = 10000;     // 100.00 mm/s: faster jog speeds fall back to MINV
constexpr uint16_t kCtlfRelative = 8;

// Press monitor engine state seen by the program start: no engine, one
// that is not yet reading data, one that reads data.
enum class PrssEngine { None, Waiting, Reading };

class CSrvPrssMove {
 public:
  // The motion steps, by their numbers (0 idle).
  enum class EStep {
    kIdle = 0,
    kHomeSend = 1,
    kHomeWait = 2,
    kJogSend = 3,
    kJogHold = 4,
    kInchSend = 5,
    kInchWait = 6,
    kDirctSend = 7,
    kDirctWait = 8,
    kStopSend = 9,
    kStopWait = 10,
    kPrgHomeSend = 11,
    kPrgHomeWait = 12,
    kPrgStartSend = 13,
    kPrgRunWait = 14,
    kCount
  };

  CSrvPrssMove(int axis, ISrvPrssRunUi& ui);

  void SetNowMs(std::function<uint32_t()> now) { now_ = std::move(now); }
  void SetEngine(std::function<PrssEngine()> engine) { engine_ = std::move(engine); }
  void SetPrgCount(int n) { prgCnt_ = n; }

  int Axis() const { return axis_; }
  EStep Step() const { return seq_.Step(); }
  int Mode() const { return mode_; }
  bool JogHeld() const { return jogHeld_; }
  int Dir() const { return dir_; }
  // The PC-motion flag is clear and the step is idle.
  bool Idle() const;

  // One 10 ms tick; false when the timer stays off (the axis dropped).
  bool Tick();

  // Operations (window handlers). Start* return whether the timer must run.
  void ServoClick();
  bool HomeClick();
  void AlarmClick();
  bool PrgHomeClick();
  bool PlayClick();
  bool StopClick();
  bool PlayTeachClick();  // false: the button goes up again
  bool JogDown(int dir, bool jog);
  // The button was released or its release can no longer be seen (focus,
  // hide, grab lost...): a held jog is stopped at once.
  void JogUp();

  // Runs the current step (for tests and the handlers).
  int RunStep();

 private:
  int StpIdle();
  int StpHomeSend();
  int StpHomeWait();
  int StpJogSend();
  int StpJogHold();
  int StpInchSend();
  int StpInchWait();
  int StpDirctSend();
  int StpDirctWait();
  int StpStopSend();
  int StpStopWait();
  int StpPrgHomeSend();
  int StpPrgHomeWait();
  int StpPrgStartSend();
  int StpPrgRunWait();

  // A tick's look at an alarm before the step: a motion under way stops.
  int LookAlarm();
  void Lock();
  void Unlock();
  bool StartStep(EStep s);
  bool Busy();
  bool Teach();
  int PrgNo();
  int32_t MarginLim(int dir) const;
  void FillBlkDefaults(bool clear);
  int SendBlk();
  // The program number of the box with a program command; then waitStep.
  int SendPrgCmd(int cmd, EStep waitStep);
  void ClearMoveFlags();
  bool Fresh();
  // On a fresh status: idle when ended, else a refusal ends the step.
  int WaitEnd(bool ended);
  int Fail();

  int axis_;
  ISrvPrssRunUi& ui_;
  std::function<uint32_t()> now_;
  std::function<PrssEngine()> engine_;
  int prgCnt_ = 64;
  int mode_ = kModeNone;
  int dir_ = 1;
  bool jogHeld_ = false;
  bool linkWaited_ = false;
  bool lost_ = false;  // the tick found the axis gone
  TStepRunner<EStep> seq_;
};

}  // namespace tavi
