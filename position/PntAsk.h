#pragma once
// The boxes through which the position logic reports and asks: the
// message box, the box of two messages with an axis and a position, and
// the alarm box of an error code. The windows pass the program's boxes
// (position/ui), tests a recorder.
#include <QString>

namespace tavi {

class IPntAsk {
 public:
  virtual ~IPntAsk() = default;
  // As ShowMsgBox: flags and button IDs of MsgBoxFlags.h.
  virtual int Box(const QString& text, unsigned flags) = 0;
  // As ShowMsgBoxAxisPnt (axis or position -1: none).
  virtual int BoxAxisPnt(int n, int m, int axis, int pnt, unsigned flags) = 0;
  // As DspMsgErr.
  virtual int ErrBox(int code, int axis, int pnt) = 0;
};

}  // namespace tavi
