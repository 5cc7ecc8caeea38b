#pragma once
// The confirmation box of the batch actions that asks once per item and
// lets the user answer for all the items that follow: Yes, No, (Cancel,)
// No to all and Yes to all. The answers are the button IDs of the message
// boxes (Yes 6, No 7, Cancel 2) and two of its own (No to all 13, Yes to
// all 14).
//
//   switch (ShowYesNoAllBox(owner, MsgText(117), path + MsgText(977), true)) { ... }
#include <QString>

#include <functional>

#include "common/MsgBoxFlags.h"

class QWidget;

namespace tavi {

enum YesNoAllId : int {
  kIdNoToAll = 13,
  kIdYesToAll = 14,
};

struct YesNoAllRequest {
  QString caption;
  QString text;
  bool cancel = false;  // the box offers Cancel
};

// Shows the box modally and returns the answer. Escape or closing the box
// answers Cancel where the box offers it, else No.
int ShowYesNoAllBox(QWidget* owner, const QString& caption, const QString& text, bool cancel);

// Tests and scripted runs answer the box through this hook instead of a
// window: while set, every box is passed to it and its result returned.
using YesNoAllHook = std::function<int(const YesNoAllRequest&)>;
void SetYesNoAllHook(YesNoAllHook hook);

}  // namespace tavi
