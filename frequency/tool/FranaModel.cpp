/*
 * Keeps the analysis record and the texts of the tool's value edits in step. Typed text waits in
 * text_ until a commit parses it, limits it, stores the number in the record and writes the
 * normalised text back; textVal_ holds the last accepted text for restoring after a refusal.
 * Changes to the target's start or length extract the target samples again, and most changes also
 * clear FftDone. Methods with a redo argument OR in kRedo bits telling the caller what to redraw,
 * so bits from several calls can be collected. Sampling is bracketed by BeginSampling and
 * EndSampling, and file reading replaces the whole record.
 */
#include "frequency/tool/FranaModel.h"

#include <algorithm>
#include <cmath>

#include "common/NumUtil.h"
#include "frequency/core/FranaNum.h"

namespace tavi {

namespace {

constexpr double kFrqRsltMax = 30.0;  // spectrum X range ends here [Hz]
constexpr double kValRsltMax = 1.1;   // and its Y range here

// Unlike std::clamp, this is defined when hi lies below lo: the lower limit is tested first, so a
// value under lo gives lo and otherwise a value over hi gives hi.
double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool IsTimeEdit(int i) {
  return i == kEdtStartTime || i == kEdtTrgtTime || i == kEdtMaxXSmpl || i == kEdtMinXSmpl || i == kEdtMaxXTrgt ||
         i == kEdtMinXTrgt;
}
// Relies on the order of the edit constants: each pair of bounds must enclose only edits that hold
// data values, so an edit inserted between them would get the data step in StepEditVal.
bool IsDatEdit(int i) {
  return (i >= kEdtMaxYSmpl && i <= kEdtMinYSmpl) || (i >= kEdtMaxYTrgt && i <= kEdtOfstTrgt);
}

}  // namespace

// The record is cleared first, because clearing after the settings are copied could wipe them.
// Three decimals match the starting cycle of 0.001, so one shown unit is one sample until other
// data sets its own cycle.
CFranaModel::CFranaModel(const SCfgFrana& cfg) : d_(std::make_unique<SDatAnlyFft>()) {
  ClearDatAnlyFft(d_.get());
  d_->QntDatUse = cfg.QntDatUse;
  d_->QntDatCut = cfg.QntDatCut;
  d_->TypeWinFnc = cfg.TypeWinFnc;
  d_->DecimalCycle = 3;
  d_->CycleSmpl = 0.001;
  d_->DecimalDat = 5;
  // A copy of the format table, because SetupEdits changes the decimals to suit the record.
  std::copy(std::begin(kFrmtValFrana), std::end(kFrmtValFrana), frmt_.begin());
  SetEditText(kEdtStartTime, FrmtDbl(0.0, d_->DecimalCycle));
  SetEditText(kEdtQntDatCut, CnvValToTextCell(d_->QntDatCut, frmt_[kEdtQntDatCut]));
  SetEditText(kEdtTimeWait, CnvValToTextCell(0, frmt_[kEdtTimeWait]));
}

// Changes only the typed text. The record and textVal_ stay as they are until CommitEditVal
// accepts it.
void CFranaModel::SetText(int i, const QString& text) {
  if (i < 0 || i >= kQntEdtVal) return;
  text_[size_t(i)] = text;
}

// Sets shown and accepted text together, so a later refusal returns to this text. There is no
// range check here; callers must pass a valid index.
void CFranaModel::SetEditText(int i, const QString& text) {
  text_[size_t(i)] = text.trimmed();
  textVal_[size_t(i)] = text_[size_t(i)];
}

QString CFranaModel::TimeText(double v) const { return FrmtDbl(v, d_->DecimalCycle); }
QString CFranaModel::DatText(double v) const { return FrmtDbl(v, d_->DecimalDat); }
// The smallest step the time edits can show: with DecimalCycle 3 it is 0.001.
double CFranaModel::UnitTime() const { return std::pow(10.0, -d_->DecimalCycle); }
double CFranaModel::UnitDat() const { return std::pow(10.0, -d_->DecimalDat); }

// Looks at all samples held, not just the target. An empty record gives 0 for both, since
// minmax_element would return an end pointer that must not be read.
void CFranaModel::DatSmplMinMax(double* min, double* max) const {
  const int n = std::clamp(d_->QntDatSmpl, 0, kQntDatSmplMax);
  if (n == 0) {
    *min = *max = 0.0;
    return;
  }
  const auto [lo, hi] = std::minmax_element(d_->DatSmpl, d_->DatSmpl + n);
  *min = *lo;
  *max = *hi;
}

// Needs StartTimeFft and TrgtTimeFft already set. The range ends on the last target sample, one
// cycle before start plus length: start 0.1, length 1.024 and cycle 0.001 give 1.123.
void CFranaModel::SetTargetX(unsigned* redo) {
  d_->RngDatTrgtFft[0] = d_->StartTimeFft;
  d_->RngDatTrgtFft[1] = d_->StartTimeFft + d_->TrgtTimeFft - d_->CycleSmpl;
  SetEditText(kEdtMinXTrgt, TimeText(d_->RngDatTrgtFft[0]));
  SetEditText(kEdtMaxXTrgt, TimeText(d_->RngDatTrgtFft[1]));
  Extract();
  *redo |= kRedoRanges | kRedoTarget;
}

// The offset edit is refreshed after the extraction so that it shows the offset the record now
// holds.
void CFranaModel::Extract() {
  ExtractDatTrgtFft(d_.get());
  SetEditText(kEdtOfstTrgt, DatText(d_->OfstDatTrgtFft));
}

// Limits v for edit i, stores it and shows the stored value, so the user sees the limited number
// and not the one typed. An edit without a case returns -1 with the record untouched.
int CFranaModel::ApplyValue(int i, double v, unsigned* redo) {
  SDatAnlyFft& d = *d_;
  const double ut = UnitTime(), ud = UnitDat();
  // The format limits are whole numbers counted in the last shown decimal: with DecimalDat 5, a
  // limit of 100000 means 1.0.
  const double fmin = frmt_[size_t(i)].Min / std::pow(10.0, d.DecimalDat);
  const double fmax = frmt_[size_t(i)].Max / std::pow(10.0, d.DecimalDat);
  const double lastSmpl = (d.QntDatSmpl - 1) * d.CycleSmpl;
  const double needed = double(QntSmplNeeded(d.QntDatUse, d.QntDatCut));
  QString text;
  switch (i) {
    case kEdtStartTime: {
      // Latest start that still leaves a full target. It is negative when too few samples are
      // held, and the start then becomes 0.
      const double hi = d.QntDatSmpl * d.CycleSmpl - d.TrgtTimeFft;
      v = Clamp(v, 0.0, std::max(hi, 0.0));
      const double dt = d.CycleSmpl > 0 ? d.CycleSmpl : 1.0;
      int32_t k = RoundToInt(v / dt);
      // Rounding to a whole sample can overshoot the limit. With cycle 0.002 and a limit of 0.0033
      // at four decimals, 0.0033 rounds to sample 2, or 0.004, so k drops to 1 and the start is
      // 0.002. Comparing at the shown decimals ignores floating-point noise.
      if (RoundToDigits(k * dt, d.DecimalCycle) > RoundToDigits(hi, d.DecimalCycle) && k > 0) --k;
      d.StartTimeFft = k * dt;
      text = TimeText(d.StartTimeFft);
      SetTargetX(redo);
      // The spectrum belonged to the previous target, so it no longer counts as done.
      d.FftDone = 0;
      *redo |= kRedoTabs;
      break;
    }
    case kEdtMaxXSmpl:
      // The minimum plus one shown unit is the lower limit, which prevents a zero-width axis: with
      // a minimum of 0.5 and three decimals, typing 0.2 gives 0.501. The other range edits work
      // the same way.
      d.RngDatSmpl[1] = v = Clamp(v, d.RngDatSmpl[0] + ut, lastSmpl);
      text = TimeText(v);
      *redo |= kRedoRanges;
      break;
    case kEdtMinXSmpl:
      d.RngDatSmpl[0] = v = Clamp(v, 0.0, d.RngDatSmpl[1] - ut);
      text = TimeText(v);
      *redo |= kRedoRanges;
      break;
    case kEdtMaxYSmpl:
      d.RngDatSmpl[3] = v = Clamp(v, d.RngDatSmpl[2] + ud, fmax);
      text = DatText(v);
      *redo |= kRedoRanges;
      break;
    case kEdtMinYSmpl:
      d.RngDatSmpl[2] = v = Clamp(v, fmin, d.RngDatSmpl[3] - ud);
      text = DatText(v);
      *redo |= kRedoRanges;
      break;
    case kEdtMaxXTrgt:
      d.RngDatTrgtFft[1] = v = Clamp(v, d.RngDatTrgtFft[0] + ut, (needed - 1) * d.CycleSmpl + d.StartTimeFft);
      text = TimeText(v);
      *redo |= kRedoRanges;
      break;
    case kEdtMinXTrgt:
      // The target's axis begins at the start time, not at 0, because no target samples lie before
      // it.
      d.RngDatTrgtFft[0] = v = Clamp(v, d.StartTimeFft, d.RngDatTrgtFft[1] - ut);
      text = TimeText(v);
      *redo |= kRedoRanges;
      break;
    case kEdtMaxYTrgt:
      d.RngDatTrgtFft[3] = v = Clamp(v, d.RngDatTrgtFft[2] + ud, fmax);
      text = DatText(v);
      *redo |= kRedoRanges;
      break;
    case kEdtMinYTrgt:
      d.RngDatTrgtFft[2] = v = Clamp(v, fmin, d.RngDatTrgtFft[3] - ud);
      text = DatText(v);
      *redo |= kRedoRanges;
      break;
    case kEdtOfstTrgt: {
      double lo = 0, hi = 0;
      DatSmplMinMax(&lo, &hi);
      d.OfstDatTrgtFft = v = Clamp(v, lo, hi);
      text = DatText(v);
      // Applies the new offset without calling Extract, which would refresh the whole target and
      // the offset edit.
      SubOfstDatTrgtFft(&d);
      d.FftDone = 0;
      *redo |= kRedoRanges | kRedoTarget | kRedoTabs;
      break;
    }
    case kEdtMaxXRslt:
      d.RngDatRsltFft[1] = v = Clamp(v, d.RngDatRsltFft[0] + 0.00001, kFrqRsltMax);
      text = FrmtDbl5(v);
      *redo |= kRedoRsltX;
      break;
    case kEdtMinXRslt:
      d.RngDatRsltFft[0] = v = Clamp(v, 0.0, d.RngDatRsltFft[1] - 0.00001);
      text = FrmtDbl5(v);
      *redo |= kRedoRsltX;
      break;
    case kEdtMaxYRslt:
      d.RngDatRsltFft[3] = v = Clamp(v, d.RngDatRsltFft[2] + 0.001, kValRsltMax);
      text = FrmtDbl(v, 3);
      *redo |= kRedoRsltY;
      break;
    case kEdtMinYRslt:
      d.RngDatRsltFft[2] = v = Clamp(v, 0.0, d.RngDatRsltFft[3] - 0.001);
      text = FrmtDbl(v, 3);
      *redo |= kRedoRsltY;
      break;
    default:
      return -1;
  }
  SetEditText(i, text);
  return 0;
}

// Returns 0 when the text was accepted and -1 when not. Unreadable text puts the accepted text
// back; a bad index or read-only edit returns before any text is touched. Callers that need no
// redraw bits may pass null for redo.
int CFranaModel::CommitEditVal(int i, unsigned* redo) {
  unsigned dummy = 0;
  if (!redo) redo = &dummy;
  if (i < 0 || i >= kQntEdtVal) return -1;
  const SFrmtVal& f = frmt_[size_t(i)];
  if (f.FlgReadOnly) return -1;
  const QString text = text_[size_t(i)].trimmed();
  auto refuse = [&] {
    text_[size_t(i)] = textVal_[size_t(i)];
    return -1;
  };
  SDatAnlyFft& d = *d_;
  if (i == kEdtQntDatCut || i == kEdtTimeWait) {
    int32_t c = 0;
    if (CnvTextToValCell(text, f, &c) != 0) return refuse();
    // The wait time has no field in the record here; it is only parsed, limited and shown again.
    if (i == kEdtTimeWait) {
      SetEditText(i, CnvValToTextCell(std::clamp(c, f.Min, f.Max), f));
      editPending_ = false;
      return 0;
    }
    // The target must end on a sample held; tested with the count typed.
    const double end = double(QntSmplNeeded(d.QntDatUse, c) - 1) * d.CycleSmpl + d.StartTimeFft;
    // Example: 1024 samples needed, start 0.5 and cycle 0.001 end at 1.523, so at least 1524
    // samples must be held. Both sides are rounded so that noise in the products cannot refuse an
    // exact fit.
    if (RoundToDigits(end, d.DecimalCycle) > RoundToDigits((d.QntDatSmpl - 1) * d.CycleSmpl, d.DecimalCycle))
      return refuse();
    d.QntDatCut = std::clamp(c, f.Min, f.Max);
    // The length follows from the cut count, so the target time, the axis end, the extracted
    // samples and the frequency resolution must all be renewed after it.
    d.TrgtTimeFft = double(QntSmplNeeded(d.QntDatUse, d.QntDatCut)) * d.CycleSmpl;
    SetEditText(kEdtTrgtTime, TimeText(d.TrgtTimeFft));
    SetEditText(i, CnvValToTextCell(d.QntDatCut, f));
    d.RngDatTrgtFft[1] = RoundToDigits(d.StartTimeFft + d.TrgtTimeFft - d.CycleSmpl, d.DecimalCycle);
    SetEditText(kEdtMaxXTrgt, TimeText(d.RngDatTrgtFft[1]));
    Extract();
    ShowFrqRsl();
    d.FftDone = 0;
    *redo |= kRedoRanges | kRedoTarget | kRedoTabs;
    editPending_ = false;
    return 0;
  }
  double v = 0.0;
  // Infinity and NaN are refused here because the comparisons in Clamp would let NaN through into
  // the record.
  if (TextToDbl_Frana(text, &v) != 0 || !std::isfinite(v)) return refuse();
  if (ApplyValue(i, v, redo) != 0) return refuse();
  editPending_ = false;
  return 0;
}

// Steps from the text now shown, even if it is not committed, then commits the result, so limits
// and refusals are those of typing.
int CFranaModel::StepEditVal(int i, int dir, unsigned* redo) {
  if (i < 0 || i >= kQntEdtVal || frmt_[size_t(i)].FlgReadOnly) return -1;
  const SFrmtVal& f = frmt_[size_t(i)];
  const QString text = text_[size_t(i)].trimmed();
  if (i == kEdtQntDatCut || i == kEdtTimeWait) {
    int32_t c = 0;
    if (CnvTextToValCell(text, f, &c) != 0) return -1;
    // Widened to 64 bits so that stepping at the edge of int32_t cannot overflow.
    const int64_t next = int64_t(c) + dir;
    text_[size_t(i)] = CnvValToTextCell(int32_t(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)), f);
  } else {
    double v = 0.0;
    if (TextToDbl_Frana(text, &v) != 0) return -1;
    double step = 0.0;
    int dec = f.QntDecimal;
    // The start moves by one sample, since the commit snaps it to whole samples and a smaller step
    // could round back. With 3 time and 5 data decimals, axis ends move by 0.01 in time and 0.0001
    // in value, and the offset by 0.00001.
    if (i == kEdtStartTime) {
      step = d_->CycleSmpl;
      dec = d_->DecimalCycle;
    } else if (IsTimeEdit(i)) {
      step = 10.0 * UnitTime();
      dec = d_->DecimalCycle;
    } else if (i == kEdtOfstTrgt) {
      step = UnitDat();
      dec = d_->DecimalDat;
    } else if (IsDatEdit(i)) {
      step = 10.0 * UnitDat();
      dec = d_->DecimalDat;
    } else {
      step = std::pow(10.0, -f.QntDecimal);
    }
    text_[size_t(i)] = FrmtDbl(v + dir * step, dec);
  }
  return CommitEditVal(i, redo);
}

