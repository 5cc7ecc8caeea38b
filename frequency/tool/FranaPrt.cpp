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
int Ceil(double x) { return int(std::ceil(x - kEps)); }
int Floor(double x) { return int(std::floor(x + kEps)); }

// A time in whole units of the cycle's decimals.
double Units(const SDatAnlyFft& d, double t) { return RoundToInt(t * std::pow(10.0, d.DecimalCycle)); }

SRngIdxPrtFrana Clamp(int first, int end, int count) {
  SRngIdxPrtFrana r;
  r.first = std::max(0, first);
  r.end = std::min(count, end);
  if (r.end < r.first) r.end = r.first;
  return r;
}

}  // namespace

SRngIdxPrtFrana RngIdxPrtDatSmpl(const SDatAnlyFft& d, double from, double to) {
  const double dt = Units(d, d.CycleSmpl);
  if (dt <= 0) return {};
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

int CalcQntGroupPrtFrana(int leftPx, int widthW, int pageWidthPx) {
  if (widthW <= 0) return 1;
  int g = 1;
  while (int64_t(leftPx) + int64_t(widthW) * (37 * (g + 1) - 5) <= pageWidthPx) ++g;
  return g;
}

int CalcQntPagePrtFrana(int end, int first, int c, int groups, int rowsPerPage) {
  const int rowsFirst = rowsPerPage - c - 3, rowsLater = rowsPerPage - 2;
  if (groups < 1 || rowsFirst < 1 || rowsLater < 1) return -1;
  const int64_t rest = int64_t(end - first) - int64_t(rowsFirst) * groups;
  if (rest <= 0) return 1;
  const int64_t perPage = int64_t(groups) * rowsLater;
  return int(1 + (rest + perPage - 1) / perPage);
}

bool ChkKeyRngPrtFrana(const SFrmtRngPrt& f, QChar key, const QString& text, int caret, int sel) {
  if (key == u'\t' || key == u'\r' || key == QChar(0x1b) || key == u'\b') return true;
  const bool all = sel > 0 && sel >= int(text.size());
  const QString t = all ? QString() : text;
  const int at = all ? 0 : caret;
  const int point = int(t.indexOf(u'.'));
  if (key == u'.') return f.Dec > 0 && point < 0;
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

}  // namespace tavi
