/*
 * Runs a backup or a restore as a timer-driven sequence: a request step queues transfers, and the
 * wait step after it watches the reply counters until the expected amount has arrived. The
 * constructors take the live axis, a register dump or a mask of axes; Prepare then picks the first
 * step and takes a single axis for the run, and Start sets the runner going. Completed runs end
 * through Complete, others through Ended, and both reach Finish, which frees the axes and reports
 * to the window. For a mask, one outer step stays put while a second runner walks each axis
 * through its sub-steps.
 */
#include "parameter/BkupSeq.h"

#include <algorithm>
#include <vector>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "parameter/AsciiParaReg.h"
#include "parameter/BkupAsciiOps.h"
#include "parameter/BkupChk.h"

namespace tavi {

namespace {

constexpr int kPrssPrgRegs = 2 * kQntPrssPrgXfer;  // registers one press program moves

constexpr int kMsgCapRead = 394;    // "全ﾃﾞｰﾀ保存"
constexpr int kMsgCapWrite = 395;   // "全ﾃﾞｰﾀ転送"
constexpr int kMsgReading = 396;    // "ﾃﾞｰﾀ読込み中"
constexpr int kMsgDataXfer = 397;   // "ﾃﾞｰﾀ転送中"
constexpr int kMsgReadDone = 398;   // "ﾃﾞｰﾀ読込み完了"
constexpr int kMsgWriteDone = 399;  // "ﾃﾞｰﾀ転送完了"

constexpr int kDatFlgAllPara = kDatFlgRawParaAll;

// The hook lives in a function-local static, so it exists from its first use, whatever the order
// in which other static objects are set up.
BkupRestartFn& RestartHook() {
  static BkupRestartFn fn;
  return fn;
}

bool IsModbus() { return EnvSetting.Prt == 1; }

// Takes 64 bits so that a count is bounded before it is narrowed; a negative count becomes 0.
int32_t ClampPnt(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, kQntPntMax)); }

}  // namespace

// With an empty function no restart is made: StepInitParaWait then keeps the axis and goes
// straight on to the user data.
void SetBkupRestartHook(BkupRestartFn fn) { RestartHook() = std::move(fn); }

// ---- Construction ------------------------------------------------------------------------------

CBkupSeq::CBkupSeq(IBkupUi& ui, int mode, int pntLimit, int axis) : ui_(ui), run_(&timerHost_, kTickMs) {
  SetUpRunner();
  NoAxis = axis;
  ModelIdx = GetAxisModel(axis);
  ModeBkup = mode;
  if (IsModbus()) {
    // A write begun through this constructor has no dump. The flag makes Prepare choose the
    // old-data steps, which take raw parameters and positions from the kAxisFile record.
    FlgOldData = 1;
    QntData = kQntPntMax;
    if (mode == kBkupRead) {
      uint16_t start = 0;
      int32_t len = 0;
      GetAreaSpan(axis, kAreaMainte, &start, &len);
      // A start or length of 0 means there is no region to ask for. The received mark is cleared
      // before the request is queued, so a mark left by an earlier reply cannot end the wait.
      if (start != 0 && len > 0) {
        SetMainteInfoRcvd(axis, 0);
        // Waited for only when it was queued.
        if (ModbusReadRegisters(axis, start, len, kModbusQueBulk) == 0) FlgMainteReq = 1;
      }
    }
  } else {
    FlgOldData = 0;
    QntData = GetAxisPntCount(axis);
  }
  QntData = std::min<int32_t>(QntData, kQntPntMax);
  // With QntData at 64 a limit of 20 leaves 20 positions; a negative limit counts as 0 and leaves
  // none.
  QntData = std::min<int32_t>(QntData, std::max(pntLimit, 0));
  if (IsSrvPrssAxis(axis)) {
    int32_t len = 0;
    GetAreaLen(axis, kAreaPrssPrg, &len);
    // From here QntData is the length of the program region instead of a number of positions, and
    // the limits above do not apply to it. StepReadPrgWait compares it with the program register
    // counter.
    QntData = len;
  }
}

CBkupSeq::CBkupSeq(IBkupUi& ui, int mode, const uint8_t* dumpFlg, const uint16_t* dumpVal, int axis)
    : ui_(ui), run_(&timerHost_, kTickMs) {
  SetUpRunner();
  NoAxis = axis;
  ModelIdx = GetAxisModel(axis);
  ModeBkup = mode;
  FlgOldData = 0;
  // The two pointers are kept, not the data: both arrays must live until the last write step has
  // read them.
  pDumpFlg = dumpFlg;
  pDumpVal = dumpVal;
  if (dumpVal) {
    // Converted here just to learn the number of positions; StepWriteDumpPnt converts the dump
    // again when it needs the records.
    std::vector<SPntDat> scratch(kQntPntMax);
    QntData = ClampPnt(DumpToPntDat(dumpVal, scratch.data()));
    // Positions the dump does not hold whole (a file cut short) keep what
    // the controller has.
    if (dumpFlg) QntData = DumpRecordsWhole(kAreaPnt, dumpVal, dumpFlg, QntData);
  }
}

// Bit n of the mask stands for axis n, so 0x5 gives the list 0, 2. The maintenance reads of all
// marked axes are queued here, ahead of the steps, and MaskMainteReq notes those that were
// accepted. No axis is taken yet: each is taken when its turn comes.
CBkupSeq::CBkupSeq(IBkupUi& ui, int mode, uint32_t* maskResult, uint32_t axisMask)
    : ui_(ui), run_(&timerHost_, kTickMs) {
  SetUpRunner();
  ModeBkup = mode;
  pMaskResult = maskResult;
  for (int n = 0; n < kQntAxis; ++n) {
    if (!((axisMask >> n) & 1u)) continue;
    NoAxisList[QntAxis++] = n;
    if (!IsModbus()) continue;
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(n, kAreaMainte, &start, &len);
    if (start == 0 || len <= 0) continue;
    SetMainteInfoRcvd(n, 0);
    if (ModbusReadRegisters(n, start, len, kModbusQueBulk) == 0) MaskMainteReq |= 1u << n;
  }
  if (QntAxis > 0) {
    NoAxis = NoAxisList[0];
    ModelIdx = GetAxisModel(NoAxis);
  }
}