int CFranaModel::ChangeQntDatUse(int idx, unsigned* redo) {
  SDatAnlyFft& d = *d_;
  if (idx < 0 || idx > 7) return -1;
  // Index 0 to 7 gives 128 to 16384 samples, doubling each time.
  const int32_t n = 128 << idx;
  const double dt = d.CycleSmpl > 0 ? d.CycleSmpl : 1.0;
  const int64_t start = RoundToInt(d.StartTimeFft / dt);
  // The target must fit between its start and the last sample held: with 5000 samples and a start
  // at sample 1000, up to 4000 may be needed. A refusal changes nothing.
  if (QntSmplNeeded(n, d.QntDatCut) > int64_t(d.QntDatSmpl) - start) return -1;
  d.QntDatUse = n;
  d.TrgtTimeFft = double(QntSmplNeeded(n, d.QntDatCut)) * d.CycleSmpl;
  SetEditText(kEdtTrgtTime, TimeText(d.TrgtTimeFft));
  d.RngDatTrgtFft[1] = d.StartTimeFft + d.TrgtTimeFft - UnitTime();
  SetEditText(kEdtMaxXTrgt, TimeText(d.RngDatTrgtFft[1]));
  Extract();
  ShowFrqRsl();
  d.FftDone = 0;
  *redo |= kRedoRanges | kRedoTarget | kRedoTabs;
  return 0;
}

