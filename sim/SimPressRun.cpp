// A simulated servo press running its programs: program home and program
// start, the program's stroke stage by stage in the simulator's clock, the
// load rising from where the press stage starts, the judgement at the end,
// and program alarms.
#include <algorithm>
#include <cmath>
#include <cstdlib>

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
constexpr int kPorg = 0, kAvcm = 1, kAeps = 3, kSvcm = 5, kSeps = 8, kPvcm = 9, kPrld = 11, kPeps = 12, kPtim = 13,
              kPrtm = 32, kDvcm = 33, kDeld = 35, kRvcm = 36, kJpsm = 38, kJpsl = 39, kJldm = 40, kJldl = 41,
              kPrgf = 58, kPmcp = 59;
// PRGF: the position judged as the distance pressed; the stages enabled.
constexpr uint32_t kPrgfByDistance = 1u << 0, kPrgfApproach = 1u << 8, kPrgfExplore = 1u << 9,
                   kPrgfDepress = 1u << 10, kPrgfReturn = 1u << 11;
// Scaling items of a press recorder's samples.
constexpr int kLeadR = 6, kLeadI = 2, kEplsR = 8, kEplsI = 11, kMspdR = 3, kMspdI = 25, kOrgR = 8, kOrgI = 15;

bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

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
      StartMove(static_cast<int32_t>(ItemLong(19, kPorg, p1)), kPrgHomeSpeed, kPrgHomeAcc, kPrgHomeAcc, now);
      return true;
    }
    case 0x61: {  // program start
      const int mode = static_cast<int>(ItemLong(19, kPmcp, p1) >> 16);
      if (!PcMayMove() || homing_ || prsRunning_ || p1 >= cfg_.PressPrograms || mode < 1 || mode > 9) {
        *result = kRefused;
        return true;
      }
      UpdateMotion();  // where the stroke starts
      prsPrg_ = p1;
      prsRunning_ = true;
      prsHomeDone_ = false;
      prsStartMs_ = now;
      prsStage_ = 0;
      live_ = true;
      PlanPressStroke(p1, now);
      SetItemLong(13, kPpmn, 0, static_cast<uint32_t>(mode | (kPpmnEnables << 8)));
      SetItemLong(13, kPoss, 0, p1);
      SetItemLong(13, kPpjd, 0, 0);
      return true;
    }
    default:
      return false;
  }
}

void CSimAxis::PlanPressStroke(int prg, uint32_t now) {
  const auto item = [&](int k) { return static_cast<int32_t>(ItemLong(19, k, prg)); };
  const auto low16 = [&](int k) { return static_cast<int16_t>(ItemLong(19, k, prg) & 0xFFFFu); };
  const uint32_t flags = ItemLong(19, kPrgf, prg);
  const int mode = static_cast<int16_t>(ItemLong(19, kPmcp, prg) >> 16);
  prsStroke_.clear();
  uint32_t t = now;
  int32_t p = pos_;
  prsFirst_ = p;
  // One stage: to `to` (position unit) at `speed` (0.01 mm/s), or held for
  // holdMs.
  const auto stage = [&](int n, int32_t to, int32_t speed, uint32_t holdMs) {
    uint32_t ms = holdMs;
    if (to != p) {
      const int64_t v = std::max<int64_t>(speed, 1) * PosScale();
      ms = static_cast<uint32_t>((std::llabs(int64_t(to) - p) * 1000 + v - 1) / v);
    }
    if (cfg_.PressStageMs > 0) ms = static_cast<uint32_t>(cfg_.PressStageMs);
    if (ms > 0) prsStroke_.push_back({t, t + ms, p, to, n});
    t += ms;
    p = to;
  };
  // Program positions are in the press's position unit (0.001 mm).
  stage(1, flags & kPrgfApproach ? item(kAeps) : p, item(kAvcm), 0);
  stage(2, flags & kPrgfExplore ? item(kSeps) : p, item(kSvcm), 0);
  prsContact_ = p;
  prsEnd_ = mode == 2 || mode == 6 ? p + item(kPeps) : item(kPeps);
  prsLoad_ = std::max(item(kPrld), 0);
  stage(3, prsEnd_, item(kPvcm), 0);
  stage(4, p, 0, static_cast<uint32_t>(std::max<int>(low16(kPtim), 0)) * 100);
  // Depress back to where the load has fallen to DELD.
  const int32_t deld = std::clamp(item(kDeld), 0, prsLoad_);
  const int64_t span = int64_t(prsEnd_) - prsContact_;
  const int32_t back = prsLoad_ > 0 ? prsContact_ + static_cast<int32_t>(span * deld / prsLoad_) : prsContact_;
  stage(5, flags & kPrgfDepress ? back : p, item(kDvcm), 0);
  stage(6, flags & kPrgfReturn ? item(kPorg) : p, item(kRvcm), 0);
  stage(7, p, 0, static_cast<uint32_t>(std::max<int>(low16(kPrtm), 0)) * 100);
  prsLast_ = p;
  prsEndMs_ = t;
  prsPlanned_ = true;
}

