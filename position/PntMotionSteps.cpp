// The motion steps of the position editor and their buttons: servo, home
// return, alarm reset, jog and inching, teaching, moves to the cursor row
// once or through the block of positions around it, stop, and the
// multi-axis start. Old-protocol axes use motion steps 1..13, register
// axes 14..25; step 0 is idle.
#include <algorithm>
#include <cstring>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/EnvSetting.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "position/PntAxis.h"
#include "position/PntEditSteps.h"
#include "position/PntMotionRules.h"
#include "position/PntRegXfer.h"
#include "position/PntProgram.h"

namespace tavi {

namespace {

constexpr int kQuePrio = 1;
constexpr int kMsgChangedFirst = 189;  // the table must be sent first
constexpr int kErrNotTeachOpr = 0x125;  // no operation outside a MANU teach mode
constexpr int kErrTeachNoHome = 0x108;  // no teaching before the home return
constexpr int kStopSpeedRaw = 750;      // an old-protocol axis at this raw speed counts as stopped
constexpr uint32_t kStopWaitMs = 2000;  // the longest an old-protocol stop is waited for
constexpr uint8_t kStatServo = 1u << 1;
constexpr uint8_t kStatHome = 1u << 3;

using Btn = IPntEditUi::Btn;
using S = EStepMove;

int32_t StoredLong(int axis, MapItemRef it) { return static_cast<int32_t>(StoreMapItem(axis, it)); }

// v starts at 0, so a reply status that is not filled in reads as servo off and home return not
// done.
uint8_t RplyStat(int axis) {
  uint8_t v = 0;
  GetRplyStat(axis, &v);
  return v;
}

// The drive values are fetched at each call and not kept, so each step works with what the axis
// data hold at that moment.
SAsciiDrive DriveOf(int axis) { return {GetAxisLead(axis), GetEncPls(axis), GetMaxRpm(axis)}; }


}  // namespace

SJogAxis CPntEditSteps::JogAxis() const {
  const SPntGridCol& pos = table_.GridColTbl[table_.ColSet][kColPos];
  return StoreJogAxis(Axis(), table_.IsRotIdx, table_.LenDecPos, pos.Max, pos.Min);
}

int32_t CPntEditSteps::RawPara(int i) const { return GetRawPara(Axis(), i); }

// A motion that lost its line is stopped all the same: the controller may
// still hear the stop though its replies do not come back.
void CPntEditSteps::StopLostJog() {
  const int a = Axis();
  // An idle axis has nothing to stop, and a home return is left to run to its own end.
  if (MoveAt(S::kIdle) || HomeRuns()) return;
  if (Modbus()) {
    ModbusStopMove(a, 0, kQuePrio);
  } else {
    AsciiSetSpdAcc(a, 0, RawPara(15));
    AsciiCmdD(a, kQuePrio);
  }
}

// ---- Buttons ----------------------------------------------------------------------------------

bool CPntEditSteps::JogFirstStep(bool forward, bool jog) {
  // Returns false without changing the step when the jog is refused. Otherwise it sets the
  // direction and the start step of the axis's protocol, and the step methods do the sending.
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (Modbus()) {
    m.DirJog = forward ? 1 : -1;
    GoMove(jog ? S::kModbusJogStart : S::kModbusInch);
    return true;
  }
  const bool home = (RplyStat(a) & kStatHome) != 0;
  // Beyond the soft limit the jog may only lead back inside.
  if (forward && home && GetParaDspVal(a, 2) < GetCurPosVal(a)) return false;
  if (!forward && home && GetCurPosVal(a) < GetParaDspVal(a, 3)) return false;
  // The limit tests above use the button's direction; the sign of the pulses also depends on the
  // axis. Forward on an axis with a negative direction sign gives DirJog -1, which JogStepPls and
  // InchPulses carry into the distance.
  m.DirJog = (forward ? 1 : -1) * (GetDirSign(a) < 0 ? -1 : 1);
  GoMove(jog ? S::kAsciiJogStart : S::kAsciiInch);
  return true;
}

// Takes the position shown on screen, not a new reading, into the cursor row. It needs an idle
// axis with a completed home return, since positions mean nothing before that; of the local tests
// only the missing home return is reported.
void CPntEditSteps::sbGetPosClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid || ui_.IsEditingCell() || !MoveAt(S::kIdle)) return;
  const bool home = Modbus() ? IsHomeCmplt(a) != 0 : (RplyStat(a) & kStatHome) != 0;
  if (!home) {
    ask_->ErrBox(kErrTeachNoHome, a, -1);
    return;
  }
  if (RefusedBusy()) return;
  const QString now = ui_.PnowText();
  double v = 0;
  // An empty or unreadable position display leaves the table as it was.
  if (now.trimmed().isEmpty() || DecToDbl(now.trimmed(), &v) != 0) return;
  const int p = ui_.CursorPnt();
  if (p < 0 || p >= table_.QntPnt) return;
  TakeCurrentPos(kColPos, p, now, kColPos + 1, kColPos);
}

