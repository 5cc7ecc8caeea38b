// libFrana.so: the frequency tool's analysis library, the project's own
// stand-in for the maker's. Only the six entry points below are exported
// (frana.map). Every entry point checks what it is given before it writes
// anything: a bad N or record leaves every buffer as it was.
#include <cmath>
#include <cstring>
#include <iterator>

#include "frequency/lib/DatAnlyFft.h"
#include "frequency/lib/FftCore.h"

#define FRANA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace tavi;

constexpr uint32_t kVersion = 0x01000000u;  // 1.0.0.0

// Quarter cosines of N = 16,384 and the permutation must fit the tables.
static_assert((kQntFftMax / 4 + 1) * sizeof(double) <= size_t(kSizTblFft1));
static_assert(kQntFftMax * sizeof(uint16_t) == size_t(kSizTblFft2));

const char16_t* const kMsgErr[] = {
    u"No error (Frana 1.0: the project's own analysis library, a stand-in for the maker's).",
    u"The number of points is not a power of two from 128 to 16384; nothing was written.",
    u"The work tables were not made for this number of points; nothing was written.",
    u"The analysis record is missing, or its analysis time or number of points cannot be used; nothing was "
    u"written.",
};

}  // namespace

FRANA_EXPORT uint32_t GetVerDll_Frana() { return kVersion; }

FRANA_EXPORT int32_t GenerateFftTable_Frana(void* tbl1, void* tbl2, int32_t n) {
  if (!IsValidQntFft(n) || !tbl1 || !tbl2) return kFranaErrQnt;
  fft::MakeCosTable(static_cast<double*>(tbl1), n);
  fft::MakeRevTable(static_cast<uint16_t*>(tbl2), n);
  return kFranaOk;
}

FRANA_EXPORT int32_t ExctFftOprt_Frana(double* re, double* im, const void* tbl1, const void* tbl2, const double* in,
                                       int32_t n) {
  if (!IsValidQntFft(n) || !re || !im || !tbl1 || !tbl2 || !in) return kFranaErrQnt;
  const auto* cosq = static_cast<const double*>(tbl1);
  const auto* rev = static_cast<const uint16_t*>(tbl2);
  if (!fft::TablesMatch(cosq, rev, n)) return kFranaErrTable;
  fft::RealFft(in, n, cosq, rev, re, im);
  return kFranaOk;
}

FRANA_EXPORT int32_t CalcFftResultFreq_Frana(SDatAnlyFft* d) {
  if (!d) return kFranaErrRecord;
  const double t = d->TrgtTimeFft;
  if (!(t > 0) || !std::isfinite(t)) return kFranaErrRecord;
  for (int k = 0; k < kQntFftMax; ++k) d->FrqRsltFft[k] = k / t;
  return kFranaOk;
}

// Divides bins 0..N/2 by their largest value and reports it. An all-zero
// spectrum stays zero and reports 1.
FRANA_EXPORT int32_t NormalizeDatRsltFft_Frana(SDatAnlyFft* d) {
  if (!d || !IsValidQntFft(d->QntDatUse)) return kFranaErrRecord;
  const int bins = d->QntDatUse / 2 + 1;
  double max = 0.0;
  for (int k = 0; k < bins; ++k)
    if (d->DatRsltFft[k] > max) max = d->DatRsltFft[k];
  if (max > 0.0 && std::isfinite(max)) {
    for (int k = 0; k < bins; ++k) d->DatRsltFft[k] /= max;
    d->MaxValRsltFft = max;
  } else {
    d->MaxValRsltFft = 1.0;
  }
  return kFranaOk;
}

FRANA_EXPORT int32_t GetMsgErr_Frana(int32_t code, char16_t* buf, int32_t len) {
  if (code < 0 || code >= int32_t(std::size(kMsgErr)) || !buf || len < 1) return -1;
  const char16_t* text = kMsgErr[code];
  int32_t n = 0;
  while (text[n]) ++n;
  const int32_t copy = n < len - 1 ? n : len - 1;
  std::memcpy(buf, text, size_t(copy) * sizeof(char16_t));
  buf[copy] = 0;
  return n;
}
