/*
 * Turns tuned gains and the window's actuator into parallel address and value lists for a
 * controller write, and formats or checks values for the test run. BuildListXfer compares the
 * controller's setting words with the window's, and that one result decides whether the old
 * gain-set flags and loads survive. BuildRestoreList makes a list of the same shape from saved and
 * present values. Nothing here writes to the controller or keeps state: the caller sends the list.
 */
#include "tuning/xfer/GainXfer.h"

#include <algorithm>
#include <cmath>

#include "tuning/window/RavTexts.h"

namespace tavi::xfer {

namespace {

constexpr int kCapDash = 183;
constexpr int kConfRestoreMonit = 7;
constexpr int kConfRestoreSMotion = 27;
constexpr uint32_t kBitsGainSet = 0xFu << 16;
constexpr uint32_t kBitVertical = 1u << 20, kBitCustom = 1u << 21;

// The items written beside the gains.
constexpr int kRegionAct = 6, kItemStn1 = 14, kItemStn2 = 15, kItemCld0 = 16;
constexpr int kItemMaxV = 3, kItemMaxA = 4, kItemMaxD = 5;
constexpr int kRegionDrv = 8, kItemEcnt = 22;

// The ranges of the six gains on the test-run page.
constexpr std::array<std::array<int32_t, 2>, 6> kGainRange{
    {{0, 31}, {0, 100}, {1, 27661}, {1, 217270}, {0, 2500}, {0, 4}}};

// Ranges are matched to v by position, so v must follow the field order of SGainXfer. One value
// out of range, such as 32 for the first gain, returns err and leaves *out as it was.
int GainTexts(const std::array<int32_t, 6>& v, int err, std::array<QString, 6>* out) {
  std::array<QString, 6> t;
  for (size_t k = 0; k < 6; ++k) {
    if (v[k] < kGainRange[k][0] || v[k] > kGainRange[k][1]) return err;
    t[k] = QString::number(v[k]);
  }
  *out = t;
  return 0;
}

}  // namespace

bool IsActuatorSetChanged(uint32_t stn1, uint32_t stn2, const SActXfer& a) {
  // The stroke in word 2 is not compared, so a new stroke alone keeps the gain-set flags and the
  // loads.
  return uint16_t(stn1) != a.NoModel || uint16_t(stn1 >> 16) != a.NoLead || bool(stn2 & kBitVertical) != a.Vertical ||
         bool(stn2 & kBitCustom) != a.Custom;
}

uint32_t ActWord1(const SActXfer& a) { return uint32_t(a.NoModel) | uint32_t(a.NoLead) << 16; }

uint32_t ActWord2(const SActXfer& a, uint32_t stn2, bool changed, int set) {
  // Example: stn2 0x00010064, set 2, stroke 100, neither vertical nor custom. Unchanged, the old
  // flag 0x10000 joins 0x40000 and the word is 0x00050064; changed, the old flag is dropped and it
  // is 0x00040064.
  uint32_t sets = changed ? 0 : stn2 & kBitsGainSet;
  if (set >= 0 && set < 4) sets |= 1u << (16 + set);
  // Bits above the custom flag are the controller's; they stay.
  const uint32_t keep = stn2 & ~(0xFFFFu | kBitsGainSet | kBitVertical | kBitCustom);
  return keep | a.Stroke | sets | (a.Vertical ? kBitVertical : 0) | (a.Custom ? kBitCustom : 0);
}

std::array<int32_t, 4> LoadWordsXfer(const std::array<int32_t, 4>& cntlr, bool changed, int set, int32_t load) {
  std::array<int32_t, 4> w = cntlr;
  if (changed) w.fill(-1);
  if (set >= 0 && set < 4) w[size_t(set)] = load;
  return w;
}

int BuildListXfer(EXferKind kind, int set, int variantDrv, const SGainXfer& g, const SActXfer& a,
                  const SCntlrActXfer& c, const SLimitsXfer& lim, const ItemAddrFn& addr, SParaList* out) {
  SParaList l;
  bool ok = true;
  auto put = [&](int region, int item, int32_t v) {
    // An address of 0 is still pushed but clears ok for good, so the whole list is refused at the
    // end and *out is never partly filled.
    const uint16_t ad = addr(region, item);
    ok = ok && ad != 0;
    l.Addr.push_back(ad);
    l.Val.push_back(v);
  };
  const bool gains = kind != EXferKind::kActOnly;
  if (gains && (set < 0 || set > 3)) return kErrXfer;
  const bool changed = IsActuatorSetChanged(c.Stn1, c.Stn2, a);
  if (gains) {
    const int32_t v[6] = {g.NoGainSrv, g.GainFf, g.VelLoopP, g.VelLoopI, g.FilterTrq, g.NoBandCrrnt};
    for (int k = 0; k < 6; ++k) {
      const auto [region, item] = tune::ParaInitItem(variantDrv, set * 6 + k);
      put(region, item, v[k]);
    }
  }
  // WrtGainToCntlr reads these values back by position: after the six gains, the loads are at
  // 6..9, word 2 at 10 and word 1 at 11. A change of order must be made in both places.
  if (kind == EXferKind::kGainsAndAct) {
    const std::array<int32_t, 4> loads = LoadWordsXfer(c.Load, changed, set, a.LoadCrrier);
    for (int i = 0; i < 4; ++i) put(kRegionAct, kItemCld0 + i, loads[size_t(i)]);
    put(kRegionAct, kItemStn2, int32_t(ActWord2(a, c.Stn2, changed, set)));
    put(kRegionAct, kItemStn1, int32_t(ActWord1(a)));
  }
  if (gains) {
    put(kRegionAct, kItemMaxV, lim.MaxV);
    put(kRegionAct, kItemMaxA, lim.MaxA);
    put(kRegionAct, kItemMaxD, lim.MaxD);
    put(kRegionDrv, kItemEcnt, lim.Ecnt);
  } else {
    // Here the words sit at 0 and 1 and the loads at 2..5. The -1 adds no gain-set flag and no
    // load, so an unchanged setting sends the old ones back.
    put(kRegionAct, kItemStn2, int32_t(ActWord2(a, c.Stn2, changed, -1)));
    put(kRegionAct, kItemStn1, int32_t(ActWord1(a)));
    const std::array<int32_t, 4> loads = LoadWordsXfer(c.Load, changed, -1, 0);
    for (int i = 0; i < 4; ++i) put(kRegionAct, kItemCld0 + i, loads[size_t(i)]);
  }
  if (!ok) return kErrXfer;
  *out = std::move(l);
  return 0;
}

int32_t MinGainPosXfer(int32_t gainPosTuned, int set, int qntGainSet, const std::array<int32_t, 4>& noGainSrvSets) {
  int32_t m = gainPosTuned;
  // The set being overwritten is skipped, as its old number is about to go. Example: tuned 40, set
  // 1, four sets with numbers 3, 9, 6 and 15 give 20, 35 and 80 for the others, so the result is
  // 20.
  for (int s = 0; s < std::clamp(qntGainSet, 1, 4); ++s)
    if (s != set) m = std::min(m, noGainSrvSets[size_t(s)] * 5 + 5);
  return m;
}

SParaList BuildRestoreList(const SRestoreIn& in, const std::function<bool(int)>& ask) {
  SParaList l;
  bool restore = false, restoreFmnt = false;
  int32_t fmnt = in.FmntNow;
  if (in.HasFmnt && in.FmntNow != in.FmntInit && ask(kConfRestoreMonit)) {
    fmnt = in.FmntInit;
    restore = restoreFmnt = true;
  }
  std::array<int32_t, 5> sm = in.SMotionInit;
  const int sets = in.QntGainSet >= 4 ? 4 : 1;
  // The first difference, in a set's own gain or in the shared value at index 4, asks once for all
  // sets; the break keeps the question from coming again.
  for (int s = 0; s < sets; ++s) {
    if (in.SMotionNow[size_t(s)] == in.SMotionInit[size_t(s)] && in.SMotionNow[4] == in.SMotionInit[4]) continue;
    // On No, a list that still goes out for FMNT must carry the present values, or it would undo
    // what the user chose to keep.
    if (ask(kConfRestoreSMotion)) restore = true;
    else if (restoreFmnt) sm = in.SMotionNow;  // written back as they are
    break;
  }
  if (!restore) return l;
  if (in.HasFmnt) {
    l.Addr.push_back(in.AddrFmnt);
    l.Val.push_back(fmnt);
  }
  for (int s = 0; s < sets; ++s) {
    l.Addr.push_back(in.AddrSMotion[size_t(s)]);
    l.Val.push_back(sm[size_t(s)]);
  }
  l.Addr.push_back(in.AddrSMotion[4]);
  l.Val.push_back(sm[4]);
  return l;
}

int GainTextsCntlr(const tune::SParaInit& init, int set, const RegLongFn& regLong, std::array<QString, 6>* out) {
  if (set < 0 || set > 3) return kErrDspTestRun;
  std::array<int32_t, 6> v{};
  for (size_t k = 0; k < 6; ++k) {
    const uint16_t a = init.Addr[size_t(set) * 6 + k];
    if (a == 0) return kErrDspTestRun;
    v[k] = regLong(a);
  }
  return GainTexts(v, kErrDspTestRun, out);
}

int GainTextsTuned(const SGainXfer& g, std::array<QString, 6>* out) {
  return GainTexts({g.NoGainSrv, g.GainFf, g.VelLoopP, g.VelLoopI, g.FilterTrq, g.NoBandCrrnt}, kErrDspTuned, out);
}

QString NoGainSetText(int set) { return set >= 0 && set <= 3 ? QString::number(set) : RavCaption(kCapDash); }

int ChkPtnTestRun(const SPtnChkIn& in) {
  if (in.Epls <= 0 || in.RatioGear <= 0 || in.VelTri < 0 || in.Lead <= 0) return kErrData;
  const double ratio = in.RatioGear * 0.001;
  const double perRev = in.Rotary ? 360.0 / ratio * 1000.0 : in.Lead / ratio;
  // Example, not rotary: Epls 1024, Lead 10000 and RatioGear 1000 make one revolution 10000, so a
  // Distnc of 50000 is 5120 pulses. velLow is 9765.625 rounded up to 9766, and a velocity of
  // exactly 9766 is still refused.
  const double pulses = std::trunc(double(in.Distnc) / perRev * in.Epls);
  const double velLow = std::ceil(1.0 / in.Epls * 1000.0 * in.Lead);
  if (velLow >= double(std::min(in.Vel, in.VelTri))) return kErrVelLow;
  double minPulses = 0;
  switch (in.VariantDrv) {
    case 0: minPulses = std::ceil(in.Epls / 327.0); break;
    case 1:
    case 3: minPulses = std::max(3.0, std::ceil(in.Epls / 327.0)); break;
    case 2: minPulses = std::ceil(in.Epls / 266.0); break;
    default: minPulses = in.Epls; break;
  }
  return minPulses >= pulses ? kErrDistShort : 0;
}

}  // namespace tavi::xfer
