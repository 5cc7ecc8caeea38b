#include "app/maintact/MaintActs.h"

#include <QApplication>

#include "alarm/DspMsgErr.h"
#include "alarm/ErrDef.h"
#include "app/maintact/MaintActRules.h"
#include "axis/EditInfoProductForm.h"
#include "axis/SelectForm.h"
#include "axis/TeachMode.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "link/ModbusReq.h"
#include "link/NestedWait.h"
#include "parameter/CntlrCmdSeq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kTickMs = 10;
constexpr uint32_t kBackupMs = 1000;  // past the command's own wait limit
constexpr int kMsgTeachFirst = 1928;
constexpr int kMsgChangeDone = 1188;  // "ﾃﾞｰﾀを更新しました。\n続いて接続ｱｸﾁｭｴｰﾀｼﾘｱﾙｺｰﾄﾞを更新しますか？"
constexpr int kMsgCheckParams = 1187; // "交換するｱｸﾁｭｴｰﾀ型式が異なる場合、ﾊﾟﾗﾒｰﾀの変更が必要になる場合があります。"
constexpr int kMsgPairingCleared = 2010;
constexpr int kErrNotTeach = 0x124;
constexpr int kMsgAxisFmt = 107;  // " [軸No.%d]"

SMaintActHost& HostRef() {
  static SMaintActHost host;
  return host;
}

QWidget* Owner() { return HostRef().owner.data(); }

int32_t Choose(int type) {
  const SMaintActHost& h = HostRef();
  return h.selectAxes ? h.selectAxes(Owner(), type) : SelectAxes(Owner(), type);
}

bool TeachOrRefuse(int axis) {
  if (IsModeTeach(axis)) return true;
  ShowMsgBox(MsgTextAbs(kMsgTeachFirst), kMbIconWarning);
  return false;
}

bool AskYes(int msg, int axis) {
  return ShowMsgBoxAxisPnt(msg, -1, axis, -1, kMbYesNo | kMbIconInformation) == kIdYes;
}

// The controller's code of a refusal this action waited for. The reply
// also raised the error-reply flag that the main timer's alarm check turns
// into an alarm box; the action reports the refusal itself, so the flag
// (or the alarm posted from it meanwhile) is taken back here.
int TakeRefusalCode(int axis) {
  LockGuard g(CsDat(axis));
  const int code = GetErrRplyCode(axis);
  if (IsErrRplyRcvd(axis))
    SetErrRplyRcvd(axis, 0);
  else
    ClearPendAlmIf(axis, code, -1);
  return code;
}

// Sends one command and waits for its answer, keeping the windows drawn
// and the timers running (the main timer takes a silent axis off line).
// The command's own wait limit ends it first; the outer deadline only
// backs it up.
ESeq SendAndWait(int axis, const SMaintCmd& c) {
  CCntlrCmdWait w;
  const uint32_t limitMs = HostRef().replyLimitMs;
  w.SetWaitLimitMs(limitMs);
  if (!w.Start(axis, c.Cmd, c.P1, c.P2)) return ESeq::kLost;
  ESeq r = ESeq::kRunning;
  SNestedWait how;
  how.axis = axis;
  how.deadlineMs = limitMs + kBackupMs;
  how.intervalMs = kTickMs;
  how.noUserInput = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ESeq end = WaitNested(how, [&] {
    r = w.Tick();
    if (r == ESeq::kRunning && IsAxisCommErr(axis)) r = ESeq::kLost;
    return r != ESeq::kRunning;
  });
  QApplication::restoreOverrideCursor();
  return end == ESeq::kDone ? r : ESeq::kLost;
}

// The box of a command that was refused (with the controller's code) or
// not answered.
void ReportFailure(int headMsg, int axis, ESeq result) {
  QString text = MsgTextAbs(headMsg) + FormatMsg(MsgText(kMsgAxisFmt), {axis});
  if (result == ESeq::kFailed) text += u'\n' + ComposeTextMsgErr(TakeRefusalCode(axis), -1, -1);
  ShowMsgBox(text, kMbIconStop);
}

