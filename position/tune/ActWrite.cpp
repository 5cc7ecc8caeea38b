#include "position/tune/ActWrite.h"

#include "axis/ParaWrtJob.h"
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
  for (int i = 0; i < 6; ++i) {
    if (GetMapItemAddr(axis, mi::STN1.Area, mi::STN1.Item + i, 0, &addr[size_t(i)]) != 0 || addr[size_t(i)] == 0)
      return -1;
    value[size_t(i)] = int32_t(w[size_t(i)]);
  }
  return StartParaWrite(axis, addr, value, owner, std::move(onEnd), deadlineMs);
}

int StartParaWrite(int axis, const std::vector<uint16_t>& addr, const std::vector<int32_t>& value, QObject* owner,
                   std::function<void(int)> onEnd, uint32_t deadlineMs) {
  CPara* job = nullptr;
  try {
    job = new CPara(owner, axis);
  } catch (int) {
    return -1;
  }
  job->SetDeadlineMs(deadlineMs);
  job->SetReleaseAtEnd(true);
  job->SetOnEnd([job, onEnd](bool ok) {
    job->deleteLater();
    if (onEnd) onEnd(ok ? 0 : -1);
  });
  if (job->WrtPara(addr, value) != 0) {
    delete job;
    return -1;
  }
  return 0;
}

void ReqActuatorSet(int axis) {
  for (int i = 0; i < 6; ++i) {
    uint16_t a = 0;
    if (GetMapItemAddr(axis, mi::STN1.Area, mi::STN1.Item + i, 0, &a) != 0 || a == 0) {
      if (i == 0) return;
      continue;
    }
    ModbusReadRegisters(axis, a, 2, 0);
  }
}

}  // namespace tavi
