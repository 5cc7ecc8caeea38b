/*
 * Calculates run times, waveforms and load factors for a grid of motion patterns and prepares the
 * S-motion parameter writes. The grid holds text: row 1 is the start position and pattern n sits
 * in row n + 1, so each calculation first parses its cells into scaled integers and then calls the
 * library's function table. Execute drives the main path: it checks rows from the top, marks the
 * passing ones valid, then computes their times. The accumulated sums and the write list use those
 * valid marks, so Execute has to run before them. A change mark on each row tells whether its text
 * still matches the computed result; computing clears it and the row operations set it.
 */
#include "tuning/tact/TactCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/NumUtil.h"
#include "tuning/window/RavError.h"

namespace tavi::tact {

namespace {

// Tool error codes. The check methods return them as plain ints for the caller to show, while
// Raise throws them; the notes already shown through the host use 33 or -1 instead.
constexpr int kErrData = 9, kErrLoadOver = 25, kErrAtrFile = 27, kErrVel = 34, kErrFastest = 38;
constexpr int kErrPtnIllegal = 47, kErrFastestNeeds = 50, kErrPos = 78, kErrRange = 87, kErrAccShort = 88;
constexpr int kErrTimes = 42, kErrPlanWave = 43, kErrRspncWave = 44, kErrTrqWave = 45, kErrCalc = 46;
constexpr int kErrLoadFactor = 48;
constexpr int32_t kDistncMin = 10;  // 0.010 mm
// Feed-forward gain used for S-motion in place of the gain set's own value, both in the waveform
// and sum calculations and in the list of parameters to write.
constexpr int kGainFfSMotion = 90;

// Spaces count as empty, so a cell holding just blanks ends the pattern list in Execute like an
// untouched one.
bool Blank(const QString& s) { return s.trimmed().isEmpty(); }

// Throws, so code after a call to it isn't reached; methods that use it report failure by
// exception and not by return value.
[[noreturn]] void Raise(int code) { ThrowInfoErrRavEriZevi(kRavErrSrcTool, code); }

// The rows of a pattern.
int RowOf(int ptn) { return ptn + 1; }

}  // namespace

// Builds the range and decimals of each column. Limits are in the column's smallest unit: a
// velocity maximum of 999999 with two decimals means 9999.99. The load column has six decimals for
// motion type 1 and three otherwise, so the same integer load means different amounts.
std::array<SFrmtVal, kQntColTact> TactFormats(int typeMotion, bool sMotionPara, int qntGainSet) {
  std::array<SFrmtVal, kQntColTact> f{};
  f[kColNo] = {1, 99, 3, 0, kFrmtDec, 1};
  f[kColLoad] = typeMotion == 1 ? SFrmtVal{0, 9999999, 1, 6, kFrmtDec, 0} : SFrmtVal{0, 999999, 3, 3, kFrmtDec, 0};
  f[kColPos] = {-99999999, 99999999, 5, 3, kFrmtDec, 0};
  f[kColVel] = {1, 999999, 4, 2, kFrmtDec, 0};
  f[kColAcc] = {1, 999, 1, 2, kFrmtDec, 0};
  f[kColDcl] = {1, 999, 1, 2, kFrmtDec, 0};
  f[kColWidthPos] = {1, 999999, 3, 3, kFrmtDec, 0};
  // Without the S-motion parameter the maximum drops to 0, so a 1 in this column fails the row
  // check's range test.
  f[kColSMotion] = {0, sMotionPara ? 1 : 0, 1, 0, kFrmtDec, 0};
  f[kColInc] = {0, 1, 1, 0, kFrmtDec, 0};
  // Gain sets are numbered from 0: four sets allow 0 to 3, and a count of 0 still allows set 0.
  f[kColGainSet] = {0, std::max(0, qntGainSet - 1), 1, 0, kFrmtDec, 0};
  f[kColDwell] = {0, 999999, 3, 3, kFrmtDec, 0};
  return f;
}

// A blank cell in a numeric column reads as 0 with success. Callers that need a filled cell must
// test for blank themselves, as Execute and SetRowPtnRunFastest do.
int CnvTextToValCellTact(const QString& text, const SFrmtVal& f, int32_t* value) {
  if (Blank(text) && f.Type != kFrmtText) {
    *value = 0;
    return 0;
  }
  return CnvTextToValCell(text.trimmed(), f, value);
}

// Parses by the column's own decimals, then rescales to d decimals. With two column decimals and d
// = 3, "12.34" parses to 1234 and becomes 12340. Returns 6 on failure and leaves the output alone.
int CnvTextToValScaled(const QString& text, const SFrmtVal& f, int d, int32_t* value) {
  int32_t v = 0;
  if (CnvTextToValCellTact(text, f, &v) != 0) return 6;
  const double x = double(v) * std::pow(10.0, d - f.QntDecimal);
  // The scaled value has to fit 32 bits before the cast, since converting an out-of-range double
  // to int32_t is undefined.
  if (std::fabs(x) > 2147483647.0) return 6;
  *value = int32_t(x);
  return 0;
}

// The reverse of CnvTextToValScaled: 12340 at d = 3 in a two-decimal column gives 1234 and the
// text "12.34". It rounds, so a value that must not grow has to go through FloorScaledToFrmt
// first.
int CnvValScaledToText(int32_t value, const SFrmtVal& f, int d, QString* text) {
  const int32_t v = RoundToInt(value / std::pow(10.0, d - f.QntDecimal));
  QString s;
  if (CnvValToTextFrmt(v, f, &s) != 0) return 6;
  *text = s.trimmed();
  return 0;
}

// Lowers a value to the nearest step the column can show. At d = 3 with two decimals the step is
// 10, so 12347 becomes 12340.
int32_t FloorScaledToFrmt(int32_t value, const SFrmtVal& f, int d) {
  const int64_t unit = d > f.QntDecimal ? Pow10Int(d - f.QntDecimal) : 1;
  const int64_t v = value;
  // Integer division truncates toward zero, so negatives are rounded up in magnitude by hand:
  // -12341 gives -1235 and then -12350, still a floor.
  const int64_t q = v >= 0 ? v / unit : -((-v + unit - 1) / unit);
  return int32_t(q * unit);
}

CTactPlan::CTactPlan(const RavEriZeviFnTbl& rav, const SDatTactTimeCalc& dat, int typeMotion, bool sMotionPara,
                     int qntGainSet)
    : rav_(rav), dat_(dat), fmt_(TactFormats(typeMotion, sMotionPara, qntGainSet)) {
  // Row 1 is the start row; from row 2 on the number shown is the row index less one, which is the
  // pattern number.
  cells_[1][kColNo] = QStringLiteral("S");
  for (int r = 2; r < kQntRowTact; ++r) cells_[size_t(r)][kColNo] = QString::number(r - 1);
}

// Upper end of travel in position units of 0.001 mm: stroke plus the library's offset, times 1000.
// Returns -1 when the function table lacks the entry, otherwise the library's status; the output
// is set on success.
int CTactPlan::GetPosStrokeEnd(int32_t* end) const {
  double off = 0;
  if (!rav_.GetOffsetStrokeEfct_RavEriZevi) return -1;
  const int32_t s = rav_.GetOffsetStrokeEfct_RavEriZevi(dat_.NoModel, LeadMm(), dat_.Stroke, &off);
  if (s != 0) return s;
  *end = int32_t(std::lround((dat_.Stroke + off) * 1000));
  return 0;
}

int CTactPlan::ReadPosInc(int row, int32_t* pos, int32_t* inc) const {
  if (CnvTextToValCellTact(Cell(kColPos, row), fmt_[kColPos], pos) != 0) return -1;
  if (CnvTextToValCellTact(Cell(kColInc, row), fmt_[kColInc], inc) != 0) return -1;
  return 0;
}

// Distance of one pattern, found by replaying the moves before it from the start position, since
// an incremental row depends on where the earlier ones ended. Blank cells on the way count as 0.
// Returns -1 when a cell doesn't parse, the stroke end is unavailable or the result exceeds 32
// bits.
int CTactPlan::GetDistncTactTime(int ptn, int32_t* distnc) const {
  int32_t cur = 0, end = 0, inc = 0;
  if (CnvTextToValCellTact(Cell(kColPos, 1), fmt_[kColPos], &cur) != 0 || GetPosStrokeEnd(&end) != 0) return -1;
  int32_t p = 0;
  // Rows 2 to ptn are the patterns before this one; for pattern 1 the loop doesn't run and the
  // start position stands.
  for (int r = 2; r <= ptn; ++r) {
    if (ReadPosInc(r, &p, &inc) != 0) return -1;
    // Incremental moves stop at the ends of travel, and the sum is taken in 64 bits so it can't
    // overflow before the clamp. An absolute position replaces the current one unclamped.
    cur = inc ? int32_t(std::clamp<int64_t>(int64_t(cur) + p, 0, end)) : p;
  }
  if (ReadPosInc(RowOf(ptn), &p, &inc) != 0) return -1;
  int64_t d = 0;
  if (!inc) {
    // An absolute target: the distance is the gap to the current position whichever way the move
    // goes.
    d = std::llabs(int64_t(cur) - p);
  } else if (int64_t(cur) + p < 0) {
    d = std::llabs(int64_t(cur));
  } else if (int64_t(cur) + p > end) {
    // A move past the end counts just up to the end. From 90000 with an end of 100000, an
    // increment of 20000 gives a distance of 10000, not 20000.
    d = std::llabs(int64_t(end) - cur);
  } else {
    d = std::llabs(int64_t(p));
  }
  if (d > 2147483647) return -1;
  *distnc = int32_t(d);
  return 0;
}

// Turns one row of text into the library's run data. It checks that cells parse, not that they lie
// in range, so ChkRowTactTime has to pass first where ranges matter. The output is written after
// everything succeeded; a failure returns -1 and leaves it untouched.
int CTactPlan::GetPtnRunTactTime(int ptn, SPtnRunTactTime* out) const {
  if (ptn < 1 || ptn > kQntPtnTact) return -1;
  const int row = RowOf(ptn);
  int32_t v[kQntColTact] = {};
  // Relies on the columns from load to dwell being numbered without gaps. Velocity is raised to
  // three decimals here; the other columns keep their own scale.
  for (int c = kColLoad; c <= kColDwell; ++c) {
    const int s = c == kColVel ? CnvTextToValScaled(Cell(c, row), fmt_[size_t(c)], 3, &v[c])
                               : CnvTextToValCellTact(Cell(c, row), fmt_[size_t(c)], &v[c]);
    if (s != 0) return -1;
  }
  SPtnRunTactTime p;
  p.LoadCrrier = v[kColLoad];
  p.Vel = v[kColVel];
  p.Acc = uint16_t(v[kColAcc]);
  p.Dcl = uint16_t(v[kColDcl]);
  p.WidthPos = v[kColWidthPos];
  // The cell's 0 or 1 becomes the 0 or 100 that the library calls take as ratio; elsewhere a
  // nonzero ratio is the test for an S-motion row.
  p.RatioSMotion = uint8_t(v[kColSMotion] * 100);
  p.FlgInc = uint8_t(v[kColInc]);
  p.NoGainSet = int16_t(v[kColGainSet]);
  p.TimeDwell = v[kColDwell];
  if (GetDistncTactTime(ptn, &p.Distnc) != 0) return -1;
  *out = p;
  return 0;
}

// Checks the position cell alone, without regard to earlier rows. On a bad cell it selects that
// cell in the host and returns an error code; 0 means it passed.
int CTactPlan::ChkPosTactTime(int row, ITactHost& host) const {
  int32_t pos = 0, inc = 0, end = 0;
  if (CnvTextToValCellTact(Cell(kColPos, row), fmt_[kColPos], &pos) != 0) {
    host.SelectCell(kColPos, row);
    return kErrPtnIllegal;
  }
  if (pos < fmt_[kColPos].Min || pos > fmt_[kColPos].Max) {
    host.SelectCell(kColPos, row);
    return kErrPos;
  }
  if (GetPosStrokeEnd(&end) != 0) return kErrAtrFile;
  if (CnvTextToValCellTact(Cell(kColInc, row), fmt_[kColInc], &inc) != 0) {
    host.SelectCell(kColInc, row);
    return kErrPtnIllegal;
  }
  // An absolute position must lie in 0 to end, an increment in -end to end. Any other flag value
  // fails too and is reported as a position error.
  const bool ok = inc == 0 ? pos >= 0 && pos <= end : inc == 1 && pos >= -end && pos <= end;
  if (!ok) {
    host.SelectCell(kColPos, row);
    return kErrPos;
  }
  return 0;
}

// The limit is the largest of the library's figure, the controller's when the host can give one,
// and the load already set in the data, so that set load is accepted even above the other two.
int CTactPlan::GetMaxLoadTactTime(ITactHost& host, int32_t* load) const {
  int32_t m = 0;
  if (!rav_.GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi) return -1;
  const int32_t s = rav_.GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi(dat_.NoModel, LeadMm(), dat_.Stroke,
                                                                      dat_.Attitude, dat_.KindMotor, &m);
  if (s != 0) return s;
  int32_t c = 0;
  if (host.ControllerLoadMax(&c)) m = std::max(m, c);
  *load = std::max(m, dat_.LoadCrrier);
  return 0;
}

// The member pointer selects which gain to read. The set number is clamped to 0 to 3, so a row
// with 7 reads set 3 and can't index outside the array.
int CTactPlan::Gain(const SPtnRunTactTime& p, int16_t SGainSetTact::*f) const {
  return dat_.GainSet[size_t(std::clamp<int>(p.NoGainSet, 0, 3))].*f;
}

// Raises instead of returning a code, so callers that otherwise report by return value can still
// throw from here.
double CTactPlan::Inrtia(int32_t load) const {
  double j = 0;
  if (rav_.CalcInrtiaEquivalntRavEriZevi(dat_.NoModel, LeadMm(), load, dat_.Stroke, &j) != 0) Raise(kErrLoadFactor);
  return j;
}

// Takes the lower of two library limits, one for this velocity, load and S-motion setting and one
// for the model, and clamps it to 16 bits before the narrowing cast. Acceleration is in units of
// 0.01, as in its column.
int CTactPlan::GetMaxAccLimtSMotion(int32_t vel, int32_t load, int ratio, int gainFf, int flg, uint16_t* acc) const {
  int32_t a = 0, m = 0;
  if (rav_.GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(dat_.NoModel, LeadMm(), dat_.Stroke, load, Viscs(), FrctnDyn(),
                                                      dat_.Attitude, dat_.KindMotor, ratio, gainFf, vel, flg,
                                                      &a) != 0)
    return kErrFastest;
  if (rav_.GetMaxAccRavEriZevi(dat_.NoModel, LeadMm(), dat_.Attitude, &m) != 0) return kErrFastest;
  *acc = uint16_t(std::clamp(std::min(a, m), 0, 65535));
  return 0;
}

// Asks the library for the phase times and sets ok when both the acceleration time and the
// deceleration time are above zero. The return value is the library's status, so ok means
// something just when that is 0.
int CTactPlan::JudgeTimeAccDcl(const SPtnRunTactTime& p, int ratio, int gainFf, int flg, bool* ok) const {
  double t[4] = {};
  const int32_t s = rav_.CalcTimeRunAccUniformDclTaktTimeCalc(
      dat_.NoModel, dat_.Lead, dat_.Stroke, p.LoadCrrier, Viscs(), FrctnDyn(), p.Distnc, dat_.Attitude,
      dat_.KindMotor, ratio, gainFf, p.Vel, p.Acc, p.Dcl, flg, &t[0], &t[1], &t[2], &t[3]);
  if (s != 0) return s;
  *ok = t[1] > 0 && t[3] > 0;
  return 0;
}

// Velocity limit in units of 0.001, the lower of the model's and the load's.
int CTactPlan::VelLimitTactTime(int32_t load, int64_t* limit) const {
  double velModel = 0;
  int32_t velLoad = 0;
  if (rav_.GetMaxVelRavEriZevi(dat_.NoModel, LeadMm(), dat_.Stroke, &velModel) != 0 ||
      rav_.GetMaxVelCrrspndLoadCrrier_RavEriZevi(dat_.NoModel, LeadMm(), load, dat_.Attitude, &velLoad) != 0)
    return kErrAtrFile;
  *limit = std::min<int64_t>(int64_t(int16_t(std::clamp(velModel, -32768.0, 32767.0))) * 1000, velLoad);
  return 0;
}

// Checks one pattern row and returns 0 or an error code, with the cell at fault selected in most
// cases. 33 and -1 mean the user has already been told through host.Info, so the caller must not
// show a second message. The order matters: later steps use values that earlier ones proved
// parsable and in range.
int CTactPlan::ChkRowTactTime(int row, ITactHost& host) const {
  // 1, 2: every cell parses and lies in its column's range.
  int32_t v[kQntColTact] = {};
  static constexpr int kCols[] = {kColLoad, kColVel, kColAcc, kColDcl, kColWidthPos, kColSMotion, kColInc,
                                  kColGainSet, kColDwell};
  // All cells are parsed before any range is tested, so an unreadable cell is reported ahead of an
  // out-of-range one to its left.
  for (int c : kCols) {
    const int s = c == kColVel ? CnvTextToValScaled(Cell(c, row), fmt_[size_t(c)], 3, &v[c])
                               : CnvTextToValCellTact(Cell(c, row), fmt_[size_t(c)], &v[c]);
    if (s != 0) {
      host.SelectCell(c, row);
      return kErrPtnIllegal;
    }
  }
  for (int c : kCols) {
    // Velocity has been scaled to three decimals while its format limits are in two, so they can't
    // be compared; its upper bound is tested below against the model and load limits.
    const bool bad = c == kColVel ? v[c] < 0 : v[c] < fmt_[size_t(c)].Min || v[c] > fmt_[size_t(c)].Max;
    if (bad) {
      host.SelectCell(c, row);
      return kErrRange;
    }
  }
  // 3, 4: load and stroke.
  int32_t loadMax = 0, end = 0;
  if (GetMaxLoadTactTime(host, &loadMax) != 0) return kErrData;
  if (v[kColLoad] > loadMax) {
    host.SelectCell(kColLoad, row);
    return kErrLoadOver;
  }
  if (GetPosStrokeEnd(&end) != 0) return kErrAtrFile;
  // 5..8: position and distance.
  if (const int s = ChkPosTactTime(row, host)) return s;
  int32_t distnc = 0;
  if (GetDistncTactTime(row - 1, &distnc) != 0) {
    host.SelectCell(kColPos, row);
    return kErrPtnIllegal;
  }
  // The move must be longer than its positioning width, otherwise the axis would count as in
  // position from the start.
  if (distnc <= v[kColWidthPos]) {
    host.SelectCell(kColPos, row);
    return kErrPos;
  }
  if (distnc < kDistncMin) {
    const QString min = CnvValToTextCell(kDistncMin, fmt_[kColPos]);
    if (min.isEmpty()) return kErrPtnIllegal;
    host.Info(TactTextOf(TactText::NoteMinDistnc, -1).arg(min));
    host.SelectCell(kColPos, row);
    return -1;
  }
  // 9, 10: velocity.
  int64_t velLimit = 0;
  if (const int s = VelLimitTactTime(v[kColLoad], &velLimit)) return s;
  if (v[kColVel] > velLimit || v[kColVel] <= 0) {
    host.SelectCell(kColVel, row);
    return kErrVel;
  }
  // Highest velocity reachable over this distance with these ramps. A short move never gets to the
  // set velocity, so the acceleration and ramp checks below use the lower of the two.
  int32_t velTri = 0;
  if (rav_.CalcMaxVelRunningTriangleTaktTimeCalc(distnc, v[kColAcc], v[kColDcl], &velTri) != 0) {
    host.SelectCell(kColAcc, row);
    return kErrPtnIllegal;
  }
  const int32_t vel = std::min(v[kColVel], velTri);
  // 11..13: acceleration.
  const int flgS = v[kColSMotion] != 0 ? 1 : 0, ratio = v[kColSMotion] * 100;
  const int gainFf = dat_.GainSet[size_t(std::clamp(v[kColGainSet], 0, 3))].GainFeedfrwrd;
  uint16_t accMax = 0;
  if (GetMaxAccLimtSMotion(vel, v[kColLoad], ratio, gainFf, flgS, &accMax) != 0) return kErrAtrFile;
  for (int c : {kColAcc, kColDcl}) {
    if (v[c] > accMax) {
      host.SelectCell(c, row);
      const QString t = CnvValToTextCell(accMax, fmt_[size_t(c)]);
      if (t.isEmpty()) return kErrPtnIllegal;
      host.Info(TactTextOf(TactText::NoteAccMax, -1).arg(t));
      return 33;
    }
  }
  // 14: long enough ramps.
  SPtnRunTactTime p;
  p.LoadCrrier = v[kColLoad], p.Distnc = distnc, p.Vel = vel, p.Acc = uint16_t(v[kColAcc]),
  p.Dcl = uint16_t(v[kColDcl]);
  bool ok = false;
  if (JudgeTimeAccDcl(p, ratio, gainFf, flgS, &ok) != 0) return kErrPtnIllegal;
  if (!ok) return kErrAccShort;
  // 15..17: positioning width and dwell.
  if (v[kColWidthPos] > end) {
    host.SelectCell(kColWidthPos, row);
    return kErrRange;
  }
  uint32_t widthMin = 0;
  // The controller's minimum applies when the host can supply it. The cast to unsigned is sound
  // because the range check above has already refused widths below 1.
  if (host.ControllerWidthPosMin(&widthMin) && uint32_t(v[kColWidthPos]) < widthMin) {
    host.SelectCell(kColWidthPos, row);
    return kErrRange;
  }
  if (v[kColDwell] < 0) {
    host.SelectCell(kColDwell, row);
    return kErrRange;
  }
  return 0;
}

// Fills velocity, acceleration, deceleration and dwell for the shortest run from the load and
// position already typed. Returns an error code, or 0; 0 also covers a distance below the minimum
// and a refused overwrite, in both of which the grid stays as it was.
int CTactPlan::SetRowPtnRunFastest(int ptn, ITactHost& host) {
  const int row = RowOf(ptn);
  // The fill works on a copy of the row; the grid changes only at the end.
  std::array<QString, kQntColTact> r = cells_[size_t(row)];
  bool chg = Changed(row);
  // Used with the comma operator below: the cell is selected first, then the code after the comma
  // is returned.
  auto select = [&](int c) { host.SelectCell(c, row); };
  if (Blank(r[kColLoad]) || Blank(r[kColPos])) return kErrFastestNeeds;
  int32_t load = 0, loadMax = 0, inc = 0, gs = 0, pos = 0, distnc = 0, end = 0;
  if (CnvTextToValCellTact(r[kColLoad], fmt_[kColLoad], &load) != 0) return select(kColLoad), kErrPtnIllegal;
  if (GetMaxLoadTactTime(host, &loadMax) != 0) return kErrData;
  if (load < 0 || load > loadMax) return select(kColLoad), kErrRange;
  if (Blank(r[kColInc])) {
    r[kColInc] = QStringLiteral("0");
    chg = true;
  }
  if (CnvTextToValCellTact(r[kColInc], fmt_[kColInc], &inc) != 0) return select(kColInc), kErrPtnIllegal;
  if (inc != 0 && inc != 1) return select(kColInc), kErrRange;
  if (!Blank(r[kColGainSet])) {
    if (CnvTextToValCellTact(r[kColGainSet], fmt_[kColGainSet], &gs) != 0) return select(kColGainSet), kErrPtnIllegal;
    if (gs < 0 || gs > 3) return select(kColGainSet), kErrRange;
  }
  if (CnvTextToValCellTact(r[kColPos], fmt_[kColPos], &pos) != 0) return select(kColPos), kErrPtnIllegal;
  // The distance as the copy has it (column 8 may have been blank).
  const std::array<QString, kQntColTact> keep = cells_[size_t(row)];
  // GetDistncTactTime reads the grid and not the copy, so the flag is put into the grid for this
  // one call and the saved row is restored straight after, before any return.
  cells_[size_t(row)][kColInc] = r[kColInc];
  const int sd = GetDistncTactTime(ptn, &distnc);
  cells_[size_t(row)] = keep;
  if (sd != 0 || GetPosStrokeEnd(&end) != 0) return kErrFastest;
  if (distnc <= 0 || distnc > end || pos > end || (inc == 0 && pos < 0)) return select(kColPos), kErrPos;
  if (distnc < kDistncMin) {
    const QString min = CnvValToTextCell(kDistncMin, fmt_[kColPos]);
    if (min.isEmpty()) return kErrPtnIllegal;
    host.Info(TactTextOf(TactText::NoteMinDistnc, -1).arg(min));
    select(kColPos);
    return 0;
  }
  // Asks once if any of the columns to be filled already holds something; S-motion, gain set and
  // width aren't part of the question.
  if (!Blank(r[kColVel]) || !Blank(r[kColAcc]) || !Blank(r[kColDcl]) || !Blank(r[kColDwell])) {
    if (!host.Ask(TactTextOf(TactText::AskOverwrite, -1), true)) return 0;
  }
  // The shortest-time run (S-motion off).
  const int gainFf = dat_.GainSet[size_t(gs)].GainFeedfrwrd;
  // Distance, load and the library's single acceleration value for both ramps go into a fresh
  // record; S-motion fields keep their defaults, in line with the zeros passed below.
  SPtnRunTactTime p;
  p.LoadCrrier = load, p.Distnc = distnc;
  int16_t a = 0;
  int32_t vel = 0, velTri = 0;
  if (rav_.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(dat_.NoModel, LeadMm(), dat_.Stroke, load,
                                                                         Viscs(), FrctnDyn(), dat_.Attitude,
                                                                         dat_.KindMotor, distnc, 0, gainFf, 0, &a,
                                                                         &vel) != 0 ||
      a <= 0 || rav_.CalcMaxVelRunningTriangleTaktTimeCalc(distnc, a, a, &velTri) != 0)
    return kErrFastest;
  // No faster than the row check allows, and as the column shows it: the
  // filled row passes its own check.
  int64_t velLimit = 0;
  if (VelLimitTactTime(load, &velLimit) != 0) return kErrFastest;
  const int32_t velRun = int32_t(std::min<int64_t>({vel, velTri, velLimit}));
  // The velocity is floored, not rounded, to the two decimals shown: 123456 becomes 123450 and
  // prints as 123.45. Rounding would print 123.46, which could lie above the limit just applied.
  p.Vel = FloorScaledToFrmt(velRun, fmt_[kColVel], 3), p.Acc = uint16_t(a), p.Dcl = uint16_t(a), p.TimeDwell = 0;
  bool ok = false;
  if (JudgeTimeAccDcl(p, 0, gainFf, 0, &ok) != 0) return kErrPtnIllegal;
  if (!ok) return kErrAccShort;
  // Write the copy, then the grid.
  QString velText;
  if (CnvValScaledToText(p.Vel, fmt_[kColVel], 3, &velText) != 0) return kErrFastest;
  const QString accText = CnvValToTextCell(p.Acc, fmt_[kColAcc]);
  const QString gsText = CnvValToTextCell(gs, fmt_[kColGainSet]);
  const QString dwellText = CnvValToTextCell(0, fmt_[kColDwell]);
  if (accText.isEmpty() || gsText.isEmpty() || dwellText.isEmpty()) return kErrFastest;
  // A width typed by the user is kept; the default fills just an empty cell.
  if (Blank(r[kColWidthPos])) {
    r[kColWidthPos] = CnvValToTextCell(dat_.WidthPosDflt, fmt_[kColWidthPos]);
    if (r[kColWidthPos].isEmpty()) return kErrFastest;
    chg = true;
  }
  r[kColVel] = velText, r[kColAcc] = accText, r[kColDcl] = accText, r[kColSMotion] = QStringLiteral("0");
  r[kColGainSet] = gsText, r[kColDwell] = dwellText;
  // The row is marked changed when any filled text differs from before. Refilling with identical
  // text leaves the mark as it stood, so a computed result isn't made stale for nothing.
  for (int c : {kColVel, kColAcc, kColDcl, kColSMotion, kColGainSet, kColDwell})
    if (r[size_t(c)] != keep[size_t(c)]) chg = true;
  cells_[size_t(row)] = r;
  SetChanged(row, chg);
  return 0;
}

// Counts valid results from the first up to the first gap, which matches how Execute marks them:
// without gaps from pattern 1.
int CTactPlan::QntValid() const {
  int n = 0;
  while (n < kQntPtnTact && rslt_[size_t(n)].Valid) ++n;
  return n;
}

// Computes the phase times and distances of one pattern and stores them rounded. Raises on any
// failure, before the stored result is touched. On success the row's change mark is cleared, since
// text and result now agree.
int CTactPlan::ComputeTimes(int ptn) {
  SPtnRunTactTime p;
  if (GetPtnRunTactTime(ptn, &p) != 0) Raise(kErrTimes);
  int32_t velTri = 0;
  if (rav_.CalcMaxVelRunningTriangleTaktTimeCalc(p.Distnc, p.Acc, p.Dcl, &velTri) != 0) Raise(kErrTimes);
  // Uses the velocity the move can really reach, the same cap the row check applied.
  const int32_t vel = std::min(p.Vel, velTri);
  const int flgS = p.RatioSMotion ? 1 : 0;
  const int gainFf = Gain(p, &SGainSetTact::GainFeedfrwrd);
  double t[4] = {}, x[4] = {};
  if (rav_.CalcTimeRunAccUniformDclTaktTimeCalc(dat_.NoModel, dat_.Lead, dat_.Stroke, p.LoadCrrier, Viscs(),
                                                FrctnDyn(), p.Distnc, dat_.Attitude, dat_.KindMotor, p.RatioSMotion,
                                                gainFf, vel, p.Acc, p.Dcl, flgS, &t[0], &t[1], &t[2], &t[3]) != 0 ||
      rav_.CalcDistncRunAccUniformDclTaktTimeCalc(dat_.NoModel, dat_.Lead, dat_.Stroke, p.LoadCrrier, Viscs(),
                                                  FrctnDyn(), p.Distnc, dat_.Attitude, dat_.KindMotor,
                                                  p.RatioSMotion, gainFf, vel, p.Acc, p.Dcl, flgS, &x[0], &x[1],
                                                  &x[2], &x[3]) != 0)
    Raise(kErrTimes);
  SRsltPtnTactTime& r = rslt_[size_t(ptn - 1)];
  // Indexes 1 to 3 are acceleration, uniform speed and deceleration; element 0 of each output
  // array isn't stored.
  r.TimeAcc = RoundToInt(t[1]), r.TimeUniform = RoundToInt(t[2]), r.TimeDcl = RoundToInt(t[3]);
  r.DistncAcc = RoundToInt(x[1]), r.DistncUniform = RoundToInt(x[2]), r.DistncDcl = RoundToInt(x[3]);
  SetChanged(RowOf(ptn), false);
  return 0;
}

// Checks the rows first and computes afterwards, and returns the number of patterns computed.
// Checking ends at the first row with a blank cell or a failed check, and the rows above it still
// count: with rows 2 and 3 good and row 4 blank it computes two patterns and doesn't look at row
// 5. Errors in the start row are raised, while those in a pattern row are shown through the host.
int CTactPlan::Execute(ITactHost& host) {
  for (auto& r : rslt_) r.Valid = false;
  if (Blank(Cell(kColPos, 1))) {
    host.SelectCell(kColPos, 1);
    Raise(kErrPtnIllegal);
  }
  if (const int s = ChkPosTactTime(1, host)) Raise(s);
  // Each question is asked until it is answered yes once, then not again during this run. A no
  // ends the checking at that row.
  bool yesTrapezoid = false, yesOvershoot = false;
  int n = 0;
  // A raised error in the checking pass leaves no pattern valid (none was computed).
  struct Unmark {
    std::array<SRsltPtnTactTime, kQntPtnTact>& r;
    bool armed = true;
    // Runs on every way out of the function while armed, so an exception from a check or a library
    // call can't leave rows marked valid without computed times.
    ~Unmark() {
      if (armed)
        for (auto& x : r) x.Valid = false;
    }
  } unmark{rslt_};
  for (int row = 2; row < kQntRowTact; ++row) {
    bool blank = false;
    for (int c = kColLoad; c <= kColDwell; ++c) blank = blank || Blank(Cell(c, row));
    if (blank) break;
    const int s = ChkRowTactTime(row, host);
    // These two codes mean the row check has already shown its note.
    if (s == 33 || s == -1) break;
    if (s != 0) {
      host.ShowError(s, s == kErrPos ? 0x40u : 0x30u);
      break;
    }
    SPtnRunTactTime p;
    if (GetPtnRunTactTime(row - 1, &p) != 0) Raise(kErrTimes);
    // Rows without S-motion skip both questions. Overshoot risk is judged just for rows where the
    // library doesn't report the trapezoid case.
    if (p.RatioSMotion) {
      int32_t trap = 0;
      if (const int32_t st = rav_.ChkPtnRun_DrvTrapzoidCoercion(p.Distnc, p.Vel, p.Acc, p.Dcl, &trap))
        ThrowInfoErrRavEriZevi(kRavErrSrcLib, st);
      if (trap) {
        if (!yesTrapezoid) {
          host.SelectCell(kColLoad, row);
          if (!host.Ask(TactTextOf(TactText::AskTrapezoid, -1), false)) break;
          yesTrapezoid = true;
        }
      } else {
        int32_t risk = 0;
        if (const int32_t st = rav_.JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi(
                dat_.NoModel, LeadMm(), dat_.Stroke, p.LoadCrrier, Viscs(), FrctnDyn(),
                Gain(p, &SGainSetTact::GainVelPrprtnl), p.Distnc, dat_.Attitude, dat_.KindMotor, p.RatioSMotion,
                Gain(p, &SGainSetTact::GainFeedfrwrd), p.Vel, p.Acc, p.Dcl, dat_.VariantDrv, &risk))
          ThrowInfoErrRavEriZevi(kRavErrSrcLib, st);
        if (risk && !yesOvershoot) {
          host.SelectCell(kColLoad, row);
          if (!host.Ask(TactTextOf(TactText::AskOvershoot, -1), false)) break;
          yesOvershoot = true;
        }
      }
    }
    rslt_[size_t(row - 2)].Valid = true;
    ++n;
  }
  // Checking is over, so the guard is released; from here the catch block below decides which
  // marks remain.
  unmark.armed = false;
  // If pattern 3 fails, patterns 1 and 2 stay valid, the rest are cleared and the error goes on to
  // the caller.
  for (int i = 0; i < n; ++i) {
    try {
      ComputeTimes(i + 1);
    } catch (...) {
      // The patterns computed before keep their results.
      for (int k = i; k < kQntPtnTact; ++k) rslt_[size_t(k)].Valid = false;
      throw;
    }
  }
  // The start row belongs to every computed pattern, so its mark is cleared once at least one
  // exists.
  if (n > 0) SetChanged(1, false);
  return n;
}

// Chooses time step and record count for the waveforms. It starts with a step of 1.0; if that
// needs more than kQntRcrdTactMax records, the count is held at the maximum and the library gives
// the step that fits it. Outputs are set on success.
int CTactPlan::GetQntRcrdTactTime(const SPtnRunTactTime& p, double* dt, int32_t* n) const {
  const int gainPos = Gain(p, &SGainSetTact::GainPos);
  int32_t q = 0;
  if (rav_.CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.TimeDwell, 1.0, gainPos, &q) !=
      0)
    return kErrCalc;
  double step = 1.0;
  if (q > kQntRcrdTactMax) {
    q = kQntRcrdTactMax;
    if (rav_.CalcTimeDiscrtDpndQntRcrdTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.TimeDwell, gainPos, q, &step) != 0)
      return kErrCalc;
  }
  *dt = step, *n = q;
  return 0;
}