bool CFranaModel::FollowBand(double x) {
  SDatAnlyFft& d = *d_;
  if (!d.Online || x == d.StartTimeFft || d.CycleSmpl <= 0) return false;
  // The target is kept on the samples held, wherever the band was dropped.
  const int64_t last = int64_t(d.QntDatSmpl) - QntSmplNeeded(d.QntDatUse, d.QntDatCut);
  // Snaps the dropped position to a sample: 0.1234 with cycle 0.001 gives sample 123. The upper
  // bound is raised to 0 because std::clamp requires it not to be below the lower one.
  const int64_t k = std::clamp<int64_t>(RoundToInt(x / d.CycleSmpl), 0, std::max<int64_t>(last, 0));
  const double start = double(k) * d.CycleSmpl;
  // A small drag can snap back to the present start; then nothing is extracted again.
  if (start == d.StartTimeFft) return false;
  d.StartTimeFft = start;
  SetEditText(kEdtStartTime, TimeText(start));
  unsigned redo = 0;
  SetTargetX(&redo);
  return true;
}

void CFranaModel::ShowFrqRsl() {
  // Resolution is the inverse of the target length: 1.024 s gives about 0.977 Hz. A length of 0
  // leaves the old text and avoids the division.
  if (d_->TrgtTimeFft > 0) SetEditText(kEdtFrqRsl, FrmtDbl5(1.0 / d_->TrgtTimeFft));
}