// Toggles from the last known servo state. Only register axes are held to a teach mode here; the
// old protocol sends its command without that test.
void CPntEditSteps::sbServoClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid) return;
  if (RefusedBusy()) return;
  if (!Modbus()) {
    AsciiServo(a, (RplyStat(a) & kStatServo) ? 0 : 1);
  } else if (IsModeTeach(a)) {
    ModbusMakerCommand(a, CmdServo, IsServoOn(a) ? 0 : 1, 0, 0, 0, kQuePrio);
  } else {
    ask_->ErrBox(kErrNotTeachOpr, a, -1);
  }
}

void CPntEditSteps::sbHomeClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid) return;
  if (RefusedBusyOrNotTeach()) return;
  // A pending alarm or a home return already under way makes the button do nothing, without a
  // message.
  if (Almc() != 0 || HomeRuns()) return;
  RunMove(Modbus() ? S::kModbusHome : S::kAsciiHome);
  ui_.SetTimer2(true);
}

// Needs only a valid axis number, so a reset can be sent whatever motion step the axis is in.
void CPntEditSteps::sbAlarmClick() {
  const int a = Axis();
  if (a < 0) return;
  if (Modbus())
    ModbusMakerCommand(a, CmdReset, 0, 0, 0, 0, kQuePrio);
  else
    AsciiAlarmRst(a);
}

// Starts a run from the cursor row, or changes how a run already under way goes on. Each refusal
// goes through refuse(), which raises the pressed button again, so a new early exit has to do the
// same or the button stays down.
void CPntEditSteps::sbPlayClick(bool play) {
  const int a = Axis();
  if (a < 0) return;
  const Btn btn = play ? Btn::Play : Btn::Step;
  auto refuse = [&] { ui_.RaiseButton(btn); };
  if (table_.IsAxisInvalid || ui_.IsEditingCell()) return refuse();
  if (RefusedBusy()) return refuse();
  if (!IsModeTeach(a)) {
    ask_->ErrBox(kErrNotTeachOpr, a, -1);
    return refuse();
  }
  if (table_.IsChgPnt) {
    // The controller moves to what it stores: the table must be sent first.
    ask_->Box(MsgText(kMsgChangedFirst), kMbIconWarning);
    return refuse();
  }
  const int p = ui_.CursorPnt();
  // Blanks count as an empty cell. The same test bounds the run, so an empty row ends the block of
  // positions around the cursor.
  const auto hasPos = [this](int n) { return !table_.Cell(kColPos, n).trimmed().isEmpty(); };
  if (p < 0 || p >= table_.QntPnt || !hasPos(p)) return refuse();
  const int b = Almc();
  const SCntlrModel* row = CntlrModelRow(table_.ModelIdx);
  const bool qv = row && row->Family == kFamilyQv;
  // Rows of kFamilyQv may also move with a code of 16 to 127: code 20 lets them start but refuses
  // the other models, while code 5 refuses both.
  if (qv ? !(b == 0 || (b >= 16 && b <= 127)) : b != 0) return refuse();
  if (!MoveAt(S::kIdle)) {
    if (HomeRuns()) return refuse();
    // A run goes on or stops after the current move.
    ToggleRunNext(play);
    return;
  }
  SetRunFrom(p, play, hasPos);
  // StpMoveIdle takes this mark back once the axis is idle again and the move form is closed.
  SetPcMotionActive(a, 1);
  ui_.DisableRemCount();
  RunMove(Modbus() ? S::kModbusMove : S::kAsciiMove);
  ui_.SetTimer2(true);
}

