/*
 * Holds the page's display rules as functions of their arguments alone, so they keep no state and
 * can be called in any order.
 */
#include "tuning/testrun/TestRunView.h"

#include <cmath>

#include "common/NumUtil.h"

namespace tavi {

namespace {
constexpr int kModeMonit8ch = 2;
}  // namespace

std::array<bool, 5> TestRunSeriesShown(const STestRunSeriesIn& in) {
  const bool eight = in.ModeMonit == kModeMonit8ch;
  return {in.Vel, in.Cur, false, in.Vel && in.Maker && (eight || in.DspTimeCnvrgnc), in.Cur && in.Maker && eight};
}

std::array<bool, 2> CmprSeriesShown(const STestRunSeriesIn& in) {
  return {in.Vel && in.FlgCmpr, in.Cur && in.FlgCmpr};
}

QString ReFrmtVelText(const SFrmtVal& f, const QString& text) {
  if (text.isEmpty()) return text;
  int32_t v = 0;
  if (CnvTextToValFrmt(text, f, &v) != 0) return text;
  // With two decimals "12.34" parses to 1234, becomes 12340 in 0.001 units and returns to 1234.
  // With four decimals the scale is 0.1, so the truncation drops the fourth: 1.2345 ends as
  // 1.2340.
  const double scale = std::pow(10.0, 3 - int(f.QntDecimal));
  const double milli = std::trunc(double(v) * scale);
  if (!(std::fabs(milli) <= 2147483647.0)) return text;
  QString out;
  if (CnvValToTextFrmt(RoundToInt(milli / scale), f, &out) != 0) return text;
  return out.trimmed();
}

QString CmprOpenFilter(const QString& caption, const QString& ext) {
  QString t = caption;
  for (int i = 0; i < 2; ++i) {
    const qsizetype at = t.indexOf(QLatin1String("%ls"));
    if (at < 0) break;
    t.replace(at, 3, ext);
  }
  return t;
}

}  // namespace tavi
