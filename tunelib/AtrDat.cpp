/*
 * Reads two CSV texts, the actuator attributes and the band limiter rows, into plain structs and
 * derives an axis's mechanics from the first. Both parsers cut the text with Split, check numbers
 * with Num and fill a local struct that replaces the caller's only once the whole text has passed.
 * They also convert speed and screw diameter to SI units, while lead and stroke stay in
 * millimetres until the formulas scale them. Those formulas share no state and all build on
 * Transmission, which refers loads, torques and speeds between carrier and motor.
 */
#include "tunelib/AtrDat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace tavi::rav {
namespace {
constexpr double kG = 9.80665;
}  // namespace

// The loop runs one step past the end so that the last field is stored too. n separators give n +
// 1 fields, and an empty line gives one empty field, so element 0 exists for callers. The views
// point into the given text, which must outlive them.
std::vector<std::string_view> Split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == sep) {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// The whole trimmed field must be a number, so "12x" and an empty field fail, and out is written
// only on success.
bool Num(std::string_view s, double lo, double hi, double* out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars accepts "nan" and "inf", and NaN would slip through both range comparisons, hence
  // isfinite.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

namespace {

// Type names are printable ASCII here, so UTF-16 is one unit a byte.
bool Name(std::string_view s, std::u16string* out) {
  if (s.empty() || s.size() > kLenNameMax) return false;
  out->clear();
  for (char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
    *out += char16_t(c);
  }
  return true;
}

}  // namespace

bool ParseAtrDb(std::string_view text, AtrDb* db) {
  AtrDb d;
  for (std::string_view line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto f = Split(line, ',');
    double v[15] = {};
    if (f[0] == "version" && f.size() == 2) {
      // d.version starts at -1, so a value of 0 or more means a version row has already been read.
      if (!Num(f[1], 0, 32767, &v[0]) || v[0] != std::floor(v[0]) || d.version >= 0) return false;
      d.version = int(v[0]);
    } else if (f[0] == "lead" && f.size() == 2) {
      if (!Num(f[1], 1e-3, 1e4, &v[0]) || d.leads.size() >= size_t(kAtrLeadsMax)) return false;
      d.leads.push_back(v[0]);
    } else if (f[0] == "model" && f.size() == 18) {
      AtrModel m;
      // Bounds for fields 2 to 16 in column order. The positive minima keep later divisors such as
      // inertia and top speed above zero.
      static const double lo[15] = {0, 0, 0, 1e-9, 1e-6, 1e-3, 1, 1, 0, 0, 0, 0, 0, 0, 0};
      static const double hi[15] = {1, 32767, 32767, 1, 100, 1e3, 10, 1e5, 1, 1e3, 1e4, 1e4, 10, 100, 1e3};
      if (!Name(f[1], &m.name) || d.models.size() >= size_t(kAtrModelsMax)) return false;
      for (int i = 0; i < 15; ++i)
        if (!Num(f[size_t(i + 2)], lo[i], hi[i], &v[i])) return false;
      m.typeMotion = int(v[0]);
      if (v[0] != m.typeMotion) return false;
      m.strokeMin = int(v[1]);
      m.strokeMax = int(v[2]);
      if (m.strokeMin != v[1] || m.strokeMax != v[2] || m.strokeMin > m.strokeMax) return false;
      m.inrtiaMotor = v[3];
      m.cnstTrq = v[4];
      m.crrntRated = v[5];
      m.ratioPeak = v[6];
      // rpm to rad/s: 3000 rpm becomes about 314.16.
      m.speedTop = v[7] * 2 * std::numbers::pi / 60;
      m.inrtiaScrew = v[8];
      m.massCrrier = v[9];
      m.loadMaxH = v[10];
      m.loadMaxV = v[11];
      m.viscs = v[12];
      m.frctnDyn = v[13];
      m.diaScrew = v[14] * 1e-3;
      // An empty list still yields one empty field, which Num refuses, so a model must offer at
      // least one lead.
      for (std::string_view n : Split(f[17], ';')) {
        double no = 0;
        if (!Num(n, 0, kAtrLeadsMax - 1, &no) || no != std::floor(no)) return false;
        m.leads.push_back(int(no));
      }
      d.models.push_back(std::move(m));
    } else {
      return false;
    }
  }
  // Checked after all rows are read, so a model may stand before the leads it names.
  for (const AtrModel& m : d.models)
    for (int no : m.leads)
      if (size_t(no) >= d.leads.size()) return false;
  d.version = std::max(d.version, 0);
  *db = std::move(d);
  return true;
}

// The largest ratio limit a limiter row may give.
constexpr double kLimRatioMax = 1000;

bool ParseLimtrDb(std::string_view text, LimtrDb* db) {
  LimtrDb d;
  bool seen[kAdjstrs] = {}, versionSeen = false;
  for (std::string_view line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto f = Split(line, ',');
    double v[5] = {};
    if (f[0] == "version" && f.size() == 2) {
      if (!Num(f[1], 0, 32767, &v[0]) || v[0] != std::floor(v[0]) || versionSeen) return false;
      versionSeen = true;
      d.version = int(v[0]);
    } else if (f[0] == "limiter" && f.size() == 6) {
      for (int i = 0; i < 5; ++i)
        if (!Num(f[size_t(i + 1)], i == 0 ? 0 : -1e6, i == 0 ? kAdjstrs - 1 : 1e6, &v[i])) return false;
      // Num has already held the value to 0..kAdjstrs - 1, so a is a valid index; a fraction such
      // as 1.5 is refused by comparing a with v[0].
      const int a = int(v[0]);
      // band min <= band max on the adjuster's scale; 0 <= ratio low <=
      // ratio high, the ratios against the velocity band
      if (a != v[0] || seen[a] || !(v[1] <= v[2] && 0 <= v[3] && v[3] <= v[4] && v[4] <= kLimRatioMax)) return false;
      seen[a] = true;
      d.rows[a] = Limtr{v[1], v[2], v[3], v[4]};
    } else {
      return false;
    }
  }
  // A missing adjuster fails the parse, so an empty text is refused here, whereas ParseAtrDb
  // accepts one.
  for (bool b : seen)
    if (!b) return false;
  d.loaded = true;
  *db = d;
  return true;
}

// A 10 mm lead gives 0.01 / 2π, about 0.00159 m/rad; a gear ratio of 50 gives 0.02.
double Transmission(const AtrModel& m, double lead) {
  return m.typeMotion == 0 ? lead * 1e-3 / (2 * std::numbers::pi) : 1 / lead;
}

double InrtiaEquivalent(const AtrModel& m, double lead, double load, double strokeMm) {
  const double k = Transmission(m, lead);
  const double screw = m.typeMotion == 0 ? m.inrtiaScrew * strokeMm * 1e-3 : 0;
  // Carrier and load count with k squared, as kinetic energy is the same on both sides of the
  // drive.
  return m.inrtiaMotor + screw + (m.massCrrier + load) * k * k;
}

// The result isn't clamped: an inertia below that of the unloaded axis gives a negative load.
double LoadFromInrtia(const AtrModel& m, double lead, double inrtia, double strokeMm) {
  const double k = Transmission(m, lead);
  const double screw = m.typeMotion == 0 ? m.inrtiaScrew * strokeMm * 1e-3 : 0;
  return (inrtia - m.inrtiaMotor - screw) / (k * k) - m.massCrrier;
}

double TrqGravity(const AtrModel& m, double lead, double load) {
  return m.typeMotion == 0 ? (m.massCrrier + load) * kG * Transmission(m, lead) : 0;
}

double LoadMax(const AtrModel& m, double lead, bool vertical) {
  if (!vertical || m.typeMotion != 0) return m.loadMaxH;
  // Holding against gravity may take 80 % of the rated torque after friction.
  const double hold = 0.8 * m.cnstTrq * m.crrntRated - m.frctnDyn;
  // TrqGravity solved for the load. It goes negative when the carrier alone exceeds the holding
  // torque, which the next line turns into 0.
  const double byTorque = hold / (kG * Transmission(m, lead)) - m.massCrrier;
  return std::max(0.0, std::min(m.loadMaxV, byTorque));
}

double AccMax(const AtrModel& m, double lead, double load, double strokeMm, double vel, bool vertical) {
  const double k = Transmission(m, lead);
  const double w = std::abs(vel) / k;  // motor speed
  const double peak = m.cnstTrq * m.crrntRated * m.ratioPeak;
  // The peak torque falls linearly to the rated one at top speed.
  const double avail = peak - (peak - m.cnstTrq * m.crrntRated) * std::min(1.0, w / m.speedTop);
  // Friction and gravity are both subtracted, which is the case of speeding up along the motion
  // and, on a vertical axis, upwards.
  const double left = avail - m.frctnDyn - m.viscs * w - (vertical ? TrqGravity(m, lead, load) : 0);
  if (left <= 0) return 0;
  // Torque over inertia is the motor's angular acceleration; k turns it into the carrier's.
  return left / InrtiaEquivalent(m, lead, load, strokeMm) * k;
}

double VelMax(const AtrModel& m, double lead, double strokeMm) {
  const double k = Transmission(m, lead);
  double w = m.speedTop;
  // A screw diameter of 0 leaves out the critical speed limit.
  if (m.typeMotion == 0 && m.diaScrew > 0) {
    // Critical speed of a screw held at both ends: n = 1.2e8 · d / L² rpm
    // (d root diameter, L free length, both mm; about 80 % of the first
    // whirling speed).
    const double len = std::max(strokeMm + 100.0, 100.0);
    // Diameter 15 mm and stroke 900 mm give len 1000 and 1.2e8 · 15 / 1e6 = 1800 rpm, or 0.3 m/s
    // with a 10 mm lead.
    w = std::min(w, 1.2e8 * m.diaScrew * 1e3 / (len * len) * 2 * std::numbers::pi / 60);
  }
  return w * k;
}

}  // namespace tavi::rav