// Builds the five waveforms, tact and cycle times and load factor of one pattern. Returns an error
// code naming the stage that failed. QntRcrd is reset at the start and set after the last
// waveform, so it stays 0 if one of them fails, even when some series are already filled.
int CTactPlan::CalcWave(int ptn, STactWave* w) const {
  for (auto& s : w->Series) s.clear();
  w->TimeTact = w->TimeCycle = 0, w->FactorLoad = 0, w->QntRcrd = 0;
  SPtnRunTactTime p;
  if (GetPtnRunTactTime(ptn, &p) != 0) return kErrCalc;
  int flgS = 0, gainFf = Gain(p, &SGainSetTact::GainFeedfrwrd);
  if (p.RatioSMotion) {
    int32_t trap = 0;
    if (rav_.ChkPtnRun_DrvTrapzoidCoercion(p.Distnc, p.Vel, p.Acc, p.Dcl, &trap) != 0) return kErrCalc;
    // When the library reports the trapezoid case the S-motion flag goes to 0, yet the ratio and
    // the fixed feed-forward gain are still passed.
    flgS = trap ? 0 : 1;
    gainFf = kGainFfSMotion;
  }
  double dt = 1;
  int32_t n = 0;
  if (GetQntRcrdTactTime(p, &dt, &n) != 0) return kErrCalc;
  w->TimeDiscrt = dt;
  const int gainPos = Gain(p, &SGainSetTact::GainPos);
  // With attitude 0 the current and load-factor calls get a load of 0 here; the inertia for the
  // load factor is still taken from the row's real load.
  const int32_t loadG = dat_.Attitude != 0 ? p.LoadCrrier : 0;
  std::vector<double> buf(static_cast<size_t>(n));
  int32_t m = 0;
  // Copies the shared buffer into a series, divided by 1000. It must run right after each library
  // call, because the next call overwrites the buffer. Series 0 and 1 are planned and response
  // velocity, 2 and 3 planned and response position, 4 the current ratio.
  auto put = [&](int series) {
    std::vector<double>& s = w->Series[size_t(series)];
    s.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) s[size_t(i)] = buf[size_t(i)] / 1000;
  };
  const int ratio = p.RatioSMotion;
  if (rav_.CalcRcrdsPosPlanTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.WidthPos, dt, ratio, flgS, buf.data(), n,
                                        &m) != 0)
    return kErrPlanWave;
  put(2);
  if (rav_.CalcRcrdsVelPlanTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.WidthPos, dt, ratio, flgS, buf.data(), n,
                                        &m) != 0)
    return kErrPlanWave;
  put(0);
  if (rav_.CalcRcrdsPosRspncTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.WidthPos, dt, ratio, gainPos, gainFf, flgS,
                                         buf.data(), n, &m) != 0)
    return kErrRspncWave;
  put(3);
  if (rav_.CalcRcrdsVelRspncTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.WidthPos, dt, ratio, gainPos, gainFf, flgS,
                                         buf.data(), n, &m) != 0)
    return kErrRspncWave;
  put(1);
  if (rav_.CalcRatioCrrntRatedTaktTimeCalc(dat_.NoModel, LeadMm(), dat_.Stroke, p.Distnc, p.Vel, p.Acc, p.Dcl, loadG,
                                           p.WidthPos, dt, ratio, gainPos, gainFf, Viscs(), FrctnDyn(), Inrtia(),
                                           dat_.Attitude, flgS, buf.data(), n, &m) != 0)
    return kErrTrqWave;
  put(4);
  w->QntRcrd = n;
  // m is what the last call, the current ratio, put out. With m = 501 and a step of 1 the tact
  // time is 500, one less than the count because the first record is at time zero; a dwell of 200
  // makes the cycle 700.
  w->TimeTact = (m - 1) * dt;
  w->TimeCycle = w->TimeTact + p.TimeDwell;
  double j = 0;
  if (rav_.CalcInrtiaEquivalntRavEriZevi(dat_.NoModel, LeadMm(), p.LoadCrrier, dat_.Stroke, &j) != 0 ||
      rav_.CalcFactorLoadAloneRefFileAtrDatActuatorTaktTimeCalc(
          dat_.NoModel, LeadMm(), dat_.Stroke, p.Distnc, p.Vel, p.Acc, p.Dcl, loadG, p.WidthPos, p.TimeDwell,
          w->TimeTact, dt, ratio, gainPos, gainFf, Viscs(), FrctnDyn(), j, dat_.Attitude, flgS, n,
          &w->FactorLoad) != 0)
    return kErrLoadFactor;
  return 0;
}

