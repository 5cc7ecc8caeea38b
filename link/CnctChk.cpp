/*
 * Runs the connection scan as two nested step tables driven by a timer. Tick() calls one step of
 * run_, and while an axis is probed that step works through probe_, which sends a request, waits
 * for its reply and goes on. Steps steer Tick through shared members: waiting_ and waitUntil_ for
 * a fixed pause, next_ for the polling interval, done_ for the end. The protocol in use lives in
 * EnvSetting.Prt itself, so switching it changes which probe steps the next round takes.
 * FinalChecks() is separate and works on the connection flags, models and unsupported marks the
 * scan left behind.
 */
#include "link/CnctChk.h"

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/CommUnit.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "link/AsciiFrame.h"
#include "link/AsciiSeq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kModelLast = 53;              // rows 0..53 name real models
constexpr uint16_t kImgLimitMax = 160;      // frame limits taken from the map header at most
constexpr int kRegMapHdrLast = 7;           // its arrival marks a map read complete
constexpr int kEnqBurstWaitMs = 150;        // the burst's own pause after its frames

// Controller types switched on as soon as they are connected.
bool ServoOnAtConnect(uint16_t type) { return type == 0xAD10 || type == 0xAD11; }

// Controller baud code of the configured rate; 4 (9,600 bps) when the
// rate has none.
int ConfiguredBaudCode() {
  // Both a setting outside the table and a rate without a controller code end as -1 here, and the
  // return below turns that into 4.
  const int idx = EnvSetting.Baud;
  const int code = (idx >= 0 && idx < 7) ? BaudToCode(BaudRateTbl[idx]) : -1;
  return code < 0 ? 4 : code;
}

}  // namespace

CCnctChk::CCnctChk(const SCnctChkConfig& config, ICnctChkView* view) : cfg_(config), view_(view) {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kReset>([this] { return StpReset(); }),
                StepAt<EStep::kOpen>([this] { return StpOpen(); }),
                StepAt<EStep::kLineSetup>([this] { return StpLineSetup(); }),
                StepAt<EStep::kBreakOn>([this] { return StpBreakOn(); }),
                StepAt<EStep::kBreakOff>([this] { return StpBreakOff(); }),
                StepAt<EStep::kLineReady>([this] { return StpLineReady(); }),
                StepAt<EStep::kBaudOrder>([this] { return StpBaudOrder(); }),
                StepAt<EStep::kBaudAck>([this] { return StpBaudAck(); }),
                StepAt<EStep::kBaudSwitch>([this] { return StpBaudSwitch(); }),
                StepAt<EStep::kRoundBegin>([this] { return StpRoundBegin(); }),
                StepAt<EStep::kNextAxis>([this] { return StpNextAxis(); }),
                StepAt<EStep::kProbeAxis>([this] { return StpProbeAxis(); }),
                StepAt<EStep::kRoundEnd>([this] { return StpRoundEnd(); }),
                StepAt<EStep::kIdentSend>([this] { return StpIdentSend(); }),
                StepAt<EStep::kIdentWait>([this] { return StpIdentWait(); }),
                StepAt<EStep::kIdentEnd>([this] { return StpIdentEnd(); }),
                StepAt<EStep::kScanEnd>([this] { return StpScanEnd(); }));
  probe_.SetSteps(StepAt<EProbe::kIdle>(nullptr), StepAt<EProbe::kAsciiP>([this] { return SubAsciiP(); }),
                  StepAt<EProbe::kAsciiSelBaud>([this] { return SubAsciiSelBaud(); }),
                  StepAt<EProbe::kAsciiWriteBaud>([this] { return SubAsciiWriteBaud(); }),
                  StepAt<EProbe::kAsciiSelC>([this] { return SubAsciiSelC(); }),
                  StepAt<EProbe::kAsciiWriteC>([this] { return SubAsciiWriteC(); }),
                  StepAt<EProbe::kAsciiServo>([this] { return SubAsciiServo(); }),
                  StepAt<EProbe::kAsciiEnd>([this] { return SubAsciiEnd(); }),
                  StepAt<EProbe::kMapHdr>([this] { return SubMapHdr(); }),
                  StepAt<EProbe::kMapDir>([this] { return SubMapDir(); }),
                  StepAt<EProbe::kMapLists>([this] { return SubMapLists(); }),
                  StepAt<EProbe::kReportId>([this] { return SubReportId(); }),
                  StepAt<EProbe::kIdent>([this] { return SubIdent(); }),
                  StepAt<EProbe::kEnd>([this] { return SubEnd(); }));
  // The scan starts at kReset on the first Tick; the constructor itself does not touch the port.
  // The protocol is remembered because the rounds later change EnvSetting.Prt.
  run_.Go(EStep::kReset);
  prtAtStart_ = EnvSetting.Prt;
  axisFirst_ = EnvSetting.AxisFirst;
  if (axisFirst_ < 0) axisFirst_ = 0;
  if (axisFirst_ > kQntAxis - 1) axisFirst_ = kQntAxis - 1;
}

