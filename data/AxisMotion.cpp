/*
 * Holds the motion records and puts them back to idle.
 */
#include "data/AxisMotion.h"

#include <algorithm>
#include <cstring>

namespace tavi {

SAxisMotion AxisMotion[kQntAxis];

SAxisMotion* AxisMotionOf(int axis) {
  if (axis < 0 || axis >= kQntAxis) return nullptr;
  return &AxisMotion[axis];
}

void ClearAxisMotion(int axis) {
  SAxisMotion* m = AxisMotionOf(axis);
  if (!m) return;
  std::memset(m, 0, sizeof *m);
  // Zero would mean position number 0, so an empty program entry has to be -1, the end mark.
  std::fill(std::begin(m->PrgStep), std::end(m->PrgStep), -1);
}

void ClearAllAxisMotion() {
  for (int a = 0; a < kQntAxis; ++a) ClearAxisMotion(a);
}

}  // namespace tavi
