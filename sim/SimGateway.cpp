// The live values the value monitors read: the gateway's drive-source
// currents of the axes behind it, with their sum and the largest sum since
// the last clear, and the analog values of region 2 of a register
// controller (the older and the newer items, as its configuration lists
// them).
#include <cstdlib>

#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

constexpr uint32_t kCurBlock = 0xF936;  // 16 currents, the sum, the largest sum
constexpr uint32_t kSumReg = kCurBlock + 32, kMaxReg = kCurBlock + 34;
constexpr uint32_t kOptionReg = 0xFA18;

// Region-2 items by built-in number.
constexpr int kVlog = 12, kVmot = 13, kTpcb = 14, kVsns = 60, kVmsn = 61, kTemp = 62, kVfsn = 63;
constexpr uint8_t kAnalogOld = 1, kAnalogNew = 2;

// What an axis draws: the control circuit, the holding current with the
// servo on, and the motor current.
constexpr uint32_t kControlMa = 150, kHoldMa = 400;
constexpr int kCnow = 9;  // status block item (13,9)

}  // namespace

// ---- Register controller ------------------------------------------------------------------

bool CSimAxis::ItemListed(int region, int item) const {
  if (region != 2) return true;
  switch (item) {
    case kVlog: case kVmot: case kTpcb: return (cfg_.AnalogItems & kAnalogOld) != 0;
    case kVsns: case kVmsn: case kTemp: case kVfsn: return (cfg_.AnalogItems & kAnalogNew) != 0;
    default: return true;
  }
}

void CSimAxis::InitAnalog() {
  // 24 V control and motor supply, 32.65 degrees on the board (the raw
  // A/D values of the older items), 48 V drive source.
  SetItemLong(2, kVlog, 0, 578);
  SetItemLong(2, kVmot, 0, 579);
  SetItemLong(2, kTpcb, 0, 300);
  SetItemLong(2, kVsns, 0, 241);
  SetItemLong(2, kVmsn, 0, 240);
  SetItemLong(2, kTemp, 0, 33);
  SetItemLong(2, kVfsn, 0, 480);
}

uint32_t CSimAxis::DriveCurrent() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  const int32_t cnow = static_cast<int32_t>(ItemLong(13, kCnow));
  return kControlMa + (servo_ ? kHoldMa : 0) + static_cast<uint32_t>(std::abs(cnow));
}

// ---- Gateway --------------------------------------------------------------------------------

void CSimGateway::SetAxisSource(std::function<int64_t(int axis)> current) {
  std::lock_guard<std::recursive_mutex> g(m_);
  source_ = std::move(current);
  Measure();
  SetLong(kMaxReg, Long(kSumReg));  // the largest sum of the axes now measured
}

void CSimGateway::SetOptionWord(uint32_t word) { SetLong(kOptionReg, word); }

int CSimGateway::ClearCoilWrites() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return clearCoilWrites_;
}

void CSimGateway::Measure() {
  uint32_t sum = 0;
  for (int i = 0; i < 16; ++i) {
    uint32_t mA = Long(kCurBlock + 2 * static_cast<uint32_t>(i));
    if (source_) {
      const int64_t c = source_(i);
      mA = c < 0 ? 0 : static_cast<uint32_t>(c);
      SetLong(kCurBlock + 2 * static_cast<uint32_t>(i), mA);
    }
    sum += mA;
  }
  SetLong(kSumReg, sum);
  if (sum > Long(kMaxReg)) SetLong(kMaxReg, sum);
}

void CSimGateway::ClearMaxSum() {
  ++clearCoilWrites_;
  Measure();
  SetLong(kMaxReg, Long(kSumReg));
}

void CSimGateway::BeforeRead(uint32_t start, uint32_t count) {
  if (start < kMaxReg + 2 && start + count > kCurBlock) Measure();
}

}  // namespace tavi::sim
