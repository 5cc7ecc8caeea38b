// The resonant mechanics of a register axis: its loop gains come from the
// gain registers PLG0, VLPG and VLPT, its reference from the motion
// profile; it is run up to the simulator clock before every request, so a
// new move takes effect from the moment it arrives.
#include "data/RegMap.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {
constexpr int kItemVel = 5, kItemTrq = 7;
constexpr int kVlpt = 7;  // region 8
struct It {
  int r, i;
};
constexpr It kLead{6, 2}, kMspd{3, 25};
constexpr uint32_t kPlantMspd = 1000;
}  // namespace

void CSimAxis::SetPlant(const SPlantConfig& cfg) {
  std::lock_guard<std::recursive_mutex> g(m_);
  cfg_.Plant = cfg;
  plant_.Configure(cfg);
  // The velocity's scale needs a top speed.
  if (plant_.On() && ItemLong(kMspd.r, kMspd.i) == 0) SetItemLong(kMspd.r, kMspd.i, 0, kPlantMspd);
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
  gains.Plg0 = ItemLong(mi::PLG0.Area, mi::PLG0.Item);
  gains.Vlpg = ItemLong(mi::VLPG.Area, mi::VLPG.Item);
  gains.Vlpt = ItemLong(mi::VLPG.Area, kVlpt);
  plant_.SetGains(gains);
  plant_.RunTo(ms, prof_);
}

void CSimAxis::BeforeRequest() { RunPlant(SimNowMs()); }

bool CSimAxis::PlantSample(uint32_t ms, int item, int32_t* value) {
  std::lock_guard<std::recursive_mutex> g(m_);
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
