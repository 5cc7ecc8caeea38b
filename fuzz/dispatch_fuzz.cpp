// Fuzz target: the Modbus reply dispatcher and its handlers, on axes whose
// register maps come from simulated controllers.
//
// Input: byte 0 picks the station (0, 1, 3, 208, 17), byte 1 the request
// length; then the request after its station byte, then the reply after
// its station byte (byte 2 of the input says whether the reply carries the
// request's station or another).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/CommUnit.h"
#include "link/ModbusReply.h"
#include "sim/SimStation.h"

namespace {

void InstallMap(int axis, bool itemList) {
  tavi::sim::SAxisConfig cfg;
  cfg.Station = axis + 1;
  cfg.ItemList = itemList;
  cfg.ServoPress = true;
  tavi::sim::CSimAxis ctl(cfg);
  for (uint32_t a = 0; a < 65536; ++a) tavi::SetRegImgVal(axis, static_cast<int>(a), ctl.Reg(a));
  tavi::BuildMapDirectory(axis);
  tavi::BuildMapItems(axis);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    tavi::InitAxisDataLocks();
    InstallMap(0, true);
    InstallMap(2, false);
    return true;
  }();
  (void)ready;
  if (size < 3) return 0;
  static const uint8_t kStations[] = {0, 1, 3, 208, 17};
  const uint8_t station = kStations[data[0] % 5];
  const size_t reqLen = 1 + (data[1] % 64);
  const uint8_t* p = data + 3;
  const size_t n = size - 3;
  std::vector<uint8_t> req(1, station), rep;
  req.insert(req.end(), p, p + (reqLen - 1 < n ? reqLen - 1 : n));
  const size_t used = req.size() - 1;
  if (n > used) {
    rep.push_back((data[2] & 1) ? station : static_cast<uint8_t>(station + 1));
    rep.insert(rep.end(), p + used, p + n);
  }
  tavi::SDispatchInfo info;
  const int r = tavi::DispatchModbusReply(req.data(), req.size(), rep.empty() ? nullptr : rep.data(), rep.size(), &info);
  if (!(r == 0 || r == -1 || r == tavi::kErrReplyFrame || (r >= 1 && r <= 255))) std::abort();
  if (info.PauseMs != 0 && info.PauseMs != 1000) std::abort();
  // Requests the handlers queued (the gateway's follow-up read) are taken
  // out again; emptying the whole queues would wipe 500 kB every input.
  char drop[tavi::kQueGetBuf];
  while (tavi::CommUnit().PopRequest(drop) == 0) {
  }
  return 0;
}
