/*
 * Feeds one axis's actuator setting to the tuning library and writes load changes back to the
 * controller. LoadSetting fills Act from the register cache, and the shortest-run and largest-load
 * calls pass Act to the library, so it has to succeed before they mean anything; the sample-count
 * and velocity calls work from their arguments alone. In the run and cycle calls a library status
 * goes straight back to the caller, with -1 for a missing function table or an unusable argument.
 * CQvActWriter changes its own copy of the setting and reports the end of its write job through a
 * callback.
 */
#include "position/qv/QvTuning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "position/tune/ActWrite.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

namespace {

const RavEriZeviFnTbl* Fn() { return SmplTuneLib().fn; }
constexpr int kLibFail = -1;

}  // namespace

bool CQvRavTuning::LibPresent() { return SmplTuneLib().Present(); }

bool CQvRavTuning::Available(int axis) { return LibPresent() && IsActuatorSetInCntlr(axis) != 0; }

bool CQvRavTuning::LoadSetting() {
  if (!LibPresent()) return false;
  ActWords w{};
  GetActuatorSetCache(axis_, &w);
  SDatActuator s;
  ActFromWords(w, &s);
  // The attribute data of the axis's driver; without them the setting
  // cannot be judged.
  const int kind = GetDrvKindAxis(axis_);
  const int custom = (w[1] >> 21) & 1u;
  if (LoadFileAtrDatActuator(kind, GetVariantDrvTune(axis_, kind), custom) != 0) return false;
  if (!ChkActuatorSet(w[0], w[1])) return false;
  if (SetDatDerivedActuator(&s, axis_) != 0) return false;
  // Act is replaced here, after the last check has passed, so a refused setting leaves the
  // previous one in place.
  Act = s;
  return true;
}

int CQvRavTuning::ShortestRun(int side, int32_t load, bool vertical, int32_t distance, int32_t scrv, bool sMotion,
                              int32_t* acc, int32_t* vel) {
  const RavEriZeviFnTbl* fn = Fn();
  if (!fn || side < 0 || side >= kQvSides) return kLibFail;
  int16_t a16 = 0;
  int32_t v = 0;
  // The results land in locals first, so acc and vel stay untouched when the status is nonzero.
  // The acceleration comes back in 16 bits and is widened on the way out.
  const int st = fn->GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(
      Act.NoModel, Act.Lead, Act.Stroke, load, Act.Viscs, Act.FrctnDyn, vertical ? 1 : 0, GetDrvKindAxis(axis_),
      distance, scrv, GetGainSetPosFf(axis_, side), sMotion ? 1 : 0, &a16, &v);
  if (st != 0) return st;
  *acc = a16;
  *vel = v;
  return 0;
}

int CQvRavTuning::SampleCount(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int32_t step, int16_t g,
                              int32_t* count) {
  const RavEriZeviFnTbl* fn = Fn();
  if (!fn) return kLibFail;
  return fn->CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(dist, vel, acc, dcl, 0, double(step), g, count);
}

int CQvRavTuning::StepForCount(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int16_t g, int32_t count,
                               int32_t* step) {
  const RavEriZeviFnTbl* fn = Fn();
  if (!fn) return kLibFail;
  double t = 0;
  // A time of 2.3 gives a step of 3. Taking off 1e-9 before rounding up keeps numeric noise such
  // as 3.0000000001 at 3 instead of 4. A zero, negative, non-finite or over 1e6 result counts as a
  // failure and leaves step unset.
  if (const int st = fn->CalcTimeDiscrtDpndQntRcrdTaktTimeCalc(dist, vel, acc, dcl, 0, g, count, &t)) return st;
  // Whole milliseconds, rounded up so that the motion still fits the count.
  if (!std::isfinite(t) || t <= 0 || t > 1e6) return kLibFail;
  *step = std::max(1, int32_t(std::ceil(t - 1e-9)));
  return 0;
}

