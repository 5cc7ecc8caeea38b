/*
 * Shows the composed alarm texts in message boxes, sends the reset the user confirms, and measures
 * category names for column sizing.
 */
#include "alarm/DspMsgErr.h"

#include <QFontMetrics>

#include <algorithm>

#include "alarm/AlarmHooks.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"

namespace tavi {

int DspMsgErr(int code, int axis, int position) {
  const int button = ShowMsgBox(ComposeTextMsgErr(code, axis, position), MsgErrBoxFlags(code, axis));
  // Yes counts only when the box asked the reset question; past this line the result is 0 or -1,
  // no longer a button.
  if (!MsgErrOffersReset(code, axis) || button != kIdYes) return button;
  // Only sent: the alarm code clears on the next status poll.
  return SendAlarmRst(axis);
}

int DspMsgErrPrg(int code, int axis, int program) {
  return ShowMsgBox(ComposeTextMsgErrPrg(code, axis, program), kMbIconPrgAlarm);
}

namespace {
// The member pointer lets one loop measure either the short or the long names.
template <class Field>
int WidestCtgry(const QFontMetrics& canvas, Field field) {
  int w = 0;
  for (const SErrCtgry& c : ErrCtgryTbl) w = std::max(w, canvas.horizontalAdvance(MsgTextErr(c.*field)));
  return w;
}
}  // namespace

int GetWidthMaxErrCtgry(const QFontMetrics& canvas) { return WidestCtgry(canvas, &SErrCtgry::NameShort); }
int GetWidthMaxErrCtgryName(const QFontMetrics& canvas) { return WidestCtgry(canvas, &SErrCtgry::NameLong); }

}  // namespace tavi
