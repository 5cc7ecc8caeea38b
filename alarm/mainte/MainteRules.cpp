/*
 * Turns raw 32-bit controller items into display text and edited text back into items, with every
 * conversion steered by a kind and a count of decimals taken from the row tables. A keystroke goes
 * through MainteInsertAccepted, which builds the text as it would become, checks characters and
 * lengths, and leaves the numeric range to ChkMainteInput. MainteValueOfText then produces the
 * value to send without repeating the range check, so the text must have passed the filter first.
 * The functions keep no state between calls. Serial numbers have their own pack, unpack and filter
 * functions.
 */
#include "alarm/mainte/MainteRules.h"

#include <cmath>

#include "data/RtcCalendar.h"

namespace tavi {

namespace {

using E = MainteEntry;

}  // namespace

// Items 8, 10, 29 and 31 appear twice, once for each 16-bit half, so an item number alone does not
// identify a row. The halves of item 8 even sit on different pages.
const SMainteRowDef kMainteRows[] = {
    {0, 0, 0, "TLMC", 1101, 0, kMkU32, 0, E::Edit},
    {0, 1, 1, "ODOM", 1102, 952, kMkU32, 0, E::Edit},
    {0, 2, 25, "TFAN", 1139, 0, kMkSpan, 0, E::DayHm},
    {1, 0, 22, "TLM3", 1136, 0, kMkU32, 0, E::Display},
    {1, 1, 23, "ODO3", 1137, 0, kMkU32, 3, E::Display},
    {1, 2, 24, "ACHT", 1138, 0, kMkStamp, 0, E::Display},
    {1, 3, 15, "TLM2", 1118, 0, kMkU32, 0, E::Display},
    {1, 4, 16, "ODO2", 1119, 0, kMkU32, 3, E::Display},
    {1, 5, 6, "TTIM", 1107, 0, kMkSpan, 0, E::DayHm},
    {2, 0, 2, "FMAX", 1103, 1127, kMkU32, 1, E::Edit},
    {2, 1, 18, "TFMX", 1131, 1132, kMkStamp, 0, E::Date},
    {2, 2, 3, "VMAX", 1104, 0, kMkU32, 1, E::Edit},
    {2, 3, 19, "TVMX", 1133, 0, kMkStamp, 0, E::Date},
    {2, 4, 4, "MMAX", 1105, 0, kMkU32, 1, E::Edit},
    {2, 5, 20, "TMMX", 1134, 0, kMkStamp, 0, E::Date},
    {2, 6, 5, "CMAX", 1106, 0, kMkU32, 0, E::Edit},
    {2, 7, 21, "TCMX", 1135, 0, kMkStamp, 0, E::Date},
    {3, 0, 13, "OLMX", 1116, 0, kMkU32, 0, E::Edit},
    {3, 1, 14, "TOLM", 1117, 0, kMkStamp, 0, E::Date},
    {3, 2, 10, "ADMX_H", 1112, 0, kMkHiU, 2, E::Edit},
    {3, 3, 11, "TARM", 1114, 0, kMkStamp, 0, E::Date},
    {3, 4, 10, "ADMX_L", 1113, 0, kMkLoU, 2, E::Edit},
    {3, 5, 12, "TACM", 1115, 0, kMkStamp, 0, E::Date},
    {3, 6, 8, "TEMP_L", 1110, 0, kMkLoS, 0, E::Edit},
    {3, 7, 9, "TTPM", 1111, 0, kMkStamp, 0, E::Date},
    {4, 0, 8, "TEMP_H", 1109, 0, kMkHiS, 0, E::Edit},
    {4, 1, 29, "TMP2_H", 1233, 0, kMkHiS, 0, E::Edit},
    {4, 2, 29, "TMP2_L", 1234, 0, kMkLoS, 0, E::Edit},
    {4, 3, 30, "TTP2", 1235, 0, kMkStamp, 0, E::Date},
    {4, 4, 31, "TMP3_H", 1236, 0, kMkHiS, 0, E::Edit},
    {4, 5, 31, "TMP3_L", 1237, 0, kMkLoS, 0, E::Edit},
    {4, 6, 32, "CETS", 1238, 0, kMkSpan, 0, E::DayHm},
    {4, 7, 33, "MNTF", 1239, 0, kMkFlags, 0, E::Edit},
    {5, 0, 7, "EMGC", 1108, 0, kMkU32, 0, E::Edit},
    {5, 1, 26, "CAOC", 1226, 0, kMkU32, 0, E::Edit},
    {5, 2, 27, "CAOH", 1227, 0, kMkU32, 0, E::Edit},
    {5, 3, 28, "CAMV", 1228, 0, kMkU32, 0, E::Edit},
    {5, 4, 34, "LDMX", 1255, 0, kMkS32, 2, E::Edit},
    {5, 5, 35, "TLDM", 1256, 0, kMkStamp, 0, E::Date},
    {6, 0, 36, "CPST", 1257, 0, kMkU32, 0, E::Edit},
    {6, 1, 37, "CPRS", 1258, 0, kMkU32, 0, E::Edit},
    {6, 2, 38, "CPED", 1259, 0, kMkU32, 0, E::Edit},
    {6, 3, 39, "CPJO", 1260, 0, kMkU32, 0, E::Edit},
    {6, 4, 40, "CPJN", 1261, 0, kMkU32, 0, E::Edit},
    {6, 5, 41, "CLJO", 1262, 0, kMkU32, 0, E::Edit},
    {6, 6, 42, "CLJN", 1263, 0, kMkU32, 0, E::Edit},
};
const int kMainteRowCount = int(sizeof kMainteRows / sizeof kMainteRows[0]);

// kTargetTmct, kTargetOdot and kTargetOlwl index this table, so its order is fixed. IntDigits is
// the digit count of Max: 9 for 999999999, 3 for 100.
const SMainteTarget MainteTargetTbl[kMainteTargets] = {
    {7, 58, "TMCT", 999999999, 0, 9, 0},
    {7, 59, "ODOT", 999999999, 0, 9, 0},
    {8, 101, "OLWL", 100, 50, 3, 0},
};

namespace {

double Scale(int dec) { return std::pow(10.0, dec); }

QString Fixed(double v, int dec) { return QString::asprintf("%.*f", dec, v); }

// The text's number in 10^-dec units; false when it is not one.
bool ScaledNumber(const QString& text, int dec, int64_t* out) {
  // Texts that are only begun count as 0, otherwise the range check would refuse the minus sign as
  // the first key of a negative number.
  if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String(".")) {
    *out = 0;
    return true;
  }
  bool ok = false;
  // The product is rounded, not cut: 1.15 with two decimals gives 114.99999999999999 in floating
  // point and must become 115.
  const double v = text.toDouble(&ok);
  if (!ok) return false;
  *out = dec == 0 ? text.toLongLong(&ok) : std::llround(v * Scale(dec));
  if (dec == 0 && !ok) *out = std::llround(v);
  return true;
}

// The digits of a kind-0/1 text as a whole number of 10^-dec units.
QString UnitDigits(QString text, int dec) {
  text.remove(QLatin1Char('-'));
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  int after = 0;
  if (dot >= 0) {
    after = int(text.size() - dot - 1);
    text.remove(dot, 1);
  }
  // Pads missing decimals so that the digits compare as whole units: "12.5" with dec 2 becomes
  // "125", then "1250".
  for (; after < dec; ++after) text += QLatin1Char('0');
  return text;
}

// Compares as text, so no length of input can overflow. A shorter number is smaller, and at equal
// length character order is numeric order. Leading zeros count towards the length.
bool NotAbove(const QString& digits, const char* limit) {
  const QString l = QString::fromLatin1(limit);
  if (digits.size() > l.size()) return false;
  if (digits.size() < l.size()) return true;
  return digits <= l;  // same length: digit by digit
}

// Whatever is not a point or minus counts, so the letters of hexadecimal flags are included.
int CountDigits(const QString& t) {
  int n = 0;
  for (QChar c : t)
    if (c != QLatin1Char('.') && c != QLatin1Char('-')) ++n;
  return n;
}

bool IsHex(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool Signed(int kind) { return kind == kMkS32 || kind == kMkHiS || kind == kMkLoS; }

// A character of the insertion may go in (before the text checks).
bool CharAllowed(const SMainteEdit& e, QChar c) {
  if (c == QLatin1Char('-')) return Signed(e.Kind);  // never for the hexadecimal flags
  if (c == QLatin1Char('.')) return e.Dec > 0 && e.Kind != kMkSpan && e.Kind != kMkFlags;
  // isDigit also accepts the digits of other scripts; the bound keeps it to ASCII.
  if (c.isDigit() && c.unicode() < 128) return true;
  return e.Kind == kMkFlags && IsHex(c);
}

// The length checks on the integer part (kinds 0 to 5).
bool IntPartFits(const QString& t, int limit, int dec) {
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  // Decimals take their share of the digits even before a point is typed: a 16-bit kind with dec 2
  // leaves 5 - 2 = 3 integer digits, as in 655.35.
  if (dot < 0) return CountDigits(t) <= limit - dec;
  return CountDigits(t.left(dot)) <= limit - dec;
}

}  // namespace

QString FormatMainteValue(uint32_t value, int kind, int dec, bool currentRow) {
  const uint16_t hi = uint16_t(value >> 16), lo = uint16_t(value & 0xFFFF);
  switch (kind) {
    case kMkU32: return dec ? Fixed(value / Scale(dec), dec) : QString::number(value);
    case kMkS32: return dec ? Fixed(int32_t(value) / Scale(dec), dec) : QString::number(int32_t(value));
    case kMkHiU: return dec ? Fixed(hi / Scale(dec), dec) : QString::number(hi);
    case kMkLoU: return dec ? Fixed(lo / Scale(dec), dec) : QString::number(lo);
    // The half is cut out unsigned and then reinterpreted, so 0xFFF6 shows as -10.
    case kMkHiS: return dec ? Fixed(int16_t(hi) / Scale(dec), dec) : QString::number(int16_t(hi));
    case kMkLoS: return dec ? Fixed(int16_t(lo) / Scale(dec), dec) : QString::number(int16_t(lo));
    case kMkSpan:
      // All ones is shown as dashes, not as a span of 49710 days. The largest span the clamped
      // combos give is 4294967280, so an entry never collides with it.
      if (currentRow) return value == 0xFFFFFFFFu ? QStringLiteral("-----") : QString::asprintf("%5u", value / 86400u);
      if (value == 0xFFFFFFFFu) return QStringLiteral("-----:--:-- d:h:m");
      // Leftover seconds are dropped: 93784 s shows as 1 day, 2 hours, 3 minutes.
      return QString::asprintf("%5u:%2u:%2u d:h:m", value / 86400u, value % 86400u / 3600u, value % 3600u / 60u);
    case kMkStamp: {
      SRtcDateTime t;
      if (CnvSecToDateRtc(value, &t) != 0) return QStringLiteral("--/--/-- --:--:--");
      return QString::asprintf("%02d/%02d/%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    }
    case kMkFlags: return QString::asprintf("%08X", value);
    default: return QString();
  }
}

int ChkMainteInput(const QString& text, int kind, int dec) {
  switch (kind) {
    case kMkU32: return NotAbove(UnitDigits(text, dec), "4294967295") ? 0 : -1;
    case kMkS32:
      // UnitDigits strips the sign, so the limit is chosen by it; the negative side reaches one
      // unit further.
      return NotAbove(UnitDigits(text, dec), text.contains(QLatin1Char('-')) ? "2147483648" : "2147483647") ? 0 : -1;
    case kMkHiU:
    case kMkLoU:
    case kMkHiS:
    case kMkLoS: {
      int64_t v = 0;
      if (!ScaledNumber(text, dec, &v)) return -1;
      if (kind == kMkHiU || kind == kMkLoU) return v >= 0 && v <= 65535 ? 0 : -1;
      return v >= -32768 && v <= 32767 ? 0 : -1;
    }
    case kMkSpan: {
      bool ok = false;
      const qlonglong days = text.isEmpty() ? 0 : text.toLongLong(&ok);
      // An empty edit passes as 0 days; ok stays false in that case and is therefore not
      // consulted.
      return (text.isEmpty() || ok) && days >= 0 && days <= kSpanDaysMax ? 0 : -1;
    }
    default: return 0;
  }
}

QString MainteTextAfterInsert(const SEditText& t, const QString& insert, QChar decimalPoint) {
  QString ins = insert;
  // One character replaces one character, so the insertion keeps its length and
  // MainteInsertAccepted can cut it out again by insert.size().
  if (decimalPoint != QLatin1Char('.')) ins.replace(decimalPoint, QLatin1Char('.'));
  QString s = t.Text;
  s.replace(t.SelStart, t.SelLen, ins);
  return s;
}

bool MainteInsertAccepted(const SMainteEdit& e, const SEditText& t, const QString& insert, QChar decimalPoint) {
  const QString s = MainteTextAfterInsert(t, insert, decimalPoint);
  const QString ins = s.mid(t.SelStart, insert.size());
  for (QChar c : ins)
    if (!CharAllowed(e, c)) return false;
  if (s.count(QLatin1Char('-')) > 1 || s.count(QLatin1Char('.')) > 1) return false;
  const qsizetype dot = s.indexOf(QLatin1Char('.'));
  if (dot >= 0 && s.size() - dot - 1 > e.Dec) return false;
  const qsizetype minus = s.indexOf(QLatin1Char('-'));
  // This also refuses a digit typed in front of an existing minus.
  if (minus > 0) return false;
  const int n = CountDigits(s);
  switch (e.Kind) {
    case kMkU32:
    case kMkS32:
      // 4294967295 has ten digits, and 4294967, the largest whole number of kilometres that fits
      // 32 bits as metres, has seven.
      if (n > 10 || (e.KmOdom && n > 7)) return false;
      if (e.IntDigits > 0 && e.Dec == 0 && n > e.IntDigits) return false;
      if (e.Dec >= 1 && !IntPartFits(s, 10, e.Dec)) return false;
      break;
    case kMkHiU:
    case kMkLoU:
    case kMkHiS:
    case kMkLoS:
      if (n > 5) return false;
      if (e.Dec >= 1 && !IntPartFits(s, 5, e.Dec)) return false;
      break;
    case kMkSpan:
      if (n > 5) return false;
      break;
    case kMkFlags:
      if (n > 8) return false;
      break;
    default: return false;
  }
  // Length alone lets 4294967296 through; the range check stops it.
  if (ChkMainteInput(s, e.Kind, e.Dec) != 0) return false;
  if (e.KmLimit) {
    bool ok = false;
    const qulonglong v = s.isEmpty() ? 0 : s.toULongLong(&ok);
    // 4294967 km is 4294967000 m and fits 32 bits, while 4294968 km would not.
    if (!s.isEmpty() && (!ok || v > 4294967u)) return false;
  }
  return true;
}

bool MainteDeleteAccepted(const SMainteEdit& e, const SEditText& t, bool backspace) {
  // The rule guards against losing the point, which makes the number jump: on a 16-bit kind with
  // dec 2, 123.45 would turn into 12345, five characters where three are allowed, so the deletion
  // is refused.
  if (!t.Text.contains(QLatin1Char('.'))) return true;
  QString s = t.Text;
  if (t.SelLen > 0) {
    s.remove(t.SelStart, t.SelLen);
  } else if (backspace) {
    if (t.SelStart > 0) s.remove(t.SelStart - 1, 1);
  } else if (t.SelStart < s.size()) {
    s.remove(t.SelStart, 1);
  }
  if (s.contains(QLatin1Char('.'))) return true;
  if (e.Kind == kMkU32 || e.Kind == kMkS32) {
    if (s.size() > 10 - e.Dec) return false;
  } else if (e.Kind >= kMkHiU && e.Kind <= kMkLoS) {
    if (s.size() > 5 - e.Dec) return false;
  }
  return ChkMainteInput(s, e.Kind, e.Dec) == 0;
}

void ClampSpanCombos(int days, int* hour, int* minute) {
  if (days != kSpanDaysMax) return;
  // The hour goes first because the minute limit applies only at hour 6: 9:45 becomes 6:28. 49710
  // days, 6 h and 28 min make 4294967280 s, and one more minute would wrap past 32 bits.
  if (*hour > 6) *hour = 6;
  if (*hour == 6 && *minute > 28) *minute = 28;
}

uint32_t SpanValue(int days, int hour, int minute) {
  // The sum is modulo 2^32, so run ClampSpanCombos before it when the days are at their maximum.
  return uint32_t(days) * 86400u + uint32_t(hour) * 3600u + uint32_t(minute) * 60u;
}

bool MainteValueOfText(const QString& text, int kind, int dec, uint32_t current, uint32_t* value) {
  // Empty text is no value here, although the key filter accepts it while editing. *value is
  // written only on success.
  if (text.isEmpty()) return false;
  bool ok = false;
  switch (kind) {
    case kMkU32:
    case kMkS32: {
      int64_t v = 0;
      if (!ScaledNumber(text, dec, &v)) return false;
      *value = uint32_t(v);
      return true;
    }
    case kMkHiU:
    case kMkHiS:
    case kMkLoU:
    case kMkLoS: {
      int64_t v = 0;
      if (!ScaledNumber(text, dec, &v)) return false;
      // The other half comes from current, which must be up to date because it is sent back too.
      // Text "-10" for an upper half over 0x00190005 gives 0xFFF60005.
      const uint32_t half = uint32_t(v) & 0xFFFFu;
      *value = (kind == kMkHiU || kind == kMkHiS) ? (half << 16) | (current & 0xFFFFu) : (current & 0xFFFF0000u) | half;
      return true;
    }
    case kMkSpan: {
      // The text holds the days only; hours and minutes count as zero here.
      const uint days = text.toUInt(&ok);
      if (!ok) return false;
      *value = SpanValue(int(days), 0, 0);
      return true;
    }
    case kMkFlags: {
      const uint v = text.toUInt(&ok, 16);
      if (!ok) return false;
      *value = v;
      return true;
    }
    default: return false;
  }
}

std::array<uint32_t, 4> PackSerial(const QString& text) {
  const QByteArray b = text.toLatin1();
  std::array<uint32_t, 4> out{};
  for (int i = 0; i < 4; ++i) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const int at = 4 * i + k;
      // Short serials are filled with blanks and characters past the sixteenth are ignored. "AB12"
      // packs to 0x41423132.
      const uint8_t c = at < b.size() ? uint8_t(b[at]) : uint8_t(' ');
      v = (v << 8) | c;
    }
    out[size_t(i)] = v;
  }
  return out;
}

QString UnpackSerial(const std::array<uint32_t, 4>& items) {
  QString s;
  for (uint32_t v : items)
    for (int k = 3; k >= 0; --k) {
      const uint8_t c = uint8_t(v >> (8 * k));
      // A byte outside the range becomes a blank instead of vanishing, so the characters after it
      // keep their positions.
      s += (c < 32 || c > 122) ? QLatin1Char(' ') : QLatin1Char(char(c));
    }
  return s.trimmed();
}

QString FilterSerialText(const QString& text, int* caret) {
  QString s = text;
  // Going backwards keeps the indexes still to be visited valid after a removal, and the caret
  // comparison stays right as well. With "aéb" and the caret at 2, the result is "ab" with the
  // caret at 1. A null caret is allowed.
  for (qsizetype i = s.size() - 1; i >= 0; --i) {
    const char16_t c = s[i].unicode();
    if (c >= u' ' && c <= u'z') continue;
    s.remove(i, 1);
    if (caret && i < *caret) --*caret;
  }
  return s;
}

}  // namespace tavi
