#pragma once
// The first resonance candidate of a recording, as the frequency tool's
// analysis finds it: N 16,384 samples from the start, 1 ms apart, Hanning
// window, no thinning.
#include <gtest/gtest.h>

#include <vector>

#include "frequency/core/AnlyFft.h"
#include "frequency/core/FranaNum.h"
#include "tests/frequency/FranaLib.h"

namespace tavi::test {

constexpr int kPlantN = 16384;
constexpr double kPlantBin = 1000.0 / kPlantN;  // Hz

inline double FirstCandidate(const std::vector<double>& samples) {
  auto d = std::make_unique<SDatAnlyFft>();
  ClearDatAnlyFft(d.get());
  d->QntDatUse = kPlantN;
  d->QntDatCut = 0;
  d->TypeWinFnc = 1;
  d->CycleSmpl = 0.001;
  d->DecimalCycle = 3;
  d->DecimalDat = 5;
  d->QntDatSmpl = int32_t(std::min<size_t>(samples.size(), kQntDatSmplMax));
  for (int i = 0; i < d->QntDatSmpl; ++i) d->DatSmpl[i] = samples[size_t(i)];
  d->StartTimeFft = 0;
  d->TrgtTimeFft = kPlantN * d->CycleSmpl;
  ExtractDatTrgtFft(d.get());
  SRsltFft r;
  EXPECT_EQ(ExecAnlyFft(d.get(), BuiltFrana(), &r), 0);
  double hz = -1;
  if (!r.peaks.isEmpty()) TextToDbl_Frana(r.peaks[0], &hz);
  return hz;
}

}  // namespace tavi::test
