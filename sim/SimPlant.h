#pragma once
// The mechanics behind a simulated register axis: a two-mass model, the
// motor side (5 kg unless set) and the load joined by a spring and damper whose
// resonance and damping ratio are set (a payload may ride on the motor
// side, gravity may pull a vertical axis), with viscous and Coulomb friction
// on both masses, under the controller's position and velocity loop. It is
// integrated with RK4 in steps of 0.1 ms in the simulator's clock and
// follows the axis's motion profile; a small seeded disturbance force on
// the load keeps the resonance visible while the axis stands. The
// recorder takes the velocity (item 5) and torque current (item 7) of
// every millisecond from it.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace tavi::sim {

class CSimProfile;

struct SPlantConfig {
  double Fr = 0;         // resonance, Hz; 0: no plant (the recorder's test pattern)
  double Zeta = 0.005;   // damping ratio of the resonance
  double Load = 5;       // kg on the spring
  // An actuator's friction, enough for an identification of the load to
  // tell it from the inertia (a tenth or so of the force that accelerates
  // the axis).
  double Viscous = 2;    // N per m/s on each mass
  double Coulomb = 1;    // N on each mass, against the commanded travel
  double Noise = 2;      // disturbance on the load, N rms, a new value every ms
  uint32_t Seed = 1;
  // A payload on the carrier, the known truth of a load identification:
  // kg fixed to the motor side, the motor side's own mass (kg, the
  // actuator's inertia seen at the carrier), the force per ampere of
  // torque current (N/A), and gravity on every mass when vertical.
  double Payload = 0;
  double Motor = 5;
  double NPerAmp = 20;
  bool Vertical = false;
  // The gain registers in the simulator's own units (below) instead of
  // the drive's: an option for tests that set soft loops of their own.
  bool OwnUnits = false;
  // Everything that moves, kg.
  double MassTotal() const { return Motor + Load + Payload; }
};

// The loop gains as the controller's registers hold them, in the drive's
// units, as the tuning tool writes them: PLG0 the servo gain number
// (position loop gain 5 + 5 x No. per s), FSG the velocity feed-forward in
// percent of the reference velocity, VLPG the velocity loop's proportional
// gain (mA of torque current per rad/s of motor speed error), VLPT its
// integral gain (mA per rad of the error's integral); the motor turns once
// per LEAD (0.01 mm) of travel and pushes NPerAmp newtons per ampere.
// In the simulator's own units (SPlantConfig::OwnUnits): PLG0 x 0.05 per s,
// VLPG x 0.001 rad/s of velocity band, VLPT the integral time in ms, the
// whole reference velocity fed forward; the loop is soft, the motor swings
// with the load.
struct SPlantGains {
  uint32_t Plg0 = 6, Vlpg = 2000, Vlpt = 1500, Fsg = 100, Lead = 1000;
  bool operator==(const SPlantGains& o) const {
    return Plg0 == o.Plg0 && Vlpg == o.Vlpg && Vlpt == o.Vlpt && Fsg == o.Fsg && Lead == o.Lead;
  }
};

class CSimPlant {
 public:
    static constexpr uint32_t kKeepMs = 1u << 17;  // samples kept (about two minutes)

  void Configure(const SPlantConfig& cfg);
  const SPlantConfig& Config() const { return cfg_; }
  bool On() const { return cfg_.Fr > 0; }
  // New gains take effect at once (the spring is tuned again so that the
  // axis under its loop resonates at Fr).
  void SetGains(const SPlantGains& g);

  // The profile's position unit: `perHundredth` units in 0.01 mm (1
  // unless set; 10 when it counts 0.001 mm).
  void SetProfileScale(int perHundredth) { mPerRef_ = 1e-5 / std::max(perHundredth, 1); }
  // Runs the model up to ms (simulator clock) after the profile's
  // position; a first call starts it at rest there.
  void RunTo(uint32_t ms, const CSimProfile& ref);
  // A controller's watch on its position deviation, in the drive's units:
  // once the motor lags or leads the reference by more than limit (0.01 mm;
  // 0: no watch), the model stops there and Overflowed says where the
  // motor stood (0.01 mm); Rest puts it at rest at pos (0.01 mm) from that
  // moment on, keeping what was run before.
  void SetDeviationLimit(double limit) { devLimit_ = limit; }
  bool Overflowed(double* pos) const;
  void Rest(double pos);

  // Motor velocity (0.01 mm/s) and torque current (mA) at ms, which must
  // have been run; false when it is not kept.
  bool Sample(uint32_t ms, int32_t* vel, int32_t* trq) const;
  // Where the spectrum of the motor velocity under the loop peaks, Hz
  // (the spring is tuned so that this is Fr).
  double PeakHz() const;

  // Test runs: the motor position (0.001 mm, finer than any encoder step
  // the recorder turns it into) and the profile's velocity (0.01 mm/s) at
  // ms, which must have been run; false when not kept.
  bool SampleMotion(uint32_t ms, int32_t* pos, int32_t* plan) const;
  // Watches the motor position, for a move ordered at moveMs, for the
  // first ms in which it passes threshold (0.01 mm) in the direction of the
  // move (up when forward); the log keeps one entry per move.
  struct SBandEntry {
    uint32_t MoveMs = 0;
    bool Entered = false;
    uint32_t Ms = 0;
  };
  void WatchBand(double threshold, bool forward, uint32_t moveMs);
  const std::vector<SBandEntry>& BandLog() const { return bandLog_; }

 private:
  struct St {
    double xm, vm, xl, vl, in;
  };
  St Deriv(const St& s, double xr, double vr, double d) const;
  // At rest at x (m): a vertical axis already holds its weight.
  void StartAt(double x);
  double Torque(const St& s, double xr, double vr) const;
  // Peak and half-power width of the motor velocity under the loop, Hz.
  bool PeakOf(double k, double c, double* peak, double* width) const;
  void Tune();
  double MotorSide() const { return cfg_.Motor + cfg_.Payload; }
  double Gravity(double kg) const;

  SPlantConfig cfg_;
  SPlantGains gains_;
  double k_ = 0, c_ = 0, kp_ = 0, kv_ = 0, ti_ = 1, ff_ = 1;
  bool started_ = false;
  uint32_t t_ = 0;  // last ms run
  St s_{};
  std::mt19937 rng_;
  std::normal_distribution<double> noise_{0.0, 1.0};
  std::vector<int32_t> vel_, trq_;
  std::vector<int32_t> xm_, vr_;  // motor position (0.001 mm), profile velocity
  double mPerRef_ = 1e-5;  // metres per unit of the profile
  double devLimit_ = 0;    // 0.01 mm
  bool overflow_ = false;
  double overflowAt_ = 0;  // 0.01 mm
  bool bandForward_ = true;
  double bandThreshold_ = 0;
  std::vector<SBandEntry> bandLog_;
};

// An axis without mechanics follows its profile exactly: its position
// and velocity (in the profile's units) of every millisecond, kept as the
// plant keeps its samples (the ring is made at the first run).
class CSimTrack {
 public:
  void RunTo(uint32_t ms, const CSimProfile& ref);
  bool Sample(uint32_t ms, int32_t* pos, int32_t* vel) const;

 private:
  bool started_ = false;
  uint32_t t_ = 0;
  std::vector<int32_t> pos_, vel_;
};

}  // namespace tavi::sim