CBkupSeq::~CBkupSeq() {
  *alive_ = false;
  // The alive flag is cleared before this, because RunChain may still be on the stack below when
  // the end report destroys the sequence. It holds its own reference to the flag and must touch no
  // member once the flag is false.
  run_.Halt();
  ReleaseBusy();
}

// Binds each step number to its method. Steps of the main runner are wrapped twice: first to mark
// their requests as belonging to hold_, then by Chained so that several can follow in one tick.
// The idle entry stays empty.
void CBkupSeq::SetUpRunner() {
  using S = EStep;
  // Every request of a step is the run's: its replies raise the run's own
  // flags and counters.
  run_.SetSteps([this](std::vector<CStepRunner::StepFn> steps) { return Chained(TagSteps(hold_, std::move(steps))); },
                StepAt<S::kIdle>(nullptr),
                StepAt<S::kAsciiReadPara>([this] { return StepAsciiReadPara(); }),
                StepAt<S::kAsciiReadParaWait>([this] { return StepAsciiReadParaWait(); }),
                StepAt<S::kAsciiReadPnt>([this] { return StepAsciiReadPnt(); }),
                StepAt<S::kAsciiReadPntWait>([this] { return StepAsciiReadPntWait(); }),
                StepAt<S::kAsciiWritePara>([this] { return StepAsciiWritePara(); }),
                StepAt<S::kAsciiWriteParaWait>([this] { return StepAsciiWriteParaWait(); }),
                StepAt<S::kAsciiWritePnt>([this] { return StepAsciiWritePnt(); }),
                StepAt<S::kAsciiWritePntWait>([this] { return StepAsciiWritePntWait(); }),
                StepAt<S::kReadInfo>([this] { return StepReadInfo(); }),
                StepAt<S::kReadInfoWait>([this] { return StepReadInfoWait(); }),
                StepAt<S::kReadPnt>([this] { return StepReadPnt(); }),
                StepAt<S::kReadPntWait>([this] { return StepReadPntWait(); }),
                StepAt<S::kWriteDumpPara>([this] { return StepWriteDumpPara(); }),
                StepAt<S::kWriteInfoWait>([this] { return StepWriteInfoWait(); }),
                StepAt<S::kWriteDumpPnt>([this] { return StepWriteDumpPnt(); }),
                StepAt<S::kWriteDumpPntWait>([this] { return StepWriteDumpPntWait(); }),
                StepAt<S::kStatWaitSave>([this] { return StepStatWaitSave(); }),
                StepAt<S::kSaveParaWait>([this] { return StepSaveParaWait(); }),
                StepAt<S::kSavePntWait>([this] { return StepSavePntWait(); }),
                StepAt<S::kStatWaitEnd>([this] { return StepStatWaitEnd(); }),
                StepAt<S::kWriteOldPara>([this] { return StepWriteOldPara(); }),
                StepAt<S::kWriteOldParaWait>([this] { return StepWriteOldParaWait(); }),
                StepAt<S::kWriteOldPnt>([this] { return StepWriteOldPnt(); }),
                StepAt<S::kWriteOldPntWait>([this] { return StepWriteOldPntWait(); }),
                StepAt<S::kMaskAscii>([this] { return StepAxis(); }),
                StepAt<S::kMaskModbus>([this] { return StepAxis(); }),
                StepAt<S::kMainteWait>([this] { return StepMainteWait(); }),
                StepAt<S::kReadPrg>([this] { return StepReadPrg(); }),
                StepAt<S::kReadPrgWait>([this] { return StepReadPrgWait(); }),
                StepAt<S::kWriteDumpPrg>([this] { return StepWriteDumpPrg(); }),
                StepAt<S::kWriteDumpPrgWait>([this] { return StepWriteDumpPrgWait(); }),
                StepAt<S::kInitPara>([this] { return StepInitPara(); }),
                StepAt<S::kInitParaWait>([this] { return StepInitParaWait(); }),
                StepAt<S::kInitUserDat>([this] { return StepInitUserDat(); }),
                StepAt<S::kInitUserDatWait>([this] { return StepInitUserDatWait(); }));
  using A = EAxisStep;
  // The sub-runner gets no line check, stall limit or end handler. Its steps are called from
  // StepAxis, inside a step of the main runner, whose tagging, chaining and stall limit cover them
  // too.
  axisRun_.SetSteps(StepAt<A::kIdle>(nullptr), StepAt<A::kAsciiPara>([this] { return AxisAsciiPara(); }),
                    StepAt<A::kAsciiParaWait>([this] { return AxisAsciiParaWait(); }),
                    StepAt<A::kAsciiPnt>([this] { return AxisAsciiPnt(); }),
                    StepAt<A::kAsciiPntWait>([this] { return AxisAsciiPntWait(); }),
                    StepAt<A::kMainteWait>([this] { return AxisMainteWait(); }),
                    StepAt<A::kInfo>([this] { return AxisInfo(); }),
                    StepAt<A::kInfoWait>([this] { return AxisInfoWait(); }),
                    StepAt<A::kPnt>([this] { return AxisPnt(); }),
                    StepAt<A::kPntWait>([this] { return AxisPntWait(); }),
                    StepAt<A::kPrg>([this] { return AxisPrg(); }),
                    StepAt<A::kPrgWait>([this] { return AxisPrgWait(); }));
  run_.SetLost([this] { return LineLost(); });
  // What moves while a run makes progress besides the step: the axis, its
  // sub-step and the counters the reply handlers advance.
  run_.SetProgress([this] {
    // Read at each call because the axis changes in mode 2. There the outer step stays the same
    // for the whole run, so without the sub-step, the axis index and the counters a healthy run
    // would look as if it stood still.
    const int a = NoAxis;
    return std::vector<int64_t>{static_cast<int64_t>(axisRun_.Step()), IdxAxis, hold_.GetInfoRegCnt(a),
                                GetPntXferNo(a), GetPrgRegCnt(a), GetParaXferNo(a),
                                GetAxisDatFlg(a, kDatFlgAllPara)};
  });
  run_.SetStallLimitMs(CStallWatch::kDefaultLimitMs);
  run_.SetEnded([this](EEnd why, int code) { Ended(why, code); });
}

