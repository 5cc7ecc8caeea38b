#include "app/PollTimers.h"

#include "alarm/ChkErrAxis.h"
#include "app/CommCtl.h"
#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/AsciiSeq.h"
#include "link/AxisReq.h"
#include "link/ModbusReq.h"
#include "link/MotionSeq.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;

constexpr int kMsgAskEnblOff = 1892;  // the enable function is on; switch it off?
constexpr int kMsgAskRestart = 213;   // restart the controllers?
constexpr int kMsgParaSent = 405;     // parameters sent; power the controllers off and on
constexpr int kMsgTeachFirst = 1928;  // switch the MANU operation mode to a teach mode first

constexpr int kAlmClock = 105;  // controller clock lost
constexpr int kAlmFbNet = 163;  // field-bus network error


constexpr int32_t kAsciiSensInptAddr = 0x7408;  // PIO inputs

inline bool Has(int32_t mask, int axis) { return (mask >> axis) & 1; }
inline void Drop(int32_t* mask, int axis) { *mask &= ~(1 << axis); }
inline int Bit(uint32_t v, int n) { return static_cast<int>((v >> n) & 1u); }

int LastAxis() {
  const int last = EnvSetting.Axis;
  return last < 0 ? -1 : (last > kQntAxis - 1 ? kQntAxis - 1 : last);
}

bool Modbus() { return EnvSetting.Prt == 1; }

bool ScanRuns() { return CommCtl().IsCnctChk() != 0; }

bool AnyAxisCnct() {
  for (int a = 0; a < kQntAxis; ++a)
    if (IsAxisCnct(a)) return true;
  return false;
}

bool InfoRegsRead(int axis) { return GetInfoRegCnt(axis) == GetInfoRegExpct(axis); }

bool Span(int axis, int region, uint16_t* start, int32_t* len) {
  *start = 0;
  *len = 0;
  GetAreaSpan(axis, region, start, len);
  return *start != 0 && *len > 0;
}

}  // namespace

bool PollWinAxisKind(PollWin kind, AxisWinKind* out) {
  switch (kind) {
    case PollWin::EditPnt: *out = AxisWinKind::EditPnt; return true;
    case PollWin::EditPntDova: *out = AxisWinKind::EditPntDova; return true;
    case PollWin::EditPntQV: *out = AxisWinKind::EditPntQV; return true;
    case PollWin::EditParaModbus: *out = AxisWinKind::EditParaModbus; return true;
    case PollWin::MonitAxis: *out = AxisWinKind::MonitAxis; return true;
    case PollWin::MonitVelCur: *out = AxisWinKind::MonitVelCur; return true;
    case PollWin::MainteInfo: *out = AxisWinKind::MainteInfo; return true;
    case PollWin::SrvPrssCtrl: *out = AxisWinKind::SrvPrssCtrl; return true;
    case PollWin::MonitFb: *out = AxisWinKind::MonitFb; return true;
    default: return false;
  }
}

CPollTimers::CPollTimers(IPollHost& host, QObject* jobOwner, const SChkEnblTiming& jobTiming)
    : host_(host), jobOwner_(jobOwner), jobTiming_(jobTiming) {}

CPollTimers::~CPollTimers() = default;

CChkEnbl* CPollTimers::ChkEnblJob(int axis) const {
  return axis >= 0 && axis < kQntAxis ? chkEnbl_[axis].get() : nullptr;
}

void CPollTimers::ClearChkEnbl() {
  MaskChkEnbl = 0;
  MaskChkEnblDone = 0;
  FlgAskChkEnbl = 0;
}

// ---- Timer1 ---------------------------------------------------------------------------------

