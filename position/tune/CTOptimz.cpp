/*
 * Works out speed, acceleration and deceleration for one grid row, or judges the overshoot risk of
 * the values already in it. Both paths need the library table and a setting whose derived fields
 * are filled, and both get the run's distance through AskDistance. The row's gain cell picks the
 * pattern, which selects the load and the gains passed to the library. Questions and messages go
 * through ui, and each failed step ends the work with its own message. A fill writes the row only
 * after its last check.
 */
#include "position/tune/CTOptimz.h"

#include <algorithm>
#include <cmath>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/TuneItems.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

namespace {

constexpr unsigned kInfo = kMbOk | kMbIconInformation;
constexpr unsigned kWarn = kMbOk | kMbIconWarning;

// Empty, unreadable or out-of-range text falls back to pattern 0, so "7" gives 0.
int PatternOf(const QString& gain) {
  int32_t p = 0;
  if (DecToInt(gain, &p) != 0 || p < 0 || p > 3) return 0;
  return p;
}

int Vertical(const SDatActuator& a) { return (a.Flags & kActFlagVertical) ? 1 : 0; }

// The distance of the run (0.001 mm) through the distance dialog; 0 when
// cancelled (*cancel) or when it comes to nothing. The incremental row's
// distance is prefilled in the dialog's own units.
bool AskDistance(const SCTEnv& env, const SCTRow& row, int incremental, int32_t prefill, ICTOptimzUi& ui,
                 int32_t* distance) {
  int16_t kind = int16_t(incremental ? 1 : 0), start = -1, end = int16_t(row.No);
  // The prefill is in hundredths; a dialog with three decimals counts in thousandths, so 1234
  // becomes 12340. The negative "no distance" mark is passed on unscaled.
  int32_t d = prefill >= 0 && env.PosDecimals == 3 ? prefill * 10 : prefill;
  if (!ui.SetRng(env.PosDecimals, &kind, &d, &start, &end)) return false;
  // The kind is read again after the dialog, since the user may have switched it there.
  if (kind == 0) {
    *distance = env.PosOfRow ? GetDistncPntCells(env.PosOfRow(start), env.PosOfRow(end)) : 0;
  } else {
    *distance = d;
  }
  // True with a distance of 0 is possible, and the callers answer it with their own message; a
  // cancel returns false and stays silent.
  return true;
}

// A map item's 32-bit value as a limit: none when the controller lacks it.
int32_t Limit(int axis, MapItemRef it, int32_t v) {
  if (!HasMapItem(axis, it)) return v;
  return std::min(v, MapItemLong(axis, it));
}

}  // namespace

bool FillRowCTOptimz(const SDatActuator& act, const SCTEnv& env, int16_t* method, SCTRow* row, ICTOptimzUi& ui) {
  const RavEriZeviFnTbl* fn = SmplTuneLib().fn;
  if (!fn) return false;
  const int p = PatternOf(row->Gain);
  if (env.ComboPattern < 0 || env.ComboPattern > 3 || act.Load[size_t(env.ComboPattern)] < 0) {
    ui.Msg(MsgTextAbs(1984), kInfo);
    return false;
  }
  const int s = IsTextOne(row->Mode) ? 1 : 0;
  if (!ui.SlctMethod(method)) return false;
  const int axis = env.Axis, kind = GetDrvKindAxis(axis);
  int32_t vel = 0, acc = 0;
  // Method 1 looks for the shortest run over a distance; otherwise the row's own speed is kept and
  // the acceleration is fitted to it.
  if (*method == 1) {
    int incremental = 0;
    int32_t prefill = -1, distance = 0;
    if (GetDistncIncCell(row->Pos, row->Inc, &incremental, &prefill) != 0) {
      ui.Msg(MsgTextAbs(1972), kWarn);
      return false;
    }
    if (!AskDistance(env, *row, incremental, prefill, ui, &distance)) return false;
    if (distance <= 0) {
      ui.Msg(MsgTextAbs(1980), kInfo);
      return false;
    }
    int16_t a16 = 0;
    if (fn->GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(
            act.NoModel, act.Lead, act.Stroke, act.Load[size_t(p)], act.Viscs, act.FrctnDyn, Vertical(act), kind,
            distance, act.Scrv, GetGainSetPosFf(axis, p), s, &a16, &vel) != 0) {
      ui.Msg(MsgTextAbs(1972), kWarn);
      return false;
    }
    // The library returns a 16-bit acceleration, widened here for the steps shared by both
    // methods.
    acc = a16;
    if (s == 1) {
      int32_t trapezoid = 0;
      if (fn->ChkPtnRun_DrvTrapzoidCoercion(distance, vel, acc, acc, &trapezoid) != 0) {
        ui.Msg(MsgTextAbs(1972), kWarn);
        return false;
      }
      // Only a notice: the row is still filled, whereas JudgeRiskOvershoot stops at the same
      // answer.
      if (trapezoid == 1) ui.Msg(MsgTextAbs(1983), kInfo);
    }
  } else {
    int32_t velMax = 0;
    vel = TextToIntX1000(row->Vel);
    if (fn->GetMaxVelCrrspndLoadCrrier_RavEriZevi(act.NoModel, act.Lead, act.Load[size_t(p)], Vertical(act),
                                                  &velMax) != 0) {
      ui.Msg(MsgTextAbs(1971), kWarn);
      return false;
    }
    // The speed is cut before the acceleration is asked for, because that limit depends on the
    // speed.
    vel = std::min(vel, velMax);
    if (GetMaxAccSMotion(act, axis, vel, p, s, &acc) != 0) {
      ui.Msg(MsgTextAbs(1971), kWarn);
      return false;
    }
  }
  // The controller's limits (speed in its 0.01 units).
  const int32_t speed = Limit(axis, mi::MAXV, vel / 10);
  // The deceleration has to be taken before acc is cut, or MAXA would limit it too. With acc 50,
  // MAXA 30 and MAXD 40 the row gets 30 and 40.
  const int32_t dcl = Limit(axis, mi::MAXD, acc);
  acc = Limit(axis, mi::MAXA, acc);
  IntDecToText(speed, env.VelDecimals, u'.', &row->Vel);
  IntDecToText(acc, env.AccDecimals, u'.', &row->Acc);
  IntDecToText(dcl, env.AccDecimals, u'.', &row->Dcl);
  return true;
}