// Several axes in turn: each checks its own line.
bool CBkupSeq::LineLost() const { return ModeBkup != kBkupReadMask && !IsAxisCnct(NoAxis); }

// The wrapper starts a chain when the runner calls it from a tick. When RunChain itself calls the
// next step, chaining_ is already set and the plain step runs, so chains do not nest. Empty
// entries are left empty.
std::vector<CStepRunner::StepFn> CBkupSeq::Chained(std::vector<CStepRunner::StepFn> steps) {
  for (CStepRunner::StepFn& fn : steps)
    if (fn) fn = [this, step = std::move(fn)] { return chaining_ ? step() : RunChain(step); };
  return steps;
}

// The step the run stands at; while it moves the run on (to another step,
// another sub-step or the next axis) the step it moved to follows at once,
// up to kMaxStepsPerTick steps in one tick, each after the line was checked
// as the runner checks it before a tick's first step. A step that waits, or
// the end of the run, ends the tick's chain.
int CBkupSeq::RunChain(const CStepRunner::StepFn& first) {
  // A copy on the stack, since a step that ends the run may lead to this object being destroyed;
  // the flag then outlives the member it was copied from.
  const std::shared_ptr<bool> alive = alive_;
  chaining_ = true;
  int code = 0;
  for (int n = 1;; ++n) {
    const EStep from = run_.Step();
    const EAxisStep sub = axisRun_.Step();
    const int32_t idx = IdxAxis;
    // The first pass runs the step the tick was meant for; later passes ask the runner for the
    // step it stands at now.
    code = n == 1 ? first() : run_.Call();
    if (!*alive) return code;  // the end took the sequence down
    if (code != 0 || run_.Idle()) break;
    // For example, StepReadInfo moves on to kReadInfoWait, which is looked at in the same tick. If
    // replies are still due, that step changes nothing and the chain stops until the next tick.
    const bool moved = run_.Step() != from || axisRun_.Step() != sub || IdxAxis != idx;
    if (!moved || n >= kMaxStepsPerTick) break;
    if (LineLost()) {
      // Reset before End, because the end handler may take the sequence down; after it no member
      // is touched and the function just returns.
      chaining_ = false;
      run_.End(EEnd::kLost, 0);
      return 0;
    }
  }
  chaining_ = false;
  return code;
}

// Chooses captions and the first step from mode and protocol, without sending anything. Gives
// false for an unknown mode, an empty axis list or an axis that cannot be taken; prepared_ then
// stays unset and Start does nothing.
bool CBkupSeq::Prepare() {
  switch (ModeBkup) {
    case kBkupRead:
      ui_.SetCaption(AxisCaptionText(NoAxis, kMsgCapRead));
      ui_.SetText(MsgText(kMsgReading));
      if (!IsModbus()) {
        firstStep_ = EStep::kAsciiReadPara;
      } else if (FlgMainteReq) {
        FlgMainteReq = 0;
        firstStep_ = EStep::kMainteWait;
      } else {
        firstStep_ = EStep::kReadInfo;
      }
      break;
    case kBkupWrite:
    case kBkupWriteInit:
      ui_.SetCaption(AxisCaptionText(NoAxis, kMsgCapWrite));
      ui_.SetText(MsgText(kMsgDataXfer));
      // Old data is asked for first: that run has no dump, so the dump steps could not serve it.
      // The first constructor sets the flag under the register protocol alone.
      if (FlgOldData)
        firstStep_ = EStep::kWriteOldPara;
      else if (IsModbus())
        firstStep_ = ModeBkup == kBkupWriteInit ? EStep::kInitPara : EStep::kWriteDumpPara;
      else
        firstStep_ = EStep::kAsciiWritePara;  // under the ASCII protocol mode 3 is a plain write
      break;
    case kBkupReadMask:
      if (QntAxis == 0) return false;
      ui_.SetCaption(MsgText(kMsgCapRead));
      ui_.SetText(MsgText(kMsgReading));
      if (IsModbus()) {
        firstStep_ = EStep::kMaskModbus;
        axisRun_.Go(EAxisStep::kMainteWait);
      } else {
        firstStep_ = EStep::kMaskAscii;
        axisRun_.Go(EAxisStep::kAsciiPara);
      }
      // Each axis has 100 units of the gauge whatever its amount of data, so three axes give 300;
      // MaskGauge computes positions on this scale.
      ShowGauge(100 * QntAxis);
      NoAxis = NoAxisList[0];
      break;
    default:
      return false;  // not a mode
  }
  // One axis is the run's from now on (the caller has seen it free); the
  // axes of mode 2 are taken in turn.
  if (ModeBkup != kBkupReadMask && !SetBusy(NoAxis)) return false;
  prepared_ = true;
  return true;
}

// Does nothing before a successful Prepare, after the end or while already ticking. An idle runner
// begins at firstStep_; one that still stands at a step is armed again and goes on from there.
void CBkupSeq::Start() {
  if (!prepared_ || ended_ || run_.Ticking()) return;
  if (run_.Idle())
    run_.Start(firstStep_);
  else
    run_.Arm();
}

void CBkupSeq::Halt() {
  run_.Halt();
  ReleaseBusy();
}

void CBkupSeq::Acknowledge() {
  if (ended_) Finish();
}

// ---- Gauge ----------------------------------------------------------------------------------------

void CBkupSeq::ShowGauge(int maximum) {
  // At least 1, so that a run with nothing to move still has a valid range.
  gaugeMax_ = std::max(maximum, 1);
  gaugeVal_ = 0;
  ui_.ShowGauge(gaugeMax_);
}

// The gauge moves forward only: at 40 a value of 30 is ignored, and with a maximum of 100 a value
// of 120 shows 100. Counters that start at -1 therefore do no harm here.
void CBkupSeq::AdvanceGauge(int value) {
  if (value <= gaugeVal_) return;
  gaugeVal_ = std::min(value, gaugeMax_);
  ui_.SetGauge(gaugeVal_);
}

