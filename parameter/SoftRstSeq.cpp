/*
 * Restarts the controllers of a set of axes and brings their data back into the program. A run
 * follows one handler, for ASCII, single-axis Modbus or two-axis boards, through servo off, reset,
 * acknowledgement, reload and arrival of the data. The caller's mask keeps the axes that have not
 * failed, MaskWork those the current phase still has to deal with; once MaskWork is empty, EndWait
 * moves on and refills it from the caller's mask. The servo-off commands must be sent with the
 * functions at the end before ticking starts, since the first phase just waits for their effect.
 */
#include "parameter/SoftRstSeq.h"

#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "link/AsciiSeq.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr uint8_t kStatServoOn = 0x02;  // ASCII status byte: servo on
constexpr uint8_t kStatRunning = 0x04;  // ASCII status byte: running
// Readiness word of a two-axis board: any of these bits holds the reset
// back (a servo still on or an axis still moving).
constexpr uint16_t kPairNotReady = 0x02 | 0x04 | 0x20 | 0x40;
constexpr int kPairs = kQntAxis / 2;  // two-axis boards
constexpr int kPrgTailRegs = 56;       // registers read again per press program

inline bool HasBit(int32_t mask, int axis) { return (mask >> axis) & 1; }
inline int32_t AxisBit(int axis) { return int32_t(1) << axis; }

class AsciiLink final : public ISoftRstAsciiLink {
 public:
  int Servo(int axis, int on) override { return AsciiServo(axis, on); }
  int ReqStat(int axis) override { return AsciiReqStat(axis); }
  int SoftRst(int axis) override { return AsciiSoftRst(axis); }
  int ReqCntlrInfo(int axis) override { return AsciiReqCntlrInfo(axis); }
};

AsciiLink gAscii;
ISoftRstAsciiLink* gAsciiLink = nullptr;

}  // namespace

ISoftRstAsciiLink& SoftRstAsciiLink() { return gAsciiLink ? *gAsciiLink : gAscii; }
// The link is borrowed, not owned, so it must outlive its use; null brings back gAscii.
void SetSoftRstAsciiLink(ISoftRstAsciiLink* link) { gAsciiLink = link; }

// One axis on a multi-axis controller puts the whole run under the pair handler, single-axis
// controllers in the mask included.
int CSoftRstSeq::ChooseHandler(int32_t mask, int prt) {
  if (prt == 0) return kAscii;
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(mask, a)) continue;
    const SCntlrModel* m = CntlrModelRow(GetAxisModel(a));
    if (m && m->MultiAxis) return kModbusPair;
  }
  return kModbus;
}

// Keeps the caller's pointer and clears bits in it as axes fail, so the mask must outlive the
// sequence. The constructor picks the first step but sends nothing.
CSoftRstSeq::CSoftRstSeq(int32_t* pAxisMask, int prt, SSoftRstEnv env, SSoftRstLimits limits)
    : pMaskAxis(pAxisMask), MaskWork(*pAxisMask), env_(std::move(env)), limits_(limits) {
  run_.SetSteps(StepAt<EStep::kFinished>(nullptr),
                StepAt<EStep::kAsciiServoOff>([this] { return StpAsciiServoOff(); }),
                StepAt<EStep::kAsciiReset>([this] { return StpAsciiReset(); }),
                StepAt<EStep::kAsciiAck>([this] { return StpAsciiAck(); }),
                StepAt<EStep::kAsciiIdent>([this] { return StpAsciiIdent(); }),
                StepAt<EStep::kAsciiData>([this] { return StpAsciiData(); }),
                StepAt<EStep::kModbusServoOff>([this] { return StpModbusServoOff(); }),
                StepAt<EStep::kModbusReset>([this] { return StpModbusReset(); }),
                StepAt<EStep::kModbusAck>([this] { return StpModbusAck(); }),
                StepAt<EStep::kModbusReload>([this] { return StpModbusReload(); }),
                StepAt<EStep::kModbusData>([this] { return StpModbusData(); }),
                StepAt<EStep::kPairServoOff>([this] { return StpPairServoOff(); }),
                StepAt<EStep::kPairReset>([this] { return StpPairReset(); }),
                StepAt<EStep::kPairAck>([this] { return StpPairAck(); }),
                StepAt<EStep::kPairReload>([this] { return StpPairReload(); }),
                StepAt<EStep::kPairData>([this] { return StpPairData(); }));
  // Every phase first lets the axes that went off line drop out.
  run_.SetBeforeStep([this] {
    if (!run_.Idle()) DropOut();
    return 0;
  });
  switch (ChooseHandler(MaskWork, prt)) {
    case kAscii:
      run_.Go(EStep::kAsciiServoOff);
      break;
    case kModbusPair:
      run_.Go(EStep::kPairServoOff);
      break;
    default:
      run_.Go(EStep::kModbusServoOff);
      break;
  }
}