// Sends the command; true when accepted, else reported under headMsg.
bool SendReported(int headMsg, int axis, const SMaintCmd& c) {
  const ESeq r = SendAndWait(axis, c);
  if (r == ESeq::kDone) return true;
  ReportFailure(headMsg, axis, r);
  return false;
}

int AxisMax() { return int(EnvSetting.Axis); }

}  // namespace

void SetMaintActHost(SMaintActHost host) { HostRef() = std::move(host); }
const SMaintActHost& MaintActHost() { return HostRef(); }

void ChangeActExecute() {
  if (!AskChangeActCode(Owner())) return;
  const SMaintActDef& def = MaintActDef(MaintAct::ChangeAct);
  WalkChosenAxes(
      def, Choose(def.SlctType), AxisMax(), TeachOrRefuse, [&](int axis) { return AskYes(def.Question, axis); },
      [&](int axis) {
        uint16_t start = 0;
        int32_t len = 0;
        SetMainteInfoRcvd(axis, 0);
        if (GetAreaSpan(axis, kAreaMainte, &start, &len) != 0 || len <= 0 ||
            ModbusReadRegisters(axis, start, len, kQueBulk) != 0) {
          ReportFailure(def.FailMsg, axis, ESeq::kLost);
          return false;
        }
        if (HostRef().chgActPending) HostRef().chgActPending(axis);
        return true;
      });
}

void ChgActSend(int axis) {
  if (axis < 0 || axis >= kQntAxis || !IsAxisCnct(axis)) return;
  const SMaintActDef& def = MaintActDef(MaintAct::ChangeAct);
  // One write after the other: a counter is cleared only once the
  // controller has kept its value, and nothing follows a refusal.
  for (const SChgActWrite& w : kChgActWrites) {
    const uint32_t value = w.From.Area < 0 ? 0u : uint32_t(MapItemLong(axis, w.From));
    if (!SendReported(def.FailMsg, axis, MainteItemCmd(w.To.Item, value))) return;
  }
  if (ShowMsgBoxAxisPnt(kMsgChangeDone, -1, axis, -1, kMbYesNo | kMbIconInformation) == kIdYes) {
    if (!IsModeTeach(axis) && AskSwitchToTeachMode(axis) == -1) {
      DspMsgErr(kErrNotTeach, axis, -1);
    } else {
      TEditInfoProductForm editor(Owner(), GetAxisModel(axis), axis);
      editor.exec();
    }
  }
  uint16_t sup2At = 0;
  GetMapItemAddr(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &sup2At);
  if (sup2At != 0 && KeepsPairingId(uint32_t(MapItemLong(axis, mi::SUP2)))) ClrPairingIdAsk(axis);
  ShowMsgBox(MsgText(kMsgCheckParams), kMbIconInformation);
}

void ReplaceFANExecute() {
  if (!AskAccessCode(Owner(), kCodeFanPairing)) return;
  const SMaintActDef& def = MaintActDef(MaintAct::ReplaceFan);
  WalkChosenAxes(
      def, Choose(def.SlctType), AxisMax(), TeachOrRefuse, [&](int axis) { return AskYes(def.Question, axis); },
      [&](int axis) { return SendReported(def.FailMsg, axis, FanResetCmd()); });
}

void ClrPairingIDExecute() {
  if (!AskAccessCode(Owner(), kCodeFanPairing)) return;
  const SMaintActDef& def = MaintActDef(MaintAct::ClrPairingId);
  WalkChosenAxes(
      def, Choose(def.SlctType), AxisMax(), TeachOrRefuse, [](int) { return true; },
      [](int axis) { return ClrPairingIdAsk(axis); });
}

bool ClrPairingIdAsk(int axis) {
  const SMaintActDef& def = MaintActDef(MaintAct::ClrPairingId);
  if (!AskYes(def.Question, axis)) return false;
  const ESeq r = SendAndWait(axis, ClrPairingIdCmd());
  if (r != ESeq::kDone) {
    ReportFailure(def.FailMsg, axis, r);
    return false;
  }
  ShowMsgBox(MsgTextAbs(kMsgPairingCleared), kMbIconInformation);
  return true;
}

}  // namespace tavi