// ---- Run control -----------------------------------------------------------------------------------

int CBkupSeq::RawCnt() const {
  // An unknown model gives 0. The count is the offset at which positions begin on the gauge of the
  // ASCII transfers.
  const SCntlrModel* row = CntlrModelRow(ModelIdx);
  return row ? row->QntRawPara : 0;
}

bool CBkupSeq::SetBusy(int axis) { return hold_.Take(axis); }

void CBkupSeq::ClearBusy(int axis) { hold_.Free(axis); }

void CBkupSeq::ReleaseBusy() { hold_.FreeAll(); }

// Notes the failure and hands the code back, so that a step can end the run with one return. Ended
// sees failed_ and leaves the noted code as it is.
int CBkupSeq::Fail(int code) {
  failed_ = true;
  failCode_ = code;
  return code;
}

// Returns 0 on purpose: a non-zero result would end the run for the remaining axes as well. The
// axis given up is known by its bit, which this run does not set in the result mask.
int CBkupSeq::GiveUpAxis() {
  ClearBusy(NoAxis);
  NextAxis();
  return 0;
}

// The bit is ORed in and the mask is not cleared here, so the caller has to pass it zeroed to see
// the axes of this run alone.
void CBkupSeq::AxisDone() {
  if (pMaskResult) *pMaskResult |= 1u << NoAxis;
  NextAxis();
}

// Past the last list entry the whole run completes, even if axes were given up on the way: failed_
// stays false, and the result mask tells which axes were read.
void CBkupSeq::NextAxis() {
  ClearBusy(NoAxis);
  ++IdxAxis;
  if (IdxAxis >= QntAxis) {
    Complete(kMsgReadDone);
    return;
  }
  NoAxis = NoAxisList[IdxAxis];
  axisRun_.Go(firstStep_ == EStep::kMaskModbus ? EAxisStep::kInfo : EAxisStep::kAsciiPara);
}

// The received mark is cleared before the request goes out; otherwise the step moved to could
// judge a status that was taken before the writes.
int CBkupSeq::ReqStatThen(EStep step) {
  hold_.SetCmdStatRcvd(NoAxis, 0);
  if (ModbusReqStat(NoAxis, kModbusQueBulk) != 0) return Fail(kErrComm);
  run_.Go(step);
  return 0;
}

// The runner is halted before the end is reported, so no further tick can come while the owner
// handles the report.
void CBkupSeq::Complete(int msg) {
  ui_.SetText(MsgText(msg));
  run_.Halt();
  EndRun();
}

void CBkupSeq::Ended(EEnd why, int code) {
  switch (why) {
    case EEnd::kLost:
      // The link has shown its error box already.
      failed_ = true;
      // Code 0 makes Finish report an incomplete run without an error code.
      failCode_ = 0;
      ended_ = true;
      Finish();
      return;
    case EEnd::kStalled:
      if (ModeBkup == kBkupReadMask) {
        // The axis that stands still is given up; the others go on.
        const EStep at = run_.EndedAt();
        GiveUpAxis();
        // The stalled runner has ended, so it is started again at the same outer step. NextAxis
        // has already set the sub-step for the new axis.
        if (!ended_) run_.Start(at);
        return;
      }
      Fail(kErrRecvTimeout);
      break;
    case EEnd::kFailed:
      // A step that ended through Fail has its code noted; this covers steps that returned a code
      // directly.
      if (!failed_) Fail(code);
      break;
    case EEnd::kStopped:
      failed_ = true;
      break;
    case EEnd::kRunning:
    case EEnd::kDone:
      break;  // no end of the runner's
  }
  EndRun();
}

void CBkupSeq::EndRun() {
  ended_ = true;
  gaugeVal_ = 0;
  ui_.HideGauge();
  ui_.ShowEnd();
  Finish();
}

// Reports a code just for an incomplete run with a positive code outside mode 2. A lost line thus
// gives not completed with code 0.
void CBkupSeq::Finish() {
  const bool completed = !failed_;
  const int code = !completed && failCode_ > 0 && ModeBkup != kBkupReadMask ? failCode_ : 0;
  ReleaseBusy();
  // The axes are free by now, so requests made from within the report must not carry the tag of
  // this run.
  CReqTagScope none(nullptr);
  ui_.Finished(completed, code, NoAxis);
}

// ---- Shared request groups -------------------------------------------------------------------------

int CBkupSeq::ReadInfoRegions(int axis, int32_t* count) {
  // Adds up the registers asked for; the wait steps compare this sum with the counter the replies
  // advance. On -1 the sum covers the regions queued before the failure.
  for (const SInfoArea& ia : InfoAreaTbl) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, ia.Area, &start, &len);
    if (ModbusReadRegisters(axis, start, len, kModbusQueBulk) != 0) return -1;
    *count += len;
  }
  return 0;
}

// Asks for two records at a time and for a single one at an odd end: 5 positions give reads of 2,
// 2 and 1 records at offsets 0, 2 and 4 strides. The counter holds the number of the last position
// received, so -1 means none. With no positions nothing is queued, and the wait ends at once
// because -1 reaches QntData - 1.
int CBkupSeq::ReadPntRecords(int axis) {
  int32_t start = GetAreaField(axis, kAreaPnt, kAreaFldStart);
  int32_t stride = 0;
  GetAreaStride(axis, kAreaPnt, &stride);
  SetPntXferNo(axis, -1);
  for (int i = 0; i < QntData; i += 2) {
    const int k = QntData - i >= 2 ? 2 : 1;
    if (ModbusReadRegisters(axis, start, k * stride, kModbusQueBulk) != 0) return -1;
    start += k * stride;
  }
  return 0;
}

// Clears the counter and asks for the whole region in one request. QntData must already hold the
// length of the region, as the first constructor and AxisInfo set it, since it is also given as
// the expected number of registers.
int CBkupSeq::ReadPrssPrgRegion(int axis) {
  SetPrgRegCnt(axis, 0);
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, kAreaPrssPrg, &start, &len);
  if (ModbusReadRegisters(axis, start, len, kModbusQueBulk) != 0) return -1;
  SetPrgRegExpct(axis, QntData);
  return 0;
}

