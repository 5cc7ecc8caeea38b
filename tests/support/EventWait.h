#pragma once
// Handles the events of the test's thread until a condition holds, sleeping
// between events as a running event loop does instead of asking for them
// in a tight loop: the threads under test (the communication thread, the
// simulator's) then keep the processor, which on a machine of two cores
// running several tests at once decides whether a reply comes in time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

namespace tavi::test {

// Processes events until cond holds (true) or ms have passed (false);
// cond is looked at after each batch of events and at least every 2 ms,
// since what other threads change wakes nobody. Windows deleted on close
// go at once, as the running event loop deletes them.
inline bool PumpUntil(const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  QTimer wake;
  wake.start(2);
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Follows a run that a wait is bounded by, for as long as it moves on:
// Still(mark, step) is true once the run has stood still for ms, its mark
// (what moving on changes: counts, outcomes, states that do not recur)
// the same and its step going only round steps it stood at since the mark
// last changed (a run that asks again and again for a count is not moving
// on). The bound is then the run's own longest wait, never a guess of how
// soon a busy machine gets there.
class StillWatch {
 public:
  explicit StillWatch(int ms) : ms_(ms) { since_.start(); }
  bool Still(const std::string& mark, int step) {
    const uint64_t bit = step >= 0 && step < 64 ? uint64_t{1} << step : 0;
    if (mark != mark_) {
      mark_ = mark;
      seen_ = 0;
      since_.restart();
    } else if (bit && !(seen_ & bit)) {
      since_.restart();
    }
    seen_ |= bit;
    return since_.elapsed() > ms_;
  }

 private:
  int ms_;
  QElapsedTimer since_;
  std::string mark_;
  uint64_t seen_ = 0;
};

// Processes events until done() holds (true), or until the work it waits
// for has stood still for stillMs (false, *stood then holding its mark):
// its mark (what moving on changes: its step, its counts of samples,
// records or frames written) has not changed. stillMs is the program's
// own: the longest it waits for one thing before its own deadline ends the
// work, never a guess of how fast the machine is; work that keeps moving is
// waited for however slowly a busy machine runs it.
inline bool PumpWhileMoving(const std::function<bool()>& done, const std::function<std::string()>& mark,
                            int stillMs, std::string* stood = nullptr) {
  StillWatch watch(stillMs);
  QTimer wake;
  wake.start(2);
  while (!done()) {
    const std::string now = mark();
    if (watch.Still(now, -1)) {
      if (stood) *stood = now;
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Processes events for ms.
inline void PumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  PumpUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
}

}  // namespace tavi::test
