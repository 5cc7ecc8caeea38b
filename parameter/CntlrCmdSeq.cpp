#include "parameter/CntlrCmdSeq.h"

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {
constexpr int kQueBulk = 0;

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

const SCmdFlags* FlagsOf(int cmd) {
  if (cmd >= CmdSetMainteItem && cmd <= CmdSetMainteItemLast) return &kMainteItemFlags;
  for (const SCmdFlags& f : kCmdFlags)
    if (f.cmd == cmd) return &f;
  return nullptr;
}
}  // namespace

bool CCntlrCmdWait::Start(int axis, int cmd, int p1, int p2) {
  const SCmdFlags* f = FlagsOf(cmd);
  waiting_ = false;
  if (!f || axis < 0 || axis >= 16) return false;
  axis_ = axis;
  cmd_ = cmd;
  // Cleared before the command is queued, so that its reply cannot be lost.
  f->setDone(axis, 0);
  f->setFail(axis, 0);
  if (ModbusMakerCommand(axis, cmd, p1, p2, 0, 0, kQueBulk) != 0) return false;
  waiting_ = true;
  startMs_ = TimeGetMs();
  return true;
}

int CCntlrCmdWait::Tick() {
  if (!waiting_) return kRunning;
  const SCmdFlags* f = FlagsOf(cmd_);
  if (f->isDone(axis_)) {
    f->setDone(axis_, 0);
    waiting_ = false;
    return kAccepted;
  }
  if (f->isFail(axis_)) {
    f->setFail(axis_, 0);
    waiting_ = false;
    return kRefused;
  }
  if (!IsAxisCnct(axis_) || DiffTimeMs(TimeGetMs(), startMs_) >= waitLimitMs_) {
    waiting_ = false;
    return kLost;
  }
  return kRunning;
}

bool CShipSaveSeq::Start(int axis) {
  if (running_) return false;
  axis_ = axis;
  accepted_ = 0;
  running_ = true;
  return true;
}

int CShipSaveSeq::Tick() {
  if (!running_) return kRunning;
  if (!IsAxisCnct(axis_)) {
    running_ = false;
    return kLost;
  }
  if (!cmd_.Waiting()) {
    // A step that cannot be queued fails the save rather than waiting for an
    // answer that never comes.
    if (!cmd_.Start(axis_, CmdSaveShipPara, accepted_ + 1)) {
      running_ = false;
      return kFailed;
    }
    return kRunning;
  }
  switch (cmd_.Tick()) {
    case CCntlrCmdWait::kAccepted:
      if (++accepted_ < kSteps) return kRunning;
      running_ = false;
      return kDone;
    case CCntlrCmdWait::kRefused:
      running_ = false;
      return kFailed;
    case CCntlrCmdWait::kLost:
      running_ = false;
      return IsAxisCnct(axis_) ? kFailed : kLost;
    default:
      return kRunning;
  }
}

uint32_t MapItemValue(int axis, MapItemRef it) {
  uint16_t len = 0;
  GetMapItemLen(axis, it.Area, it.Item, &len);
  return len >= 2 ? uint32_t(MapItemLong(axis, it)) : MapItemVal(axis, it);
}

bool IsPrssAxisMoving(int axis) { return (MapItemValue(axis, mi::PPST) & 0x2) != 0; }

}  // namespace tavi