// A transfer runs on some axis, or the PC may not move this one: told, and
// true.
bool CPntEditSteps::RefusedBusyOrNotTeach() {
  if (RefusedBusy()) return true;
  if (!IsModeTeach(Axis())) {
    ask_->ErrBox(kErrNotTeachOpr, Axis(), -1);
    return true;
  }
  return false;
}

void CPntEditSteps::sbMoveAllClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid || ui_.IsEditingCell()) return;
  if (RefusedBusyOrNotTeach()) return;
  // A missing callback counts as "no changed editor". The tests are >= 0 because axis 0 is a valid
  // answer and -1 stands for none.
  if (const int changed = env_.editorWithChanges ? env_.editorWithChanges() : -1; changed >= 0) {
    ask_->BoxAxisPnt(412, 413, changed, -1, kMbIconWarning);
    return;
  }
  if (const int moving = FindAxisPcMotion(); moving >= 0) {
    ask_->BoxAxisPnt(216, 217, moving, -1, kMbIconWarning);
    return;
  }
  if (env_.openMoveForm) env_.openMoveForm();
}

// ---- Steps: both protocols --------------------------------------------------------------------------

int CPntEditSteps::StpMoveIdle() {
  // While the move form is open, the mark is left alone, since an idle step of this editor then
  // does not mean the axis is released.
  if (!MoveFormOpen()) SetPcMotionActive(Axis(), 0);
  return 0;
}

// ---- The simple program ------------------------------------------------------------------------

void CPntEditSteps::sbProgClick() {
  // Starts the simple program, or stops whatever motion is running when pressed during one; a home
  // return is not interrupted. The changed-table and alarm tests come first, so they apply to the
  // stopping press as well.
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid || ui_.IsEditingCell()) return;
  if (RefusedBusyOrNotTeach()) return;
  if (table_.IsChgPnt) {
    ask_->Box(MsgText(kMsgChangedFirst), kMbIconWarning);
    return;
  }
  if (Almc() != 0) return;
  SAxisMotion& m = Mot();
  if (!MoveAt(S::kIdle)) {
    if (HomeRuns()) return;
    RunStop();
    return;
  }
  ui_.ProgToMotion();
  PrgStartCount(m);
  ui_.ShowRemCount(false);
  // The run begins at the first entry unless the setting asks for the cursor's entry, which is
  // clamped into the program.
  const int first = (EnvSetting.Flg0 & kFlg0ProgStartCursor) ? std::clamp(ui_.PrgCursor(), 0, kQntPrgStep - 1) : 0;
  m.PntTarget = m.PrgStep[first];
  // A program that begins with its end mark starts nothing; this return comes before the controls
  // are disabled and the axis is marked as moving.
  if (m.PntTarget == kPrgEnd) return;
  const bool hasRpt = std::find(std::begin(m.PrgStep), std::end(m.PrgStep), kPrgRepeat) != std::end(m.PrgStep);
  ui_.ShowRemCount(hasRpt && m.QntRptPrg == 0);
  ui_.DisableCtrlsProg();
  m.IdxPrg = first;
  m.IsStpWait = false;
  CntBlinkPrg = 0;
  IsBlinkPrg = false;
  SetPcMotionActive(a, 1);
  RunMove(Modbus() ? S::kModbusPrgRun : S::kAsciiPrgRun);
  ui_.SetTimer2(true);
}

// The move to the entry's position, as a single move: a position without
// a stored record, or a request that cannot be queued, ends the run.
int CPntEditSteps::MovePrgTarget() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  // The range is tested before PntDat is indexed. A record with speed 0 counts as not stored.
  const bool defined = m.PntTarget >= 0 && m.PntTarget < kQntPntMax && table_.PntDat[m.PntTarget].Vel != 0;
  const bool sent = defined && (Modbus() ? RegStartMove() == 0 : AsciiMovePnt(a, MoveSpdAsciiNow(), 0) == 0);
  if (!sent) return MoveFailed();
  ui_.SetPrgCursor(m.IdxPrg);
  m.TimeMoveStart = Now();
  return 0;
}

