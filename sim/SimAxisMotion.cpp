// How a simulated register controller moves: the maker commands servo (9),
// home return (10), move to a stored position (6) and alarm reset (5), the
// direct-move block with its start coil, the stop coil, and the save coil
// with the time the controller takes to store its positions; the status
// bits that follow the motion; the used-position words that follow the
// position records written; the item lists of regions 2 and 12.
#include <algorithm>
#include <cmath>

#include "data/RegMap.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

constexpr uint8_t kRefused = 0x01;
// The controller's own codes for a refused motion: the servo is off, a
// home return runs.
constexpr uint8_t kRefusedServoOff = 0x23;
constexpr uint8_t kRefusedHoming = 0x24;
constexpr double kMmPerS2PerG = 9806.65;
constexpr double kHomeSpeed = 2000;  // 20 mm/s in 0.01 mm/s
constexpr uint16_t kUnknownKey = 0xFFFE;

// Items by (region, built-in item number).
struct It {
  int r, i;
};
constexpr It kLimm{6, 0}, kLiml{6, 1};
constexpr It kSupt{0, 0}, kMvpt{0, 2};
constexpr It kVcmdDef{7, 9};
constexpr It kPnow{13, 0}, kVnow{13, 8}, kPnwp{13, 16};
constexpr int kDrgeItem = 2;

// 0.01 G to 0.01 mm/s^2.
double Accel(int32_t hundredthsG) { return std::max<int32_t>(hundredthsG, 1) * kMmPerS2PerG; }

}  // namespace

void CSimAxis::BuildItemList(SSimRegion* r, const std::vector<int>& missing, int gapAfter, uint16_t listAt,
                             uint16_t itemLen) {
  const int v = MatchAreaVariant(r->Region, r->Format);
  const SRegMapArea& def = RegMapAreaTbl[r->Region][v < 0 ? 0 : v];
  std::vector<int>& list = listItems_[r->Region];
  list.clear();
  for (int i = 0; i < def.ItemCnt; ++i) {
    if (std::find(missing.begin(), missing.end(), i) == missing.end() && ItemListed(r->Region, i)) list.push_back(i);
    if (i == gapAfter) list.push_back(-1);
  }
  r->ItemList = listAt;
  r->ItemLen = itemLen;
  r->ItemCnt = static_cast<uint16_t>(list.size());
  for (size_t j = 0; j < list.size(); ++j) {
    regs_[listAt + 2 * j] = list[j] < 0 ? kUnknownKey : RegMapItemTbl[def.FirstItem + list[j]].Key;
    regs_[listAt + 2 * j + 1] = r->ItemLen;
  }
}

void CSimAxis::InitMotion() {
  // The limits, speeds and defaults of a move are the controller's
  // parameters (SimParams.cpp); what it can do on top: push moves (SUPT
  // bit 11), every acceleration mode, stop mode, vibration and gain set.
  SetItemLong(kSupt.r, kSupt.i, 0, ItemLong(kSupt.r, kSupt.i) | (1u << 11));
  SetItemLong(kMvpt.r, kMvpt.i, 0, 0x0F | (1u << 8) | (1u << 9) | (1u << 10) | (cfg_.GainSets ? 1u << 11 : 0u));
  prof_.SetPosition(pos_);
}

void CSimAxis::SetSaveBusyMs(int ms) {
  std::lock_guard<std::recursive_mutex> g(m_);
  saveBusyMs_ = ms;
}

void CSimAxis::SetHomeMs(int ms) {
  std::lock_guard<std::recursive_mutex> g(m_);
  homeMs_ = ms;
}

void CSimAxis::Place(int32_t pos, bool servo, bool home) {
  std::lock_guard<std::recursive_mutex> g(m_);
  prof_.SetPosition(pos);
  pos_ = pos;
  servo_ = servo;
  home_ = home;
  homing_ = false;
  RefreshStatus();
}

int32_t CSimAxis::Speed() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return static_cast<int32_t>(std::lround(prof_.Speed(SimNowMs()) / PosScale()));
}

bool CSimAxis::Moving() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return prof_.Moving(SimNowMs());
}

bool CSimAxis::Homing() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  const_cast<CSimAxis*>(this)->UpdateMotion();
  return homing_;
}

std::vector<CSimAxis::SMotionOrder> CSimAxis::MotionOrders() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return orders_;
}

bool CSimAxis::PcMayMove() const {
  // The second family's alarms 16..127 are light: the axis still moves.
  const bool lightAlarm = IsQvModel() && alarm_ >= 16 && alarm_ <= 127;
  return servo_ && (alarm_ == 0 || lightAlarm) && manu_ && manuPioInhibit_;
}

void CSimAxis::StartMove(double target, double speed, double acc, double dec, uint32_t at) {
  // The profile counts in the position unit; the limits, speeds and
  // accelerations are in 0.01 mm.
  const double scale = PosScale();
  if (home_) {
    const double lo = static_cast<int32_t>(ItemLong(kLiml.r, kLiml.i)) * scale;
    const double hi = static_cast<int32_t>(ItemLong(kLimm.r, kLimm.i)) * scale;
    if (lo < hi) target = std::clamp(target, lo, hi);
  }
  dec_ = dec * scale;
  prof_.MoveTo(target, speed * scale, acc * scale, dec_, at);
  if (prof_.Moving(at)) live_ = true;
}