int CPollTimers::Timer1Tick() {
  if (ScanRuns()) return kPollKeep;
  if (MaskChkEnbl != 0) return ChkEnblHandOff();

  OpenDeferred();
  if (ModalOpen()) return kPollKeep;

  if (FlgSlctModeManu && AnyAxisCnct()) {
    FlgSlctModeManu = 0;
    host_.SlctModeManu();
  }
  UpdateGauge();

  if (Open(PollWin::MonitDatGw, -1) && IsGwDatRcvd()) {
    SetGwDatRcvd(0);
    if (ModbusReadRegisters(kAxisGw1, kRegGwCurSrc, kQntGwCurReg, kQueBulk) != 0) SetGwDatRcvd(1);
  }

  bool fast = false;
  for (int axis = 0; axis < kQntAxis; ++axis) {
    if (!IsAxisCnct(axis)) continue;
    if (!Has(MaskPollHold, axis) && IsPollStatRcvd(axis)) {
      SetPollStatRcvd(axis, 0);
      // A poll that could not be queued would never be answered: the axis
      // is tried again on the next tick.
      if (QueuePoll(axis) != 0) SetPollStatRcvd(axis, 1);
    }
    if (FastWinOpen(axis)) fast = true;
    if (Modbus())
      ChkErrAxisModbus(axis);
    else
      ChkErrAxisAscii(axis);
    host_.UpdateNodeAxis(axis, 0);
  }

  ChgActStep();

  // The gateway monitor samples every 80 ms: its block is read as often.
  if (Open(PollWin::Move, -1) || Open(PollWin::MonitDatGw, -1) || GetCtrlMotionMask() != 0) fast = true;
  interval1_ = fast ? kPollFastMs : kPollSlowMs;
  return interval1_;
}

