/*
 * Drives the writing, copying or deleting of a press program in the controller as a step machine.
 * A Start method takes the hold on the axis, notes the target and begins a sequence; Tick then
 * runs the current step, which returns 0 to wait, calls seq_.Go to move on, or returns a Result
 * that ends the job. Steps learn of answers through per-axis counters and flags, so these are
 * cleared before the request whose answer is awaited. Comment and copy share the register wait and
 * the save handshake, while delete has its own pair of steps. Tick releases the hold once the
 * runner is idle.
 */
#include "press/tree/PrgTreeSteps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "press/PrssItem.h"

namespace tavi {

namespace {
constexpr int kQueBulk = 0;
constexpr int kQuePrio = 1;
constexpr int kPrgRegs = 2 * kQntPrssPrgXfer;  // registers of a program's write (120)
constexpr int kItemCmnt0 = 42;                 // CM00, first comment item of region 19
}  // namespace

// Goes through a record so that the text is cut just as it would be when stored. A comment that
// fills the field has no terminating zero, so strnlen bounds the search.
QByteArray PrssCmntBytes(const QString& text) {
  SPrssPrg rec{};
  SetPrssCmnt(&rec, text);  // whole characters only
  const char* p = reinterpret_cast<const char*>(rec.Cmnt);
  return QByteArray(p, qsizetype(strnlen(p, sizeof rec.Cmnt)));
}

// Bytes 41 42 43 become 0x4142, 0x4300 and then zeros. The zeros overwrite what a longer old
// comment left behind.
std::array<uint16_t, kPrssCmntRegs> PackPrssCmnt(const QByteArray& bytes) {
  std::array<uint16_t, kPrssCmntRegs> regs{};
  const qsizetype n = std::min<qsizetype>(bytes.size(), kPrssCmntBytes);
  const auto at = [&](qsizetype i) { return i < n ? static_cast<uint8_t>(bytes[i]) : uint8_t(0); };
  for (int r = 0; r < kPrssCmntRegs; ++r) regs[size_t(r)] = static_cast<uint16_t>(at(2 * r) << 8 | at(2 * r + 1));
  return regs;
}

// Empty when the image cannot deliver the program.
QByteArray PrssCmntInImg(int axis, int prg) {
  SPrssPrg rec{};
  if (GetPrssPrgFromImg(axis, prg, &rec) != 0) return {};
  const char* p = reinterpret_cast<const char*>(rec.Cmnt);
  return QByteArray(p, qsizetype(strnlen(p, sizeof rec.Cmnt)));
}

CPrgTreeSteps::CPrgTreeSteps(int axis, int mode) : axis_(axis), mode_(mode) {
  // The requests of the steps are the job's own.
  seq_.SetSteps([this](std::vector<CStepRunner::StepFn> s) { return TagSteps(hold_, std::move(s)); },
                StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWriteCmnt>([this] { return StepWriteCmnt(); }),
                StepAt<EStep::kWaitCmnt>([this] { return StepWaitCmnt(); }),
                StepAt<EStep::kWriteCopy>([this] { return StepWriteCopy(); }),
                StepAt<EStep::kWaitCopy>([this] { return StepWaitCopy(); }),
                StepAt<EStep::kDel>([this] { return StepDel(); }),
                StepAt<EStep::kWaitDel>([this] { return StepWaitDel(); }),
                StepAt<EStep::kWaitReady>([this] { return StepWaitReady(); }),
                StepAt<EStep::kWaitSave>([this] { return StepWaitSave(); }),
                StepAt<EStep::kWaitSaved>([this] { return StepWaitSaved(); }));
  seq_.SetLost([this] { return IsAxisCommErr(axis_) || !IsAxisCnct(axis_); });
  seq_.SetProgress([this] { return std::vector<int64_t>{GetPrgRegCnt(axis_)}; });
  seq_.SetStallLimitMs(CStallWatch::kDefaultLimitMs);
  // Translates the runner's reason into a Result; for other ends the step's own code is the
  // Result. Steps that succeed set end_ to kDone themselves.
  seq_.SetEnded([this](CStepRunner::EEnd why, int code) {
    end_ = why == CStepRunner::EEnd::kLost      ? kLost
           : why == CStepRunner::EEnd::kStalled ? kTimedOut
                                                : static_cast<Result>(code);
  });
}

CPrgTreeSteps::~CPrgTreeSteps() = default;

void CPrgTreeSteps::Begin(EStep step) {
  barPos_ = 0;
  seq_.Start(step);
}

// A call during a run or in another mode starts nothing and still returns kGoOn. The packed
// comment is kept in cmnt_ because the write goes out in a later tick.
CPrgTreeSteps::Result CPrgTreeSteps::StartComment(int prg, const QByteArray& comment) {
  if (!seq_.Idle() || mode_ != kModeCmnt) return kGoOn;
  if (!hold_.Take(axis_)) return kBusy;
  target_ = prg;
  cmnt_ = PackPrssCmnt(comment);
  Begin(EStep::kWriteCmnt);
  return kGoOn;
}

// The source is first read afresh from the controller. The register counter is zeroed before that
// request because StepWriteCopy waits for it to reach 120.
CPrgTreeSteps::Result CPrgTreeSteps::StartCopy(int source, int target) {
  if (!seq_.Idle() || mode_ != kModeCopy) return kGoOn;
  if (!hold_.Take(axis_)) return kBusy;
  source_ = source;
  target_ = target;
  SetPrgRegCnt(axis_, 0);
  // This request goes out outside a step, so it is tagged here; those of the steps are tagged
  // through TagSteps.
  CReqTagScope tag(hold_);
  if (ReadPrssPrg(axis_, source, kQueBulk) != 0) {
    // No sequence has begun, so Tick would not release the hold.
    hold_.FreeAll();
    return kNotQueued;
  }
  Begin(EStep::kWriteCopy);
  return kGoOn;
}

CPrgTreeSteps::Result CPrgTreeSteps::StartDelete(int prg) {
  if (!seq_.Idle() || mode_ != kModeDel) return kGoOn;
  if (!hold_.Take(axis_)) return kBusy;
  target_ = prg;
  Begin(EStep::kDel);
  return kGoOn;
}

CPrgTreeSteps::Result CPrgTreeSteps::Tick() {
  if (seq_.Idle()) return kGoOn;
  // Cleared first, so the value returned belongs to this tick: kGoOn unless the sequence ends in
  // it.
  end_ = kGoOn;
  seq_.Tick();
  // However it ended, the axis is free again.
  if (seq_.Idle()) hold_.FreeAll();
  return end_;
}

// ---- Steps --------------------------------------------------------------------------

int CPrgTreeSteps::StepWriteCmnt() {
  uint16_t addr = 0;
  if (GetMapItemAddr(axis_, kAreaPrssPrg, kItemCmnt0, target_, &addr) != 0) return kNotQueued;
  SetPrgRegCnt(axis_, 0);
  if (ModbusWriteRegisters(axis_, addr, kPrssCmntRegs, cmnt_.data(), 0, kQueBulk) != 0) return kNotQueued;
  // One unit per register and one for each of the three save steps: 32 + 3 = 35, reached as 33, 34
  // and 35.
  barMax_ = kPrssCmntRegs + 3;
  waitRegs_ = kPrssCmntRegs;
  seq_.Go(EStep::kWaitCmnt);
  return 0;
}

// After a write (a comment or a copy): the write's registers acknowledged, then the status.
int CPrgTreeSteps::StepWaitCmnt() {
  barPos_ = GetPrgRegCnt(axis_);
  if (barPos_ < waitRegs_) return 0;
  return AskStatus(EStep::kWaitReady);
}

int CPrgTreeSteps::StepWaitCopy() { return StepWaitCmnt(); }

// Counter and status mark are cleared before the request, otherwise an older answer would pass for
// the new one.
int CPrgTreeSteps::AskStatus(EStep next) {
  SetPrgRegCnt(axis_, 0);
  hold_.SetCmdStatRcvd(axis_, 0);
  if (ModbusReqStat(axis_, kQueBulk) != 0) return kNotQueued;
  seq_.Go(next);
  return 0;
}

int CPrgTreeSteps::StepWriteCopy() {
  if (GetPrgRegCnt(axis_) < kPrgRegs) return 0;  // the source has not arrived
  SPrssPrg rec{};
  GetPrssPrgFromImg(axis_, source_, &rec);
  SetPrgRegCnt(axis_, 0);
  // A write the queue refuses fails here rather than being waited for.
  if (WritePrssPrg(axis_, target_, rec, kQueBulk) != 0) return kNotQueued;
  barMax_ = kPrgRegs + 3;
  waitRegs_ = kPrgRegs;
  seq_.Go(EStep::kWaitCopy);
  return 0;
}

int CPrgTreeSteps::StepDel() {
  // Marks left by an earlier delete would end StepWaitDel at once.
  SetPrgDelDone(axis_, 0);
  SetPrgDelFail(axis_, 0);
  if (ModbusMakerCommand(axis_, CmdDelPrssPrg, target_, 0, 0, 0, kQuePrio) != 0) return kNotQueued;
  barMax_ = 2;
  barPos_ = 1;
  seq_.Go(EStep::kWaitDel);
  return 0;
}

int CPrgTreeSteps::StepWaitDel() {
  if (IsPrgDelFail(axis_)) {
    SetPrgDelFail(axis_, 0);
    ++barPos_;
    return kFailed;
  }
  if (!IsPrgDelDone(axis_)) return 0;
  SetPrgDelDone(axis_, 0);
  ++barPos_;
  ReadPrssPrg(axis_, target_, kQueBulk);  // the tree shows it once it is back
  end_ = kDone;
  seq_.Go(EStep::kIdle);
  return 0;
}

int CPrgTreeSteps::StepWaitReady() {
  // A negative value means a request was not queued, 0 means wait for another tick, and a positive
  // one moves on. The next two steps read their helpers the same way.
  if (const int r = SaveHsReadyThenCoil(axis_, kQueBulk); r <= 0) return r < 0 ? kNotQueued : 0;
  barPos_ = waitRegs_ + 1;
  seq_.Go(EStep::kWaitSave);
  return 0;
}

int CPrgTreeSteps::StepWaitSave() {
  if (const int r = SaveHsCoilThenStat(axis_, kQueBulk); r <= 0) return r < 0 ? kNotQueued : 0;
  barPos_ = waitRegs_ + 2;
  seq_.Go(EStep::kWaitSaved);
  return 0;
}

int CPrgTreeSteps::StepWaitSaved() {
  if (const int r = PollStatPntWrite(axis_, kQueBulk); r <= 0) return r < 0 ? kNotQueued : 0;
  barPos_ = waitRegs_ + 3;
  // The re-read is queued but not waited for; the job is done because the save has been confirmed.
  ReadPrssPrg(axis_, target_, kQueBulk);
  end_ = kDone;
  seq_.Go(EStep::kIdle);
  return 0;
}

}  // namespace tavi