int CQvRavTuning::VelocityRecords(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int32_t inp, int32_t step,
                                  int32_t scrv, int16_t g, int32_t plfg, bool sMotion, int32_t* buf, int32_t* n,
                                  int32_t cap) {
  const RavEriZeviFnTbl* fn = Fn();
  if (!fn || cap <= 0) return kLibFail;
  std::vector<double> rec(size_t(cap), 0.0);
  int32_t got = 0;
  if (const int st = fn->CalcRcrdsVelRspncTaktTimeCalc(dist, vel, acc, dcl, inp, double(step), scrv, g, plfg,
                                                       sMotion ? 1 : 0, rec.data(), cap, &got))
    return st;
  // The clamp protects buf: with cap 100 and 120 records reported, 100 values are rounded and
  // copied, while n still receives 120.
  const int32_t used = std::clamp(got, 0, cap);
  for (int32_t i = 0; i < used; ++i) buf[i] = int32_t(std::lround(rec[size_t(i)]));
  *n = got;
  return 0;
}

int32_t CQvRavTuning::MaxLoad(bool vertical) {
  const RavEriZeviFnTbl* fn = Fn();
  if (!fn) return -1;
  int32_t max = -1;
  if (fn->GetMaxMassCrrierRavEriZevi(Act.NoModel, Act.Lead, Act.Stroke, vertical ? 1 : 0, &max) != 0) return -1;
  return max;
}

SQvLoads CQvRavTuning::Loads() const {
  SQvLoads l;
  l.Load[0] = Act.Load[0];
  l.Load[1] = Act.Load[1];
  l.Vertical = (Act.Flags & kActFlagVertical) != 0;
  return l;
}

void CQvRavTuning::SetLoads(const SQvLoads& loads) {
  const bool wasVertical = (Act.Flags & kActFlagVertical) != 0;
  Act.Load[0] = loads.Load[0];
  Act.Load[1] = loads.Load[1];
  Act.Flags = uint8_t(loads.Vertical ? Act.Flags | kActFlagVertical : Act.Flags & ~kActFlagVertical);
  // The largest load follows the posture.
  if (wasVertical != loads.Vertical && Fn()) {
    int32_t max = 0;
    if (Fn()->GetMaxLoadCrrierEnbCrry_InclsvCtrgSpecOver_RavEriZevi(Act.NoModel, Act.Lead, loads.Vertical ? 1 : 0,
                                                                    &max) == 0)
      Act.MaxLoad = max;
  }
}

int CQvActWriter::WriteSetting(const SQvLoads& loads, std::function<void(int)> done) {
  // The new loads go into a copy, so the setting the screen shares through lib_ does not change
  // while the job is still open.
  CQvRavTuning work = lib_;
  work.SetLoads(loads);
  const int axis = axis_;
  return WrtActuatorSetToCntlr(
      work.Act, axis, owner_,
      [axis, done](int rc) {
        ReqActuatorSet(axis);  // the cache follows what the controller holds
        done(rc);
      },
      deadlineMs_);
}

int CQvActWriter::ClearLoadsPending(std::function<void(int)> done) {
  uint16_t addr = 0;
  if (GetMapItemAddr(axis_, mi::SPIO.Area, mi::SPIO.Item, 0, &addr) != 0 || addr == 0) return -1;
  // Drops bit 15 and keeps the others as the register image has them: 0x8003 is written as 0x0003.
  const int32_t value = int32_t(uint32_t(MapItemLong(axis_, mi::SPIO)) & ~0x8000u);
  const int axis = axis_;
  return StartParaWrite(
      axis, {addr}, {value}, owner_,
      [axis, value, done](int rc) {
        // The image follows after a successful write only; after a failure the loads still count
        // as pending.
        if (rc == 0) SetMapItemLong(axis, mi::SPIO.Area, mi::SPIO.Item, 0, value);
        done(rc);
      },
      deadlineMs_);
}

}  // namespace tavi
