#pragma once
// The alarm and error box of the whole program, and the box of one
// press-program alarm. UI thread only; the communication thread reaches
// DspMsgErr through a call queued to the UI thread.
//
//   DspMsgErr(kErrFileOpenRead, -1, -1);   // an error of no particular axis
//   DspMsgErr(code, axis, position);      // an alarm of an axis and position
#include "alarm/ErrDef.h"

class QFontMetrics;

namespace tavi {

// Shows the code's box modally: number, title, " [軸No.n]" and
// " [ﾎﾟｼﾞｼｮﾝNo.n]" when given (-1: none), detail lines, and on a QV-family
// axis the category line first. Codes 0x010-0x07F show a warning box;
// 0x080-0x0FF with an axis ask whether to reset the alarm and on Yes queue
// the reset (SendAlarmRst); communication errors 0x300-0x3FF show a
// top-most error box; every other code an error box.
// Returns the button, or after a confirmed reset the queueing result (0
// queued, -1 not).
int DspMsgErr(int code, int axis, int position);

// Shows a press-program alarm (code of PrgErrDefTbl, axis or -1, program
// number or -1) in an error box with the press-program alarm caption;
// returns the button.
int DspMsgErrPrg(int code, int axis, int program);

// The widest short resp. long category name in pixels, for sizing grid
// columns.
int GetWidthMaxErrCtgry(const QFontMetrics& canvas);
int GetWidthMaxErrCtgryName(const QFontMetrics& canvas);

}  // namespace tavi
