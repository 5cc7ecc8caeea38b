/*
 * Sends a controller command and polls for its answer, one Tick() at a time. Start() clears the
 * command's done and fail flags for the axis and queues the request; later ticks look at those
 * flags, then at the connection and the deadline, and hand out the result once before the wait
 * goes idle. The shipping-area save drives one such wait through four acceptances in a row, so
 * ticking the save also ticks the nested wait.
 */
#include "parameter/CntlrCmdSeq.h"

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

struct SCmdFlags {
  int cmd;
  void (*setDone)(int, uint8_t);
  void (*setFail)(int, uint8_t);
  int (*isDone)(int);
  int (*isFail)(int);
};
constexpr SCmdFlags kCmdFlags[] = {
    {CmdInitPara, SetParaInitDone, SetParaInitFail, IsParaInitDone, IsParaInitFail},
    {CmdInitUserDat, SetUserDatInitDone, SetUserDatInitFail, IsUserDatInitDone, IsUserDatInitFail},
    {CmdSaveShipPara, SetShipParaSaveDone, SetShipParaSaveFail, IsShipParaSaveDone, IsShipParaSaveFail},
    {CmdClrPairingId, SetPairIdClrDone, SetPairIdClrFail, IsPairIdClrDone, IsPairIdClrFail},
};
// Every maintenance item write (commands 32-74) answers on one pair.
constexpr SCmdFlags kMainteItemFlags = {CmdSetMainteItem, SetMainteSetDone, SetMainteSetFail, IsMainteSetDone,
                                        IsMainteSetFail};

// The item range shares one flag pair per axis, so an answer does not tell which item it belongs
// to. A null result makes Start() refuse the command, which is why StpWait() can use the pointer
// unchecked.
const SCmdFlags* FlagsOf(int cmd) {
  if (cmd >= CmdSetMainteItem && cmd <= CmdSetMainteItemLast) return &kMainteItemFlags;
  for (const SCmdFlags& f : kCmdFlags)
    if (f.cmd == cmd) return &f;
  return nullptr;
}
}  // namespace

CCntlrCmdWait::CCntlrCmdWait() {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWait>([this] { return StpWait(); }));
}

bool CCntlrCmdWait::Start(int axis, int cmd, int p1, int p2) {
  const SCmdFlags* f = FlagsOf(cmd);
  // Halted before the checks, so a call that returns false also drops a wait still under way.
  run_.Halt();
  if (!f || axis < 0 || axis >= 16) return false;
  axis_ = axis;
  cmd_ = cmd;
  // Cleared before the command is queued, so that its reply cannot be lost.
  f->setDone(axis, 0);
  f->setFail(axis, 0);
  if (ModbusMakerCommand(axis, cmd, p1, p2, 0, 0, kModbusQueBulk) != 0) return false;
  run_.Start(EStep::kWait);
  return true;
}

// Answer() stores the result and halts the runner, so the end is returned once and later ticks
// give kRunning.
ESeq CCntlrCmdWait::Tick() {
  result_ = ESeq::kRunning;
  if (!run_.Idle()) run_.Tick();
  return result_;
}

void CCntlrCmdWait::Answer(ESeq r) {
  result_ = r;
  run_.Halt();
}

// The answer is taken before the axis and the deadline are looked at: an
// answer that came in time counts even when the axis dropped since.
int CCntlrCmdWait::StpWait() {
  const SCmdFlags* f = FlagsOf(cmd_);
  if (f->isDone(axis_)) {
    f->setDone(axis_, 0);
    Answer(ESeq::kDone);
  } else if (f->isFail(axis_)) {
    f->setFail(axis_, 0);
    Answer(ESeq::kFailed);
  } else if (!IsAxisCnct(axis_)) {
    Answer(ESeq::kLost);
  } else if (run_.Late(waitLimitMs_)) {
    Answer(ESeq::kStalled);
  }
  return 0;
}

CShipSaveSeq::CShipSaveSeq() {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kSend>([this] { return StpSend(); }),
                StepAt<EStep::kWait>([this] { return StpWait(); }));
  run_.SetLost([this] { return !IsAxisCnct(axis_); });
  run_.SetEnded([this](ESeq why, int) {
    result_ = why == ESeq::kDone || why == ESeq::kLost ? why : ESeq::kFailed;
  });
}

bool CShipSaveSeq::Start(int axis) {
  if (Running()) return false;
  axis_ = axis;
  accepted_ = 0;
  run_.Start(EStep::kSend);
  return true;
}

ESeq CShipSaveSeq::Tick() {
  result_ = ESeq::kRunning;
  if (!run_.Idle()) run_.Tick();
  return result_;
}

// A step that cannot be queued fails the save rather than waiting for an
// answer that never comes.
int CShipSaveSeq::StpSend() {
  // The count of accepted steps gives p1: 0 accepted sends 1, 3 accepted sends 4.
  if (!cmd_.Start(axis_, CmdSaveShipPara, accepted_ + 1)) return kErrStep;
  run_.Go(EStep::kWait);
  return 0;
}

int CShipSaveSeq::StpWait() {
  switch (cmd_.Tick()) {
    case ESeq::kDone:
      if (++accepted_ < kSteps)
        run_.Go(EStep::kSend);
      else
        run_.End(ESeq::kDone, 0);
      return 0;
    case ESeq::kFailed:
      return kErrStep;
    case ESeq::kLost:
    case ESeq::kStalled:
      // The connection is read again here, so a stalled wait counts as kLost if the axis is down
      // by now, and a lost one as kFailed if it is back.
      run_.End(IsAxisCnct(axis_) ? ESeq::kFailed : ESeq::kLost, 0);
      return 0;
    default:
      return 0;
  }
}

uint32_t MapItemValue(int axis, MapItemRef it) {
  // An item whose length is not filled in stays at 0 and is read as one register.
  uint16_t len = 0;
  GetMapItemLen(axis, it.Area, it.Item, &len);
  return len >= 2 ? uint32_t(MapItemLong(axis, it)) : MapItemVal(axis, it);
}

bool IsPrssAxisMoving(int axis) { return (MapItemValue(axis, mi::PPST) & 0x2) != 0; }

}  // namespace tavi
