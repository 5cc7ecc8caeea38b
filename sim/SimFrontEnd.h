#pragma once
// Protocol front ends of the simulator: they cut the bytes from the line
// into request frames, check them, and let the bus answer. The Modbus RTU
// front end is here; another protocol adds its own class beside it.
#include <cstdint>
#include <utility>
#include <vector>

#include "sim/SimBus.h"

namespace tavi::sim {

// One request taken from the line and what to send back.
struct SExchange {
  Bytes Request;   // as received, check bytes included
  SReplyPlan Plan;  // empty: no reply
  uint32_t AtMs = 0;  // when its last byte arrived (TimeGetMs): its reply is timed from then
  int Station = -1;   // the station it is addressed to (0: every one), -1 none
};

class ISimFrontEnd {
 public:
  virtual ~ISimFrontEnd() = default;
  // Bytes that arrived at nowMs, sent at bps (n 0: nothing came up to
  // nowMs); appends each complete request with its reply plan. Calls come in
  // the bytes' order, with times that never go back: the silences between
  // frames are taken from these times, not from when the bytes were read.
  virtual void Feed(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out) = 0;
  virtual uint64_t BadFrames() const = 0;
  // What Feed dropped since the last call, each run as it went: bytes that
  // made no request (noise, a frame whose check failed and what came with
  // it, a piece that never became a frame).
  virtual std::vector<Bytes> TakeDropped() { return std::exchange(dropped_, {}); }

 protected:
  void Dropped(const uint8_t* p, size_t n) {
    if (n > 0) dropped_.emplace_back(p, p + n);
  }

 private:
  std::vector<Bytes> dropped_;
};

// The silence that ends a frame of unknown length at bps: 3.5 characters
// and a little.
int SimSilenceMs(int bps);

// Modbus RTU: a frame ends at the length its function code implies, or, for
// a code of unknown length, at 3.5 characters of silence; a frame with a
// bad CRC is dropped with whatever followed it before the next silence.
class CSimRtuFrontEnd final : public ISimFrontEnd {
 public:
  explicit CSimRtuFrontEnd(CSimBus& bus) : bus_(bus) {}
  void Feed(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out) override;
  uint64_t BadFrames() const override { return bad_; }

 private:
  CSimBus& bus_;
  Bytes buf_;
  uint32_t lastByteMs_ = 0;
  uint64_t bad_ = 0;
};

}  // namespace tavi::sim
