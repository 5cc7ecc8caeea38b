/*
 * Keeps one process-wide entry-point table, built on the first call.
 */
#include "tuning/window/RavFns.h"

namespace tavi {

RavEriZeviFnTbl& RavFns() {
  static RavEriZeviFnTbl tbl;
  return tbl;
}

}  // namespace tavi
