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

// Processes events until cond holds (true), or until progress() has not
// changed for stillMs (false): a wait on work that ends by its own
// time-outs, however slowly a busy machine runs it, fails only once the
// work has stood still for longer than the longest of them. progress is
// looked at every 50 ms.
inline bool PumpWhileMoving(const std::function<bool()>& cond, const std::function<uint64_t()>& progress,
                            int stillMs) {
  QElapsedTimer still, look;
  still.start();
  look.start();
  uint64_t seen = progress();
  QTimer wake;
  wake.start(2);
  while (!cond()) {
    if (look.elapsed() >= 50) {
      look.restart();
      if (const uint64_t p = progress(); p != seen) {
        seen = p;
        still.restart();
      }
    }
    if (still.elapsed() > stillMs) return false;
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
