#pragma once
// Writing the actuator setting into the controller (its six items through a
// parameter write job) and reading it back into the register image.
#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

#include "link/ParaWrtJob.h"  // StartParaWrite
#include "position/tune/ActSet.h"

namespace tavi {

// Starts writing the six setting words of s to the axis; onEnd gets 0 when
// they were written and stored, -1 when the job stopped (the axis dropped
// or its deadline passed). Returns -1, and calls nothing, when the job
// cannot start (an item without address, a job already running).
int WrtActuatorSetToCntlr(const SDatActuator& s, int axis, QObject* owner, std::function<void(int)> onEnd,
                          uint32_t deadlineMs = 30000);
// Queues reads of the six items; nothing when STN1 has no address.
void ReqActuatorSet(int axis);

}  // namespace tavi
