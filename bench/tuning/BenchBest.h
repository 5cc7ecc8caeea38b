#pragma once
// The best of several runs of a call, in ms; a watch for a widget's first
// paint.
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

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

// Notes the first paint of the watched widget.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted = true;
    return false;
  }
};

}  // namespace tavi
