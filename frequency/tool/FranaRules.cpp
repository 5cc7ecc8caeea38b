/*
 * Holds the decisions of the frequency tool as functions without state of their own: which keys an
 * edit takes, which peak texts are valid, when a page may be left, and which axes, data source and
 * sample count apply. The answers depend on the arguments and, for the axes, on what
 * IFranaAxisInfo reports. Both key filters first let CtrlKey settle the control keys, then judge
 * the character by the text and the caret. A key that passes says nothing about the value, which
 * is tested when the text is committed.
 */
#include "frequency/tool/FranaRules.h"

#include <cmath>
#include <cstdlib>

#include "common/NumUtil.h"
#include "frequency/core/FranaNum.h"

namespace tavi {

const SFrmtVal kFrmtValFrana[kQntEdtVal] = {
    {0, 9999999, 4, 5, 0, 0},                // start time [s]
    {0, 31, 2, 0, 0, 0},                     // thinning count
    {0, 9999999, 4, 5, 0, 1},                // analysis time T [s]
    {0, 999999, 4, 5, 0, 1},                 // resolution 1/T [Hz]
    {0, 9999999, 4, 5, 0, 0},                // measured X max [s]
    {0, 9999999, 4, 5, 0, 0},                // measured X min [s]
    {-999999999, 999999999, 4, 5, 0, 0},     // measured Y max
    {-999999999, 999999999, 4, 5, 0, 0},     // measured Y min
    {0, 9999999, 4, 5, 0, 0},                // target X max [s]
    {0, 9999999, 4, 5, 0, 0},                // target X min [s]
    {-999999999, 999999999, 4, 5, 0, 0},     // target Y max
    {-999999999, 999999999, 4, 5, 0, 0},     // target Y min
    {-999999999, 999999999, 4, 5, 0, 0},     // offset
    {0, 3000000, 2, 5, 0, 0},                // spectrum X max [Hz]
    {0, 3000000, 2, 5, 0, 0},                // spectrum X min [Hz]
    {0, 1100, 1, 3, 0, 0},                   // spectrum Y max
    {0, 1100, 1, 3, 0, 0},                   // spectrum Y min
    {-99999999, 1000, 10, 3, 0, 1},          // spectrum maximum
    {50000, 3000000, 2, 5, 0, 1},            // resolution on the result page
    {0, 9999, 1, 3, 0, 0},                   // dwell [s]
};

// Longest text of a format, with room for a sign if Min is negative and for a point if there are
// decimals: 4 digits, 5 decimals and a negative Min give 11.
int MaxLenFrmt(const SFrmtVal& f) {
  return f.QntDigit + f.QntDecimal + (f.Min < 0 ? 1 : 0) + (f.QntDecimal > 0 ? 1 : 0);
}

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Key-independent part of both filters: Tab, Enter, Esc.
bool CtrlKey(QChar key, FranaKey* out) {
  if (key == u'\t' || key == u'\r' || key == u'\n') {
    *out = FranaKey::Commit;
    return true;
  }
  if (key == QChar(0x1b)) {
    *out = FranaKey::Ignore;
    return true;
  }
  if (key == u'\b') {
    *out = FranaKey::Accept;
    return true;
  }
  return false;
}

}  // namespace

FranaKey ChkKeyFrana(const SFrmtVal& f, QChar key, const QString& text, int selStart, int selLen) {
  FranaKey k;
  if (CtrlKey(key, &k)) return k;
  if (f.FlgReadOnly) return FranaKey::Refuse;
  // A key typed over a fully selected text replaces it, so it is judged as if the edit were empty.
  const bool all = selLen > 0 && selLen >= text.size();
  const QString t = all ? QString() : text;
  const int caret = all ? 0 : selStart;
  const qsizetype dot = t.indexOf(u'.');
  if (key == u'.') return f.QntDecimal > 0 && dot < 0 ? FranaKey::Accept : FranaKey::Refuse;
  if (key == u'-') return f.Min < 0 && caret == 0 && !t.startsWith(u'-') ? FranaKey::Accept : FranaKey::Refuse;
  if (!IsDigit(key)) return FranaKey::Refuse;
  // The sign does not use up a digit: with 4 digits allowed, "-123" still takes one more and
  // "-1234" does not.
  const int sign = t.startsWith(u'-') ? 1 : 0;
  if (dot < 0) return t.size() - sign >= f.QntDigit ? FranaKey::Refuse : FranaKey::Accept;
  // Behind the point the decimals are counted, before it the integer digits, so a full integer
  // part does not block further decimals.
  if (caret > dot) return t.size() - dot - 1 >= f.QntDecimal ? FranaKey::Refuse : FranaKey::Accept;
  return dot - sign >= f.QntDigit ? FranaKey::Refuse : FranaKey::Accept;
}

