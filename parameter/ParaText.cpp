/*
 * Turns parameter values into text and typed text back into values, as the row's definition
 * directs. Going out, a choice text comes first and the radix decides the rest; coming in, only
 * the radix counts. Each typed form is first brought into a double, then judged against the row's
 * limits, and only then stored as 32 bits. The definitions lie in one table, set after set, and
 * are looked up by set and row number.
 */
#include "parameter/ParaText.h"

#include <cmath>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/files/ParaSet.h"
#include "parameter/ParaDefTbl.h"
#include "platform/CodePage.h"

namespace tavi {

namespace {

enum Radix : uint8_t { kRadixDec = 0, kRadixHex = 1, kRadixBin = 2, kRadixText = 3, kRadixIpv4 = 4 };

constexpr int kTextErrTooSmall = 260;
constexpr int kTextErrTooLarge = 261;

QString DecText(const SParaDef& d, int32_t v) {
  QString s;
  IntDecToText(v, d.Dec, u'.', &s);
  // Password rows are filled up to four digits, so 42 shows as 0042, the length ParaTextToVal
  // demands when it is typed back.
  if (IsParaPassRow(d) && s.size() < 4) s = QString::asprintf("%04d", v);
  return s;
}

// The most significant byte is the first character. Zero bytes at the end are dropped, so
// 0x41420000 shows as AB.
QString CharsText(int32_t v) {
  QByteArray b;
  for (int sh = 24; sh >= 0; sh -= 8) b.append(static_cast<char>((static_cast<uint32_t>(v) >> sh) & 0xFF));
  while (!b.isEmpty() && b.back() == '\0') b.chop(1);
  return DecodeText(b);
}

// The limits, signed or (address rows) unsigned.
int JudgeLimits(const SParaDef& d, double v) {
  if (d.Radix == kRadixIpv4) {
    const double lo = static_cast<uint32_t>(d.Min), hi = static_cast<uint32_t>(d.Max);
    return v < lo ? kTextErrTooSmall : v > hi ? kTextErrTooLarge : 0;
  }
  return v < d.Min ? kTextErrTooSmall : v > d.Max ? kTextErrTooLarge : 0;
}

}  // namespace

// Row numbers start at 1, so No. 5 is the fifth entry of its set. A set or number out of range
// gives the first row of the unknown set, so the reference is valid for any input.
const SParaDef& ParaDefOf(int set, int no) {
  if (set < 0 || set >= kQntParaDefSet || no < 1 || no > kQntParaRow)
    return ParaDefTbl[kParaSetUnknown * kQntParaRow];
  return ParaDefTbl[set * kQntParaRow + no - 1];
}

void RegisterParaDefTbl() { SetParaDefTbl(ParaDefTbl); }

bool IsParaPassRow(const SParaDef& d) { return d.NameNo == kParaNamePass; }

QString ParaNameText(const SParaDef& d) { return d.NameNo >= 0 ? MsgTextPara(d.NameNo) : QString(); }

QString ParaHelpText(const SParaDef& d) { return d.HelpNo >= 0 ? MsgTextHelp(d.HelpNo) : QString(); }

QString ParaChoiceText(const SParaDef& d, int32_t v) {
  // The empty result is also how ParaValToText learns that it must show the number instead.
  if (d.SlctCnt <= 0 || !d.SlctMsgNo || v < 0 || v >= d.SlctCnt) return QString();
  return MsgText(d.SlctMsgNo[v]);
}

QString ParaValToText(const SParaDef& d, int32_t v) {
  if (d.SlctCnt > 0) {
    const QString choice = ParaChoiceText(d, v);
    if (!choice.isEmpty()) return choice;
    // A value the list has no text for shows as itself.
    return DecText(d, v);
  }
  switch (d.Radix) {
    case kRadixDec: return DecText(d, v);
    case kRadixHex:
      // The unsigned cast shows a negative value as its bit pattern instead of with a minus sign.
      // Zeros fill it up to Digit places: 0x1F with four digits becomes H'001F.
      return QStringLiteral("H'") + QString::number(static_cast<uint32_t>(v), 16).rightJustified(d.Digit, u'0').toUpper();
    case kRadixBin: return QString::number(static_cast<uint32_t>(v), 2);
    case kRadixText: return CharsText(v);
    case kRadixIpv4: return Ipv4Text(static_cast<uint32_t>(v));
    default: return QString();
  }
}

int ParseIpv4(const QString& text, uint32_t* value) {
  const QStringList parts = text.split(u'.');
  if (parts.size() != 4) return -1;
  uint32_t v = 0;
  for (const QString& p : parts) {
    // At most three digits keep n below 1000, so it cannot overflow. A single 0 is accepted, while
    // 01 is refused.
    if (p.isEmpty() || p.size() > 3 || (p.size() > 1 && p[0] == u'0')) return -1;
    uint32_t n = 0;
    for (QChar c : p) {
      if (c < u'0' || c > u'9') return -1;
      n = n * 10 + static_cast<uint32_t>(c.unicode() - u'0');
    }
    if (n > 255) return -1;
    v = (v << 8) | n;
  }
  *value = v;
  return 0;
}

QString Ipv4Text(uint32_t v) {
  return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

int ParaTextToVal(const SParaDef& d, const QString& text, int32_t* value) {
  // A double holds every signed and unsigned 32-bit value exactly, so one variable serves all
  // radixes up to the limit check.
  double v = 0;
  switch (d.Radix) {
    case kRadixDec: {
      double x = 0;
      if (DecToDbl(text, &x) != 0) return kErrInputData;
      v = x * Pow10Int(d.Dec);
      // The scaled product can fall just short of the whole number: 1.15 times 100 comes out
      // slightly below 115, and cutting it off would give 114.
      v = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);  // half away from zero
      break;
    }
    case kRadixHex:
    case kRadixBin: {
      int32_t x = 0;
      const int rc = d.Radix == kRadixHex ? HexToInt(text, &x) : BinToInt(text.constData(), int(text.size()), &x);
      if (rc != 0) return kErrInputData;
      v = x;
      break;
    }
    case kRadixText: {
      const QByteArray b = EncodeText(text);
      uint32_t x = 0;
      // Missing characters become zero bytes, the reverse of CharsText: AB gives 0x41420000. Bytes
      // after the fourth are not taken.
      for (int i = 0; i < 4; ++i) x = (x << 8) | (i < b.size() ? static_cast<uint8_t>(b[i]) : 0u);
      v = static_cast<int32_t>(x);
      break;
    }
    case kRadixIpv4: {
      uint32_t x = 0;
      if (ParseIpv4(text, &x) != 0) return kErrInputData;
      v = x;
      break;
    }
    default:
      return kErrInputData;
  }
  // Counts the characters typed, not the value, so 42 is refused and 0042 passes.
  if (IsParaPassRow(d) && text.size() != 4) return kErrInputData;
  // Must come before the casts below, because converting a double that does not fit the integer
  // type is undefined. Addresses pass through uint32_t for the same reason.
  if (const int rc = JudgeLimits(d, v)) return rc;
  *value = d.Radix == kRadixIpv4 ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int32_t>(v);
  return 0;
}

SInptLmt ParaInptLmt(const SParaDef& d) {
  SInptLmt l;
  l.max = d.Max;
  l.min = d.Min;
  l.digits = d.Digit;
  l.decimals = d.Dec;
  // Relies on the order of Radix: codes up to kRadixText are handed on as they are, and address
  // rows are given the decimal kind.
  l.kind = d.Radix <= kRadixText ? d.Radix : uint8_t{kRadixDec};
  return l;
}

}  // namespace tavi
