/*
 * Carries out the maintenance commands that work on a controller and opens their dialogs. Axis
 * choices arrive as a bit mask, with bit 0 for axis 0, and a command takes one axis from it,
 * checks that axis and shows the dialog for it. The main window is reached through IWindowHost,
 * which supplies the axis choice, the password question and the dialogs' owner. ChkIoSettingDova
 * works the other way round: it is called before another window opens and can put that opening off
 * through the caller's mask.
 */
#include "app/MaintActions.h"

#include "alarm/DspMsgErr.h"
#include "app/WindowOpeners.h"
#include "axis/TeachMode.h"
#include "axis/SlctAxis.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "parameter/ui/CntlrCmdForms.h"
#include "parameter/DovaIoRules.h"
#include "parameter/ui/InitForm.h"
#include "parameter/ui/PioCustomForm.h"
#include "parameter/ui/SetIOForm.h"
#include "parameter/SetIOSeq.h"

namespace tavi {

namespace {
constexpr int kMsgNoAxis = 1211;      // "選択可能な軸がありません。"
constexpr int kMsgBusy = 215;         // "ﾃﾞｰﾀ送受信中です。"
constexpr int kMsgNotCnct = 726;      // "ｺﾝﾄﾛｰﾗが接続されていません。"
// An error code for DspMsgErr, not a message number for MsgText like its neighbours.
constexpr int kErrNotTeachEdit = 0x124;
constexpr int kMsgMoving = 129;       // "移動中の軸があります。..."
constexpr int kMsgWindowsOpen = 948;  // position editor, parameter editor or status monitor open
constexpr int kMsgAskIoSet = 1889;    // "DovaｺﾝﾄﾛｰﾗのI/O初期設定を行います。"
constexpr int kMsgAxisNo = 342;       // "軸No."
constexpr int kMsgPara = 101;         // "ﾊﾟﾗﾒｰﾀ"
constexpr int kMsgCommErr = 1732;     // "通信ｴﾗｰ"

// A mask of 10 (bits 1 and 3) gives axis 1; an empty mask gives -1, which the callers take as no
// choice made.
int LowestAxis(int32_t mask) {
  for (int a = 0; a < 16; ++a)
    if (mask & (int32_t(1) << a)) return a;
  return -1;
}
// No PC motion runs on the axis and none of its windows that show or
// change its I/O is open; otherwise says why and false.
bool FreeForIoSetting(int axis) {
  // Motion is tested first, so when both reasons hold only the motion message appears. The message
  // is shown here, and callers just return.
  if (IsPcMotionActive(axis)) {
    ShowMsgBoxAxisPnt(kMsgMoving, -1, axis, -1, kMbIconStop);
    return false;
  }
  if (IsPntEditOpen(axis) || IsParaEditOpen(axis) || IsAxisMonitOpen(axis)) {
    ShowMsgBoxAxisPnt(kMsgWindowsOpen, -1, axis, -1, kMbIconStop);
    return false;
  }
  return true;
}
}  // namespace

void InstallMaintDialogs() {
  Openers().Register(WinKind::InitPara, [](const WinOpenArgs& a) {
    WinOpenResult r;
    // The dialog's result 1 becomes 0, any other result becomes 2.
    r.rc = (new TInitParaForm(a.owner))->ShowModal() == 1 ? 0 : 2;
    return r;
  });
  Openers().Register(WinKind::Init, [](const WinOpenArgs& a) {
    WinOpenResult r;
    r.rc = (new TInitForm(a.owner))->ShowModal() == 1 ? 0 : 2;
    return r;
  });
}

void InitPrgrmExecute(QWidget* owner) {
  if (PrgrmClearAxes() == 0) {
    ShowMsgBox(MsgText(kMsgNoAxis), kMbIconInformation);
    return;
  }
  (new TInitPrgrmForm(owner))->ShowModal();
}

void ParaSaveShipAreaExecute(IWindowHost& host, const std::function<void()>& enableTimers) {
  if (host.AnyChildOpen()) return;
  const int32_t mask = host.SelectAxes(kSlctShipPara);
  // Runs once the choice is over, also when no axis was chosen.
  if (enableTimers) enableTimers();
  for (int axis = 0; axis < kQntAxis; ++axis) {
    if (!((uint32_t(mask) >> axis) & 1u) || !IsAxisCnct(axis)) continue;
    // A busy axis ends the whole command, while a declined teach mode below only moves on to the
    // next chosen axis.
    if ((AxisBusyMask.load() >> axis) & 1) {
      ShowMsgBox(MsgText(kMsgBusy), kMbIconWarning);
      return;
    }
    if (!IsModeTeach(axis) && AskSwitchToTeachMode(axis) == -1) {
      DspMsgErr(kErrNotTeachEdit, axis, -1);
      continue;
    }
    (new TSaveShipParaAreaForm(host.DlgOwner(), axis))->ShowModal();  // frees itself on closing
    return;
  }
  // Reached when no axis got as far as the dialog, which includes teach mode being declined for
  // each of them.
  ShowMsgBox(MsgText(kMsgNotCnct), kMbIconStop);
}

int ShowSetIO(QWidget* owner, int axis) {
  // Allows one I/O settings dialog at a time; a second request counts as not confirmed.
  if (SetIOForm) return -1;
  auto* f = new TSetIOForm(owner, axis);
  if (f->CloseAtOnce()) {
    // The form was never shown, so it has to be freed here.
    delete f;
    return -1;
  }
  return f->ShowModal() == 1 ? 0 : -1;
}

void SetIOExecute(IWindowHost& host) {
  const int axis = LowestAxis(host.SelectAxes(kSlctDovaIo));
  if (axis < 0) return;
  // The password comes before the check of the axis, and only when the settings call for one.
  if (PasswordToAsk(kPassSys).Ask && !host.AskPassword(kPassSys)) return;
  if (!FreeForIoSetting(axis)) return;
  ShowSetIO(host.DlgOwner(), axis);
}

void DovaIoDspExecute(IWindowHost& host) {
  // Asks for no password and does not look at motion or open windows, unlike SetIOExecute.
  const int axis = LowestAxis(host.SelectAxes(kSlctDovaIo));
  if (axis < 0) return;
  (new TDovaIoDspForm(host.DlgOwner(), axis))->ShowModal();
}

void ParaIoCstmExecute(IWindowHost& host) {
  const int32_t mask = host.SelectAxes(kSlctPioCustom);
  for (int axis = 0; axis < 16; ++axis) {
    if ((mask & (int32_t(1) << axis)) == 0) continue;
    // Only the lowest chosen axis is considered: a refusal ends the command and does not try the
    // next one.
    if (!FreeForIoSetting(axis)) return;
    if (!PioCustomForm) (new TPioCustomForm(host.DlgOwner(), axis))->ShowModal();
    return;
  }
}

int ChkIoSettingDova(QWidget* owner, int axis, int32_t* mask) {
  if ((static_cast<uint32_t>(MapItemLong(axis, mi::SPIO)) & kSpioNotSetBit) == 0) return 0;
  // The two texts fill %1 and %2, then the number takes %3, so axis 3 ends the text with the axis
  // label and 3 in brackets.
  const QString text = QStringLiteral("%1 [%2%3]").arg(MsgText(kMsgAskIoSet), MsgText(kMsgAxisNo)).arg(axis);
  // The connection is tested after the box closes, as it can drop while the question is open.
  if (ShowMsgBox(text, kMbOkCancel | kMbIconInformation) == kIdOk && IsAxisCnct(axis) && ShowSetIO(owner, axis) == 0)
    return 0;
  // Tested again because the settings dialog may have run in between; without a connection the
  // mark below cannot be written.
  if (!IsAxisCnct(axis)) return -1;
  if (MarkSpioSet(axis) != 0) {
    ShowMsgBox(MsgText(kMsgPara) + QLatin1Char(' ') + MsgText(kMsgCommErr), kMbIconStop);
    return -1;
  }
  // The result is 0 here too, so a caller that must wait for the new data has to look at its bit:
  // axis 2 adds 4 to the mask.
  if (mask) *mask |= int32_t(1) << axis;
  return 0;
}

}  // namespace tavi
