/*
 * Decides from map items read through ITuneAxis, and from file lookups passed in as callables,
 * which axes and motor categories can be tuned, which driver variant applies and whether the
 * window may open. A variant numbered as in GetVariantDrvTune selects both the data file
 * ChkOpenTuneAxis looks for and the items ParaInitItem names for ReadParaInit. An item address
 * doubles as an existence test, 0 meaning the map lacks the item. Apart from the flags held by
 * CapTune, nothing here keeps state between calls.
 */
#include "tuning/window/TuneRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDir>

#include "data/AxisPred.h"
#include "data/RegMap.h"
#include "tunelib/RavDataFolder.h"

namespace tavi::tune {

namespace {

// (region, item) pairs of gain set 0 and the items that differ by variant.
constexpr int kSet0[6][2] = {{8, 5}, {8, 32}, {8, 6}, {8, 7}, {8, 8}, {8, 34}};

}  // namespace

int GetVariantDrvTune(const ITuneAxis& ax, int axis, int drvKind) {
  if (drvKind != 2) return 3;
  const bool budoExists = ax.ItemAddr(axis, 8, 103) != 0;
  const bool gsulExists = ax.ItemAddr(axis, 8, 98) != 0;
  // High output needs a nonzero item (8, 103) and also bit 18 of item (6, 6); either one alone
  // leaves the variant at 1 or 3.
  const bool highOut = budoExists && ax.ItemLong(axis, 8, 103) != 0 && (ax.ItemLong(axis, 6, 6) & (1 << 18)) != 0;
  // The threshold is exclusive: 100 counts as no gain scheduling, 101 as gain scheduling.
  const bool gainSched = gsulExists && ax.ItemLong(axis, 8, 98) > 100;
  if (highOut) return gainSched ? 0 : 2;
  return gainSched ? 1 : 3;
}

int GetQntGainSetAxis(const ITuneAxis& ax, int axis, uint16_t typeCode) {
  if (axis < 0 || axis >= kQntAxisTune) return 1;
  return QntGainSet(uint32_t(ax.ItemLong(axis, mi::MVPT.Area, mi::MVPT.Item)), typeCode);
}

std::vector<int> OfferedAxes(const ITuneAxis& ax) {
  std::vector<int> out;
  for (int a = 0; a < kQntAxisTune; ++a)
    if (ax.IsConnected(a) && ax.EnbTuning(a) && ax.IsModeManu(a)) out.push_back(a);
  return out;
}

bool AnyTuneAxisNotManu(const ITuneAxis& ax) {
  for (int a = 0; a < kQntAxisTune; ++a)
    if (ax.IsConnected(a) && ax.EnbTuning(a) && !ax.IsModeManu(a)) return true;
  return false;
}

// Each row is {variant, kind}: rows 0 to 2 are kinds 0 to 2 with variant 3, rows 3 to 5 are kind 2
// with variants 0 to 2. The row index is the category number that also selects the caption in the
// axis dialog, so reordering rows would pair captions with other motors.
const std::array<SCtgryMotor, 6> TblCtgryMotorRavEriZevi = {{{3, 0}, {3, 1}, {3, 2}, {0, 2}, {1, 2}, {2, 2}}};

std::vector<int> OfferedCategories(const std::function<QString(int kind, int variant)>& fileName,
                                   const QString& dataFolder, const std::function<bool(const QString&)>& exists) {
  std::vector<int> out;
  for (int c = 0; c < int(TblCtgryMotorRavEriZevi.size()); ++c) {
    const SCtgryMotor& m = TblCtgryMotorRavEriZevi[size_t(c)];
    const QString name = fileName(m.KindMotor, m.VariantDrv);
    // The name is checked before it is joined, so exists never sees a path built from an empty
    // name or one with separators.
    if (IsPlainFileName(name) && exists(QDir(dataFolder).filePath(name))) out.push_back(c);
  }
  return out;
}

bool IsPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  // Both slash kinds are refused on every platform, and so is an embedded NUL character.
  return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool IsTuneBlockedBySetting(const ITuneAxis& ax, int axis, const std::function<bool(int kind, int variant)>& exists) {
  // All six items 14 to 19 of region 6 must be in the map; one missing item is enough to answer
  // false.
  for (int item = 14; item <= 19; ++item)
    if (ax.ItemAddr(axis, 6, item) == 0) return false;
  if (ax.DrvKind(axis) != 2) return false;
  if (exists(2, GetVariantDrvTune(ax, axis, 2))) return false;
  const bool gsul = ax.ItemAddr(axis, 8, 98) != 0;
  // With item (8, 103) nonzero, variants 2 and 3 are tried, plus 0 and 1 if the map has item (8,
  // 98). Otherwise only 3 is tried, plus 1 with that item. Bit 18 of (6, 6) is not consulted here.
  if (ax.ItemAddr(axis, 8, 103) != 0 && ax.ItemLong(axis, 8, 103) != 0)
    return exists(2, 3) || exists(2, 2) || (gsul && (exists(2, 0) || exists(2, 1)));
  return exists(2, 3) || (gsul && exists(2, 1));
}

int ChkOpenTuneAxis(const ITuneAxis& ax, int axis, int kindMotor, int variantDrv,
                    const std::function<bool(int kind, int variant)>& exists, bool pcMotionActive) {
  if (axis < 0 || axis >= kQntAxisTune) return 0;
  // A missing file is reported ahead of a running PC motion, so 300 appears only when the data
  // exists.
  if (!exists(kindMotor, variantDrv)) return IsTuneBlockedBySetting(ax, axis, exists) ? 304 : 310;
  return pcMotionActive ? 300 : 0;
}

SCapTune SetCapTune(const ITuneAxis& ax, int axis, int kindMotor) {
  SCapTune c;
  if (axis >= 0 && axis < kQntAxisTune) {
    const bool monitor = (ax.ItemLong(axis, 0, 5) & 0x2) != 0 && ax.ItemLong(axis, 2, 54) != 0;
    if (monitor) {
      c.CapSysIdentify = ax.TuneCap(axis, 0);
      c.CapMonitVel = ax.TuneCap(axis, 2);
      c.CapMonitCur = ax.TuneCap(axis, 3);
    }
    c.CapSMotionPara = ax.ItemAddr(axis, 8, 39) != 0 ? 1 : 0;
  }
  // Depends on the motor kind alone, so it is also set for an axis outside 0 to 15, such as the
  // dialog's -1.
  c.CapTuningMethod = (kindMotor == 0 || kindMotor == 1 || kindMotor == 3) ? 1 : 0;
  return c;
}

SCapTune& CapTune() {
  static SCapTune c;
  return c;
}

std::array<int, 2> ParaInitItem(int variantDrv, int i) {
  if (i < 0 || i >= kQntParaInit) return {0, 0};
  // Must precede the next test, which would otherwise turn entry 24 into item (8, 95).
  if (i == 24) return {7, 53};                  // FMNT
  if (i >= 6) return {8, 77 + (i - 6)};         // PLG1 .. CLP3
  // Only entries 2 and 3 depend on the variant; variant 3 falls through to kSet0, giving (8, 6)
  // and (8, 7).
  if (i == 2 || i == 3) {
    if (variantDrv == 0 || variantDrv == 1) return {8, i == 2 ? 99 : 100};   // GSPC, GSIC
    if (variantDrv == 2) return {8, i == 2 ? 104 : 105};                     // BUPC, BUIC
  }
  return {kSet0[i][0], kSet0[i][1]};
}

SParaInit ReadParaInit(const ITuneAxis& ax, int axis, int variantDrv, int kindMotor) {
  SParaInit p;
  for (int i = 0; i < kQntParaInit; ++i) {
    const auto [region, item] = ParaInitItem(variantDrv, i);
    p.Addr[size_t(i)] = ax.ItemAddr(axis, region, item);
    p.Val[size_t(i)] = p.Addr[size_t(i)] ? ax.RegLong(axis, p.Addr[size_t(i)]) : 0;
  }
  if (p.Addr[6] == 0) {
    // Cleared before the copy below, so that entries 11, 17 and 23 become 0 too. Addr keeps what
    // the map gave, and entry 24 is not touched.
    if (kindMotor == 2) p.Val[5] = 0;
    for (int set = 1; set < 4; ++set)
      for (int k = 0; k < 6; ++k) p.Val[size_t(set * 6 + k)] = p.Val[size_t(k)];
  }
  return p;
}

QString PathRcrdAdjsted(const QString& dataFolder, const QString& programFolder, const QString& name,
                        const std::function<bool(const QString&)>& exists) {
  // This fallback path is returned without asking exists, so the caller may get a file that is not
  // there.
  const QString own = DbVozAzuFile(programFolder, name);
  if (dataFolder.isEmpty()) return own;
  const QString sub = DbVozAzuFile(dataFolder, name);
  return exists(sub) ? sub : own;
}

std::array<int, 2> WidthGaugePair(int64_t spanA, int64_t spanB, int width) {
  spanA = std::max<int64_t>(spanA, 0);
  spanB = std::max<int64_t>(spanB, 0);
  if (spanA == 0 && spanB == 0) return {width, width};
  const int64_t w = width;
  if (spanA >= spanB) return {width, int(w * spanB / spanA)};
  // With width 100, spans 7 and 3 give {100, 42}, while spans 3 and 7 give {43, 100}, because 300
  // / 7 leaves a remainder.
  const int64_t num = w * spanA;
  return {int(num / spanB + (num % spanB > 0 ? 1 : 0)), width};
}

double RoundDigit9(double x) {
  // Written as a negated range test so that NaN, which fails every comparison, is returned
  // unchanged as well.
  if (!(x >= double(std::numeric_limits<int32_t>::min()) && x <= double(std::numeric_limits<int32_t>::max())))
    return x;
  int n = 0;
  // Counts integer digits: 123.4567891 gives n = 3, hence six decimals and 123.456789. Below 1 in
  // magnitude n stays 0 and nine decimals are kept.
  for (double t = std::trunc(std::fabs(x)); t >= 1.0; t = std::trunc(t / 10.0)) ++n;
  if (n >= 9) return x;
  const double scale = std::pow(10.0, 9 - n);
  return std::round(x * scale) / scale;
}

}  // namespace tavi::tune
