/*
 * Turns raw samples into a spectrum and its resonance candidates, with each stage leaving its
 * result in the shared record: DatSmpl, DatTrgtFftRaw, DatTrgtFftAdj, DatTrgtFftWin, then
 * DatRsltFft. ExtractDatTrgtFft runs the time-domain stages in one go, since its last call removes
 * the offset and that in turn applies the window. ExecAnlyFft starts from the windowed data, so
 * the target must have been cut and TrgtTimeFft set before it runs. The peak search takes its bin
 * spacing from FrqRsltFft and therefore needs the frequency axis first.
 */
#include "frequency/core/AnlyFft.h"

#include <array>
#include <cmath>
#include <cstring>

#include "common/NumUtil.h"
#include "frequency/core/FranaNum.h"

namespace tavi {

namespace {

// 2π and 4π as the window rules store them (slightly below the exact values).
constexpr double k2Pi = 6.28318530717958;
constexpr double k4Pi = 12.56637061435916;

constexpr double kPeakMin = 0.2;    // normalised height of a candidate
constexpr double kFrqLow = 0.5;     // Hz
constexpr double kFrqHigh = 30.0;   // Hz
constexpr int kQntCandidate = 4096;  // candidates are never adjacent: N/2/2 at most

// The N in use, limited to the arrays (the callers keep it a valid N).
int QntUse(const SDatAnlyFft& d) {
  if (d.QntDatUse < 0) return 0;
  return d.QntDatUse > kQntFftMax ? kQntFftMax : d.QntDatUse;
}

}  // namespace

void ClearDatAnlyFft(SDatAnlyFft* d) { std::memset(static_cast<void*>(d), 0, sizeof(*d)); }

// Thinning skips cut samples between two taken ones but none after the last: N 4,096 with cut 1
// needs 4,096 × 2 − 1 = 8,191. The 64-bit product holds for thinning values not yet checked.
int64_t QntSmplNeeded(int32_t n, int32_t cut) { return int64_t(n) * (int64_t(cut) + 1) - cut; }

void ExtractDatTrgtFft(SDatAnlyFft* d) {
  std::fill(std::begin(d->DatTrgtFftRaw), std::end(d->DatTrgtFftRaw), 0.0);
  const double dt = d->CycleSmpl == 0 ? 1.0 : d->CycleSmpl;
  // Start time in samples: 0.010 s at a 0.001 s period starts at sample 10, and with cut 1 the
  // target reads samples 10, 12, 14 and so on. The limit of 1e12 below keeps llround within its
  // range.
  const double q = d->StartTimeFft / dt;
  const int n = QntUse(*d);
  // A start beyond any sample (or no number) cuts nothing but zeros.
  const int64_t s = std::isfinite(q) && std::abs(q) < 1e12 ? std::llround(q) : int64_t(1) << 50;
  const int64_t step = int64_t(d->QntDatCut) + 1;
  for (int i = 0; i < n; ++i) {
    const int64_t k = s + i * step;
    d->DatTrgtFftRaw[i] = k >= 0 && k < kQntDatSmplMax ? d->DatSmpl[k] : 0.0;
  }
  CalcOfstDatTrgtFft(d);
  SubOfstDatTrgtFft(d);
}

void CalcOfstDatTrgtFft(SDatAnlyFft* d) {
  const int n = QntUse(*d);
  double mean = 0.0;
  if (n >= 4) {
    double sum = 0.0;
    // The central half of N 1,024 is samples 256 to 767. Below four samples the mean stays 0.
    for (int i = n / 4; i < n / 4 + n / 2; ++i) sum += d->DatTrgtFftRaw[i];
    mean = sum / (n / 2);
  }
  double v = 0.0;
  DecToDbl(FrmtFixed(mean, d->DecimalDat), &v);
  d->OfstDatTrgtFft = v;
}

// Kept apart from the offset calculation so that a caller can put its own OfstDatTrgtFft in place
// and redo only the subtraction and the window, as ParseFileFmd does with the stored offset.
void SubOfstDatTrgtFft(SDatAnlyFft* d) {
  const int n = QntUse(*d);
  for (int i = 0; i < n; ++i) d->DatTrgtFftAdj[i] = d->DatTrgtFftRaw[i] - d->OfstDatTrgtFft;
  std::fill(d->DatTrgtFftAdj + n, std::end(d->DatTrgtFftAdj), 0.0);
  ApplyWinFnc_Frana(d);
}

void ApplyWinFnc_Frana(SDatAnlyFft* d) {
  std::fill(std::begin(d->DatTrgtFftWin), std::end(d->DatTrgtFftWin), 0.0);
  const int n = QntUse(*d);
  // The window spans N − 1 steps, so the first and last sample get the same weight. A single
  // sample would divide by zero and leaves all zeros instead.
  const int m = n - 1;
  if (m <= 0) return;
  const double* x = d->DatTrgtFftAdj;
  double* w = d->DatTrgtFftWin;
  switch (d->TypeWinFnc) {
    case kWinRect:
      for (int i = 0; i < n; ++i) w[i] = x[i];
      break;
    case kWinHanning:
      // The weight at both ends is 0 (0.5 − 0.5), so the loop leaves them to the zero fill above;
      // Blackman does the same (0.42 − 0.5 + 0.08). Hamming ends at 0.08 and must cover every
      // sample.
      for (int i = 1; i < m; ++i) w[i] = (0.5 - 0.5 * std::cos(k2Pi * i / m)) * x[i];
      break;
    case kWinHamming:
      for (int i = 0; i < n; ++i) w[i] = (0.54 - 0.46 * std::cos(k2Pi * i / m)) * x[i];
      break;
    case kWinBlackman:
      for (int i = 1; i < m; ++i)
        w[i] = (0.42 - 0.5 * std::cos(k2Pi * i / m) + 0.08 * std::cos(k4Pi * i / m)) * x[i];
      break;
    default:
      break;
  }
}

void SrchFrqPeakRsltFft(SDatAnlyFft* d) {
  for (int32_t& idx : d->IdxPeakRsltFft) idx = -1;
  std::array<int16_t, kQntCandidate> cand;
  cand.fill(-1);
  const double df = d->FrqRsltFft[1] - d->FrqRsltFft[0];
  if (!(df > 0) || !std::isfinite(df)) return;
  // With T = 4.096 s the spacing is 0.24414 Hz: 0.5 / 0.24414 = 2.05 gives first bin 3 and
  // suppression width 2, and 30 / 0.24414 = 122.9 gives last bin 122. The bounds are compared as
  // doubles before the cast, since a tiny spacing would not fit an int.
  const double loD = std::ceil(kFrqLow / df);
  if (loD > kQntFftMax / 2) return;
  const int lo = int(loD);
  const int w = lo - 1;
  const int half = QntUse(*d) / 2;
  const double hiD = std::floor(kFrqHigh / df) + 1;
  const int e = hiD < half ? int(hiD) : half;
  const double* v = d->DatRsltFft;
  int count = 0;
  // The first bin is at least 1, so v[j - 1] exists. Rising strictly on the left but only not
  // falling on the right makes a plateau count once, at its first bin.
  for (int j = lo; j < e && count < kQntCandidate; ++j)
    if (v[j] >= kPeakMin && v[j - 1] < v[j] && v[j] >= v[j + 1]) cand[count++] = int16_t(j);

  // Each round takes the largest remaining candidate and strikes out all within w bins, itself
  // included. With w 2 and heights 0.9 at bin 20, 0.8 at 22 and 0.5 at 40, the result is 20, 40.
  // Equal heights go to the lower bin.
  for (int p = 0; p < kQntPeakFft; ++p) {
    int best = -1;
    double bestVal = 0.0;
    for (int c = 0; c < count; ++c)
      if (cand[c] > 0 && v[cand[c]] > bestVal) {
        best = cand[c];
        bestVal = v[best];
      }
    if (best < 0) break;
    d->IdxPeakRsltFft[p] = best;
    for (int c = 0; c < count; ++c)
      if (cand[c] > 0 && std::abs(cand[c] - best) <= w) cand[c] = -1;
  }
}

void SetFrqRsltFft(SDatAnlyFft* d) {
  double df = 0.0;
  // If the text cannot be read back the axis is all zeros, and the peak search then finds nothing
  // because it needs a positive spacing.
  if (DecToDbl(FrmtDbl5(1.0 / d->TrgtTimeFft), &df) != 0) df = 0.0;
  for (int k = 0; k < kQntFftMax; ++k) d->FrqRsltFft[k] = k * df;
}

QStringList PeakTexts(const SDatAnlyFft& d) {
  QStringList items;
  for (int32_t bin : d.IdxPeakRsltFft)
    if (bin >= 0 && bin < kQntFftMax) items << FrmtDbl5(d.FrqRsltFft[bin]);
  return items;
}

int ExecAnlyFft(SDatAnlyFft* d, const FranaFnTbl& fns, SRsltFft* out) {
  if (!fns.Complete() || !IsValidQntFft(d->QntDatUse)) return -1;
  const int n = d->QntDatUse;
  std::memset(d->TblFft1, 0, sizeof d->TblFft1);
  std::memset(d->TblFft2, 0, sizeof d->TblFft2);
  std::fill(std::begin(d->ReRsltFft), std::end(d->ReRsltFft), 0.0);
  std::fill(std::begin(d->ImRsltFft), std::end(d->ImRsltFft), 0.0);
  fns.GenerateFftTable(d->TblFft1, d->TblFft2, n);
  fns.ExctFftOprt(d->ReRsltFft, d->ImRsltFft, d->TblFft1, d->TblFft2, d->DatTrgtFftWin, n);
  // The input is real, so the bins above N/2 only mirror the lower ones and are zeroed.
  for (int k = 0; k <= n / 2; ++k)
    d->DatRsltFft[k] = std::sqrt(d->ReRsltFft[k] * d->ReRsltFft[k] + d->ImRsltFft[k] * d->ImRsltFft[k]);
  std::fill(d->DatRsltFft + n / 2 + 1, std::end(d->DatRsltFft), 0.0);
  // Order matters: the search reads its spacing from the axis, and its 0.2 threshold applies to
  // normalised heights.
  fns.CalcFftResultFreq(d);
  fns.NormalizeDatRsltFft(d);
  SrchFrqPeakRsltFft(d);

  SRsltFft r;
  r.peaks = PeakTexts(*d);
  d->ValidFrqPeak = r.peaks.isEmpty() ? 0 : 1;
  r.textPeak = r.peaks.value(0);
  double peak = 0.0;
  // The stored peak is read back from its text, so it equals the value shown; with no candidate
  // the text is empty and the peak is 0.
  if (TextToDbl_Frana(r.textPeak, &peak) != 0) peak = 0.0;
  d->FrqPeakRsltFft = peak;
  r.maxVal = FrmtDbl(d->MaxValRsltFft, 3);
  r.frqRsl = FrmtDbl5(1.0 / d->TrgtTimeFft);
  const double rng[4] = {0.0, kFrqHigh, 0.0, 1.1};
  std::memcpy(d->RngDatRsltFft, rng, sizeof rng);
  d->FftDone = 1;
  if (out) *out = std::move(r);
  return 0;
}

}  // namespace tavi
