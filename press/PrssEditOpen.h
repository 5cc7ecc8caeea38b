#pragma once
// The press program windows of an axis (its program table and each single
// program editor) share the axis's "editor open" flag: it is set while any
// of them is open and cleared when the last one closes.

namespace tavi {

void PrssEditOpened(int axis);
void PrssEditClosed(int axis);
// Press program windows open on axis.
int PrssEditsOpen(int axis);

}  // namespace tavi
