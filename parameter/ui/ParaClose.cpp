/*
 * Turns the answer to the changed-values question into a close decision.
 */
#include "parameter/ui/ParaClose.h"

#include <QTimer>

#include "common/MsgBox.h"

namespace tavi {

bool AskCloseChanged(QObject* context, bool toCntlr, int axis, std::function<void(bool toCntlr)> saveFirst) {
  const int r = ShowMsgBoxAxisPnt(411, toCntlr ? 414 : 415, toCntlr ? axis : -1, -1, kMbYesNoCancel | kMbIconWarning);
  if (r == kIdNo) return true;
  // The zero timer is bound to context, so destroying context first drops the pending save.
  if (r == kIdYes)
    QTimer::singleShot(0, context, [toCntlr, save = std::move(saveFirst)] { save(toCntlr); });
  return false;
}

}  // namespace tavi
