/*
 * Holds a synchronous call in a local Qt event loop until a condition, a lost axis, a deadline or
 * a destroyed guard ends it. The same check runs once before the loop and then on each timer tick.
 */
#include "link/NestedWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "data/AxisData.h"

namespace tavi {

ESeq WaitNested(const SNestedWait& how, const std::function<bool()>& done) {
  const QPointer<QObject> guard(how.guard);
  const bool guarded = how.guard != nullptr;
  const auto ended = [&]() -> ESeq {
    // Tested first, so done(), which may use the window, is not called once that window is gone.
    if (guarded && !guard) return ESeq::kStopped;
    if (how.axis >= 0 && !IsAxisCnct(how.axis)) return ESeq::kLost;
    if (done()) return ESeq::kDone;
    return ESeq::kRunning;
  };
  ESeq result = ended();
  if (result != ESeq::kRunning) return result;

  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.setInterval(int(how.intervalMs > 0 ? how.intervalMs : 1));
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    result = ended();
    // The deadline is weighed after the check, so a condition met on the last tick still ends as
    // kDone.
    if (result == ESeq::kRunning && clock.elapsed() >= qint64(how.deadlineMs)) result = ESeq::kStalled;
    if (result != ESeq::kRunning) {
      tick.stop();
      loop.quit();
    } else if (how.poll) {
      how.poll();
    }
  });
  QMetaObject::Connection gone;
  if (guarded) {
    gone = QObject::connect(how.guard, &QObject::destroyed, &loop, [&] {
      result = ESeq::kStopped;
      tick.stop();
      loop.quit();
    });
  }
  tick.start();
  loop.exec(how.noUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
  QObject::disconnect(gone);
  return result;
}

}  // namespace tavi
