#pragma once
// The simulated line: the stations on it, the faults to put into their
// replies, and the reply plan for each request frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/SimFault.h"
#include "sim/SimPlan.h"
#include "sim/SimStation.h"

namespace tavi::sim {

class CSimBus {
 public:
  CSimAxis& AddAxis(const SAxisConfig& cfg);
  // followAxes: the gateway measures the drive current of the axes on the
  // bus (station n as axis n - 1); otherwise its currents stay fixed.
  CSimGateway& AddGateway(bool followAxes = false);
  // The axis answering at a station, or null.
  CSimAxis* Axis(int station);
  std::vector<CSimAxis*> Axes();

  void AddFault(const SFault& f);
  // The faults cleared, and the stations a fault dropped back on the line.
  void ClearFaults();
  size_t PendingFaults();
  // Faults at random (CSimFaultQueue::SetRandom).
  CSimFaultQueue& Faults() { return faults_; }

  // One request frame, CRC included and already checked.
  SReplyPlan Handle(const uint8_t* frame, size_t n);

  uint64_t Requests() const { return requests_.load(); }
  uint64_t Replies() const { return replies_.load(); }

 private:
  std::mutex m_;
  std::vector<std::unique_ptr<CSimStation>> stations_;
  std::vector<int> dropped_;  // stations silent since a Drop fault
  CSimFaultQueue faults_;
  std::atomic<uint64_t> requests_{0};
  std::atomic<uint64_t> replies_{0};
};

// Length of a request frame (CRC included) from its first bytes: the length,
// -1 while too few bytes are held to tell, 0 for a function code whose
// length the simulator does not know (the frame then ends by silence).
int RequestLength(const uint8_t* p, size_t n);

}  // namespace tavi::sim
