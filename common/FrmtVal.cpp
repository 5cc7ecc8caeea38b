/*
 * Turns typed text into scaled integers and back, and decides key by key what a field accepts. A
 * decimal value is held as an integer in units of its last decimal, so parsing multiplies by a
 * power of ten and formatting divides by it. ReFrmtText chains the two conversions; the key checks
 * work on the text alone and do not parse it.
 */
#include "common/FrmtVal.h"

#include <Qt>

#include <cmath>

#include "common/NumUtil.h"
#include "common/TextUtil.h"

namespace tavi {

int CnvTextToValFrmt(const QString& text, const SFrmtVal& f, int32_t* value) {
  int32_t v = 0;
  switch (f.Type) {
    case kFrmtDec:
      if (f.QntDecimal == 0) {
        if (DecToInt(text, &v) != 0) return -1;
      } else {
        double x = 0;
        if (DecToDbl(text, &x) != 0) return -1;
        const double scaled = x * std::pow(10.0, f.QntDecimal);
        // Checked before the conversion, since a double outside the range of int32_t cannot be
        // converted to it. With two decimals 1.25 is scaled to 125.
        if (!std::isfinite(scaled) || std::fabs(scaled) > 2147483647.0) return -1;
        v = RoundToInt(scaled);
      }
      break;
    case kFrmtHex:
      if (HexToInt(text, &v) != 0) return -1;
      break;
    case kFrmtBin:
      if (BinToInt(text.constData(), int(text.size()), &v) != 0) return -1;
      break;
    default:
      return -1;
  }
  *value = v;
  return 0;
}

int CnvValToTextFrmt(int32_t value, const SFrmtVal& f, QString* text) {
  switch (f.Type) {
    case kFrmtDec:
      if (f.QntDecimal == 0) {
        *text = QString::number(value);
      } else {
        QString s = FrmtDblToText(value / std::pow(10.0, f.QntDecimal), 12, f.QntDecimal).left(12);
        while (s.endsWith(u' ')) s.chop(1);
        *text = s.trimmed();
      }
      return 0;
    // Through uint32_t a negative value prints as its 32-bit pattern: -1 gives FFFFFFFF.
    case kFrmtHex:
      *text = QString::number(static_cast<uint32_t>(value), 16).toUpper();
      return 0;
    default:
      return -1;
  }
}

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool ChkKeyDec(const SFrmtVal& f, QChar key, const QString& text, int caret, int selLen) {
  const int len = int(text.size());
  const int posPoint = int(text.indexOf(u'.')) + 1;  // 1-based, 0 when absent
  const bool hasMinus = text.contains(u'-');
  if (key == u'-') return !hasMinus && caret == 0 && f.Min < 0;
  if (key == u'.') {
    if (f.QntDecimal == 0) return false;
    // The point replaces the whole text; 0 == 0 also lets it into an empty field.
    if (selLen == len) return true;
    // Characters after the caret, the sign not counted.
    const int after = len - caret - (hasMinus && caret == 0 ? 1 : 0);
    // The characters after the caret become the decimals: with two allowed, 1234 takes a point at
    // caret 2 (12.34) but not at caret 1.
    return posPoint == 0 && after <= f.QntDecimal && len > 0 && text != QStringLiteral("-");
  }
  if (!IsDigit(key)) return false;
  if (selLen > 0) return true;
  // For -12.5 posPoint is 4, which gives two integer digits and one decimal.
  const int intDigits = (posPoint == 0 ? len : posPoint - 1) - (hasMinus ? 1 : 0);
  const int decDigits = posPoint == 0 ? 0 : len - posPoint;
  if (posPoint == 0) return intDigits < f.QntDigit;
  // A caret just before the point still counts as the integer side: in 12.5 posPoint is 3, so
  // caret 2 adds an integer digit and caret 3 a decimal.
  if (posPoint > caret) return intDigits < f.QntDigit && decDigits <= f.QntDecimal;
  return decDigits < f.QntDecimal && intDigits <= f.QntDigit;
}

}  // namespace

bool ChkKeyFrmt(const SFrmtVal& f, QChar key, const QString& text, int selStart, int selLen) {
  if (key == QChar(8)) return true;
  const int len = int(text.size());
  switch (f.Type) {
    case kFrmtDec:
      return ChkKeyDec(f, key, text, selStart, selLen);
    case kFrmtHex: {
      const bool hex = IsDigit(key) || (key >= u'A' && key <= u'F') || (key >= u'a' && key <= u'f');
      return hex && (len < f.QntDigit || selLen > 0);
    }
    case kFrmtBin:
      return (key == u'0' || key == u'1') && (len < f.QntDigit || selLen > 0);
    default: {
      // The text is built as it would stand after the key, because the limit is in half-width
      // columns and not in characters.
      QString after = text;
      after.remove(selStart, selLen);
      after.insert(selStart, key);
      return WidthTextHalf(after) <= f.QntDigit;
    }
  }
}

QString ReFrmtText(const SFrmtVal& f, const QString& text) {
  int32_t v = 0;
  QString out;
  if (text.isEmpty() || CnvTextToValFrmt(text, f, &v) != 0 || CnvValToTextFrmt(v, f, &out) != 0) return text;
  return out;
}

int CutZeroDecimal(const QString& text, QString* out) {
  QString s = text;
  // Only a text with a point is cut, so 100 stays whole while 1.500 becomes 1.5 and 2.000 becomes
  // 2.
  if (s.contains(u'.')) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
  }
  *out = s;
  return 0;
}

int GetMaxLenFrmt(const SFrmtVal& f) {
  // Decimals need room for a sign and a point: 3 digits and 2 decimals give 7, the length of
  // -123.45.
  return f.Type == kFrmtDec && f.QntDecimal > 0 ? f.QntDigit + f.QntDecimal + 2 : f.QntDigit + 1;
}

bool ChkKeyNavi(int* key) {
  switch (*key) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
      return true;
    default:
      *key = 0;
      return false;
  }
}

}  // namespace tavi
