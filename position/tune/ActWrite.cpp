/*
 * Sends the six words of an actuator setting to an axis as one write job, and queues the reads
 * that fetch them back.
 */
#include "position/tune/ActWrite.h"

#include "link/ParaWrtJob.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/TuneItems.h"
#include "link/ModbusReq.h"

namespace tavi {

int WrtActuatorSetToCntlr(const SDatActuator& s, int axis, QObject* owner, std::function<void(int)> onEnd,
                          uint32_t deadlineMs) {
  std::vector<uint16_t> addr(6);
  std::vector<int32_t> value(6);
  const ActWords w = ActToWords(s);
  // Each address is resolved before the job starts, so a missing one never leaves a setting half
  // written.
  for (int i = 0; i < 6; ++i) {
    if (GetMapItemAddr(axis, mi::STN1.Area, mi::STN1.Item + i, 0, &addr[size_t(i)]) != 0 || addr[size_t(i)] == 0)
      return -1;
    value[size_t(i)] = int32_t(w[size_t(i)]);
  }
  return StartParaWrite(axis, addr, value, owner, std::move(onEnd), deadlineMs);
}

void ReqActuatorSet(int axis) {
  for (int i = 0; i < 6; ++i) {
    uint16_t a = 0;
    if (GetMapItemAddr(axis, mi::STN1.Area, mi::STN1.Item + i, 0, &a) != 0 || a == 0) {
      if (i == 0) return;
      continue;
    }
    // Each item is a 32-bit word, hence two registers.
    ModbusReadRegisters(axis, a, 2, 0);
  }
}

}  // namespace tavi
