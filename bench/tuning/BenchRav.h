#pragma once
// The built tuning library loaded into the program's table for a benchmark.
#include <cstdio>

#include "app/ToolLibs.h"
#include "tuning/window/RavFns.h"

namespace tavi {

inline bool LoadRavForBench(ToolLib& lib) {
  if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0 ||
      !FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &RavFns())) {
    std::fprintf(stderr, "libRavEriZevi.so did not load from %s\n", TAVI_RAV_DIR);
    return false;
  }
  return true;
}

}  // namespace tavi