// The enable-switch hand-off; nothing else runs in a tick that does it.
int CPollTimers::ChkEnblHandOff() {
  if (FlgAskChkEnbl) {
    FlgAskChkEnbl = 0;
    if (host_.ShowMsgBox(MsgTextAbs(kMsgAskEnblOff), kMbYesNo | kMbIconQuestion) != kIdYes) {
      MaskChkEnbl = 0;
      return kPollKeep;
    }
    for (int axis = 0; axis < kQntAxis; ++axis) {
      if (!Has(MaskChkEnbl, axis)) continue;
      if (IsAxisCnct(axis)) {
        std::unique_ptr<CChkEnbl>& job = chkEnbl_[axis];
        // A job of an earlier hand-off that still runs does the same work.
        if (!job || job->done || job->failed) job = std::make_unique<CChkEnbl>(jobOwner_, axis, jobTiming_);
      } else {
        Drop(&MaskChkEnbl, axis);
        if (MaskChkEnbl == 0) return kPollKeep;
      }
    }
  }

  // Only the jobs of this hand-off count: one left from a hand-off that a
  // new connection cut short must not stand for an axis of this one.
  for (int axis = 0; axis < kQntAxis; ++axis) {
    CChkEnbl* job = chkEnbl_[axis].get();
    if (!job || !Has(MaskChkEnbl, axis)) continue;
    if (job->done) {
      MaskChkEnblDone |= 1 << axis;
    } else if (job->failed) {
      Drop(&MaskChkEnbl, axis);
      chkEnbl_[axis].reset();
      if (MaskChkEnbl == 0) return kPollKeep;
    }
  }

  if (MaskChkEnbl == MaskChkEnblDone) {
    if (host_.ShowMsgBox(MsgText(kMsgAskRestart), kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
      for (int axis = 0; axis < kQntAxis; ++axis)
        if (Has(MaskChkEnblDone, axis)) host_.SoftRstCntlr(axis);
    } else {
      host_.ShowMsgBox(MsgText(kMsgParaSent), kMbIconInformation);
    }
    for (int axis = 0; axis < kQntAxis; ++axis)
      if (Has(MaskChkEnbl, axis)) chkEnbl_[axis].reset();
    MaskChkEnbl = 0;
    MaskChkEnblDone = 0;
  }
  return kPollKeep;
}

// Windows that waited for a reload of the axis's information regions; one
// kind per tick.
void CPollTimers::OpenDeferred() {
  if (MaskOpenParaModbus != 0)
    OpenOneKind(&MaskOpenParaModbus, PollWin::EditParaModbus);
  else if (MaskOpenPntDova != 0)
    OpenOneKind(&MaskOpenPntDova, PollWin::EditPntDova);
  else if (MaskOpenMonitAxis != 0)
    OpenOneKind(&MaskOpenMonitAxis, PollWin::MonitAxis);
}

void CPollTimers::OpenOneKind(int32_t* mask, PollWin kind) {
  const int last = LastAxis();
  for (int axis = 0; axis < kQntAxis; ++axis) {
    if (!Has(*mask, axis)) continue;
    // The reload of an axis that went off line never completes; its
    // opening would otherwise hold back every later one for good.
    if (axis > last || !IsAxisCnct(axis)) {
      Drop(mask, axis);
      continue;
    }
    if (!InfoRegsRead(axis)) continue;
    Drop(mask, axis);

    SPassAsk pass;
    if (kind == PollWin::EditParaModbus) {
      bool anyOpen = false;
      for (int a = 0; a < kQntAxis && !anyOpen; ++a) anyOpen = Open(PollWin::EditParaModbus, a);
      if (!anyOpen) pass = PasswordToAsk(kPassSys);
    } else if (kind == PollWin::EditPntDova) {
      int32_t value = 0;
      GetMapItemLong(axis, mi::PASS.Area, mi::PASS.Item, 0, &value);
      pass = PasswordToAsk(kPassCntlr, static_cast<uint32_t>(value));
    }
    if (pass.Ask && (!host_.AskPassword(pass.Code) || !IsAxisCnct(axis))) continue;
    host_.OpenWin(kind, axis);
  }
}

bool CPollTimers::ModalOpen() {
  for (PollWin w : {PollWin::Direct, PollWin::SetNoAxis, PollWin::InfoReg, PollWin::SoftRst})
    if (Open(w, -1)) return true;
  return false;
}

// Progress of a press-program transfer: the registers received so far. The
// gauge shows at most its maximum and is hidden once that is reached.
void CPollTimers::UpdateGauge() {
  if (!host_.IsGaugeVisible()) return;
  int64_t sum = 0;
  for (int axis = 0; axis <= LastAxis(); ++axis)
    if (IsSrvPrssAxis(axis)) sum += GetPrgRegCnt(axis);
  const int max = host_.GaugeMax();
  const int pos = sum >= max ? max : static_cast<int>(sum < 0 ? 0 : sum);
  host_.SetGaugeProgress(pos);
  if (pos == max) host_.HideGauge();
}

int CPollTimers::QueuePoll(int axis) { return Modbus() ? QueuePollModbus(axis) : QueuePollAscii(axis); }

// Control words and status block (whose last register marks the poll as
// answered), then what the open windows of the axis show.
int CPollTimers::QueuePollModbus(int axis) {
  uint16_t start = 0;
  int32_t len = 0;
  if (Span(axis, kAreaCtlWord, &start, &len) && ModbusReadRegisters(axis, start, len, kQueBulk) != 0) return -1;
  if (!Span(axis, kAreaStat, &start, &len) || ModbusReadRegisters(axis, start, len, kQueBulk) != 0) return -1;
  if (Open(PollWin::MainteInfo, axis) && Span(axis, kAreaMainte, &start, &len))
    ModbusReadRegisters(axis, start, len, kQueBulk);
  if (Open(PollWin::MonitAxis, axis)) ModbusReadTakt(axis, kQueBulk);
  if (Open(PollWin::MonitFb, axis)) ModbusReadFbMonit(axis, kQueBulk);
  ResendManuMode(axis);
  return 0;
}

// The controller left the chosen MANU operation mode (or never took it):
// the mode is sent again.
void CPollTimers::ResendManuMode(int axis) {
  const int model = GetAxisModel(axis);
  const int mode = EnvSetting.ModeManu;
  if (model == 5 || model == 7 || mode < 0 || mode > 3 || IsModeManu(axis) != 1) return;
  int32_t stat = 0;
  uint16_t dsse = 0, dss1 = 0;
  {
    LockGuard g(CsDat(axis));  // the three words of one status block
    GetMapItemLong(axis, mi::STAT.Area, mi::STAT.Item, 0, &stat);
    GetMapItemVal(axis, mi::DSSE.Area, mi::DSSE.Item, 0, &dsse);
    GetMapItemVal(axis, mi::DSS1.Area, mi::DSS1.Item, 0, &dss1);
  }
  const SManuMode& m = ManuModeTbl[mode];
  const bool resend = Bit(static_cast<uint32_t>(stat), 19) || Bit(dsse, 8) != m.PioInhibit ||
                      Bit(dss1, 14) != m.SafetySpd;
  if (resend) SetManuOprMode(axis, mode);
}

// The live values the open windows show, then the current speed, whose
// reply marks the poll as answered.
int CPollTimers::QueuePollAscii(int axis) {
  if (Open(PollWin::MonitVelCur, axis)) {
    if (ChkAsciiFwVer7(axis) == 0) AsciiReqDevi(axis);
    AsciiReqVelCur(axis);
  }
  if (Open(PollWin::EditPnt, axis) || Open(PollWin::MonitAxis, axis)) AsciiReqCurPos(axis);
  return AsciiReqCurSpd(axis);
}

bool CPollTimers::FastWinOpen(int axis) {
  for (PollWin w : {PollWin::EditPnt, PollWin::EditPntDova, PollWin::MonitAxis, PollWin::MonitVelCur,
                    PollWin::MainteInfo, PollWin::SrvPrssCtrl, PollWin::MonitFb, PollWin::EditPntQV})
    if (Open(w, axis)) return true;
  return false;
}

void CPollTimers::ChgActStep() {
  for (int axis = 0; axis < kQntAxis; ++axis) {
    if (!Has(ChgActAxisMask, axis)) continue;
    if (!IsAxisCnct(axis)) {
      Drop(&ChgActAxisMask, axis);
      continue;
    }
    if (!IsMainteInfoRcvd(axis)) continue;
    SetMainteInfoRcvd(axis, 0);
    Drop(&ChgActAxisMask, axis);
    host_.ChgActSend(axis);
  }
}

// ---- Timer2 ---------------------------------------------------------------------------------

int CPollTimers::Timer2Tick() {
  if (ScanRuns()) return kPollKeep;
  for (int axis = 0; axis < kQntAxis; ++axis) {
    if (!IsAxisCnct(axis)) continue;
    int32_t code = 0, sub = 0;
    GetPendAlm(axis, &code, &sub);
    if (code != 0) {
      host_.DspMsgErr(code, axis, sub);
      // An alarm posted while the box was open stays for the next tick.
      ClearPendAlmIf(axis, code, sub);
      if (code == kAlmClock) {
        if (!IsModeTeach(axis)) {
          host_.ShowMsgBox(MsgTextAbs(kMsgTeachFirst), kMbIconWarning);
          return interval1_;
        }
        host_.ShowSetRtc(axis);
      } else if (code == kAlmFbNet) {
        if (HasFbNetwork(axis) && !IsModeManu(axis)) host_.ShowMonitFb(axis);
      }
      RefreshEditCtrls(axis, code);
    }
    if (IsAxisCommErr(axis)) {
      SetAxisCnct(axis, 0);
      host_.UpdateNodeAxis(axis, 0);
    }
  }
  return interval1_;
}

void CPollTimers::RefreshEditCtrls(int axis, int code) {
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  if (row && row->Family == kFamilyQv) {
    if ((code < 16 || code > 127) && Open(PollWin::EditPntQV, axis)) host_.SetEnblCtrls(PollWin::EditPntQV, axis);
    return;
  }
  if (Open(PollWin::EditPnt, axis))
    host_.SetEnblCtrls(PollWin::EditPnt, axis);
  else if (Open(PollWin::EditPntDova, axis))
    host_.SetEnblCtrls(PollWin::EditPntDova, axis);
}

// ---- Timer3 ---------------------------------------------------------------------------------

int CPollTimers::Timer3Tick() {
  if (Modbus() || ScanRuns() || ModalOpen()) return kPollKeep;
  bool fast = false;
  for (int axis = 0; axis < kQntAxis; ++axis) {
    if (!IsAxisCnct(axis)) continue;
    const bool live = Open(PollWin::EditPnt, axis) || Open(PollWin::MonitAxis, axis);
    if (IsStatInqRcvd(axis)) {
      SetStatInqRcvd(axis, 0);
      if (live) AsciiReqMem(axis, kAsciiSensInptAddr);
      // An inquiry that could not be queued is tried again on the next tick.
      if (AsciiReqStat(axis) != 0) SetStatInqRcvd(axis, 1);
    }
    if (live || Open(PollWin::MonitVelCur, axis)) fast = true;
  }
  if (Open(PollWin::Move, -1)) fast = true;
  return fast ? kPollFastMs : kPollSlowMs;
}

}  // namespace tavi
