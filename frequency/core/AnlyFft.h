#pragma once
// The spectrum pipeline over the analysis record: cut the analysis target
// out of the samples, remove its offset, apply the window, transform it
// through the analysis library, take magnitudes, normalise and search for
// resonance candidates. Widget-free: the tool window shows what it returns.
#include <QString>
#include <QStringList>

#include "frequency/core/FranaFns.h"
#include "frequency/lib/DatAnlyFft.h"

namespace tavi {

// Window types (TypeWinFnc).
enum : int32_t { kWinRect = 0, kWinHanning = 1, kWinHamming = 2, kWinBlackman = 3 };

// Clears the whole record.
void ClearDatAnlyFft(SDatAnlyFft* d);

// Raw samples the target needs: N × (cut+1) − cut.
int64_t QntSmplNeeded(int32_t n, int32_t cut);

// Cuts the target from StartTimeFft on (every (cut+1)-th sample), then
// computes the offset, removes it and applies the window. A sample index
// outside the samples held reads as 0.
void ExtractDatTrgtFft(SDatAnlyFft* d);
// OfstDatTrgtFft: the mean of the target's central half, rounded to
// DecimalDat decimals through text.
void CalcOfstDatTrgtFft(SDatAnlyFft* d);
// DatTrgtFftAdj = DatTrgtFftRaw − offset, then the window.
void SubOfstDatTrgtFft(SDatAnlyFft* d);
// DatTrgtFftWin = DatTrgtFftAdj with the window of TypeWinFnc; a type
// outside 0..3 gives all zeros.
void ApplyWinFnc_Frana(SDatAnlyFft* d);

// Up to five candidate bins into IdxPeakRsltFft (largest first, -1 none):
// local maxima of at least 0.2 from 0.5 Hz up to 30 Hz, none within the
// suppression width of a larger one.
void SrchFrqPeakRsltFft(SDatAnlyFft* d);
// FrqRsltFft[k] = k × (1/T rounded to 5 decimals through text).
void SetFrqRsltFft(SDatAnlyFft* d);

// What the tool window shows of a spectrum.
struct SRsltFft {
  QStringList peaks;  // candidate frequencies (5 decimals), largest first
  QString textPeak;   // the chosen peak text (empty: none)
  QString maxVal;     // the spectrum maximum (3 decimals)
  QString frqRsl;     // the resolution 1/T (5 decimals)
};

// The peak combo's items from IdxPeakRsltFft.
QStringList PeakTexts(const SDatAnlyFft& d);

// The analysis run over the windowed target: work tables, transform,
// magnitudes of bins 0..N/2 (zero above), frequency axis, normalisation,
// peak search; the first candidate becomes the chosen peak. Sets
// RngDatRsltFft and FftDone. -1 (record unchanged) when the table is not
// complete or N is not a power of two from 128 to 16,384.
int ExecAnlyFft(SDatAnlyFft* d, const FranaFnTbl& fns, SRsltFft* out);

}  // namespace tavi