bool CCnctChk::Ascii() const { return EnvSetting.Prt == kProtocolAscii; }

// With axisFirst_ 3 and axisHigh_ 0 the result is 3, so a narrow round covers axis 3 alone. Once
// axisHigh_ has been raised to, say, 7, the round runs from 3 to 7.
int CCnctChk::LastAxis() const {
  // The first round probes the first axis even when it lies above the
  // highest axis known so far.
  int last = axisHigh_ > axisFirst_ ? axisHigh_ : axisFirst_;
  return last > kQntAxis - 1 ? kQntAxis - 1 : last;
}

void CCnctChk::Show(int axis, int state) {
  if (view_) view_->ShowState(axis, state);
}

void CCnctChk::After(uint32_t ms, EStep next) {
  run_.Go(next);
  // Only the deadline is noted, nothing blocks. The next step is already current during the pause,
  // which CancelNow relies on to know that a break is on the line.
  waitUntil_ = TimeGetMs() + ms;
  waiting_ = true;
  fixedWaitMs_ += ms;
}

// Both results lead to a close. A nonzero one makes Tick close right after the step, while 0
// reaches its done_ branch, where ASCII axes without a model are taken off first.
int CCnctChk::Finish(int result) {
  done_ = true;
  run_.Halt();
  return result;
}

int CCnctChk::Fail(int code) {
  if (view_) view_->ShowErr(code, -1);
  return Finish(-1);
}

// Changes the setting only; the communication thread learns of it in StpLineSetup, which the
// callers make the next step.
void CCnctChk::SwitchProtocol(int prt) { EnvSetting.Prt = prt; }

// ---- Tick -----------------------------------------------------------------------------------

int CCnctChk::Tick() {
  // Once closed, further ticks do nothing but repeat the answer, so a late timer event cannot
  // restart a step.
  if (closed_) return kTickClose;
  // The thread has not yet taken an abort: nothing may be queued before it
  // has emptied the queues.
  const TCommThread* t = pCommThread.load();
  if (t && !t->IsFinished() && CommUnit().IsAbort()) return static_cast<int>(cfg_.Timing.PollMs);
  if (cancel_) return CancelNow();

  if (waiting_) {
    // The signed difference stays right when the millisecond counter wraps. With a deadline of
    // 0x10 and a clock of 0xFFFFFFF0 it gives 32 ms left.
    const int32_t left = static_cast<int32_t>(waitUntil_ - TimeGetMs());
    if (left > 0) return left;
    waiting_ = false;
  }
  // The default is set before the step runs, so that a step polling for a reply can replace it
  // with the shorter PollMs.
  next_ = static_cast<int>(cfg_.Timing.TickMs);
  if (run_.Call() != 0) {
    closed_ = true;
    return kTickClose;
  }
  if (cancel_) return CancelNow();  // Esc while a box of the step was open
  if (done_) {
    if (Ascii()) {
      for (int a = 0; a <= EnvSetting.Axis && a < kQntAxis; ++a)
        if (IsAxisCnct(a) && GetAxisModel(a) < 0) {
          SetAxisCnct(a, 0);
          if (view_) view_->ShowErr(kErrUnsupportedModel, a);
        }
    }
    closed_ = true;
    return kTickClose;
  }
  // The step began a fixed pause, so the time left of it counts instead of next_.
  if (waiting_) {
    const int32_t left = static_cast<int32_t>(waitUntil_ - TimeGetMs());
    return left > 0 ? left : 0;
  }
  return next_;
}

