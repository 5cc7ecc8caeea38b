/*
 * Converts between text, numbers, units and controller codes, and judges key by key what a numeric
 * input accepts. Parsers return 0 on success and -1 on a bad character; the integer ones
 * accumulate in unsigned arithmetic, so overflow wraps instead of being undefined. Rounding to an
 * integer rests on one truncation to 32 bits, and the code conversions look values up in small
 * constant tables.
 */
#include "common/NumUtil.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/TextUtil.h"

namespace tavi {

namespace {

// The value of each ASCII character as a hexadecimal digit, -1 for others.
constexpr auto kHexDigits = [] {
  std::array<int8_t, 128> t{};
  for (auto& d : t) d = -1;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<int8_t>(c - 'a' + 10);
  return t;
}();

// Characters from 128 up lie past the table and count as no digit.
int HexDigit(char16_t c) { return c < 128 ? kHexDigits[c] : -1; }

struct BaudCode {
  int32_t bps;
  int32_t code;
};
constexpr BaudCode kBaudCodes[] = {{9600, 4},   {14400, 17},  {19200, 5},   {28800, 18},
                                   {38400, 6},  {57600, 19},  {76800, 7},   {115200, 20},
                                   {230400, 21}, {460800, 256}};

// Ball-screw leads in 0.1 mm by lead code; 0 = no lead for that code.
constexpr int16_t kLeadTbl[64] = {
    25,  30,  40,  50,  60,  80,  100, 120, 160, 200, 1000, 0,   0,   0,   0,   0,
    250, 360, 720, 900, 300, 400, 500, 90,  150, 180, 240,  450, 600, 1200, 3600, 72,
    75,  144, 225, 1800, 125, 320, 350, 10, 11,  36,  480,  540, 660, 5,   6,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    0,   0,   0,   0,   0};

constexpr int32_t kMaxRpmTbl[8] = {2000, 3000, 2700, 3300, 4500, 2100, 2850, 3600};

}  // namespace

// Eight digits fill the 32 bits, so FFFFFFFF reads as -1; further digits push the leading ones
// out. An n of 0 succeeds with 0.
int HexAnsiToInt(const char* text, int n, int32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const int d = HexDigit(static_cast<unsigned char>(text[i]));
    if (d < 0) {
      *value = 0;
      return -1;
    }
    v = v * 16 + static_cast<uint32_t>(d);
  }
  *value = static_cast<int32_t>(v);
  return 0;
}

int HexToInt(const QChar* text, int n, int32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const int d = HexDigit(text[i].unicode());
    if (d < 0) {
      *value = 0;
      return -1;
    }
    v = v * 16 + static_cast<uint32_t>(d);
  }
  *value = static_cast<int32_t>(v);
  return 0;
}

// Two digits make a byte, high half first: 1A2 gives 0x1A and then 0x20. The buffer must hold n /
// 2 bytes rounded up, and after a failure it keeps the bytes written so far.
int HexToBytes(const char* text, int n, uint8_t* out) {
  size_t k = 0;
  for (int i = 0; i < n; ++i) {
    const int d = HexDigit(static_cast<unsigned char>(text[i]));
    if (d < 0) return -1;
    if (i % 2 == 0) {
      out[k] = static_cast<uint8_t>(d * 16);
    } else {
      out[k] = static_cast<uint8_t>(out[k] + d);
      ++k;
    }
  }
  return 0;
}

// A bad character leaves *value untouched, whereas the hexadecimal parsers set it to 0.
int BinToInt(const QChar* text, int n, int32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c != u'0' && c != u'1') return -1;
    v = v * 2 + (c == u'1' ? 1u : 0u);
  }
  *value = static_cast<int32_t>(v);
  return 0;
}

// Blanks and zero characters are trimmed at both ends, and a text of nothing else succeeds with 0.
// On a bad character *value holds the digits read before it: 12a returns -1 with 12.
int DecToInt(const QChar* text, int n, int32_t* value) {
  uint32_t v = 0;
  *value = 0;
  int b = 0, e = n;
  auto blank = [](QChar c) { return c == u' ' || c == QChar(0); };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  int sign = 1;
  for (int i = b; i < e; ++i) {
    const char16_t c = text[i].unicode();
    if (i == b && (c == u'+' || c == u'-')) {
      if (c == u'-') sign = -1;
      continue;
    }
    if (c < u'0' || c > u'9') {
      *value = static_cast<int32_t>(v);
      return -1;
    }
    v = v * 10 + (c - u'0');
  }
  *value = static_cast<int32_t>(sign < 0 ? 0u - v : v);
  return 0;
}

