// Fuzz target: the ASCII reply dispatcher and its handlers.
//
// Input: byte 0 picks the request (one of the frames below), byte 1 its
// axis (low 4 bits), the axis' model row (bits 4-5) and whether a position
// is selected (bit 6); the rest is the reply as it came off the line, of
// any length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "link/AsciiFrame.h"
#include "link/AsciiReply.h"
#include "link/CommUnit.h"

namespace {

struct Request {
  const char* Cmd;
  int32_t A1, A2, A3;
  const char* D;
};

const Request kRequests[] = {
    {"R4", 0x6800, 0, 0, nullptr}, {"R4", 6, 0, 0, nullptr},      {"R4", 23, 0, 0, nullptr},
    {"R4", 42, 0, 0, nullptr},     {"R4", 43, 0, 0, nullptr},     {"R4", 47, 0, 0, nullptr},
    {"R4", 31, 0, 0, nullptr},     {"R4", 100, 0, 0, nullptr},    {"R4", 1024, 0, 0, nullptr},
    {"R4", 1055, 0, 0, nullptr},   {"R4", 2047, 0, 0, nullptr},   {"R4", 0x7009, 0, 0, nullptr},
    {"R4", 0x73FF, 0, 0, nullptr}, {"R4", 0x7401, 0, 0, nullptr}, {"R4", 0x7413, 0, 0, nullptr},
    {"T4", 17, 0, 0, nullptr},     {"W4", 5, 0, 0, nullptr},      {"Q1", 1, 5, 0, nullptr},
    {"Q2", 1, 0, 0, nullptr},      {"Q3", 1, 7, 0, nullptr},      {"Q4", 1, 0, 0, nullptr},
    {"V5", 1, 9, 0, nullptr},      {"V6", 0, 0, 0, nullptr},      {"a", 100, 0, 0, nullptr},
    {"b", 1, 0, 0, nullptr},       {"d", 0, 0, 0, nullptr},       {"g", 1, 2, 0, nullptr},
    {"h", 0, 0, 0, "n000000000"},  {"i", 1, 0, 0, nullptr},       {"j", 1, 0, 0, nullptr},
    {"l", 1, 2, 0, nullptr},       {"m", -5, 0, 0, nullptr},      {"n", 0, 0, 0, nullptr},
    {"o", 0, 0, 0, nullptr},       {"p", 0, 5, 0, nullptr},       {"q", 1, 0, 0, nullptr},
    {"r", 3, 0, 0, nullptr},       {"s", 5, 0, 0, nullptr},       {"t", 0, 0, 0, nullptr},
    {"v", 2, 1, 1, nullptr},       {"xxs", 5, 0, 0, nullptr},     {"z", 1, 1, 0, nullptr},
};
constexpr size_t kQntRequests = sizeof kRequests / sizeof kRequests[0];

const int kModels[4] = {0, 3, 4, 11};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    tavi::InitAxisDataLocks();
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  const Request& r = kRequests[data[0] % kQntRequests];
  const int axis = data[1] & 0x0F;
  tavi::SetAxisModel(axis, kModels[(data[1] >> 4) & 3]);
  tavi::SetSlctPntNo(axis, (data[1] & 0x40) ? 63 : -1);
  char req[tavi::kAsciiFrameBuf];
  Check(tavi::AsciiBuildFrame(req, axis, r.Cmd, r.A1, r.A2, r.A3, r.D) == 0);
  const uint8_t* rep = data + 2;
  const size_t n = size - 2;
  const int res = tavi::DispatchAsciiReply(reinterpret_cast<const uint8_t*>(req), tavi::kAsciiFrameLen, rep, n);
  Check(res == 0 || res == tavi::kErrReplyFrame);
  Check(n == tavi::kAsciiFrameLen || res == tavi::kErrReplyFrame);
  // The handlers store; they never queue a request.
  Check(!tavi::CommUnit().HasRequest());
  return 0;
}