// Sums cycle times and averages load factors over the valid patterns. chosen is a zero-based
// index: the accumulated figures cover patterns 0 to chosen, the totals cover all valid ones. The
// figures count when 0 is returned; a failing inertia call raises instead.
int CTactPlan::CalcCycleTimeAccumulated(int chosen, STactSums* s) const {
  *s = STactSums{};
  double sumT = 0, sumLf = 0;
  int count = 0;
  for (int i = 0; i < kQntPtnTact && rslt_[size_t(i)].Valid; ++i) {
    SPtnRunTactTime p;
    double dt = 1;
    int32_t n = 0, m = 0;
    if (GetPtnRunTactTime(i + 1, &p) != 0 || GetQntRcrdTactTime(p, &dt, &n) != 0) return kErrCalc;
    const int flgS = p.RatioSMotion ? 1 : 0;
    const int gainFf = flgS ? kGainFfSMotion : Gain(p, &SGainSetTact::GainFeedfrwrd);
    const int gainPos = Gain(p, &SGainSetTact::GainPos);
    std::vector<double> buf(static_cast<size_t>(n));
    if (rav_.CalcRcrdsPosRspncTaktTimeCalc(p.Distnc, p.Vel, p.Acc, p.Dcl, p.WidthPos, dt, p.RatioSMotion, gainPos,
                                           gainFf, flgS, buf.data(), n, &m) != 0)
      return kErrCalc;
    const double t = (m - 1) * dt;
    sumT += t + p.TimeDwell;
    const double j = Inrtia(p.LoadCrrier);
    int32_t lf = 0;
    if (rav_.CalcFactorLoadAloneRefFileAtrDatActuatorTaktTimeCalc(
            dat_.NoModel, LeadMm(), dat_.Stroke, p.Distnc, p.Vel, p.Acc, p.Dcl,
            dat_.Attitude != 0 ? p.LoadCrrier : 0, p.WidthPos, p.TimeDwell, t, dt, p.RatioSMotion, gainPos, gainFf,
            Viscs(), FrctnDyn(), j, dat_.Attitude, flgS, n, &lf) != 0)
      return kErrCalc;
    sumLf += lf;
    ++count;
    // Load factors of 40, 60 and 80 with chosen = 1 give an accumulated load of 50 and a total of
    // 60. If chosen isn't a valid pattern, HasAccum stays false.
    if (i == chosen) {
      s->HasAccum = true;
      s->CycleAccum = sumT;
      s->LoadAccum = RoundToInt(sumLf / (i + 1));
    }
  }
  if (count > 0) {
    s->HasTotal = s->HasTotalLoad = true;
    s->CycleTotal = sumT;
    s->LoadTotal = RoundToInt(sumLf / count);
  }
  return 0;
}