// Builds the parameter set to write from the dump. A plain write uses the definition set of the
// axis's own type; mode 3 uses the one from the model row, because the dump describes another
// controller, and then unmarks the kept items. paraSet_ is replaced on success alone, so a refused
// dump leaves no half-built set behind.
int CBkupSeq::PrepDumpParaSet() {
  if (!pDumpVal || !pDumpFlg) return kErrFileFormat;
  int set = kParaSetUnknown;
  const SBkupInitModel* init = nullptr;
  if (ModeBkup == kBkupWriteInit) {
    init = FindBkupInitModel(GetCntlrModelCode(NoAxis));
    if (!init) return kErrFileFormat;
    set = init->ParaSet;
  } else {
    set = CntlrTypeToParaSet(static_cast<uint16_t>(GetCntlrId(NoAxis) >> 16));
  }
  auto ps = std::make_unique<SParaDataSet>();
  if (BuildParaSetFromDump(set, pDumpVal, pDumpFlg, ps.get()) != 0) return kErrFileFormat;
  if (init) ClearBkupKeptItems(*init, ps.get());
  paraSet_ = std::move(ps);
  return 0;
}

// Takes the smallest of the axis's record count, the dump's count and the program maximum: 16 on
// the axis and 8 in the dump give 8 at most. Without a dump or a directory entry it gives 0.
int CBkupSeq::PrssPrgWriteCount() const {
  uint16_t ent[kQntAreaField] = {};
  if (!pDumpVal || CopyDumpDirEntry(kAreaPrssPrg, pDumpVal, ent) != 0) return 0;
  const int axisRecs = GetAreaField(NoAxis, kAreaPrssPrg, kAreaFldRecCnt);
  const int n = std::min({axisRecs, static_cast<int>(ent[kAreaFldRecCnt]), kQntPrssPrgMax});
  // Programs the dump does not hold whole keep what the controller has.
  return pDumpFlg ? DumpRecordsWhole(kAreaPrssPrg, pDumpVal, pDumpFlg, n) : n;
}

// ---- Steps: end and old-protocol transfers -----------------------------------------------------

int CBkupSeq::StepAsciiReadPara() {
  // Flag and counter are reset before the request, or values left by an earlier transfer would let
  // the wait step pass before a reply has come.
  SetAxisDatFlg(NoAxis, kDatFlgAllPara, 0);
  SetParaXferNo(NoAxis, -1);
  ShowGauge(RawCnt() + QntData);
  if (BkupAsciiOps().AsciiReadAllPara(NoAxis) != 0) return Fail(kErrComm);
  run_.Go(EStep::kAsciiReadParaWait);
  return 0;
}

// The counter just drives the gauge. The flag decides when the parameters are complete, and the
// gauge is then brought up to the point where positions begin.
int CBkupSeq::StepAsciiReadParaWait() {
  AdvanceGauge(GetParaXferNo(NoAxis) + 1);
  if (GetAxisDatFlg(NoAxis, kDatFlgAllPara)) {
    AdvanceGauge(RawCnt());
    run_.Go(EStep::kAsciiReadPnt);
  }
  return 0;
}

int CBkupSeq::StepAsciiReadPnt() {
  SetPntXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiReadAllPnt(NoAxis, QntData) != 0) return Fail(kErrComm);
  run_.Go(EStep::kAsciiReadPntWait);
  return 0;
}

// The counter is a position number starting at 0, so 20 positions are complete at 19. With none to
// read, the starting value -1 already satisfies the test.
int CBkupSeq::StepAsciiReadPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(RawCnt() + n + 1);
  if (n >= QntData - 1) {
    Complete(kMsgReadDone);
  }
  return 0;
}

int CBkupSeq::StepAsciiWritePara() {
  SetParaXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiWriteAllPara(NoAxis) != 0) return Fail(kErrComm);
  ShowGauge(RawCnt() + QntData);
  run_.Go(EStep::kAsciiWriteParaWait);
  return 0;
}

// The end is measured against the last parameter that was queued, as the write operation recorded
// it, and not against the model's count.
int CBkupSeq::StepAsciiWriteParaWait() {
  const int a = GetParaXferNo(NoAxis);
  AdvanceGauge(a + 1);
  if (a >= GetParaXferLast(NoAxis)) run_.Go(EStep::kAsciiWritePnt);
  return 0;
}

int CBkupSeq::StepAsciiWritePnt() {
  SetPntXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiWriteAllPnt(NoAxis, QntData) != 0) return Fail(kErrComm);
  run_.Go(EStep::kAsciiWritePntWait);
  return 0;
}

int CBkupSeq::StepAsciiWritePntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(RawCnt() + n + 1);
  if (n >= QntData - 1) {
    Complete(kMsgWriteDone);
  }
  return 0;
}

// ---- Steps: register controller, reading ----------------------------------------------------------

int CBkupSeq::StepReadInfo() {
  // Cleared before the requests are queued; clearing it later could drop registers already
  // counted, and the wait would never reach its total.
  hold_.SetInfoRegCnt(NoAxis, 0);
  QntRegInfo = 0;
  if (ReadInfoRegions(NoAxis, &QntRegInfo) != 0) return Fail(kErrComm);
  ShowGauge(QntRegInfo + QntData);
  run_.Go(EStep::kReadInfoWait);
  return 0;
}

int CBkupSeq::StepReadInfoWait() {
  const int n = hold_.GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) run_.Go(IsSrvPrssAxis(NoAxis) ? EStep::kReadPrg : EStep::kReadPnt);
  return 0;
}

int CBkupSeq::StepReadPnt() {
  if (ReadPntRecords(NoAxis) != 0) return Fail(kErrComm);
  run_.Go(EStep::kReadPntWait);
  return 0;
}

// Positions follow the registers on the gauge: with 300 registers and position 4 received it shows
// 305.
int CBkupSeq::StepReadPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  if (n >= QntData - 1) {
    Complete(kMsgReadDone);
  }
  return 0;
}