// For use after the record was replaced as a whole. The decimals are taken over first, since new
// data may bring its own, then the texts are rebuilt from the record and the spectrum view returns
// to full scale.
void CFranaModel::SetupEdits() {
  SDatAnlyFft& d = *d_;
  for (int i : {kEdtStartTime, kEdtTrgtTime, kEdtMaxXSmpl, kEdtMinXSmpl, kEdtMaxXTrgt, kEdtMinXTrgt})
    frmt_[size_t(i)].QntDecimal = uint8_t(d.DecimalCycle);
  for (int i : {kEdtMaxYSmpl, kEdtMinYSmpl, kEdtMaxYTrgt, kEdtMinYTrgt, kEdtOfstTrgt})
    frmt_[size_t(i)].QntDecimal = uint8_t(d.DecimalDat);
  SetEditText(kEdtStartTime, TimeText(d.StartTimeFft));
  SetEditText(kEdtMinXSmpl, TimeText(d.RngDatSmpl[0]));
  SetEditText(kEdtMaxXSmpl, TimeText(d.RngDatSmpl[1]));
  SetEditText(kEdtMinYSmpl, DatText(d.RngDatSmpl[2]));
  SetEditText(kEdtMaxYSmpl, DatText(d.RngDatSmpl[3]));
  SetEditText(kEdtMinXTrgt, TimeText(d.RngDatTrgtFft[0]));
  SetEditText(kEdtMaxXTrgt, TimeText(d.RngDatTrgtFft[1]));
  SetEditText(kEdtMinYTrgt, DatText(d.RngDatTrgtFft[2]));
  SetEditText(kEdtMaxYTrgt, DatText(d.RngDatTrgtFft[3]));
  SetEditText(kEdtOfstTrgt, DatText(d.OfstDatTrgtFft));
  SetEditText(kEdtTrgtTime, TimeText(d.TrgtTimeFft));
  SetEditText(kEdtQntDatCut, CnvValToTextCell(d.QntDatCut, frmt_[kEdtQntDatCut]));
  FullScaleRslt();
  for (int i = 0; i < kQntEdtVal; ++i) textVal_[size_t(i)] = text_[size_t(i)];
}