// First row whose text was edited since it was computed, or 0 for none. It looks at the start row
// and the n valid patterns, rows 1 to n + 1; later rows have no result to go stale.
int CTactPlan::ChangedComputedRow() const {
  const int n = QntValid();
  for (int r = 1; r <= n + 1; ++r)
    if (Changed(r)) return r;
  return 0;
}

void CTactPlan::ClearComputedChanges() {
  const int n = QntValid();
  for (int r = 1; r <= n + 1; ++r) SetChanged(r, false);
}

// ---- row operations ----------------------------------------------------

int CTactPlan::GetColFilled(int row) const {
  for (int c = kColLoad; c <= kColDwell; ++c)
    if (!Blank(Cell(c, row))) return c;
  return 0;
}

// Clears the cells but keeps the number column. The limits keep the start row out of reach
// whatever range is asked for.
void CTactPlan::ClrRows(int first, int last) {
  for (int r = std::max(first, 2); r <= std::min(last, kQntRowTact - 1); ++r) {
    for (int c = kColLoad; c <= kColDwell; ++c) SetCell(c, r, QString());
    SetChanged(r, true);
  }
}

// Opens an empty row by shifting the rest down. Returns -1 for a row outside the patterns and 1
// when the user refuses to lose the filled last row, which has nowhere to go.
int CTactPlan::InsertRow(int row, ITactHost& host) {
  if (row < 2 || row >= kQntRowTact) return -1;
  if (GetColFilled(kQntRowTact - 1) != 0 && !host.Ask(TactTextOf(TactText::AskInsert, -1), true)) return 1;
  // Goes from the bottom up, so each row is copied before it is overwritten. The copy brings the
  // number cell along, which is why it is rewritten. Results aren't moved, and the change marks
  // show that they no longer fit.
  for (int r = kQntRowTact - 1; r > row; --r) {
    cells_[size_t(r)] = cells_[size_t(r - 1)];
    cells_[size_t(r)][kColNo] = QString::number(r - 1);
    SetChanged(r, true);
  }
  ClrRows(row, row);
  return 0;
}