FranaKey ChkKeyPeak(QChar key, const QString& text, int selStart, int selLen) {
  FranaKey k;
  if (CtrlKey(key, &k)) return k;
  const bool all = selLen > 0 && selLen >= text.size();
  const QString t = all ? QString() : text;
  const int caret = all ? 0 : selStart;
  const qsizetype dot = t.indexOf(u'.');
  if (key == u'.') return dot < 0 ? FranaKey::Accept : FranaKey::Refuse;
  if (!IsDigit(key)) return FranaKey::Refuse;
  // Two integer digits and five decimals are the limits here: "12.5" takes a digit at its end but
  // none before the point.
  if (dot < 0) return t.size() >= 2 ? FranaKey::Refuse : FranaKey::Accept;
  if (caret > dot) return t.size() - dot - 1 >= 5 ? FranaKey::Refuse : FranaKey::Accept;
  return dot >= 2 ? FranaKey::Refuse : FranaKey::Accept;
}

// Both ends of 0.5 to 30.0 are valid. Refusals return message 71 for an empty or unreadable text
// and 77 for a value out of range, and leave *hz unchanged.
int ChkPeakText(const QString& text, double* hz) {
  double v = 0.0;
  if (text.trimmed().isEmpty() || TextToDbl_Frana(text, &v) != 0) return 71;
  if (v < 0.5 || v > 30.0) return 77;
  *hz = v;
  return 0;
}

bool CanLeavePageFrana(int page, bool fftDone, bool online, bool sampling, bool writingPara) {
  if (sampling || writingPara) return false;
  // Page 0 can be left once the transform is done; other pages need measured samples.
  if (page == 0) return fftDone;
  return online;
}

QRgb TabColorFrana(int tab, bool active, bool online, bool fftDone) {
  if (active) return qRgb(0, 0, 255);
  const bool shows = tab == 0 ? online : fftDone;
  return shows ? qRgb(0, 0, 0) : qRgb(0x80, 0x80, 0x80);
}

// One figure covers both signs: -12.6 and 7.2 round to 13 and 7, which gives 23. The added 10
// keeps the scale from collapsing when the data is all zero.
double FullScaleHalf(double min, double max) {
  return double(std::max(std::abs(RoundToInt(min)), std::abs(RoundToInt(max)))) + 10.0;
}

bool IsAxisFrana(const IFranaAxisInfo& info, int axis, bool paraEdit) {
  // The range test comes first, so info is not asked about an axis outside 0 to 15. The later
  // queries are reached for connected axes only.
  if (axis < 0 || axis > 15) return false;
  if (!info.IsConnected(axis)) return false;
  if (paraEdit && info.IsParaEditOpen(axis)) return false;
  if ((info.Mvpt(axis) & (1 << 10)) == 0) return false;
  return info.ModelCode(axis) != kModelCodeNoFrana;
}

QStringList ListAxisFrana(const IFranaAxisInfo& info, bool modbus) {
  QStringList list;
  if (!modbus) return list;
  for (int axis = 0; axis <= 15; ++axis)
    if (IsAxisFrana(info, axis)) list << QString::number(axis);
  return list;
}

int InitSrcFrana(int typeDat, bool ctlEnabled) {
  if (typeDat == kSrcFileExt) return kSrcFileExt;
  if (typeDat == kSrcFileFam) return kSrcFileFam;
  // Any other stored type falls back to the controller if it is enabled, else to the kSrcFileFam
  // source.
  return ctlEnabled ? kSrcCtl : kSrcFileFam;
}

// Index of the largest power-of-two multiple of 128 that is not above n: 1024 gives 8 and so index
// 3, and 1500 gives 11, which halves to 5, 2, 1 and also ends at 3. Below 128 the result is -1,
// which callers must not use as an index.
int GetIdxQntDatUse(int32_t n) {
  int32_t q = n / 128;
  if (q <= 0) return -1;
  int idx = 0;
  while (q > 1) {
    q /= 2;
    ++idx;
  }
  return idx;
}

}  // namespace tavi
