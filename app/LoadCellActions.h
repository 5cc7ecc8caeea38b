#pragma once
// The main window's load-cell actions: calibrating the load cell of a
// servo-press axis and invalidating it, on single-axis and two-axis
// controllers. Each chooses its axis, checks that the axis may be operated
// now (teach mode, no transfer running, its windows closed), asks, runs its
// waiting dialog and says how it ended.
#include <QPointer>

#include <cstdint>
#include <functional>

#include "press/loadcell/LoadCellSeq.h"

class QWidget;

namespace tavi {

// What the actions need of the main window.
struct SLoadCellHost {
  QPointer<QWidget> owner;
  // Closes the axis's windows; -1 when one refuses (it has shown why).
  std::function<int(int axis)> closeFormAxis;
  // The axes the main window must not poll while a dialog reads or
  // restarts them (0: all polled again).
  LcHoldPoll holdPoll;
  // Deadlines and clock of the dialogs (tests shorten them).
  SLoadCellLimits limits;
  LcClock clock;
};
void SetLoadCellHost(SLoadCellHost host);
const SLoadCellHost& LoadCellHost();

// Calibration: the axis choice, the question, the checks, the dialog and
// its result (message 1930 done, 1929 failed).
void ClbLoadCellExecute(QWidget* owner);

// Invalidation: the axis choice, the teach-mode check and the question,
// then InvalidLcAxis.
void InvldLCExecute(QWidget* owner);
// 0 when the dialog was shown (a failure has shown message 1283), -1 when
// refused. A two-axis controller goes to InvalidLcPair.
int InvalidLcAxis(int axis);
int InvalidLcPair(int axis);

}  // namespace tavi
