#pragma once
// The tuning library's entry points as the tuning tool calls them: the main
// window fills this table once the library has loaded; a slot stays null
// while the library is absent.
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

RavEriZeviFnTbl& RavFns();

}  // namespace tavi