// Has no time limit of its own: if the reply does not come, no progress value changes and the
// runner's stall limit ends the run.
int CBkupSeq::StepMainteWait() {
  if (!IsMainteInfoRcvd(NoAxis)) return 0;
  SetMainteInfoRcvd(NoAxis, 0);
  run_.Go(EStep::kReadInfo);
  return 0;
}

int CBkupSeq::StepReadPrg() {
  if (ReadPrssPrgRegion(NoAxis) != 0) return Fail(kErrComm);
  run_.Go(EStep::kReadPrgWait);
  return 0;
}

// This counter holds a number of registers and not the number of the last record, hence no + 1 as
// for positions.
int CBkupSeq::StepReadPrgWait() {
  const int n = GetPrgRegCnt(NoAxis);
  AdvanceGauge(QntRegInfo + n);
  if (n >= QntData) {
    Complete(kMsgReadDone);
  }
  return 0;
}

// ---- Steps: register controller, writing a dump ---------------------------------------------------

int CBkupSeq::StepWriteDumpPara() {
  // In mode 3 StepInitPara has built the set before the reset; a plain write builds it here.
  if (!paraSet_) {
    const int rc = PrepDumpParaSet();
    if (rc != 0) return Fail(rc);
  }
  hold_.SetInfoRegCnt(NoAxis, 0);
  int32_t count = 0;
  const int rc = WriteChangedParaRegs(NoAxis, *paraSet_, &count);
  paraSet_.reset();
  if (rc != 0) return Fail(kErrComm);
  // Counts the registers queued for writing. With none, the wait step passes at its first look.
  QntRegInfo = count;
  // Program data is counted in registers: 3 programs make 3 * kPrssPrgRegs, the value the wait
  // step has to reach.
  if (IsSrvPrssAxis(NoAxis)) QntData = kPrssPrgRegs * PrssPrgWriteCount();
  // The 4 extra units stand for what follows the data: status accepted, parameters stored,
  // positions stored, final status accepted.
  ShowGauge(QntRegInfo + QntData + 4);
  run_.Go(EStep::kWriteInfoWait);
  return 0;
}

int CBkupSeq::StepWriteInfoWait() {
  const int n = hold_.GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) run_.Go(IsSrvPrssAxis(NoAxis) ? EStep::kWriteDumpPrg : EStep::kWriteDumpPnt);
  return 0;
}

int CBkupSeq::StepWriteDumpPnt() {
  // Sized for the maximum, although just the first QntData records are sent; QntData already
  // leaves out positions the dump does not hold whole.
  std::vector<SPntDat> recs(kQntPntMax);
  DumpToPntDat(pDumpVal, recs.data());
  SetPntXferNo(NoAxis, -1);
  for (int i = 0; i < QntData; i += 2) {
    // Two records go into one request, one at an odd end. In mode 3 the band defaults are put into
    // the local copies first, so the dump itself stays unchanged.
    const int k = QntData - i >= 2 ? 2 : 1;
    if (ModeBkup == kBkupWriteInit)
      for (int j = 0; j < k; ++j) SetPntDefaultBand(&recs[i + j], NoAxis);
    if (ModbusWritePntRecs(NoAxis, i, k, &recs[i], kModbusQueBulk) != 0) return Fail(kErrComm);
  }
  run_.Go(EStep::kWriteDumpPntWait);
  return 0;
}

// Once the last position is confirmed the status is asked for, because storing must wait until the
// controller has taken the writes.
int CBkupSeq::StepWriteDumpPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  return n >= QntData - 1 ? ReqStatThen(EStep::kStatWaitSave) : 0;
}

int CBkupSeq::StepWriteDumpPrg() {
  const int p = PrssPrgWriteCount();
  // Without a program there is no reply to wait for, so the run goes straight to the status check.
  if (p == 0) return ReqStatThen(EStep::kStatWaitSave);
  std::vector<SPrssPrg> prgs(kQntPrssPrgMax);
  DumpToPrssPrg(pDumpVal, prgs.data());
  SetPrgRegCnt(NoAxis, 0);
  for (int i = 0; i < p; ++i)
    if (WritePrssPrg(NoAxis, i, prgs[i], kModbusQueBulk) != 0) return Fail(kErrComm);
  run_.Go(EStep::kWriteDumpPrgWait);
  return 0;
}

int CBkupSeq::StepWriteDumpPrgWait() {
  const int n = GetPrgRegCnt(NoAxis);
  AdvanceGauge(QntRegInfo + n);
  return n >= QntData ? ReqStatThen(EStep::kStatWaitSave) : 0;
}

// ---- Steps: storing and the end of every register write ------------------------------------------

int CBkupSeq::StepStatWaitSave() {
  if (!hold_.IsCmdStatRcvd(NoAxis)) return 0;
  // Cleared so that each status is judged once. While either check is non-zero a new status is
  // requested and the step stays; the stall limit bounds this polling, since no progress value
  // moves meanwhile.
  hold_.SetCmdStatRcvd(NoAxis, 0);
  if (ChkStatPntWrite(NoAxis) != 0 || ChkStatParaWrite(NoAxis) != 0) {
    if (ModbusReqStat(NoAxis, kModbusQueBulk) != 0) return Fail(kErrComm);
    return 0;
  }
  AdvanceGauge(QntRegInfo + QntData + 1);
  hold_.SetSaveCoilDone(NoAxis, 0);
  if (ModbusSaveParaCoil(NoAxis) != 0)
    return Fail(kErrComm);
  run_.Go(EStep::kSaveParaWait);
  return 0;
}

// Parameters and positions are stored one after the other because both report through the same
// done mark. It is cleared before each request, so the first confirmation cannot pass for the
// second.
int CBkupSeq::StepSaveParaWait() {
  if (!hold_.IsSaveCoilDone(NoAxis)) return 0;
  AdvanceGauge(QntRegInfo + QntData + 2);
  hold_.SetSaveCoilDone(NoAxis, 0);
  if (ModbusWriteCoilAt(NoAxis, mi::DRGE.Area, mi::DRGE.Item, kDrgeSavePntBit, 1, 0, kModbusQueBulk) != 0)
    return Fail(kErrComm);
  run_.Go(EStep::kSavePntWait);
  return 0;
}

