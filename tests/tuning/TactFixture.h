#pragma once
// A cycle-time plan over the built tuning library and its sample data: a
// linear axis (SL42-M, lead 10 mm unless told, stroke 400 mm) carrying 5 kg, and a host
// that records what the plan shows and answers its questions from a list.
#include <QStringList>

#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "tests/tuning/RavFixture.h"
#include "tunelib/RavRecords.h"
#include "tuning/tact/TactCalc.h"

namespace tavi::tact {

struct FakeTactHost : ITactHost {
  std::vector<std::pair<int, int>> selected;
  QStringList infos, asks;
  std::vector<std::pair<int, unsigned>> errors;
  std::deque<bool> answers;  // empty: Yes
  bool loadKnown = false, widthKnown = false;
  int32_t loadCtl = 0;
  uint32_t widthMin = 0;
  void SelectCell(int col, int row) override { selected.emplace_back(col, row); }
  void Info(const QString& text) override { infos << text; }
  bool Ask(const QString& text, bool) override {
    asks << text;
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowError(int code, unsigned flags) override { errors.emplace_back(code, flags); }
  bool ControllerLoadMax(int32_t* load) override { return loadKnown ? (*load = loadCtl, true) : false; }
  bool ControllerWidthPosMin(uint32_t* w) override { return widthKnown ? (*w = widthMin, true) : false; }
};

inline SDatTactTimeCalc TactDat(const RavEriZeviFnTbl& rav, double lead = 10.0) {
  SDatTactTimeCalc d;
  d.NoModel = 1, d.Lead = int32_t(std::lround(lead * 1000)), d.Stroke = 400, d.LoadCrrier = 5000;
  double visc = 0, dyn = 0, j = 0;
  rav.GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(1, lead, &visc);
  rav.GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(1, lead, &dyn);
  rav.CalcInrtiaEquivalntRavEriZevi(1, lead, d.LoadCrrier, d.Stroke, &j);
  d.CffcntFrctnViscs = int32_t(std::lround(visc * 1e9));
  d.TrqFrctnDynamic = int32_t(std::lround(dyn * 1e6));
  d.InrtiaTotal = int32_t(std::lround(j * 1e9));
  d.WidthPosDflt = 100;
  for (auto& g : d.GainSet) g = {30, 70, 100};
  d.ValSMotionInit = {70, 70, 70, 70, 0};
  return d;
}

// A tuning window's working record and values after its earlier pages:
// SL42-M, lead 10 mm, stroke 400 mm, 5 kg, the standard band's gains tuned
// for gain set 1; friction and inertia from the library.
struct STunedWindow {
  SDatRcrdAdjsted Rec{};
  int32_t Lead = 10000;
  double Bm = 0, Dm = 0, Jt = 0;
};
inline STunedWindow TunedWindow(const RavEriZeviFnTbl& rav) {
  STunedWindow t;
  SDatRcrdAdjsted& r = t.Rec;
  rav.GetDatRcrdAdjstedIntlizedRavEriZevi(&r);
  r.NoModel = 1;
  for (int32_t n = 0; n < rav.GetQntAtrDatLeadRavEriZevi(); ++n) {
    double lead = 0;
    if (rav.GetLeadFromNoAtrDatLeadRavEriZevi(n, &lead) == 0 && lead == 10.0) r.NoLead = uint16_t(n);
  }
  r.Stroke = 400;
  r.LoadCrrier = 5000;
  r.GainPosTuned = 45;
  r.GainFfTuned = 60;
  r.BandVelTuned = 40;
  r.RateAttnTuned = 80;
  r.NoGainSetTuned = 1;
  r.CodeMethod = -1;
  r.NoRule = -1;
  rav.GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(1, 10.0, &t.Bm);
  rav.GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(1, 10.0, &t.Dm);
  rav.CalcInrtiaEquivalntRavEriZevi(1, 10.0, r.LoadCrrier, r.Stroke, &t.Jt);
  return t;
}
// Puts it into a tuning window's wizard (or anything with the wizard's fields).
template <class Wizard>
void ApplyTunedWindow(Wizard& z, const STunedWindow& t) {
  z.DatRcrdAdjsted = t.Rec;
  z.Lead = t.Lead;
  z.CffcntFrctnViscs = t.Bm;
  z.TrqFrctnDynamic = t.Dm;
  z.InrtiaTotal = t.Jt;
}

// A row of ten texts (columns 1..10) written into pattern ptn.
inline void SetRow(CTactPlan& plan, int ptn, const QStringList& cells) {
  for (int c = 0; c < cells.size() && c < 10; ++c) plan.SetCell(c + 1, ptn + 1, cells[c]);
}

}  // namespace tavi::tact