// The first pass of a run, shared by both protocols, which differ only in the wait step passed in.
// A position is sent at once; a negative target is a control entry and goes to PrgEntry.
int CPntEditSteps::PrgRun(EStepMove waitStep) {
  SAxisMotion& m = Mot();
  if (m.PntTarget >= 0) {
    // On failure the step is left as MoveFailed set it; going on to the wait step would overwrite
    // that.
    if (MovePrgTarget() != 0) return -1;
    GoMove(waitStep);
    ui_.SelectTargetRow(m.PntTarget);
    return 0;
  }
  ui_.SetPrgWait();
  // Set before PrgEntry so that a stop time in the first entry counts from now.
  m.TimeStpStart = Now();
  GoMove(waitStep);
  return PrgEntry(waitStep, false);
}

// The run stands at entry IdxPrg (value PntTarget): a stop time begins, an
// R counts, the end ends the run; a position is moved to.
int CPntEditSteps::PrgEntry(EStepMove waitStep, bool afterMove) {
  // Positions are 0 or more and control entries negative. PrgAdvanceEntry works through the
  // control entries and may leave a position in PntTarget, which the lines after the switch then
  // move to.
  SAxisMotion& m = Mot();
  if (m.PntTarget < 0) {
    uint32_t ms = 0;
    const PrgAct act = PrgAdvanceEntry(m, &ms);
    switch (act) {
      case PrgAct::Wait:
        TimeStpPrg = ms;
        CntBlinkPrg = 0;
        IsBlinkPrg = false;
        ui_.SetPrgBlink(false);
        ui_.SetPrgCursor(m.IdxPrg);
        GoMove(waitStep);
        break;
      case PrgAct::Counted:
        ui_.ShowRemCount(false);
        ui_.SetEnblCtrls();
        GoMove(S::kIdle);
        return 0;
      case PrgAct::End:
        // Sent only when a move has just finished, as at the end of a run in StpAsciiMoveWait; an
        // end reached after a stop time skips it.
        if (afterMove && !Modbus()) AsciiCmdL(Axis(), RawPara(16), RawPara(17));
        ui_.SetEnblCtrls();
        // An index past the last entry puts the cursor back on the first.
        ui_.SetPrgCursor(m.IdxPrg < kQntPrgStep ? m.IdxPrg : 0);
        GoMove(S::kIdle);
        return 0;
      case PrgAct::Continue:
        ui_.ShowRemCount(m.QntRptPrg == 0);
        break;
    }
  }
  // A target still negative, as during a stop time, has nothing to move to; PrgWait takes it up on
  // its next pass.
  if (m.PntTarget < 0) return 0;
  ui_.SelectTargetRow(m.PntTarget);
  return MovePrgTarget();
}

// Waits for either the stop time or the move of the current entry, then goes on to the next one.
// The wait step is read from the current step, so one body serves both protocols.
int CPntEditSteps::PrgWait() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  const EStepMove waitStep = MoveStep();
  if (m.PntTarget < 0 && m.IsStpWait) {
    // Unsigned difference: a wrap of the millisecond clock is harmless.
    if (Now() - m.TimeStpStart < TimeStpPrg) {
      if (++CntBlinkPrg % kPrgBlinkTicks == 0) {
        IsBlinkPrg = !IsBlinkPrg;
        ui_.SetPrgBlink(IsBlinkPrg);
      }
      return 0;
    }
    m.IsStpWait = false;
    CntBlinkPrg = 0;
    IsBlinkPrg = false;
    ui_.SetPrgBlink(false);
    // The next entry's time counts from here, so two stop times in a row are each waited out in
    // full.
    m.TimeStpStart = Now();
    PrgNextEntry(m);
    return PrgEntry(waitStep, false);
  }
  if (m.PntTarget < 0) return PrgEntry(waitStep, false);
  if (Modbus()) {
    // The end of the move is believed only after a status has arrived for it; until then only a
    // failed command ends the run.
    if (!IsMoveEndStatRcvd(a)) return IsMoveCmdFail(a) ? MoveFailed() : 0;
    if (!IsMoveEnd(a)) return 0;
  } else if (ChkAsciiMoveCmplt(a) != 0) {
    return 0;
  }
  // A stop time after a move starts when the move is found complete, not when it was sent.
  m.TimeStpStart = Now();
  PrgNextEntry(m);
  return PrgEntry(waitStep, true);
}

