#pragma once
// The built tuning library, loaded once through the program's loader and
// its typed table.
#include "app/ToolLibs.h"
#include "tuning/lib/RavEriZeviTbl.h"
#include "tuning/lib/RavStatus.h"

namespace tavi {

// The table, or nullptr when the library did not load whole.
inline const RavEriZeviFnTbl* Rav() {
  static ToolLib lib(kRavEriZeviDesc);
  static RavEriZeviFnTbl tbl;
  static const bool bound = [] {
    if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0) return false;
    return FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &tbl);
  }();
  return bound ? &tbl : nullptr;
}

}  // namespace tavi
