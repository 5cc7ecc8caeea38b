// Old-protocol derived values: current position and the values the
// editors show, computed from the raw parameters of the axis record.
#include "data/AxisConv.h"

#include <cstdint>
#include <limits>

#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisDataStore.h"

namespace tavi {

using detail::Store;
using detail::ValidAxis;

// On row 0 the bits above the low four belong to the speed code read by MaxMotorRpm, so they must
// be masked off. A raw value of 0x35 gives code 5 there and code 0x35 on the other rows.
double LeadMmFromCode(int32_t raw23, int modelIdx) {
  return GetLeadByCode(raw23 & (modelIdx == 0 ? 0x0F : 0x3F));
}

int32_t EncPlsPerRev(int32_t raw42, int modelIdx) {
  // The cast drops the upper half and keeps the result from going negative: a raw -1 reads as
  // 65535.
  return modelIdx == 0 ? 800 : static_cast<int32_t>(static_cast<uint16_t>(raw42));
}

// On row 0 a raw23 of 0x35 selects table code 3; on other rows a raw43 of 15000 gives 3000 rpm.
int32_t MaxMotorRpm(int32_t raw43, int32_t raw23, int modelIdx) {
  if (modelIdx == 0) return GetMaxRpmByCode((raw23 >> 4) & 7);
  return RoundToInt(raw43 * 0.2);
}

namespace {

// Negation that cannot overflow on values a controller or file may hold.
int32_t Neg(int32_t v) { return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -v; }

// Saturates instead of wrapping, so a difference too large for 32 bits keeps its sign.
int32_t Clamp32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Reads a two-bit field: the low bit switches it on, the next bit picks 1 or 2. Bits 01 give 1, 11
// give 2, and 10 gives 0 because the low bit is off.
int32_t Tri(int32_t b, int lowBit) {
  if (!((b >> lowBit) & 1)) return 0;
  return ((b >> (lowBit + 1)) & 1) ? 2 : 1;
}

}  // namespace

int32_t GetCurPosVal(int axis) {
  if (!ValidAxis(axis)) return 0;
  int32_t raw, lead, enc, sign;
  {
    // The four values are copied under one lock, so they belong together; the arithmetic then runs
    // without holding up other threads.
    LockGuard g(Store().Cs[axis].M);
    const SAxisData& r = Store().Rec[axis];
    raw = r.RawPos;
    lead = r.Lead;
    enc = r.EncPls;
    sign = r.DirSign;
  }
  const int32_t v = RoundToInt(PlsToLen(raw, lead * 0.1, enc) * 100.0);
  if (sign < 0) return Neg(v);
  // A cleared record has DirSign 0, so the position reads 0 until DeriveAsciiParaVals has set the
  // sign.
  return sign == 0 ? 0 : v;
}

void DeriveAsciiParaVals(int axis) {
  if (!ValidAxis(axis)) return;
  const uint8_t dispCur = GetDispPntCur();  // lock 18 before the record lock, never inside it
  // Held to the end, so readers that take this lock see either the old set of derived values or
  // the complete new one.
  LockGuard g(Store().Cs[axis].M);
  SAxisData& r = Store().Rec[axis];
  const int m = r.ModelIdx;
  auto p = [&r](int n) { return r.RawPara[n]; };

  // The axis counts as reversed only when bit 0 of parameter 6 is set and the display setting is
  // 0; any other setting leaves the sign positive.
  const int32_t sign = (dispCur == 0 && (p(6) & 1)) ? -1 : 1;
  r.DirSign = sign;

  const double lead = LeadMmFromCode(p(23), m);
  r.Lead = TruncToInt(lead * 10.0);
  const int32_t enc = EncPlsPerRev(p(42), m);
  r.EncPls = enc;
  const int32_t rpm = MaxMotorRpm(p(43), p(23), m);
  r.MaxRpm = rpm;

  // Turns pulses into hundredths of the length unit, the scale GetCurPosVal uses too.
  auto len = [&](int32_t pulses) { return RoundToInt(PlsToLen(pulses, lead, enc) * 100.0); };
  int32_t* row = r.ParaDspVal;

  row[4] = p(6) & 1;
  if (m != 0) {
    row[13] = p(47) & 1;
    if (m == 2) {
      // Bits 8 to 13 of parameter 6 hold three Tri fields. For 0x0D00, b is 0x0D and the rows
      // become 1, 2 and 0.
      const int32_t b = (p(6) >> 8) & 0xFF;
      row[17] = Tri(b, 0);
      row[18] = Tri(b, 2);
      row[19] = Tri(b, 4);
    }
  }
  if (sign > 0) {
    row[0] = len(p(4));
    row[1] = len(p(5));
    row[2] = len(p(2));
    row[3] = len(p(3));
    row[22] = len(p(27));
    row[23] = len(p(28));
  } else {
    // The plus and minus limits change places on a reversed axis.
    row[1] = Neg(len(p(4)));
    // With p(4) at 5000 and p(5) at -1000 after len, row 0 becomes 1000 and row 1 becomes -5000,
    // so the upper limit stays the larger one.
    row[0] = Neg(len(p(5)));
    row[3] = Neg(len(p(2)));
    row[2] = Neg(len(p(3)));
    row[23] = Neg(len(p(27)));
    row[22] = Neg(len(p(28)));
  }
  row[7] = TruncToInt(RpmToVel(RoundToInt(p(14) * 0.2), lead));
  row[25] = TruncToInt(RpmToVel(RoundToInt(p(36) * 0.2), lead));
  row[8] = RoundToInt(AccRpmToG(p(15) * 0.1, lead) * 100.0);
  row[9] = len(p(13));
  row[21] = len(p(32));
  row[10] = p(19) & 1;
  row[5] = p(21);
  row[6] = p(18);
  row[16] = p(12);
  row[24] = p(22);
  // Scales 0..255 to percent: 255 gives 100, 128 gives 50.
  row[11] = RoundToInt(p(16) * 100.0 / 255.0);
  row[12] = RoundToInt(p(25) * 100.0 / 255.0);
  row[14] = (p(8) >> 7) & 1;
  row[20] = (p(8) >> 6) & 1;
  row[26] = (p(8) >> 16) & 1;
  row[27] = (p(7) >> 7) & 1;
  row[15] = CodeToBaud(p(9));

  // The subtraction is done in 64 bits because two extreme 32-bit limits could overflow it.
  const int32_t stroke = Clamp32(static_cast<int64_t>(p(2)) - p(3));
  r.InitSysPara[0] = RoundToInt(PlsToLen(stroke, lead, enc) - 0.6);
  r.InitSysPara[1] = r.Lead;
  r.InitSysPara[2] = rpm;
  r.InitSysPara[3] = RoundToInt(p(17) * 100.0 / 255.0);
  // Copies the acceleration row computed above, so it has to stay after that step.
  r.InitSysPara[4] = row[8];
  r.InitSysPara[5] = RoundToInt(p(25) * 100.0 / 255.0);
  r.InitSysPara[6] = p(41);
  r.InitSysPara[7] = p(42);
  // The whole parameter is compared, not just its low bits, so any further bit set leads to 255.
  switch (p(6)) {
    case 7: r.InitHomeDir = 1; break;
    case 8: r.InitHomeDir = 2; break;
    case 9: r.InitHomeDir = 3; break;
    case 10: r.InitHomeDir = 0; break;
    default: r.InitHomeDir = 255; break;
  }
}

}  // namespace tavi
