#include "axis/AxisNameWrite.h"

#include "common/EnvSetting.h"
#include "common/dialogs/InputRules.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;

int DrgeCoil(int axis, int bit, int on) {
  return ModbusWriteCoilAt(axis, mi::DRGE.Area, mi::DRGE.Item, bit, on, 0, kQueBulk) == 0 ? 0 : -1;
}

}  // namespace

std::array<uint32_t, 3> PackAxisName(const QString& name) {
  // Whole characters only: a double-byte character that would cross the
  // twelfth byte is left out rather than cut in half.
  const QByteArray bytes = EncodeText(TrimEndToLimit(name, kAxisNameBytes)).left(kAxisNameBytes);
  std::array<uint32_t, 3> words{};
  for (int k = 0; k < bytes.size(); ++k)
    words[k / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])) << (8 * (3 - k % 4));
  return words;
}

CAxisNameWrite::CAxisNameWrite(int axis)
    : AxisNo_(axis),
      StepTbl{&CAxisNameWrite::Step0, &CAxisNameWrite::Step1, &CAxisNameWrite::Step2, &CAxisNameWrite::Step3,
              &CAxisNameWrite::Step4, &CAxisNameWrite::Step5, &CAxisNameWrite::Step6, &CAxisNameWrite::Step7,
              &CAxisNameWrite::Step8, &CAxisNameWrite::Step9} {}

bool CAxisNameWrite::Start(const std::array<uint32_t, 3>& words) {
  if (StepNo_ != 0) return false;
  NameWord_ = words;
  return StartItems({{mi::ANA1, words[0]}, {mi::ANA2, words[1]}, {mi::ANA3, words[2]}});
}

bool CAxisNameWrite::StartItems(std::vector<std::pair<MapItemRef, uint32_t>> items) {
  if (StepNo_ != 0) return false;
  items_ = std::move(items);
  Goto(1);
  return true;
}

int CAxisNameWrite::Tick() {
  done_ = false;
  if (StepNo_ == 0) return kRunning;
  if (!IsAxisCnct(AxisNo_)) {
    StepNo_ = 0;
    return kLost;
  }
  // Through a copy: GCC's bounds check (UBSan) miscompiles a member pointer indexed in the call.
  const StepFn step = StepNo_ < 0 || StepNo_ > kStepLast ? nullptr : StepTbl[StepNo_];
  if (!step || (this->*step)() != 0) {
    StepNo_ = 0;
    return kFailed;
  }
  return done_ ? kDone : kRunning;
}

void CAxisNameWrite::Goto(int step) {
  StepNo_ = step;
  stepStartMs_ = TimeGetMs();
}

bool CAxisNameWrite::Expired() const { return DiffTimeMs(TimeGetMs(), stepStartMs_) >= waitLimitMs_; }

int CAxisNameWrite::Step0() { return 0; }

int CAxisNameWrite::Step1() {
  if (DrgeCoil(AxisNo_, kDrgeNameEditBit, 1) != 0) return -1;
  Goto(2);
  return 0;
}

int CAxisNameWrite::Step2() {
  std::vector<uint16_t> addr(items_.size(), 0);
  int count = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    GetMapItemAddr(AxisNo_, items_[i].first.Area, items_[i].first.Item, 0, &addr[i]);
    if (addr[i] != 0) count += 2;
  }
  // The counter is set before the writes are queued: a reply may come back
  // before this step would otherwise get to reset it.
  SetInfoRegExpct(AxisNo_, count);
  SetInfoRegCnt(AxisNo_, 0);
  for (size_t i = 0; i < items_.size(); ++i) {
    if (addr[i] == 0) continue;
    const uint32_t v = items_[i].second;
    const uint16_t regs[2] = {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v & 0xFFFF)};
    if (ModbusWriteRegisters(AxisNo_, addr[i], 2, regs, 0, kQueBulk) != 0) return -1;
  }
  Goto(3);
  return 0;
}

int CAxisNameWrite::Step3() {
  if (GetInfoRegCnt(AxisNo_) >= GetInfoRegExpct(AxisNo_)) {
    Goto(4);
    return 0;
  }
  return Expired() ? -1 : 0;
}

