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

constexpr int kQueBulk = 0;
constexpr int kQuePriority = 1;
constexpr uint8_t kStatServoOn = 0x02;  // ASCII status byte: servo on
constexpr uint8_t kStatRunning = 0x04;  // ASCII status byte: running
// Readiness word of a two-axis board: any of these bits holds the reset
// back (a servo still on or an axis still moving).
constexpr uint16_t kPairNotReady = 0x02 | 0x04 | 0x20 | 0x40;
constexpr int kPrgTailRegs = 56;       // registers read again per press program

inline bool HasBit(int32_t mask, int axis) { return (mask >> axis) & 1; }
inline int32_t Bit(int axis) { return int32_t(1) << axis; }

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
void SetSoftRstAsciiLink(ISoftRstAsciiLink* link) { gAsciiLink = link; }

int CSoftRstSeq::ChooseHandler(int32_t mask, int prt) {
  if (prt == 0) return kAscii;
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(mask, a)) continue;
    const SCntlrModel* m = CntlrModelRow(GetAxisModel(a));
    if (m && m->MultiAxis) return kModbusPair;
  }
  return kModbus;
}

CSoftRstSeq::CSoftRstSeq(int32_t* pAxisMask, int prt, SSoftRstEnv env, SSoftRstLimits limits)
    : pMaskAxis(pAxisMask), MaskWork(*pAxisMask), env_(std::move(env)), limits_(limits) {
  // Steps 1 to 4 are not used.
  run_.SetSteps({[this] { return HdlFinished(); }, nullptr, nullptr, nullptr, nullptr, [this] { return HdlAscii(); },
                 [this] { return HdlModbus(); }, [this] { return HdlModbusPair(); }});
  run_.Go(ChooseHandler(MaskWork, prt));
  phaseStartMs_ = TimeGetMs();
}

int CSoftRstSeq::Tick() {
  run_.Tick();
  return 0;
}

// ---- Shared steps -------------------------------------------------------------------------

void CSoftRstSeq::DropOut() {
  // Until a board has been reset, a failed axis fails its whole board.
  const bool pairs = run_.Step() == kModbusPair && Phase_ <= 2;
  for (int a = 0; a < kQntAxis; ++a) {
    if (!HasBit(MaskWork, a) || (IsAxisCnct(a) && !IsErrRplyRcvd(a))) continue;
    if (pairs)
      FailPair(a / 2);
    else
      FailAxis(a);
  }
}

void CSoftRstSeq::FailAxis(int axis) {
  *pMaskAxis &= ~Bit(axis);
  MaskWork &= ~Bit(axis);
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

void CSoftRstSeq::EndWait(uint32_t limitMs, bool pairs, int nextPhase) {
  if (MaskWork != 0 && PhaseExpired(limitMs)) FailRemaining(pairs);
  if (MaskWork != 0) return;
  if (nextPhase == kPhaseEnd) {
    run_.Go(kFinished);
    return;
  }
  NextPhase(nextPhase);
  Reload();
}

void CSoftRstSeq::NextPhase(int phase) {
  Phase_ = phase;
  phaseStartMs_ = TimeGetMs();
}

bool CSoftRstSeq::PhaseExpired(uint32_t limitMs) const { return DiffTimeMs(TimeGetMs(), phaseStartMs_) >= limitMs; }

int CSoftRstSeq::PairRep(int pair) const {
  if (HasBit(MaskWork, 2 * pair)) return 2 * pair;
  if (HasBit(MaskWork, 2 * pair + 1)) return 2 * pair + 1;
  return -1;
}

void CSoftRstSeq::RemovePair(int pair) { MaskWork &= ~(Bit(2 * pair) | Bit(2 * pair + 1)); }

// At most one status poll per axis is outstanding: the next is queued once
// the last has arrived.
void CSoftRstSeq::PollStat(int axis) {
  if (!IsPollStatRcvd(axis)) return;
  SetPollStatRcvd(axis, 0);
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, kAreaStat, &start, &len);
  // A poll that could not be queued is tried again at the next tick.
  if (start == 0 || len <= 0 || ModbusReadRegisters(axis, start, len, kQueBulk) != 0) SetPollStatRcvd(axis, 1);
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
    if (wait > TimeRstWait) TimeRstWait = wait;
  }
  SetRstCmdFail(axis, 0);
  SetRstCmdDone(axis, 0);
  return ModbusMakerCommand(axis, CmdReset, 1, 0, 0, 0, kQueBulk) == 0 ? 0 : -1;
}

