/*
 * Builds the signal lists of a PIO row from its port function codes, maps a list position back to
 * its port, and filters the keys of the spin edits. Ports with code 0 are left out of the assigned
 * list, so position and port number can differ, and PioPortOfSignal has to skip the same ports.
 * The codes array is the state that ties list and lookup together.
 */
#include "record/PioPageRules.h"

#include <algorithm>

#include "data/CntlrModel.h"
#include "data/PioSig.h"

namespace tavi {

namespace {

QString ByNumber(int dir, int port) { return (dir ? QStringLiteral("OUT:") : QStringLiteral("IN:")) + QString::number(port); }

QString SignalText(int dir, int port, int code) {
  const int n = dir ? kQntPioOutFnc : kQntPioInFnc;
  if (code < 0 || code >= n) return ByNumber(dir, port);
  QString m, d;
  PioSigText(dir, code, &m, &d);
  return m;
}

int Digits(int v) {
  v = std::abs(v);
  int d = 1;
  while (v >= 10) {
    v /= 10;
    ++d;
  }
  return d;
}

}  // namespace

QStringList PioSignalsAssigned(int dir, const int16_t fnc[16]) {
  QStringList out;
  for (int p = 0; p < 16; ++p) {
    if (fnc[p] != 0) out << SignalText(dir, p, fnc[p]);
  }
  return out;
}

QStringList PioSignalsByNumber(int dir) {
  QStringList out;
  for (int p = 0; p < 16; ++p) out << ByNumber(dir, p);
  return out;
}

QStringList PioSignalsOnSelect(int dir, int16_t fnc[16]) {
  QStringList out;
  for (int p = 0; p < 16; ++p) {
    if (fnc[p] != 0 && fnc[p] != -1) out << SignalText(dir, p, fnc[p]);
  }
  if (!out.isEmpty()) return out;
  // As -1 is not 0, PioPortOfSignal now counts all 16 ports, and position 5 means port 5 as in the
  // numbered list.
  std::fill(fnc, fnc + 16, int16_t(-1));
  return PioSignalsByNumber(dir);
}

int PioPortOfSignal(const int16_t fnc[16], int pos) {
  if (pos < 0) return -1;
  for (int p = 0; p < 16; ++p) {
    if (fnc[p] == 0) continue;
    // With codes 0, 7, 0, 9 and pos 1, port 1 brings pos down to 0 and port 3 is returned.
    if (pos-- == 0) return p;
  }
  return -1;
}

SpinKey PioSpinKey(int min, int max, QString* text, int* caret, int selLen, QChar key, const QString& paste) {
  const bool negOk = min < 0 || max < 0;
  // The sign is not counted: a range of -150 to 50 allows three digits.
  const int allowed = std::max(Digits(min), Digits(max));
  if (key == QChar(0)) {  // Ctrl+V
    const QString ins = paste.left(4);
    for (QChar ch : ins) {
      if (!ch.isDigit() && !(ch == u'-' && min < 0)) return SpinKey::Refuse;
    }
    // The paste is tried on a copy, so a refusal leaves text and caret untouched.
    QString c = *text;
    c.replace(*caret, selLen, ins);
    // A minus may stand only in front: "-5" pasted after "1" would give "1-5".
    if (c.indexOf(u'-', 1) > 0) return SpinKey::Refuse;
    *text = c;
    *caret += int(ins.size());
    return SpinKey::Changed;
  }
  if (key == u'\b') return SpinKey::Pass;
  if (key == u'-') {
    if (negOk && !text->contains(u'-') && *caret == 0) {
      text->prepend(u'-');
      *caret = 1;
      return SpinKey::Changed;
    }
    return SpinKey::Refuse;
  }
  if (!key.isDigit()) return SpinKey::Refuse;  // "+", "." and the rest
  int digits = 0;
  for (QChar ch : *text) digits += ch.isDigit() ? 1 : 0;
  // A typed digit replaces a selection, so the digit limit holds only without one.
  return selLen == 0 && digits >= allowed ? SpinKey::Refuse : SpinKey::Pass;
}

int PioSpinBump(int value, int delta, int min, int max) { return std::clamp(value + delta, min, max); }

}  // namespace tavi
