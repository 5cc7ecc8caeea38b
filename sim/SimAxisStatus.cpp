// The live status of a simulated register controller: the status block
// (region 13) and the monitor values follow a simple motion, the lamps and
// mode bits follow the servo, home and MANU state, control lines force
// status bits, and the output test (command 17) drives the PIO outputs.
// The identification, capability and field-bus items a status monitor
// reads are set up once with the map.
#include <cmath>

#include "platform/Clock.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

// Items by (region, built-in item number).
struct It {
  int r, i;
};
constexpr It kPnow{13, 0}, kDipm{13, 2}, kDopm{13, 3}, kDsse{13, 6}, kStat{13, 7}, kVnow{13, 8}, kCnow{13, 9},
    kDevi{13, 10}, kSipm{13, 12}, kPnwp{13, 16}, kVnwp{13, 17}, kCnwf{13, 18}, kFbfc{13, 20}, kOllv{13, 21};
constexpr It kDsse1{1, 2}, kMonPnow{3, 0}, kMonVnow{3, 2}, kMonCnow{3, 3}, kMcur{3, 4}, kMonCnwf{3, 10};
constexpr It kSpts{0, 3}, kSup2{0, 5}, kMxio{2, 16}, kTakt{2, 64}, kMini{2, 66}, kPcb{14, 3};
constexpr It kFmod{7, 45}, kFbrs{7, 47}, kNtyp{7, 48};

constexpr uint32_t kFbRead = 0xC000, kFbWrite = 0xC100;  // field-bus words from and to the PLC

// Special inputs the simulated controller has: home sensor, home check,
// enable switch, mode switch.
constexpr uint32_t kSptsBits = (1u << 0) | (1u << 3) | (1u << 7) | (1u << 8);
// Capabilities: force control, servo monitor, overload level, cycle time,
// MAC address.
constexpr uint32_t kSup2Bits = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4) | (1u << 5);
// Board: home-check and port-switch inputs; the field-bus board.
constexpr uint32_t kPcbBits = 1u << 2;
constexpr uint32_t kPcbFieldBus = 1u << 12;

// Pulses of v in units of 0.01 mm / scale: 800 pulses per revolution on a
// 10 mm lead.
int32_t ToPulses(int32_t v, int scale = 1) { return static_cast<int32_t>(int64_t(v) * 8 / (10 * scale)); }

}  // namespace

void CSimAxis::InitLiveStatus() {
  auto set = [this](It it, uint32_t v) { SetItemLong(it.r, it.i, 0, v); };
  auto add = [this](It it, uint32_t bits) { SetItemLong(it.r, it.i, 0, ItemLong(it.r, it.i) | bits); };
  add(kSpts, kSptsBits);
  add(kSup2, kSup2Bits);
  add(kPcb, kPcbBits);
  set(kMxio, (16u << 16) | 16u);
  set(kTakt, 1234);  // 1.234 s
  set(kMini, 1);
  set(kMcur, 1500);
  if (cfg_.FieldBus) {
    // EtherNet/IP in the half direct-value mode; the address and IPv4
    // address are the parameters' own.
    add(kPcb, kPcbFieldBus);
    set(kNtyp, 7);
    set(kFmod, 2);
    set(kFbrs, 0);
    for (int i = 0; i < 6; ++i) SetItemLong(5, 16 + i, 0, 0x1Bu * static_cast<uint32_t>(i));  // DEV0..DEV5
  }
  // Port functions: input i and output i carry function i + 1; the first
  // four ports name a second function in their high byte.
  for (int i = 0; i < 16; ++i) {
    const uint32_t alt = i < 4 ? static_cast<uint32_t>(13 + i) : static_cast<uint32_t>(i + 1);
    SetItemLong(15, i, 0, (alt << 8) | static_cast<uint32_t>(i + 1));
    SetItemLong(16, i, 0, (alt << 8) | static_cast<uint32_t>(i + 1));
  }
  // The PLC's words: target 150.00 mm, band 0.10 mm, speed 100, acceleration
  // 0.30 G, push current 50 %, control signals.
  const uint16_t plc[] = {0, 15000, 0, 10, 100, 30, 50, 0x0011};
  for (size_t k = 0; k < sizeof plc / sizeof plc[0]; ++k) SetReg(kFbRead + static_cast<uint32_t>(k), plc[k]);
}

