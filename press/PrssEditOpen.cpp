/*
 * Counts the open press windows of each axis, so the shared flag drops only when the last one
 * closes; surplus closes and invalid axes are ignored.
 */
#include "press/PrssEditOpen.h"

#include "data/AxisData.h"

namespace tavi {

namespace {
int gOpen[kQntAxis] = {};  // touched by the GUI thread only

bool Valid(int axis) { return axis >= 0 && axis < kQntAxis; }
}  // namespace

void PrssEditOpened(int axis) {
  if (!Valid(axis)) return;
  ++gOpen[axis];
  SetPntEditOpen(axis, 1);
}

void PrssEditClosed(int axis) {
  if (!Valid(axis) || gOpen[axis] <= 0) return;
  if (--gOpen[axis] == 0) SetPntEditOpen(axis, 0);
}

int PrssEditsOpen(int axis) { return Valid(axis) ? gOpen[axis] : 0; }

}  // namespace tavi
