#pragma once
// The calculator's link to a connected axis: the register image, the
// tuning tool's parameter writes with their restart offer, the gain-set
// count and the controller's smallest positioning width.
#include <array>
#include <cstdint>

#include "tuning/tact/ui/TactTimeCalcForm.h"

namespace tavi::tact {

// Fills the online hooks of env for the axis (0..15).
void SetTactOnline(STactEnv* env, int axis);

// The saved S-motion values of the axis as its register image holds them:
// the feed-forward gains of gain sets 0..3, then the S-motion ratio.
std::array<int32_t, 5> TactValSMotion(int axis);

}  // namespace tavi::tact
