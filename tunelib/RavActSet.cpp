/*
 * Unpacks the setting words and checks them against the loaded data through the function table.
 * The model and lead numbers are checked first, because the stroke, lead and load look-ups that
 * follow depend on them.
 */
#include "tunelib/RavActSet.h"

#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

int RavLeadOf(const RavEriZeviFnTbl& fn, int model, int noLead, double* lead) {
  int32_t type = 0;
  if (const int s = fn.GetTypeMotionRavEriZevi(model, &type)) return s;
  return type == 0 ? fn.GetLeadFromNoAtrDatLeadRavEriZevi(noLead, lead)
                   : fn.GetRatioGearFromNoAtrDatLeadRavEriZevi(noLead, lead);
}

int RavChkActuatorSet(const RavEriZeviFnTbl& fn, uint32_t stn1, uint32_t stn2) {
  // The casts restore the sign, so a half-word of 0xFFFF becomes -1 and fails the range check
  // below.
  const int model = int16_t(uint16_t(stn1)), noLead = int16_t(uint16_t(stn1 >> 16));
  const int stroke = int16_t(uint16_t(stn2));
  if (model < 0 || model >= fn.GetQntAtrDatActuatorRavEriZevi()) return 0;
  if (noLead < 0 || noLead >= fn.GetQntAtrDatLeadRavEriZevi()) return 0;
  int32_t lo = 0, hi = 0;
  if (fn.GetMaxStrokeRavEriZevi(model, &hi) != 0 || fn.GetMinStrokeRavEriZevi(model, &lo) != 0) return 0;
  if (stroke < lo || stroke > hi) return 0;
  double lead = 0;
  if (RavLeadOf(fn, model, noLead, &lead) != 0) return 0;
  int32_t maxLoad = -1;
  const int vertical = (stn2 >> 20) & 1u;
  // A limit of 0 still passes; a failed look-up or a negative limit does not.
  if (fn.GetMaxMassCrrierRavEriZevi(model, lead, stroke, vertical, &maxLoad) != 0 || maxLoad < 0) return 0;
  return 1;
}

}  // namespace tavi