int CTactPlan::DeleteRow(int row) {
  if (row < 2 || row >= kQntRowTact) return -1;
  // Goes from the top down, the opposite of InsertRow, for the same reason. The last row would
  // otherwise remain twice, so it is cleared afterwards.
  for (int r = row; r < kQntRowTact - 1; ++r) {
    cells_[size_t(r)] = cells_[size_t(r + 1)];
    cells_[size_t(r)][kColNo] = QString::number(r - 1);
    SetChanged(r, true);
  }
  ClrRows(kQntRowTact - 1, kQntRowTact - 1);
  return 0;
}

void CTactPlan::DeleteAllRows() { ClrRows(2, kQntRowTact - 1); }

// Formats pattern rows as comma-separated lines. The requested range is cut to the pattern rows.
// The output is replaced when all rows succeed; one unreadable row returns -1 and leaves it as it
// was.
int CTactPlan::PntLines(int top, int bottom, QStringList* lines) const {
  top = std::max(top, 2);
  bottom = std::min(bottom, kQntRowTact - 1);
  QStringList out;
  auto dec2 = [](int32_t v) {
    QString t;
    IntDecToText(v, 2, QChar(u'.'), &t);
    return t;
  };
  for (int r = top; r <= bottom; ++r) {
    // An edited row yields an empty line, so the later rows keep their place in the output.
    if (Changed(r)) {
      out << QStringLiteral("\r\n");
      continue;
    }
    SPtnRunTactTime p;
    int32_t pos = 0;
    if (GetPtnRunTactTime(r - 1, &p) != 0 || CnvTextToValCellTact(Cell(kColPos, r), fmt_[kColPos], &pos) != 0)
      return -1;
    // 0.001 to 0.01 units: the third decimal is dropped.
    const QStringList f = {dec2(pos / 10), dec2(p.Vel / 10), dec2(p.Acc), dec2(p.Dcl), QStringLiteral("0"),
                           QStringLiteral("0"), dec2(p.WidthPos / 10), QStringLiteral("0.00"), QStringLiteral("0.00"),
                           p.RatioSMotion ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("0"),
                           QString::number(p.FlgInc), QString::number(p.NoGainSet), QStringLiteral("0"),
                           QStringLiteral("0"), QString()};
    // The last field is empty, so each filled line ends in a comma before the line break. For a
    // position of 12345 the first field reads 12.34, and for -12345 it reads -12.34, as the
    // division truncates toward zero.
    out << f.join(u',') + QStringLiteral("\r\n");
  }
  *lines = out;
  return 0;
}

