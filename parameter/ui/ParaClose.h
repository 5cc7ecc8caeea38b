#pragma once
// Closing a parameter editor: the question about changed values that both
// editors ask, and closing the work-area frame around a window.
#include <QWidget>

#include <functional>

namespace tavi {

// Asks message 411 with "send to the controller?" (message 414, for a
// connected axis) or "save to a file?" (415). No: true, the window may
// close. Cancel: false. Yes: false, and saveFirst(toCntlr) runs once the
// close has been turned down (the window closes when that has succeeded).
bool AskCloseChanged(QObject* context, bool toCntlr, int axis, std::function<void(bool toCntlr)> saveFirst);

}  // namespace tavi
