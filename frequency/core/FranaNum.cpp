/*
 * Formats doubles through std::to_chars, which ignores the system locale, and parses them back in
 * two ways: through DecToDbl, or through std::from_chars over the whole text.
 */
#include "frequency/core/FranaNum.h"

#include <charconv>
#include <cmath>

#include "common/NumUtil.h"

namespace tavi {

namespace {

// Large enough for any double in fixed point with up to 17 decimals.
constexpr int kBufLen = 400;

QString ToText(double value, std::chars_format fmt, int precision) {
  char buf[kBufLen];
  const auto r = std::to_chars(buf, buf + kBufLen, value, fmt, precision);
  if (r.ec != std::errc()) return QString();
  return QString::fromLatin1(buf, int(r.ptr - buf));
}

}  // namespace

QString FrmtFixed(double value, int d) {
  if (d < 0) d = 0;
  if (d > 17) d = 17;
  return ToText(value, std::chars_format::fixed, d);
}

QString FrmtG(double value) { return ToText(value, std::chars_format::general, 6); }

QString FrmtDbl(double value, int d) {
  if (d < 0) d = 0;
  if (d > 17) d = 17;
  // Truncation decides, not rounding: with d = 3, 0.0006 scales to 0.6, truncates to 0 and prints
  // 0.000, where FrmtFixed alone would give 0.001.
  if (std::trunc(value * std::pow(10.0, d)) == 0.0) value = 0.0;
  return FrmtFixed(value, d);
}

int TextToDbl_Frana(QStringView text, double* value) {
  return DecToDbl(text.data(), int(text.size()), value) == 0 ? 0 : -1;
}

int GetQntDecimal(double value) {
  int32_t b = RoundToInt(value * Pow10Int(8));
  int count = 8;
  if (b == 0) return 0;
  // 0.0005 scales to 50000; stripping its four zeros takes count from 8 to 4.
  while (count > 0 && b % 10 == 0) {
    b /= 10;
    --count;
  }
  return count;
}

bool ParseDblC(QStringView text, double* value) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  // std::from_chars accepts neither leading blanks nor a '+', so both are skipped by hand.
  if (i < text.size() && text[i] == u'+') ++i;
  const QByteArray bytes = text.mid(i).toLatin1();
  if (bytes.isEmpty() || bytes[0] == '+' || bytes[0] == ' ') return false;
  double v = 0;
  const auto r = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
  // An unread tail, as in "1.5x", fails here and leaves *value untouched.
  if (r.ec != std::errc() || r.ptr != bytes.constData() + bytes.size()) return false;
  *value = v;
  return true;
}

}  // namespace tavi
