#pragma once
// Message boxes with Windows-style flags and button IDs; the caption
// follows the icon of the box.
#include <QString>

#include <functional>

#include <QPointer>

#include "common/MsgBoxFlags.h"

class QMessageBox;

namespace tavi {

// What a box shows, after the caption has been chosen.
struct MsgBoxRequest {
  QString caption;
  QString text;
  unsigned flags = 0;  // as passed on to the box (0x50 already mapped)
};

// Caption and passed-on flags of ShowMsgBox for the given flags.
MsgBoxRequest MakeMsgBox(const QString& text, unsigned flags);
// Caption of the composing routines: the icon's caption for 0x10..0x40,
// message 0 for every other icon value (0x50 included); flags unchanged.
MsgBoxRequest MakeMsgBoxComposed(const QString& text, unsigned flags);

// Box texts of the composing routines.
QString ComposeTextAxisPnt(int n, int m, int axis, int position);
QString ComposeTextAxisPrg(int n, int m, int axis, int program);
QString ComposeTextTextPrg(int n, int m, const QString& text, int program);

int ShowMsgBox(const QString& text, unsigned flags);
int ShowMsgBoxAxisPnt(int n, int m, int axis, int position, unsigned flags);
int ShowMsgBoxAxisPrg(int n, int m, int axis, int program, unsigned flags);
int ShowMsgBoxTextPrg(int n, int m, const QString& text, int program, unsigned flags);

// Shows a prepared box modally and returns the button ID.
int ExecMsgBox(const MsgBoxRequest& request);

// A box that its owner can end while it is shown, as if the user had
// pressed a button: pass the handle to ExecMsgBox and call End from a timer.
class CMsgBoxHandle {
 public:
  bool IsOpen() const { return !box_.isNull(); }
  // Ends the open box with the button of that ID (kIdNo...); nothing when
  // no box is open.
  void End(int id);

 private:
  friend int ExecMsgBox(const MsgBoxRequest& request, CMsgBoxHandle* handle);
  QPointer<QMessageBox> box_;
};
int ExecMsgBox(const MsgBoxRequest& request, CMsgBoxHandle* handle);

// Tests and scripted runs answer boxes through this hook instead of a
// window: while set, every box is passed to it and its result returned.
using MsgBoxHook = std::function<int(const MsgBoxRequest&)>;
void SetMsgBoxHook(MsgBoxHook hook);

}  // namespace tavi