void CSimAxis::UpdateMotion() {
  const uint32_t now = SimNowMs();
  pos_ = static_cast<int32_t>(std::lround(prof_.Position(now)));
  if (FinishHome(&prof_, &homing_, &home_, homeEndMs_, now)) pos_ = 0;
  if (saving_ && saveBusyMs_ >= 0 && static_cast<int32_t>(now - saveEndMs_) >= 0) saving_ = false;
  if (cfg_.ServoPress) PressRunUpdate(now);
}

void CSimAxis::MotionStatus(uint16_t* dss1, uint16_t* dsse) {
  const uint32_t now = SimNowMs();
  const bool moving = prof_.Moving(now);
  if (home_) *dss1 |= 1u << 4;
  if (!moving && !homing_) *dss1 |= 1u << 3;  // positioning complete
  if (homing_) *dsse |= 1u << 11;
  // A servo-press controller also tells a motion in its press status PPST
  // (13,23) bit 1.
  if (cfg_.ServoPress) {
    SetItemLong(13, 23, 0, PressPpst(static_cast<uint16_t>(ItemLong(13, 23)), moving));
  }
  if (saving_) *dsse &= static_cast<uint16_t>(~(1u << 6));
  if (manu_)
    *dsse |= 1u << 13;
  else
    *dsse &= static_cast<uint16_t>(~((1u << 8) | (1u << 13)));
  // DRGE bit 6: the positions are being stored.
  const uint16_t drge = ItemAddr(10, kDrgeItem);
  if (drge) {
    const uint16_t v = Reg(drge);
    SetReg(drge, saving_ ? static_cast<uint16_t>(v | (1u << 6)) : static_cast<uint16_t>(v & ~(1u << 6)));
  }
  SetItemLong(kPnwp.r, kPnwp.i, 0, static_cast<uint32_t>(pos_ * 8 / (10 * PosScale())));  // 800 pulses on 10 mm
  SetItemLong(kVnow.r, kVnow.i, 0, static_cast<uint32_t>(std::lround(SpeedNow(now))));
  (void)kPnow;
}

bool CSimAxis::MotionCommand(int cmd, uint16_t p1, uint16_t p2, uint8_t* result) {
  const uint32_t now = SimNowMs();
  UpdateMotion();
  auto log = [&](char kind, int32_t target, int32_t speed, bool refused) {
    orders_.push_back({now, kind, target, speed, 0, refused});
    if (!refused) return;
    const bool motion = kind == 'P' || kind == 'H';
    *result = motion && !servo_ ? kRefusedServoOff : motion && homing_ ? kRefusedHoming : kRefused;
  };
  switch (cmd) {
    case 0x05:  // alarm reset; p1 not 0 restarts the controller
      alarm_ = 0;
      if (cfg_.ServoPress) SetItemLong(13, 22, 0, 0);  // the program alarm ALMP with it
      if (p1 != 0) {
        servo_ = false;
        homing_ = false;
        prof_.Halt(now);
        manuModeLost_ = manuModeByPc_;
        ++softResets_;
        // The recorder comes up in the monitoring mode the parameters now hold.
        recorder_.Restart(*this);
      }
      return true;
    case 0x06: {  // move to position p1 at p2 / 255 of its speed (the default speed without one)
      if (!PcMayMove() || homing_ || p1 >= cfg_.Positions) {
        log('P', p1, p2, true);
        return true;
      }
      int32_t vel = static_cast<int32_t>(ItemLong(12, 2, p1));
      if (vel <= 0) vel = static_cast<int32_t>(ItemLong(kVcmdDef.r, kVcmdDef.i));
      log('P', p1, p2, false);
      const bool wholeRecords = (cfg_.Region12Format >> 8) == 1;
      const int32_t pcmd = static_cast<int32_t>(ItemLong(12, 0, p1));
      int32_t acc = 30, dcl = 30;
      uint32_t ctlf = 0;
      if (wholeRecords) {
        const uint32_t adcm = ItemLong(12, 5, p1);
        acc = static_cast<int32_t>(adcm >> 16);
        dcl = static_cast<int32_t>(adcm & 0xFFFF);
        if (dcl == 0) dcl = acc;
        ctlf = ItemLong(12, 7, p1) >> 16;
      } else {
        acc = dcl = static_cast<int32_t>(ItemLong(12, 3, p1));
        ctlf = ItemLong(12, 5, p1);
      }
      double target = (ctlf & (1u << 3)) ? pos_ + pcmd : pcmd;
      // A push runs on past the position by its band (signed: toward the
      // minus end when negative).
      if (IsQvModel() && (ctlf & (1u << 1))) target += static_cast<int32_t>(ItemLong(12, 1, p1));
      StartMove(target, std::max(1.0, vel * std::min<int>(p2, 255) / 255.0), Accel(acc), Accel(dcl), now);
      return true;
    }
    case 0x09:  // servo: p1 1 on, 0 off
      if (!manu_ || (p1 != 0 && alarm_ != 0)) {
        log('V', p1, 0, true);
        return true;
      }
      log('V', p1, 0, false);
      servo_ = p1 != 0;
      if (!servo_) {
        homing_ = false;
        prof_.Halt(now);
      }
      return true;
    case 0x0A:  // home return
      // A second-family controller switches its servo on for the home
      // return by itself (its screen has no servo control).
      if (IsQvModel() && !servo_) {
        servo_ = true;
        if (!PcMayMove()) servo_ = false;  // a heavy alarm or another mode keeps it off
      }
      if (!PcMayMove()) {
        log('H', 0, 0, true);
        return true;
      }
      log('H', 0, 0, false);
      homing_ = true;
      live_ = true;
      home_ = false;
      homeEndMs_ = now + static_cast<uint32_t>(std::max(homeMs_, 0));
      dec_ = Accel(30) * PosScale();
      prof_.MoveTo(0, kHomeSpeed * PosScale(), dec_, dec_, now);
      return true;
    default:
      return false;
  }
}