int CBkupSeq::StepSavePntWait() {
  if (!hold_.IsSaveCoilDone(NoAxis)) return 0;
  AdvanceGauge(QntRegInfo + QntData + 3);
  hold_.SetSaveCoilDone(NoAxis, 0);
  // A fresh status is needed here, as the earlier one was taken before the storing began.
  return ReqStatThen(EStep::kStatWaitEnd);
}

int CBkupSeq::StepStatWaitEnd() {
  // Polls like StepStatWaitSave, but after storing: the run counts as complete when both checks
  // give 0 on a status received since then.
  if (!hold_.IsCmdStatRcvd(NoAxis)) return 0;
  hold_.SetCmdStatRcvd(NoAxis, 0);
  if (ChkStatPntWrite(NoAxis) != 0 || ChkStatParaWrite(NoAxis) != 0) {
    if (ModbusReqStat(NoAxis, kModbusQueBulk) != 0) return Fail(kErrComm);
    return 0;
  }
  AdvanceGauge(QntRegInfo + QntData + 4);
  Complete(kMsgWriteDone);
  return 0;
}

// ---- Steps: old-protocol data into a register controller -----------------------------------------

int CBkupSeq::StepWriteOldPara() {
  hold_.SetInfoRegCnt(NoAxis, 0);
  QntRegInfo = 0;
  // The raw values come from the kAxisFile record and not from the axis being written;
  // WriteAsciiParaRegs turns them into register writes and counts the registers.
  int32_t raw[kQntAsciiParaIn] = {};
  for (int i = 0; i < kQntAsciiParaIn; ++i) raw[i] = GetRawPara(kAxisFile, i);
  int32_t count = 0;
  if (WriteAsciiParaRegs(NoAxis, raw, &count) != 0) return Fail(kErrComm);
  QntRegInfo = count;
  ShowGauge(QntRegInfo + QntData + 4);
  run_.Go(EStep::kWriteOldParaWait);
  return 0;
}

int CBkupSeq::StepWriteOldParaWait() {
  const int n = hold_.GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) run_.Go(EStep::kWriteOldPnt);
  return 0;
}

int CBkupSeq::StepWriteOldPnt() {
  SetPntXferNo(NoAxis, -1);
  QntData = std::min<int32_t>(QntData, kQntPntMax);
  for (int i = 0; i < QntData; ++i) {
    SPntDat rec{};
    // The conversion stores its result in the kAxisFile record, so it has to run before GetPntDat
    // fetches the position from there. Each position is sent as a request of its own.
    if (BkupAsciiOps().AsciiPntToPntDat(kAxisFile, i) != 0) return Fail(kErrComm);
    GetPntDat(kAxisFile, i, &rec);
    if (ModbusWritePntRecs(NoAxis, i, 1, &rec, kModbusQueBulk) != 0) return Fail(kErrComm);
  }
  run_.Go(EStep::kWriteOldPntWait);
  return 0;
}

int CBkupSeq::StepWriteOldPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  if (n >= QntData - 1) {
    // Brings the gauge to the end of the data part before the storing steps add their four units.
    AdvanceGauge(QntRegInfo + QntData);
    return ReqStatThen(EStep::kStatWaitSave);
  }
  return 0;
}

// ---- Steps: reset before a write (mode 3) -----------------------------------------------------------

int CBkupSeq::StepInitPara() {
  // Everything that can refuse the dump is checked before the controller
  // loses its parameters.
  if (!paraSet_) {
    const int rc = PrepDumpParaSet();
    if (rc != 0) return Fail(rc);
  }
  // Old done and failure marks are cleared before the command is queued, or the wait step would
  // take them for its answer. The set built above stays in paraSet_ until StepWriteDumpPara uses
  // it.
  SetParaInitDone(NoAxis, 0);
  SetParaInitFail(NoAxis, 0);
  SetMoveCmdDone(NoAxis, 0);
  if (ModbusMakerCommand(NoAxis, CmdInitPara, 0, 0, 0, 0, kModbusQueBulk) != 0) return Fail(kErrComm);
  run_.Go(EStep::kInitParaWait);
  return 0;
}

int CBkupSeq::StepInitParaWait() {
  // Success is looked at first, then failure; with neither mark set the step stays and looks again
  // at the next tick.
  if (IsParaInitDone(NoAxis)) {
    SetParaInitDone(NoAxis, 0);
    if (const BkupRestartFn& fn = RestartHook()) {
      // The restart refuses an axis a job holds: the run gives it back
      // meanwhile and takes it again before its next request.
      ClearBusy(NoAxis);
      // Requests made by the restart are not the run's own and must not carry its tag.
      CReqTagScope none(nullptr);
      fn(NoAxis);
    }
    run_.Go(EStep::kInitUserDat);
  } else if (IsParaInitFail(NoAxis)) {
    SetParaInitFail(NoAxis, 0);
    return Fail(kErrComm);
  }
  return 0;
}

int CBkupSeq::StepInitUserDat() {
  // Another job that took the axis while the controller restarted is waited
  // for (within the stall limit).
  if (!SetBusy(NoAxis)) return 0;
  // Reached when the axis is held again. The marks are cleared before the command for the same
  // reason as in StepInitPara.
  SetUserDatInitDone(NoAxis, 0);
  SetUserDatInitFail(NoAxis, 0);
  SetMoveCmdDone(NoAxis, 0);
  if (ModbusMakerCommand(NoAxis, CmdInitUserDat, 0, 0, 0, 0, kModbusQueBulk) != 0) return Fail(kErrComm);
  run_.Go(EStep::kInitUserDatWait);
  return 0;
}

int CBkupSeq::StepInitUserDatWait() {
  if (IsUserDatInitDone(NoAxis)) {
    SetUserDatInitDone(NoAxis, 0);
    // Both resets are done by now, so the dump is written over a freshly initialised controller.
    run_.Go(EStep::kWriteDumpPara);
  } else if (IsUserDatInitFail(NoAxis)) {
    SetUserDatInitFail(NoAxis, 0);
    return Fail(kErrComm);
  }
  return 0;
}