int CSoftRstSeq::Tick() {
  run_.Tick();
  return 0;
}

// Depends on the steps being declared in handler order, ASCII, Modbus, pair; a step moved in the
// enum would be reported under the wrong handler.
int CSoftRstSeq::HandlerIndex() const {
  const EStep s = run_.Step();
  if (s == EStep::kFinished) return kFinished;
  if (s < EStep::kModbusServoOff) return kAscii;
  return s < EStep::kPairServoOff ? kModbus : kModbusPair;
}

// The distance from the first step, wrapped by the phase count: with five phases, a step 7 places
// on is in phase 2.
int CSoftRstSeq::Phase() const {
  if (run_.Idle()) return kPhases - 1;
  return (static_cast<int>(run_.Step()) - static_cast<int>(EStep::kAsciiServoOff)) % kPhases;
}

// ---- Shared steps -------------------------------------------------------------------------

void CSoftRstSeq::DropOut() {
  // Until a board has been reset, a failed axis fails its whole board.
  const bool pairs = run_.Step() >= EStep::kPairServoOff && run_.Step() <= EStep::kPairAck;
  for (int a = 0; a < kQntAxis; ++a) {
    // An axis drops out when its connection is gone or an error reply has arrived. From the reload
    // on, the axes of a board fail singly, so the partner can still finish.
    if (!HasBit(MaskWork, a) || (IsAxisCnct(a) && !IsErrRplyRcvd(a))) continue;
    if (pairs)
      FailPair(a / 2);
    else
      FailAxis(a);
  }
}

void CSoftRstSeq::FailAxis(int axis) {
  *pMaskAxis &= ~AxisBit(axis);
  // Cleared in both masks: with MaskWork alone, the next Reload would bring the axis back.
  MaskWork &= ~AxisBit(axis);
}

void CSoftRstSeq::FailPair(int pair) {
  FailAxis(2 * pair);
  FailAxis(2 * pair + 1);
}

void CSoftRstSeq::FailRemaining(bool pairs) {
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(MaskWork, a)) continue;
    if (pairs)
      FailPair(a / 2);
    else
      FailAxis(a);
  }
}

void CSoftRstSeq::Reload() { MaskWork = *pMaskAxis; }

// Ends a waiting phase. Late axes are failed first, which empties MaskWork, so the run moves on in
// the same call. With axes 0 and 3 in the mask and 3 silent at the deadline, 3 is struck out and
// the next phase begins with axis 0. An empty result does not stop the run; it passes through the
// remaining phases.
void CSoftRstSeq::EndWait(uint32_t limitMs, bool pairs, EStep next) {
  if (MaskWork != 0 && run_.Late(limitMs)) FailRemaining(pairs);
  if (MaskWork != 0) return;
  if (next == EStep::kFinished) {
    run_.Go(EStep::kFinished);
    return;
  }
  NextPhase(next);
  Reload();
}

// The next phase; its deadline counts from now.
void CSoftRstSeq::NextPhase(EStep step) { run_.Go(step); }

// The axis that speaks for a board: the lower one if still awaited, else the upper, else -1. Board
// 3 has axes 6 and 7.
int CSoftRstSeq::PairRep(int pair) const {
  if (HasBit(MaskWork, 2 * pair)) return 2 * pair;
  if (HasBit(MaskWork, 2 * pair + 1)) return 2 * pair + 1;
  return -1;
}

// Ends the wait for a board without failing it, as the caller's mask stays unchanged.
void CSoftRstSeq::RemovePair(int pair) { MaskWork &= ~(AxisBit(2 * pair) | AxisBit(2 * pair + 1)); }

// At most one status poll per axis is outstanding: the next is queued once
// the last has arrived.
void CSoftRstSeq::PollStat(int axis) {
  if (!IsPollStatRcvd(axis)) return;
  SetPollStatRcvd(axis, 0);
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, kAreaStat, &start, &len);
  // A poll that could not be queued is tried again at the next tick.
  if (start == 0 || len <= 0 || ModbusReadRegisters(axis, start, len, kModbusQueBulk) != 0) SetPollStatRcvd(axis, 1);
}

