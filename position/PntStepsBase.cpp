/*
 * Runs the shared part of a position editor's work: reading and writing the position table over
 * the line, and jogging, inching, homing, moving and stopping the axis. A button or StartOnline
 * stands a runner at a first step, and the timers then call the current step until it moves on
 * through the callbacks its editor passed in. Transfer steps share AxisXfer, the busy bit and the
 * gauge, and finish in StpXferEnd; motion steps share the axis's SAxisMotion. A step returns 0 to
 * go on or wait and -1 on failure, and reply flags are cleared before the request they belong to.
 */
#include "position/PntStepsBase.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/files/DataFileHdr.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "position/PntRegXfer.h"

namespace tavi {

namespace {

constexpr int kMsgBusy = 215;  // "ﾃﾞｰﾀ送受信中です。"
constexpr int kMsgReading = 187;      // "受信中"
constexpr int kMsgLoseChanges = 188;  // the changes are lost
constexpr int kMsgWriting = 191;      // "転送中"
constexpr int kMsgXfer = 352;         // positions 0..n are sent
constexpr int kMsgXferCut = 1098;     // ... and those from n on are not
constexpr int kMsgMoving = 216, kMsgStopFirst = 217;
constexpr int kErrNotTeach = 0x124;          // data may not be edited outside a MANU teach mode
constexpr int kStepsErrNotTeachOpr = 0x125;  // no operation outside a MANU teach mode

}  // namespace

// With no askPassword callback installed, a password that has to be asked counts as not passed.
bool PasswordPassed(const SPntEditEnv& env, int kind, uint32_t cntlrPass) {
  const SPassAsk ask = PasswordToAsk(kind, cntlrPass);
  return !ask.Ask || (env.askPassword && env.askPassword(ask.Code));
}

CPntStepsBase::CPntStepsBase(CPntTableBase& table, IPntEditUi& ui, IPntAsk& ask, SPntEditEnv env)
    : ui_(ui), ask_(&ask), env_(std::move(env)), pntTable_(table) {}

CPntStepsBase::~CPntStepsBase() = default;

SPntXferRun CPntStepsBase::XferRunHooks() {
  SPntXferRun how;
  how.nowMs = [this] { return Now(); };
  how.lost = [this] { return AxisXfer >= 0 && (IsAxisCommErr(AxisXfer) || !Connected(AxisXfer)); };
  how.progress = [this] {
    const int a = AxisXfer;
    return std::vector<int64_t>{pauseDone_, GetPntXferNo(a), busy_.Hold().GetInfoRegCnt(a), GetParaXferNo(a)};
  };
  how.onLost = [this] { XferLost(); };
  // A transfer whose step and counters have not moved within the limit ends
  // with error 769: a controller that never becomes ready to store, a reply
  // that never comes.
  how.onStalled = [this] { XferFail(kErrRecvTimeout); };
  // However a step ended the transfer, step 0 cleans up after it.
  how.onEnded = [this] {
    // XferFail and EndIfCloseReq have already run step 0 by the time this is called, which leaves
    // AxisXfer at -1; the test keeps the cleanup from running twice.
    if (AxisXfer >= 0) EndXfer();
  };
  return how;
}

uint32_t CPntStepsBase::Now() const { return env_.nowMs ? env_.nowMs() : TimeGetMs(); }

// Without a motion record for the axis the caller gets a shared dummy, so the reference is usable
// in every case, but what is written to it reaches no axis.
SAxisMotion& CPntStepsBase::Mot() const {
  static SAxisMotion none;
  SAxisMotion* m = AxisMotionOf(Axis());
  return m ? *m : none;
}

// The editor's own axis is judged by the table's axis object, any other by the program-wide
// connection state.
bool CPntStepsBase::Connected(int axis) const {
  if (axis == pntTable_.AxisEdit && pntTable_.Axis()) return pntTable_.Axis()->IsConnected();
  return IsAxisCnct(axis) != 0;
}

bool CPntBusyBit::Set(int axis, bool on) {
  // Giving back ignores the axis argument, which is why the callers pass -1.
  if (!on) {
    hold_.FreeAll();
    axis_ = -1;
    return true;
  }
  if (axis < 0 || axis >= kQntAxis) return false;
  // Moving to another axis frees the old one first, so one editor does not hold two.
  if (axis_ >= 0 && axis_ != axis) hold_.Free(axis_);
  if (!hold_.Take(axis)) return false;
  axis_ = axis;
  return true;
}

int CPntStepsBase::XferFail(int code) {
  // Kept before EndXfer, which sets AxisXfer to -1; the box would otherwise not name the axis. The
  // cleanup comes before the box so that the busy bit is not held while the user reads it.
  const int axis = AxisXfer;
  EndXfer();
  ask_->ErrBox(code, axis, -1);
  return -1;
}

void CPntStepsBase::EndIfCloseReq() {
  if (!IsCloseReq) return;
  // The request is used up first, then the transfer is ended at once so that the window closes
  // with the busy bit given back and AxisXfer at -1.
  IsCloseReq = false;
  EndXfer();
  ui_.CloseWindow();
}

bool CPntStepsBase::MoveFormOpen() const { return env_.moveFormOpen && env_.moveFormOpen(); }

uint16_t CPntStepsBase::Almc() const {
  uint16_t v = 0;
  GetMapItemVal(Axis(), mi::ALMC.Area, mi::ALMC.Item, 0, &v);
  return v;
}

bool CPntStepsBase::RefusedBusy() {
  // The whole mask is tested, so a transfer on a different axis refuses too.
  if (AxisBusyMask.load() == 0) return false;
  ask_->Box(MsgText(kMsgBusy), kMbIconWarning);
  return true;
}

bool CPntStepsBase::TeachOrSwitch(int axis) {
  // The switch is offered only when the axis is not in a teach mode yet; without the callback the
  // answer is no.
  return IsModeTeach(axis) || (env_.askSwitchToTeachMode && env_.askSwitchToTeachMode(axis) == 0);
}

bool CPntStepsBase::TeachOnRelease(int axis) { return IsModeTeach(axis) != 0; }

// ---- Reads -----------------------------------------------------------------------------------

void CPntStepsBase::StartOnline() {
  const int axis = Axis();
  if (axis < 0 || !pntTable_.IsOnline) return;
  SetPntEditOpen(axis, 1);
  // With this flag cleared, RegReadInfo queues the parameter reads instead of going straight to
  // the used-position map.
  SetAxisDatFlg(axis, kDatFlgRawParaAll, 0);
  SetAxisDatFlg(axis, 3, 0);
  ui_.SetTimer2(true);
  if (!Connected(axis)) return;  // nothing to read: the table stays empty
  ui_.SetXferText(MsgText(kMsgReading));
  // Set before StartRead, because the first step is called inside it and takes its axis from here.
  AxisXfer = axis;
  QntPntXfer = pntTable_.QntPnt;
  StartRead(false);
  // A first step that failed has gone through XferFail and left AxisXfer at -1, so there is
  // nothing for Timer1 to tick.
  if (AxisXfer >= 0) ui_.SetTimer1(true);
}

void CPntStepsBase::tbRfrshClick() {
  if (Axis() < 0 || StepXfer() != 0 || !Connected(Axis())) return;
  if (CanRefresh()) Refresh();
}

void CPntStepsBase::Refresh() {
  if (pntTable_.IsChgPnt &&
      ask_->Box(MsgText(kMsgLoseChanges), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  ui_.SetXferText(MsgText(kMsgReading));
  AxisXfer = Axis();
  StartRead(true);
  if (AxisXfer >= 0) ui_.SetTimer1(true);
}

// ---- The write ---------------------------------------------------------------------------------

void CPntStepsBase::bSaveCtClick() {
  const CPntTableBase& t = pntTable_;
  if (ui_.IsEditingCell() || StepXfer() != 0 || AxisXfer >= 0) return;
  // An online table without changes has nothing to send; a file's table is sent whether changed or
  // not.
  if (t.IsOnline && !t.IsChgPnt) return;
  if (const int moving = FindAxisPcMotion(); moving >= 0) {
    ask_->BoxAxisPnt(kMsgMoving, kMsgStopFirst, moving, -1, kMbIconWarning);
    return;
  }
  // What a cut file lacks reads as 0: nothing of it goes to a controller
  // unasked.
  if (!t.IsOnline && t.FileCut &&
      ask_->Box(DataFileCutAskText(), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  int target = -1;
  if (t.IsOnline) {
    target = Axis();
    QntPntXfer = t.QntPnt;
  } else {
    // The lowest of the axes chosen.
    const int32_t mask = env_.selectXferAxes ? env_.selectXferAxes() : 0;
    // A mask of 0x0C, for example, has bits 2 and 3 set and gives axis 2; a mask of 0 leaves -1,
    // and the write is dropped without a message.
    for (int a = 0; a < kQntAxis && target < 0; ++a)
      if ((uint32_t(mask) >> a) & 1u) target = a;
    if (target < 0 || !FileTarget(target)) return;
  }
  IsParaXfer = false;
  if (!IsAxisCnct(target) || QntPntXfer < 1) return;
  if (!TeachOrSwitch(target)) {
    ask_->ErrBox(kErrNotTeach, target, -1);
    return;
  }
  if (!RowsForWrite(target)) return;
  // Looks for a row beyond the transfer that holds a position. If 16 positions are sent and row 20
  // of a longer table is filled, the question says that 0 to 15 are sent and those from 16 on are
  // not.
  int cut = -1;
  for (int p = QntPntXfer; p < t.QntPnt && cut < 0; ++p)
    if (!t.Cell(CPntTableBase::kPosCol, p).trimmed().isEmpty()) cut = p;
  const QString text = cut >= 0 ? FormatMsg(MsgText(kMsgXferCut), {0, QntPntXfer - 1, QntPntXfer})
                                : FormatMsg(MsgText(kMsgXfer), {0, QntPntXfer - 1});
  if (ask_->Box(text, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
  if (!StartWrite(target)) return;
  // The table is not to be moved to while it is being rewritten.
  if (!SetBusy(target, true)) {
    // Halted rather than ended: the write only stands at its first step, and AxisXfer, the gauge
    // and the controls have not been touched here, so step 0 has nothing to clean up.
    HaltXfer();
    ask_->Box(MsgText(kMsgBusy), kMbIconWarning);
    return;
  }
  AxisXfer = target;
  ui_.SetXferText(MsgText(kMsgWriting));
  ui_.DisableCtrlsXfer();
  ui_.SetTimer1(true);
}

// XferEnded is called last, so an editor's hook finds the busy bit given back and AxisXfer at -1.
int CPntStepsBase::StpXferEnd() {
  SetBusy(-1, false);
  AxisXfer = -1;
  pauseDone_ = false;
  ui_.HideGauge();
  ui_.SetXferText(QString());
  ui_.SetEnblCtrls();
  XferEnded();
  return -1;
}

// ---- The transfer's tick ------------------------------------------------------------------

bool CPntStepsBase::Timer1Timer() {
  if (AxisXfer < 0) return true;
  TickXfer();
  // A tick that ended the transfer has set AxisXfer to -1, and the timer is then not armed again.
  return AxisXfer >= 0;
}

// Does the cleanup itself instead of running step 0, so XferEnded is not called. A pending close
// request is dropped: the write did not complete, and the window stays open.
void CPntStepsBase::XferLost() {
  IsCloseReq = false;
  SetBusy(-1, false);
  ui_.HideGauge();
  ui_.SetXferText(QString());
  pauseDone_ = false;
  ui_.SetEnblCtrls();
  AxisXfer = -1;
}

// ---- Motion ----------------------------------------------------------------------------------

int CPntStepsBase::GetStepMove() const { return Axis() >= 0 ? Mot().StepMove : 0; }

bool CPntStepsBase::Timer2Timer() {
  const int a = Axis();
  if (!pntTable_.IsOnline || a < 0) return false;
  // Checked before anything else in the tick: once the line is gone the motion is put to idle and
  // the timer is not armed again.
  if (MotionLineLost(a)) return false;
  ui_.DspStat();
  if (IsAlmOccurred(a) && !MoveFormOpen()) {
    // Cleared here so that one alarm stops the motion once. While the multi-axis move window is
    // open the mark is left standing.
    SetAlmOccurred(a, 0);
    if (IsPcMotionActive(a) || !(GetStepMove() == 0 || StopAwaited())) {
      ui_.SetEnblCtrls();
      ui_.RaiseButton(IPntEditUi::Btn::Stop);
      IsJogHeld = 0;
      RunStop();
      // A register axis goes idle as soon as the stop has been sent; otherwise the editor's stop
      // steps go on waiting for the end.
      if (RegisterProtocol()) GoMoveIdle();
      SetPcMotionActive(a, 0);
    }
  }
  // A release that never came (a box opened, the grab was lost): the jog
  // button is no longer down, so the jog ends.
  if (IsJogHeld && !ui_.IsJogButtonDown()) IsJogHeld = 0;
  TickMove();
  return true;
}

void CPntStepsBase::JogDown(bool forward) {
  const int a = Axis();
  if (a < 0 || pntTable_.IsAxisInvalid || GetStepMove() != 0 || !IsModeTeach(a)) return;
  if (Almc() != 0) {
    ui_.RaiseButton(IPntEditUi::Btn::Jog);
    return;
  }
  const bool jog = ui_.IsJogMode();
  if (!JogFirstStep(forward, jog)) return;
  // The slider's 1-based position becomes a speed index, so position 3 gives 2. For inching -1 is
  // stored, which StartJogPhase reads as "begin at the slowest and speed up".
  Mot().IdxJogSpd = jog ? std::clamp(ui_.JogSpeedPos() - 1, 0, kQntJogSpd - 1) : -1;
  IsJogHeld = 1;
  SetPcMotionActive(a, 1);
  // JogFirstStep has stood the motion at its first step; calling it here sends the command without
  // waiting for the next tick.
  TickMove();
  ui_.SetTimer2(true);
}

void CPntStepsBase::JogUp() {
  const int a = Axis();
  if (a < 0 || pntTable_.IsAxisInvalid) return;
  IsJogHeld = 0;
  // The held step sees the release in this call and goes to the stop at once. The teach-mode check
  // follows, so a refusal box cannot delay the stop.
  TickMove();
  if (!TeachOnRelease(a)) ask_->ErrBox(kStepsErrNotTeachOpr, a, -1);
}

void CPntStepsBase::sbStopClick() {
  const int a = Axis();
  if (a < 0) return;
  IsJogHeld = 0;
  RunStop();
  ui_.RaiseButton(IPntEditUi::Btn::Stop);
  // With the PC-motion flag set, the stop steps bring the motion to idle; without it the step is
  // put to idle right after the stop's first step.
  if (!IsPcMotionActive(a)) GoMoveIdle();
}

void CPntStepsBase::ToggleRunNext(bool play) {
  SAxisMotion& m = Mot();
  // A set flag is cleared by either button, so the run ends after the current move. Setting it
  // again takes sbPlay, and only while that button is down.
  if (m.FlgMove & kFlgMoveNext)
    m.FlgMove &= static_cast<uint8_t>(~kFlgMoveNext);
  else if (play && ui_.IsPlayDown())
    m.FlgMove |= kFlgMoveNext;
}

void CPntStepsBase::SetRunFrom(int p, bool play, const std::function<bool(int pnt)>& hasPos) {
  SAxisMotion& m = Mot();
  const SPntRunRange r = PntRunRange(p, pntTable_.QntPnt, hasPos);
  m.PntTarget = r.target;
  m.PntFirst = r.first;
  m.PntLast = r.last;
  // A range of a single row, such as first 3 and last 3, has no next position, so the flag stays
  // off even for sbPlay.
  if (play && r.first != r.last)
    m.FlgMove |= kFlgMoveNext;
  else
    m.FlgMove &= static_cast<uint8_t>(~kFlgMoveNext);
}

bool CPntStepsBase::MotionRuns() const {
  const int a = Axis();
  return a >= 0 && (IsPcMotionActive(a) || GetStepMove() != 0);
}

void CPntStepsBase::JogLost() {
  if (!IsJogHeld || Axis() < 0) return;
  // Same release as JogUp but without the teach-mode box, as the user did not let go of a button
  // here.
  IsJogHeld = 0;
  TickMove();
}

void CPntStepsBase::Shutdown() {
  const int a = Axis();
  // The busy bit and AxisXfer are reset by hand because the runner is halted without its end step,
  // which would work on the controls of a window that is going.
  SetBusy(-1, false);
  AxisXfer = -1;
  HaltXfer();
  if (a < 0 || !pntTable_.IsOnline) return;
  if (IsJogHeld || MotionRuns()) {
    IsJogHeld = 0;
    StopLostJog();
    GoMoveIdle();
  }
  if (ClearsEditOpenMark()) SetPntEditOpen(a, 0);
  SetPcMotionActive(a, 0);
}

bool CPntStepsBase::MotionLineLost(int axis) {
  if (Connected(axis)) return false;
  StopLostJog();
  IsJogHeld = 0;
  ui_.SetEnblCtrls();
  GoMoveIdle();
  SetPcMotionActive(axis, 0);
  return true;
}

void CPntStepsBase::TakeCurrentPos(int col, int pnt, const QString& now, int firstRest, int nextCol) {
  CPntTableBase& t = pntTable_;
  t.SetCell(col, pnt, now);
  bool rest = true;
  // One filled cell from firstRest on is enough to keep the row as the user made it.
  for (int c = firstRest; c < t.QntCol(); ++c) rest = rest && t.Cell(c, pnt).isEmpty();
  if (rest) t.FillRowDefaults(pnt);
  t.SetChgPnt(pnt, true);
  // On the last row the cursor stays where it is.
  if (pnt < t.QntPnt - 1) ui_.SetCursor(nextCol, pnt + 1);
}

// ---- Register-protocol transfer steps -----------------------------------------------------

int CPntStepsBase::RegReadInfo(const XferGo& wait, const XferRun& map) {
  const int a = AxisXfer;
  ui_.DisableCtrlsXfer();
  // Stays 0 when the reads are skipped, so the gauge positions in RegWaitPnt get no offset.
  QntRegInfoXfer = 0;
  if (GetAxisDatFlg(a, kDatFlgRawParaAll)) {
    IsParaXfer = false;
    return map();
  }
  // Another job that holds the axis is waited for (within the stall limit).
  if (!SetBusy(a, true)) return 0;
  IsParaXfer = true;
  // Reset before the reads are queued, since RegWaitInfo compares this count with the number of
  // registers asked for.
  busy_.Hold().SetInfoRegCnt(a, 0);
  if (QueuePntInfoReads(a, &QntRegInfoXfer) != 0) return QueueFail();
  ui_.ShowGauge(QntRegInfoXfer + QntPntXfer);
  wait();
  return 0;
}

int CPntStepsBase::RegWaitInfo(const XferRun& map) {
  const int n = busy_.Hold().GetInfoRegCnt(AxisXfer);
  ui_.SetGauge(n);
  if (n < QntRegInfoXfer) return 0;
  return map();
}

int CPntStepsBase::RegReqPntMap(const XferGo& wait) {
  // Cleared before the request, or a map received earlier would pass for the reply to this one.
  SetPntUsedMapRcvd(AxisXfer, 0);
  if (QueueUsedWordReads(AxisXfer) != 0) return QueueFail();
  wait();
  return 0;
}

int CPntStepsBase::RegWaitPntMap(const XferRun& read) {
  if (!IsPntUsedMapRcvd(AxisXfer)) return 0;
  SetPntUsedMapRcvd(AxisXfer, 0);
  return read();
}

int CPntStepsBase::RegReadPnt(const XferGo& wait) {
  int last = -1;
  // A negative result means the request could not be queued and ends with error 773; a positive
  // one is itself the error code to show.
  if (const int rc = QueuePntReads(AxisXfer, QntPntXfer, &last)) return rc < 0 ? QueueFail() : XferFail(rc);
  pntTable_.ClrChgPnt();
  LastPntXfer = last;
  // When the parameters were read first, RegReadInfo has already sized the gauge for registers and
  // positions together.
  if (!IsParaXfer) ui_.ShowGauge(QntPntXfer);
  wait();
  return 0;
}

int CPntStepsBase::RegWaitPnt() {
  const int a = AxisXfer;
  const int n = GetPntXferNo(a);
  // The position number counts from 0: with 120 registers read before, position 9 puts the gauge
  // at 130.
  ui_.SetGauge(n + 1 + QntRegInfoXfer);
  // If no position was queued, LastPntXfer is -1 and this does not wait.
  if (n < LastPntXfer) return 0;
  if (!pauseDone_) {
    // One tick more before the records are taken.
    ui_.SetGauge(QntPntXfer + QntRegInfoXfer);
    pauseDone_ = true;
    return 0;
  }
  pauseDone_ = false;
  SetBusy(-1, false);
  CPntTableBase& t = pntTable_;
  for (int i = 0; i < t.QntPnt; ++i) GetPntDatFromImg(a, i, &t.PntDat[i]);
  t.UpdateColumnLimits();
  t.PntDatToGridAll();
  ui_.TableRead();
  GoXferEnd();
  return 0;
}

int CPntStepsBase::RegWritePnt(int rows, const XferGo& wait) {
  const CPntTableBase& t = pntTable_;
  // An online table sends its changed rows, a file's table every row in the range.
  const auto send = [&t](int p) { return t.FlgChgPnt[p] != 0 || !t.IsOnline; };
  int last = -1;
  if (QueuePntWrites(AxisXfer, rows, t.PntDat.data(), send, &last) != 0) return QueueFail();
  // The wait runs to the last position queued, not to the last row: with rows 3 and 7 changed it
  // is over at 7.
  LastPntXfer = last;
  // The 3 extra places are for the store that follows the records: save coil, its acknowledgement,
  // ready again. 16 positions make a maximum of 19.
  if (!IsParaXfer) ui_.ShowGauge(QntPntXfer + 3);
  wait();
  return 0;
}

int CPntStepsBase::RegWaitWrite(const XferGo& coil) {
  const int a = AxisXfer;
  const int n = GetPntXferNo(a);
  ui_.SetGauge(n + 1);
  if (n < LastPntXfer) return 0;
  ui_.SetGauge(QntPntXfer);
  // Cleared before the status is asked for, so that an earlier reply is not taken as the answer.
  busy_.Hold().SetCmdStatRcvd(a, 0);
  if (ModbusReqStat(a, kModbusQueBulk) != 0) return QueueFail();
  coil();
  return 0;
}

int CPntStepsBase::RegSaveCoil(const XferGo& wait) {
  // The handshake helpers here and in the next two steps answer alike: negative ends the transfer
  // with the queue error, 0 stays at this step for another tick, positive goes on.
  if (const int r = SaveHsReadyThenCoil(AxisXfer, kModbusQueBulk); r <= 0) return r < 0 ? QueueFail() : 0;
  ui_.SetGauge(QntPntXfer + 1);
  wait();
  return 0;
}

int CPntStepsBase::RegWaitCoil(const XferGo& save) {
  if (const int r = SaveHsCoilThenStat(AxisXfer, kModbusQueBulk); r <= 0) return r < 0 ? QueueFail() : 0;
  ui_.SetGauge(QntPntXfer + 2);
  save();
  return 0;
}

int CPntStepsBase::RegWaitSave(int storeRows) {
  if (const int r = PollStatPntWrite(AxisXfer, kModbusQueBulk); r <= 0) return r < 0 ? QueueFail() : 0;
  ui_.SetGauge(QntPntXfer + 3);
  StorePntsWritten(AxisXfer, pntTable_.PntDat.data(), storeRows);
  // The change marks go only after the store has completed; a write that fails in an earlier step
  // leaves its rows marked.
  pntTable_.ClrChgPnt();
  ui_.FocusGrid();
  GoXferEnd();
  EndIfCloseReq();
  return 0;
}

// ---- Register-protocol motion steps -----------------------------------------------------

int CPntStepsBase::MoveFailed() {
  GoMoveIdle();
  ui_.SetEnblCtrls();
  return -1;
}

// Relies on IdxJogSpd being negative after inching. Such a jog starts at index 0 with a timed
// phase; a chosen speed gets an endless one, so RegJogHeld never raises it.
void CPntStepsBase::StartJogPhase() {
  SAxisMotion& m = Mot();
  if (m.IdxJogSpd < 0) {
    m.IdxJogSpd = 0;
    m.IntvPhase = kIntvJogSpeedUp;
  } else {
    m.IntvPhase = kIntvPhaseEndless;
  }
}

bool CPntStepsBase::PhaseOver() const {
  const SAxisMotion& m = Mot();
  return m.IntvPhase != kIntvPhaseEndless && DiffTimeMs(Now(), m.TimePhase) >= m.IntvPhase;
}

int CPntStepsBase::RegJogStart(const MoveGo& held) {
  const int a = Axis();
  SAxisMotion& m = Mot();
  StartJogPhase();
  MakeJogBlock(JogAxis(), m.DirJog, m.IdxJogSpd, &m.MvCmdBlk);
  if (SendDirectMove(a, m.MvCmdBlk) != 0) return MoveFailed();
  m.TimePhase = Now();
  held();
  return 0;
}

int CPntStepsBase::RegJogHeld(const MoveRun& stop) {
  const int a = Axis();
  SAxisMotion& m = Mot();
  // The release is tested before the phase and the last command's acknowledgement, so neither can
  // hold up the stop.
  if (!IsJogHeld) return stop();
  if (!PhaseOver()) return 0;
  // The next speed once the controller took the last one.
  if (!IsMoveCmdDone(a)) return 0;
  if (++m.IdxJogSpd > kQntJogSpd - 1) {
    if (pntTable_.IsRotIdx) return 0;  // the turn goes on at the fastest speed
    m.IdxJogSpd = kQntJogSpd - 1;
  }
  SetJogSpeed(JogAxis(), m.IdxJogSpd, &m.MvCmdBlk);
  m.TimePhase = Now();
  if (SendDirectMove(a, m.MvCmdBlk) != 0) return MoveFailed();
  return 0;
}

int CPntStepsBase::RegInch(const MoveGo& wait) {
  SAxisMotion& m = Mot();
  // The clamp keeps the table index valid: an item of -1 reads as 0.
  m.MvCmdBlk = MakeInchBlock(JogAxis(), m.DirJog, kInchDistTbl[std::clamp(ui_.InchItem(), 0, 2)]);
  if (SendDirectMove(Axis(), m.MvCmdBlk) != 0) return MoveFailed();
  m.IntvPhase = kIntvInchHold;
  m.TimePhase = Now();
  wait();
  return 0;
}

int CPntStepsBase::RegInchWait(const MoveGo& jog) {
  // While the button is held and the phase still runs, neither branch applies and the step waits.
  // A release ends in idle without a stop, leaving the inch to finish.
  if (IsJogHeld && PhaseOver()) {
    Mot().IdxJogSpd = -1;
    jog();
  } else if (!IsJogHeld) {
    GoMoveIdle();
  }
  return 0;
}

int CPntStepsBase::RegHomeWait() {
  const int a = Axis();
  if (!IsMoveEndStatRcvd(a)) return 0;
  // Both tests count only once the end status has arrived: home completed, or bit 11 of DSSE
  // clear.
  if (IsHomeCmplt(a) || !((StoreMapItem(a, mi::DSSE) >> 11) & 1u)) GoMoveIdle();
  return 0;
}

int CPntStepsBase::RegStartMove() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (m.PntTarget < 0 || m.PntTarget >= kQntPntMax) return -1;
  const SPntDat& rec = pntTable_.PntDat[m.PntTarget];
  if (rec.Vel == 0) return -1;  // an undefined position
  // The reply flags of the previous move are cleared before the command is queued; otherwise
  // RegMoveWait would take them for this move's end or failure.
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  if (ModbusMakerCommand(a, CmdMovePnt, m.PntTarget, ModbusOverride(ui_.OverridePos()), 0, 0, kModbusQuePrio) != 0)
    return -1;
  if (rec.FlgInc)
    m.FlgMove |= kFlgMoveInc;
  else
    m.FlgMove &= static_cast<uint8_t>(~kFlgMoveInc);
  if (rec.Push != 0) {
    m.FlgMove |= kFlgMovePush;
    // The target of a pushing move lies at the end of its band: position 10000 with a band of 500
    // gives 10500. An incremental row has no absolute target to work out, so PosTarget is left
    // alone.
    if (!rec.FlgInc) m.PosTarget = rec.Pos + rec.Band;
  } else {
    m.FlgMove &= static_cast<uint8_t>(~kFlgMovePush);
  }
  return 0;
}

int CPntStepsBase::RegMoveWait() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (IsMoveEndStatRcvd(a)) {
    if (!IsMoveEnd(a)) return 0;
    // The target moves on and its row is selected even when the run stops here, so the motion is
    // left pointing at the next position.
    m.PntTarget = NextRunTarget(m.PntTarget, m.PntFirst, m.PntLast);
    ui_.SelectTargetRow(m.PntTarget);
    if (!(m.FlgMove & kFlgMoveNext)) {
      ui_.SetEnblCtrls();
      GoMoveIdle();
      return 0;
    }
    if (RegStartMove() != 0) return MoveFailed();
    m.TimeMoveStart = Now();
    return 0;
  }
  // Reached only while no end status has come, so a failed command does not leave the run waiting
  // for one.
  if (IsMoveCmdFail(a)) return MoveFailed();
  return 0;
}

int CPntStepsBase::RegStop(const MoveGo& wait) {
  const int a = Axis();
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  // Not queued: tried again at the next tick.
  if (ModbusStopMove(a, 0, kModbusQuePrio) == 0) wait();
  return 0;
}

int CPntStepsBase::RegStopWait() {
  // An alarm ends the wait as well, so the step does not depend on the move end alone.
  if (IsMoveEnd(Axis()) || Almc() != 0) {
    GoMoveIdle();
    ui_.SetEnblCtrls();
  }
  return 0;
}

}  // namespace tavi
