#pragma once
// What the benchmarks over the in-process line share: a clock, the wire
// time of the frames that crossed the line, and a simulated controller's
// map installed as the connection scan installs it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include <memory>

#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"
#include "link/RxFrame.h"
#include "platform/FakeLine.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"

namespace tavi::bench {

constexpr int kBps = 230400;
constexpr int kBaudIdx = 5;  // 230,400 bps

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Bytes and frames that crossed the line; requests and replies apart, and
// how often the line stood idle from a reply to the next request for
// longer than kWindowIdleS (a window waiting for its tick: the link's own
// turnaround stays under 2 ms). Those waits are printed beside a bound,
// never counted into one: a bound's ticks are fixed per phase by the
// window's step table, so that a wait too many shows.
constexpr double kWindowIdleS = 0.020;
struct Wire {
  std::atomic<uint64_t> bytes{0};
  std::atomic<uint64_t> frames{0};
  std::atomic<uint64_t> requests{0};
  std::atomic<uint64_t> replies{0};
  std::atomic<int> windowWaits{0};
  std::atomic<double> windowIdle{0};    // s the line stood idle in those waits
  std::atomic<double> lastReplyEnd{0};  // s
  std::atomic<double> firstRequest{0};  // s
  int bps = kBps;  // the line rate
  // Sees every frame as it crosses (rx: toward the controller); set before
  // the line starts.
  std::function<void(bool rx, const uint8_t* p, size_t n)> tap;
  void Reset() {
    bytes = 0;
    frames = 0;
    requests = 0;
    replies = 0;
    windowWaits = 0;
    windowIdle = 0;
    lastReplyEnd = 0;
    firstRequest = 0;
  }
  // A frame the simulator took (request) or sent (reply), as its trace
  // tells them one at a time.
  void Trace(bool request, size_t n) {
    bytes += n;
    frames += 1;
    const double t = Now();
    if (request) {
      if (requests++ == 0) firstRequest = t;
      const double last = lastReplyEnd.load();
      if (last > 0 && t - last > kWindowIdleS) {
        ++windowWaits;
        windowIdle = windowIdle.load() + (t - last);
      }
    } else {
      ++replies;
      lastReplyEnd = t;
    }
  }
  // Every byte at 10 bits.
  double WireSeconds() const { return static_cast<double>(bytes.load()) * 10.0 / bps; }
  // The quiet time before each frame: the link's gap before a request, the
  // controller's 3.5 characters before a reply.
  double GapSeconds() const {
    return static_cast<double>(requests.load()) * FrameGapUs(bps) * 1e-6 +
           static_cast<double>(replies.load()) * 35.0 / bps;
  }
  // Every byte at 10 bits and 3.5 character times of silence after each
  // frame, at the line rate.
  double LimitSeconds() const {
    const double charS = 10.0 / bps;
    return static_cast<double>(bytes.load()) * charS + static_cast<double>(frames.load()) * 3.5 * charS;
  }
};

// The map as the connection scan installs it; the given regions are left
// empty so that every value a benchmark reads comes over the line.
inline void InstallMap(int axis, const sim::CSimAxis& ctl, std::initializer_list<int> emptyRegions) {
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(axis, static_cast<int>(a), ctl.Reg(a));
  if (BuildMapDirectory(axis) != 0 || BuildMapItems(axis) != 0) {
    std::fprintf(stderr, "map not accepted\n");
    std::exit(1);
  }
  SetCntlrId(axis, ctl.ControllerId());
  SetAxisModel(axis, CntlrTypeToModel(static_cast<uint16_t>(ctl.ControllerId() >> 16)));
  SetAxisCnct(axis, 1);
  for (int region : emptyRegions) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, region, &start, &len);
    for (int32_t i = 0; i < len; ++i) SetRegImgVal(axis, start + i, 0);
  }
}

// Small reads queued all at once on axis 0: what the link needs per
// exchange beyond the wire, in s (printed).
inline double CalibrateTurnaround(Wire& wire) {
  constexpr int kReads = 200;
  wire.Reset();
  SetInfoRegCnt(0, 0);
  const double t0 = Now();
  for (int i = 0; i < kReads; ++i) ModbusReadRegisters(0, 0x0600, 2, 0);
  while (GetInfoRegCnt(0) < 2 * kReads && Now() - t0 < 30) SleepMs(1);
  const double wall = Now() - t0;
  const double turn = (wall - wire.LimitSeconds()) / kReads;
  std::printf("link    %4d reads:     %6.3f s  wire limit %6.3f s: %.2f ms an exchange beyond the wire\n", kReads,
              wall, wire.LimitSeconds(), turn * 1e3);
  return turn;
}

// The program's port and communication thread on one end of an in-process
// line, the simulator on the other, replies paced at the wire speed of
// the wire's rate (its index in the rate table baudIdx); every frame
// counted into `wire`.
class PacedLine {
 public:
  PacedLine(sim::CSimBus& bus, Wire& wire, int baudIdx = kBaudIdx) {
    auto dev = pair_.TakeEnd(1);
    dev->Open("sim", wire.bps, nullptr);
    server_ = std::make_unique<sim::CSimServer>(bus, std::move(dev));
    server_->SetPacing(true);
    server_->SetTrace([&wire](bool rx, const uint8_t* p, size_t n) {
      wire.Trace(rx, n);
      if (wire.tap) wire.tap(rx, p, n);
    });
    server_->Start();
    CommUnit().SetLine(pair_.TakeEnd(0));
    if (CommUnit().Open("fake", baudIdx) != 0) {
      std::fprintf(stderr, "port not opened\n");
      std::exit(1);
    }
    thread_ = std::make_unique<TCommThread>(CommUnit(), kProtocolModbus, false);
    thread_->Start();
  }
  ~PacedLine() {
    thread_.reset();
    server_->Stop();
    CommUnit().Close();
    CommUnit().SetLine(nullptr);
  }

 private:
  FakeLinePair pair_;
  std::unique_ptr<sim::CSimServer> server_;
  std::unique_ptr<TCommThread> thread_;
};

}  // namespace tavi::bench