// The reset of one axis (Modbus phase 1): its restart time joins the wait,
// and the command is queued. -1 when it could not be queued.
int CSoftRstSeq::SendReset(int axis) {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis, mi::SRWT.Area, mi::SRWT.Item, 0, &addr, &len);
  if (addr != 0 && len != 0) {
    int32_t v = 0;
    GetMapItemLong(axis, mi::SRWT.Area, mi::SRWT.Item, 0, &v);
    uint32_t wait = static_cast<uint32_t>(v);
    if (wait > kRestartWaitCapMs) wait = kRestartWaitCapMs;
    // One wait serves all axes, so the longest capped time is kept; the reset phases must zero
    // TimeRstWait before the first call.
    if (wait > TimeRstWait) TimeRstWait = wait;
  }
  SetRstCmdFail(axis, 0);
  SetRstCmdDone(axis, 0);
  return ModbusMakerCommand(axis, CmdReset, 1, 0, 0, 0, kModbusQueBulk) == 0 ? 0 : -1;
}

// True when the reset of the axis has been answered; *failed when refused.
bool CSoftRstSeq::AckReset(int axis, bool* failed) {
  *failed = false;
  if (IsRstCmdDone(axis)) {
    SetRstCmdDone(axis, 0);
    // An acceptance moves the start of the restart time, which thus counts from the last one seen.
    TimeRstAck = TimeGetMs();
    return true;
  }
  if (IsRstCmdFail(axis)) {
    SetRstCmdFail(axis, 0);
    *failed = true;
    return true;
  }
  return false;
}

// Everything the program keeps of the axis read again; press programs add
// to the gauge. -1 when the reads could not be queued.
int CSoftRstSeq::ReadAgain(int axis) {
  // Cleared before the reads are queued, since the data phases take this flag as the sign of
  // completion.
  SetInitDatRcvd(axis, 0);
  if (ModbusReadAxisData(axis, kModbusQueBulk) != 0) return -1;
  if (IsSrvPrssAxis(axis)) {
    SetPrgRegCnt(axis, 0);
    if (ReadPrssPrgTailsBulk(axis) != 0) return -1;
    gaugeTotal_ += kPrgTailRegs * PrssPrgCount(axis);
  }
  return 0;
}

// ---- Old ASCII protocol -----------------------------------------------------------------------

// Servo off.
int CSoftRstSeq::StpAsciiServoOff() {
  ISoftRstAsciiLink& link = SoftRstAsciiLink();
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(MaskWork, a)) continue;
    if (IsStatInqRcvd(a)) {
      // The flag doubles as the permit for the next poll, so it is raised again when queuing fails
      // and the next tick retries.
      SetStatInqRcvd(a, 0);
      if (link.ReqStat(a) != 0) SetStatInqRcvd(a, 1);
    }
    if (IsSrvSwRcvd(a)) {
      uint8_t stat = 0;
      GetRplyStat(a, &stat);
      // The status counts only after the servo command was answered. A value of 0x04 means still
      // running and keeps the axis waiting.
      if (!(stat & (kStatServoOn | kStatRunning))) MaskWork &= ~AxisBit(a);
    }
  }
  EndWait(limits_.ServoOffMs, false, EStep::kAsciiReset);
  return 0;
}

// The reset.
int CSoftRstSeq::StpAsciiReset() {
  ISoftRstAsciiLink& link = SoftRstAsciiLink();
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(MaskWork, a)) continue;
    SetRstCmdDone(a, 0);
    // Struck from the result alone, because the next line clears MaskWork anyway; Reload then
    // restores just the axes whose reset went out.
    if (link.SoftRst(a) != 0) *pMaskAxis &= ~AxisBit(a);
    MaskWork &= ~AxisBit(a);
  }
  NextPhase(EStep::kAsciiAck);
  Reload();
  return 0;
}

// The reset counts as done once its reply time-out has passed.
int CSoftRstSeq::StpAsciiAck() {
  for (int a = 0; a < kQntAxis; ++a) {
    if (HasBit(MaskWork, a) && IsRstCmdDone(a)) {
      SetRstCmdDone(a, 0);
      MaskWork &= ~AxisBit(a);
    }
  }
  EndWait(limits_.AckMs, false, EStep::kAsciiIdent);
  return 0;
}