void CSimAxis::RefreshLive() {
  std::lock_guard<std::recursive_mutex> g(m_);
  auto set = [this](It it, uint32_t v) { SetItemLong(it.r, it.i, 0, v); };
  auto forced = [this](LiveItem k, uint32_t v) {
    const int n = static_cast<int>(k);
    return (v | liveSet_[n]) & ~liveClear_[n];
  };
  const int32_t pos = LivePosition();
  const int32_t spd = static_cast<int32_t>(std::lround(SpeedNow(SimNowMs())));
  const uint32_t aspd = static_cast<uint32_t>(spd < 0 ? -spd : spd);
  const uint32_t cur = servo_ ? 120 + aspd / 50 : 0;

  set(kPnow, static_cast<uint32_t>(pos));
  set(kMonPnow, static_cast<uint32_t>(pos));
  set(kVnow, static_cast<uint32_t>(spd));
  set(kMonVnow, static_cast<uint32_t>(spd));
  set(kPnwp, static_cast<uint32_t>(ToPulses(pos, PosScale())));
  set(kVnwp, static_cast<uint32_t>(ToPulses(spd)));
  set(kCnow, cur);
  set(kMonCnow, cur);
  set(kCnwf, cur);
  set(kMonCnwf, cur);
  set(kDevi, spd != 0 ? 3 : 0);
  set(kOllv, servo_ ? 12 + aspd / 1000 : 0);
  // A servo press's load: its program's stroke.
  set(kFbfc, cfg_.ServoPress ? static_cast<uint32_t>(PressLoadNow(SimNowMs())) : aspd / 10);
  set(kSipm, forced(LiveItem::Sipm, pos == 0 ? (1u << 3) : 0));

  uint32_t stat = 1u << 0;  // main power
  if (servo_) stat |= (1u << 1) | (1u << 2);
  if (home_) stat |= 1u << 3;
  if (cfg_.FieldBus) stat |= 1u << 5;  // field-bus link
  if (lcInvalid_) stat |= 1u << 26;     // load cell invalidated
  if (cfg_.DirectConnection) stat |= 1u << 12;  // the PC on the unit's own port
  if (manuModeLost_) stat |= 1u << 19;          // the MANU operation mode to be set again
  set(kStat, forced(LiveItem::Stat, stat));

  uint32_t dsse = ItemLong(kDsse.r, kDsse.i);
  if (!manu_) dsse &= ~((1u << 8) | (1u << 13));
  dsse = forced(LiveItem::Dsse, dsse) & 0xFFFFu;
  set(kDsse, dsse);
  set(kDsse1, dsse);
  // DRG1 bit 12 is set when DSSE bit 8 comes (the PC holds the axis in its
  // MANU mode; a test run waits for both) and cleared when it goes; between
  // the two it stays as written (a test may clear it alone).
  const bool dsseManu = (dsse >> 8 & 1u) != 0;
  if (const uint16_t drg1 = ItemAddr(10, 0); drg1 && dsseManu != dsseManuSeen_) {
    const uint16_t v = static_cast<uint16_t>((Reg(drg1) & ~(1u << 12)) | (dsseManu ? 1u << 12 : 0u));
    SetReg(drg1, v);
  }
  dsseManuSeen_ = dsseManu;

  set(kDipm, forced(LiveItem::Dipm, 0));
  set(kDopm, testDo_ >= 0 ? static_cast<uint32_t>(testDo_) : forced(LiveItem::Dopm, servo_ ? 1u << 1 : 0));

  // The controller's words to the PLC: position, current, speed, alarm.
  SetLong(kFbWrite, static_cast<uint32_t>(pos));
  SetLong(kFbWrite + 2, cur);
  SetLong(kFbWrite + 4, static_cast<uint32_t>(spd));
  SetReg(kFbWrite + 6, static_cast<uint16_t>(alarm_));
  SetReg(kFbWrite + 7, static_cast<uint16_t>(stat & 0xFFFFu));
}

// A move from outside (a control line): at a constant speed, as good as
// without ramps.
void CSimAxis::Move(int32_t target, int32_t speed) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const double steep = 1e9 * PosScale();  // 1e9 x 0.01 mm/s^2
  UpdateMotion();
  dec_ = steep;
  prof_.MoveTo(target, double(speed) * PosScale(), steep, steep, SimNowMs());
  live_ = true;
  RefreshStatus();
}

int32_t CSimAxis::LivePosition() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  const_cast<CSimAxis*>(this)->UpdateMotion();
  return pos_;
}

void CSimAxis::SetLiveBits(LiveItem item, uint32_t set, uint32_t clear) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const int n = static_cast<int>(item);
  liveSet_[n] = (liveSet_[n] | set) & ~clear;
  liveClear_[n] = (liveClear_[n] | clear) & ~set;
  RefreshStatus();
}

void CSimAxis::SetManu(bool manu) {
  std::lock_guard<std::recursive_mutex> g(m_);
  manu_ = manu;
  RefreshStatus();
}

bool CSimAxis::Manu() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return manu_;
}

void CSimAxis::TestDo(uint16_t p1, uint16_t p2) {
  testDoLog_.emplace_back(p1, p2);
  if (p1 == 2)
    testDo_ = p2;
  else if (p1 == 0)
    testDo_ = -1;
}

int CSimAxis::TestDoPattern() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return testDo_;
}

std::vector<std::pair<uint16_t, uint16_t>> CSimAxis::TestDoCommands() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return testDoLog_;
}

}  // namespace tavi::sim
