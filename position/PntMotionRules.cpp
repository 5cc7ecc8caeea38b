/*
 * Turns axis settings and a requested speed, distance or direction into command numbers, holding
 * no state. Old-protocol speeds go through JogSpdRaw, which JogStepPls and MoveSpdAscii build on.
 * Register moves become a block: target and CTLF are chosen first, then the speed, then SetCommon
 * adds the axis defaults. Real results are cut toward zero by Trunc, except the inching distance,
 * which is rounded.
 */
#include "position/PntMotionRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/NumUtil.h"

namespace tavi {

namespace {

constexpr int32_t kEncDefault = 800;
constexpr int32_t kLimInset = 20;  // 0.2 mm in 0.01 mm
constexpr int16_t kCtlfRelative = 8;

int32_t Trunc(double v) {
  if (!(v == v)) return 0;  // not a number
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

int IdxOf(int idx) { return std::clamp(idx, 0, kQntJogSpd - 1); }

int32_t Scale3(const SJogAxis& a, int32_t v) { return a.lenDec == 3 ? v * 10 : v; }

void SetCommon(const SJogAxis& a, SMvCmdBlk* b) {
  b->ACMD = b->DCMD = a.acmd;
  b->INP = Scale3(a, a.inp);
  b->SPOW = static_cast<int16_t>(a.spow & 0xFFFF);
  b->DPOW = static_cast<int16_t>(a.dpow & 0xFFFF);
}

}  // namespace

int32_t JogSpdRaw(double v, const SAsciiDrive& d) {
  if (d.lead <= 0) return 5;
  // With a lead of 6 mm, 30 mm/s is 300 rpm and gives 1500; a speed cut to 0 rpm is raised to 1
  // and gives 5.
  int32_t r = Trunc(60 * v / d.lead);
  const int32_t rmax = Trunc(60 * (d.maxRpm * d.lead / 60) / d.lead);
  r = std::min(r, rmax);
  if (r == 0) r = 1;
  return 5 * r;
}

int32_t JogStepPls(int idx, int intervalMs, int dir, const SAsciiDrive& d) {
  return Trunc(JogSpdRaw(kJogSpdTbl[IdxOf(idx)], d) * 0.2 * d.enc / 60 * 5 * dir * 0.001 * intervalMs);
}

int32_t InchPulses(double mm, int dir, const SAsciiDrive& d) {
  if (d.lead <= 0) return 0;
  const int32_t enc = d.enc == 0 ? kEncDefault : d.enc;
  return Trunc(enc * mm / d.lead) * dir;
}

int32_t MoveSpdAscii(int32_t vel, int ovr, int ovrMax, const SAsciiDrive& d) {
  if (ovr >= ovrMax) return 0;
  // The scaled speed is cut to whole mm/s: vel 10000 at override 5 is 50 mm/s.
  return JogSpdRaw(Trunc(vel / 100.0 * ovr * 0.1), d);
}

int ModbusOverride(int ovr) { return std::min(Trunc(ovr * 255 * 0.1), 255); }

SPntRunRange PntRunRange(int p, int qnt, const std::function<bool(int)>& hasPos) {
  SPntRunRange r;
  int last = p, first = p;
  while (last < qnt - 1 && hasPos(last + 1)) ++last;
  while (first > 0 && hasPos(first - 1)) --first;
  r.target = p;
  r.first = first;
  r.last = last;
  return r;
}

int NextRunTarget(int target, int first, int last) { return target + 1 > last ? first : target + 1; }

int32_t JogLimitPoint(const SJogAxis& a, int dir) {
  // With two decimals a LIMM of 10000 gives 9980; with three, 99800.
  return Scale3(a, dir > 0 ? a.limm - kLimInset : a.liml + kLimInset);
}

void MakeJogBlock(const SJogAxis& a, int dir, int idx, SMvCmdBlk* blk) {
  if (a.rotIdx) {
    blk->PCMD = Trunc(360.0 * Pow10Int(a.lenDec) * dir);
    blk->CTLF = kCtlfRelative;
  } else if (a.homeCmplt) {
    blk->PCMD = JogLimitPoint(a, dir);
    blk->CTLF = 0;
  } else {
    // Without home there is no absolute reference, so the column's end serves as a relative
    // distance.
    blk->PCMD = dir > 0 ? a.colMax : a.colMin;
    blk->CTLF = kCtlfRelative;
  }
  SetJogSpeed(a, idx, blk);
  SetCommon(a, blk);
}

void SetJogSpeed(const SJogAxis& a, int idx, SMvCmdBlk* blk) {
  blk->VCMD = std::min(Trunc(100 * kJogSpdTbl[IdxOf(idx)]), a.maxv);
}

SMvCmdBlk MakeInchBlock(const SJogAxis& a, int dir, double mm) {
  SMvCmdBlk b;
  std::memset(&b, 0, sizeof b);
  int32_t dist = RoundToInt(Pow10Int(a.lenDec) * mm);
  if (dir != 1) dist = -dist;
  b.PCMD = dist;
  b.CTLF = kCtlfRelative;
  if (!a.rotIdx && a.homeCmplt) {
    const int32_t lim = JogLimitPoint(a, dir);
    // Summed in 64 bits so that it cannot overflow. With two decimals, pnow 9975, a step of 10 and
    // a limit point of 9980, 9985 lies past it and the move becomes absolute to 9980.
    const int64_t to = int64_t(a.pnow) + dist;
    if ((dir == 1 && lim < to) || (dir != 1 && to < lim)) {
      b.PCMD = lim;
      b.CTLF = 0;
    }
  }
  b.VCMD = a.vcmd;
  SetCommon(a, &b);
  return b;
}

}  // namespace tavi
