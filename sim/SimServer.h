#pragma once
// The simulator's side of the line: reads request frames, lets the bus
// answer them, and writes the replies, optionally paced at the wire speed
// of the line's rate. Runs on its own thread over any serial-line end (a
// pseudo-terminal master or an in-process fake line).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/SerialLine.h"
#include "sim/SimBus.h"
#include "sim/SimFrontEnd.h"

namespace tavi::sim {

class CSimServer {
 public:
  // Serves the bus through the Modbus RTU front end.
  CSimServer(CSimBus& bus, std::unique_ptr<SerialLine> line);
  // Serves through the given protocol front end.
  CSimServer(std::unique_ptr<ISimFrontEnd> frontEnd, std::unique_ptr<SerialLine> line);
  ~CSimServer();
  CSimServer(const CSimServer&) = delete;
  CSimServer& operator=(const CSimServer&) = delete;

  // Wire pacing: a reply starts after the request's own wire time and 3.5
  // character times, and its bytes arrive no sooner than the last bit of
  // each would have crossed the line at its rate.
  void SetPacing(bool on) { pacing_.store(on); }
  bool Pacing() const { return pacing_.load(); }
  // Rate in bps used for pacing and for the silence that ends a frame of
  // unknown length; by default the line's own rate.
  void SetRateSource(std::function<int()> rate);
  // Every frame in (rx true) and out, for logs.
  void SetTrace(std::function<void(bool rx, const uint8_t* p, size_t n)> trace);

  void Start();
  void Stop();
  uint64_t FramesIn() const { return framesIn_.load(); }
  // Requests whose reply has been written whole (or that get none).
  uint64_t FramesDone() const { return framesDone_.load(); }
  uint64_t BadFrames() const { return badFrames_.load(); }

 private:
  void Run();
  int CurrentRate();
  void Answer(const SExchange& x);

  std::unique_ptr<ISimFrontEnd> front_;
  std::unique_ptr<SerialLine> line_;
  std::mutex cfgLock_;
  std::function<int()> rate_;
  std::function<void(bool, const uint8_t*, size_t)> trace_;
  std::atomic<bool> pacing_{false};
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> framesIn_{0};
  std::atomic<uint64_t> framesDone_{0};
  std::atomic<uint64_t> badFrames_{0};
  std::thread th_;
};

}  // namespace tavi::sim