int CCnctChk::CancelNow() {
  CCommUnit& port = CommUnit();
  // StpBreakOn moves on to kBreakOff before its pause, so this step being current means the break
  // is still on. Without the release the line would stay in break after the window closes.
  if (run_.At(EStep::kBreakOff)) port.SetBreak(0);  // Esc during the break
  if (run_.At(EStep::kProbeAxis)) Show(probeAxis_, kCnctStateNone);
  // Requests still queued for the axes are dropped.
  port.SetAbort(1);
  for (int a = 0; a < kQntAxis; ++a) SetAxisCnct(a, 0);
  waiting_ = false;
  closed_ = true;
  return kTickClose;
}

// ---- Main steps ---------------------------------------------------------------------------------

int CCnctChk::StpReset() {
  CCommUnit& port = CommUnit();
  const int prt = EnvSetting.Prt;
  TCommThread* t = pCommThread.load();
  // A thread that has ended is cleaned up and the pointer read again, so that the branch below
  // creates a new one. A running thread is kept and only told the protocol.
  if (t && t->IsFinished()) {
    EndCommThread({}, 0);
    t = pCommThread.load();
  }
  if (t) {
    t->SetProtocol(prt);
  } else {
    CreateCommThread(prt, (EnvSetting.Flg0 & kFlg0NoRecvTimeout) != 0, cfg_.Ui, cfg_.UiContext, cfg_.Times);
  }
  // Tick holds back every further step until the thread has taken this abort, so old requests
  // cannot mix with those of the new scan.
  port.SetAbort(1);
  QntAxisCnct = 0;
  FreeAllAxisHolds();
  SetDispPntCur(GetDispPnt());
  ClearGwDat();
  for (int a = 0; a < kQntAxis; ++a) {
    ClearAxisData(a);
    unsupported_[a] = 0;
  }
  port.SetRcvExtendMs(EnvSetting.TimeExtendJdgRcvCmplt);
  port.Close();
  After(cfg_.Timing.ClosedMs, EStep::kOpen);
  return 0;
}

int CCnctChk::StpOpen() {
  if (CommUnit().Open(cfg_.Device, 0) != 0) return Fail(kErrPortOpen);
  run_.Go(EStep::kLineSetup);
  return 0;
}

// Entered after the port is opened and again after each change of protocol, so every round starts
// from the same line state: base rate, no old error, and a new break unless the settings skip it.
int CCnctChk::StpLineSetup() {
  CCommUnit& port = CommUnit();
  if (TCommThread* t = pCommThread.load()) t->SetProtocol(EnvSetting.Prt);
  port.ChangeBaud(0);
  // An error left over from the round before would otherwise be taken by WaitReply or StpBaudAck
  // as the failure of a new request.
  port.SetLastErr(0);
  if (EnvSetting.Flg0 & kFlg0NoBreak) {
    // The controllers are taken to be at the configured rate already.
    if (port.ChangeBaud(EnvSetting.Baud) != 0) return Fail(kErrBaudNotSupported);
    // Called directly, so the line is ready within this tick and without the break's pauses.
    return StpLineReady();
  }
  After(cfg_.Timing.PreBreakMs, EStep::kBreakOn);
  return 0;
}

int CCnctChk::StpBreakOn() {
  CommUnit().SetBreak(1);
  After(cfg_.Timing.BreakMs, EStep::kBreakOff);
  return 0;
}

int CCnctChk::StpBreakOff() {
  CommUnit().SetBreak(0);
  After(cfg_.Timing.PostBreakMs, EStep::kLineReady);
  return 0;
}

