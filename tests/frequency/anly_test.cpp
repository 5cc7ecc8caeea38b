// The spectrum pipeline: target, offset, window, the run through the built
// library, the peak search and the number texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "FranaLib.h"
#include "frequency/core/AnlyFft.h"
#include "frequency/core/FranaNum.h"

namespace tavi {
namespace {

using test::BuiltFrana;

// Builds a cleared record whose target time matches n and cut. With cut skipped samples between
// two used ones, n × (cut + 1) − cut are needed: 128 with cut 2 gives 382 samples, 0.382 s at 1
// ms.
std::unique_ptr<SDatAnlyFft> NewRecord(int n, double dt, int cut = 0) {
  auto d = std::make_unique<SDatAnlyFft>();
  ClearDatAnlyFft(d.get());
  d->QntDatUse = n;
  d->QntDatCut = cut;
  d->CycleSmpl = dt;
  d->TrgtTimeFft = double(QntSmplNeeded(n, cut)) * dt;
  d->DecimalDat = 5;
  // Declares the whole buffer as measured, even where a test fills only its start.
  d->QntDatSmpl = kQntDatSmplMax;
  return d;
}

// Negative slots are unused. The order is kept, so comparisons also check the ranking of the
// candidates.
std::vector<int> Peaks(const SDatAnlyFft& d) {
  std::vector<int> v;
  for (int32_t b : d.IdxPeakRsltFft)
    if (b >= 0) v.push_back(b);
  return v;
}

TEST(AnlyFft, CutOffsetAndBounds) {
  auto d = NewRecord(128, 0.001, 2);
  // Each sample holds its own index, so a raw entry tells which sample was taken: 0.010 s starts
  // at sample 10, and cut 2 takes every third.
  for (int k = 0; k < kQntDatSmplMax; ++k) d->DatSmpl[k] = k;
  d->StartTimeFft = 0.010;
  d->TypeWinFnc = kWinRect;
  ExtractDatTrgtFft(d.get());
  EXPECT_EQ(d->DatTrgtFftRaw[0], 10);
  EXPECT_EQ(d->DatTrgtFftRaw[127], 10 + 3 * 127);
  // Mean of entries 32..95: 10 + 3 × 63.5.
  EXPECT_EQ(d->OfstDatTrgtFft, 200.5);
  EXPECT_EQ(d->DatTrgtFftAdj[0], 10 - 200.5);
  EXPECT_EQ(d->DatTrgtFftWin[5], d->DatTrgtFftAdj[5]);
  EXPECT_EQ(d->DatTrgtFftRaw[128], 0);

  // The offset is rounded to DecimalDat decimals as fixed-point text rounds.
  struct {
    double level;
    int decimals;
    double offset;
  } const rounding[] = {{0.125, 2, 0.12}, {0.126, 2, 0.13}, {-0.0004, 3, -0.0}, {1.5, 0, 2.0}};
  // 0.125 and 1.5 are exact in binary and so true ties; both go to the even digit, 0.12 and 2.
  for (const auto& r : rounding) {
    auto e = NewRecord(128, 0.001);
    std::fill(e->DatSmpl, e->DatSmpl + 128, r.level);
    e->DecimalDat = r.decimals;
    ExtractDatTrgtFft(e.get());
    EXPECT_NEAR(e->OfstDatTrgtFft, r.offset, 1e-12) << r.level << "/" << r.decimals;
  }

  // A start outside the samples never reads outside them: those entries are 0.
  for (double start : {29.990, -0.005, 1e12}) {
    auto e = NewRecord(128, 0.001);
    std::fill(std::begin(e->DatSmpl), std::end(e->DatSmpl), 1.0);
    e->StartTimeFft = start;
    ExtractDatTrgtFft(e.get());
    int ones = 0;
    // The buffer ends at 30,000: a start at sample 29,990 leaves 10 entries, one at -5 loses the
    // first five and leaves 123. 1e12 s would be sample 1e15, more than a 32-bit index holds.
    for (int i = 0; i < 128; ++i) ones += e->DatTrgtFftRaw[i] == 1.0;
    EXPECT_EQ(ones, start == 29.990 ? 10 : start < 0 ? 123 : 0) << start;
  }
}

TEST(AnlyFft, WindowEnds) {
  struct {
    int32_t type;
    double first, middle, last;
  } const cases[] = {
      {kWinRect, 1.0, 1.0, 1.0},
      {kWinHanning, 0.0, 1.0, 0.0},
      {kWinHamming, 0.08, 1.0, 0.08},
      {kWinBlackman, 0.0, 1.0, 0.0},
      {7, 0.0, 0.0, 0.0},
      {-1, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    auto d = NewRecord(128, 0.001);
    // Filled by hand, so the window shape itself is what comes out, with no offset involved.
    std::fill(d->DatTrgtFftAdj, d->DatTrgtFftAdj + 128, 1.0);
    d->TypeWinFnc = c.type;
    ApplyWinFnc_Frana(d.get());
    EXPECT_NEAR(d->DatTrgtFftWin[0], c.first, 1e-15) << c.type;
    EXPECT_NEAR(d->DatTrgtFftWin[127], c.last, 1e-15) << c.type;
    // The peak of the symmetric window lies between the two middle samples.
    EXPECT_NEAR(d->DatTrgtFftWin[63], c.middle, 1e-3) << c.type;
    EXPECT_NEAR(d->DatTrgtFftWin[63], d->DatTrgtFftWin[64], 1e-12) << c.type;
  }
}

// The search over spectra built by hand: N, sampling period, the non-zero
// bins, the candidates expected.
TEST(AnlyFft, PeakSearchEdges) {
  struct Case {
    const char* what;
    int n;
    std::vector<std::pair<int, double>> bins;
    std::vector<int> peaks;
  } const cases[] = {
      // Δf 7.8125 Hz: lo 1, w 0, end bin 4: only bins 1..3.
      {"N 128", 128, {{1, 0.3}, {3, 0.5}, {5, 1.0}}, {3, 1}},
      // Δf ≈ 0.061 Hz: lo 9, w 8 bins.
      {"8 bins apart", 16384, {{100, 1.0}, {108, 0.8}}, {100}},
      {"9 bins apart", 16384, {{100, 1.0}, {109, 0.8}}, {100, 109}},
      {"equal heights", 16384, {{200, 0.7}, {50, 0.7}}, {50, 200}},
      {"flat top", 16384, {{300, 0.9}, {301, 0.9}}, {300}},
      {"below 0.2", 16384, {{300, 0.19}, {400, 0.1999}}, {}},
      // Bins 9 (0.55 Hz) to 491 (29.97 Hz) are examined.
      {"0.5 to 30 Hz", 16384, {{7, 1.0}, {9, 0.5}, {491, 0.4}, {493, 1.0}}, {9, 491}},
      {"five largest", 16384,
       {{20, 0.3}, {40, 0.9}, {60, 0.4}, {80, 0.8}, {100, 0.5}, {120, 0.7}, {140, 0.6}},
       {40, 80, 120, 140, 100}},
  };
  // Candidates come out by height, and the lower bin wins a tie. Of two peaks too close together
  // only the higher stays. In the last case seven peaks qualify and the two lowest, bins 20 and
  // 60, drop out.
  for (const Case& c : cases) {
    auto d = NewRecord(c.n, 0.001);
    // The search needs the frequency axis as well as the heights: with T = 16.384 s, bin 491 is
    // 29.97 Hz and bin 493 is 30.09 Hz, just past the limit.
    for (int k = 0; k < kQntFftMax; ++k) d->FrqRsltFft[k] = k / d->TrgtTimeFft;
    for (auto [bin, v] : c.bins) d->DatRsltFft[bin] = v;
    SrchFrqPeakRsltFft(d.get());
    EXPECT_EQ(Peaks(*d), c.peaks) << c.what;
  }
  // No resolution: no candidates.
  auto d = NewRecord(128, 0.001);
  // The frequency axis stays as NewRecord left it, so even a bin of height 1 gives no candidate.
  d->DatRsltFft[2] = 1;
  SrchFrqPeakRsltFft(d.get());
  EXPECT_TRUE(Peaks(*d).empty());
}

// Sine waves on a constant level of 5, which the offset step has to remove. The step of 0.001 must
// match the period given to NewRecord.
std::unique_ptr<SDatAnlyFft> Sines(int n, std::vector<std::pair<double, double>> hzAmp, int32_t window) {
  auto d = NewRecord(n, 0.001);
  for (int k = 0; k < kQntDatSmplMax; ++k) {
    double v = 5.0;
    for (auto [hz, amp] : hzAmp) v += amp * std::sin(2 * M_PI * hz * k * 0.001);
    d->DatSmpl[k] = v;
  }
  // The window type has to be set before extraction, because ExtractDatTrgtFft also fills the
  // windowed data.
  d->TypeWinFnc = window;
  ExtractDatTrgtFft(d.get());
  return d;
}

TEST(AnlyFft, RunFindsBothResonances) {
  for (int n : {4096, 16384}) {
    auto d = Sines(n, {{3.0, 1.0}, {12.5, 0.6}}, kWinHanning);
    SRsltFft r;
    ASSERT_EQ(ExecAnlyFft(d.get(), BuiltFrana(), &r), 0);
    // One bin is the tolerance: about 0.244 Hz for 4,096 samples and 0.061 Hz for 16,384. The 3 Hz
    // wave comes first because it is the stronger.
    const double df = 1.0 / d->TrgtTimeFft;
    ASSERT_GE(r.peaks.size(), 2) << n;
    EXPECT_NEAR(r.peaks[0].toDouble(), 3.0, df) << n;
    EXPECT_NEAR(r.peaks[1].toDouble(), 12.5, df) << n;
    EXPECT_EQ(r.textPeak, r.peaks[0]);
    EXPECT_NEAR(d->FrqPeakRsltFft, r.peaks[0].toDouble(), 1e-12);
    EXPECT_EQ(d->ValidFrqPeak, 1);
    EXPECT_EQ(d->FftDone, 1);
    EXPECT_EQ(r.frqRsl, FrmtDbl5(df));
    EXPECT_EQ(r.maxVal, FrmtDbl(d->MaxValRsltFft, 3));
    const double rng[4] = {0, 30, 0, 1.1};
    EXPECT_TRUE(std::equal(rng, rng + 4, d->RngDatRsltFft));
    for (int k = n / 2 + 1; k < kQntFftMax; ++k) ASSERT_EQ(d->DatRsltFft[k], 0.0) << k;
  }
}

TEST(AnlyFft, RunEdges) {
  // Only a 40 Hz component: nothing of 0.2 between 0.5 and 30 Hz.
  {
    auto d = Sines(1024, {{40.0, 1.0}}, kWinRect);
    // Left-over results of an earlier run, which a run without candidates must clear.
    d->ValidFrqPeak = 1;
    d->FrqPeakRsltFft = 7;
    SRsltFft r;
    ASSERT_EQ(ExecAnlyFft(d.get(), BuiltFrana(), &r), 0);
    EXPECT_TRUE(r.peaks.isEmpty());
    EXPECT_TRUE(r.textPeak.isEmpty());
    EXPECT_EQ(d->ValidFrqPeak, 0);
    EXPECT_EQ(d->FrqPeakRsltFft, 0.0);
  }
  // A window type outside 0..3: zero input, zero spectrum, maximum 1.
  {
    auto d = Sines(1024, {{3.0, 1.0}}, 7);
    SRsltFft r;
    ASSERT_EQ(ExecAnlyFft(d.get(), BuiltFrana(), &r), 0);
    for (double v : d->DatRsltFft) ASSERT_EQ(v, 0.0);
    EXPECT_EQ(d->MaxValRsltFft, 1.0);
    EXPECT_EQ(r.maxVal, "1.000");
    EXPECT_TRUE(r.peaks.isEmpty());
  }
  // A smaller N after a larger one: nothing of the old spectrum stays above N/2.
  {
    auto d = Sines(16384, {{3.0, 1.0}, {20.0, 1.0}}, kWinRect);
    ASSERT_EQ(ExecAnlyFft(d.get(), BuiltFrana(), nullptr), 0);
    // N and the target time change together, 128 × 0.001 s, and the data is extracted again before
    // the second run. Bins 0..64 belong to the new spectrum.
    d->QntDatUse = 128;
    d->TrgtTimeFft = 0.128;
    ExtractDatTrgtFft(d.get());
    ASSERT_EQ(ExecAnlyFft(d.get(), BuiltFrana(), nullptr), 0);
    for (int k = 65; k < kQntFftMax; ++k) ASSERT_EQ(d->DatRsltFft[k], 0.0) << k;
    for (int k = 128; k < kQntFftMax; ++k) ASSERT_EQ(d->DatTrgtFftWin[k], 0.0) << k;
  }
  // Without a complete library table or with an unusable N nothing runs.
  {
    auto d = Sines(1024, {{3.0, 1.0}}, kWinRect);
    FranaFnTbl partial = BuiltFrana();
    // One missing entry is enough to refuse the whole table.
    partial.GetMsgErr = nullptr;
    EXPECT_EQ(ExecAnlyFft(d.get(), partial, nullptr), -1);
    // 1000 is no power of two.
    d->QntDatUse = 1000;
    EXPECT_EQ(ExecAnlyFft(d.get(), BuiltFrana(), nullptr), -1);
    EXPECT_EQ(d->FftDone, 0);
  }
}

// The bin width is rounded to five decimals before it is multiplied, so the axis drifts from k/T:
// bin 16383 is at about 1000.02 Hz instead of 999.94.
TEST(AnlyFft, FrequencyAxisThroughText) {
  auto d = NewRecord(16384, 0.001);  // 1/T = 0.06103515625 → 0.06104
  SetFrqRsltFft(d.get());
  double df = 0;
  ASSERT_EQ(TextToDbl_Frana(u"0.06104", &df), 0);
  EXPECT_EQ(d->FrqRsltFft[1], df);
  EXPECT_EQ(d->FrqRsltFft[16383], 16383 * df);
}

TEST(FranaNum, Texts) {
  struct {
    double value;
    int decimals;
    const char* text;
  } const frmt[] = {
      {-0.0004, 3, "0.000"}, {0.0006, 3, "0.000"}, {0.0015, 3, "0.002"}, {-0.0015, 3, "-0.002"},
      {-0.0, 2, "0.00"},     {1.5, 0, "2"},         {123.456789, 5, "123.45679"}, {0.12345678, 8, "0.12345678"},
  };
  // No zero carries a minus sign. 0.0006 gives "0.000" although 0.0015 rounds up to "0.002", so
  // these texts differ from plain fixed-point output.
  for (const auto& f : frmt) EXPECT_EQ(FrmtDbl(f.value, f.decimals), f.text) << f.value;
  EXPECT_EQ(FrmtDbl5(1.0 / 3), "0.33333");

  struct {
    double value;
    int decimals;
  } const dec[] = {{0.001, 3}, {0.0005, 4}, {0.1, 1}, {1.0, 0}, {0.00012345, 8}, {0.000000001, 0}, {0.0, 0}};
  // The count stops at eight decimals: 0.00012345 gives 8, while 0.000000001 would need nine and
  // gives 0.
  for (const auto& q : dec) EXPECT_EQ(GetQntDecimal(q.value), q.decimals) << q.value;

  struct {
    const char* text;
    int rc;
    double value;
  } const parse[] = {{"", 0, 0}, {"  ", 0, 0}, {"1.5", 0, 1.5}, {"-2", 0, -2}, {"1e3", -1, 0}, {"x", -1, 0}};
  for (const auto& p : parse) {
    // 99 shows that blank text really stores 0. Exponent notation is refused.
    double v = 99;
    EXPECT_EQ(TextToDbl_Frana(QString::fromLatin1(p.text), &v), p.rc) << p.text;
    if (p.rc == 0) {
      EXPECT_EQ(v, p.value) << p.text;
    }
  }
  EXPECT_EQ(FrmtG(0.5), "0.5");
  EXPECT_EQ(FrmtG(16384.0), "16384");
  // Six significant digits, then exponent form.
  EXPECT_EQ(FrmtG(1234567.0), "1.23457e+06");
}

}  // namespace
}  // namespace tavi
