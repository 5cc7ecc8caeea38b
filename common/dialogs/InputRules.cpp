/*
 * Holds the input rules of the dialogs as functions without widgets or stored state: key filters,
 * octet editing, cutting text to a byte limit, and conversion of bit cells. Each takes the current
 * text, and the caret or selection where needed, and returns the result for the caller to apply.
 * Cutting removes whole characters, so a surrogate pair is not split.
 */
#include "common/dialogs/InputRules.h"

#include <QStringList>

#include <algorithm>

#include "common/TextUtil.h"

namespace tavi {

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Code units of the last character of a text (2 for a surrogate pair).
int LastCharUnits(const QString& s) {
  const qsizetype n = s.size();
  if (n >= 2 && s[n - 1].isLowSurrogate() && s[n - 2].isHighSurrogate()) return 2;
  return n > 0 ? 1 : 0;
}

}  // namespace

QChar FilterInptDlgKey(int kind, QChar key, QChar decimalPoint) {
  if (key == decimalPoint) key = u'.';
  // Enter and Backspace pass for every kind, so a number filter does not block them.
  if (key == u'\r' || key == u'\b') return key;
  switch (kind) {
    case kInptDlgSigned:
      return IsAsciiDigit(key) || key == u'-' ? key : QChar();
    case kInptDlgUnsigned:
      return IsAsciiDigit(key) ? key : QChar();
    case kInptDlgHex:
      if (IsAsciiDigit(key) || (key >= u'A' && key <= u'F') || (key >= u'a' && key <= u'f'))
        return key;
      return QChar();
    default:
      return key;
  }
}

// Checks only where the dots are, not that the parts are digits. The first three parts must have 1
// to 3 characters; the fourth is cut at a further dot, so "1.2.3.4.5" gives 1, 2, 3, 4. *octets is
// written only on success.
bool SplitIPv4(const QString& address, std::array<QString, 4>* octets) {
  std::array<QString, 4> parts;
  QString rest = address;
  for (int i = 0; i < 3; ++i) {
    const qsizetype dot = rest.indexOf(u'.');
    if (dot < 1 || dot > 3) return false;
    parts[i] = rest.left(dot);
    rest.remove(0, dot + 1);
  }
  const qsizetype dot = rest.indexOf(u'.');
  parts[3] = (dot >= 1 && dot <= 3) ? rest.left(dot) : rest;
  *octets = parts;
  return true;
}

QString NormaliseOctet(const QString& text) {
  QString s = text;
  while (s.size() > 1 && s[0] == u'0') s.remove(0, 1);
  if (s.isEmpty()) s = QStringLiteral("0");
  return s;
}

OctetEdit OctetDigit(const QString& text, int caret, int selStart, int selLength, QChar digit) {
  OctetEdit r;
  if (!IsAsciiDigit(digit)) return r;
  const int len = int(text.size());
  QString cand;
  int newCaret;
  bool checkLeadingZero = true;
  if (selLength <= 0 && caret >= len) {
    // A lone "0" is replaced, so typing 7 after it gives "7" and not "07".
    cand = (text == QStringLiteral("0") ? QString() : text) + digit;
    newCaret = int(cand.size());
    checkLeadingZero = false;
  } else if (selLength <= 0) {
    cand = text;
    cand.insert(caret, digit);
    newCaret = caret + 1;
  } else {
    cand = text;
    cand.replace(selStart, selLength, digit);
    newCaret = selStart + 1;
  }
  // Inserting or replacing must not create a leading zero: 0 typed before "12" is refused.
  if (checkLeadingZero && cand.size() >= 2 && cand[0] == u'0') return r;
  bool ok = false;
  const int value = cand.toInt(&ok);
  if (!ok || value > 255) return r;
  r.accepted = true;
  r.text = cand;
  r.caret = newCaret;
  // From 26 on another digit would pass 255 (26 gives at least 260), so the octet is complete; 25
  // can still become 250 to 255.
  r.moveNext = value >= 26;
  return r;
}

int32_t AnsiByteLen(QStringView text) { return WidthTextHalf(text); }

LmtPaste FitPasteToLimit(const QString& text, int selStart, int selLength, const QString& clip,
                         int limit) {
  if (selLength <= 0) selLength = 0;
  selStart = std::clamp(selStart, 0, int(text.size()));
  selLength = std::min(selLength, int(text.size()) - selStart);
  const QString head = text.left(selStart);
  const QString tail = text.mid(selStart + selLength);
  QString kept = clip;
  LmtPaste r;
  // Only the pasted part shrinks. With 60 bytes before the caret, 2 behind it and 5 single-byte
  // characters pasted, 67 bytes exceed 64, so 3 are dropped and the caret ends 2 behind its start.
  while (AnsiByteLen(QString(head + kept + tail)) > limit && !kept.isEmpty()) {
    kept.chop(LastCharUnits(kept));
    r.cut = true;
  }
  r.text = head + kept + tail;
  r.caret = selStart + int(kept.size());
  return r;
}

LmtTrim TrimBeforeCaret(const QString& text, int caret, int limit) {
  LmtTrim r{text, std::clamp(caret, 0, int(text.size()))};
  while (AnsiByteLen(r.text) > limit && !r.text.isEmpty()) {
    // Nothing is left before the caret, so the rest is cut from the end.
    if (r.caret <= 0) {
      r.text.chop(LastCharUnits(r.text));
      continue;
    }
    int units = 1;
    if (r.caret >= 2 && r.text[r.caret - 1].isLowSurrogate() && r.text[r.caret - 2].isHighSurrogate())
      units = 2;
    r.text.remove(r.caret - units, units);
    r.caret -= units;
  }
  return r;
}

QString TrimEndToLimit(QString text, int limit) {
  while (AnsiByteLen(text) > limit && !text.isEmpty()) text.chop(LastCharUnits(text));
  return text;
}

uint32_t BitCellsToValue(const QStringList& cells) {
  uint32_t value = 0;
  const int n = int(cells.size());
  for (int c = 0; c < n; ++c) {
    // The first cell is the highest bit: cells 1, 0, 1, 1 give 8 + 2 + 1 = 11.
    const int shift = n - c - 1;
    // Shifting a 32-bit value by 32 or more is undefined, so surplus cells on the left are
    // ignored.
    if (shift >= 32) continue;
    bool ok = false;
    const int v = cells[c].toInt(&ok);
    if (ok && v != 0) value |= uint32_t(1) << shift;
  }
  return value;
}

QString BitEcho(uint32_t value, int byteCnt) {
  // Two digits per byte, padded with zeros: value 31 with 2 bytes gives "=001F".
  const int digits = std::clamp(byteCnt, 1, 4) * 2;
  return u'=' + QStringLiteral("%1").arg(value, digits, 16, QChar(u'0')).toUpper();
}

}  // namespace tavi