// Point and comma both serve as the decimal mark, but only one may occur. Digits are gathered as a
// whole number and scaled afterwards: -1,25 collects 125 with two decimals and ends near -1.25. A
// failure leaves *value at 0.
int DecToDbl(const QChar* text, int n, double* value) {
  double v = 0.0;
  *value = 0.0;
  int b = 0, e = n;
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  int sign = 1;
  int decimals = 0;
  bool point = false;
  for (int i = b; i < e; ++i) {
    const char16_t c = text[i].unicode();
    if (i == b && (c == u'+' || c == u'-')) {
      if (c == u'-') sign = -1;
      continue;
    }
    if (c == u'.' || c == u',') {
      if (point) return -1;
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
    if (point) ++decimals;
  }
  for (int i = 0; i < decimals; ++i) v *= 0.1;
  *value = v * sign;
  return 0;
}

// The width is both the padding and the limit, and excess characters are cut without rounding:
// 1234.567 with width 6 and two decimals prints 1234.57 and returns 1234.5. Without decimals the
// value is truncated, so 2.9 prints 2.
QString FrmtDblToText(double value, int width, int decimals, bool keepPadding) {
  if (width > 31) width = 31;
  if (width < 0) width = 0;
  char fmt[32];
  char buf[400];
  if (decimals > 0) {
    std::snprintf(fmt, sizeof fmt, "%%-%d.%df", width, decimals);
    std::snprintf(buf, sizeof buf, fmt, value);
  } else {
    std::snprintf(fmt, sizeof fmt, "%%-%dld", width);
    std::snprintf(buf, sizeof buf, fmt, static_cast<long>(TruncToInt(value)));
  }
  QString s = QString::fromLatin1(buf);
  if (s.size() > width) s.truncate(width);
  if (!keepPadding) {
    while (s.endsWith(u' ')) s.chop(1);
  }
  return s;
}

int IntDecToText(int32_t value, int d, QChar separator, QString* text) {
  // Files and screens have always carried '.' here whatever the separator
  // in force; readers accept both, so '.' is kept for stored texts.
  (void)separator;
  QString s = QString::number(value);
  if (d <= 0) {
    *text = s;
    return static_cast<int>(s.size());
  }
  const int signLen = value < 0 ? 1 : 0;
  const int digits = static_cast<int>(s.size()) - signLen;
  // Pads with zeros so that a digit stands before the point: -5 with d = 2 becomes -005, then
  // -0.05, and 2 is returned.
  if (digits <= d) s.insert(signLen, QString(d + 1 - digits, u'0'));
  const int point = static_cast<int>(s.size()) - d;
  s.insert(point, u'.');
  *text = s;
  return point;
}

int32_t Pow10Int(int n) {
  uint32_t v = 1;
  for (int i = 0; i < n; ++i) v *= 10;
  return static_cast<int32_t>(v);
}

// NaN and magnitudes beyond the 64-bit range give 0, because converting them to an integer is
// undefined. Others wrap: 4294967297.0 gives 1.
int32_t TruncToInt(double x) {
  if (std::isnan(x)) return 0;
  const double t = std::trunc(x);
  // Keep the low 32 bits, as a 64-bit truncation followed by a narrowing would.
  if (t >= -9.2e18 && t <= 9.2e18) return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(t)));
  return 0;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundToInt(double x) { return x >= 0 ? TruncToInt(x + 0.5) : TruncToInt(x - 0.5); }

// Any fraction moves the result away from zero, so 2.1 gives 3 and -2.1 gives -3.
int32_t RoundUpToInt(double x) {
  const int32_t t = TruncToInt(x);
  if (t < x) return t + 1;
  if (t > x) return t - 1;
  return t;
}

// A negative n rounds before the point: 1234 with n = -2 is scaled to 12.34, rounded to 12 and
// scaled back to about 1200.
double RoundToDigits(double x, int n) {
  const double s = x > 0 ? 1.0 : -1.0;
  if (n > 0) {
    for (int i = 0; i < n; ++i) x *= 10;
    x = std::trunc(x + 0.5 * s);
    for (int i = 0; i < n; ++i) x *= 0.1;
    return x;
  }
  if (n == 0) return std::trunc(x + 0.5 * s);
  for (int i = 0; i < -n; ++i) x *= 0.1;
  x = std::trunc(x + 0.5 * s);
  for (int i = 0; i < -n; ++i) x *= 10;
  return x;
}

// An encoder of 0 counts as 800 pulses per revolution, which also avoids a division by zero. With
// lead 10 and encoder 800, 1600 pulses are 20 mm.
double PlsToLen(int32_t pulses, double lead, int32_t encoder) {
  if (encoder == 0) encoder = 800;
  return pulses * lead / encoder;
}

double LenToPls(double length, double lead, int32_t encoder) {
  if (encoder == 0) encoder = 800;
  return length * encoder / lead;
}