// ASCII needs no rate order here: its probe writes the rate to each axis separately, and the PC
// port follows in StpIdentSend.
int CCnctChk::StpLineReady() {
  run_.Go(Ascii() ? EStep::kRoundBegin : EStep::kBaudOrder);
  return 0;
}

int CCnctChk::StpBaudOrder() {
  // Cleared before the order is queued, so that a completion seen in StpBaudAck belongs to this
  // order and not to earlier traffic.
  CommUnit().SetRcvCmplt(0);
  if (ModbusMakerCommand(0, CmdSetBaud, ConfiguredBaudCode(), 5, 1, 0, 0) != 0) return Finish(-1);
  run_.Go(EStep::kBaudAck);
  return 0;
}

int CCnctChk::StpBaudAck() {
  CCommUnit& port = CommUnit();
  if (port.IsRcvCmplt()) {
    port.SetRcvCmplt(0);
    After(cfg_.Timing.PreSwitchMs, EStep::kBaudSwitch);
    return 0;
  }
  // An error, or running past the limit below, ends the whole scan through -1. Neither the other
  // protocol nor any axis is tried after that.
  if (port.LastErr() != 0) {
    port.SetLastErr(0);
    return -1;
  }
  if (run_.Late(cfg_.Timing.ProbeLimitMs)) return -1;
  next_ = static_cast<int>(cfg_.Timing.PollMs);  // the broadcast's silence ends on the link's clock
  return 0;
}

// The PC port changes rate only after the order has gone out and the pause has passed; changing
// earlier could garble the order while it is still on the line.
int CCnctChk::StpBaudSwitch() {
  if (CommUnit().ChangeBaud(EnvSetting.Baud) != 0) return Fail(kErrBaudNotSupported);
  run_.Go(EStep::kRoundBegin);
  return 0;
}

int CCnctChk::StpIdentSend() {
  const int burst = AsciiEnqBurst();
  fixedWaitMs_ += kEnqBurstWaitMs;
  // A burst that did not go out whole leaves the controllers at 9,600.
  if (burst == 0 && CommUnit().ChangeBaud(EnvSetting.Baud) != 0) return Fail(kErrBaudNotSupported);
  for (int a = 0; a < kQntAxis; ++a) {
    if (!IsAxisCnct(a)) continue;
    // The old ID and its received flag are cleared before the request goes out, because
    // StpIdentWait judges by that flag whether this request was answered.
    SetCntlrId(a, 0);
    SetAxisModel(a, 2);  // provisional until the controller ID arrives
    SetCntlrIdRcvd(a, 0);
    AsciiReqCntlrInfo(a);
  }
  run_.Go(EStep::kIdentWait);
  return 0;
}

int CCnctChk::StpIdentWait() {
  // One axis is enough to keep the step waiting. An axis with a communication error is not waited
  // for, as no ID is expected from it.
  bool pending = false;
  for (int a = 0; a < kQntAxis; ++a)
    pending = pending || (IsAxisCnct(a) && !IsCntlrIdRcvd(a) && !IsAxisCommErr(a));
  if (pending) {
    if (!run_.Late(cfg_.Timing.ProbeLimitMs)) return 0;
    // Never answered: such an axis is not connected.
    for (int a = 0; a < kQntAxis; ++a)
      if (IsAxisCnct(a) && !IsCntlrIdRcvd(a) && !IsAxisCommErr(a)) SetAxisCnct(a, 0);
  }
  for (int a = axisFirst_; a <= LastAxis(); ++a) {
    if (!IsAxisCnct(a)) {
      Show(a, kCnctStateNone);
      continue;
    }
    const int model = CntlrTypeToModel(GetCntlrModelCode(a));
    // A code that maps to no model row takes the axis off again, so later code finds a valid row
    // for the axes that stay connected here.
    if (model < 0 || model > kModelLast) {
      SetAxisCnct(a, 0);
      Show(a, kCnctStateUnsupported);
      if (axisHigh_ == EnvSetting.Axis) Show(a, kCnctStateNone);
      continue;
    }
    SetAxisModel(a, model);
    Show(a, kCnctStateConnected);
    SetStatInqRcvd(a, 1);
    SetPollStatRcvd(a, 1);
  }
  After(cfg_.Timing.EndMs, EStep::kIdentEnd);
  return 0;
}

