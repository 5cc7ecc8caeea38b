// A simulated servo press: the limits its program editors read, 64
// plausible press programs in region 19, and a state file that keeps them
// between runs (one line per register, "%04X,%04X" of address and value).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/RegMap.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

constexpr int kPrgRegs = 128;   // registers of one program record
constexpr int kQntPrg = 64;

struct PressItem {
  MapItemRef It;
  uint32_t Val;
};

// Limits and initial values (0.01 mm, 0.01 mm/s, 0.01 G, 0.01 N).
const PressItem kPressItems[] = {
    {{6, 7}, 2000},     // MXPH
    {{6, 10}, 500000},  // MXPF: 5000 N
    {{6, 30}, 500},     // SEDV
    {{6, 31}, 5000},    // MXPV
    {{7, 14}, 1000},    // PSHV
    {{7, 79}, 1},       // FPRS: return move on program alarm
    {{2, 65}, 1},       // MINV
    {{3, 32}, 2000},    // LCAP
};

void PutLong(uint16_t* rec, int item, int32_t v) {
  rec[2 * item] = static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
  rec[2 * item + 1] = static_cast<uint16_t>(v & 0xFFFF);
}
void PutPair(uint16_t* rec, int item, int16_t hi, int16_t lo) {
  rec[2 * item] = static_cast<uint16_t>(hi);
  rec[2 * item + 1] = static_cast<uint16_t>(lo);
}

// Program n as a controller leaves the factory with a few set up: even
// programs a position press of their own depth, every fifth one invalid,
// the last ones empty.
void PlausibleProgram(int n, uint16_t* rec) {
  for (int r = 0; r < kPrgRegs; ++r) rec[r] = 0;
  const int16_t mode = n >= 48 ? -1 : (n % 5 == 4 ? 0 : static_cast<int16_t>(1 + n % 8));
  const int32_t depth = 20000 + 500 * n;  // 0.001 mm
  PutLong(rec, 0, 0);                     // PORG
  PutLong(rec, 1, 10000);                 // AVCM
  PutPair(rec, 2, 30, 30);                // AADC
  PutLong(rec, 3, depth / 2);             // AEPS
  PutLong(rec, 4, 100000);                // AMLD
  PutLong(rec, 5, 500);                   // SVCM
  PutPair(rec, 6, 30, 30);
  PutLong(rec, 7, 5000);                  // SELD
  PutLong(rec, 8, depth - 1000);          // SEPS
  PutLong(rec, 9, 1000);                  // PVCM
  PutPair(rec, 10, 30, 30);
  PutLong(rec, 11, 200000);               // PRLD
  PutLong(rec, 12, (mode == 2 || mode == 6) ? 1000 : depth);
  PutPair(rec, 13, 50, 5);                // PTIM
  PutLong(rec, 14, 100000);               // PDLD
  PutLong(rec, 15, (mode == 2 || mode == 6) ? 500 : depth);
  PutLong(rec, 16, 100);                  // PVC2
  PutPair(rec, 32, 600, 0);               // PRTM
  PutLong(rec, 33, 1000);                 // DVCM
  PutPair(rec, 34, 30, 30);
  PutLong(rec, 35, 1000);                 // DELD
  PutLong(rec, 36, 10000);                // RVCM
  PutPair(rec, 37, 30, 30);
  PutLong(rec, 38, depth + 500);          // JPSM
  PutLong(rec, 39, depth - 500);          // JPSL
  PutLong(rec, 40, 250000);               // JLDM
  PutLong(rec, 41, 150000);               // JLDL
  char text[32] = {};
  std::snprintf(text, sizeof text, "PRG%02d", n);
  for (int i = 0; i < 8; i += 2)  // CM00.. (item 42): two bytes a register, first byte high
    rec[84 + i / 2] = static_cast<uint16_t>(static_cast<uint8_t>(text[i]) << 8 | static_cast<uint8_t>(text[i + 1]));
  PutLong(rec, 58, mode < 0 ? 0xF00 : 0x300 | (n % 4) << 20);  // PRGF: approach and explore on, gain set
  PutPair(rec, 59, mode, n + 1 < 48 && n % 7 == 3 ? static_cast<int16_t>(n + 1) : -1);
}

uint16_t PrgBase(const std::vector<SSimRegion>& map) {
  for (const SSimRegion& r : map)
    if (r.Region == 19) return r.Start;
  return 0;
}

}  // namespace

void CSimAxis::InitPress() {
  SetItemLong(2, 80, 0, static_cast<uint32_t>(cfg_.PressPrograms));  // MXPG
  if (cfg_.PressModesReported) SetItemLong(2, 84, 0, cfg_.PressModes);  // PME0
  for (const PressItem& p : kPressItems) SetItemLong(p.It.Area, p.It.Item, 0, p.Val);
  KeepSpeedScale();  // the stroke's speeds are recorded
  if (saveBusyMs_ == 0) saveBusyMs_ = 50;  // the store takes a moment
  const uint16_t base = PrgBase(map_);
  for (int n = 0; n < kQntPrg; ++n) PlausibleProgram(n, &regs_[base + kPrgRegs * n]);
  if (cfg_.PressStateFile.empty()) return;
  std::ifstream in(cfg_.PressStateFile);
  std::string line;
  while (std::getline(in, line)) {
    unsigned a = 0, v = 0;
    if (std::sscanf(line.c_str(), "%4x,%4x", &a, &v) != 2) continue;
    if (a >= base && a < base + unsigned(kPrgRegs * kQntPrg)) regs_[a] = static_cast<uint16_t>(v);
  }
}

// An empty program as the controller keeps it: no mode, no link, all
// stages off and the allowed time at its default of 60.0 s.
bool CSimAxis::DeletePressProgram(int n) {
  const uint16_t base = PrgBase(map_);
  if (base == 0 || n < 0 || n >= std::min(cfg_.PressPrograms, kQntPrg)) return false;
  uint16_t* rec = &regs_[base + kPrgRegs * n];
  for (int r = 0; r < kPrgRegs; ++r) rec[r] = 0;
  PutPair(rec, 32, 600, 0);     // PRTM
  PutLong(rec, 58, 0xF00);      // PRGF
  PutPair(rec, 59, -1, -1);     // PMCP: mode and link
  SavePressState();
  return true;
}

void CSimAxis::SavePressState() const {
  if (cfg_.PressStateFile.empty()) return;
  const uint16_t base = PrgBase(map_);
  std::ostringstream out;
  char buf[16];
  for (int a = base; a < base + kPrgRegs * kQntPrg; ++a) {
    std::snprintf(buf, sizeof buf, "%04X,%04X\n", a, regs_[a]);
    out << buf;
  }
  // Written beside the file and moved over it, so that a run stopped
  // half-way leaves the old state.
  const std::string tmp = cfg_.PressStateFile + ".tmp";
  {
    std::ofstream f(tmp, std::ios::trunc);
    f << out.str();
    if (!f) return;
  }
  std::rename(tmp.c_str(), cfg_.PressStateFile.c_str());
}

}  // namespace tavi::sim
