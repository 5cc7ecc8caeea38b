/*
 * Routes an alarm reset to the old-protocol link or to the Modbus request builder, depending on
 * EnvSetting.Prt.
 */
#include "alarm/AlarmHooks.h"

#include <atomic>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {
IAlarmLink g_defLink;
std::atomic<IAlarmLink*> g_link{nullptr};

constexpr int kQueBulk = 0;
}  // namespace

void SetAlarmLink(IAlarmLink* link) { g_link.store(link); }

IAlarmLink& AlarmLink() {
  IAlarmLink* l = g_link.load();
  // With no link installed the default object answers -1, so callers need no null check.
  return l ? *l : g_defLink;
}

int SendAlarmRst(int axis) {
  if (axis < 0 || axis >= kQntAxis) return -1;
  if (EnvSetting.Prt == 0) return AlarmLink().AsciiAlarmRst(axis);
  return ModbusMakerCommand(axis, CmdReset, 0, 0, 0, 0, kQueBulk);
}

}  // namespace tavi