// True when the reset of the axis has been answered; *failed when refused.
bool CSoftRstSeq::AckReset(int axis, bool* failed) {
  *failed = false;
  if (IsRstCmdDone(axis)) {
    SetRstCmdDone(axis, 0);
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
  SetInitDatRcvd(axis, 0);
  if (ModbusReadAxisData(axis, kQueBulk) != 0) return -1;
  if (IsSrvPrssAxis(axis)) {
    SetPrgRegCnt(axis, 0);
    if (ReadPrssPrgTailsBulk(axis) != 0) return -1;
    gaugeTotal_ += kPrgTailRegs * PrssPrgCount(axis);
  }
  return 0;
}

int CSoftRstSeq::HdlFinished() { return 0; }

// ---- Old ASCII protocol -----------------------------------------------------------------------

int CSoftRstSeq::HdlAscii() {
  ISoftRstAsciiLink& link = SoftRstAsciiLink();
  DropOut();
  switch (Phase_) {
    case 0:  // servo off
      for (int a = 0; a < kQntAxis; ++a) {
        if (!HasBit(MaskWork, a)) continue;
        if (IsStatInqRcvd(a)) {
          SetStatInqRcvd(a, 0);
          if (link.ReqStat(a) != 0) SetStatInqRcvd(a, 1);
        }
        if (IsSrvSwRcvd(a)) {
          uint8_t stat = 0;
          GetRplyStat(a, &stat);
          if (!(stat & (kStatServoOn | kStatRunning))) MaskWork &= ~Bit(a);
        }
      }
      EndWait(limits_.ServoOffMs, false, 1);
      break;
    case 1:  // reset
      for (int a = 0; a < kQntAxis; ++a) {
        if (!HasBit(MaskWork, a)) continue;
        SetRstCmdDone(a, 0);
        if (link.SoftRst(a) != 0) *pMaskAxis &= ~Bit(a);
        MaskWork &= ~Bit(a);
      }
      NextPhase(2);
      Reload();
      break;
    case 2:  // the reset counts as done once its reply time-out has passed
      for (int a = 0; a < kQntAxis; ++a) {
        if (HasBit(MaskWork, a) && IsRstCmdDone(a)) {
          SetRstCmdDone(a, 0);
          MaskWork &= ~Bit(a);
        }
      }
      EndWait(limits_.AckMs, false, 3);
      break;
    case 3:  // identify again
      for (int a = 0; a < kQntAxis; ++a) {
        if (!HasBit(MaskWork, a)) continue;
        SetAxisDatFlg(a, kDatFlgRawParaAll, 0);
        SetAxisDatFlg(a, kDatFlgLeadKnown, 0);
        SetCntlrIdRcvd(a, 0);
        if (link.ReqCntlrInfo(a) != 0) FailAxis(a);
      }
      NextPhase(4);
      break;
    case 4:
      for (int a = 0; a < kQntAxis; ++a)
        if (HasBit(MaskWork, a) && IsCntlrIdRcvd(a)) MaskWork &= ~Bit(a);
      EndWait(limits_.DataMs, false, kPhaseEnd);
      break;
    default:
      run_.Go(kFinished);
      break;
  }
  return 0;
}

// ---- Modbus, every axis by itself -----------------------------------------------------------------

int CSoftRstSeq::HdlModbus() {
  DropOut();
  switch (Phase_) {
    case 0:  // servo off
      for (int a = 0; a < kQntAxis; ++a) {
        if (!HasBit(MaskWork, a)) continue;
        PollStat(a);
        if (IsSrvCmdDone(a) && !IsServoOn(a)) MaskWork &= ~Bit(a);
      }
      EndWait(limits_.ServoOffMs, false, 1);
      break;
    case 1:  // reset
      TimeRstWait = 0;
      TimeRstAck = TimeGetMs();
      for (int a = 0; a < kQntAxis; ++a) {
        if (!HasBit(MaskWork, a)) continue;
        if (SendReset(a) != 0) *pMaskAxis &= ~Bit(a);
        MaskWork &= ~Bit(a);
      }
      NextPhase(2);
      Reload();
      break;
    case 2:  // acknowledgements
      for (int a = 0; a < kQntAxis; ++a) {
        if (!HasBit(MaskWork, a)) continue;
        bool failed = false;
        if (!AckReset(a, &failed)) continue;
        if (failed)
          FailAxis(a);
        else
          MaskWork &= ~Bit(a);
      }
      EndWait(limits_.AckMs, false, 3);
      break;
    case 3:  // the controllers restart, then everything is read again
      if (DiffTimeMs(TimeGetMs(), TimeRstAck) < TimeRstWait) break;
      gaugeTotal_ = 0;
      for (int a = 0; a < kQntAxis; ++a)
        if (HasBit(MaskWork, a) && ReadAgain(a) != 0) FailAxis(a);
      if (gaugeTotal_ > 0 && env_.showGauge) env_.showGauge(gaugeTotal_);
      NextPhase(4);
      break;
    case 4:
      for (int a = 0; a < kQntAxis; ++a)
        if (HasBit(MaskWork, a) && IsInitDatRcvd(a)) MaskWork &= ~Bit(a);
      EndWait(limits_.DataMs, false, kPhaseEnd);
      break;
    default:
      run_.Go(kFinished);
      break;
  }
  return 0;
}

// ---- Modbus with two-axis controllers ----------------------------------------------------------

int CSoftRstSeq::HdlModbusPair() {
  constexpr int kPairs = kQntAxis / 2;
  DropOut();
  switch (Phase_) {
    case 0:  // the board reports both servos off
      for (int p = 0; p < kPairs; ++p) {
        const int r = PairRep(p);
        if (r < 0) continue;
        PollStat(r);
        if (IsPairStatDone(r)) {
          SetPairStatDone(r, 0);
          const uint16_t word = static_cast<uint16_t>(GetPairStatWord(r));
          if (word & kPairNotReady) {
            SetPairStatDone(r, 0);
            SetPairStatFail(r, 0);
            if (ModbusMakerCommand(r, CmdPairStat, 0, 0, 0, 0, kQuePriority) != 0) FailPair(p);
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
          if (ModbusMakerCommand(r, CmdPairStat, 0, 0, 0, 0, kQuePriority) != 0) FailPair(p);
        } else if (IsPairServoOffFail(r)) {
          SetPairServoOffFail(r, 0);
          FailPair(p);
        }
      }
      EndWait(limits_.ServoOffMs, true, 1);
      break;
    case 1:  // one reset per board
      TimeRstWait = 0;
      TimeRstAck = TimeGetMs();
      for (int p = 0; p < kPairs; ++p) {
        const int r = PairRep(p);
        if (r < 0) continue;
        if (SendReset(r) != 0) *pMaskAxis &= ~(Bit(2 * p) | Bit(2 * p + 1));
        RemovePair(p);
      }
      NextPhase(2);
      Reload();
      break;
    case 2:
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
      EndWait(limits_.AckMs, true, 3);
      break;
    case 3:
      if (DiffTimeMs(TimeGetMs(), TimeRstAck) < TimeRstWait) break;
      // Sent as the boards expect after a reset; the answer is not awaited.
      ModbusWriteCoil(kAxisGw1, kCoilGwReset, 1, 0, kQueBulk);
      ModbusWriteCoil(kAxisGw2, kCoilGwReset, 1, 0, kQueBulk);
      gaugeTotal_ = 0;
      MaskPairDone = 0;
      for (int p = 0; p < kPairs; ++p) {
        if (PairRep(p) < 0) continue;
        // Both axes of the board restarted, whether or not the caller named both.
        for (int a : {2 * p, 2 * p + 1}) {
          if (!IsAxisCnct(a)) continue;
          if (ReadAgain(a) != 0) {
            *pMaskAxis &= ~Bit(a);
            MaskPairDone |= Bit(a);
          }
        }
      }
      if (gaugeTotal_ > 0 && env_.showGauge) env_.showGauge(gaugeTotal_);
      NextPhase(4);
      break;
    case 4:
      for (int p = 0; p < kPairs; ++p) {
        if (PairRep(p) < 0) continue;
        for (int a : {2 * p, 2 * p + 1})
          if (!IsAxisCnct(a) || IsInitDatRcvd(a)) MaskPairDone |= Bit(a);
        if (HasBit(MaskPairDone, 2 * p) && HasBit(MaskPairDone, 2 * p + 1)) RemovePair(p);
      }
      EndWait(limits_.DataMs, true, kPhaseEnd);
      break;
    default:
      run_.Go(kFinished);
      break;
  }
  return 0;
}

// ---- Before the dialog -----------------------------------------------------------------------------

int SendSoftRstServoOff(int axis, int prt) {
  if (prt == 0) {
    SetSrvSwRcvd(axis, 0);
    return SoftRstAsciiLink().Servo(axis, 0) == 0 ? 0 : -1;
  }
  SetSrvCmdDone(axis, 0);
  return ModbusMakerCommand(axis, CmdServo, 0, 0, 0, 0, kQuePriority) == 0 ? 0 : -1;
}

int SendSoftRstPairServoOff(int axis) {
  SetPairServoOffDone(axis, 0);
  SetPairServoOffFail(axis, 0);
  return ModbusMakerCommand(axis, CmdPairServoOff, 0, 0, 0, 0, kQuePriority) == 0 ? 0 : -1;
}

}  // namespace tavi
