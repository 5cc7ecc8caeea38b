// The resonant mechanics of a register axis: its loop gains come from the
// gain registers PLG0, VLPG and VLPT, its reference from the motion
// profile; it is run up to the simulator clock before every request, so a
// new move takes effect from the moment it arrives.
#include <cmath>

#include "data/RegMap.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {
constexpr int kItemVel = 5, kItemTrq = 7;
constexpr int kItemPos = 2, kItemPlan = 3, kItemTrqCmd = 6;
constexpr int kVlpt = 7;  // region 8
constexpr int kSet1Plg = 77;  // region 8: the first item of gain set 1
struct It {
  int r, i;
};
constexpr It kLead{6, 2}, kMspd{3, 25}, kEpls{8, 11};
}  // namespace

void CSimAxis::SetPlant(const SPlantConfig& cfg) {
  std::lock_guard<std::recursive_mutex> g(m_);
  cfg_.Plant = cfg;
  plant_.Configure(cfg);
  if (plant_.On()) KeepSpeedScale();
}

void CSimAxis::KeepSpeedScale() {
  // The velocity's scale needs a top speed; any serves, the recorded
  // velocity is scaled by it.
  if (ItemLong(kMspd.r, kMspd.i) == 0) SetItemLong(kMspd.r, kMspd.i, 0, kSpeedScaleMspd);
}

SPlantConfig CSimAxis::PlantConfig() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return plant_.Config();
}

double CSimAxis::PlantPeakHz() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return plant_.PeakHz();
}

void CSimAxis::RunPlant(uint32_t ms) {
  if (!plant_.On()) return;
  SPlantGains gains;
  if (plantGainSet_ == 0) {
    gains.Plg0 = ItemLong(mi::PLG0.Area, mi::PLG0.Item);
    gains.Vlpg = ItemLong(mi::VLPG.Area, mi::VLPG.Item);
    gains.Vlpt = ItemLong(mi::VLPG.Area, kVlpt);
    gains.Fsg = ItemLong(mi::PLFG.Area, mi::PLFG.Item);
  } else {
    // Sets 1..3: six items each from (8,77): PLG, FSG, VLPG, VLPT, ...
    const int base = kSet1Plg + 6 * (plantGainSet_ - 1);
    gains.Plg0 = ItemLong(8, base);
    gains.Vlpg = ItemLong(8, base + 2);
    gains.Vlpt = ItemLong(8, base + 3);
    gains.Fsg = ItemLong(8, base + 1);
  }
  plant_.SetGains(gains);
  plant_.RunTo(ms, prof_);
}

void CSimAxis::PlantDirectMove(uint32_t now, int16_t ctlf, double from, double target, int32_t inp) {
  std::lock_guard<std::recursive_mutex> g(m_);
  RunPlant(now);
  plantGainSet_ = (ctlf >> 4) & 3;
  const bool forward = target > from;
  // The move's entry carries the time of its order, as the motion log does.
  plant_.WatchBand(forward ? target - inp : target + inp, forward, now);
}

int CSimAxis::PlantGainSet() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return plantGainSet_;
}

std::vector<CSimPlant::SBandEntry> CSimAxis::PlantBandLog() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return plant_.BandLog();
}

void CSimAxis::BeforeRequest() { RunPlant(SimNowMs()); }

bool CSimAxis::PlantSample(uint32_t ms, int item, int32_t* value) {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (plant_.On() && (item == kItemPos || item == kItemPlan)) {
    RunPlant(ms);
    int32_t pos = 0, plan = 0;
    if (!plant_.SampleMotion(ms, &pos, &plan)) return false;
    // Pulses (and pulses per ms) of the encoder over the lead.
    const int64_t epls = ItemLong(kEpls.r, kEpls.i), lead = ItemLong(kLead.r, kLead.i);
    if (epls <= 0 || lead <= 0) return false;
    *value = item == kItemPos ? static_cast<int32_t>(int64_t(pos) * epls / lead)
                              : static_cast<int32_t>(std::llround(double(plan) * double(epls) / double(lead) / 1000));
    return true;
  }
  if (item == kItemTrqCmd) item = kItemTrq;
  if (!plant_.On() || (item != kItemVel && item != kItemTrq)) return false;
  RunPlant(ms);
  int32_t vel = 0, trq = 0;
  if (!plant_.Sample(ms, &vel, &trq)) return false;
  if (item == kItemTrq) {
    *value = trq;
    return true;
  }
  // The recorder's velocity is a share of the top speed: the program shows
  // raw x LEAD x MSPD / 245,760 / 100 mm/s.
  const int64_t scale = int64_t(ItemLong(kLead.r, kLead.i)) * int64_t(ItemLong(kMspd.r, kMspd.i));
  *value = scale > 0 ? static_cast<int32_t>(int64_t(vel) * 245760 / scale) : vel;
  return true;
}

}  // namespace tavi::sim