int CPntEditSteps::StpAsciiPrgRun() { return PrgRun(S::kAsciiPrgWait); }
int CPntEditSteps::StpAsciiPrgWait() { return PrgWait(); }
int CPntEditSteps::StpModbusPrgRun() { return PrgRun(S::kModbusPrgWait); }
int CPntEditSteps::StpModbusPrgWait() { return PrgWait(); }

// A stop ends a stop time of the simple program that is being waited out.
void CPntEditSteps::StpWaitStopped() {
  // Called by the stop steps of both protocols. It can be repeated without harm: the blink is
  // switched off only if it is on, and the wait cleared only if one is pending.
  SAxisMotion& m = Mot();
  CntBlinkPrg = 0;
  if (IsBlinkPrg) {
    IsBlinkPrg = false;
    ui_.SetPrgBlink(false);
  }
  if (!m.IsStpWait) return;
  m.IsStpWait = false;
  ui_.ClearPrgWait();
}

void CPntEditSteps::AdvanceTarget() {
  SAxisMotion& m = Mot();
  // In a run over rows 2 to 6 the target goes from 5 to 6 and then back to 2.
  m.PntTarget = NextRunTarget(m.PntTarget, m.PntFirst, m.PntLast);
  ui_.SelectTargetRow(m.PntTarget);
}

// ---- Steps: old protocol ----------------------------------------------------------------------------

int CPntEditSteps::StpAsciiHome() {
  const int a = Axis();
  if (AsciiSetSpdAcc(a, RawPara(14), RawPara(15)) != 0) return MoveFailed();
  // Cleared before the command goes out, so that StpAsciiHomeWait cannot take a status left from
  // an earlier move for the end of this one.
  SetMoveCmdDone(a, 0);
  SetMoveEndStatRcvd(a, 0);
  // Only the low four bits of the parameter are passed on.
  if (AsciiHomeRtn(a, RawPara(6) & 0xF, kQuePrio) != 0) return MoveFailed();
  SetPcMotionActive(a, 1);
  GoMove(S::kAsciiHomeWait);
  return 0;
}

int CPntEditSteps::StpAsciiHomeWait() {
  const int a = Axis();
  if (!IsMoveEndStatRcvd(a)) return 0;
  int32_t sens = 0;
  GetSensInpt(a, &sens);
  // After the end status the step is left when home is reported or bit 0 of the sensor input is
  // off; with neither, it keeps waiting.
  if ((RplyStat(a) & kStatHome) || !(sens & 1)) GoMove(S::kIdle);
  return 0;
}

int CPntEditSteps::StpAsciiJogStart() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  // Has to run before the speed table is read: StpAsciiInchWait arrives here with IdxJogSpd at -1,
  // which is no valid index.
  StartJogPhase();
  const SAsciiDrive d = DriveOf(a);
  if (AsciiSetSpdAcc(a, JogSpdRaw(kJogSpdTbl[m.IdxJogSpd], d), RawPara(15)) != 0) return MoveFailed();
  // With home done, one absolute move covers the whole jog, and releasing the button cuts it
  // short.
  if (RplyStat(a) & kStatHome) {
    m.PosJogTarget = AsciiJogTarget(a, m.DirJog, 0.2);
    if (AsciiMoveAbs(a, m.PosJogTarget) != 0) return MoveFailed();
  } else {
    // Without home the jog is a chain of short relative moves.
    m.DistJogStep = JogStepPls(m.IdxJogSpd, 10, m.DirJog, d);
    if (AsciiMoveInc(a, m.DistJogStep) != 0) return MoveFailed();
    // StpAsciiJogHeld sends the next short move only once this flag is set again.
    SetIncMoveRcvd(a, 0);
  }
  m.TimePhase = Now();
  GoMove(S::kAsciiJogHeld);
  return 0;
}

