// The resonant mechanics of a register axis: its loop gains come from the
// gain registers of the gain set the last direct move chose, its reference
// from the motion profile; it is run up to the simulator clock before every
// request (once the recorder has kept what it recorded since the last one),
// so a new move takes effect from the moment it arrives. The
// controller watches the deviation against ECNT (when it has one, as the
// tuning tool writes it with the gains): a motor that runs away from its
// reference raises the deviation overflow alarm, switches the servo off and
// stands where it was stopped, within the stroke.
#include <algorithm>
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
constexpr It kLead{6, 2}, kMspd{3, 25}, kEpls{8, 11}, kEcnt{8, 22}, kLimm{6, 0}, kLiml{6, 1};
constexpr int kAlmDevOverflow = 0x0D8;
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
  if (!plant_.On()) {
    track_.RunTo(ms, prof_);
    return;
  }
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
  gains.Lead = ItemLong(kLead.r, kLead.i);
  plant_.SetGains(gains);
  // ECNT pulses of the encoder over the lead, in 0.01 mm.
  const uint32_t ecnt = ItemLong(kEcnt.r, kEcnt.i), epls = ItemLong(kEpls.r, kEpls.i);
  plant_.SetDeviationLimit(cfg_.Plant.OwnUnits || ecnt == 0 || epls == 0
                               ? 0.0
                               : double(ecnt) * double(gains.Lead) / double(epls));
  plant_.RunTo(ms, prof_);
  double at = 0;  // 0.01 mm
  if (!plant_.Overflowed(&at)) return;
  const double lo = static_cast<int32_t>(ItemLong(kLiml.r, kLiml.i));
  const double hi = static_cast<int32_t>(ItemLong(kLimm.r, kLimm.i));
  if (home_ && lo < hi) at = std::clamp(at, lo, hi);
  prof_.SetPosition(at * PosScale());
  pos_ = static_cast<int32_t>(std::lround(at * PosScale()));
  servo_ = false;
  homing_ = false;
  plant_.Rest(at);
  SetAlarm(kAlmDevOverflow);
  plant_.RunTo(ms, prof_);
}

void CSimAxis::PlantDirectMove(uint32_t now, int16_t ctlf, double from, double target, int32_t inp) {
  std::lock_guard<std::recursive_mutex> g(m_);
  RunPlant(now);
  plantGainSet_ = (ctlf >> 4) & 3;
  const bool forward = target > from;
  // The move's entry carries the time of its order, as the motion log does.
  plant_.WatchBand((forward ? target - inp : target + inp) / PosScale(), forward, now);
}

int CSimAxis::PlantGainSet() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return plantGainSet_;
}

std::vector<CSimPlant::SBandEntry> CSimAxis::PlantBandLog() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return plant_.BandLog();
}

void CSimAxis::BeforeRequest() {
  recorder_.CatchUp(*this);
  RunPlant(SimNowMs());
}

namespace {
// Pulses of the encoder (and pulses per ms) over the lead.
int32_t Pulses(int64_t pos, int64_t epls, int64_t lead) { return static_cast<int32_t>(pos * epls / lead); }
int32_t PulsesPerMs(double vel, int64_t epls, int64_t lead) {
  return static_cast<int32_t>(std::llround(vel * double(epls) / double(lead) / 1000));
}
// The recorder's velocity is a share of the top speed: the program shows
// raw x LEAD x MSPD / 245,760 / 100 mm/s (scale: LEAD x MSPD).
int32_t VelShare(int64_t vel, int64_t scale) { return static_cast<int32_t>(vel * 245760 / scale); }
}  // namespace

bool CSimAxis::TrackSample(uint32_t ms, int item, int32_t* value) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const bool motionItem = (item >= 1 && item <= 5) || item == 11;
  if (plant_.On() || !motionItem) return false;
  RunPlant(ms);
  int32_t pos = 0, vel = 0;
  if (!track_.Sample(ms, &pos, &vel)) return false;
  // The track counts in the position unit, LEAD in 0.01 mm.
  const int64_t epls = ItemLong(kEpls.r, kEpls.i), lead = ItemLong(kLead.r, kLead.i) * PosScale();
  const int64_t scale = lead * int64_t(ItemLong(kMspd.r, kMspd.i));
  if (epls <= 0 || lead <= 0 || scale <= 0) return false;
  if (item == 3)
    *value = PulsesPerMs(vel, epls, lead);
  else if (item == 4 || item == 5)
    *value = VelShare(vel, scale);
  else
    *value = Pulses(pos, epls, lead);
  return true;
}

bool CSimAxis::PlantSample(uint32_t ms, int item, int32_t* value) {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (plant_.On() && (item == kItemPos || item == kItemPlan)) {
    RunPlant(ms);
    int32_t pos = 0, plan = 0;
    if (!plant_.SampleMotion(ms, &pos, &plan)) return false;
    const int64_t epls = ItemLong(kEpls.r, kEpls.i), lead = ItemLong(kLead.r, kLead.i);
    if (epls <= 0 || lead <= 0) return false;
    // The position in 0.001 mm, LEAD in 0.01 mm.
    *value = item == kItemPos ? Pulses(pos, epls, lead * 10) : PulsesPerMs(plan, epls, lead);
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
  const int64_t scale = int64_t(ItemLong(kLead.r, kLead.i)) * int64_t(ItemLong(kMspd.r, kMspd.i));
  *value = scale > 0 ? VelShare(vel, scale) : vel;
  return true;
}

}  // namespace tavi::sim
