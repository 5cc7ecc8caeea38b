#pragma once
// The record the tuning window hands the cycle-time calculator, built from
// the window's working record and values (no widgets): the friction and
// inertia scaled to the record's integers, the bands and the attenuation
// rate from the tuned values or the library, the tuning method's code, the
// default positioning width and the four gain sets.
#include <array>
#include <cstdint>

#include "tunelib/RavEriZeviTbl.h"
#include "tunelib/RavRecords.h"
#include "tuning/tact/TactCalc.h"

namespace tavi::tact {

struct STactRecordIn {
  SDatRcrdAdjsted Rec{};  // the working record
  int32_t Lead = 0;       // 0.001 mm (0.001 for a gear ratio)
  int32_t Attitude = 0;
  double InrtiaTotal = 0, TrqFrctnDynamic = 0, CffcntFrctnViscs = 0;  // kg m², N m, N m s
  int NoRuleSmplTune = -1;
  int KindMotor = 0, VariantDrv = 3;
  bool CapTuningMethod = false;
  // Online: the controller's positioning band INP (7,8) and the 25 values
  // the window saved at opening (gain sets 0..3, six each: servo gain No.,
  // feed-forward gain, velocity loop P gain, ...).
  bool Online = false;
  int32_t Inp = 0;
  std::array<int32_t, 25> ParaInitVal{};
  std::array<int32_t, 5> ValSMotionInit{};
};

// Tool error of a failing library call while the record is filled.
constexpr int kErrTactOpen = 52;

// 0, or kErrTactOpen (*out unchanged).
int TactRecordOfWindow(const RavEriZeviFnTbl& rav, const STactRecordIn& in, SDatTactTimeCalc* out);

}  // namespace tavi::tact
