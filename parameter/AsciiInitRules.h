#pragma once
// The initialisation of an old-protocol controller from a few physical
// values, free of widgets: the check of the values and the raw parameters
// written from them, in their order.
#include <cstdint>
#include <vector>

namespace tavi {

constexpr int kQntInitValue = 8;

// The values as the dialog's rows hold them: 0 stroke [mm], 1 lead
// [0.1 mm], 2 maximum speed [rpm], 3 current limit while moving [%],
// 4 default acceleration [0.01 G], 5 home current limit [%], 6 motor kind,
// 7 encoder kind (pulses per revolution in the low 16 bits). Home-direction
// code: 0 reverse (Z), 1 forward, 2 reverse, 3 forward (Z).
struct SAsciiInitInput {
  int model = 0;  // model row 0..4
  int32_t v[kQntInitValue] = {};
  int homeCode = 1;
};

// The home method written for a home-direction code (7, 8, 9 or 10).
int AsciiInitHomeMethod(int homeCode);

// 0 when the values may be written; else the row at fault: -1 stroke,
// -2 lead, -3 maximum speed, -4 moving current, -5 acceleration, -6 home
// current, -7 encoder kind.
int AsciiInitCheck(const SAsciiInitInput& in);
// The grid row (0-based) a check result names, -1 for 0.
int AsciiInitRowOf(int check);

// One raw parameter written ("T4" address, "W4" value).
struct SRawParaWrite {
  int32_t Addr;
  int32_t Value;
  bool operator==(const SRawParaWrite&) const = default;
};
// The raw parameters of checked values, in the order they are written.
std::vector<SRawParaWrite> AsciiInitWrites(const SAsciiInitInput& in);

}  // namespace tavi