int CPntEditSteps::StpAsciiJogHeld() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (!IsJogHeld) return RunMove(S::kAsciiStop);
  const SAsciiDrive d = DriveOf(a);
  // Each phase that passes with the button held raises the speed one index, up to the last. An
  // absolute jog keeps its target and only changes speed.
  if (PhaseOver()) {
    m.IdxJogSpd = std::min(m.IdxJogSpd + 1, kQntJogSpd - 1);
    AsciiSetSpdAcc(a, JogSpdRaw(kJogSpdTbl[m.IdxJogSpd], d), RawPara(15));
    m.TimePhase = Now();
  }
  // One relative move is sent for each one received, so moves do not pile up and run on after the
  // button is released. The distance is worked out anew because the speed may have risen.
  if (!(RplyStat(a) & kStatHome) && IsIncMoveRcvd(a)) {
    SetIncMoveRcvd(a, 0);
    m.DistJogStep = JogStepPls(m.IdxJogSpd, 10, m.DirJog, d);
    if (AsciiMoveInc(a, m.DistJogStep) != 0) return MoveFailed();
  }
  return 0;
}

int CPntEditSteps::StpAsciiInch() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (AsciiSetSpdAcc(a, RawPara(14), RawPara(15)) != 0) return MoveFailed();
  m.DistInch = InchPulses(kInchDistTbl[std::clamp(ui_.InchItem(), 0, 2)], m.DirJog, DriveOf(a));
  const int32_t cur = GetRawPos(a);
  const int32_t lim = AsciiJogTarget(a, m.DirJog, 0.2);
  // Widened to 64 bits so the difference cannot overflow. With home done, a position of 1000, a
  // limit target of 1005 and a step of 8, the room of 5 is too small and the axis moves to 1005
  // instead of by 8.
  const int64_t room = std::llabs(int64_t(cur) - lim);
  const int r = ((RplyStat(a) & kStatHome) && room <= std::llabs(int64_t(m.DistInch))) ? AsciiMoveAbs(a, lim)
                                                                                       : AsciiMoveInc(a, m.DistInch);
  if (r != 0) return MoveFailed();
  m.IntvPhase = kIntvInchHold;
  m.TimePhase = Now();
  GoMove(S::kAsciiInchWait);
  return 0;
}

int CPntEditSteps::StpAsciiInchWait() {
  SAxisMotion& m = Mot();
  // Held past the phase, the inch becomes a jog; held for less, nothing happens yet; released, the
  // axis gets its closing command and goes idle.
  if (IsJogHeld && PhaseOver()) {
    m.IdxJogSpd = -1;
    GoMove(S::kAsciiJogStart);
  } else if (!IsJogHeld) {
    AsciiCmdL(Axis(), RawPara(16), RawPara(17));
    GoMove(S::kIdle);
  }
  return 0;
}

int32_t CPntEditSteps::MoveSpdAsciiNow() const {
  const SAxisMotion& m = Mot();
  // Keeps the table index in range.
  const int n = std::clamp(m.PntTarget, 0, kQntPntMax - 1);
  return MoveSpdAscii(table_.PntDat[n].Vel, ui_.OverridePos(), ui_.OverrideMax(), DriveOf(Axis()));
}

int CPntEditSteps::StpAsciiMove() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (AsciiMovePnt(a, MoveSpdAsciiNow(), 0) != 0) return MoveFailed();
  m.TimeMoveStart = Now();
  GoMove(S::kAsciiMoveWait);
  ui_.DisableCtrlsMove();
  return 0;
}

int CPntEditSteps::StpAsciiMoveWait() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (ChkAsciiMoveCmplt(a) != 0) return 0;
  // The target moves on even if the run ends here, so the selected row is then the next one of the
  // run and not the one just reached.
  AdvanceTarget();
  if (m.FlgMove & kFlgMoveNext) {
    // A continued run stays in this step, and the override is read again for each move, so a
    // change takes effect from the next position.
    if (AsciiMovePnt(a, MoveSpdAsciiNow(), 0) != 0) return MoveFailed();
    m.TimeMoveStart = Now();
    return 0;
  }
  if (AsciiPntReached(a)) AsciiCmdL(a, RawPara(16), RawPara(17));
  ui_.SetEnblCtrls();
  GoMove(S::kIdle);
  return 0;
}