int CAxisNameWrite::Step4() {
  if (DrgeCoil(AxisNo_, kDrgeNameEditBit, 0) != 0) return -1;
  SetCmdStatRcvd(AxisNo_, 0);
  if (ModbusReqStat(AxisNo_, kQueBulk) != 0) return -1;
  Goto(5);
  return 0;
}

// Waits for the status; while the controller is busy asks again, else
// goes to `next` (the caller's own action comes first).
int CAxisNameWrite::WaitReady(int next) {
  if (!IsCmdStatRcvd(AxisNo_)) return Expired() ? -1 : 0;
  SetCmdStatRcvd(AxisNo_, 0);
  if (ChkStatParaWrite(AxisNo_) != 0) {
    if (Expired()) return -1;
    return ModbusReqStat(AxisNo_, kQueBulk) == 0 ? 0 : -1;
  }
  return next;
}

int CAxisNameWrite::Step5() {
  const int r = WaitReady(6);
  if (r != 6) return r;
  SetSaveCoilDone(AxisNo_, 0);
  if (DrgeCoil(AxisNo_, kDrgeSaveParaBit, 1) != 0) return -1;
  Goto(6);
  return 0;
}

int CAxisNameWrite::Step6() {
  if (!IsSaveCoilDone(AxisNo_)) return Expired() ? -1 : 0;
  SetSaveCoilDone(AxisNo_, 0);
  SetCmdStatRcvd(AxisNo_, 0);
  if (ModbusReqStat(AxisNo_, kQueBulk) != 0) return -1;
  Goto(7);
  return 0;
}

int CAxisNameWrite::Step7() {
  const int r = WaitReady(8);
  if (r != 8) return r;
  Goto(8);
  return 0;
}

int CAxisNameWrite::Step8() {
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(AxisNo_, mi::ANA1.Area, &start, &len);
  if (start == 0 || len <= 0) return -1;
  SetInfoRegExpct(AxisNo_, len);
  SetInfoRegCnt(AxisNo_, 0);
  if (ModbusReadRegisters(AxisNo_, start, len, kQueBulk) != 0) return -1;
  Goto(9);
  return 0;
}

int CAxisNameWrite::Step9() {
  if (GetInfoRegCnt(AxisNo_) >= GetInfoRegExpct(AxisNo_)) {
    StepNo_ = 0;
    done_ = true;
    return 0;
  }
  return Expired() ? -1 : 0;
}

// ---- Display options ---------------------------------------------------------------

SDspNameAxisOpts DspNameAxisOptsFromFlg0(uint32_t flg0) {
  SDspNameAxisOpts o;
  o.Tree = static_cast<int>((flg0 & kFlg0TreeLabelMask) >> kFlg0TreeLabelShift);
  o.ShowTypeTV = !(flg0 & kFlg0TreeNoType);
  o.ShowTimeTV = !(flg0 & kFlg0TreeNoRunTime);
  o.Caption = static_cast<int>((flg0 & kFlg0CaptionLabelMask) >> kFlg0CaptionLabelShift);
  o.FileName = static_cast<int>((flg0 & kFlg0FileStemMask) >> kFlg0FileStemShift);
  return o;
}

uint32_t DspNameAxisOptsToFlg0(uint32_t flg0, const SDspNameAxisOpts& o) {
  auto field = [](int v, int shift) { return (static_cast<uint32_t>(v) & 3u) << shift; };
  flg0 &= ~(kFlg0TreeLabelMask | kFlg0TreeNoType | kFlg0TreeNoRunTime | kFlg0CaptionLabelMask | kFlg0FileStemMask);
  flg0 |= field(o.Tree, kFlg0TreeLabelShift);
  if (!o.ShowTypeTV) flg0 |= kFlg0TreeNoType;
  if (!o.ShowTimeTV) flg0 |= kFlg0TreeNoRunTime;
  flg0 |= field(o.Caption, kFlg0CaptionLabelShift);
  flg0 |= field(o.FileName, kFlg0FileStemShift);
  return flg0;
}

}  // namespace tavi
