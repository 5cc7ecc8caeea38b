#include "tunelib/Gains.h"

#include <algorithm>
#include <cmath>

namespace tavi::rav {

double BandVelRule(double jRef, double jt, int rule) {
  if (rule < 0) return kBandVelStdHz;
  // A lighter axis than the reference is held as stiffly by a higher band.
  const double f = kShareRule[size_t(std::min(rule, 3))] * kBandVelStdHz * std::sqrt(jRef / jt);
  return std::clamp(f, kBandVelMinHz, kBandVelMaxHz);
}

int GainPosFromBand(double bandVelHz) {
  return std::clamp(int(std::lround(2 * M_PI * bandVelHz / 5)), kGainPosMin, kGainPosMax);
}

double BandFltFromBand(double bandVelHz) { return std::clamp(6 * bandVelHz, kBandFltMinHz, kBandFltMaxHz); }

double BandCrrntFromBand(double bandVelHz) {
  // The lowest selectable band at least eight times the velocity band.
  for (double b : kBandCrrntHz)
    if (b >= 8 * bandVelHz) return b;
  return kBandCrrntHz.back();
}

double GainPrprtnl(double jt, double bm, double wc) { return std::max(0.0, jt * wc - bm); }

double FreqBreakPI(double jt, double bm, double wc, double zeta) {
  const double left = wc - bm / jt;
  return left > 0 ? wc * wc / (4 * zeta * zeta * left) : 0.0;
}

double RateAttnuatn(double jt, double bm, double wc, double wi) {
  const double left = (wc - bm / jt) * wi;
  return left > 0 ? wc / (2 * std::sqrt(left)) : 0.0;
}

// Kp·ωi = (Jt·ωc − Bm)·ωc² / (4ζ²(ωc − Bm/Jt)) = Jt·ωc² / (4ζ²): the
// viscous share cancels.
double GainIntgrl(double jt, double wc, double zeta) { return jt * wc * wc / (4 * zeta * zeta); }

double BandFromGainIntgrl(double jt, double ki, double zeta) { return 2 * zeta * std::sqrt(ki / jt); }

int NoGainSrv(int gainPos) { return std::clamp((gainPos - kGainPosMin) / 5, 0, 31); }

int NoBandCrrnt(double bandHz) {
  int no = 0;
  for (size_t i = 0; i < kBandCrrntHz.size(); ++i)
    if (kBandCrrntHz[i] <= bandHz) no = int(i);
  return no;
}

int TimeCnstFlt(double bandHz) { return int(std::lround(1e5 / (2 * M_PI * bandHz))); }

double BandFltFromTimeCnst(int timeCnst) { return timeCnst == 0 ? kBandFltOffHz : 1e5 / (2 * M_PI * timeCnst); }

}  // namespace tavi::rav
