// The simulated controller's maintenance information (region 17) and the
// commands that write it or clear the paired encoder ID, the three
// maintenance thresholds among its parameters, and the write protection of
// its serial numbers in the manufacturing region.
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

constexpr int kMainteItems = 43;
constexpr uint32_t kClockNow = 0x2E8A1C40;  // about September 2024
constexpr int kDrgeItem = 2;
constexpr int kMfgWriteBit = 11;

// Items already set by the parameter table (SimParams.cpp): TLMC, ODOM, TTIM, EMGC.
bool SetByParams(int item) { return item == 0 || item == 1 || item == 6 || item == 7; }

uint32_t Halves(uint16_t hi, uint16_t lo) { return (uint32_t(hi) << 16) | lo; }

}  // namespace

void CSimAxis::InitMainte() {
  if (!cfg_.MainteValues) return;
  // Time stamps a little before the clock; two-value items with signed
  // halves; the flag word; counters.
  for (int item = 0; item < kMainteItems; ++item) {
    if (SetByParams(item)) continue;
    uint32_t v = 1000u + 17u * uint32_t(item);
    switch (item) {
      case 2: v = 2485; break;   // FMAX 248.5 V
      case 3: v = 243; break;    // VMAX 24.3 V
      case 4: v = 2512; break;   // MMAX 251.2 V
      case 8: v = Halves(30, 45); break;                  // TEMP: average 30, highest 45
      case 10: v = Halves(123, 456); break;               // ADMX: 1.23 G, 4.56 G
      case 29: v = Halves(25, uint16_t(-10)); break;      // TMP2: now 25, lowest -10
      case 31: v = Halves(uint16_t(-5), 28); break;       // TMP3: now -5, average 28
      case 6: case 25: case 32: v = 90061; break;         // spans: 1 d 1 h 1 min
      case 33: v = 0x1F; break;                           // MNTF
      case 34: v = uint32_t(-1234); break;                // LDMX -12.34 N
      case 17: v = kClockNow; break;                     // TIMN
      default:
        if ((item >= 11 && item <= 12) || item == 9 || item == 14 || (item >= 18 && item <= 21) || item == 24 ||
            item == 30 || item == 35)
          v = kClockNow - 3600u * uint32_t(item);
        break;
    }
    SetItemLong(17, item, 0, v);
  }
  // The thresholds: target movement count and odometer (m).
  SetItemLong(7, 58, 0, 5000000);
  SetItemLong(7, 59, 0, 12345000);
  uint32_t sup2 = ItemLong(0, 5);
  sup2 = cfg_.Sup2Clock ? (sup2 | (1u << 2)) : (sup2 & ~(1u << 2));
  sup2 = cfg_.Sup2Overload ? (sup2 | (1u << 3)) : (sup2 & ~(1u << 3));
  SetItemLong(0, 5, 0, sup2);
}

void CSimAxis::MainteCommand(int cmd, uint16_t p1, uint16_t p2, uint8_t* result) {
  constexpr uint8_t kRefused = 0x03;
  if (cmd == 0x1D) {
    const bool paired = (ItemLong(0, 5) >> 19) & 1u;
    if (cfg_.RefusePairingId || !paired || p1 != 1) {
      *result = kRefused;
      return;
    }
    ++pairingIdClears_;
    return;
  }
  const int item = cmd - 0x20;
  if (cfg_.RefuseMainteWrites || !ItemAddr(17, item)) {
    *result = kRefused;
    return;
  }
  const uint32_t v = Halves(p1, p2);
  SetItemLong(17, item, 0, v);
  mainteWrites_.emplace_back(item, v);
}

int CSimAxis::PairingIdClears() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return pairingIdClears_;
}

std::vector<std::pair<int, uint32_t>> CSimAxis::MainteWrites() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return mainteWrites_;
}

void CSimAxis::SetMainteRefusals(bool pairingId, bool items) {
  std::lock_guard<std::recursive_mutex> g(m_);
  cfg_.RefusePairingId = pairingId;
  cfg_.RefuseMainteWrites = items;
}

bool CSimAxis::KeepsWrite(uint32_t reg) const {
  const uint16_t first = ItemAddr(5, 0), last = ItemAddr(5, 7);
  if (!first || reg < first || reg > uint32_t(last) + 1) return true;
  if (cfg_.MfgWriteIgnored) return false;
  const uint16_t drge = ItemAddr(10, kDrgeItem);
  return drge && ((Reg(drge) >> kMfgWriteBit) & 1u);
}

}  // namespace tavi::sim
