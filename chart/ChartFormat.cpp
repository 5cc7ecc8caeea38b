/*
 * Turns numbers into chart label text by way of picture strings. A picture is first split into
 * literal prefix and suffix, digit counts and a grouping flag; the value is then printed with the
 * picture's maximum decimals, and the digits are trimmed, padded and grouped as text. The
 * remaining functions build the pictures that the axes use, report their decimals or fill the
 * read-out message. No state is kept between calls.
 */
#include "chart/ChartFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/MsgText.h"

namespace tavi {

namespace {

struct Picture {
  QString prefix, suffix;
  int minInt = 0;      // '0' placeholders before the point
  int minDec = 0;      // '0' placeholders after it
  int maxDec = 0;      // all placeholders after it
  bool group = false;  // ',' in the integer part
};

Picture ParsePicture(const QString& picture) {
  Picture p;
  qsizetype first = -1, last = -1;
  for (qsizetype i = 0; i < picture.size(); ++i) {
    const QChar c = picture[i];
    if (c == u'0' || c == u'#') {
      if (first < 0) first = i;
      last = i;
    }
  }
  // Without placeholders the whole picture is prefix, and the rounded integer still follows it:
  // "abc" with 5 gives "abc5".
  if (first < 0) {
    p.prefix = picture;
    return p;
  }
  p.prefix = picture.left(first);
  p.suffix = picture.mid(last + 1);
  bool afterPoint = false;
  for (qsizetype i = first; i <= last; ++i) {
    const QChar c = picture[i];
    if (c == u'.' && !afterPoint) {
      afterPoint = true;
    } else if (c == u',' && !afterPoint) {
      p.group = true;
    } else if (c == u'0') {
      afterPoint ? (++p.minDec, ++p.maxDec) : ++p.minInt;
    } else if (c == u'#') {
      if (afterPoint) ++p.maxDec;
    }
  }
  return p;
}

}  // namespace

QString FormatChartValue(const QString& picture, double value) {
  const Picture p = ParsePicture(picture);
  if (std::isnan(value)) return p.prefix + QStringLiteral("NAN") + p.suffix;
  if (std::isinf(value)) return p.prefix + (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF")) + p.suffix;

  // Half away from zero at the last decimal: nudge the magnitude by a few
  // units in its last place so that 0.125 printed with two decimals gives
  // 0.13 as a person expects, then let printf cut.
  const bool negative = value < 0;
  // The nudge also lifts values stored just under a tie: 1.005 prints as 1.01 with two decimals,
  // not 1.00.
  double mag = std::fabs(value);
  mag = std::nextafter(mag + mag * 4 * std::numeric_limits<double>::epsilon(), HUGE_VAL);
  std::vector<char> buf(400);
  std::snprintf(buf.data(), buf.size(), "%.*f", p.maxDec, mag);
  QString digits = QString::fromLatin1(buf.data());
  QString intPart = digits, decPart;
  if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
    intPart = digits.left(dot);
    decPart = digits.mid(dot + 1);
  }
  while (decPart.size() > p.minDec && decPart.endsWith(u'0')) decPart.chop(1);
  // Leading zeros of the integer part beyond the '0' placeholders go.
  while (intPart.size() > p.minInt && intPart.startsWith(u'0')) intPart.remove(0, 1);
  while (intPart.size() < p.minInt) intPart.prepend(u'0');
  if (p.group) {
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567,
    // then 1,234,567.
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, u',');
  }
  // Tested on the rounded digits, so -0.0004 with three decimals prints as 0 rather than -0.
  const bool zero = !std::any_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
  QString out = p.prefix;
  if (negative && !zero) out += u'-';
  out += intPart;
  if (!decPart.isEmpty()) out += u'.' + decPart;
  return out + p.suffix;
}

// The layout takes ten to the minus this number as its smallest tick step, so that neighbouring
// labels can differ.
int PictureMaxDecimals(const QString& picture) { return ParsePicture(picture).maxDec; }

int ClampChartDecimals(int decimals) { return decimals < 0 || decimals > 10 ? 0 : decimals; }

QString AxisValuesFormat(int decimals, bool trailingBlank) {
  const int n = ClampChartDecimals(decimals);
  QString f = n == 0 ? QStringLiteral("###0.###") : QStringLiteral("###0.") + QString(n, u'0');
  if (trailingBlank) f += u' ';
  return f;
}

QString AxisValuesFormatTrimmed(int decimals, bool trailingBlank) {
  // At least three optional decimals: 2 gives "###0.###", 5 gives "###0.#####".
  QString f = QStringLiteral("###0.") + QString(std::max(ClampChartDecimals(decimals), 3), u'#');
  if (trailingBlank) f += u' ';
  return f;
}

QString DefaultAxisValuesFormat() { return QStringLiteral("#,##0.###"); }

QString CursorValuesText(int xDecimals, int yDecimals, double x, double y) {
  const QString format = FormatMsg(MsgText(1340), {xDecimals, yDecimals});
  return FormatMsg(format, {x, y});
}

}  // namespace tavi
