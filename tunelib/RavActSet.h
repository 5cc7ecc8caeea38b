#pragma once
// A controller's actuator setting (its words STN1 and STN2) against the
// attribute data loaded into the tuning library. Reached only through the
// library's table, which must be filled.
#include <cstdint>

namespace tavi {

struct RavEriZeviFnTbl;

// Lead (linear, mm) or reduction ratio (rotary) of a model's lead No.:
// 0, or the library's status.
int RavLeadOf(const RavEriZeviFnTbl& fn, int model, int noLead, double* lead);
// 1 when the setting names a model and lead of the loaded data, a stroke
// within the model's range and a carrier-load limit exists for it; else 0.
int RavChkActuatorSet(const RavEriZeviFnTbl& fn, uint32_t stn1, uint32_t stn2);

}  // namespace tavi
