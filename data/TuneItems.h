#pragma once
// Map items of the simple tuning by mnemonic (beside those of RegMap.h):
// the actuator setting of region 6 and the gains of the four gain sets.
#include "data/RegMap.h"

namespace tavi::mi {

// The actuator setting: model and lead, stroke and flags, loads of patterns 0..3 (CLD0..CLD3 follow CLD0).
constexpr MapItemRef STN1{6, 14}, STN2{6, 15}, CLD0{6, 16};
// Position feed-forward and velocity loop gains of gain sets 1..3, and the gain words by driver variant.
constexpr MapItemRef PLF1{8, 78}, VLG1{8, 79}, PLF2{8, 84}, VLG2{8, 85}, PLF3{8, 90}, VLG3{8, 91}, GSPC{8, 99},
    BUPC{8, 104};

}  // namespace tavi::mi