void CFranaModel::FullScaleSmpl(double minY, double maxY) {
  SDatAnlyFft& d = *d_;
  // One half-height serves both signs, so zero stays in the middle of the chart.
  const double m = FullScaleHalf(minY, maxY);
  const double rng[4] = {0.0, (d.QntDatSmpl - 1) * d.CycleSmpl, -m, m};
  std::copy(rng, rng + 4, d.RngDatSmpl);
  SetEditText(kEdtMaxXSmpl, TimeText(rng[1]));
  SetEditText(kEdtMinXSmpl, TimeText(rng[0]));
  SetEditText(kEdtMaxYSmpl, DatText(rng[3]));
  SetEditText(kEdtMinYSmpl, DatText(rng[2]));
}

void CFranaModel::FullScaleTrgt(double minY, double maxY) {
  SDatAnlyFft& d = *d_;
  const double m = FullScaleHalf(minY, maxY);
  const double rng[4] = {d.StartTimeFft, d.StartTimeFft + d.TrgtTimeFft - d.CycleSmpl, -m, m};
  std::copy(rng, rng + 4, d.RngDatTrgtFft);
  SetEditText(kEdtMaxXTrgt, TimeText(rng[1]));
  SetEditText(kEdtMinXTrgt, TimeText(rng[0]));
  SetEditText(kEdtMaxYTrgt, DatText(rng[3]));
  SetEditText(kEdtMinYTrgt, DatText(rng[2]));
}