// ---- S-motion parameters ------------------------------------------------

namespace {

// Lists the saved starting values: one feed-forward entry per gain set, then the S-motion ratio
// from index 4. The ratio has to stay last, because SMotionWriteList changes it through back().
std::vector<STactParaWrite> SavedList(const SDatTactTimeCalc& d, int sets) {
  std::vector<STactParaWrite> l;
  for (int g = 0; g < sets; ++g) l.push_back({kItemFeedfrwrdSet[g][0], kItemFeedfrwrdSet[g][1], d.ValSMotionInit[size_t(g)]});
  l.push_back({kItemRatioSMotion[0], kItemRatioSMotion[1], d.ValSMotionInit[4]});
  return l;
}

}  // namespace

// Works out the parameters S-motion needs. Returns 0 with the list, 1 when no valid, unedited
// pattern exists, and 2 when the current values already suffice. The list is filled on 0 alone,
// but the gain set flags may be set on 2 as well; flags are never cleared here. Sets that no
// S-motion pattern uses get their saved value.
int SMotionWriteList(const CTactPlan& plan, int qntGainSet, const std::function<int32_t(int, int)>& itemLong,
                     std::array<bool, 4>* flgWrtGainSet, std::vector<STactParaWrite>* list) {
  const int sets = std::clamp(qntGainSet, 1, 4);
  std::vector<STactParaWrite> l = SavedList(plan.Dat(), sets);
  bool any = false;
  int count = 0;
  for (int i = 0; i < kQntPtnTact; ++i) {
    // Result i belongs to row i + 2. Rows edited since they were computed don't take part.
    if (!plan.Results()[size_t(i)].Valid || plan.Changed(i + 2)) continue;
    any = true;
    SPtnRunTactTime p;
    if (plan.GetPtnRunTactTime(i + 1, &p) != 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, kErrPtnIllegal);
    // With a single gain set every pattern maps to set 0, whatever its cell says.
    const int g = sets == 1 ? 0 : std::clamp<int>(p.NoGainSet, 0, 3);
    if (p.RatioSMotion) {
      l[size_t(g)].value = kGainFfSMotion;
      const uint32_t gain = uint32_t(itemLong(kItemFeedfrwrdSet[g][0], kItemFeedfrwrdSet[g][1]));
      const uint32_t ratio = uint32_t(itemLong(kItemRatioSMotion[0], kItemRatioSMotion[1]));
      // One value below its target is enough to make a write necessary: a gain of 50 with a ratio
      // of 100 counts, a gain of 95 with a ratio of 100 doesn't. The comparison is unsigned, so a
      // negative reading counts as large.
      if (gain < uint32_t(kGainFfSMotion) || ratio < 100u) ++count;
      (*flgWrtGainSet)[size_t(g)] = true;
    }
  }
  if (!any) return 1;
  if (count == 0) return 2;
  l.back().value = 100;
  *list = l;
  return 0;
}

// Prepares the write that puts the saved values back. Returns 2 and leaves the list alone when the
// current values already equal them; a single difference is enough for the full list, not just the
// differing entries.
int RestoreWriteList(const CTactPlan& plan, int qntGainSet, const std::function<int32_t(int, int)>& itemLong,
                     std::vector<STactParaWrite>* list) {
  const int sets = std::clamp(qntGainSet, 1, 4);
  const SDatTactTimeCalc& d = plan.Dat();
  bool differs = false;
  for (int g = 0; g < sets && !differs; ++g)
    differs = itemLong(kItemFeedfrwrdSet[g][0], kItemFeedfrwrdSet[g][1]) != d.ValSMotionInit[size_t(g)] ||
              itemLong(kItemRatioSMotion[0], kItemRatioSMotion[1]) != d.ValSMotionInit[4];
  if (!differs) return 2;
  *list = SavedList(d, sets);
  return 0;
}

}  // namespace tavi::tact
