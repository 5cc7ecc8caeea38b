/*
 * Queues the command that empties one axis's position table and follows it without blocking. Start
 * takes the hold on the axis and sets axis_, which marks a wait as running; Tick drives StpWait
 * through the runner until a flag or the time limit settles it. Every ending goes through End,
 * which frees the hold and sets axis_ back to -1 so that Start can be used again.
 */
#include "position/InitPosSeq.h"

#include "axis/TeachMode.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kMsgTitle = 1208;   // "全ﾎﾟｼﾞｼｮﾝﾃﾞｰﾀｸﾘｱ"
constexpr int kMsgNotDone = 984;  // "未完了"

}  // namespace

CInitPosSeq::CInitPosSeq(Env env) : env_(std::move(env)) {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWait>([this] { return StpWait(); }));
  run_.SetClock(env_.nowMs);
  run_.SetLost([this] { return axis_ >= 0 && !IsAxisCnct(axis_); });
  // The axis is copied because End sets axis_ to -1 and the message still has to name it.
  run_.SetEnded([this](ESeq why, int) {
    if (why != ESeq::kLost) return;
    const int axis = axis_;
    End(ESeq::kLost);
    env_.ask->BoxAxisPnt(kMsgTitle, kMsgNotDone, axis, -1, kMbIconWarning);
  });
}

CInitPosSeq::~CInitPosSeq() { End(ESeq::kStopped); }

void CInitPosSeq::End(ESeq result) {
  hold_.FreeAll();
  axis_ = -1;
  result_ = result;
  run_.Halt();
}

bool CInitPosSeq::Start(int axis) {
  if (axis_ >= 0 || !env_.ask) return false;
  IPntAsk& ask = *env_.ask;
  // EnvSetting.Axis is the highest axis number, not a count, so an axis equal to it is accepted.
  if (axis < 0 || axis > int(EnvSetting.Axis) || axis >= kQntAxis) return false;
  if (IsAxisBusy(axis)) {
    ask.Box(MsgText(215), kMbIconWarning);
    return false;
  }
  if (IsPcMotionActive(axis)) {
    ask.BoxAxisPnt(216, 217, axis, -1, kMbIconWarning);
    return false;
  }
  if (!IsModeTeach(axis) && AskSwitchToTeachMode(axis) != 0) {
    ask.ErrBox(0x124, axis, -1);
    return false;
  }
  const QString question = FormatMsg(QStringLiteral("%ls\n%ls"), {MsgText(1209), MsgText(476)});
  if (ask.Box(question, kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return false;
  // Open editors of the axis would go on showing the old table.
  if (env_.closePntWindows && !env_.closePntWindows(axis)) return false;
  // The questions above let other work run: the axis may be taken by now.
  if (!hold_.Take(axis)) {
    ask.Box(MsgText(215), kMbIconWarning);
    return false;
  }
  // Flags left by an earlier clear would end the new wait at its first step, so they go before the
  // command is queued.
  SetUserDatInitDone(axis, 0);
  SetUserDatInitFail(axis, 0);
  SetMoveCmdDone(axis, 0);
  if (ModbusMakerCommand(axis, CmdInitUserDat, 0, 0, 0, 0, kQueBulk) != 0) {
    hold_.FreeAll();
    ask.ErrBox(kErrComm, axis, -1);
    return false;
  }
  axis_ = axis;
  result_ = ESeq::kRunning;
  run_.Start(EStep::kWait);
  return true;
}

ESeq CInitPosSeq::Tick() {
  // The result is told once, by the Tick that ends the wait; later calls find axis_ at -1 and
  // return kRunning.
  if (axis_ < 0) return ESeq::kRunning;
  run_.Tick();
  return result_;
}

int CInitPosSeq::StpWait() {
  const int axis = axis_;
  IPntAsk& ask = *env_.ask;
  // A clear the controller took says nothing: the dialog's controls come
  // back for the next axis. One that did not happen is said.
  if (IsUserDatInitDone(axis)) {
    SetUserDatInitDone(axis, 0);
    End(ESeq::kDone);
  } else if (IsUserDatInitFail(axis)) {
    SetUserDatInitFail(axis, 0);
    End(ESeq::kFailed);
    ask.BoxAxisPnt(kMsgTitle, kMsgNotDone, axis, -1, kMbIconWarning);
  } else if (run_.Late(limitMs_)) {
    End(ESeq::kStalled);
    ask.ErrBox(kErrRecvTimeout, axis, -1);
  }
  return 0;
}

}  // namespace tavi
