/*
 * Converts the push item of a position record between its register word and its push and threshold
 * values, in the form PushItemForm picks. PushItemOf and PushOfItem must be given the same form,
 * or the halves are misread.
 */
#include "data/PntPush.h"

#include "common/NumUtil.h"
#include "data/CntlrModel.h"

namespace tavi {

EPushItem PushItemForm(int modelRow, int rec) {
  const SCntlrModel* row = CntlrModelRow(modelRow);
  // A model row that is not found counts as scaled too.
  if (!row || row->Family != kFamilyQv || rec < kQvHistFirst || rec >= kQvHistFirst + kQvHistRows)
    return EPushItem::kScaled;
  return rec < kQvHistFirst + kQvHistRows / 2 ? EPushItem::kForce : EPushItem::kPercent;
}

int32_t PctOf255(double v) { return RoundToInt(v * 100.0 / 255.0); }
// 50 percent becomes 127.5, stored as 128, which PctOf255 reads back as 50.
int32_t Pct255Of(int32_t pct) { return RoundToInt(pct * 255.0 / 100.0); }

uint32_t PushItemOf(EPushItem form, int32_t push, int32_t thr) {
  switch (form) {
    case EPushItem::kForce:
      return static_cast<uint32_t>(push);
    case EPushItem::kPercent:
      return (static_cast<uint32_t>(push) << 16) | (static_cast<uint32_t>(thr) & 0xFFFF);
    case EPushItem::kScaled:
      break;
  }
  // Push 50 and threshold 20 give 128 and 51, item 0x00800033.
  return (static_cast<uint32_t>(Pct255Of(push)) << 16) | (static_cast<uint32_t>(Pct255Of(thr)) & 0xFFFF);
}

void PushOfItem(EPushItem form, uint32_t item, int32_t* push, int32_t* thr) {
  switch (form) {
    case EPushItem::kForce:
      *push = static_cast<int32_t>(item);
      *thr = 0;
      return;
    case EPushItem::kPercent:
      *push = static_cast<int32_t>(item >> 16);
      *thr = static_cast<int32_t>(item & 0xFFFF);
      return;
    case EPushItem::kScaled:
      break;
  }
  *push = PctOf255(item >> 16);
  *thr = PctOf255(item & 0xFFFF);
}

bool QvHistoryScaled(const uint32_t forceItems[4]) {
  for (int i = 0; i < 4; ++i) {
    const int64_t v = static_cast<int32_t>(forceItems[i]);
    // A scaled item such as 0x00800033 is 8388659, far beyond 65535; the lower bound lets a small
    // negative force pass as plain.
    if (v > 0xFFFF || v < -0xFFFF) return true;
  }
  return false;
}

}  // namespace tavi
