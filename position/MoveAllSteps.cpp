/*
 * Moves several axes to the same position number together, once or as a repeating play, in steps
 * called by Tick. MaskAxisSel holds the axes chosen in Start, MaskAxisMove those of them that take
 * part in the current move. The old protocol queues held moves and releases them with a start
 * frame; the register protocol sorts the axes into broadcast groups and sends one move to the
 * moving group. Open has to run first, since it fills the maps of defined positions that both
 * paths read.
 */
#include "position/MoveAllSteps.h"

#include <algorithm>
#include <cstdlib>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "position/PntAxis.h"

namespace tavi {

namespace {

constexpr int kGrpIdle = 1;                  // broadcast group of the axes that stay
constexpr int kGrpMove = 2;                  // broadcast group of the moving axes
constexpr int kOverrideMax = 255;            // every axis at its position's own speed
constexpr int kAsciiStopSpeedRaw = 750;      // an old-protocol axis at this raw speed counts as stopped
constexpr uint32_t kAsciiStopWaitMs = 2000;  // the longest an old-protocol stop is waited for
constexpr int kMsgRefused = 1839;            // the controller refused the command
constexpr int kAtypDisabled = 1 << 14;

bool Has(uint32_t mask, int a) { return (mask >> a) & 1u; }
uint32_t AxisBit(int a) { return 1u << a; }
// The highest axis number in use, not a count: loops up to it use <=. The clamp keeps it a valid
// index for the per-axis arrays.
int AxisMax() { return std::clamp(int(EnvSetting.Axis), 0, kQntAxis - 1); }

template <class Fn>
void ForAxes(uint32_t mask, Fn fn) {
  for (int a = 0; a < kQntAxis; ++a)
    if (Has(mask, a)) fn(a);
}

// An axis without a motion record gets one shared dummy, so callers need no null check; what is
// written there belongs to no axis.
SAxisMotion& Mot(int a) {
  static SAxisMotion none;
  SAxisMotion* m = AxisMotionOf(a);
  return m ? *m : none;
}

uint16_t AlarmCode(int a) {
  uint16_t v = 0;
  GetMapItemVal(a, mi::ALMC.Area, mi::ALMC.Item, 0, &v);
  return v;
}

// Has to run before a new command is queued, or the end of an earlier move would be taken for the
// end of the new one.
void ClearMoveFlags(int a) {
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
}

}  // namespace

CMoveAllSteps::CMoveAllSteps(IMoveAllUi& ui, IPntAsk& ask, SMoveAllEnv env)
    : ui_(ui),
      ask_(ask),
      env_(std::move(env)) {
  using S = EStep;
  run_.SetSteps(StepAt<S::kIdle>([this] { return StpMvIdle(); }),
                StepAt<S::kAsciiMvHold>([this] { return StpAsciiMvHold(); }),
                StepAt<S::kAsciiMvTrig>([this] { return StpAsciiMvTrig(); }),
                StepAt<S::kAsciiMvStarted>([this] { return StpAsciiMvStarted(); }),
                StepAt<S::kAsciiMvWait>([this] { return StpAsciiMvWait(); }),
                StepAt<S::kAsciiMvStop>([this] { return StpAsciiMvStop(); }),
                StepAt<S::kAsciiMvStopWait>([this] { return StpAsciiMvStopWait(); }),
                StepAt<S::kModbusGrpAll>([this] { return StpModbusGrpAll(); }),
                StepAt<S::kModbusGrpAllWait>([this] { return StpModbusGrpAllWait(); }),
                StepAt<S::kModbusGrpSet>([this] { return StpModbusGrpSet(); }),
                StepAt<S::kModbusGrpSetWait>([this] { return StpModbusGrpSetWait(); }),
                StepAt<S::kModbusMvStart>([this] { return StpModbusMvStart(); }),
                StepAt<S::kModbusMvWait>([this] { return StpModbusMvWait(); }),
                StepAt<S::kUnused13>([this] { return StpMvIdle(); }),
                StepAt<S::kModbusMvStop>([this] { return StpModbusMvStop(); }),
                StepAt<S::kModbusMvStopWait>([this] { return StpModbusMvStopWait(); }),
                StepAt<S::kModbusGrpRestore>([this] { return StpModbusGrpRestore(); }),
                StepAt<S::kModbusGrpRestoreWait>([this] { return StpModbusGrpRestoreWait(); }));
}

uint32_t CMoveAllSteps::Now() const { return env_.nowMs ? env_.nowMs() : TimeGetMs(); }

bool CMoveAllSteps::Modbus() const { return EnvSetting.Prt != 0; }

// With disabledRule, an axis of a multi-axis controller whose ATYP has bit 14 set counts as having
// no positions, which makes Open leave it out. The old protocol has no such rule.
int32_t CMoveAllSteps::PntCount(int a, bool disabledRule) {
  if (EnvSetting.Prt == 0) return GetAxisPntCount(a);
  if (disabledRule) {
    const SCntlrModel* row = CntlrModelRow(GetAxisModel(a));
    if (row && row->MultiAxis && (StoreMapItem(a, mi::ATYP) & kAtypDisabled)) return 0;
  }
  return static_cast<int32_t>(StoreMapItem(a, mi::MAXP));
}

// One bit for each position, 32 to a word: position 37 is bit 5 of word 1. A number outside the
// map counts as not defined.
bool CMoveAllSteps::IsDefined(int a, int n) const {
  if (a < 0 || a >= kQntAxis || n < 0 || n >= 32 * kQntUsedMapWord) return false;
  return (PntUsedMapMv[a][n / 32] >> (n % 32)) & 1u;
}

void CMoveAllSteps::Open() {
  MaskAxisOk = 0;
  for (int a = 0; a < kQntAxis; ++a) {
    std::fill(std::begin(PntUsedMapMv[a]), std::end(PntUsedMapMv[a]), 0u);
    const bool ok = IsAxisCnct(a) && env_.editorOpen && env_.editorOpen(a) && PntCount(a, true) > 0;
    if (!ok) continue;
    MaskAxisOk |= AxisBit(a);
    // The map is a copy taken now, and later changes to the table show only after the next Open.
    // The register protocol reads words from 2 on at item 24 + w, so word 2 is item 26; the old
    // protocol fills two words, positions 0 to 63, and the rest stay 0.
    if (Modbus()) {
      PntUsedMapMv[a][0] = StoreMapItem(a, mi::PDE0);
      PntUsedMapMv[a][1] = StoreMapItem(a, mi::PDE1);
      for (int w = 2; w < kQntUsedMapWord; ++w) PntUsedMapMv[a][w] = StoreMapItem(a, MapItemRef{2, 24 + w});
    } else {
      PntUsedMapMv[a][0] = static_cast<uint32_t>(GetPntUsedMap(a, 0));
      PntUsedMapMv[a][1] = static_cast<uint32_t>(GetPntUsedMap(a, 1));
    }
  }
}

// The run of consecutive defined positions around the lead's target.
bool CMoveAllSteps::SetLeadRunRange(int target) {
  const int count = PntCount(AxisLead, false);
  if (target < 0 || target >= count || !IsDefined(AxisLead, target)) return false;
  SAxisMotion& m = Mot(AxisLead);
  // With 3, 4, 5 and 7 defined and target 4, the run is 3 to 5: the gap at 6 ends it.
  int last = target, first = target;
  while (last + 1 < count && IsDefined(AxisLead, last + 1)) ++last;
  while (first > 0 && IsDefined(AxisLead, first - 1)) --first;
  m.PntTarget = target;
  m.PntFirst = first;
  m.PntLast = last;
  return true;
}

// Wraps inside the lead's run: in a run of 3 to 5, 5 is followed by 3. A run of one position keeps
// its target.
void CMoveAllSteps::AdvanceLead() {
  SAxisMotion& m = Mot(AxisLead);
  m.PntTarget = m.PntTarget + 1 > m.PntLast ? m.PntFirst : m.PntTarget + 1;
}

int CMoveAllSteps::Start(uint32_t ticked, int lead, int target, bool play) {
  MaskAxisSel = 0;
  for (int a = 0; a < kQntAxis; ++a) {
    if (!Has(ticked, a)) continue;
    if (!IsModeTeach(a)) {
      ask_.ErrBox(0x125, a, -1);  // not operable outside a MANU teach mode
      return -1;
    }
    if (AlarmCode(a) != 0) return -1;
    MaskAxisSel |= AxisBit(a);
  }
  // An alarm noted before this start must not stop the new run at its first Tick.
  for (int a = 0; a < kQntAxis; ++a) SetAlmOccurred(a, 0);
  if (MaskAxisSel == 0 || lead < 0 || !Has(MaskAxisSel, lead) || target < 0) return -1;
  // A second Start during a play begins nothing new: it takes the repeat flag away, and the wait
  // step then ends the run when the current move is complete.
  if (StepMvAll() != 0 && AxisLead >= 0 && (Mot(AxisLead).FlgMove & kFlgMoveNext)) {
    // A play ends after the current move.
    Mot(AxisLead).FlgMove &= static_cast<uint8_t>(~kFlgMoveNext);
    return 0;
  }
  AxisLead = lead;
  if (!SetLeadRunRange(target)) return -1;
  SAxisMotion& m = Mot(lead);
  // A play needs at least two positions in the run; with one it becomes a single move.
  if (play && m.PntFirst != m.PntLast)
    m.FlgMove |= kFlgMoveNext;
  else
    m.FlgMove &= static_cast<uint8_t>(~kFlgMoveNext);
  RefusedAxis = -1;
  restoreAfterStop_ = false;
  ui_.DisableCtrls();
  run_.Go(Modbus() ? EStep::kModbusGrpAll : EStep::kAsciiMvHold);
  return 0;
}

void CMoveAllSteps::Stop() {
  (void)run_.Run(Modbus() ? EStep::kModbusMvStop : EStep::kAsciiMvStop);
  ui_.RaiseStop();
  // When no axis moves and no groups have to be restored there is nothing to wait for, so the run
  // ends here and the controls come back at once.
  if (FindAxisPcMotion() < 0 && MaskAxisMove == 0 && !restoreAfterStop_) EndRun();
}

void CMoveAllSteps::EndRun() {
  run_.Go(EStep::kIdle);
  ui_.EnableCtrls();
}

// Chosen axes count even when they sit out the current move, because a play may need them for its
// next target.
bool CMoveAllSteps::ParticipantLost() const {
  for (int a = 0; a < kQntAxis; ++a)
    if (Has(MaskAxisMove | MaskAxisSel, a) && !IsAxisCnct(a)) return true;
  return false;
}

void CMoveAllSteps::Tick() {
  const EStep s = run_.Step();
  // The checks below are left out while a stop or restore runs, or each Tick would begin the stop
  // anew. The comparison relies on the register protocol's stop and restore steps standing after
  // kUnused13 in the enum.
  const bool stopping = s == EStep::kIdle || s == EStep::kAsciiMvStop || s == EStep::kAsciiMvStopWait ||
                        s >= EStep::kUnused13;
  if (!stopping) {
    bool alarm = false;
    // The loop does not end at the first alarm: all the chosen axes' flags are taken, so that
    // several alarms at once cause one stop.
    for (int a = 0; a <= AxisMax(); ++a) {
      if (!Has(MaskAxisSel, a) || !IsAlmOccurred(a)) continue;
      SetAlmOccurred(a, 0);
      alarm = true;
    }
    const bool lost = ParticipantLost();
    if (alarm || lost) {
      // Every moving axis is stopped, and the stop completed, before the
      // machine goes idle; a lost axis also sends the groups back.
      restoreAfterStop_ = lost && Modbus();
      Stop();
      return;
    }
  }
  run_.Call();
}

// While a run is active this only begins the stop and refuses; a later call returns true once the
// machine is idle.
bool CMoveAllSteps::CloseQuery() {
  if (StepMvAll() == 0) return true;
  Stop();
  return false;
}

void CMoveAllSteps::Close() {
  for (int a = 0; a < kQntAxis; ++a) SetPcMotionActive(a, 0);
  if (Modbus()) {
    // Called directly to queue the restoring commands. The step itself moves on to its wait, so
    // idle has to be set after it; the answers are not waited for.
    StpModbusGrpRestore();
    run_.Go(EStep::kIdle);
  } else {
    ForAxes(MaskAxisOk, [](int a) { AsciiHoldStatReq(a); });
  }
}

// ---- Steps: old protocol --------------------------------------------------------------------

int CMoveAllSteps::StpMvIdle() { return 0; }

int CMoveAllSteps::StpAsciiMvHold() {
  const int target = Mot(AxisLead).PntTarget;
  MaskAxisMove = 0;
  // An axis without this position sits out the move, and so does one whose command was not
  // accepted. The mask is built anew for each target of a play.
  ForAxes(MaskAxisSel, [&](int a) {
    if (!IsDefined(a, target)) return;
    Mot(a).PntTarget = target;
    if (AsciiMovePnt(a, 0, 1) == 0) MaskAxisMove |= AxisBit(a);
  });
  return run_.Run(EStep::kAsciiMvTrig);
}

int CMoveAllSteps::StpAsciiMvTrig() {
  // The start waits until each moving axis has taken its held move; an axis still missing would be
  // left behind by the others.
  for (int a = 0; a < kQntAxis; ++a)
    if (Has(MaskAxisMove, a) && !IsSyncQueueRcvd(a)) return 0;
  // Sent twice: a start frame lost on the line would leave every axis held.
  AsciiTrigStart(AxisLead);
  AsciiTrigStart(AxisLead);
  Mot(AxisLead).TimeMoveStart = Now();
  run_.Go(EStep::kAsciiMvStarted);
  return 0;
}

int CMoveAllSteps::StpAsciiMvStarted() {
  // The lead's answer to the start stands for all moving axes.
  if (!IsSyncStartRcvd(AxisLead)) return 0;
  ForAxes(MaskAxisMove, [](int a) {
    SetMoveCmdDone(a, 1);
    SetPcMotionActive(a, 1);
  });
  run_.Go(EStep::kAsciiMvWait);
  return 0;
}

int CMoveAllSteps::StpAsciiMvWait() {
  for (int a = 0; a < kQntAxis; ++a)
    if (Has(MaskAxisMove, a) && ChkAsciiMoveCmplt(a) != 0) return 0;
  // The target moves on after a single move too, before the repeat flag is looked at, so the lead
  // is left pointing at the next position of its run.
  AdvanceLead();
  if (Mot(AxisLead).FlgMove & kFlgMoveNext) {
    run_.Go(EStep::kAsciiMvHold);
    return 0;
  }
  ForAxes(MaskAxisMove, [](int a) { AsciiCmdL(a, GetRawPara(a, 16), GetRawPara(a, 17)); });
  EndRun();
  return 0;
}

int CMoveAllSteps::StpAsciiMvStop() {
  const uint32_t now = Now();
  // The speed is set to 0 here and put back from parameter 14 by StpAsciiMvStopWait. Each axis
  // keeps its own start time for the limit there.
  ForAxes(MaskAxisMove, [now](int a) {
    AsciiSetSpdAcc(a, 0, GetRawPara(a, 15));
    AsciiCmdD(a, kAsciiQuePrio);
    Mot(a).TimeStpStart = now;
  });
  ForAxes(MaskAxisOk, [](int a) { AsciiHoldStatReq(a); });
  run_.Go(EStep::kAsciiMvStopWait);
  return 0;
}

int CMoveAllSteps::StpAsciiMvStopWait() {
  for (int a = 0; a < kQntAxis; ++a) {
    if (!Has(MaskAxisMove, a)) continue;
    // An axis is waited for while it is connected, within the limit and faster than the threshold:
    // a raw speed of -900 after 500 ms waits, 700 does not, and after 2001 ms the speed no longer
    // matters. Finished axes leave the mask, so a later tick does not send their commands twice.
    const bool late = DiffTimeMs(Now(), Mot(a).TimeStpStart) > kAsciiStopWaitMs;
    if (IsAxisCnct(a) && !late && std::abs(GetRawSpd(a)) > kAsciiStopSpeedRaw) return 0;
    AsciiCmdD(a, kAsciiQuePrio);
    AsciiSetSpdAcc(a, GetRawPara(a, 14), GetRawPara(a, 15));
    AsciiCmdL(a, GetRawPara(a, 16), GetRawPara(a, 17));
    SetPcMotionActive(a, 0);
    MaskAxisMove &= ~AxisBit(a);
  }
  EndRun();
  return 0;
}

// ---- Steps: register protocol -------------------------------------------------------------------

int CMoveAllSteps::StpModbusGrpAll() {
  // The lead's flags answer for the broadcast, so they are cleared before it is queued. If it
  // cannot be queued, the step stays and the next Tick tries again.
  SetGroupCmdDone(AxisLead, 0);
  SetGroupCmdFail(AxisLead, 0);
  if (ModbusMakerCommand(0, CmdSetGroup, kGrpIdle, 0, 1, 0, kModbusQuePrio) == 0) run_.Go(EStep::kModbusGrpAllWait);
  return 0;
}

int CMoveAllSteps::StpModbusGrpAllWait() {
  if (!IsGroupCmdDone(AxisLead)) return 0;
  SetGroupCmdDone(AxisLead, 0);
  run_.Go(EStep::kModbusGrpSet);
  return 0;
}

int CMoveAllSteps::StpModbusGrpSet() {
  const int target = Mot(AxisLead).PntTarget;
  MaskGrpWait = 0;
  MaskAxisMove = 0;
  // Every connected axis gets a group, including those not chosen, so that the broadcast move
  // reaches only the axes in kGrpMove. A play comes back here for each target, since the axes that
  // have it defined may differ.
  for (int a = 0; a <= AxisMax(); ++a) {
    if (!IsAxisCnct(a)) continue;
    const bool moves = Has(MaskAxisSel, a) && IsDefined(a, target);
    if (moves) MaskAxisMove |= AxisBit(a);
    SetGroupCmdDone(a, 0);
    SetGroupCmdFail(a, 0);
    if (ModbusMakerCommand(a, CmdSetGroup, moves ? kGrpMove : kGrpIdle, 0, 0, 0, kModbusQuePrio) != 0) {
      // Not queued counts as refused: no move goes out.
      RefusedAxis = a;
      return run_.Run(EStep::kModbusGrpRestore);
    }
    MaskGrpWait |= AxisBit(a);
  }
  run_.Go(EStep::kModbusGrpSetWait);
  return 0;
}

int CMoveAllSteps::StpModbusGrpSetWait() {
  for (int a = 0; a < kQntAxis; ++a) {
    if (!Has(MaskGrpWait, a)) continue;
    // All answers are collected before a refusal is acted on, and the first refused axis is kept
    // for the message. A lost axis counts as answered, or the wait would not end.
    if (IsGroupCmdFail(a)) {
      SetGroupCmdFail(a, 0);
      if (RefusedAxis < 0) RefusedAxis = a;
      MaskGrpWait &= ~AxisBit(a);
    } else if (IsGroupCmdDone(a) || !IsAxisCnct(a)) {
      SetGroupCmdDone(a, 0);
      MaskGrpWait &= ~AxisBit(a);
    }
  }
  if (MaskGrpWait != 0) return 0;
  // A refusal sends no move: an axis would move or stay against the choice.
  if (RefusedAxis >= 0) return run_.Run(EStep::kModbusGrpRestore);
  run_.Go(EStep::kModbusMvStart);
  return 0;
}

int CMoveAllSteps::StpModbusMvStart() {
  const int target = Mot(AxisLead).PntTarget;
  for (int a = 0; a < kQntAxis; ++a) ClearMoveFlags(a);
  ForAxes(MaskAxisMove, [target](int a) {
    SPntDat rec{};
    GetPntDat(a, target, &rec);
    SAxisMotion& m = Mot(a);
    m.FlgMove = static_cast<uint8_t>((m.FlgMove & ~(kFlgMovePush | kFlgMoveInc)) | (rec.FlgInc ? kFlgMoveInc : 0) |
                                     (rec.Push != 0 ? kFlgMovePush : 0));
    // An absolute push move may travel on through its band, so its target is the far end: Pos 5000
    // with Band 300 gives 5300.
    if (rec.Push != 0 && !rec.FlgInc) m.PosTarget = rec.Pos + rec.Band;
    SetPcMotionActive(a, 1);
  });
  // One command moves the whole group. If it is not queued the step runs again in full, which only
  // sets the same flags and targets once more.
  if (ModbusMakerCommand(0, CmdMovePnt, target, kOverrideMax, 1, kGrpMove, kModbusQuePrio) != 0) return 0;
  Mot(AxisLead).TimeMoveStart = Now();
  run_.Go(EStep::kModbusMvWait);
  return 0;
}

int CMoveAllSteps::StpModbusMvWait() {
  // The end state alone could date from before the move; the received flag, cleared in
  // StpModbusMvStart, shows that a status has come in since.
  for (int a = 0; a < kQntAxis; ++a)
    if (Has(MaskAxisMove, a) && !(IsMoveEndStatRcvd(a) && IsMoveEnd(a))) return 0;
  AdvanceLead();
  if (Mot(AxisLead).FlgMove & kFlgMoveNext) {
    run_.Go(EStep::kModbusGrpSet);
    return 0;
  }
  ForAxes(MaskAxisMove, [](int a) { SetPcMotionActive(a, 0); });
  EndRun();
  return 0;
}

int CMoveAllSteps::StpModbusMvStop() {
  // The stop goes to every connected axis, not just the moving ones. A retry begins again at the
  // first axis, so some may get the stop twice.
  for (int a = 0; a <= AxisMax(); ++a) {
    if (!IsAxisCnct(a)) continue;
    ClearMoveFlags(a);
    if (ModbusStopMove(a, 0, kModbusQuePrio) != 0) return 0;  // the step is tried again
  }
  run_.Go(EStep::kModbusMvStopWait);
  return 0;
}

int CMoveAllSteps::StpModbusMvStopWait() {
  for (int a = 0; a < kQntAxis; ++a) {
    // Lost axes and those without a PC motion are not waited for, and an alarm counts as stopped,
    // since such an axis may not report a normal end.
    if (!Has(MaskAxisMove, a) || !IsAxisCnct(a) || !IsPcMotionActive(a)) continue;
    if (!(IsMoveEnd(a) || AlarmCode(a) != 0)) return 0;
  }
  ForAxes(MaskAxisMove, [](int a) { SetPcMotionActive(a, 0); });
  MaskAxisMove = 0;
  if (restoreAfterStop_) {
    restoreAfterStop_ = false;
    return run_.Run(EStep::kModbusGrpRestore);
  }
  EndRun();
  return 0;
}

int CMoveAllSteps::StpModbusGrpRestore() {
  MaskGrpWait = 0;
  for (int a = 0; a <= AxisMax(); ++a) {
    if (!IsAxisCnct(a)) continue;
    SetGroupCmdDone(a, 0);
    SetGroupCmdFail(a, 0);
    // The group to go back to is the low byte of the stored BGID: 0x0205 gives 5. An axis whose
    // command was not queued is left out of the wait, and the others are still restored.
    if (ModbusMakerCommand(a, CmdSetGroup, StoreMapItem(a, mi::BGID) & 0xFF, 0, 0, 0, kModbusQuePrio) == 0)
      MaskGrpWait |= AxisBit(a);
  }
  run_.Go(EStep::kModbusGrpRestoreWait);
  return 0;
}

int CMoveAllSteps::StpModbusGrpRestoreWait() {
  for (int a = 0; a < kQntAxis; ++a) {
    if (!Has(MaskGrpWait, a)) continue;
    // Any answer ends the wait for an axis, a refusal included, and so does losing it.
    if (IsGroupCmdDone(a) || IsGroupCmdFail(a) || !IsAxisCnct(a)) {
      SetGroupCmdDone(a, 0);
      SetGroupCmdFail(a, 0);
      MaskGrpWait &= ~AxisBit(a);
    }
  }
  if (MaskGrpWait != 0) return 0;
  // The run is ended before the box is shown, so the machine is already idle while the user reads
  // it. A refusal noted while the groups were set is told only here, after they were sent back.
  EndRun();
  if (RefusedAxis >= 0) ask_.BoxAxisPnt(kMsgRefused, -1, RefusedAxis, -1, 0x10);
  return 0;
}

}  // namespace tavi
