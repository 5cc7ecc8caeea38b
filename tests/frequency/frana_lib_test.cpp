// The analysis library through its exported entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "FranaLib.h"
#include "frequency/core/AnlyFft.h"

namespace tavi {
namespace {

using test::BuiltFrana;

// Deterministic samples in -1..1.
std::vector<double> Noise(int n, uint32_t seed) {
  std::vector<double> x(n);
  for (double& v : x) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so a seed gives the same sequence on
    // every platform.
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits give 0 to 2^24 − 1, which scales to -1 up to just below 1 and is exact in
    // a double.
    v = (seed >> 8) / double(1 << 24) * 2 - 1;
  }
  return x;
}

struct Spectrum {
  // Full length whatever the N, and zeroed, so that a write beyond entry N − 1 shows up.
  std::vector<double> re = std::vector<double>(kQntFftMax, 0.0), im = std::vector<double>(kQntFftMax, 0.0);
};

// Makes the tables for n and runs the transform with them. x may hold at most kQntFftMax values,
// as the copy into the zero-filled input does not check. The checks are EXPECT because ASSERT
// needs a function returning void.
Spectrum Transform(const std::vector<double>& x, int n) {
  const FranaFnTbl& f = BuiltFrana();
  std::vector<uint8_t> t1(kSizTblFft1, 0), t2(kSizTblFft2, 0);
  std::vector<double> in(kQntFftMax, 0.0);
  std::copy(x.begin(), x.end(), in.begin());
  Spectrum s;
  EXPECT_EQ(f.GenerateFftTable(t1.data(), t2.data(), n), kFranaOk);
  EXPECT_EQ(f.ExctFftOprt(s.re.data(), s.im.data(), t1.data(), t2.data(), in.data(), n), kFranaOk);
  return s;
}

TEST(FranaLib, VersionAndTexts) {
  const FranaFnTbl& f = BuiltFrana();
  // The calls below go through the table's function pointers, so an incomplete table has to end
  // the test here.
  ASSERT_TRUE(f.Complete());
  EXPECT_EQ(f.GetVerDll(), 0x01000000u);
  char16_t buf[200];
  const int32_t len = f.GetMsgErr(kFranaOk, buf, 200);
  ASSERT_GT(len, 0);
  EXPECT_TRUE(QString::fromUtf16(buf).contains(QStringLiteral("stand-in")));
  // A short buffer gets the beginning, NUL-terminated; the full length is returned.
  const int32_t full = f.GetMsgErr(kFranaErrQnt, buf, 200);
  // The size counts the terminating NUL: six units hold five characters. The returned full length
  // lets a caller see that the text was cut.
  char16_t small[6];
  EXPECT_EQ(f.GetMsgErr(kFranaErrQnt, small, 6), full);
  EXPECT_EQ(QString::fromUtf16(small), QString::fromUtf16(buf).left(5));
  for (int32_t code : {-1, 4, 1000}) EXPECT_EQ(f.GetMsgErr(code, buf, 200), -1) << code;
  EXPECT_EQ(f.GetMsgErr(kFranaOk, nullptr, 10), -1);
  EXPECT_EQ(f.GetMsgErr(kFranaOk, buf, 0), -1);
}

// Every N against a direct DFT in long double.
TEST(FranaLib, TransformMatchesDirectSum) {
  // Doubling keeps n a power of two, which the index mask in the sum below depends on.
  for (int n = kQntFftMin; n <= kQntFftMax; n *= 2) {
    const std::vector<double> x = Noise(n, uint32_t(n));
    const Spectrum s = Transform(x, n);
    std::vector<long double> c(n), sn(n);
    for (int k = 0; k < n; ++k) {
      // One full turn in n steps. The factor for sample i in bin k is entry i × k modulo n.
      const long double a = 2.0L * 3.14159265358979323846264338327950288L * k / n;
      c[k] = cosl(a);
      sn[k] = sinl(a);
    }
    double sumAbs = 0;
    for (double v : x) sumAbs += std::abs(v);
    double worst = 0;
    // The sum reads plain arrays: the test code is built without
    // optimisation, where each vector index is a call (N^2 of them).
    const double* xs = x.data();
    const long double* cs = c.data();
    const long double* ss = sn.data();
    for (int k = 0; k < n; ++k) {
      long double re = 0, im = 0;
      // idx follows i × k modulo n by addition, and the mask replaces the remainder. With n = 128
      // and k = 100 it runs 0, 100, then 200 & 127 = 72.
      for (int i = 0, idx = 0; i < n; ++i, idx = (idx + k) & (n - 1)) {
        re += xs[i] * cs[idx];
        im -= xs[i] * ss[idx];
      }
      // The distance between the two complex values, so an error in sign or phase counts as well
      // as one in size.
      worst = std::max(worst, double(std::hypot(s.re[k] - double(re), s.im[k] - double(im))));
    }
    // No bin can be larger than the sum of the absolute samples, so the tolerance grows with that
    // bound.
    EXPECT_LE(worst, 1e-9 * sumAbs) << "N " << n;
    // Entries beyond N are left alone.
    if (n < kQntFftMax) {
      EXPECT_TRUE(s.re[n] == 0.0 && s.im[n] == 0.0) << n;
    }
  }
}

TEST(FranaLib, BinCentredSineAndParseval) {
  // The bins include the outermost usable ones, 1 and N/2 − 1. A sine of amplitude 1 splits evenly
  // between its bin and the mirror bin N − bin, N/2 in each: for N 128 and bin 1 that is 64 in
  // bins 1 and 127.
  struct {
    int n, bin;
  } const cases[] = {{128, 1}, {128, 63}, {1024, 100}, {16384, 201}, {16384, 8191}};
  for (const auto& c : cases) {
    std::vector<double> x(c.n);
    for (int i = 0; i < c.n; ++i) x[i] = std::sin(2 * M_PI * c.bin * i / c.n);
    const Spectrum s = Transform(x, c.n);
    const double half = c.n / 2.0;
    EXPECT_NEAR(std::hypot(s.re[c.bin], s.im[c.bin]), half, 1e-9 * c.n) << c.n << "/" << c.bin;
    EXPECT_NEAR(std::hypot(s.re[c.n - c.bin], s.im[c.n - c.bin]), half, 1e-9 * c.n);
    for (int k = 0; k < c.n; ++k) {
      if (k != c.bin && k != c.n - c.bin) {
        ASSERT_LT(std::hypot(s.re[k], s.im[k]), 1e-8 * c.n) << k;
      }
    }
  }
  for (int n : {128, 2048, 16384}) {
    const std::vector<double> x = Noise(n, 7);
    const Spectrum s = Transform(x, n);
    double e1 = 0, e2 = 0;
    for (int i = 0; i < n; ++i) {
      e1 += x[i] * x[i];
      e2 += s.re[i] * s.re[i] + s.im[i] * s.im[i];
    }
    // The transform is not scaled, so the energy of the bins is N times that of the samples.
    EXPECT_NEAR(e2 / n, e1, 1e-10 * e1) << n;
  }
}

// Buffers with guard bytes on both sides; a refused call writes nothing at
// all, an accepted one nothing outside the buffers.
constexpr size_t kGuard = 4096;
// Not zero, so that clearing a buffer is noticed too.
constexpr uint8_t kFill = 0xA5;

TEST(FranaLib, WritesStayInsideTheBuffers) {
  struct Guarded {
    std::vector<uint8_t> bytes;
    explicit Guarded(size_t size) : bytes(size + 2 * kGuard, kFill) {}
    // kGuard has to stay a multiple of 8, because the tests also use this address as an array of
    // doubles.
    void* p() { return bytes.data() + kGuard; }
    bool GuardsIntact() const {
      for (size_t i = 0; i < kGuard; ++i)
        if (bytes[i] != kFill || bytes[bytes.size() - 1 - i] != kFill) return false;
      return true;
    }
    bool Untouched() const {
      for (uint8_t b : bytes)
        if (b != kFill) return false;
      return true;
    }
  };
  const FranaFnTbl& f = BuiltFrana();
  const std::vector<double> src = Noise(kQntFftMax, 3);
  // Values that are not powers of two, and powers of two on either side of the allowed range.
  for (int32_t n : {100, 32768, 0, -128, 129, 65536, 8}) {
    Guarded t1(kSizTblFft1), t2(kSizTblFft2), re(kQntFftMax * 8), im(kQntFftMax * 8);
    EXPECT_EQ(f.GenerateFftTable(t1.p(), t2.p(), n), kFranaErrQnt) << n;
    // The tables hold only fill bytes here, yet the answer is kFranaErrQnt: N is checked before
    // the tables.
    EXPECT_EQ(f.ExctFftOprt(static_cast<double*>(re.p()), static_cast<double*>(im.p()), t1.p(), t2.p(), src.data(), n),
              kFranaErrQnt);
    EXPECT_TRUE(t1.Untouched() && t2.Untouched() && re.Untouched() && im.Untouched()) << n;
  }
  for (int32_t n : {128, 16384}) {
    Guarded t1(kSizTblFft1), t2(kSizTblFft2), re(kQntFftMax * 8), im(kQntFftMax * 8);
    std::memset(t1.p(), 0, kSizTblFft1);
    std::memset(t2.p(), 0, kSizTblFft2);
    EXPECT_EQ(f.GenerateFftTable(t1.p(), t2.p(), n), kFranaOk);
    EXPECT_EQ(f.ExctFftOprt(static_cast<double*>(re.p()), static_cast<double*>(im.p()), t1.p(), t2.p(), src.data(), n),
              kFranaOk);
    EXPECT_TRUE(t1.GuardsIntact() && t2.GuardsIntact() && re.GuardsIntact() && im.GuardsIntact()) << n;
    // Tables of another N (or none) are refused before anything is written.
    Guarded re2(kQntFftMax * 8), im2(kQntFftMax * 8);
    // Both alternatives are valid N, so the refusal can come only from the tables. Fresh output
    // buffers are needed because the successful call has already written to re and im.
    const int other = n == 128 ? 256 : 128;
    EXPECT_EQ(f.ExctFftOprt(static_cast<double*>(re2.p()), static_cast<double*>(im2.p()), t1.p(), t2.p(), src.data(),
                            other),
              kFranaErrTable);
    EXPECT_TRUE(re2.Untouched() && im2.Untouched());
  }
}

TEST(FranaLib, FrequencyAxisAndNormalisation) {
  const FranaFnTbl& f = BuiltFrana();
  auto d = std::make_unique<SDatAnlyFft>();
  ClearDatAnlyFft(d.get());
  d->TrgtTimeFft = 16.384;
  ASSERT_EQ(f.CalcFftResultFreq(d.get()), kFranaOk);
  // The bins lie 1 / 16.384 Hz apart, which puts bin 8192 at 500 Hz.
  for (int k : {0, 1, 8192, 16383}) EXPECT_DOUBLE_EQ(d->FrqRsltFft[k], k / 16.384) << k;
  // A time that gives no resolution changes nothing.
  for (double t : {0.0, -1.0, double(NAN)}) {
    d->TrgtTimeFft = t;
    // A marker value: any rewriting of the axis would replace it.
    d->FrqRsltFft[5] = 99;
    EXPECT_EQ(f.CalcFftResultFreq(d.get()), kFranaErrRecord);
    EXPECT_EQ(d->FrqRsltFft[5], 99);
  }
  EXPECT_EQ(f.CalcFftResultFreq(nullptr), kFranaErrRecord);

  // Bins 0..N/2 divided by their largest value, which is reported.
  d->QntDatUse = 128;
  // The ramp ends at 32 in bin 64, so the largest value is the 40 inside the range. Bin 64 is the
  // last one included and becomes 32 / 40 = 0.8.
  for (int k = 0; k <= 64; ++k) d->DatRsltFft[k] = k == 10 ? 40.0 : k * 0.5;
  ASSERT_EQ(f.NormalizeDatRsltFft(d.get()), kFranaOk);
  EXPECT_EQ(d->MaxValRsltFft, 40.0);
  EXPECT_EQ(d->DatRsltFft[10], 1.0);
  EXPECT_EQ(d->DatRsltFft[64], 32.0 / 40.0);
  // All zero: zeros stay, the maximum is 1, nothing is NaN.
  std::fill(std::begin(d->DatRsltFft), std::end(d->DatRsltFft), 0.0);
  ASSERT_EQ(f.NormalizeDatRsltFft(d.get()), kFranaOk);
  EXPECT_EQ(d->MaxValRsltFft, 1.0);
  for (double v : d->DatRsltFft) ASSERT_EQ(v, 0.0);
  // A record whose N is unusable is left alone.
  d->QntDatUse = 100;
  // Markers again: scaling would change the 5, and a reported maximum would replace the 7.
  d->DatRsltFft[1] = 5;
  d->MaxValRsltFft = 7;
  EXPECT_EQ(f.NormalizeDatRsltFft(d.get()), kFranaErrRecord);
  EXPECT_EQ(d->DatRsltFft[1], 5);
  EXPECT_EQ(d->MaxValRsltFft, 7);
}

}  // namespace
}  // namespace tavi