int CCnctChk::StpIdentEnd() {
  // Controllers that answered their probe but could not be identified
  // are no connection: the scan ends as one that found no controller,
  // without a word of the protocol it connected with.
  bool any = false;
  for (int a = 0; a < kQntAxis; ++a) any = any || IsAxisCnct(a);
  if (!any) return Finish(-1);
  // Shown only when the controllers answered to the protocol that was not configured, since
  // EnvSetting.Prt now differs from the start.
  if (EnvSetting.Prt != prtAtStart_ && view_)
    view_->ShowMsg(FormatMsg(MsgTextAbs(470), {MsgTextAbs(443)}), kMbIconWarning);
  return Finish(0);
}

int CCnctChk::StpScanEnd() { return Finish(0); }

// ---- Probe rounds -----------------------------------------------------------------------------
// A round goes from axis to axis in one tick until an axis waits for a reply.

int CCnctChk::StpRoundBegin() {
  probeAxis_ = axisFirst_;
  found_ = false;
  roundOver_ = false;
  ++rounds_;
  return run_.Run(EStep::kNextAxis);
}

int CCnctChk::StpNextAxis() {
  if (roundOver_ || probeAxis_ > LastAxis()) return run_.Run(EStep::kRoundEnd);
  const int a = probeAxis_;
  SetAxisCnct(a, 1);  // so that the thread sends to it
  probe_.Go(Ascii() ? EProbe::kAsciiP : EProbe::kMapHdr);
  // A probe that failed leaves this flag set, because WaitReply clears it only on arrival. Left
  // set, the next axis would wait for a reply to a request it never sent.
  subSent_ = false;
  Show(a, kCnctStateProbing);
  return run_.Run(EStep::kProbeAxis);
}

int CCnctChk::StpProbeAxis() {
  const int a = probeAxis_;
  const int r = RunProbeAxis();
  // The step stays current and polls again after PollMs, and probe_ keeps its place between the
  // ticks.
  if (r == kWaiting) {
    next_ = static_cast<int>(cfg_.Timing.PollMs);
    return 0;
  }
  if (r != 0) {
    // Takes back the connected flag that StpNextAxis set for the sake of sending.
    SetAxisCnct(a, 0);
    if (!Ascii() && unsupported_[a]) Show(a, kCnctStateUnsupported);
    // While axisHigh_ is still below the configured last axis the round is a narrow one, and its
    // first silent axis ends it. In a wide round a silent axis is only shown as empty and the next
    // one is tried.
    if (axisHigh_ < EnvSetting.Axis)
      roundOver_ = true;
    else
      Show(a, kCnctStateNone);
  } else {
    found_ = true;
    if (Ascii()) Show(a, kCnctStateAsciiFound);
    // A first success widens the running round. With first axis 0 and EnvSetting.Axis 7, an answer
    // from axis 0 raises LastAxis() from 0 to 7, and axes 1 to 7 are probed in the same round.
    axisHigh_ = EnvSetting.Axis;
  }
  ++probeAxis_;
  return run_.Run(EStep::kNextAxis);
}

int CCnctChk::StpRoundEnd() {
  const int other = prtAtStart_ == kProtocolAscii ? kProtocolModbus : kProtocolAscii;
  if (found_) {
    if (Ascii()) {
      run_.Go(EStep::kIdentSend);
      return 0;
    }
    if (EnvSetting.Prt != prtAtStart_ && view_)
      view_->ShowMsg(FormatMsg(MsgTextAbs(470), {MsgTextAbs(444)}), kMbIconWarning);
    After(cfg_.Timing.EndMs, EStep::kScanEnd);
    return 0;
  }
  // Protocol and axisHigh_ together tell which round has just failed. After the starting protocol
  // the other one follows; after the other one the range is widened and the starting protocol
  // comes back, until the range is already wide. If EnvSetting.Axis is 0 there is nothing to
  // widen, and the scan ends after two rounds.
  if (EnvSetting.Prt == prtAtStart_) {
    SwitchProtocol(other);
    run_.Go(EStep::kLineSetup);
    return 0;
  }
  if (axisHigh_ < EnvSetting.Axis) {
    axisHigh_ = EnvSetting.Axis;
    SwitchProtocol(prtAtStart_);
    run_.Go(EStep::kLineSetup);
    return 0;
  }
  // No controller in any round.
  if (Ascii()) return Finish(-1);
  After(cfg_.Timing.EndMs, EStep::kScanEnd);
  return 0;
}

