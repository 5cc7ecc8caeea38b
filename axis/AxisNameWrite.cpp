/*
 * Writes 32-bit items into an axis's manufacturing region as a chain of short steps, one per Tick,
 * and packs or unpacks the axis name and its display options. A start takes the axis hold; the
 * steps then turn the edit bit on, write, turn it off, save and read the region back. Steps learn
 * of replies through flags and a register counter in hold_, so each flag or counter is reset
 * before the request that will set it. A step that returns -1 ends the run in the ended handler,
 * while success ends it in the last step.
 */
#include "axis/AxisNameWrite.h"

#include "common/EnvSetting.h"
#include "common/dialogs/InputRules.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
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
  // The first byte lands in the top of its word: byte 5 goes to word 1, shifted by 8 * (3 - 1) =
  // 16 bits. A name "AB" therefore gives 0x41420000 and two zero words.
  for (int k = 0; k < bytes.size(); ++k)
    words[k / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])) << (8 * (3 - k % 4));
  return words;
}

CAxisNameWrite::CAxisNameWrite(int axis) : AxisNo_(axis) {
  // The requests of the steps are the write's own.
  run_.SetSteps([this](std::vector<CStepRunner::StepFn> s) { return TagSteps(hold_, std::move(s)); },
                StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kEditOn>([this] { return StpEditOn(); }),
                StepAt<EStep::kWrite>([this] { return StpWrite(); }),
                StepAt<EStep::kWriteWait>([this] { return StpWriteWait(); }),
                StepAt<EStep::kEditOff>([this] { return StpEditOff(); }),
                StepAt<EStep::kSave>([this] { return StpSave(); }),
                StepAt<EStep::kSaveWait>([this] { return StpSaveWait(); }),
                StepAt<EStep::kSavedReady>([this] { return StpSavedReady(); }),
                StepAt<EStep::kReadBack>([this] { return StpReadBack(); }),
                StepAt<EStep::kReadBackWait>([this] { return StpReadBackWait(); }));
  run_.SetLost([this] { return !IsAxisCnct(AxisNo_); });
  // Every end but success comes through here. The hold must be freed, or no other job could take
  // the axis after a failed write.
  run_.SetEnded([this](CStepRunner::EEnd why, int) {
    hold_.FreeAll();
    result_ = why == ESeq::kLost ? ESeq::kLost : ESeq::kFailed;
  });
}

bool CAxisNameWrite::Start(const std::array<uint32_t, 3>& words) {
  // Tested before NameWord_ is stored, so a refused second start leaves the words of the running
  // write alone.
  if (Running()) return false;
  NameWord_ = words;
  return StartItems({{mi::ANA1, words[0]}, {mi::ANA2, words[1]}, {mi::ANA3, words[2]}});
}

bool CAxisNameWrite::StartItems(std::vector<std::pair<MapItemRef, uint32_t>> items) {
  // Running() comes first so that a running write does not try to take its own hold again. Once
  // taken, the hold stays until the ended handler or the last step frees it.
  if (Running() || !hold_.Take(AxisNo_)) return false;
  items_ = std::move(items);
  run_.Start(EStep::kEditOn);
  return true;
}

ESeq CAxisNameWrite::Tick() {
  if (!Running()) return ESeq::kRunning;
  // Reset on each tick, so an end set by the step or the ended handler is returned once.
  result_ = ESeq::kRunning;
  run_.Tick();
  return result_;
}

bool CAxisNameWrite::Expired() const { return run_.Late(waitLimitMs_); }

int CAxisNameWrite::StpEditOn() {
  if (DrgeCoil(AxisNo_, kDrgeNameEditBit, 1) != 0) return -1;
  // The coil's reply is not awaited: the item writes go into the same queue behind it.
  run_.Go(EStep::kWrite);
  return 0;
}

int CAxisNameWrite::StpWrite() {
  std::vector<uint16_t> addr(items_.size(), 0);
  int count = 0;
  // Each mapped item counts as two registers, so three name items make 6 and eight serial items
  // 16. Address 0 means the map lacks the item; with none mapped the count is 0 and the wait ends
  // at once.
  for (size_t i = 0; i < items_.size(); ++i) {
    GetMapItemAddr(AxisNo_, items_[i].first.Area, items_[i].first.Item, 0, &addr[i]);
    if (addr[i] != 0) count += 2;
  }
  // The counter is set before the writes are queued: a reply may come back
  // before this step would otherwise get to reset it.
  expected_ = count;
  hold_.SetInfoRegCnt(AxisNo_, 0);
  for (size_t i = 0; i < items_.size(); ++i) {
    if (addr[i] == 0) continue;
    const uint32_t v = items_[i].second;
    // High word first: 0x41424344 is sent as 0x4142, 0x4344.
    const uint16_t regs[2] = {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v & 0xFFFF)};
    if (ModbusWriteRegisters(AxisNo_, addr[i], 2, regs, 0, kQueBulk) != 0) return -1;
  }
  run_.Go(EStep::kWriteWait);
  return 0;
}

int CAxisNameWrite::StpWriteWait() {
  if (hold_.GetInfoRegCnt(AxisNo_) >= expected_) {
    run_.Go(EStep::kEditOff);
    return 0;
  }
  return Expired() ? -1 : 0;
}

