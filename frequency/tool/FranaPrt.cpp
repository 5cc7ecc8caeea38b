/*
 * Turns the ranges of the print dialog into sample indices, and checks and commits the text of its
 * range edits. The three index functions divide a time or frequency by the spacing of their
 * samples, round inwards and let Clamp cut the result to the samples there are. Times are first
 * made whole numbers of the cycle's decimals, so that the division does not suffer from binary
 * fractions.
 */
#include "frequency/tool/FranaPrt.h"

#include <algorithm>
#include <cmath>

#include "common/NumUtil.h"
#include "frequency/core/AnlyFft.h"
#include "frequency/core/FranaNum.h"

namespace tavi {

namespace {

// A product taken as a whole number when it lies within rounding of one.
constexpr double kEps = 1e-9;
// The tolerance keeps a quotient such as 3.0000000001 from being rounded up to 4; Floor does the
// same for 2.9999999999.
int Ceil(double x) { return int(std::ceil(x - kEps)); }
int Floor(double x) { return int(std::floor(x + kEps)); }

// A time in whole units of the cycle's decimals.
double Units(const SDatAnlyFft& d, double t) { return RoundToInt(t * std::pow(10.0, d.DecimalCycle)); }

SRngIdxPrtFrana Clamp(int first, int end, int count) {
  SRngIdxPrtFrana r;
  r.first = std::max(0, first);
  r.end = std::min(count, end);
  // A range outside the data becomes empty, with end equal to first, instead of running backwards.
  if (r.end < r.first) r.end = r.first;
  return r;
}

}  // namespace

SRngIdxPrtFrana RngIdxPrtDatSmpl(const SDatAnlyFft& d, double from, double to) {
  const double dt = Units(d, d.CycleSmpl);
  if (dt <= 0) return {};
  // At a cycle of 0.002 s with 3 decimals, 0.003 to 0.010 gives 1.5 and 5, hence first 2 and end
  // 6.
  return Clamp(Ceil(Units(d, from) / dt), Floor(Units(d, to) / dt) + 1, d.QntDatSmpl);
}

SRngIdxPrtFrana RngIdxPrtDatTrgtFft(const SDatAnlyFft& d, double from, double to) {
  const double step = Units(d, d.CycleSmpl) * (d.QntDatCut + 1);
  if (step <= 0) return {};
  const double start = Units(d, d.StartTimeFft);
  return Clamp(Ceil((Units(d, from) - start) / step), Floor((Units(d, to) - start) / step) + 1, d.QntDatUse);
}

SRngIdxPrtFrana RngIdxPrtDatRsltFft(const SDatAnlyFft& d, double from, double to) {
  return Clamp(Ceil(from * d.TrgtTimeFft), Floor(to * d.TrgtTimeFft) + 1, d.QntDatUse);
}

bool ChkKeyRngPrtFrana(const SFrmtRngPrt& f, QChar key, const QString& text, int caret, int sel) {
  if (key == u'\t' || key == u'\r' || key == QChar(0x1b) || key == u'\b') return true;
  const bool all = sel > 0 && sel >= int(text.size());
  const QString t = all ? QString() : text;
  const int at = all ? 0 : caret;
  const int point = int(t.indexOf(u'.'));
  if (key == u'.') return f.Dec > 0 && point < 0;
  // isDigit also accepts the digits of other scripts; the second test keeps those out.
  if (!key.isDigit() || key.unicode() > u'9') return false;
  if (point < 0) return t.size() < f.Int;
  if (at > point) return int(t.size()) - point - 1 < f.Dec;
  return point < f.Int;
}

int CommitRngPrtFrana(const SFrmtRngPrt& f, bool isTo, double other, const QString& text, double* value) {
  double v = 0;
  if (TextToDbl_Frana(text, &v) != 0) return -1;
  const double lo = isTo ? other : f.Min, hi = isTo ? f.Max : other;
  *value = std::min(std::max(v, lo), hi);
  return 0;
}

std::array<SFrmtRngPrt, 6> FrmtRngPrtFrana(const SDatAnlyFft& d) {
  const auto dec = uint8_t(std::clamp(d.DecimalCycle, 0, 9));
  const SFrmtRngPrt smpl{0, (d.QntDatSmpl - 1) * d.CycleSmpl, 4, dec};
  // The range ends one measuring cycle before start + T: start 0.1, T 1.024 and cycle 0.001 give
  // 1.123.
  const SFrmtRngPrt trgt{d.StartTimeFft, d.StartTimeFft + d.TrgtTimeFft - d.CycleSmpl, 4, dec};
  const SFrmtRngPrt rslt{0, 30, 2, 5};
  return {smpl, smpl, trgt, trgt, rslt, rslt};
}

}  // namespace tavi