void CFranaModel::FullScaleRslt() {
  const double rng[4] = {0.0, kFrqRsltMax, 0.0, kValRsltMax};
  std::copy(rng, rng + 4, d_->RngDatRsltFft);
  SetEditText(kEdtMaxXRslt, FrmtDbl5(kFrqRsltMax));
  SetEditText(kEdtMinXRslt, FrmtDbl5(0.0));
  SetEditText(kEdtMaxYRslt, FrmtDbl(kValRsltMax, 3));
  SetEditText(kEdtMinYRslt, FrmtDbl(0.0, 3));
}

// Follows the text while it is typed. Unreadable text leaves the last number in the record; the
// real check comes in CommitPeak.
void CFranaModel::ChangePeak(const QString& text) {
  peakText_ = text;
  double v = 0.0;
  if (TextToDbl_Frana(text, &v) == 0) d_->FrqPeakRsltFft = v;
}

int CFranaModel::CommitPeak(unsigned* redo) {
  double hz = 0.0;
  const int msg = ChkPeakText(peakText_, &hz);
  // Set on refusal too, because the peak value and text may have been put back.
  if (redo) *redo |= kRedoPeak;
  if (msg != 0) {
    // The refused text must not reach the spectrum file: the accepted
    // value comes back with its text.
    peakText_ = textPeak_;
    double v = 0.0;
    d_->FrqPeakRsltFft = TextToDbl_Frana(textPeak_, &v) == 0 ? v : 0.0;
    return msg;
  }
  peakText_ = textPeak_ = FrmtDbl5(hz);
  d_->FrqPeakRsltFft = hz;
  d_->ValidFrqPeak = 1;
  editPending_ = false;
  return 0;
}