int CAxisNameWrite::StpEditOff() {
  if (DrgeCoil(AxisNo_, kDrgeNameEditBit, 0) != 0) return -1;
  // Cleared before the request, so that an earlier status cannot pass for the one taken after the
  // edit mode was left.
  hold_.SetCmdStatRcvd(AxisNo_, 0);
  if (ModbusReqStat(AxisNo_, kQueBulk) != 0) return -1;
  run_.Go(EStep::kSave);
  return 0;
}

// Waits for the status; while the controller is busy asks again.
int CAxisNameWrite::WaitReady(bool* ready) {
  *ready = false;
  if (!hold_.IsCmdStatRcvd(AxisNo_)) return Expired() ? -1 : 0;
  hold_.SetCmdStatRcvd(AxisNo_, 0);
  // Non-zero means busy. The status is asked for again until the deadline, which also bounds a
  // controller that answers but stays busy.
  if (ChkStatParaWrite(AxisNo_) != 0) {
    if (Expired()) return -1;
    return ModbusReqStat(AxisNo_, kQueBulk) == 0 ? 0 : -1;
  }
  *ready = true;
  return 0;
}

int CAxisNameWrite::StpSave() {
  bool ready = false;
  // A result of 0 without ready means stay in this step; -1 ends the write. The save must not be
  // sent before the controller is ready.
  if (const int r = WaitReady(&ready); !ready) return r;
  hold_.SetSaveCoilDone(AxisNo_, 0);
  if (ModbusSaveParaCoil(AxisNo_) != 0) return -1;
  run_.Go(EStep::kSaveWait);
  return 0;
}

int CAxisNameWrite::StpSaveWait() {
  if (!hold_.IsSaveCoilDone(AxisNo_)) return Expired() ? -1 : 0;
  hold_.SetSaveCoilDone(AxisNo_, 0);
  hold_.SetCmdStatRcvd(AxisNo_, 0);
  // The coil's acknowledgement alone does not start the read-back; a fresh status must first show
  // the controller ready again.
  if (ModbusReqStat(AxisNo_, kQueBulk) != 0) return -1;
  run_.Go(EStep::kSavedReady);
  return 0;
}

int CAxisNameWrite::StpSavedReady() {
  bool ready = false;
  if (const int r = WaitReady(&ready); !ready) return r;
  run_.Go(EStep::kReadBack);
  return 0;
}

int CAxisNameWrite::StpReadBack() {
  uint16_t start = 0;
  int32_t len = 0;
  // The whole region is read, not just the written items, so expected_ becomes its length in
  // registers.
  GetAreaSpan(AxisNo_, mi::ANA1.Area, &start, &len);
  if (start == 0 || len <= 0) return -1;
  expected_ = len;
  hold_.SetInfoRegCnt(AxisNo_, 0);
  if (ModbusReadRegisters(AxisNo_, start, len, kQueBulk) != 0) return -1;
  run_.Go(EStep::kReadBackWait);
  return 0;
}

int CAxisNameWrite::StpReadBackWait() {
  // This counts registers and compares no values; a caller that needs proof of the contents checks
  // the register image itself.
  if (hold_.GetInfoRegCnt(AxisNo_) >= expected_) {
    hold_.FreeAll();
    run_.Halt();
    result_ = ESeq::kDone;
    return 0;
  }
  return Expired() ? -1 : 0;
}

// ---- Display options ---------------------------------------------------------------

SDspNameAxisOpts DspNameAxisOptsFromFlg0(uint32_t flg0) {
  SDspNameAxisOpts o;
  o.Tree = static_cast<int>((flg0 & kFlg0TreeLabelMask) >> kFlg0TreeLabelShift);
  // The two show flags are stored inverted, so a word of 0 shows both. The label fields are two
  // bits wide: 0x1000 has bit 12 set and gives Tree 2.
  o.ShowTypeTV = !(flg0 & kFlg0TreeNoType);
  o.ShowTimeTV = !(flg0 & kFlg0TreeNoRunTime);
  o.Caption = static_cast<int>((flg0 & kFlg0CaptionLabelMask) >> kFlg0CaptionLabelShift);
  o.FileName = static_cast<int>((flg0 & kFlg0FileStemMask) >> kFlg0FileStemShift);
  return o;
}

uint32_t DspNameAxisOptsToFlg0(uint32_t flg0, const SDspNameAxisOpts& o) {
  // The mask keeps a value out of the neighbouring bits: 5 would be stored as 1.
  auto field = [](int v, int shift) { return (static_cast<uint32_t>(v) & 3u) << shift; };
  // The old fields are cleared first, since or-ing label 1 over a stored 2 would give 3.
  flg0 &= ~(kFlg0TreeLabelMask | kFlg0TreeNoType | kFlg0TreeNoRunTime | kFlg0CaptionLabelMask | kFlg0FileStemMask);
  flg0 |= field(o.Tree, kFlg0TreeLabelShift);
  if (!o.ShowTypeTV) flg0 |= kFlg0TreeNoType;
  if (!o.ShowTimeTV) flg0 |= kFlg0TreeNoRunTime;
  flg0 |= field(o.Caption, kFlg0CaptionLabelShift);
  flg0 |= field(o.FileName, kFlg0FileStemShift);
  return flg0;
}

}  // namespace tavi
