#pragma once
// The best of several runs of a call, in ms.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

namespace tavi {

inline double BestMs(const std::function<void()>& call, int runs = 7) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    call();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}

}  // namespace tavi