int32_t CSimAxis::PressLoadAt(int stage, int32_t pos) const {
  if (stage == 1 || stage == 2) return 0;
  if (stage == 4) return prsLoad_;
  // The workpiece gives as far as the press went past where it met it.
  const int64_t span = int64_t(prsEnd_) - prsContact_;
  if (span == 0) return stage == 3 ? prsLoad_ : 0;
  const int64_t l = (int64_t(pos) - prsContact_) * prsLoad_ / span;
  return static_cast<int32_t>(std::clamp<int64_t>(l, 0, prsLoad_));
}

CSimAxis::SPressState CSimAxis::PressStateAt(uint32_t ms) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  SPressState s;
  if (prsPlanned_ && !Before(ms, prsStartMs_) && Before(ms, prsEndMs_)) {
    for (const SPressPiece& piece : prsStroke_) {
      if (!Before(ms, piece.T1)) continue;
      const int64_t len = int64_t(piece.T1 - piece.T0);
      s.Pos = piece.P0 + static_cast<int32_t>((int64_t(piece.P1) - piece.P0) * int64_t(ms - piece.T0) / len);
      s.Speed = static_cast<int32_t>((int64_t(piece.P1) - piece.P0) * 1000 / (len * PosScale()));
      s.Stage = piece.Stage;
      s.Load = PressLoadAt(piece.Stage, s.Pos);
      return s;
    }
  }
  if (prsRunning_ && !Before(ms, prsEndMs_)) {
    s.Pos = prsLast_;  // the end, before the run has been closed
  } else {
    s.Pos = static_cast<int32_t>(std::lround(prof_.Position(ms)));
    s.Speed = static_cast<int32_t>(std::lround(prof_.Speed(ms) / PosScale()));
  }
  s.Load = prsPlanned_ ? PressLoadAt(0, s.Pos) : 0;
  return s;
}

bool CSimAxis::PressSample(uint32_t ms, int item, int32_t* value) const {
  const SPressState st = PressStateAt(ms);
  const int64_t lead = ItemLong(kLeadR, kLeadI), epls = ItemLong(kEplsR, kEplsI), mspd = ItemLong(kMspdR, kMspdI);
  const int64_t sign = ItemLong(kOrgR, kOrgI) & 1u ? -1 : 1;
  switch (item) {
    case 1: case 2: case 11:  // pulses: revolutions of the lead (0.01 mm) times EPLS
      *value = lead > 0 ? static_cast<int32_t>(sign * st.Pos * epls / (lead * PosScale())) : 0;
      return true;
    case 3:  // r x LEAD / EPLS x 10 mm/s
      *value = lead > 0 ? static_cast<int32_t>(sign * st.Speed * epls / (lead * 1000)) : 0;
      return true;
    case 4: case 5:  // r x LEAD x MSPD / 245,760 / 100 mm/s
      *value = lead * mspd > 0 ? static_cast<int32_t>(sign * st.Speed * 245760 / (lead * mspd)) : 0;
      return true;
    case 8: *value = st.Load; return true;
    case 6: case 7: case 13: case 14: *value = st.Load / 10; return true;
    case 45: *value = st.Stage; return true;
    default: return false;
  }
}

double CSimAxis::SpeedNow(uint32_t now) const {
  return prsRunning_ ? PressStateAt(now).Speed : prof_.Speed(now) / PosScale();
}

int32_t CSimAxis::PressLoadNow(uint32_t now) const { return PressStateAt(now).Load; }

void CSimAxis::PressRunUpdate(uint32_t now) {
  if (prsHoming_ && !prof_.Moving(now)) {
    prsHoming_ = false;
    prsHomeDone_ = alarm_ == 0;
  }
  if (!prsRunning_) return;
  const SPressState st = PressStateAt(now);
  if (alarm_ != 0) {
    // Stopped where it is: the stroke ends here.
    prsRunning_ = false;
    pos_ = st.Pos;
    prof_.SetPosition(pos_);
    std::erase_if(prsStroke_, [now](const SPressPiece& piece) { return !Before(piece.T0, now); });
    if (!prsStroke_.empty() && Before(now, prsStroke_.back().T1)) {
      prsStroke_.back().T1 = now;
      prsStroke_.back().P1 = st.Pos;
    }
    prsLast_ = st.Pos;
    prsEndMs_ = now;
  } else if (!Before(now, prsEndMs_)) {
    prsRunning_ = false;
    pos_ = prsLast_;
    prof_.SetPosition(pos_);
    // Judgement: the peak load and the end position (or the distance
    // pressed) against the program's bands.
    const int32_t load = prsLoad_;
    const int32_t depth = ItemLong(19, kPrgf, prsPrg_) & kPrgfByDistance ? prsEnd_ - prsContact_ : prsEnd_;
    const bool loadOk = load >= static_cast<int32_t>(ItemLong(19, kJldl, prsPrg_)) &&
                        load <= static_cast<int32_t>(ItemLong(19, kJldm, prsPrg_));
    const bool posOk = depth >= static_cast<int32_t>(ItemLong(19, kJpsl, prsPrg_)) &&
                       depth <= static_cast<int32_t>(ItemLong(19, kJpsm, prsPrg_));
    const uint32_t ppjd = (loadOk && posOk ? 1u : 2u) | (posOk ? 4u : 8u) | (loadOk ? 16u : 32u);
    SetItemLong(13, kPpjd, 0, ppjd);
  } else {
    prsStage_ = st.Stage;
    pos_ = st.Pos;
  }
  SetItemLong(13, kFbfc, 0, static_cast<uint32_t>(PressLoadNow(now)));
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
