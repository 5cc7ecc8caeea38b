// The actuator attribute data reader, then the mechanics over what it read.
#include <string_view>

#include "tuning/lib/AtrDat.h"

int FuzzOne(const uint8_t* data, size_t size) {
  tavi::rav::AtrDb db;
  if (!tavi::rav::ParseAtrDb(std::string_view(reinterpret_cast<const char*>(data), size), &db)) return 0;
  for (const auto& m : db.models)
    for (int n : m.leads) {
      const double lead = db.leads[size_t(n)];
      (void)tavi::rav::LoadFromInrtia(m, lead, tavi::rav::InrtiaEquivalent(m, lead, 1.0, m.strokeMax), m.strokeMax);
      (void)tavi::rav::AccMax(m, lead, 1.0, m.strokeMin, 0.1, true);
      (void)tavi::rav::VelMax(m, lead, m.strokeMax);
    }
  return 0;
}
