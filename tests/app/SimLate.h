#pragma once
// What the simulator tells of its own lateness: a reply whose first byte
// left more than 20 ms after it was due. The simulator program prints one
// line on its error channel for each,
//   tavi-sim: late reply to station S: due D ms after the request, began W ms after it
// (D: the delay the reply was asked for, W: when it began, both counted
// from the request's arrival); the in-process simulator tells the same
// through its server. A test that starts the program may press connect a
// second time only when its first scan missed a controller whose reply the
// simulator began past the scan's window although it was due within it
// (WaitScanFound).
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Clock.h"

namespace tavi::test {

struct SimLateReply {
  int station = 0;
  int dueMs = 0;        // after the request's arrival
  int beganMs = 0;      // after the request's arrival
  uint32_t seenMs = 0;  // the test's clock (TimeGetMs) when the test was told
};

// The reply one such line tells of; nothing for any other line.
inline std::optional<SimLateReply> ParseSimLateLine(const QByteArray& line) {
  const QByteArray text = line.trimmed();
  SimLateReply r;
  int used = -1;
  if (std::sscanf(text.constData(), "tavi-sim: late reply to station %d: due %d ms after the request, began %d ms after it%n",
                  &r.station, &r.dueMs, &r.beganMs, &used) != 3 ||
      used != int(text.size()) || r.station < 0 || r.station > 255 || r.dueMs < 0 || r.beganMs < r.dueMs)
    return std::nullopt;
  return r;
}

// The late replies a simulator told of, kept with the time they were told.
class SimLateLog {
 public:
  // What the simulator answers as: its stations and protocols.
  std::vector<int> stations;
  bool modbus = true;
  bool ascii = false;

  // From any thread.
  void Add(SimLateReply r) {
    r.seenMs = TimeGetMs();
    std::lock_guard<std::mutex> g(m_);
    replies_.push_back(r);
  }
  // Those told at sinceMs or later; every one without it.
  std::vector<SimLateReply> Since(std::optional<uint32_t> sinceMs) const {
    std::lock_guard<std::mutex> g(m_);
    std::vector<SimLateReply> out;
    for (const SimLateReply& r : replies_)
      if (!sinceMs || static_cast<int32_t>(r.seenMs - *sinceMs) >= 0) out.push_back(r);
    return out;
  }

 private:
  mutable std::mutex m_;
  std::vector<SimLateReply> replies_;
};

}  // namespace tavi::test
