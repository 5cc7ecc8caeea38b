#include "press/tree/PrgTreeSteps.h"

#include <algorithm>
#include <cstring>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "press/PrssItem.h"

namespace tavi {

namespace {
constexpr int kQueBulk = 0;
constexpr int kQuePrio = 1;
constexpr int kPrgRegs = 2 * kQntPrssPrgXfer;  // registers of a program's write (120)
constexpr int kItemCmnt0 = 42;                 // CM00, first comment item of region 19
}  // namespace

QByteArray PrssCmntBytes(const QString& text) {
  SPrssPrg rec{};
  SetPrssCmnt(&rec, text);  // whole characters only
  const char* p = reinterpret_cast<const char*>(rec.Cmnt);
  return QByteArray(p, qsizetype(strnlen(p, sizeof rec.Cmnt)));
}

std::array<uint16_t, kPrssCmntRegs> PackPrssCmnt(const QByteArray& bytes) {
  std::array<uint16_t, kPrssCmntRegs> regs{};
  const qsizetype n = std::min<qsizetype>(bytes.size(), kPrssCmntBytes);
  const auto at = [&](qsizetype i) { return i < n ? static_cast<uint8_t>(bytes[i]) : uint8_t(0); };
  for (int r = 0; r < kPrssCmntRegs; ++r) regs[size_t(r)] = static_cast<uint16_t>(at(2 * r) << 8 | at(2 * r + 1));
  return regs;
}

QByteArray PrssCmntInImg(int axis, int prg) {
  SPrssPrg rec{};
  if (GetPrssPrgFromImg(axis, prg, &rec) != 0) return {};
  const char* p = reinterpret_cast<const char*>(rec.Cmnt);
  return QByteArray(p, qsizetype(strnlen(p, sizeof rec.Cmnt)));
}

CPrgTreeSteps::CPrgTreeSteps(int axis, int mode)
    : axis_(axis),
      mode_(mode),
      steps_{&CPrgTreeSteps::StepEnd,       &CPrgTreeSteps::StepWriteCmnt, &CPrgTreeSteps::StepWaitCmnt,
             &CPrgTreeSteps::StepWriteCopy, &CPrgTreeSteps::StepWaitCopy,  &CPrgTreeSteps::StepDel,
             &CPrgTreeSteps::StepWaitDel,   &CPrgTreeSteps::StepWaitReady, &CPrgTreeSteps::StepWaitSave,
             &CPrgTreeSteps::StepWaitSaved} {}

CPrgTreeSteps::~CPrgTreeSteps() = default;

uint32_t CPrgTreeSteps::Now() const { return nowMs_ ? nowMs_() : TimeGetMs(); }

void CPrgTreeSteps::Begin(int step) {
  step_ = step;
  barPos_ = 0;
  stall_.Forget();
}

int CPrgTreeSteps::Run(int step) {
  step_ = step;
  return (this->*steps_[step])();
}

CPrgTreeSteps::Result CPrgTreeSteps::StartComment(int prg, const QByteArray& comment) {
  if (step_ != 0 || mode_ != kModeCmnt) return kGoOn;
  target_ = prg;
  cmnt_ = PackPrssCmnt(comment);
  Begin(1);
  return kGoOn;
}

CPrgTreeSteps::Result CPrgTreeSteps::StartCopy(int source, int target) {
  if (step_ != 0 || mode_ != kModeCopy) return kGoOn;
  source_ = source;
  target_ = target;
  SetPrgRegCnt(axis_, 0);
  if (ReadPrssPrg(axis_, source, kQueBulk) != 0) return kNotQueued;
  Begin(3);
  return kGoOn;
}

CPrgTreeSteps::Result CPrgTreeSteps::StartDelete(int prg) {
  if (step_ != 0 || mode_ != kModeDel) return kGoOn;
  target_ = prg;
  Begin(5);
  return kGoOn;
}

CPrgTreeSteps::Result CPrgTreeSteps::Tick() {
  if (step_ == 0) return kGoOn;
  if (IsAxisCommErr(axis_) || !IsAxisCnct(axis_)) {
    step_ = 0;
    return kLost;
  }
  end_ = kGoOn;
  const int r = Run(step_);
  if (r != 0) {
    step_ = 0;
    return static_cast<Result>(r);
  }
  if (step_ == 0) return end_;
  if (stall_.Stalled({step_, GetPrgRegCnt(axis_)}, Now())) {
    step_ = 0;
    return kTimedOut;
  }
  return kGoOn;
}

// ---- Steps --------------------------------------------------------------------------

int CPrgTreeSteps::StepEnd() {
  step_ = 0;
  return 0;
}

int CPrgTreeSteps::StepWriteCmnt() {
  uint16_t addr = 0;
  if (GetMapItemAddr(axis_, kAreaPrssPrg, kItemCmnt0, target_, &addr) != 0) return kNotQueued;
  SetPrgRegCnt(axis_, 0);
  if (ModbusWriteRegisters(axis_, addr, kPrssCmntRegs, cmnt_.data(), 0, kQueBulk) != 0) return kNotQueued;
  barMax_ = kPrssCmntRegs + 3;
  waitRegs_ = kPrssCmntRegs;
  step_ = 2;
  return 0;
}

// Steps 2 and 4: the write's registers acknowledged, then the status.
int CPrgTreeSteps::StepWaitCmnt() {
  barPos_ = GetPrgRegCnt(axis_);
  if (barPos_ < waitRegs_) return 0;
  return AskStatus(7);
}

int CPrgTreeSteps::StepWaitCopy() { return StepWaitCmnt(); }

int CPrgTreeSteps::AskStatus(int next) {
  SetPrgRegCnt(axis_, 0);
  SetCmdStatRcvd(axis_, 0);
  if (ModbusReqStat(axis_, kQueBulk) != 0) return kNotQueued;
  step_ = next;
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
  step_ = 4;
  return 0;
}

int CPrgTreeSteps::StepDel() {
  SetPrgDelDone(axis_, 0);
  SetPrgDelFail(axis_, 0);
  if (ModbusMakerCommand(axis_, CmdDelPrssPrg, target_, 0, 0, 0, kQuePrio) != 0) return kNotQueued;
  barMax_ = 2;
  barPos_ = 1;
  step_ = 6;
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
  step_ = 0;
  return 0;
}

int CPrgTreeSteps::StepWaitReady() {
  if (const int r = SaveHsReadyThenCoil(axis_, kQueBulk); r <= 0) return r < 0 ? kNotQueued : 0;
  barPos_ = waitRegs_ + 1;
  step_ = 8;
  return 0;
}

int CPrgTreeSteps::StepWaitSave() {
  if (const int r = SaveHsCoilThenStat(axis_, kQueBulk); r <= 0) return r < 0 ? kNotQueued : 0;
  barPos_ = waitRegs_ + 2;
  step_ = 9;
  return 0;
}

int CPrgTreeSteps::StepWaitSaved() {
  if (const int r = PollStatPntWrite(axis_, kQueBulk); r <= 0) return r < 0 ? kNotQueued : 0;
  barPos_ = waitRegs_ + 3;
  ReadPrssPrg(axis_, target_, kQueBulk);
  end_ = kDone;
  step_ = 0;
  return 0;
}

}  // namespace tavi
