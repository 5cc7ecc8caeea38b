// A simulated servo press running its programs: program home and program
// start, the stages one after another in the simulator's clock, the load
// of the workpiece spring while pressing, the judgement at the end, and
// program alarms.
#include <algorithm>

#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

constexpr int kPpstHomeDone = 1 << 0, kPpstRunning = 1 << 1, kPpstHoming = 1 << 4;
constexpr uint16_t kPpstStageBits = 0x7F00;
constexpr int kPpmnEnables = 0x3F;
constexpr double kPrgHomeSpeed = 2000;  // 20 mm/s in 0.01 mm/s
constexpr double kPrgHomeAcc = 30 * 9806.65;
constexpr uint8_t kRefused = 0x01;
constexpr int kPrgAlarm = 0x94;         // ALMC of a program alarm

// Status items (region 13) and program items (region 19).
constexpr int kFbfc = 20, kAlmp = 22, kPpst = 23, kPpjd = 24, kPpmn = 25, kPoss = 14;
constexpr int kPorg = 0, kPeps = 12, kJpsm = 38, kJpsl = 39, kJldm = 40, kJldl = 41, kPmcp = 59;

// Load of the workpiece spring of the press recorder at the deepest point
// of a stroke (0.01 N).
constexpr int32_t kPeakLoad = CSimRecorder::kPressSpring * (CSimRecorder::kPressEnd - CSimRecorder::kPressContact);

}  // namespace

bool CSimAxis::PressRunning() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return prsRunning_;
}

uint16_t CSimAxis::PressPpst(uint16_t ppst, bool moving) const {
  uint16_t v = static_cast<uint16_t>(ppst & ~(kPpstHomeDone | kPpstRunning | kPpstHoming | kPpstStageBits));
  if (prsHomeDone_) v |= kPpstHomeDone;
  if (prsHoming_) v |= kPpstHoming;
  if (moving || prsRunning_) v |= kPpstRunning;
  if (prsRunning_ && prsStage_ >= 1 && prsStage_ <= kPressStages) v |= static_cast<uint16_t>(1u << (7 + prsStage_));
  return v;
}

bool CSimAxis::PressRunCommand(int cmd, uint16_t p1, uint8_t* result) {
  const uint32_t now = SimNowMs();
  switch (cmd) {
    case 0x60: {  // program home
      if (!PcMayMove() || homing_ || prsRunning_ || p1 >= cfg_.PressPrograms) {
        *result = kRefused;
        return true;
      }
      prsPrg_ = p1;
      prsHoming_ = true;
      prsHomeDone_ = false;
      live_ = true;
      StartMove(static_cast<int32_t>(ItemLong(19, kPorg, p1)) / 10, kPrgHomeSpeed, kPrgHomeAcc, kPrgHomeAcc);
      return true;
    }
    case 0x61: {  // program start
      const int mode = static_cast<int>(ItemLong(19, kPmcp, p1) >> 16);
      if (!PcMayMove() || homing_ || prsRunning_ || p1 >= cfg_.PressPrograms || mode < 1 || mode > 9) {
        *result = kRefused;
        return true;
      }
      prsPrg_ = p1;
      prsRunning_ = true;
      prsHomeDone_ = false;
      prsStartMs_ = now;
      prsStage_ = 1;
      live_ = true;
      SetItemLong(13, kPpmn, 0, static_cast<uint32_t>(mode | (kPpmnEnables << 8)));
      SetItemLong(13, kPoss, 0, p1);
      SetItemLong(13, kPpjd, 0, 0);
      return true;
    }
    default:
      return false;
  }
}

void CSimAxis::PressRunUpdate(uint32_t now) {
  if (prsHoming_ && !prof_.Moving(now)) {
    prsHoming_ = false;
    prsHomeDone_ = alarm_ == 0;
  }
  if (!prsRunning_) return;
  const uint32_t stage = (now - prsStartMs_) / kPressStageMs + 1;
  if (alarm_ != 0) {
    prsRunning_ = false;
  } else if (stage > static_cast<uint32_t>(kPressStages)) {
    prsRunning_ = false;
    // Judgement: the peak load and the end depth against the program's bands.
    const int32_t load = kPeakLoad;
    const int32_t depth = static_cast<int32_t>(ItemLong(19, kPeps, prsPrg_));
    const bool loadOk = load >= static_cast<int32_t>(ItemLong(19, kJldl, prsPrg_)) &&
                        load <= static_cast<int32_t>(ItemLong(19, kJldm, prsPrg_));
    const bool posOk = depth >= static_cast<int32_t>(ItemLong(19, kJpsl, prsPrg_)) &&
                       depth <= static_cast<int32_t>(ItemLong(19, kJpsm, prsPrg_));
    const uint32_t ppjd = (loadOk && posOk ? 1u : 2u) | (posOk ? 4u : 8u) | (loadOk ? 16u : 32u);
    SetItemLong(13, kPpjd, 0, ppjd);
  } else {
    prsStage_ = static_cast<int>(stage);
  }
  // The load rises through the press stage (3) and is held while pressing stops (4).
  int32_t fbfc = 0;
  if (prsRunning_ && prsStage_ == 3) {
    const uint32_t t = (now - prsStartMs_) % kPressStageMs;
    fbfc = static_cast<int32_t>(int64_t(kPeakLoad) * t / kPressStageMs);
  } else if (prsRunning_ && prsStage_ == 4) {
    fbfc = kPeakLoad;
  }
  SetItemLong(13, kFbfc, 0, static_cast<uint32_t>(fbfc));
}

void CSimAxis::RaisePrgAlarm(int code) {
  std::lock_guard<std::recursive_mutex> g(m_);
  UpdateMotion();
  if (code == 0) {
    SetItemLong(13, kAlmp, 0, 0);
    RefreshStatus();
    return;
  }
  SetItemLong(13, kAlmp, 0, (static_cast<uint32_t>(code & 0xFFFF) << 16) | static_cast<uint32_t>(prsPrg_));
  prsRunning_ = false;
  SetAlarm(kPrgAlarm, static_cast<uint32_t>(prsPrg_ << 8 | (code & 0xFF)));
}

}  // namespace tavi::sim
