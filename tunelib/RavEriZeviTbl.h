#pragma once
// The program's side of the tuning library: the names it resolves, in
// order, and the table of typed entry points filled from them.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "tunelib/RavEriZeviOps.h"

namespace tavi {

#define TAVI_RAV_NAME(name, ...) #name,
inline constexpr const char* kRavEriZeviExportNames[] = {
    TAVI_RAV_OPS(TAVI_RAV_NAME, TAVI_RAV_NAME, TAVI_RAV_NAME)};
#undef TAVI_RAV_NAME
inline constexpr int kRavEriZeviExportCount = int(std::size(kRavEriZeviExportNames));

// One typed slot per export; a slot is null until resolved.
struct RavEriZeviFnTbl {
#define TAVI_RAV_SLOT(name, ret, params) ret(*name) params = nullptr;
#define TAVI_RAV_SLOT0(name) int32_t (*name)() = nullptr;
  TAVI_RAV_OPS(TAVI_RAV_SLOT, TAVI_RAV_SLOT0, TAVI_RAV_SLOT0)
#undef TAVI_RAV_SLOT
#undef TAVI_RAV_SLOT0
};

// Fills the table from the addresses resolved in kRavEriZeviExportNames'
// order (count of them; a null address leaves its slot null). True when
// every slot is filled.
bool FillRavEriZeviFnTbl(void* const* entries, int count, RavEriZeviFnTbl* tbl);

}  // namespace tavi