// Shared by a finished analysis and a spectrum file. The peak text counts as accepted, so a later
// refused entry returns to it.
void CFranaModel::ApplyRslt(const SRsltFft& r) {
  peaks_ = r.peaks;
  peakText_ = textPeak_ = r.textPeak;
  SetEditText(kEdtMaxValRslt, r.maxVal);
  SetEditText(kEdtFrqRslRslt, r.frqRsl);
  FullScaleRslt();
}

int CFranaModel::ExecFft(const FranaFnTbl& fns) {
  // An uncommitted edit would make the analysis run on values other than those shown, so nothing
  // is run. The separate code lets the caller tell this from a failed analysis, which gives -1.
  if (editPending_) return 119;
  SRsltFft r;
  if (ExecAnlyFft(d_.get(), fns, &r) != 0) return -1;
  ApplyRslt(r);
  return 0;
}

// Until EndSampling the record claims the planned number of samples, with zeros where none has
// arrived. The time axis therefore spans the whole run from the start: 5000 records at 0.001 give
// 0 to 4.999.
void CFranaModel::BeginSampling(int maxRecords, unsigned* redo) {
  SDatAnlyFft& d = *d_;
  std::fill(std::begin(d.DatSmpl), std::end(d.DatSmpl), 0.0);
  d.StartTimeFft = 0;
  SetEditText(kEdtStartTime, TimeText(0));
  d.QntDatSmpl = std::clamp(maxRecords, 0, kQntDatSmplMax);
  d.RngDatSmpl[0] = 0;
  d.RngDatSmpl[1] = std::max(maxRecords - 1, 0) * d.CycleSmpl;
  SetEditText(kEdtMinXSmpl, TimeText(d.RngDatSmpl[0]));
  SetEditText(kEdtMaxXSmpl, TimeText(d.RngDatSmpl[1]));
  d.FftDone = 0;
  // Must follow the reset of samples and start time, because it extracts the target from them.
  SetTargetX(redo);
  *redo |= kRedoTabs;
}

// Replaces the planned count with the number really taken, which may be smaller if the run ended
// early. The target is extracted again because BeginSampling did so from zeros.
void CFranaModel::EndSampling(int count, unsigned* redo) {
  SDatAnlyFft& d = *d_;
  d.QntDatSmpl = std::clamp(count, 0, kQntDatSmplMax);
  d.RngDatSmpl[1] = std::max(d.QntDatSmpl - 1, 0) * d.CycleSmpl;
  SetEditText(kEdtMaxXSmpl, TimeText(d.RngDatSmpl[1]));
  Extract();
  *redo |= kRedoRanges | kRedoTarget;
}

int CFranaModel::ReadFile(const QString& path, const SCfgFrana& cfg, SErrFileFrana* err,
                          const FranaReadProgress& progress) {
  SRsltFft r;
  const FranaFileKind kind = FranaFileKindOf(path);
  // Read into a copy: a refused file leaves the record (and the settings
  // the window keeps from it) as they were.
  auto next = std::make_unique<SDatAnlyFft>(*d_);
  if (ReadFileDat(next.get(), path, cfg, err, &r, progress) != 0) return -1;
  *d_ = *next;
  SetupEdits();
  if (kind == FranaFileKind::Spectrum) {
    ApplyRslt(r);
  } else {
    // Without a spectrum in the file, the peaks of the former data must not remain on offer.
    peaks_.clear();
    peakText_ = textPeak_ = QString();
  }
  ShowFrqRsl();
  // The edits were just rebuilt from the file, so no earlier typing may block ExecFft.
  editPending_ = false;
  return 0;
}

}  // namespace tavi
