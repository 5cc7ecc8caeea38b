/*
 * Works out from counts, flags and addresses alone which spans a transfer reads or writes, and
 * converts records for a small controller. The planners keep nothing between calls and leave the
 * choice of positions to their callbacks.
 */
#include "position/PntXferPlan.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tavi {

std::vector<SPntSpan> PlanPntReads(int qnt, const std::function<bool(int)>& used) {
  std::vector<SPntSpan> out;
  int p = 0;
  while (p < qnt) {
    // With positions 0, 1, 2 and 4 of 5 used, the spans are {0,2}, {2,1} and {4,1}.
    SPntSpan g{p, 0};
    while (p < qnt && g.count < 2) {
      if (!used(p)) {
        ++p;  // an unused position ends the group
        break;
      }
      ++g.count;
      ++p;
    }
    if (g.count > 0) out.push_back(g);
  }
  return out;
}

std::vector<SPntSpan> PlanUsedWordReads(const std::array<SUsedWordItem, kQntUsedWord>& items) {
  std::vector<SPntSpan> out;
  SPntSpan run{0, 0};
  for (int w = 2; w < kQntUsedWord; ++w) {
    const SUsedWordItem& it = items[w];
    if (!it.present || it.len <= 0) continue;
    // An absent item does not end a run by itself; only the next address decides. A run {100,2}
    // followed by address 102 grows.
    if (run.count > 0 && run.first + run.count == it.addr) {
      run.count += it.len;
      continue;
    }
    if (run.count > 0) out.push_back(run);
    run = {it.addr, it.len};
  }
  if (run.count > 0) out.push_back(run);
  const SUsedWordItem& a = items[0];
  const SUsedWordItem& b = items[1];
  const bool hasA = a.present && a.len > 0, hasB = b.present && b.len > 0;
  if (hasA && hasB && a.addr + a.len == b.addr) {
    out.push_back({a.addr, a.len + b.len});
  } else {
    if (hasA) out.push_back({a.addr, a.len});
    if (hasB) out.push_back({b.addr, b.len});
  }
  return out;
}

std::vector<SPntSpan> PlanPntWrites(int qnt, const std::function<bool(int)>& send) {
  std::vector<SPntSpan> out;
  for (int i = 0; i < qnt; ++i) {
    if (!send(i)) continue;
    // A pair here would reach past qnt. With qnt 5 and rows 1, 2 and 4 to send, the result is
    // {1,2} and {4,1}.
    if (i == qnt - 1) {
      out.push_back({i, 1});
    } else {
      out.push_back({i, 2});
      ++i;  // sent with row i
    }
  }
  return out;
}

std::array<uint32_t, kQntUsedWord> UsedWordsOf(const SPntDat* recs, int count) {
  std::array<uint32_t, kQntUsedWord> w{};
  count = std::clamp(count, 0, kQntPntMax);
  for (int n = 0; n < count; ++n)
    if (recs[n].Vel != 0) w[n / 32] |= 1u << (n % 32);
  return w;
}

void ConvPntForSmallCntlr(SPntDat* recs, int count) {
  for (int n = 0; n < count; ++n) {
    SPntDat& r = recs[n];
    if (r.Push != 0) {
      // Uses the signed width, so it must precede the magnitude below: Pos 5000 with Band -300
      // gives 4700 and 300.
      const int64_t pos = int64_t(r.Pos) + r.Band;
      r.Pos = static_cast<int32_t>(std::clamp<int64_t>(pos, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
      r.Band = r.Band == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(r.Band);
    }
    r.CtlWord = (r.CtlWord | kPntCtlBandUnsigned) & ~kPntCtlPushDir;
  }
}

}  // namespace tavi
