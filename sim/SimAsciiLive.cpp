// The live words of a simulated old-protocol controller and its free
// memory: what the analog, velocity/current and direct register monitors
// read with "R4".
#include "sim/SimAscii.h"

namespace tavi::sim {

namespace {

constexpr uint32_t kAdWordAddr = 0x740C, kVelCurAddr = 0x7410, kDevAddr = 0x741A;
// The rest of area 1 behind the selected position's words.
constexpr uint32_t kFreeFrom = 1024 + CSimAsciiAxis::kWords, kAreaEnd = 0x0800;

}  // namespace

void CSimAsciiAxis::SetAdWord(uint32_t word) {
  std::lock_guard<std::recursive_mutex> g(m_);
  adWord_ = word;
}

void CSimAsciiAxis::SetVelCur(int16_t current, int16_t velocity) {
  std::lock_guard<std::recursive_mutex> g(m_);
  velCur_ = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(current)) << 16) |
                                static_cast<uint16_t>(velocity));
}

void CSimAsciiAxis::SetDeviation(int32_t pulses) {
  std::lock_guard<std::recursive_mutex> g(m_);
  dev_ = pulses;
}

void CSimAsciiAxis::SetMem(uint32_t addr, int32_t v) {
  std::lock_guard<std::recursive_mutex> g(m_);
  mem_[addr] = v;
}

bool CSimAsciiAxis::ReadLive(uint32_t addr, int32_t* v) const {
  switch (addr) {
    case kAdWordAddr: *v = static_cast<int32_t>(adWord_); return true;
    case kVelCurAddr: *v = velCur_; return true;
    case kDevAddr: *v = dev_; return true;
    default: break;
  }
  if (const auto it = mem_.find(addr); it != mem_.end()) {
    *v = it->second;
    return true;
  }
  if (addr < kFreeFrom || addr >= kAreaEnd) return false;  // nothing behind it
  const uint32_t element = slct_ >= 0 ? static_cast<uint32_t>(slct_) << 16 : 0;
  *v = static_cast<int32_t>(element | addr);
  return true;
}

}  // namespace tavi::sim