int CCnctChk::RunProbeAxis() {
  // A step whose reply has arrived returns 0 with the next step set, so the loop sends the
  // following request in the same tick. It ends at a step that waits or fails, or when the last
  // step halts the table.
  while (!probe_.Idle()) {
    const int r = probe_.Call();
    if (r != 0) return r;
  }
  return 0;
}

int CCnctChk::Sent() {
  subStartMs_ = TimeGetMs();
  subSent_ = true;
  return kWaiting;
}

int CCnctChk::Replied(bool arrived, EProbe next) {
  const int r = WaitReply(arrived);
  if (r == 0) probe_.Go(next);
  return r;
}

int CCnctChk::WaitReply(bool arrived) {
  // Arrival is looked at first, so a reply that is in counts even if an error has been noted or
  // the limit has passed.
  if (arrived) {
    subSent_ = false;
    return 0;
  }
  CCommUnit& port = CommUnit();
  if (port.LastErr() != 0) {
    // The error is used up here, so that it is not charged to the next axis as well.
    port.SetLastErr(0);
    return -1;
  }
  if (DiffTimeMs(TimeGetMs(), subStartMs_) >= cfg_.Timing.ProbeLimitMs) return -1;
  return kWaiting;
}

// ---- ASCII probe sub-steps ----------------------------------------------------------------------

int CCnctChk::AsciiProbe(const char* cmd, int32_t a1, int32_t a2, EProbe next, bool restartClock) {
  CCommUnit& port = CommUnit();
  if (!subSent_) {
    port.SetRcvCmplt(0);
    if (AsciiQueueCommand(probeAxis_, cmd, a1, a2, 0, nullptr, kAsciiQueBulk) != 0) return -1;
    // Without a restart subStartMs_ keeps the time of the request before. If that one took 20 s of
    // a 30 s limit, this one has 10 s left.
    if (!restartClock) {
      subSent_ = true;
      return kWaiting;
    }
    return Sent();
  }
  return Replied(port.IsRcvCmplt() != 0, next);
}

int CCnctChk::SubAsciiP() { return AsciiProbe("p", 0, 5, EProbe::kAsciiSelBaud, true); }
// The reply to this first "T4" may take as long as counted from the "p".
int CCnctChk::SubAsciiSelBaud() { return AsciiProbe("T4", 0x00000009, 0, EProbe::kAsciiWriteBaud, false); }
int CCnctChk::SubAsciiWriteBaud() {
  // The old protocol goes no faster than 115,200 bps: the settings follow.
  if (!subSent_ && EnvSetting.Baud > 4) EnvSetting.Baud = 4;
  // The code is worked out after the cap above, so the rate written to the controller is the same
  // one StpIdentSend later gives the PC port.
  return AsciiProbe("W4", ConfiguredBaudCode(), 0, EProbe::kAsciiSelC, true);
}
// The requests go in pairs, a "T4" and then the "W4" that belongs to it. Each is sent only after
// the reply to the one before, so the order of the pairs must be kept.
int CCnctChk::SubAsciiSelC() { return AsciiProbe("T4", 0x0000000C, 0, EProbe::kAsciiWriteC, true); }
int CCnctChk::SubAsciiWriteC() { return AsciiProbe("W4", 5, 0, EProbe::kAsciiServo, true); }
int CCnctChk::SubAsciiServo() { return AsciiProbe("q", 1, 0, EProbe::kAsciiEnd, true); }

