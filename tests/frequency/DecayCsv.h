#pragma once
// An external measurement as a user would bring it: 30,000 samples at 1 ms
// of a decaying 14.2 Hz oscillation with a little noise (deterministic).
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>

namespace tavi::test {

inline constexpr double kDecayHz = 14.2;

inline QByteArray DecayCsvBytes() {
  QByteArray out = ";Format=0x0\r\n;Axis=0x1\r\n;Sampling=1\r\n";
  uint32_t seed = 12345;
  for (int k = 0; k < 30000; ++k) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.2;
    const double t = k * 0.001;
    const double v = 5.0 * std::exp(-t / 12.0) * std::sin(2.0 * M_PI * kDecayHz * t) + 1.0 + noise;
    out += QByteArray::number(v, 'f', 4) + "\r\n";
  }
  return out;
}

// Writes the measurement to path; true when written.
inline bool WriteDecayCsv(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = DecayCsvBytes();
  return f.write(bytes) == bytes.size();
}

}  // namespace tavi::test
