/*
 * Runs two separate step machines for a screen with two end positions: one carries records between
 * screen and controller, the other homes, moves and stops the axis. StartRead and SaveToCtl set
 * AxisXfer and pick the first transfer step; timer ticks then call the current step, which waits
 * by returning, or passes control on with Go (next tick) or RunXfer (at once). Steps queue Modbus
 * requests, and later steps watch the marks and counters of the axis store for the replies.
 * Running kIdle is the clean-up of a transfer. The motion step lives in the axis's shared motion
 * record, so other code can see it.
 */
#include "position/qv/QvSteps.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/files/DataFileHdr.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "position/PntRegXfer.h"
#include "position/PntStepRun.h"

namespace tavi {
namespace {

using M = EStepMove;

constexpr int kQueBulk = 0;
// Home, move, stop and reset commands go to this queue; the record and register transfers use
// kQueBulk.
constexpr int kQuePrio = 1;
constexpr int kQueueErr = 773;
constexpr int kMsgLoseChanges = 188;
constexpr int kMsgBusy = 215;
constexpr int kMsgMoving = 216, kMsgStopFirst = 217;
constexpr int kMsgChanged = 412, kMsgSendQ = 414;
constexpr int kErrNotTeach = 0x124;     // 292
constexpr int kErrNotTeachOpr = 0x125;  // 293
constexpr int kAlmAskReset = 451, kAlmTestRunOpen = 452;
// Also the progress mark of a transfer: the history rows are queued last, so the waits look only
// for this record number.
constexpr int kHistLast = kQvHistFirst + kQvHistRows - 1;

int32_t MapLong(int axis, MapItemRef it) { return static_cast<int32_t>(StoreMapItem(axis, it)); }

// A start address of 0 or a length not above 0 counts as no area and gives 0, so callers can test
// the length alone.
int AreaLen(int axis, int region, uint16_t* start) {
  int32_t len = 0;
  *start = 0;
  GetAreaSpan(axis, region, start, &len);
  return *start != 0 && len > 0 ? len : 0;
}

// Alarms 16..127 are light: the axis may still be moved.
bool BlockingAlarm(int almc) { return almc != 0 && (almc < 16 || almc > 127); }

}  // namespace

void QvCtlFromAxis(int axis, SQvCtl* c) {
  c->Maxv = MapLong(axis, mi::MAXV);
  c->Maxa = MapLong(axis, mi::MAXA);
  c->Maxd = MapLong(axis, mi::MAXD);
  c->Mxpp = MapLong(axis, mi::MXPP);
  c->Akid = MapLong(axis, MapItemRef{kAreaAxisInfo, 32});
  c->Tcpc = MapLong(axis, MapItemRef{kAreaAxisInfo, 33});
  c->Tcoa = MapLong(axis, MapItemRef{kAreaAxisInfo, 34});
  c->Org = MapLong(axis, mi::ORG);
  c->Inp = MapLong(axis, mi::INP);
  c->Plg0 = MapLong(axis, mi::PLG0);
  c->Plfg = MapLong(axis, mi::PLFG);
  // The cast keeps the sign of a 16-bit value: a raw 0xFFFF becomes -1, not 65535.
  c->Scrv = int16_t(MapLong(axis, mi::SCRV));
  c->Mini = MapLong(axis, mi::MINI);
  // A stored 0 is replaced, so this function never leaves Mini at 0.
  if (c->Mini == 0) c->Mini = 1;
  c->Limm = MapLong(axis, mi::LIMM);
  c->Liml = MapLong(axis, mi::LIML);
  // True when bit 6 or bit 7 is set: 0x40 and 0x80 both count, 0x3F does not.
  c->SMotion = (MapLong(axis, mi::CTLF) & 0xC0) != 0;
}

// The step functions and hooks set up here capture this, so the object has to stay at its address;
// the class deletes copying for the same effect.
CQvSteps::CQvSteps(CQvScreen& screen, int axis, IQvUi& ui, IPntAsk& ask, SPntEditEnv env)
    : s_(screen), axis_(axis), ui_(ui), ask_(&ask), env_(std::move(env)) {
  using S = EQvXfer;
  // The kIdle slot holds the clean-up step, which is why ending or failing a transfer is done by
  // running kIdle.
  xfer_.SetSteps([this](std::vector<CStepRunner::StepFn> st) { return TagSteps(busy_.Hold(), std::move(st)); },
                 StepAt<S::kIdle>([this] { return StpXferEnd(); }), StepAt<S::kReadInfo>([this] { return StpReadInfo(); }),
                 StepAt<S::kWaitInfo>([this] { return StpWaitInfo(); }), StepAt<S::kReqMap>([this] { return StpReqMap(); }),
                 StepAt<S::kWaitMap>([this] { return StpWaitMap(); }),
                 StepAt<S::kReadRecs>([this] { return StpReadRecs(); }),
                 StepAt<S::kWaitRecs>([this] { return StpWaitRecs(); }),
                 StepAt<S::kWriteRecs>([this] { return StpWriteRecs(); }),
                 StepAt<S::kWaitWrite>([this] { return StpWaitWrite(); }),
                 StepAt<S::kSaveCoil>([this] { return StpSaveCoil(); }),
                 StepAt<S::kWaitCoil>([this] { return StpWaitCoil(); }),
                 StepAt<S::kWaitSave>([this] { return StpWaitSave(); }),
                 StepAt<S::kReadFnc>([this] { return StpReadFnc(); }),
                 StepAt<S::kWaitFnc>([this] { return StpWaitFnc(); }));
  SPntXferRun how;
  how.nowMs = [this] { return Now(); };
  // Without a transfer AxisXfer is -1 and nothing can be lost; the test also keeps -1 from being
  // used as an axis number.
  how.lost = [this] { return AxisXfer >= 0 && (IsAxisCommErr(AxisXfer) || !IsAxisCnct(AxisXfer)); };
  // Any change in these values counts as progress. pauseDone_ is among them because the extra tick
  // in StpWaitRecs moves no counter.
  how.progress = [this] {
    const int a = AxisXfer;
    return std::vector<int64_t>{pauseDone_, GetPntXferNo(a), busy_.Hold().GetInfoRegCnt(a)};
  };
  // A lost connection also drops a pending close, so the window stays open with its unsent values.
  how.onLost = [this] {
    IsCloseReq = false;
    RunXfer(EQvXfer::kIdle);
  };
  // A transfer whose step and counters have not moved within the limit ends
  // with error 769 (a store that never gets ready, a reply that never comes).
  how.onStalled = [this] { XferFail(kErrRecvTimeout); };
  // StpXferEnd and StpWaitRecs have already set AxisXfer to -1 when they finish, so the clean-up
  // is not run a second time.
  how.onEnded = [this] {
    if (AxisXfer >= 0) RunXfer(EQvXfer::kIdle);
  };
  SetUpXferRun(xfer_, std::move(how));
  // The motion steps by the standard editor's numbers, the step kept in the
  // axis's shared record; the steps this screen has not are idle.
  move_.KeepStepIn([this] { return &Mot().StepMove; });
  // Takes the slots of steps this screen does not drive, so a step number left in the shared
  // record by other code ends in StpMoveIdle.
  const auto idle = [this] { return StpMoveIdle(); };
  move_.SetSteps(StepAt<M::kIdle>(idle),
                StepAt<M::kAsciiHome>(idle),
                StepAt<M::kAsciiHomeWait>(idle),
                StepAt<M::kAsciiJogStart>(idle),
                StepAt<M::kAsciiJogHeld>(idle),
                StepAt<M::kAsciiInch>(idle),
                StepAt<M::kAsciiInchWait>(idle),
                StepAt<M::kAsciiMove>(idle),
                StepAt<M::kAsciiMoveWait>(idle),
                StepAt<M::kAsciiPrgRun>(idle),
                StepAt<M::kAsciiPrgWait>(idle),
                StepAt<M::kAsciiStop>(idle),
                StepAt<M::kAsciiStopAck>(idle),
                StepAt<M::kAsciiStopWait>(idle),
                StepAt<M::kModbusJogStart>(idle),
                StepAt<M::kModbusHome>([this] { return StpHome(); }),
                StepAt<M::kModbusHomeWait>([this] { return StpHomeWait(); }),
                StepAt<M::kModbusJogHeld>(idle),
                StepAt<M::kModbusInch>(idle),
                StepAt<M::kModbusInchWait>(idle),
                StepAt<M::kModbusMove>([this] { return StpMove(); }),
                StepAt<M::kModbusMoveWait>([this] { return StpMoveWait(); }),
                StepAt<M::kModbusPrgRun>(idle),
                StepAt<M::kModbusPrgWait>(idle),
                StepAt<M::kModbusStop>([this] { return StpStop(); }),
                StepAt<M::kModbusStopWait>([this] { return StpStopWait(); }));
}

// Gives back the busy bit only; stopping a motion and closing the axis marks is the work of
// Shutdown.
CQvSteps::~CQvSteps() { SetBusy(-1, false); }

// The environment may supply its own clock; the transfer timing and TimeMoveStart both follow it.
uint32_t CQvSteps::Now() const { return env_.nowMs ? env_.nowMs() : TimeGetMs(); }

// Falls back to one static record, shared by all instances, so callers need no null test. What is
// written to it reaches no axis.
SAxisMotion& CQvSteps::Mot() const {
  static SAxisMotion none;
  SAxisMotion* m = AxisMotionOf(axis_);
  return m ? *m : none;
}

// The axis is copied first because the clean-up sets AxisXfer to -1. Cleaning up before the box
// means the busy bit is free and the controls are back while the message stands.
int CQvSteps::XferFail(int code) {
  const int axis = AxisXfer;
  RunXfer(EQvXfer::kIdle);
  ask_->ErrBox(code, axis, -1);
  return -1;
}

void CQvSteps::BeginXfer(EQvXfer first) {
  xfer_.Start(first);
  pauseDone_ = false;
}

// ---- Starting transfers ---------------------------------------------------------------------

void CQvSteps::StartOnline() {
  if (axis_ < 0 || !s_.Online) return;
  SetPntEditOpen(axis_, 1);
  // Clearing this flag makes StpReadInfo request the axis information anew. Refresh leaves the
  // flag alone, so a refresh skips that part when the flag is set.
  SetAxisDatFlg(axis_, kDatFlgRawParaAll, 0);
  SetAxisDatFlg(axis_, 3, 0);
  ui_.SetMoveTimer(true);
  if (IsAxisCnct(axis_)) StartRead();
}

void CQvSteps::StartRead() {
  AxisXfer = axis_;
  qntRead_ = kQvSides;
  ui_.DisableCtrls();
  BeginXfer(EQvXfer::kReadInfo);
  // The first step runs now instead of at the next tick. It can fail and end the transfer, so the
  // timer is started only if AxisXfer is still set.
  xfer_.Call();
  if (AxisXfer >= 0) ui_.SetXferTimer(true);
}

void CQvSteps::Refresh() {
  // Tested before the question about lost changes, so the user is not asked when no read could
  // start.
  if (axis_ < 0 || StepXfer() != 0 || AxisXfer >= 0 || !IsAxisCnct(axis_)) return;
  if (s_.Modified &&
      ask_->Box(MsgText(kMsgLoseChanges), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  StartRead();
}

// All checks and questions come before the busy bit is taken and AxisXfer is set, so an early
// return leaves no transfer to clean up. Online the target is this axis; offline it is chosen, and
// its own history must be read before the write.
void CQvSteps::SaveToCtl() {
  if ((s_.Online && !s_.Untransferred) || ui_.EntryInProgress()) return;
  // The returned code names the empty field and goes straight to FocusField; a negative value
  // means none is empty.
  if (const int f = s_.FirstEmptyField(); f >= 0) {
    ui_.FocusField(f);
    ask_->ErrBox(kErrInputData, s_.Online ? axis_ : -1, -1);
    return;
  }
  if (StepXfer() != 0 || AxisXfer >= 0) return;
  // The search takes no axis: a motion found on another axis blocks the write as well.
  if (const int moving = FindAxisPcMotion(); moving >= 0) {
    ask_->BoxAxisPnt(kMsgMoving, kMsgStopFirst, moving, -1, kMbIconWarning);
    return;
  }
  // What a cut file lacks reads as 0: nothing of it goes to a controller
  // unasked.
  if (!s_.Online && s_.FileCut &&
      ask_->Box(DataFileCutAskText(), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  int target = -1;
  if (s_.Online) {
    target = axis_;
    qntWrite_ = kQvSides;
  } else {
    const int32_t mask = env_.selectXferAxes ? env_.selectXferAxes() : 0;
    // The lowest set bit wins: a mask of 0x0C has bits 2 and 3 set and gives axis 2. A mask of 0
    // leaves the target at -1 and the write is dropped.
    for (int a = 0; a < kQntAxis && target < 0; ++a)
      if ((uint32_t(mask) >> a) & 1u) target = a;
    if (target < 0) return;
    if (!PasswordPassed(env_, kPassPos)) return;
    // A target with fewer records than kQvSides lowers both counts; a MAXP of 0 gives 0, which the
    // test for qntWrite_ below turns away.
    qntRead_ = qntWrite_ = std::clamp<int32_t>(MapLong(target, mi::MAXP), 0, kQvSides);
    // StpWaitSave needs the file's own previous history rows again after rolled_ has taken those
    // of the target.
    writeCopy_ = s_.Work;
  }
  if (ui_.TestRunOpen(target)) {
    ask_->Box(MsgTextErr(kAlmTestRunOpen), kMbIconStop);
    return;
  }
  if (!IsAxisCnct(target) || qntWrite_ < 1) return;
  // Outside teach mode the callback may switch the controller over, with 0 meaning success.
  // Without a callback the write is refused.
  if (!IsModeTeach(target) && !(env_.askSwitchToTeachMode && env_.askSwitchToTeachMode(target) == 0)) {
    ask_->ErrBox(kErrNotTeach, target, -1);
    return;
  }
  // The records are checked against the target's limits and the history
  // rolled in a copy: a refused or declined write changes nothing.
  const SQvCtl own = s_.Ctl;
  SQvCtl t = own;
  t.Liml = MapLong(target, mi::LIML);
  t.Limm = MapLong(target, mi::LIMM);
  t.Inp = MapLong(target, mi::INP);
  // The target's limits stand in the screen's Ctl only while PrepareWrite runs. They are put back
  // before rc is looked at, so a refusal cannot leave them there.
  s_.Ctl.Liml = t.Liml, s_.Ctl.Limm = t.Limm;
  const int rc = s_.PrepareWrite(t.Liml, t.Limm, t.Inp, &rolled_);
  s_.Ctl = own;
  if (rc != 0) {
    ask_->ErrBox(rc, target, -1);
    return;
  }
  // A write requested by closing goes without this question; the same flag makes StpWaitFnc close
  // the window at the end.
  if (!IsCloseReq) {
    const unsigned flags = kMbYesNo | kMbIconWarning;
    const int answer = s_.Online ? ask_->BoxAxisPnt(kMsgChanged, kMsgSendQ, target, -1, flags)
                                 : ask_->Box(MsgText(kMsgSendQ), flags);
    if (answer != kIdYes) return;
  }
  // Matters most offline, where the user may pick an axis of another family.
  const SCntlrModel* m = CntlrModelRow(GetAxisModel(target));
  if (!m || m->Family != kFamilyQv) {
    ask_->ErrBox(kErrFileFormat, target, -1);
    return;
  }
  // Taken as the last condition, so none of the refusals above has to release it.
  if (!SetBusy(target, true)) {
    ask_->Box(MsgText(kMsgBusy), kMbIconWarning);
    return;
  }
  AxisXfer = target;
  ui_.DisableCtrls();
  BeginXfer(s_.Online ? EQvXfer::kWriteRecs : EQvXfer::kReqMap);
  readInfo_ = false;
  regTotal_ = 0;
  if (!s_.Online) ui_.ShowGauge(qntWrite_ + qntRead_ + 12);
  ui_.SetXferTimer(true);
}

// ---- The dispatcher ---------------------------------------------------------------------------

bool CQvSteps::XferTimer() {
  if (AxisXfer < 0) return false;
  // The step called here may end the transfer, so AxisXfer is read again for the result.
  xfer_.Tick();
  return AxisXfer >= 0;
}

// ---- Transfer steps -----------------------------------------------------------------------------

int CQvSteps::StpXferEnd() {
  // Reached after success, failure and a lost connection alike. AxisXfer is cleared before the
  // controls are enabled, so the window already sees the transfer as over.
  SetBusy(-1, false);
  AxisXfer = -1;
  pauseDone_ = false;
  ui_.HideGauge();
  ui_.SetEnblCtrls();
  return -1;
}

int CQvSteps::StpReadInfo() {
  const int a = AxisXfer;
  regTotal_ = 0;
  if (GetAxisDatFlg(a, kDatFlgRawParaAll)) {
    readInfo_ = false;
    return RunXfer(s_.Online ? EQvXfer::kReqMap : EQvXfer::kIdle);
  }
  // Another job that holds the axis is waited for (within the stall limit).
  if (!SetBusy(a, true)) return 0;
  readInfo_ = true;
  // Zeroed before the requests are queued, since StpWaitInfo compares this count with regTotal_
  // and an old count would end the wait early.
  busy_.Hold().SetInfoRegCnt(a, 0);
  // A request that cannot be queued ends the read with its clean-up.
  if (QueuePntInfoReads(a, &regTotal_) != 0) return XferFail(kQueueErr);
  ui_.ShowGauge(regTotal_ + qntRead_);
  xfer_.Go(EQvXfer::kWaitInfo);
  return 0;
}

int CQvSteps::StpWaitInfo() {
  const int a = AxisXfer;
  const int n = busy_.Hold().GetInfoRegCnt(a);
  ui_.SetGauge(n);
  // With regTotal_ at 300, a count of 299 waits for another tick and 300 goes on.
  if (n < regTotal_) return 0;
  return RunXfer(s_.Online ? EQvXfer::kReqMap : EQvXfer::kWriteRecs);
}

int CQvSteps::StpReqMap() {
  const int a = AxisXfer;
  // The mark is cleared before the request, so that one left from an earlier read cannot end the
  // wait in StpWaitMap.
  SetPntUsedMapRcvd(a, 0);
  if (QueueUsedWordReads(a) != 0) return XferFail(kQueueErr);
  xfer_.Go(EQvXfer::kWaitMap);
  return 0;
}

int CQvSteps::StpWaitMap() {
  const int a = AxisXfer;
  if (!IsPntUsedMapRcvd(a)) return 0;
  SetPntUsedMapRcvd(a, 0);
  return RunXfer(EQvXfer::kReadRecs);
}

int CQvSteps::StpReadRecs() {
  const int a = AxisXfer;
  int last = -1;
  // A negative code means the request was not queued and is shown as 773; a positive one is an
  // error code of its own and is shown unchanged.
  if (const int rc = QueuePntReads(a, qntRead_, &last)) return XferFail(rc < 0 ? kQueueErr : rc);
  const int start = GetAreaField(a, kAreaPnt, kAreaFldStart);
  int32_t stride = 0;
  GetAreaStride(a, kAreaPnt, &stride);
  // Two records per request. With a stride of 16 registers, r = 256 reads 32 registers from start
  // + 4096, and the next request begins at start + 4128.
  for (int r = kQvHistFirst; r <= kHistLast; r += 2)
    if (ModbusReadRegisters(a, start + r * stride, 2 * stride, kQueBulk) != 0) return XferFail(kQueueErr);
  lastRec_ = kHistLast;
  // After an information read the gauge is already up and its range includes these records.
  if (s_.Online && !readInfo_) ui_.ShowGauge(qntRead_);
  xfer_.Go(EQvXfer::kWaitRecs);
  return 0;
}

int CQvSteps::StpWaitRecs() {
  const int a = AxisXfer;
  if (GetPntXferNo(a) < lastRec_) return 0;
  if (!pauseDone_) {  // one tick more before the records are taken
    pauseDone_ = true;
    return 0;
  }
  pauseDone_ = false;
  if (!s_.Online) {
    // The target's current history becomes the previous one of the write.
    for (int side = 0; side < kQvSides; ++side) {
      // Shifts the target's rows in rolled_: 256 and 257 go to 258 and 259, 260 and 261 to 262 and
      // 263. The new current rows from PrepareWrite stay as they are.
      GetPntDatFromImg(a, kQvHistFirst + side, &rolled_[kQvHistFirst + 2 + side]);
      GetPntDatFromImg(a, kQvHistFirst + 4 + side, &rolled_[kQvHistFirst + 6 + side]);
    }
    return RunXfer(EQvXfer::kWriteRecs);
  }
  SetBusy(-1, false);
  // Full table size, so the history indexes are valid; rows that were not read keep their default
  // values. The screen's table is replaced in one move once it is filled.
  std::vector<SPntDat> work(kQntPntMax);
  for (int i = 0; i < qntRead_; ++i) GetPntDatFromImg(a, i, &work[i]);
  for (int i = kQvHistFirst; i <= kHistLast; ++i) GetPntDatFromImg(a, i, &work[i]);
  s_.Work = std::move(work);
  QvCtlFromAxis(a, &s_.Ctl);
  // Tuning is usable only with a setting the library accepts; once refused
  // it stays off while the screen is open.
  if (s_.TuningUsable && (!lib_ || !lib_->LoadSetting())) s_.TuningUsable = false;
  s_.LoadCurrentFromHistory();
  s_.UpdateLimits(lib_);
  s_.TickFromRecords();
  s_.Modified = s_.Untransferred = false;
  // A read ends here with its own clean-up; Go only sets the step, so StpXferEnd is not called.
  AxisXfer = -1;
  xfer_.Go(EQvXfer::kIdle);
  ui_.HideGauge();
  ui_.SetEnblCtrls();
  ui_.DataChanged();
  return -1;
}

int CQvSteps::StpWriteRecs() {
  const int a = AxisXfer;
  // Set below any record number, so a value left by an earlier transfer cannot satisfy
  // StpWaitWrite.
  SetPntXferNo(a, -1);
  // Five requests of two records each: 0 and 1, then 256 to 263 in pairs. The highest row goes
  // last, which is what lastRec_ relies on.
  for (int first : {0, kQvHistFirst, kQvHistFirst + 2, kQvHistFirst + 4, kQvHistFirst + 6})
    if (ModbusWritePntRecs(a, first, 2, &rolled_[first], kQueBulk) != 0) return XferFail(kQueueErr);
  lastRec_ = kHistLast;
  if (s_.Online) ui_.ShowGauge(qntWrite_ + 12);
  xfer_.Go(EQvXfer::kWaitWrite);
  return 0;
}

int CQvSteps::StpWaitWrite() {
  const int a = AxisXfer;
  if (GetPntXferNo(a) < lastRec_) return 0;
  // The old status mark must go before the new status is requested, or the save handshake could
  // act on a stale reply.
  busy_.Hold().SetCmdStatRcvd(a, 0);
  if (ModbusReqStat(a, kQueBulk) != 0) return XferFail(kQueueErr);
  xfer_.Go(EQvXfer::kSaveCoil);
  return 0;
}

int CQvSteps::StpSaveCoil() {
  const int a = AxisXfer;
  // The three save steps read their helper's result alike: above 0 goes on, 0 tries again at the
  // next tick, below 0 ends with the queue error.
  if (const int r = SaveHsReadyThenCoil(a, kQueBulk); r <= 0) return r < 0 ? XferFail(kQueueErr) : 0;
  xfer_.Go(EQvXfer::kWaitCoil);
  return 0;
}

int CQvSteps::StpWaitCoil() {
  const int a = AxisXfer;
  if (const int r = SaveHsCoilThenStat(a, kQueBulk); r <= 0) return r < 0 ? XferFail(kQueueErr) : 0;
  xfer_.Go(EQvXfer::kWaitSave);
  return 0;
}

int CQvSteps::StpWaitSave() {
  const int a = AxisXfer;
  if (const int r = PollStatPntWrite(a, kQueBulk); r <= 0) return r < 0 ? XferFail(kQueueErr) : 0;
  // The axis store gets the records only now that the save is confirmed, so a failed write does
  // not show up there as done.
  StorePntsWritten(a, rolled_.data(), qntWrite_);
  // Stored: the screen takes the rolled history (a file keeps its own
  // previous rows).
  if (!s_.Online)
    for (int r : {kQvHistFirst + 2, kQvHistFirst + 3, kQvHistFirst + 6, kQvHistFirst + 7})
      rolled_[r] = writeCopy_[r];
  s_.CommitHistory(rolled_);
  return RunXfer(EQvXfer::kReadFnc);
}

int CQvSteps::StpReadFnc() {
  const int a = AxisXfer;
  for (int region : {kAreaInptFnc, kAreaOutFnc}) {
    uint16_t start = 0;
    const int len = AreaLen(a, region, &start);
    // An area this controller does not have is skipped. If both are missing nothing is queued, and
    // StpWaitFnc passes at the next tick.
    if (len == 0) continue;
    if (region == kAreaInptFnc)
      SetInptFncRcvd(a, 0);
    else
      SetOutFncRcvd(a, 0);
    if (ModbusReadRegisters(a, start, len, kQueBulk) != 0) return XferFail(kQueueErr);
  }
  xfer_.Go(EQvXfer::kWaitFnc);
  return 0;
}

int CQvSteps::StpWaitFnc() {
  const int a = AxisXfer;
  uint16_t start = 0;
  // Uses the same area test as StpReadFnc, so it never waits for an area that was not requested.
  if (AreaLen(a, kAreaInptFnc, &start) && !IsInptFncRcvd(a)) return 0;
  if (AreaLen(a, kAreaOutFnc, &start) && !IsOutFncRcvd(a)) return 0;
  // The marks go before the end step enables the controls by them.
  s_.Modified = s_.Untransferred = false;
  s_.LoadCurrentFromHistory();
  s_.TickFromRecords();
  RunXfer(EQvXfer::kIdle);
  ui_.DataChanged();
  // The flag is cleared first and CloseWindow comes last; no member is used after it in this step.
  if (IsCloseReq) {
    IsCloseReq = false;
    ui_.CloseWindow();
  }
  return -1;
}

// ---- Motion -----------------------------------------------------------------------------------

int CQvSteps::StepMove() const { return axis_ >= 0 ? static_cast<int>(move_.Step()) : 0; }

// Both are asked because they can differ: the motion mark may belong to the test-run window while
// the step is idle.
bool CQvSteps::MotionRuns() const { return axis_ >= 0 && (IsPcMotionActive(axis_) || !MoveAt(M::kIdle)); }

void CQvSteps::SendStop() { RunMove(M::kModbusStop); }

// The step acts at once; the motion timer only repeats it or runs those that follow.
int CQvSteps::RunMove(EStepMove step) {
  GoMove(step);
  return TickMove();
}

int CQvSteps::TickMove() { return move_.Call(); }

int CQvSteps::StpMoveIdle() {
  // This is where the motion mark falls after a finished move, as the wait steps only go to idle.
  // With the test-run window open the mark is left to that window.
  if (!ui_.TestRunOpen(axis_)) SetPcMotionActive(axis_, 0);
  return 0;
}

void CQvSteps::ButtonDown(bool forward) {
  const int a = axis_;
  if (!s_.Online || a < 0) return;
  if (ui_.TestRunOpen(a)) {
    ask_->Box(MsgTextErr(kAlmTestRunOpen), kMbIconStop);
    return;
  }
  // The move command names a record in the controller while StpMove reads the screen's copy, so
  // both must hold the same values.
  if (ui_.EntryInProgress() || s_.Modified || s_.Untransferred) return;
  if (AxisBusyMask.load() != 0) {
    ask_->Box(MsgText(kMsgBusy), kMbIconWarning);
    return;
  }
  if (!IsModeTeach(a)) {
    ask_->ErrBox(kErrNotTeachOpr, a, -1);
    return;
  }
  const int almc = MapLong(a, mi::ALMC) & 0xFFFF;
  SAxisMotion& m = Mot();
  // Code 5 or 200 stops here, code 20 passes. Only the backward button offers the reset, and the
  // press ends here either way; moving takes a new press.
  if (BlockingAlarm(almc)) {
    if (!forward && ask_->Box(MsgTextErr(kAlmAskReset), kMbYesNo | kMbIconQuestion) == kIdYes)
      ModbusMakerCommand(a, CmdReset, 0, 0, 0, 0, kQuePrio);
    return;
  }
  if (MoveAt(M::kModbusHomeWait)) return;
  if (IsHomeCmplt(a)) {
    // First, last and target are the same record, so the step to the next target in StpMoveWait
    // comes back to it.
    m.PntTarget = m.PntFirst = m.PntLast = forward ? 1 : 0;
    m.FlgMove &= static_cast<uint8_t>(~kFlgMoveNext);
    SetPcMotionActive(a, 1);
    RunMove(M::kModbusMove);
  } else if (!forward) {
    // Without a completed home return the backward button starts one, while the forward button
    // does nothing.
    RunMove(M::kModbusHome);
  } else {
    return;
  }
  ui_.SetMoveTimer(true);
}

void CQvSteps::ButtonUp() {
  const int a = axis_;
  if (!s_.Online || a < 0 || ui_.TestRunOpen(a)) return;
  // The message does not end the function: the stop below is still sent outside teach mode.
  if (!IsModeTeach(a)) ask_->ErrBox(kErrNotTeachOpr, a, -1);
  // Holding the button moves, releasing it stops; a home return runs to
  // its end.
  if (!MoveAt(M::kModbusHomeWait)) SendStop();
}

void CQvSteps::Stop() {
  if (axis_ < 0) return;
  // Unlike ButtonUp, this also stops a home return.
  SendStop();
  // With no motion marked for this axis there is no end to wait for, so the stop step is dropped.
  if (!IsPcMotionActive(axis_)) GoMove(M::kIdle);
}

bool CQvSteps::MoveTimer() {
  const int a = axis_;
  if (!s_.Online || a < 0) return false;
  if (!IsAxisCnct(a)) {
    // The controller may still hear the stop.
    if (!MoveAt(M::kIdle) && !MoveAt(M::kModbusHomeWait)) ModbusStopMove(a, 0, kQuePrio);
    ui_.SetEnblCtrls();
    GoMove(M::kIdle);
    SetPcMotionActive(a, 0);
    return false;
  }
  if (!ui_.TestRunOpen(a)) {
    // The mark is taken once per alarm, so the same alarm does not send a stop on each tick.
    if (IsAlmOccurred(a)) {
      SetAlmOccurred(a, 0);
      const int almc = MapLong(a, mi::ALMC) & 0xFFFF;
      if (BlockingAlarm(almc) &&
          (IsPcMotionActive(a) || (!MoveAt(M::kIdle) && !MoveAt(M::kModbusStopWait)))) {
        ui_.SetEnblCtrls();
        SendStop();
        // SendStop leaves the motion at a stop step; this drops it, since the alarm has already
        // ended the move.
        GoMove(M::kIdle);
        SetPcMotionActive(a, 0);
      }
    }
    // Not run while the test-run window is open, because both work on the same shared step.
    TickMove();
  }
  return true;
}

void CQvSteps::Shutdown() {
  SetBusy(-1, false);
  AxisXfer = -1;
  xfer_.Halt();
  if (axis_ < 0 || !s_.Online) return;
  if (MotionRuns() && !ui_.TestRunOpen(axis_)) {
    // Sent directly instead of through SendStop, as no timer tick will follow to wait for the
    // result. A home return is left to run on.
    if (!MoveAt(M::kModbusHomeWait)) ModbusStopMove(axis_, 0, kQuePrio);
    GoMove(M::kIdle);
  }
  SetPntEditOpen(axis_, 0);
  SetPcMotionActive(axis_, 0);
}

int CQvSteps::StpHome() {
  const int a = axis_;
  // The marks of the previous command are cleared before the new one is sent, otherwise
  // StpHomeWait could take an old end status for this one.
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  if (ModbusMakerCommand(a, CmdHomeRtn, MapLong(a, mi::ORG) & 0xFFFF, 0, 0, 0, kQuePrio) != 0) {
    GoMove(M::kIdle);
    ui_.SetEnblCtrls();
    return -1;
  }
  SetPcMotionActive(a, 1);
  ui_.DisableCtrls();
  GoMove(M::kModbusHomeWait);
  return 0;
}

int CQvSteps::StpHomeWait() {
  const int a = axis_;
  if (!IsMoveEndStatRcvd(a)) return 0;
  // Ends when homing is complete or bit 11 of DSSE is 0. Not homed with 0x0800 keeps waiting; not
  // homed with 0x0000 gives up.
  if (IsHomeCmplt(a) || !((MapLong(a, mi::DSSE) >> 11) & 1)) {
    ui_.SetEnblCtrls();
    GoMove(M::kIdle);
  }
  return 0;
}

int CQvSteps::StpMove() {
  const int a = axis_;
  SAxisMotion& m = Mot();
  const auto fail = [&] {
    ui_.SetEnblCtrls();
    GoMove(M::kIdle);
    return -1;
  };
  // The target lies in the shared record, so it is checked before it indexes Work.
  if (m.PntTarget < 0 || m.PntTarget >= kQvSides) return fail();
  const SPntDat& rec = s_.Work[m.PntTarget];
  // A record with speed 0 starts no move and shows no message.
  if (rec.Vel == 0) return fail();
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  if (ModbusMakerCommand(a, CmdMovePnt, m.PntTarget, 255, 0, 0, kQuePrio) != 0) return fail();
  m.FlgMove &= static_cast<uint8_t>(~kFlgMoveInc);
  if (rec.CtlWord & kPntCtlPush) {
    m.FlgMove |= kFlgMovePush;
    // A push move ends past its position by the band: Pos 5000 with Band 200 gives 5200. Without
    // push PosTarget is not written here.
    m.PosTarget = rec.Pos + rec.Band;
  } else {
    m.FlgMove &= static_cast<uint8_t>(~kFlgMovePush);
  }
  m.TimeMoveStart = Now();
  ui_.DisableCtrls();
  GoMove(M::kModbusMoveWait);
  return 0;
}

int CQvSteps::StpMoveWait() {
  const int a = axis_;
  SAxisMotion& m = Mot();
  if (IsMoveEndStatRcvd(a)) {
    if (!IsMoveEnd(a)) return 0;
    // Wraps to the first target: with first and last both 1, the target goes to 2 and back to 1.
    if (++m.PntTarget > m.PntLast) m.PntTarget = m.PntFirst;
    ui_.SetEnblCtrls();
    GoMove(M::kIdle);
    return 0;
  }
  // Looked at only while no end status has come; once it has, the branch above decides alone.
  if (IsMoveCmdFail(a)) {
    ui_.SetEnblCtrls();
    GoMove(M::kIdle);
    return -1;
  }
  return 0;
}

int CQvSteps::StpStop() {
  const int a = axis_;
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  // Not queued: tried again at the next tick.
  if (ModbusStopMove(a, 0, kQuePrio) == 0) GoMove(M::kModbusStopWait);
  return 0;
}

int CQvSteps::StpStopWait() {
  const int a = axis_;
  // Any alarm code ends the wait, the light ones included, so the controls come back even if the
  // move end is not reported.
  if (IsMoveEnd(a) || (MapLong(a, mi::ALMC) & 0xFFFF) != 0) {
    GoMove(M::kIdle);
    ui_.SetEnblCtrls();
  }
  return 0;
}

}  // namespace tavi