int CCnctChk::SubAsciiEnd() {
  // Halting makes the table idle, which RunProbeAxis reports as success.
  probe_.Halt();
  return 0;
}

// ---- Modbus probe sub-steps ---------------------------------------------------------------------

int CCnctChk::SubMapHdr() {
  const int a = probeAxis_;
  if (!subSent_) {
    SetMapHdrRcvd(a, 0);
    // Reads registers 0 to 7. Register 7 is the last of them, so its arrival means that the values
    // SubMapDir works from are in the image.
    if (ModbusReadRegisters(a, 0, kRegMapHdrLast + 1, 0) != 0) return -1;
    return Sent();
  }
  return Replied(IsMapHdrRcvd(a) != 0, EProbe::kMapDir);
}

int CCnctChk::SubMapDir() {
  const int a = probeAxis_;
  if (!subSent_) {
    SetMapHdrRcvd(a, 0);
    for (int reg : {3, 4}) {
      uint16_t v = 0;
      GetRegImgVal(a, reg, &v);
      // The limits are cut in the image itself, so code reading them later sees the cut value: 200
      // becomes 160, while 100 stays.
      if (v > kImgLimitMax) SetRegImgVal(a, reg, kImgLimitMax);
    }
    uint16_t perEntry = 0, entries = 0;
    GetRegImgVal(a, 1, &perEntry);
    GetRegImgVal(a, 2, &entries);
    // Widened before multiplying, so even 65535 times 65535 fits without overflow, and so does the
    // 8 added below. With 4 registers per entry and 22 entries the count is 88, which is registers
    // 8 to 95.
    const uint32_t count = static_cast<uint32_t>(perEntry) * entries;
    // A directory that is empty or does not fit the register space describes
    // no map this program can use: the controller counts as unsupported.
    if (count == 0 || 8 + count > static_cast<uint32_t>(kQntRegImg)) {
      unsupported_[a] = 1;
      return -1;
    }
    if (ModbusReadRegisters(a, 8, static_cast<int>(count), 0) != 0) return -1;
    // Register 7 is read again purely as an end mark. It is queued behind the directory, so its
    // arrival tells that the directory reads have been dealt with; sent first, it would let the
    // next step start on incomplete data.
    if (ModbusReadRegisters(a, kRegMapHdrLast, 1, 0) != 0) return -1;
    return Sent();
  }
  return Replied(IsMapHdrRcvd(a) != 0, EProbe::kMapLists);
}

int CCnctChk::SubMapLists() {
  const int a = probeAxis_;
  if (!subSent_) {
    // Cleared again, since the end mark of the step before has left it set.
    SetMapHdrRcvd(a, 0);
    // A region reported twice, in an unknown format or in a layout that
    // runs past the image makes the controller unsupported.
    if (BuildMapDirectory(a) != 0) {
      unsupported_[a] = 1;
      return -1;
    }
    for (int region = 0; region < kQntRegArea; ++region) {
      const int32_t list = GetAreaField(a, region, kAreaFldItemList);
      const int32_t items = GetAreaField(a, region, kAreaFldItemCnt);
      // A region without a list or items has nothing to read, and a request for it would ask for
      // address or length 0.
      if (list == 0 || items == 0) continue;
      // Two registers are read per item, so a list of 10 items takes 20. Register 7 follows all
      // the lists as the end mark, as in SubMapDir.
      if (ModbusReadRegisters(a, list, 2 * items, 0) != 0) return -1;
    }
    if (ModbusReadRegisters(a, kRegMapHdrLast, 1, 0) != 0) return -1;
    return Sent();
  }
  return Replied(IsMapHdrRcvd(a) != 0, EProbe::kReportId);
}

int CCnctChk::SubReportId() {
  const int a = probeAxis_;
  if (!subSent_) {
    // Can run only now: it works on the item lists that SubMapLists has brought into the image.
    if (BuildMapItems(a) != 0) {
      unsupported_[a] = 1;
      return -1;
    }
    CommUnit().SetRcvCmplt(0);
    SetCntlrIdRcvd(a, 0);
    if (ModbusReportId(a, 0) != 0) return -1;
    return Sent();
  }
  return Replied(IsCntlrIdRcvd(a) != 0, EProbe::kIdent);
}

