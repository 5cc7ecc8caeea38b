/*
 * Converts grid cells between text and scaled values by the column's format. ReFrmtTextCell runs a
 * committed text through trimming, the digit check, parsing and printing, and hands back the text
 * as typed when a step refuses it. Text columns skip the number steps.
 */
#include "common/GridCell.h"

#include "common/NumUtil.h"

namespace tavi {

namespace {

// Blanks and control characters off both ends.
QString TrimCell(const QString& s) {
  qsizetype a = 0, z = s.size();
  auto blank = [](QChar c) { return c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f; };
  while (a < z && blank(s[a])) ++a;
  while (z > a && blank(s[z - 1])) --z;
  return s.mid(a, z - a);
}

}  // namespace

int CnvTextToValCell(const QString& text, const SFrmtVal& f, int32_t* value) {
  if (f.Type == kFrmtText) {
    *value = 0;
    return 0;
  }
  return CnvTextToValFrmt(text, f, value);
}

QString CnvValToTextCell(int32_t value, const SFrmtVal& f) {
  QString s;
  switch (f.Type) {
    case kFrmtDec:
      // The decimals are printed in full: 150 with two decimals gives 1.50.
      s = f.QntDecimal > 0 ? QString::number(double(value) / double(Pow10Int(f.QntDecimal)), 'f', f.QntDecimal)
                           : QString::number(value);
      break;
    case kFrmtHex:
      s = QString::number(uint32_t(value), 16).toUpper();
      break;
    case kFrmtBin:
      // A negative value prints as its 32-bit pattern, so -1 gives 32 ones.
      s = QString::number(uint32_t(value), 2);
      break;
    default:
      break;
  }
  return TrimCell(s);
}

int ReFrmtTextCell(const QString& text, const SFrmtVal& f, QString* out) {
  const QString t = TrimCell(text);
  if (t.isEmpty() && f.Type != kFrmtText) {
    *out = QString();
    return 0;
  }
  if (f.Type > kFrmtBin) {
    *out = text;
    return 0;
  }
  if (f.Type == kFrmtDec) {
    // Integer digits beyond the format's, before the point or in all.
    const qsizetype pDot = t.indexOf(u'.') + 1, pMinus = t.indexOf(u'-') + 1, len = t.size();
    // Positions count from 1, with 0 for absent. For -123.4 the difference is 5 - 1 = 4, which
    // three integer digits allow; -1234.5 gives 5 and is refused.
    if ((pDot > 0 && pDot - pMinus > f.QntDigit + 1) || (pDot == 0 && len - pMinus > f.QntDigit)) {
      *out = text;
      return -1;
    }
  }
  int32_t v = 0;
  if (CnvTextToValCell(t, f, &v) != 0) {
    *out = text;
    return -1;
  }
  *out = CnvValToTextCell(v, f);
  return 0;
}

}  // namespace tavi
