#pragma once
// What Next does on the model, carrier-load and tuning-method pages, over
// the tuning library's entry table and without widgets: each step takes the
// page's texts and the window's values, and gives back either the first
// refusal (a tool error code) or the values the window takes over. The
// window applies a result only when its code is 0, so a refusal changes
// nothing.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tunelib/RavEriZeviTbl.h"
#include "tunelib/RavRecords.h"

namespace tavi::wiz {

// The actuator and the values the later pages work with.
struct SModelOut {
  int Code = 0;
  SDatRcrdAdjsted Rec{};       // working record
  SDatRcrdAdjsted Org{};       // the record as loaded; for a new model the library's initialised one
  int32_t NoRcrd = -1;         // record No. in the library's list, -1 new
  int32_t Lead = 0;            // 0.001 mm (0.001 for a gear ratio)
  int32_t TypeMotion = 0;      // 0 linear, 1 rotary
  double CffcntFrctnViscs = 0;
  double TrqFrctnDynamic = 0;
  double InrtiaTotal = 0;      // identified values of a record, else 0
  bool Ident = false;          // the record holds identification values
  int32_t LoadMax = 0;         // GetMaxMassCrrier, in the load unit
  int NoGainSet = 0;
};

// The library's lead argument of a window lead (0.001 mm or 0.001).
inline double LeadLib(int32_t lead) { return lead / 1000.0; }

// Next on page 0, new model. gainsSet0: online, the six values of gain set
// 0 read when the window opened (servo gain No., feed-forward, velocity P,
// velocity I, torque filter, current band No.).
struct SModelNewIn {
  QString Model, Stroke, Lead;
  int16_t KindDat = 0;
  int32_t Attitude = 0;
  std::optional<std::array<int32_t, 6>> GainsSet0;
};
SModelOut NextModelNew(const RavEriZeviFnTbl& fn, const SModelNewIn& in);

// Next on page 0, stored record: the candidates' record Nos. and the text
// of the number field (1-based candidate).
SModelOut NextModelRcrd(const RavEriZeviFnTbl& fn, const std::vector<int>& cands, const QString& numText,
                        int32_t attitude);

// The model's motion type: 0 with *type set, 17 when the library fails,
// 27 for a type that is neither linear nor rotary.
int TypeMotionOf(const RavEriZeviFnTbl& fn, int noModel, int32_t* type);

// Next on page 1.
struct SLoadIn {
  bool Typed = true;
  QString Load;                // typed load
  QString Jt, Bm, Dm;          // identification panels
  int NoModel = 0;
  int32_t Lead = 0;            // 0.001 mm
  int32_t Stroke = 0;
  int32_t Attitude = 0;
  int32_t KindMotor = 0;
  int32_t TypeMotion = 0;
};
struct SLoadOut {
  int Code = 0;
  int32_t LoadCrrier = 0;
  double InrtiaTotal = 0, CffcntFrctnViscs = 0, TrqFrctnDynamic = 0;
  // Identified: the values the record keeps (1e-9 kgm², 1e-9 Nms, 1e-6 Nm).
  int32_t InrtiaIdent = 0, ViscsIdent = 0, TrqFrctnIdent = 0;
};
SLoadOut NextLoad(const RavEriZeviFnTbl& fn, const SLoadIn& in);

// The adjusters of manual tuning as CalcGainTuned reads them.
struct SManualAdj {
  double GainPos = 0, BandVel = 0, GainFf = 0, FreqBreakPI = 0, BandFilterTrq = 0, BandCrrnt = 0;
};

// Tuned gains: method 0 standard band, 1 simple tuning (Rule 0..3), 2
// manual. Writes the record's tuned gains and identification values;
// returns 0 or 30 (the record then holds what was computed before the
// failure).
struct SGainIn {
  int Method = 0;
  int NoModel = 0;
  int32_t Lead = 0;            // 0.001 mm
  int32_t Stroke = 0;
  double InrtiaTotal = 0, CffcntFrctnViscs = 0, TrqFrctnDynamic = 0;
  int Rule = -1;
  bool Typed = true;           // the load was typed (no identification values)
  bool ViscsManual = false;    // manual tuning takes viscous friction into account
  bool FilterOff = false;      // manual tuning with the torque filter disabled
  SManualAdj Adj;
};
struct STuned {
  int16_t VelLoopP = 0;
  int32_t VelLoopI = 0;
  int32_t TimeIntgrl = 0;
};
// Maxima of the tuned gains.
inline constexpr int32_t kMaxGainPos = 160, kMaxGainFf = 100, kMaxVelLoopP = 27661, kMaxVelLoopI = 217270,
                         kMaxFilterTrq = 2500, kMaxNoBandCrrnt = 4;
int CalcGainTuned(const RavEriZeviFnTbl& fn, const SGainIn& in, SDatRcrdAdjsted* rec, STuned* out);

}  // namespace tavi::wiz
