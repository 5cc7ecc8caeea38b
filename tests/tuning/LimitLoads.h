#pragma once
// Carrier loads a user meets (grams with all their decimals, as an
// identification gives them) whose velocity limit, the library's top
// velocity for the load in 0.001 mm/s, ends in each digit 0..9: a window
// shows that limit with two decimals, so every third decimal it can have
// is one row of a table.
#include <QString>

#include <array>
#include <cstdint>

#include "tunelib/RavEriZeviTbl.h"

namespace tavi::test {

struct SLimitLoad {
  int32_t Load = 0;   // g
  int32_t Limit = 0;  // 0.001 mm/s
};

// From `from` grams upward, the first load of each last digit of the
// limit; a digit not found below `to` keeps Load 0.
inline std::array<SLimitLoad, 10> LoadsByLimitDigit(const RavEriZeviFnTbl& rav, int32_t model, double lead,
                                                    int32_t attitude, int32_t from, int32_t to) {
  std::array<SLimitLoad, 10> out{};
  int found = 0;
  for (int32_t load = from; load < to && found < 10; ++load) {
    int32_t limit = 0;
    if (rav.GetMaxVelCrrspndLoadCrrier_RavEriZevi(model, lead, load, attitude, &limit) != 0 || limit <= 0) continue;
    SLimitLoad& l = out[size_t(limit % 10)];
    if (l.Load != 0) continue;
    l = {load, limit};
    ++found;
  }
  return out;
}

// The limit as a field with two decimals may name it: rounded down.
inline QString LimitText(int32_t limit) {
  return QString::number(limit / 10 / 100) + u'.' + QString::number(limit / 10 % 100).rightJustified(2, u'0');
}

}  // namespace tavi::test