// ---- Steps: several axes (mode 2) ----------------------------------------------------------------

namespace {
// Example: the second axis (idx 1) with 50 of 200 done gives (20000 + 5000) / 200 = 125. The
// products are formed in 64 bits, and a work of 0 is divided by 1.
int MaskGauge(int idx, int done, int work) {
  return static_cast<int>((100LL * idx * work + 100LL * done) / std::max(work, 1));
}
}  // namespace

// The main runner does not check the line in mode 2, so it is checked here: an axis that is not
// connected is skipped and the others still get their turn.
int CBkupSeq::StepAxis() {
  if (!IsAxisCnct(NoAxis)) {
    NextAxis();
    return 0;
  }
  return axisRun_.Call();
}

int CBkupSeq::AxisAsciiPara() {
  ModelIdx = GetAxisModel(NoAxis);
  QntData = std::min<int32_t>(GetAxisPntCount(NoAxis), kQntPntMax);
  QntWorkAxis = RawCnt() + QntData;
  // An axis with nothing to read is passed over and gets no bit in the result mask.
  if (QntWorkAxis == 0) {
    NextAxis();
    return 0;
  }
  QntDoneAxis = 0;
  // An axis another job holds is left out.
  if (!SetBusy(NoAxis)) return GiveUpAxis();
  SetAxisDatFlg(NoAxis, kDatFlgAllPara, 0);
  SetParaXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiReadAllPara(NoAxis) != 0) return GiveUpAxis();
  axisRun_.Go(EAxisStep::kAsciiParaWait);
  return 0;
}

// Progress follows the counter until the flag reports the parameters complete; it is then set to
// the full count, so that positions start from the right offset.
int CBkupSeq::AxisAsciiParaWait() {
  QntDoneAxis = GetParaXferNo(NoAxis) + 1;
  if (GetAxisDatFlg(NoAxis, kDatFlgAllPara)) {
    QntDoneAxis = RawCnt();
    axisRun_.Go(EAxisStep::kAsciiPnt);
  }
  AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
  return 0;
}

int CBkupSeq::AxisAsciiPnt() {
  SetPntXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiReadAllPnt(NoAxis, QntData) != 0) return GiveUpAxis();
  axisRun_.Go(EAxisStep::kAsciiPntWait);
  return 0;
}

// With no positions the counter's -1 gives 0 >= 0, and the axis is done at the first look.
int CBkupSeq::AxisAsciiPntWait() {
  const int n = GetPntXferNo(NoAxis);
  return AxisWorkDone(RawCnt() + n + 1, n + 1 >= QntData);
}

int CBkupSeq::AxisMainteWait() {
  // An axis whose maintenance read was not queued has no reply to wait for and goes on at once.
  if ((MaskMainteReq >> NoAxis) & 1u) {
    if (!IsMainteInfoRcvd(NoAxis)) return 0;
    SetMainteInfoRcvd(NoAxis, 0);
  }
  axisRun_.Go(EAxisStep::kInfo);
  return 0;
}

int CBkupSeq::AxisInfo() {
  ModelIdx = GetAxisModel(NoAxis);
  // QntData means registers of the program region for such an axis and a bounded number of
  // positions for the others. The later sub-steps make the same distinction, so the two must
  // agree.
  if (IsSrvPrssAxis(NoAxis)) {
    int32_t len = 0;
    GetAreaLen(NoAxis, kAreaPrssPrg, &len);
    QntData = len;
  } else {
    int32_t maxp = 0;
    GetMapItemLong(NoAxis, mi::MAXP.Area, mi::MAXP.Item, 0, &maxp);
    QntData = ClampPnt(maxp);
  }
  // An axis another job holds is left out.
  if (!SetBusy(NoAxis)) return GiveUpAxis();
  hold_.SetInfoRegCnt(NoAxis, 0);
  QntRegInfo = 0;
  if (ReadInfoRegions(NoAxis, &QntRegInfo) != 0) return GiveUpAxis();
  QntWorkAxis = QntRegInfo + QntData;
  // Nothing to read counts as given up, which also frees the axis taken above.
  if (QntWorkAxis == 0) return GiveUpAxis();
  QntDoneAxis = 0;
  axisRun_.Go(EAxisStep::kInfoWait);
  return 0;
}

int CBkupSeq::AxisInfoWait() {
  QntDoneAxis = hold_.GetInfoRegCnt(NoAxis);
  AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
  // The info counter alone opens the next part: the positions or programs are not requested before
  // every register asked for has been counted.
  if (QntDoneAxis >= QntRegInfo) axisRun_.Go(IsSrvPrssAxis(NoAxis) ? EAxisStep::kPrg : EAxisStep::kPnt);
  return 0;
}

int CBkupSeq::AxisPnt() {
  if (ReadPntRecords(NoAxis) != 0) return GiveUpAxis();
  axisRun_.Go(EAxisStep::kPntWait);
  return 0;
}

int CBkupSeq::AxisPntWait() {
  const int n = GetPntXferNo(NoAxis);
  return AxisWorkDone(QntRegInfo + n + 1, n + 1 >= QntData);
}

int CBkupSeq::AxisPrg() {
  if (ReadPrssPrgRegion(NoAxis) != 0) return GiveUpAxis();
  axisRun_.Go(EAxisStep::kPrgWait);
  return 0;
}

// Both sides are register counts, so the axis is complete when the counter reaches QntData itself.
int CBkupSeq::AxisPrgWait() {
  const int n = GetPrgRegCnt(NoAxis);
  return AxisWorkDone(QntRegInfo + n, n >= QntData);
}

// The gauge is set before AxisDone, which moves IdxAxis on; afterwards the amounts of this axis
// would be reckoned on the next axis's stretch of the gauge.
int CBkupSeq::AxisWorkDone(int32_t done, bool whole) {
  QntDoneAxis = done;
  AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
  if (whole) AxisDone();
  return 0;
}

}  // namespace tavi
