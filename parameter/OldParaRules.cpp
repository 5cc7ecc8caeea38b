/*
 * Turns old-protocol parameters between text, stored integers and raw controller words, and checks
 * their limits. A value typed in either view is parsed first, then goes through OldParaLimitChk,
 * and UserToRawPara finally folds the user array into the raw words. The functions keep no state
 * between calls: the limits and conversions depend on the raw array handed in, chiefly word 23 for
 * the lead and word 42 for the encoder. The text parsers write their output on success only, so a
 * refused entry leaves the caller's value alone.
 */
#include "parameter/OldParaRules.h"

#include <cmath>
#include <limits>

#include "common/ErrCodes.h"
#include "data/AxisConv.h"

namespace tavi {

namespace {

constexpr int kErrBelow = 0x104;
constexpr int kErrAbove = 0x105;

// User parameters by number.
enum : int {
  kNoZone1Plus = 1, kNoZone1Minus, kNoSoftPlus, kNoSoftMinus, kNoHomeDir, kNoPushTime, kNoGain, kNoSpeed,
  kNoAcc, kNoBand, kNoServoAtOn, kNoPushCur, kNoHomeCur, kNoPauseIn, kNoServoIn, kNoBaud, kNoDelay,
  kNoOtSensor, kNoCreepSensor, kNoHomeSensor, kNoBrakeIn, kNoHomeOffset, kNoZone2Plus, kNoZone2Minus,
  kNoPioPattern, kNoJogSpeed, kNoMoveEdge, kNo28,
};

constexpr double kRpmUnit = 0.2;          // raw speed unit, rpm
constexpr double kAccUnit = 0.1;          // raw acceleration unit, rpm/ms
constexpr double kAccRpmMaxRow0 = 204.7;  // the largest raw acceleration of model row 0, rpm/ms
constexpr int32_t kEncRow0 = 800;
constexpr int32_t kUnknownBaud = 0x800;
constexpr int32_t kPushRawMax = 180;
constexpr int kPioMaxRow3 = 4;

// Works on the unsigned form, so that setting or clearing a high bit needs no signed arithmetic.
// The other bits of the word are kept.
int32_t SetBit(int32_t word, int bit, bool on) {
  const uint32_t m = 1u << bit;
  return int32_t(on ? uint32_t(word) | m : uint32_t(word) & ~m);
}

// A raw value from a user value: rounded half away from zero; a user
// value of 1 (the smallest setting) is rounded up, and a positive user
// value never gives 0.
int32_t RawOfUser(double raw, int32_t user) {
  int32_t r = user == 1 ? RoundUpToInt(raw) : RoundToInt(raw);
  // User 2 with a raw result of 0.3 rounds to 0 and is lifted to 1, while user 0 stays 0.
  if (user > 0 && r == 0) r = 1;
  return r;
}

// Parses in 64 bits and checks the 32-bit range afterwards, so that 4294967296 is refused instead
// of wrapping to 0.
bool ParseWhole(const QString& text, bool isSigned, int64_t* out) {
  bool ok = false;
  if (isSigned) {
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    *out = v;
  } else {
    const qulonglong v = text.toULongLong(&ok, 10);
    if (!ok || v > std::numeric_limits<uint32_t>::max()) return false;
    *out = int64_t(v);
  }
  return true;
}

}  // namespace

// ---- System view -------------------------------------------------------------------------

QString OldSysValText(int form, int32_t value) {
  switch (form) {
    case kOldSysSigned: return QString::number(value);
    case kOldSysUnsigned: return QString::number(uint32_t(value));
    default: return QString::asprintf("%08X", uint32_t(value));
  }
}

int OldSysTextToVal(int form, const QString& text, int32_t* value) {
  if (text.isEmpty()) return kErrInputData;
  if (form == kOldSysHex) {
    int32_t v = 0;
    // This form returns before the print-back comparison below, so an entry shorter than eight
    // digits is not refused for its missing leading zeros.
    if (text.size() > 8 || HexToInt(text, &v) != 0) return kErrInputData;
    *value = v;
    return 0;
  }
  int64_t v = 0;
  const bool isSigned = form == kOldSysSigned;
  if (!ParseWhole(text, isSigned, &v)) return kErrInputData;
  // The unsigned entry 4294967295 is kept as the word -1, which the unsigned form prints as
  // 4294967295 again. A signed "-0" gives 0 and fails the comparison, because 0 prints without a
  // sign.
  const int32_t word = int32_t(uint32_t(uint64_t(v)));
  // Only what the form prints back the same is taken: no plus sign, no
  // leading zeros, no blanks.
  if (OldSysValText(form, word) != text) return kErrInputData;
  *value = word;
  return 0;
}

// Max and min are not the range of the word; OldSysTextToVal checks that. Eleven places hold the
// longest signed text, -2147483648.
SInptLmt OldSysInptLmt(int form) {
  SInptLmt l;
  l.max = 1;
  l.min = form == kOldSysSigned ? -1 : 0;
  l.digits = form == kOldSysHex ? 8 : 11;
  l.kind = form == kOldSysHex ? 1 : 0;
  return l;
}

// ---- User view -------------------------------------------------------------------------------

QString OldUserValText(const SParaDef& def, int32_t value) {
  switch (def.Radix) {
    // The stored integer carries Dec implied decimals: 1234 with Dec 2 shows as 12.34.
    case 0: return FrmtDblToText(double(value) / Pow10Int(def.Dec), 32, def.Dec).trimmed();
    case 1: return QString::asprintf("%0*X", int(def.Digit), uint32_t(value));
    // Padded with zeros to Digit places, so 5 with Digit 8 shows as 00000101. A longer number is
    // not cut.
    case 2: return QString::number(uint32_t(value), 2).rightJustified(def.Digit, u'0');
    default: return QString();
  }
}

int OldUserTextToVal(const SParaDef& def, const QString& text, int32_t* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return kErrInputData;
  int32_t v = 0;
  switch (def.Radix) {
    case 0: {
      double d = 0;
      if (DecToDbl(t, &d) != 0) return kErrInputData;
      const double x = d * Pow10Int(def.Dec);
      // Checked before the conversion, since a double outside the int32 range has no valid integer
      // result. The bound is symmetric, so -2147483648 is refused as well.
      if (!std::isfinite(x) || std::fabs(x) > 2147483647.0) return kErrInputData;
      v = RoundToInt(x);
      break;
    }
    case 1:
      if (t.size() > 8 || HexToInt(t, &v) != 0) return kErrInputData;
      break;
    case 2:
      if (t.size() > 32 || BinToInt(t.constData(), int(t.size()), &v) != 0) return kErrInputData;
      break;
    default:
      return kErrInputData;
  }
  *value = v;
  return 0;
}

SInptLmt OldUserInptLmt(const SParaDef& def) {
  SInptLmt l;
  l.max = def.Max;
  l.min = def.Min;
  l.digits = def.Digit;
  l.decimals = def.Radix == 0 ? def.Dec : 0;
  l.kind = def.Radix == 1 ? 1 : def.Radix == 2 ? 2 : 0;
  return l;
}

// The definition's Min and Max come first in both views. The derived limits follow in the user
// view alone, and are left out when the context has no raw parameters.
int OldParaLimitChk(bool sysView, const SParaDef& def, int no, int32_t value, const SOldParaCtx& ctx) {
  if (value < def.Min) return kErrBelow;
  if (value > def.Max) return kErrAbove;
  if (sysView || !ctx.Raw) return 0;
  const int32_t* raw = ctx.Raw;
  const double lead = LeadMmFromCode(raw[23], ctx.Model);
  const int32_t enc = EncPlsPerRev(raw[42], ctx.Model);
  const int32_t rpm = MaxMotorRpm(raw[43], raw[23], ctx.Model);
  switch (no) {
    case kNoSpeed:
    case kNoJogSpeed:
      // Both limits round inwards: the lower one is the velocity of one raw unit (0.2 rpm) rounded
      // up, the upper one the velocity at the motor's top speed cut down.
      if (value < RoundUpToInt(RpmToVel(kRpmUnit, lead))) return kErrBelow;
      if (value > TruncToInt(RpmToVel(rpm, lead))) return kErrAbove;
      return 0;
    case kNoAcc: {
      if (value < RoundUpToInt(AccRpmToG(kAccUnit, lead) * 100)) return kErrBelow;
      // Model row 0 has a fixed ceiling of 204.7 rpm/ms, which is 2047 raw units. The other rows
      // take theirs from raw word 34, in units of 0.1 rpm/ms, and round it up.
      const int32_t most = ctx.Model == 0 ? TruncToInt(AccRpmToG(kAccRpmMaxRow0, lead) * 100)
                                          : RoundUpToInt(AccRpmToG(raw[34] * kAccUnit, lead) * 100);
      return value > most ? kErrAbove : 0;
    }
    case kNoBand:
      // The band has to span at least one encoder pulse, expressed in hundredths and rounded up.
      return value < RoundUpToInt(PlsToLen(1, lead, enc) * 100) ? kErrBelow : 0;
    case kNoBaud:
      return BaudToCode(value) < 0 ? kErrInputData : 0;
    case kNoPioPattern:
      // With the limit in force, model row 3 takes patterns up to 4 and row 4 takes 0 alone. Other
      // rows have just the definition's range.
      if (!ctx.PioPatternLimited) return 0;
      if (ctx.Model == 3 && value > kPioMaxRow3) return kErrAbove;
      if (ctx.Model == 4 && value != 0) return kErrAbove;
      return 0;
    default:
      return 0;
  }
}

// Updates the raw array in place, so it must already hold the controller's words: the lead comes
// from word 23, the encoder from word 42 except for model row 0, and the bit words keep the bits
// not set here.
void UserToRawPara(int model, const int32_t user[kQntParaDspVal], bool mirrorReversed, int32_t raw[kQntRawPara]) {
  auto u = [user](int no) { return user[no - 1]; };
  const double lead = model == 0 ? GetLeadByCode(raw[23] & 0xF) : GetLeadByCode(raw[23] & 0x3F);
  const int32_t enc = model == 0 ? kEncRow0 : (raw[42] & 0xFFFF);
  auto len = [&](int32_t hundredths, int sign) { return RoundToInt(sign * LenToPls(hundredths / 100.0, lead, enc)); };

  // Has to come before the test below, which reads the new direction from this bit and not the one
  // the array came with.
  raw[6] = SetBit(raw[6], 0, u(kNoHomeDir) != 0);
  if (mirrorReversed && (raw[6] & 1)) {
    // Negating a pair of limits reverses their order, so plus and minus also change places. With
    // soft limits of 300.00 and 0, word 3 gets minus 300.00 in pulses and word 2 gets 0, so word 2
    // still holds the greater one.
    raw[5] = len(u(kNoZone1Plus), -1);
    raw[4] = len(u(kNoZone1Minus), -1);
    raw[3] = len(u(kNoSoftPlus), -1);
    raw[2] = len(u(kNoSoftMinus), -1);
    raw[28] = len(u(kNoZone2Plus), -1);
    raw[27] = len(u(kNoZone2Minus), -1);
  } else {
    raw[4] = len(u(kNoZone1Plus), 1);
    raw[5] = len(u(kNoZone1Minus), 1);
    raw[2] = len(u(kNoSoftPlus), 1);
    raw[3] = len(u(kNoSoftMinus), 1);
    raw[27] = len(u(kNoZone2Plus), 1);
    raw[28] = len(u(kNoZone2Minus), 1);
  }
  // Speeds are stored in units of 0.2 rpm, so 3000 rpm gives 15000. RawOfUser keeps a slow but
  // positive speed from becoming 0.
  raw[14] = RawOfUser(VelToRpm(u(kNoSpeed), lead) / kRpmUnit, u(kNoSpeed));
  raw[15] = RawOfUser(AccGToRpm(u(kNoAcc) / 100.0, lead) / kAccUnit, u(kNoAcc));
  raw[13] = RawOfUser(LenToPls(u(kNoBand) / 100.0, lead, enc), u(kNoBand));
  raw[36] = RawOfUser(VelToRpm(u(kNoJogSpeed), lead) / kRpmUnit, u(kNoJogSpeed));

  raw[19] = SetBit(raw[19], 0, u(kNoServoAtOn) != 0);
  raw[21] = u(kNoPushTime);
  raw[18] = u(kNoGain);
  // Percent becomes a share of 255, cut down and capped: 70 gives 178.5 and so 178, while 100
  // gives 255 and is held at 180.
  raw[16] = std::min(TruncToInt(u(kNoPushCur) * 255 * 0.01), kPushRawMax);
  raw[25] = TruncToInt(u(kNoHomeCur) * 255 * 0.01);
  if (model == 0) raw[25] = std::min(raw[25], int32_t(255));

  if (model != 0) raw[47] = SetBit(raw[47], 0, u(kNoPauseIn) != 0);
  if (model == 2) {
    // Clears bits 8 to 13, three sensor fields of two bits each, and leaves the home direction in
    // bit 0 as set above. A setting of 1 sets the low bit of its field, 2 sets both, and other
    // values leave the field at 0.
    uint32_t w = uint32_t(raw[6]) & ~0x3F00u;
    auto sensor = [&w](int32_t v, uint32_t one, uint32_t two) {
      if (v == 1) w |= one;
      if (v == 2) w |= two;
    };
    sensor(u(kNoOtSensor), 0x100, 0x300);
    sensor(u(kNoCreepSensor), 0x400, 0xC00);
    sensor(u(kNoHomeSensor), 0x1000, 0x3000);
    raw[6] = int32_t(w);
  }

  raw[8] = SetBit(raw[8], 7, u(kNoServoIn) != 0);
  raw[8] = SetBit(raw[8], 6, u(kNoBrakeIn) != 0);
  raw[8] = SetBit(raw[8], 16, u(kNoMoveEdge) != 0);
  const int32_t code = BaudToCode(u(kNoBaud));
  // A rate without a code is stored as 0x800, so that the negative result of the lookup does not
  // reach the raw word.
  raw[9] = code < 0 ? kUnknownBaud : code;
  raw[12] = u(kNoDelay);
  raw[22] = u(kNoPioPattern);
  // The home offset keeps its sign on a mirrored axis too, unlike the zones and soft limits.
  raw[32] = len(u(kNoHomeOffset), 1);
  raw[7] = SetBit(raw[7], 7, u(kNo28) != 0);
}

// The listed axis rows take files of row 3 or row 4 and not of their own row: an axis of row 5
// refuses a file of row 5. Any other row needs an exact match.
bool OldParaFileFits(int axisRow, int fileRow) {
  switch (axisRow) {
    case 5: case 6: case 9: case 15: return fileRow == 3;
    case 7: case 10: case 16: return fileRow == 4;
    default: return axisRow == fileRow;
  }
}

}  // namespace tavi
