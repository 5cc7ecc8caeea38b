// The load cell of a simulated servo-press controller: calibration
// (command 18) and invalidation (command 25), which restarts the controller.
#include <cmath>

#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "platform/Clock.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {
constexpr uint8_t kRefused = 0x01;
constexpr uint16_t kDss1Calibrated = 1u << 1;
}  // namespace

void CSimAxis::LoadCellCommand(int cmd, uint16_t p1, uint16_t p2, uint8_t* result) {
  if (cmd == CmdClbLoadCell) {
    if (cfg_.RefuseCalibration) {
      *result = kRefused;
      return;
    }
    ++calibrations_;
    calibrated_ = false;
    calibrating_ = true;
    calStartMs_ = SimNowMs();
    return;
  }
  // Invalidation: only with both confirmation words; the controller (and
  // the other axis of its board) then restarts.
  if (cfg_.RefuseLcInvalidation || p1 != kInvalidLcKey1 || p2 != kInvalidLcKey2) {
    *result = kRefused;
    return;
  }
  ++lcInvalidations_;
  lcInvalid_ = true;
  const double wait = static_cast<double>(ItemLong(mi::SRWT.Area, mi::SRWT.Item)) * cfg_.RestartScale;
  const uint32_t ms = static_cast<uint32_t>(std::lround(wait < 0 ? 0 : wait));
  RestartSilent(ms);
  if (partner_) partner_->RestartSilent(ms);
}

// A fresh start after ms of silence: servo off, no motion, no alarm.
void CSimAxis::RestartSilent(uint32_t ms) {
  std::lock_guard<std::recursive_mutex> g(m_);
  UpdateMotion();
  servo_ = false;
  homing_ = false;
  alarm_ = 0;
  prof_.Halt(SimNowMs());
  silentStartMs_ = SimNowMs();
  silentMs_ = ms;
  RefreshStatus();
}

bool CSimAxis::Silent() const { return silentMs_ != 0 && DiffTimeMs(SimNowMs(), silentStartMs_) < silentMs_; }

bool CSimAxis::Restarting() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return Silent();
}

void CSimAxis::LoadCellStatus(uint16_t* dss1) {
  if (calibrating_ && DiffTimeMs(SimNowMs(), calStartMs_) >= static_cast<uint32_t>(cfg_.CalibrationMs)) {
    calibrating_ = false;
    calibrated_ = true;
  }
  if (calibrated_) *dss1 |= kDss1Calibrated;
}

void CSimAxis::SetLoadCellRefusals(bool calibration, bool invalidation) {
  std::lock_guard<std::recursive_mutex> g(m_);
  cfg_.RefuseCalibration = calibration;
  cfg_.RefuseLcInvalidation = invalidation;
}

int CSimAxis::Calibrations() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return calibrations_;
}

int CSimAxis::LcInvalidations() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return lcInvalidations_;
}

}  // namespace tavi::sim
