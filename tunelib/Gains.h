#pragma once
// Servo gains of the tuning library in SI units: the velocity control band
// (ωc, rad/s) sets the velocity loop's proportional gain, the attenuation
// rate ζ places the PI break, and the position loop, torque filter and
// current loop follow the band. The velocity loop is taken as a PI
// controller on the rigid inertia Jt with viscous friction Bm:
//   Jt·s² + (Kp + Bm)·s + Kp·ωi = 0,  Kp = Jt·ωc − Bm
// so ωc is the loop's damping term and ζ = ωc / (2·√((ωc − Bm/Jt)·ωi)).
#include <array>

namespace tavi::rav {

inline constexpr double kBandVelStdHz = 60;  // the standard velocity band
// The velocity bands the simple-tuning rules may reach.
inline constexpr double kBandVelMinHz = 10, kBandVelMaxHz = 200;
// The simple-tuning rules 0 (soft) to 3 (firm) as shares of the standard
// band at the reference inertia.
inline constexpr std::array<double, 4> kShareRule = {0.5, 0.75, 1.0, 1.3};
// The current loop's selectable bands, by band number.
inline constexpr std::array<double, 5> kBandCrrntHz = {500, 750, 1000, 1250, 1500};
// The torque filter: bands the simple-tuning rules may reach, and the band
// that stands for a disabled filter (time constant 0).
inline constexpr double kBandFltMinHz = 100, kBandFltMaxHz = 4000, kBandFltOffHz = 40000;
// Position gain limits (1/s): the servo gain numbers 0..31 stand for 5n + 5.
inline constexpr int kGainPosMin = 5, kGainPosMax = 160;

// The velocity band (Hz) of simple-tuning rule 0..3 for inertia jt, given
// the reference inertia jRef; rule -1 is the standard band.
double BandVelRule(double jRef, double jt, int rule);
// Position gain (1/s) for a velocity band (Hz): a fifth of ωc, in range.
int GainPosFromBand(double bandVelHz);
// Torque filter band and current band (Hz) for a velocity band (Hz).
double BandFltFromBand(double bandVelHz);
double BandCrrntFromBand(double bandVelHz);

// Velocity loop: proportional gain Kp (Nm per rad/s, not below 0), PI
// break ωi (rad/s, 0 when Bm alone gives the band), attenuation rate of a
// PI break (0 when it cannot be placed), integral gain Kp·ωi (Nm per rad)
// and the band that integral gain gives back.
double GainPrprtnl(double jt, double bm, double wc);
double FreqBreakPI(double jt, double bm, double wc, double zeta);
double RateAttnuatn(double jt, double bm, double wc, double wi);
double GainIntgrl(double jt, double wc, double zeta);
double BandFromGainIntgrl(double jt, double ki, double zeta);

// Servo gain number of a position gain (the largest n with 5n + 5 not above
// it), current band number of a band (the largest table band not above it),
// and torque filter time constant (0.01 ms) of a band, 0 from kBandFltOffHz
// on; with their inverses.
int NoGainSrv(int gainPos);
int NoBandCrrnt(double bandHz);
int TimeCnstFlt(double bandHz);
double BandFltFromTimeCnst(int timeCnst);

}  // namespace tavi::rav