int CCnctChk::SubIdent() {
  const int a = probeAxis_;
  if (!subSent_) {
    const int model = CntlrTypeToModel(GetCntlrModelCode(a));
    if (model < 0 || model > kModelLast) {
      unsupported_[a] = 1;
      return -1;
    }
    SetAxisModel(a, model);
    // The unsupported marks are cleared only in StpReset, so a mark from an earlier round still
    // decides what is shown here.
    Show(a, unsupported_[a] ? kCnctStateMapUnknown : kCnctStateConnected);
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(a, kAreaStat, &start, &len);
    // A map without a status region is no failure; the read is just left out. The step then waits
    // on the axis data alone, which is queued last.
    if (start != 0 && len > 0 && ModbusReadRegisters(a, start, len, 0) != 0) return -1;
    SetInitDatRcvd(a, 0);
    if (ModbusReadAxisData(a, 0) != 0) return -1;
    return Sent();
  }
  return Replied(IsInitDatRcvd(a) != 0, EProbe::kEnd);
}

int CCnctChk::SubEnd() {
  const int a = probeAxis_;
  SetInitDatRcvd(a, 0);
  probe_.Halt();
  // The result is not looked at: the axis has been identified and stays connected even if this
  // command could not be queued.
  if (ServoOnAtConnect(GetCntlrModelCode(a))) ModbusMakerCommand(a, CmdServo, 1, 0, 0, 0, 1);
  return 0;
}

// ---- Final checks -------------------------------------------------------------------------------

void CCnctChk::FinalChecks() {
  QString unsupported;
  bool tarn = false, dova = false, cf03 = false, gateway = false;
  for (int a = 0; a <= EnvSetting.Axis && a < kQntAxis; ++a) {
    if (unsupported_[a]) {
      unsupported += QString::number(a) + u',';
      // An unsupported axis is only named in the message and takes no part in the checks for mixed
      // kinds.
      continue;
    }
    if (!IsAxisCnct(a)) continue;
    const int row = GetAxisModel(a);
    const SCntlrModel* m = (row >= 0 && row <= kModelLast) ? CntlrModelRow(row) : nullptr;
    if (!m) continue;
    if (m->Family == kFamilySmall) {
      // Within the small family these six rows form a kind of their own, and its other rows count
      // as dova. Every other family counts as tarn.
      const bool isCf03 = row == 19 || row == 20 || row == 25 || row == 26 || row == 38 || row == 39;
      (isCf03 ? cf03 : dova) = true;
    } else {
      tarn = true;
    }
    if (row == 43 || row == 50 || row == 51 || row == 52) gateway = true;
  }
  auto refuse = [this](int msgNo) {
    // A refused mix disconnects all axes, not just those of one kind.
    for (int a = 0; a < kQntAxis; ++a) SetAxisCnct(a, 0);
    if (view_) view_->ShowMsg(MsgTextAbs(msgNo), kMbIconStop);
  };
  // Tested first, so when all three kinds are present message 1881 is the one shown. The check
  // after it then handles cf03 together with just one other kind; cf03 alone passes both.
  if (tarn && dova) {
    refuse(1881);
    return;
  }
  if (cf03 && (tarn || dova)) {
    refuse(1989);
    return;
  }
  if (!unsupported.isEmpty()) {
    // Drops the last comma: "2,5," becomes "2,5".
    unsupported.chop(1);
    if (view_) view_->ShowMsg(FormatMsg(MsgTextAbs(1869), {unsupported}), kMbIconWarning);
  }
  // Reached only when no mix was refused, so nothing is asked of the gateway after the axes have
  // been disconnected.
  if (gateway) {
    ModbusReadRegisters(kAxisGw1, kRegGwId, 2, 0);
    ModbusReadRegisters(kAxisGw1, kRegGwOptWord, 2, 0);
  }
}

}  // namespace tavi
