/*
 * Walks the same operation list that declares the table's slots, casting address i to the type of
 * slot i; missing entries become null and make the result false.
 */
#include "tunelib/RavEriZeviTbl.h"

#include <type_traits>

namespace tavi {

bool FillRavEriZeviFnTbl(void* const* entries, int count, RavEriZeviFnTbl* tbl) {
  *tbl = RavEriZeviFnTbl{};
  int i = 0;
  bool whole = true;
  auto take = [&](auto& slot) {
    void* p = i < count ? entries[i] : nullptr;
    ++i;
    if (!p) whole = false;
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(p);
  };
#define TAVI_RAV_TAKE(name, ...) take(tbl->name);
  TAVI_RAV_OPS(TAVI_RAV_TAKE, TAVI_RAV_TAKE, TAVI_RAV_TAKE)
#undef TAVI_RAV_TAKE
  return whole;
}

}  // namespace tavi
