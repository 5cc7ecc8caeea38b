#include "parameter/PairStatQuery.h"

#include <QEventLoop>
#include <QTimer>

#include "data/AxisData.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kQuePriority = 1;
constexpr int kPollMs = 10;

}  // namespace

bool PairNeedsServoOff(int16_t word) { return (static_cast<uint16_t>(word) & (0x02 | 0x04 | 0x20 | 0x40)) != 0; }

int QueryPairStat(int axis, int16_t* word, uint32_t limitMs) {
  if (!IsAxisCnct(axis)) return kPairStatLost;
  SetPairStatDone(axis, 0);
  SetPairStatFail(axis, 0);
  if (ModbusMakerCommand(axis, CmdPairStat, 0, 0, 0, 0, kQuePriority) != 0) return kPairStatNotQueued;
  const uint32_t start = TimeGetMs();
  int result = kPairStatTimeout;
  auto check = [&]() -> bool {
    if (IsPairStatDone(axis)) {
      *word = GetPairStatWord(axis);
      result = kPairStatAnswered;
    } else if (IsPairStatFail(axis)) {
      result = kPairStatRefused;
    } else if (!IsAxisCnct(axis)) {
      result = kPairStatLost;
    } else if (DiffTimeMs(TimeGetMs(), start) >= limitMs) {
      result = kPairStatTimeout;
    } else {
      return false;
    }
    return true;
  };
  if (check()) return result;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (check()) loop.quit();
  });
  poll.start();
  loop.exec();
  return result;
}

}  // namespace tavi
