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

// Processes events for ms.
inline void PumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  PumpUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
}

}  // namespace tavi::test
