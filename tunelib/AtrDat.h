#pragma once
// The actuator attribute data of the tuning library and the mechanics
// computed from it, in SI units. The data file is CSV text whose first line
// is a comment; then one "lead" row per lead number and one "model" row per
// actuator model:
//   lead,<lead mm (linear) or gear ratio (rotary)>
//   model,<type name>,<motion 0 linear|1 rotary>,<stroke min>,<stroke max>,
//         <motor inertia kgm²>,<torque constant Nm/A>,<rated current A>,
//         <peak current / rated>,<top motor speed rpm>,<screw inertia kgm²/m>,
//         <carrier mass kg (rotary: kgm²)>,<max load horizontal kg>,
//         <max load vertical kg>,<viscous friction Nms>,<dynamic friction Nm>,
//         <screw diameter mm>,<lead numbers the model offers, separated by ';'>
// An optional single row "version,<0..32767>" gives the file's version (0
// without it). Lines starting with '#' and empty lines are skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavi::rav {

struct AtrModel {
  std::u16string name;
  int typeMotion = 0;        // 0 linear, 1 rotary
  int strokeMin = 0, strokeMax = 0;  // mm (degrees rotary)
  double inrtiaMotor = 0;    // kgm²
  double cnstTrq = 0;        // Nm/A
  double crrntRated = 0;     // A
  double ratioPeak = 0;      // peak current to rated
  double speedTop = 0;       // rad/s of the motor
  double inrtiaScrew = 0;    // kgm² per m of screw
  double massCrrier = 0;     // kg (rotary: kgm² of the table)
  double loadMaxH = 0, loadMaxV = 0;  // kg (rotary: kgm²)
  double viscs = 0;          // Nms at the motor
  double frctnDyn = 0;       // Nm at the motor
  double diaScrew = 0;       // m
  std::vector<int> leads;    // lead numbers offered
};

struct AtrDb {
  int version = -1;  // -1 only while parsing
  std::vector<double> leads;  // by lead number: mm or gear ratio
  std::vector<AtrModel> models;
};

inline constexpr int kAtrModelsMax = 4096;
inline constexpr int kAtrLeadsMax = 4096;
inline constexpr size_t kLenNameMax = 31;

// The data files' fields: a line split at sep, and a number in [lo, hi]
// (blanks around it allowed).
std::vector<std::string_view> Split(std::string_view line, char sep);
bool Num(std::string_view s, double lo, double hi, double* out);

// Parses the file's text; false (db untouched) on any malformed row, a
// value out of range or a lead number no lead row has.
bool ParseAtrDb(std::string_view text, AtrDb* db);

// The band-adjustment limiter data: per adjuster (0 position gain, 1
// feed-forward gain, 2 PI break, 3 velocity band, 4 torque filter band, 5
// current band) its band scale and its ratio limits against the velocity
// band (the manual adjusters' range rule and the PI break's attenuation
// rate keep within them):
//   version,<0..32767>   (optional, once)
//   limiter,<adjuster>,<band min>,<band max>,<ratio low>,<ratio high>
// with band min <= band max and 0 <= ratio low <= ratio high <= 1000;
// every adjuster once. The ratio of the position gain is over 2 pi times
// the velocity band, of the PI break the attenuation rate it gives.
inline constexpr int kAdjstrs = 6;
struct Limtr {
  double bandMin = 0, bandMax = 0, limLo = 0, limHi = 0;
};
struct LimtrDb {
  int version = 0;
  Limtr rows[kAdjstrs];
  bool loaded = false;
};
bool ParseLimtrDb(std::string_view text, LimtrDb* db);

// The carrier's distance per motor radian: lead / 2π for a linear model
// (m/rad), 1 / gear ratio for a rotary one (rad/rad).
double Transmission(const AtrModel& m, double lead);
// Total inertia at the motor, kgm², with the carrier load in kg (rotary:
// kgm²) and the stroke in mm; and its exact inverse.
double InrtiaEquivalent(const AtrModel& m, double lead, double load, double strokeMm);
double LoadFromInrtia(const AtrModel& m, double lead, double inrtia, double strokeMm);
// Gravity torque at the motor of a vertical linear axis carrying load kg.
double TrqGravity(const AtrModel& m, double lead, double load);
// The largest carrier load that can be carried (kg); vertical axes are
// limited further by holding the load against gravity with the rated torque.
double LoadMax(const AtrModel& m, double lead, bool vertical);
// The largest acceleration (m/s², rotary rad/s²) at carrier velocity vel
// (m/s or rad/s): the torque-speed line less friction and gravity, over
// the total inertia; 0 when nothing is left.
double AccMax(const AtrModel& m, double lead, double load, double strokeMm, double vel, bool vertical);
// The highest carrier velocity: the motor's top speed, and for a screw its
// critical speed over the stroke.
double VelMax(const AtrModel& m, double lead, double strokeMm);

}  // namespace tavi::rav
