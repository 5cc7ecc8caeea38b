/*
 * Cuts the incoming bytes into Modbus RTU frames and asks the bus for a reply plan for each. Bytes
 * wait in buf_ between calls until their implied length is reached or a silence ends them.
 */
#include "sim/SimFrontEnd.h"

#include "link/Crc.h"
#include "platform/Clock.h"

namespace tavi::sim {

// 3.5 characters of 10 bits are 35 bits, hence 35000 / bps in ms: 9600 bps gives 3 + 2 = 5 ms.
int SimSilenceMs(int bps) { return 2 + 35000 / (bps > 0 ? bps : 9600); }

void CSimRtuFrontEnd::Feed(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out) {
  const int silenceMs = SimSilenceMs(bps);
  // A silence before these bytes ends what came before them, however late
  // both are read.
  if (n > 0 && !buf_.empty() && static_cast<int32_t>(nowMs - lastByteMs_) >= silenceMs) Feed(nullptr, 0, nowMs, bps, out);
  if (n > 0) {
    buf_.insert(buf_.end(), p, p + n);
    lastByteMs_ = nowMs;
  }
  const bool quiet = static_cast<int32_t>(nowMs - lastByteMs_) >= silenceMs;
  while (!buf_.empty()) {
    const int need = RequestLength(buf_.data(), buf_.size());
    size_t take = 0;
    if (need > 0 && buf_.size() >= static_cast<size_t>(need)) {
      take = static_cast<size_t>(need);
    } else if (quiet && (need == 0 || buf_.size() > 4)) {
      take = buf_.size();
    } else {
      if (quiet) {  // a piece that never became a frame
        Dropped(buf_.data(), buf_.size());
        buf_.clear();
      }
      return;
    }
    // After a failed check nothing marks where the next frame starts, so the whole buffer goes.
    if (!ModbusCrcOk(buf_.data(), take)) {
      ++bad_;
      Dropped(buf_.data(), buf_.size());
      buf_.clear();
      return;
    }
    SExchange x;
    x.Request.assign(buf_.begin(), buf_.begin() + static_cast<long>(take));
    x.Plan = bus_.Handle(x.Request.data(), x.Request.size());
    x.AtMs = lastByteMs_;
    x.Station = x.Request[0];
    out->push_back(std::move(x));
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(take));
  }
}

}  // namespace tavi::sim
