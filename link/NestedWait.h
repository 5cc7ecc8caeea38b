#pragma once
// A wait that keeps the program's windows drawn and its timers running
// while a synchronous call waits for the controller or the link: a local
// event loop, left when the awaited condition holds, the axis drops, the
// deadline passes or the window the wait belongs to goes away.
//
// Only calls whose interface returns their result need it (a sequence on
// the step runner continues from its job's end instead). The caller must
// not touch its window after a kStopped end.
#include <QObject>

#include <cstdint>
#include <functional>

#include "common/StepRunner.h"

namespace tavi {

struct SNestedWait {
  // The axis the wait depends on; < 0: none (the wait never ends lost).
  int axis = -1;
  // The wait ends stalled once it has waited this long.
  uint32_t deadlineMs = 30000;
  // How often the condition is looked at.
  uint32_t intervalMs = 10;
  // Keyboard and mouse input are held back while waiting (the caller's
  // controls cannot start anything else meanwhile).
  bool noUserInput = false;
  // The window the wait belongs to: destroyed meanwhile, the wait ends
  // stopped at once. Null: none.
  QObject* guard = nullptr;
  // Called on each look that did not end the wait (asks the controller again).
  std::function<void()> poll;
};

// Waits until done() holds: kDone; kLost when the axis went off line first
// (looked at before done), kStalled at the deadline, kStopped when the guard
// was destroyed. done() is looked at once before any event is processed.
[[nodiscard]] ESeq WaitNested(const SNestedWait& how, const std::function<bool()>& done);

}  // namespace tavi
