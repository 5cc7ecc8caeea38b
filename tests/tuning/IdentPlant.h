#pragma once
// The identification's controller for the simulator: the sample data's
// SL42-M (model 1, 10 mm lead, 400 mm stroke) on a two-mass plant whose
// motor side matches the library's own mass of the actuator, carrying a
// known payload with known friction, under a stiff loop.
#include <gtest/gtest.h>

#include "data/RegMap.h"
#include "sim/SimStation.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi::test {

constexpr int32_t kIdModel = 1, kIdLead = 10000, kIdStroke = 400;
// Friction on each of the plant's two masses: N per m/s, N.
constexpr double kIdViscous = 30, kIdCoulomb = 5;

// m per motor radian, and the torque constant and rated current of the
// sample's motor.
inline double IdRadius() { return kIdLead * 1e-6 / (2 * 3.14159265358979323846); }
inline double IdKtNm() { return 0.054; }
constexpr int kIdRatedMa = 2600;

// The mass the library counts for the actuator itself (motor, screw,
// carrier), kg at the carrier.
inline double IdActuatorKg(const RavEriZeviFnTbl& rav) {
  double j0 = 0;
  EXPECT_EQ(rav.CalcInrtiaEquivalntRavEriZevi(kIdModel, kIdLead / 1000.0, 0, kIdStroke, &j0), 0);
  return j0 / (IdRadius() * IdRadius());
}

// The simulator's total inertia with payload kg on the carrier, kgm^2.
inline double IdTruthInrtia(const RavEriZeviFnTbl& rav, double payload) {
  return (IdActuatorKg(rav) + payload) * IdRadius() * IdRadius();
}

// A controller of type whose plant carries payload kg (vertical or not),
// with a recorder of records per channel at 1 ms.
inline sim::SAxisConfig IdentPlantCfg(const RavEriZeviFnTbl& rav, uint16_t type, double payload, bool vertical,
                                      int records) {
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = type;
  c.Channels = 2;
  c.Recorder.Cycle = 1;
  c.Recorder.Records = records;
  c.Plant.Fr = 250;
  c.Plant.Zeta = 0.05;
  c.Plant.Load = 0.5;
  c.Plant.Motor = IdActuatorKg(rav) - c.Plant.Load;
  c.Plant.Payload = payload;
  c.Plant.Vertical = vertical;
  c.Plant.NPerAmp = IdKtNm() / IdRadius();
  c.Recorder.Mcur = kIdRatedMa;  // the controller set up for that motor
  c.Plant.Noise = 0.5;
  c.Plant.OwnUnits = true;  // the stiff loop below
  c.Plant.Viscous = kIdViscous;
  c.Plant.Coulomb = kIdCoulomb;
  return c;
}

// A stiff loop in the simulator's own units (position 30 /s, velocity
// 300 rad/s, integral 20 ms), the
// ready bit of DRG1 on, homed and at rest at 10 mm.
inline void IdentStiffLoop(sim::CSimAxis& ctl) {
  ctl.SetItemLong(mi::PLG0.Area, mi::PLG0.Item, 0, 600);
  ctl.SetItemLong(mi::VLPG.Area, mi::VLPG.Item, 0, 300000);
  ctl.SetItemLong(mi::VLPG.Area, 7, 0, 20);
  ctl.SetItemLong(mi::DRG1.Area, mi::DRG1.Item, 0, 1u << 12);
  ctl.Place(1000, true, true);
}

}  // namespace tavi::test