void CSimAxis::MotionCoil(int bit) {
  const uint32_t now = SimNowMs();
  UpdateMotion();
  switch (bit) {
    case 14: {  // start the direct move of region 11
      const int32_t pcmd = static_cast<int32_t>(ItemLong(11, 0));
      const int32_t vcmd = static_cast<int32_t>(ItemLong(11, 1));
      const int32_t acmd = static_cast<int32_t>(ItemLong(11, 2));
      const int32_t dcmd = static_cast<int32_t>(ItemLong(11, 3));
      const int16_t ctlf = static_cast<int16_t>(ItemLong(11, 8));
      const bool ok = PcMayMove() && !homing_;
      orders_.push_back({now, 'D', pcmd, vcmd, ctlf, !ok});
      if (!ok) return;
      // A relative move counts from where the axis is.
      const double target = (ctlf & (1 << 3)) ? prof_.Position(now) + pcmd : pcmd;
      PlantDirectMove(now, ctlf, prof_.Position(now), target, static_cast<int32_t>(ItemLong(11, 4)));
      StartMove(target, vcmd, Accel(acmd), Accel(dcmd == 0 ? acmd : dcmd), now);
      return;
    }
    case 12:  // stop (a servo press's program run ends with it)
      orders_.push_back({now, 'S', 0, 0, 0, false});
      prof_.Stop(dec_, now);
      prsRunning_ = false;
      live_ = true;
      return;
    case 9:  // store the positions
      if (saveBusyMs_ != 0) {
        saving_ = true;
        live_ = true;
        saveEndMs_ = now + static_cast<uint32_t>(std::max(saveBusyMs_, 0));
      }
      return;
    default:
      return;
  }
}

void CSimAxis::MarkUsedPositions(uint32_t start, uint32_t count) {
  for (const SSimRegion& r : map_) {
    if (r.Region != 12) continue;
    const int v = MatchAreaVariant(12, r.Format);
    const uint32_t stride = r.ItemList ? uint32_t(r.ItemLen) * r.ItemCnt : RegMapAreaTbl[12][v < 0 ? 0 : v].RecLen;
    if (stride == 0) return;
    const uint32_t base = r.Start;
    const uint32_t end = base + stride * r.RecCnt;
    if (start + count <= base || start >= end) return;
    const uint32_t lo = (std::max(start, base) - base) / stride;
    const uint32_t hi = (std::min(start + count, end) - 1 - base) / stride;
    for (uint32_t rec = lo; rec <= hi; ++rec) {
      if (!ItemAddr(12, 2, static_cast<int>(rec))) continue;  // no speed item: nothing tells
      const bool used = ItemLong(12, 2, static_cast<int>(rec)) != 0;
      const int w = static_cast<int>(rec / 32);
      const int item = w == 0 ? 2 : w == 1 ? 3 : 26 + w - 2;
      if (!ItemAddr(2, item)) continue;
      uint32_t bits = ItemLong(2, item);
      const uint32_t b = 1u << (rec % 32);
      bits = used ? (bits | b) : (bits & ~b);
      SetItemLong(2, item, 0, bits);
    }
    return;
  }
}

void CSimAxis::AfterWrite(uint32_t start, uint32_t count) {
  MarkUsedPositions(start, count);
  if (!cfg_.ServoPress) return;
  for (const SSimRegion& r : map_)
    if (r.Region == 19 && start < r.Start + 128u * r.RecCnt && start + count > r.Start) SavePressState();
}

// The status follows a motion or a parameter store while one runs (and
// once more when it has ended); otherwise it stays as it is, so that what a
// test wrote into it holds.
void CSimAxis::BeforeRead(uint32_t start, uint32_t count) {
  if (live_) {
    UpdateMotion();
    live_ = prof_.Moving(SimNowMs()) || homing_ || saving_ || ManuPending() || prsRunning_ || prsHoming_;
    RefreshStatus();
  } else if (stores_ > 0 || calibrating_) {
    RefreshStatus();
  }
  recorder_.BeforeRead(*this, start, count);
}

}  // namespace tavi::sim