// Identified again.
int CSoftRstSeq::StpAsciiIdent() {
  ISoftRstAsciiLink& link = SoftRstAsciiLink();
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(MaskWork, a)) continue;
    SetAxisDatFlg(a, kDatFlgRawParaAll, 0);
    SetAxisDatFlg(a, kDatFlgLeadKnown, 0);
    SetCntlrIdRcvd(a, 0);
    if (link.ReqCntlrInfo(a) != 0) FailAxis(a);
  }
  // No Reload here: MaskWork still holds the axes whose answer the next phase awaits.
  NextPhase(EStep::kAsciiData);
  return 0;
}

int CSoftRstSeq::StpAsciiData() {
  for (int a = 0; a < kQntAxis; ++a)
    if (HasBit(MaskWork, a) && IsCntlrIdRcvd(a)) MaskWork &= ~AxisBit(a);
  EndWait(limits_.DataMs, false, EStep::kFinished);
  return 0;
}

// ---- Modbus, every axis by itself -----------------------------------------------------------------

// Servo off.
int CSoftRstSeq::StpModbusServoOff() {
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(MaskWork, a)) continue;
    PollStat(a);
    // An answered command is not enough; the servo must also no longer be reported on.
    if (IsSrvCmdDone(a) && !IsServoOn(a)) MaskWork &= ~AxisBit(a);
  }
  EndWait(limits_.ServoOffMs, false, EStep::kModbusReset);
  return 0;
}

// The reset.
int CSoftRstSeq::StpModbusReset() {
  TimeRstWait = 0;
  // A fallback start for the restart time; AckReset replaces it when a reset is accepted.
  TimeRstAck = TimeGetMs();
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(MaskWork, a)) continue;
    if (SendReset(a) != 0) *pMaskAxis &= ~AxisBit(a);
    MaskWork &= ~AxisBit(a);
  }
  NextPhase(EStep::kModbusAck);
  Reload();
  return 0;
}

// The acknowledgements.
int CSoftRstSeq::StpModbusAck() {
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(MaskWork, a)) continue;
    bool failed = false;
    if (!AckReset(a, &failed)) continue;
    if (failed)
      FailAxis(a);
    else
      MaskWork &= ~AxisBit(a);
  }
  EndWait(limits_.AckMs, false, EStep::kModbusReload);
  return 0;
}

// The controllers restart, then everything is read again.
int CSoftRstSeq::StpModbusReload() {
  // Stays in this step until the restart time has passed: with the last acceptance at 10000 ms and
  // a wait of 5000, nothing is read before 15000.
  if (DiffTimeMs(TimeGetMs(), TimeRstAck) < TimeRstWait) return 0;
  gaugeTotal_ = 0;
  for (int a = 0; a < kQntAxis; ++a)
    if (HasBit(MaskWork, a) && ReadAgain(a) != 0) FailAxis(a);
  if (gaugeTotal_ > 0 && env_.showGauge) env_.showGauge(gaugeTotal_);
  NextPhase(EStep::kModbusData);
  return 0;
}

int CSoftRstSeq::StpModbusData() {
  for (int a = 0; a < kQntAxis; ++a)
    if (HasBit(MaskWork, a) && IsInitDatRcvd(a)) MaskWork &= ~AxisBit(a);
  EndWait(limits_.DataMs, false, EStep::kFinished);
  return 0;
}

// ---- Modbus with two-axis controllers ----------------------------------------------------------

// The board reports both servos off.
int CSoftRstSeq::StpPairServoOff() {
  // The servo-off answer, handled in the lower half, triggers the first status request; the upper
  // half judges the status word once it has come.
  for (int p = 0; p < kPairs; ++p) {
    const int r = PairRep(p);
    if (r < 0) continue;
    PollStat(r);
    if (IsPairStatDone(r)) {
      SetPairStatDone(r, 0);
      const uint16_t word = static_cast<uint16_t>(GetPairStatWord(r));
      // A word of 0x20 makes the board wait and asks for the status again; 0x01 has none of the
      // four bits and lets it go on.
      if (word & kPairNotReady) {
        SetPairStatDone(r, 0);
        SetPairStatFail(r, 0);
        if (ModbusMakerCommand(r, CmdPairStat, 0, 0, 0, 0, kModbusQuePrio) != 0) FailPair(p);
      } else {
        RemovePair(p);
      }
    } else if (IsPairStatFail(r)) {
      SetPairStatFail(r, 0);
      FailPair(p);
    }
    if (IsPairServoOffDone(r)) {
      SetPairServoOffDone(r, 0);
      SetPairStatDone(r, 0);
      SetPairStatFail(r, 0);
      if (ModbusMakerCommand(r, CmdPairStat, 0, 0, 0, 0, kModbusQuePrio) != 0) FailPair(p);
    } else if (IsPairServoOffFail(r)) {
      SetPairServoOffFail(r, 0);
      FailPair(p);
    }
  }
  EndWait(limits_.ServoOffMs, true, EStep::kPairReset);
  return 0;
}