// Variants 0 and 1 share one gain item, variant 2 has its own, and variant 3 has one per pattern.
// On an axis without four gain sets, variant 3 uses the first item for every pattern.
int32_t GainWordOvershoot(int axis, int pattern) {
  const int variant = GetVariantDrvTune(axis, GetDrvKindAxis(axis));
  MapItemRef it{};
  if (variant == 0 || variant == 1) {
    it = mi::GSPC;
  } else if (variant == 2) {
    it = mi::BUPC;
  } else {
    static const MapItemRef vlg[] = {mi::VLPG, mi::VLG1, mi::VLG2, mi::VLG3};
    const int g = GetQntGainSetAxis(axis) == 4 ? pattern : 0;
    if (g < 0 || g > 3) return 0;
    it = vlg[g];
  }
  return int32_t(uint16_t(MapItemLong(axis, it)));
}

void JudgeRiskOvershoot(const SDatActuator& act, const SCTEnv& env, const SCTRow& row, ICTOptimzUi& ui) {
  const RavEriZeviFnTbl* fn = SmplTuneLib().fn;
  if (!fn) return;
  // Speed is in thousandths, the two others in hundredths. Empty and unreadable cells come back as
  // 0, so the test below catches them as well.
  const int32_t v = TextToIntX1000(row.Vel), a = TextToIntX100(row.Acc), d = TextToIntX100(row.Dcl);
  if (v == 0 || a == 0 || d == 0) {
    ui.Msg(MsgTextAbs(1979), kInfo);
    return;
  }
  int incremental = 0;
  int32_t prefill = -1, distance = 0;
  if (GetDistncIncCell(row.Pos, row.Inc, &incremental, &prefill) != 0) {
    ui.Msg(MsgTextAbs(1976), kWarn);
    return;
  }
  // Only an empty gain cell takes the combo's pattern, clamped to 0..3; unreadable text gives
  // pattern 0.
  const int p = row.Gain.isEmpty() ? std::clamp(env.ComboPattern, 0, 3) : PatternOf(row.Gain);
  if (act.Load[size_t(p)] < 0) {
    ui.Msg(MsgTextAbs(1984), kInfo);
    return;
  }
  int32_t velMax = 0;
  if (fn->GetMaxVelCrrspndLoadCrrier_RavEriZevi(act.NoModel, act.Lead, act.Load[size_t(p)], Vertical(act),
                                                &velMax) != 0) {
    ui.Msg(MsgTextAbs(1976), kWarn);
    return;
  }
  // Nothing is cut here as it is in the fill: a speed above the load's maximum ends the judgement,
  // before the user is asked for a distance. A velMax of 123456 is named as 123.45.
  if (v > velMax) {
    // Named as the speed column holds it, rounded down: the speed named passes.
    ui.Msg(FormatMsg(MsgTextAbs(1982), {velMax / 10 * 0.01}), kInfo);
    return;
  }
  if (!AskDistance(env, row, incremental, prefill, ui, &distance)) return;
  if (distance <= 0) {
    ui.Msg(MsgTextAbs(1980), kInfo);
    return;
  }
  int32_t trapezoid = 0;
  if (fn->ChkPtnRun_DrvTrapzoidCoercion(distance, v, a, d, &trapezoid) != 0) {
    ui.Msg(MsgTextAbs(1976), kWarn);
    return;
  }
  if (trapezoid == 1) {
    ui.Msg(MsgTextAbs(1983), kInfo);
    return;
  }
  const int axis = env.Axis, kind = GetDrvKindAxis(axis);
  int32_t risk = 0;
  // p selects the load and both gain arguments, so the three belong to the same pattern.
  if (fn->JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi(
          act.NoModel, act.Lead, act.Stroke, act.Load[size_t(p)], act.Viscs, act.FrctnDyn, GainWordOvershoot(axis, p),
          distance, Vertical(act), kind, act.Scrv, GetGainSetPosFf(axis, p), v, a, d, GetVariantDrvTune(axis, kind),
          &risk) != 0) {
    ui.Msg(MsgTextAbs(1976), kWarn);
    return;
  }
  // Only an answer of exactly 1 counts as a risk.
  ui.Msg(MsgTextAbs(risk == 1 ? 1973 : 1978), kInfo);
}

}  // namespace tavi