double RpmToVel(double rpm, double lead) { return rpm * lead * (1.0 / 60.0); }
double VelToRpm(double velocity, double lead) { return velocity * 60.0 / lead; }
// Revolutions per minute per millisecond times lead times 1000 / 60 is mm/s², and 9806.65 of those
// make 1 G: 1 at lead 10 is about 0.017 G.
double AccRpmToG(double acc, double lead) { return acc * lead * 1000.0 * 1.0 / (9.80665 * 60000.0); }
double AccGToRpm(double g, double lead) { return g * 60.0 * 9.80665 * 1000.0 / (lead * 1000.0); }
double MulDivX1000(double x, double y, int32_t n) { return n * x / (y * 1000.0); }

int32_t BaudToCode(int32_t bps) {
  for (const auto& b : kBaudCodes)
    if (b.bps == bps) return b.code;
  return -1;
}

// An unknown code falls back to 9600, while BaudToCode reports an unknown rate as -1.
int32_t CodeToBaud(int32_t code) {
  for (const auto& b : kBaudCodes)
    if (b.code == code) return b.bps;
  return 9600;
}

double GetLeadByCode(int code) {
  if (code < 0 || code > 63 || kLeadTbl[code] == 0) return 20.0;
  return kLeadTbl[code] * 0.1;
}

int GetCodeByLead(int lead) {
  // Zero marks unused codes in the table, so a lead of 0 would otherwise match code 11.
  if (lead <= 0) return -1;
  for (int i = 0; i < 64; ++i)
    if (kLeadTbl[i] == lead) return i;
  return -1;
}

int32_t GetMaxRpmByCode(int code) {
  if (code < 0 || code > 7) code = 0;
  return kMaxRpmTbl[code];
}

int GetCodeByMaxRpm(int32_t rpm) {
  for (int i = 0; i < 8; ++i)
    if (kMaxRpmTbl[i] == rpm) return i;
  return 0;
}

// Tells a listed speed from an unlisted one, which GetCodeByMaxRpm cannot: it returns 0 both for
// 2000 and for a speed it does not find.
int ChkMaxRpmInTbl(int32_t rpm) {
  for (int32_t v : kMaxRpmTbl)
    if (v == rpm) return 0;
  return -1;
}

void SwapByte2(void* p) {
  auto* b = static_cast<uint8_t*>(p);
  std::swap(b[0], b[1]);
}

// Exchanges the 16-bit halves, 0x12345678 becoming 0x56781234; memcpy lets p be unaligned.
void SwapWord2(void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  v = (v << 16) | (v >> 16);
  std::memcpy(p, &v, 4);
}

void SwapByte4(void* p) {
  auto* b = static_cast<uint8_t*>(p);
  std::swap(b[0], b[3]);
  std::swap(b[1], b[2]);
}

// Judges the key against the text as it stands before the key is added; the caret position plays
// no part.
int FilterKeyNumInpt(const QString& text, QChar key, const SInptLmt& lim, QChar decimalPoint) {
  if (key == decimalPoint) key = u'.';
  int32_t w = 0;
  GetWidthTextHalf(text, 0, &w);
  const qsizetype pointAt = text.indexOf(u'.');
  const int32_t I = pointAt >= 0 ? static_cast<int32_t>(pointAt) : w;
  const int32_t D = pointAt >= 0 ? w - I - 1 : 0;
  const bool freeText = lim.kind == 3;
  const bool roomFree = w < lim.digits;
  const char16_t k = key.unicode();

  // Backspace, Enter and Escape pass before any limit, so a full field can still be edited or
  // left.
  if (k == 8 || k == 13 || k == 27) return 0;
  if (k == u'.') {
    if (freeText) return (roomFree || text.isEmpty()) ? 0 : -1;
    if (lim.decimals == 0) return -1;
    return (text.isEmpty() || pointAt < 0) ? 0 : -1;
  }
  if (k == u'-') {
    if (freeText) return roomFree ? 0 : -1;
    return (text.isEmpty() && (lim.max < 0 || lim.min < 0)) ? 0 : -1;
  }
  const bool hexLetter = (k >= u'A' && k <= u'F') || (k >= u'a' && k <= u'f');
  const bool digit = k >= u'0' && k <= u'9';
  if (hexLetter && lim.kind != 1 && !freeText) return -1;
  // For binary input this leaves only 0 and 1.
  if (k >= u'2' && k <= u'9' && !(lim.kind == 0 || lim.kind == 1 || freeText)) return -1;
  if (digit || hexLetter) {
    if (freeText) return roomFree ? 0 : -1;
    if (text.isEmpty()) return 0;
    if (pointAt < 0) {
      // The sign takes no digit place: -12 with a limit of 3 digits accepts one more.
      const int32_t intDigits = text.startsWith(u'-') ? I - 1 : I;
      return intDigits < lim.digits ? 0 : -1;
    }
    return D < lim.decimals ? 0 : -1;
  }
  return freeText && roomFree ? 0 : -1;
}

}  // namespace tavi