int CPntEditSteps::StpAsciiStop() {
  const int a = Axis();
  // Cleared before sending, so the next step waits for the answer to this stop. The path is stop,
  // acknowledgement, then waiting for the speed to fall.
  SetStopCmdRcvd(a, 0);
  // A stop is never given up: one that cannot be queued is tried again.
  if (AsciiSetSpdAcc(a, 0, RawPara(15)) != 0 || AsciiCmdD(a, kQuePrio) != 0) {
    GoMove(S::kAsciiStop);
    return 0;
  }
  StpWaitStopped();
  return RunMove(S::kAsciiStopAck);
}

int CPntEditSteps::StpAsciiStopAck() {
  const int a = Axis();
  if (!IsStopCmdRcvd(a)) return 0;
  // Drops a speed read before the stop, so StpAsciiStopWait judges by a fresh one. The time limit
  // also starts only now, after the acknowledgement.
  SetRawSpdRcvd(a, 0);
  Mot().TimeStpStart = Now();
  return RunMove(S::kAsciiStopWait);
}

int CPntEditSteps::StpAsciiStopWait() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  const int32_t s = GetRawSpd(a);
  const bool late = DiffTimeMs(Now(), m.TimeStpStart) > kStopWaitMs;
  // A fresh reading of -600 counts as stopped, since the sign is ignored; 900 keeps waiting until
  // more than 2000 ms have passed, after which the step goes on whatever the speed.
  if (!late && !(IsRawSpdRcvd(a) && std::abs(s) <= kStopSpeedRaw)) return 0;
  AsciiCmdD(a, kQuePrio);
  // The stop left the speed at 0, so the axis's own speed and acceleration are put back for later
  // moves.
  AsciiSetSpdAcc(a, RawPara(14), RawPara(15));
  AsciiCmdL(a, RawPara(16), RawPara(17));
  GoMove(S::kIdle);
  ui_.SetEnblCtrls();
  return 0;
}

// ---- Steps: register protocol ------------------------------------------------------------------------

int CPntEditSteps::StpModbusJogStart() { return RegJogStart(GoMoveTo(S::kModbusJogHeld)); }

int CPntEditSteps::StpModbusJogHeld() { return RegJogHeld(RunMoveAt(S::kModbusStop)); }

int CPntEditSteps::StpModbusInch() { return RegInch(GoMoveTo(S::kModbusInchWait)); }

// The step handed on is the jog start, the same way an inch turns into a jog in StpAsciiInchWait.
int CPntEditSteps::StpModbusInchWait() { return RegInchWait(GoMoveTo(S::kModbusJogStart)); }

int CPntEditSteps::StpModbusHome() {
  const int a = Axis();
  // All three flags are cleared before the request, so old results are not taken for those of this
  // home return.
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  // Only the low 16 bits of the stored ORG value go into the command.
  if (ModbusMakerCommand(a, CmdHomeRtn, StoredLong(a, mi::ORG) & 0xFFFF, 0, 0, 0, kQuePrio) != 0)
    return MoveFailed();
  SetPcMotionActive(a, 1);
  GoMove(S::kModbusHomeWait);
  return 0;
}

int CPntEditSteps::StpModbusHomeWait() { return RegHomeWait(); }

int CPntEditSteps::StpModbusMove() {
  SAxisMotion& m = Mot();
  if (RegStartMove() != 0) return MoveFailed();
  // Timed only after the request was accepted; a failed start leaves the step and the controls to
  // MoveFailed.
  m.TimeMoveStart = Now();
  GoMove(S::kModbusMoveWait);
  ui_.DisableCtrlsMove();
  return 0;
}

int CPntEditSteps::StpModbusMoveWait() { return RegMoveWait(); }

int CPntEditSteps::StpModbusStop() {
  // The program's stop time ends first, whatever comes of the stop request. StpAsciiStop does this
  // only after its commands are queued.
  StpWaitStopped();
  return RegStop(GoMoveTo(S::kModbusStopWait));
}

int CPntEditSteps::StpModbusStopWait() { return RegStopWait(); }

}  // namespace tavi
