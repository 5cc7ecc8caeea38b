#pragma once
// The S-motion run's parameters around the test run, without widgets: the
// feed-forward gains of gain sets 0..3 and the S-motion ratio as they were
// before the test run, which gain set has been changed since, and the list
// that writes them back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavi::wiz {

// Feed-forward gains of sets 0..3, then the S-motion ratio.
using SValSMotion = std::array<int32_t, 5>;

// The first gain set (0..qntSets-1) whose feed-forward gain, or the ratio,
// differs from init; -1 when none does.
int FirstChangedSMotion(const SValSMotion& now, const SValSMotion& init, int qntSets);

// The parameters that restore init: the feed-forward gain of set 0 (with
// four gain sets also sets 1..3) at its address in addrParaInit (entry
// 1 + 6 x set, 25 entries), then the ratio at addrRatio; 2 or 5 entries.
struct SParaList {
  std::vector<uint16_t> Addr;
  std::vector<int32_t> Val;
};
SParaList ListValSMotion(const SValSMotion& init, int qntSets, const uint16_t* addrParaInit, uint16_t addrRatio);

}  // namespace tavi::wiz
