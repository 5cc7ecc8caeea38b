// The actuator attribute, limiter and manual-adjustment data readers, then the mechanics over what it read.
#include <string_view>

#include "tunelib/AtrDat.h"
#include "tunelib/Manual.h"

int FuzzOne(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The limiter data share the actuator data's form and field reader.
  tavi::rav::LimtrDb limtr;
  (void)tavi::rav::ParseLimtrDb(text, &limtr);
  // So do the manual-adjustment data; their ladders over the sample limits.
  tavi::rav::ManuDb manu;
  if (tavi::rav::ParseManuDb(text, &manu))
    for (const auto& l : manu.ladder) (void)tavi::rav::BandLadder(l, tavi::rav::Limtr{0.5, 5000, 1, 4000});
  tavi::rav::AtrDb db;
  if (!tavi::rav::ParseAtrDb(text, &db)) return 0;
  for (const auto& m : db.models)
    for (int n : m.leads) {
      const double lead = db.leads[size_t(n)];
      (void)tavi::rav::LoadFromInrtia(m, lead, tavi::rav::InrtiaEquivalent(m, lead, 1.0, m.strokeMax), m.strokeMax);
      (void)tavi::rav::AccMax(m, lead, 1.0, m.strokeMin, 0.1, true);
      (void)tavi::rav::VelMax(m, lead, m.strokeMax);
    }
  return 0;
}