// One reset per board.
int CSoftRstSeq::StpPairReset() {
  TimeRstWait = 0;
  TimeRstAck = TimeGetMs();
  for (int p = 0; p < kPairs; ++p) {
    const int r = PairRep(p);
    if (r < 0) continue;
    if (SendReset(r) != 0) *pMaskAxis &= ~(AxisBit(2 * p) | AxisBit(2 * p + 1));
    RemovePair(p);
  }
  NextPhase(EStep::kPairAck);
  Reload();
  return 0;
}

int CSoftRstSeq::StpPairAck() {
  // Whole boards are failed up to this phase, so PairRep still names the axis the reset was sent
  // for.
  for (int p = 0; p < kPairs; ++p) {
    const int r = PairRep(p);
    if (r < 0) continue;
    bool failed = false;
    if (!AckReset(r, &failed)) continue;
    if (failed)
      FailPair(p);
    else
      RemovePair(p);
  }
  EndWait(limits_.AckMs, true, EStep::kPairReload);
  return 0;
}

int CSoftRstSeq::StpPairReload() {
  if (DiffTimeMs(TimeGetMs(), TimeRstAck) < TimeRstWait) return 0;
  // Sent as the boards expect after a reset; the answer is not awaited.
  ModbusWriteCoil(kAxisGw1, kCoilGwReset, 1, 0, kModbusQueBulk);
  ModbusWriteCoil(kAxisGw2, kCoilGwReset, 1, 0, kModbusQueBulk);
  gaugeTotal_ = 0;
  // Tracks single axes while MaskWork tracks boards, so one arrived axis does not end the wait for
  // its partner.
  MaskPairDone = 0;
  for (int p = 0; p < kPairs; ++p) {
    if (PairRep(p) < 0) continue;
    // Both axes of the board restarted, whether or not the caller named both.
    for (int a : {2 * p, 2 * p + 1}) {
      if (!IsAxisCnct(a)) continue;
      if (ReadAgain(a) != 0) {
        *pMaskAxis &= ~AxisBit(a);
        // Marked as done because its reads could not all be queued; the board then waits for the
        // partner alone.
        MaskPairDone |= AxisBit(a);
      }
    }
  }
  if (gaugeTotal_ > 0 && env_.showGauge) env_.showGauge(gaugeTotal_);
  NextPhase(EStep::kPairData);
  return 0;
}

int CSoftRstSeq::StpPairData() {
  for (int p = 0; p < kPairs; ++p) {
    if (PairRep(p) < 0) continue;
    // An axis that is off line counts as done, since it would otherwise hold the board until the
    // deadline.
    for (int a : {2 * p, 2 * p + 1})
      if (!IsAxisCnct(a) || IsInitDatRcvd(a)) MaskPairDone |= AxisBit(a);
    // If one axis is still missing at the deadline, EndWait fails the whole board, including an
    // axis whose data arrived.
    if (HasBit(MaskPairDone, 2 * p) && HasBit(MaskPairDone, 2 * p + 1)) RemovePair(p);
  }
  EndWait(limits_.DataMs, true, EStep::kFinished);
  return 0;
}

// ---- Before the dialog -----------------------------------------------------------------------------

int SendSoftRstServoOff(int axis, int prt) {
  // In both protocols the answer flag is cleared before sending, because the servo-off phase reads
  // a set flag as the answer to this command. On -1 the axis is still in the caller's mask.
  if (prt == 0) {
    SetSrvSwRcvd(axis, 0);
    return SoftRstAsciiLink().Servo(axis, 0) == 0 ? 0 : -1;
  }
  SetSrvCmdDone(axis, 0);
  return ModbusMakerCommand(axis, CmdServo, 0, 0, 0, 0, kModbusQuePrio) == 0 ? 0 : -1;
}

// StpPairServoOff looks for these flags at the board's lowest axis in the mask, so that is the
// axis to pass.
int SendSoftRstPairServoOff(int axis) {
  SetPairServoOffDone(axis, 0);
  SetPairServoOffFail(axis, 0);
  return ModbusMakerCommand(axis, CmdPairServoOff, 0, 0, 0, 0, kModbusQuePrio) == 0 ? 0 : -1;
}

}  // namespace tavi
