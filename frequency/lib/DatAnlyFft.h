#pragma once
// The frequency tool's analysis record and the entry points of its analysis
// library. The library receives the record's address, so the layout below is
// a binary interface shared by the program and the library: little-endian,
// IEEE 754 doubles, every field at a fixed byte offset.
#include <cstddef>
#include <cstdint>

namespace tavi {

inline constexpr int kQntDatSmplMax = 30000;  // raw samples a record holds
inline constexpr int kQntFftMax = 16384;      // largest transform (N)
inline constexpr int kQntFftMin = 128;        // smallest transform
inline constexpr int kSizTblFft1 = 104000;    // bytes of the first work table
inline constexpr int kSizTblFft2 = 32768;     // bytes of the second work table
inline constexpr int kQntPeakFft = 5;         // resonance candidates kept

// N is a power of two from 128 to 16,384.
constexpr bool IsValidQntFft(int32_t n) { return n >= kQntFftMin && n <= kQntFftMax && (n & (n - 1)) == 0; }

struct SDatAnlyFft {
  int32_t MaskAxis;       // 1 << source axis
  int32_t QntDatSmpl;     // raw samples held in DatSmpl
  int32_t QntDatUse;      // N, samples transformed
  int32_t QntDatCut;      // thinning: every (cut+1)-th raw sample is used
  double CycleSmpl;       // sampling period, s
  double StartTimeFft;    // analysis start, s
  double TrgtTimeFft;     // analysis time T, s (1/T is the resolution)
  double RngDatSmpl[4];   // X min, X max, Y min, Y max of the measured-data chart
  double RngDatTrgtFft[4];
  double OfstDatTrgtFft;  // offset removed from the analysis target
  double RngDatRsltFft[4];
  double DatSmpl[kQntDatSmplMax];
  double DatTrgtFftRaw[kQntFftMax];  // target as cut from DatSmpl
  double DatTrgtFftAdj[kQntFftMax];  // minus the offset
  double DatTrgtFftWin[kQntFftMax];  // windowed: the transform's input
  double DatRsltFft[kQntFftMax];     // normalised magnitude per bin
  double FrqRsltFft[kQntFftMax];     // frequency of each bin, Hz
  double MaxValRsltFft;
  double FrqPeakRsltFft;             // chosen peak frequency, Hz
  uint8_t TblFft1[kSizTblFft1];
  double ReRsltFft[kQntFftMax];
  double ImRsltFft[kQntFftMax];
  uint8_t TblFft2[kSizTblFft2];
  int32_t IdxPeakRsltFft[kQntPeakFft];  // candidate bins, largest first; -1 none
  int32_t TypeWinFnc;                   // 0 rectangular, 1 Hanning, 2 Hamming, 3 Blackman
  int32_t DecimalCycle;                 // decimals of times
  int32_t DecimalDat;                   // decimals of sample values
  uint8_t ValidFrqPeak;                 // FrqPeakRsltFft holds a committed peak
  uint8_t Online;                       // measured samples are present
  uint8_t FftDone;                      // the spectrum fields hold a spectrum
  uint8_t Reserved[5];
};

static_assert(sizeof(SDatAnlyFft) == 1294472);
static_assert(offsetof(SDatAnlyFft, MaskAxis) == 0);
static_assert(offsetof(SDatAnlyFft, QntDatSmpl) == 4);
static_assert(offsetof(SDatAnlyFft, QntDatUse) == 8);
static_assert(offsetof(SDatAnlyFft, QntDatCut) == 12);
static_assert(offsetof(SDatAnlyFft, CycleSmpl) == 16);
static_assert(offsetof(SDatAnlyFft, StartTimeFft) == 24);
static_assert(offsetof(SDatAnlyFft, TrgtTimeFft) == 32);
static_assert(offsetof(SDatAnlyFft, RngDatSmpl) == 40);
static_assert(offsetof(SDatAnlyFft, RngDatTrgtFft) == 72);
static_assert(offsetof(SDatAnlyFft, OfstDatTrgtFft) == 104);
static_assert(offsetof(SDatAnlyFft, RngDatRsltFft) == 112);
static_assert(offsetof(SDatAnlyFft, DatSmpl) == 144);
static_assert(offsetof(SDatAnlyFft, DatTrgtFftRaw) == 240144);
static_assert(offsetof(SDatAnlyFft, DatTrgtFftAdj) == 371216);
static_assert(offsetof(SDatAnlyFft, DatTrgtFftWin) == 502288);
static_assert(offsetof(SDatAnlyFft, DatRsltFft) == 633360);
static_assert(offsetof(SDatAnlyFft, FrqRsltFft) == 764432);
static_assert(offsetof(SDatAnlyFft, MaxValRsltFft) == 895504);
static_assert(offsetof(SDatAnlyFft, FrqPeakRsltFft) == 895512);
static_assert(offsetof(SDatAnlyFft, TblFft1) == 895520);
static_assert(offsetof(SDatAnlyFft, ReRsltFft) == 999520);
static_assert(offsetof(SDatAnlyFft, ImRsltFft) == 1130592);
static_assert(offsetof(SDatAnlyFft, TblFft2) == 1261664);
static_assert(offsetof(SDatAnlyFft, IdxPeakRsltFft) == 1294432);
static_assert(offsetof(SDatAnlyFft, TypeWinFnc) == 1294452);
static_assert(offsetof(SDatAnlyFft, DecimalCycle) == 1294456);
static_assert(offsetof(SDatAnlyFft, DecimalDat) == 1294460);
static_assert(offsetof(SDatAnlyFft, ValidFrqPeak) == 1294464);
static_assert(offsetof(SDatAnlyFft, Online) == 1294465);
static_assert(offsetof(SDatAnlyFft, FftDone) == 1294466);
static_assert(offsetof(SDatAnlyFft, Reserved) == 1294467);

// The library's entry points, resolved by name from libFrana.so. Only the
// version's result is looked at by the program; the others report 0, or
// an error code whose text GetMsgErr_Frana gives.
extern "C" {
using GetVerDllFranaFn = uint32_t (*)();
using GenerateFftTableFranaFn = int32_t (*)(void* tbl1, void* tbl2, int32_t n);
using ExctFftOprtFranaFn = int32_t (*)(double* re, double* im, const void* tbl1, const void* tbl2,
                                       const double* in, int32_t n);
using CalcFftResultFreqFranaFn = int32_t (*)(SDatAnlyFft* d);
using NormalizeDatRsltFftFranaFn = int32_t (*)(SDatAnlyFft* d);
// Copies the text of an error code into buf (at most len units with the
// terminating NUL); returns the text's length, or -1 for an unknown code,
// a null buffer or a length below 1.
using GetMsgErrFranaFn = int32_t (*)(int32_t code, char16_t* buf, int32_t len);
}

// The entry points, in the order they are resolved; all six must exist.
inline constexpr const char* kFranaExportNames[] = {
    "GetVerDll_Frana",         "GenerateFftTable_Frana",    "ExctFftOprt_Frana",
    "CalcFftResultFreq_Frana", "NormalizeDatRsltFft_Frana", "GetMsgErr_Frana",
};

// Error codes of the library.
inline constexpr int32_t kFranaOk = 0;
inline constexpr int32_t kFranaErrQnt = 1;     // N is not a power of two from 128 to 16,384
inline constexpr int32_t kFranaErrTable = 2;   // the work tables are not those of N
inline constexpr int32_t kFranaErrRecord = 3;  // no record, or its time or N unusable

}  // namespace tavi
