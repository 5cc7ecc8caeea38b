// The frequency tool's figures, best of several runs each:
// - the library's transform at N = 16,384 and its transform core at 65,536
//   points, each beside KissFFT's real transform of the same size (bound:
//   within 2 × KissFFT), and FFTW's where it is installed;
// - the whole analysis run (cut, offset, window, transform, magnitudes,
//   frequency axis, normalisation, peak search) on 30,000 samples at
//   N = 16,384 (bound 20 ms);
// - reading a measured-data file of 30,000 samples (bound 50 ms).
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "frequency/core/AnlyFft.h"
#include "frequency/core/FranaFile.h"
#include "frequency/core/FranaFns.h"
#include "frequency/lib/FftCore.h"
#include "platform/Library.h"

#ifdef TAVI_HAVE_KISSFFT
#include <kiss_fftr.h>
#endif
#ifdef TAVI_HAVE_FFTW
#include <fftw3.h>
#endif

using namespace tavi;

namespace {

constexpr int kRuns = 7;

// Best time of one call in microseconds: each run repeats the call enough
// times to last a few milliseconds.
double BestUs(const std::function<void()>& call, int reps) {
  double best = 1e300;
  for (int r = 0; r < kRuns; ++r) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < reps; ++i) call();
    best = std::min(best, t.nsecsElapsed() / 1e3 / reps);
  }
  return best;
}

std::vector<double> Signal(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = std::sin(0.01 * i) + 0.25 * std::sin(0.37 * i) + 0.001 * (i % 17);
  return x;
}

double KissUs(int n) {
#ifdef TAVI_HAVE_KISSFFT
  kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
  std::vector<kiss_fft_scalar> in(n);
  const std::vector<double> x = Signal(n);
  std::copy(x.begin(), x.end(), in.begin());
  std::vector<kiss_fft_cpx> out(n / 2 + 1);
  const double us = BestUs([&] { kiss_fftr(cfg, in.data(), out.data()); }, 2000000 / n);
  kiss_fftr_free(cfg);
  return us;
#else
  (void)n;
  return 0;
#endif
}

double FftwUs(int n) {
#ifdef TAVI_HAVE_FFTW
  std::vector<double> x = Signal(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan p = fftw_plan_dft_r2c_1d(n, x.data(), out, FFTW_ESTIMATE);
  const double us = BestUs([&] { fftw_execute(p); }, 2000000 / n);
  fftw_destroy_plan(p);
  fftw_free(out);
  return us;
#else
  (void)n;
  return 0;
#endif
}

void PrintFft(const char* what, int n, double us) {
  const double kiss = KissUs(n), fftw = FftwUs(n);
  std::printf("%-36s %6d points  best %9.1f us", what, n, us);
  if (kiss > 0)
    std::printf("   KissFFT real %9.1f us   ratio %.2f (bound 2.00)%s", kiss, us / kiss,
                us <= 2 * kiss ? "" : "  OVER");
  else
    std::printf("   KissFFT not installed");
  if (fftw > 0) std::printf("   FFTW %9.1f us", fftw);
  std::printf("\n");
}

void PrintBound(const char* what, double ms, double bound) {
  std::printf("%-50s best %8.2f ms   bound %5.1f ms%s\n", what, ms, bound, ms <= bound ? "" : "  OVER");
}

}  // namespace

int main() {
  SharedLibrary lib;
  QString why;
  if (!lib.Load(QStringLiteral(TAVI_FRANA_LIB), &why)) {
    std::printf("cannot load %s: %s\n", TAVI_FRANA_LIB, qPrintable(why));
    return 1;
  }
  FranaFnTbl fns;
  if (BindFranaFns([&](const char* name) { return lib.Resolve(name); }, &fns) != 0) {
    std::printf("the library lacks an entry point\n");
    return 1;
  }

  // The library's transform through its entry points, tables made once.
  {
    const int n = kQntFftMax;
    auto d = std::make_unique<SDatAnlyFft>();
    ClearDatAnlyFft(d.get());
    const std::vector<double> x = Signal(n);
    std::copy(x.begin(), x.end(), d->DatTrgtFftWin);
    fns.GenerateFftTable(d->TblFft1, d->TblFft2, n);
    const double us = BestUs(
        [&] { fns.ExctFftOprt(d->ReRsltFft, d->ImRsltFft, d->TblFft1, d->TblFft2, d->DatTrgtFftWin, n); },
        2000000 / n);
    PrintFft("library transform (ExctFftOprt)", n, us);
    const double withTables = BestUs(
        [&] {
          fns.GenerateFftTable(d->TblFft1, d->TblFft2, n);
          fns.ExctFftOprt(d->ReRsltFft, d->ImRsltFft, d->TblFft1, d->TblFft2, d->DatTrgtFftWin, n);
        },
        2000000 / n);
    std::printf("%-36s %6d points  best %9.1f us\n", "  with its tables made each time", n, withTables);
  }
  // The transform core on its own at 65,536 points.
  {
    const int n = fft::kMaxPoints;
    std::vector<double> cosq(n / 4 + 1), re(n), im(n);
    std::vector<uint16_t> rev(n);
    fft::MakeCosTable(cosq.data(), n);
    fft::MakeRevTable(rev.data(), n);
    const std::vector<double> x = Signal(n);
    const double us = BestUs([&] { fft::RealFft(x.data(), n, cosq.data(), rev.data(), re.data(), im.data()); },
                             2000000 / n);
    PrintFft("transform core (RealFft)", n, us);
  }

  // The whole analysis run, and the file holding its samples.
  auto d = std::make_unique<SDatAnlyFft>();
  ClearDatAnlyFft(d.get());
  d->MaskAxis = 1;
  d->CycleSmpl = 0.001;
  d->QntDatUse = kQntFftMax;
  d->QntDatSmpl = kQntDatSmplMax;
  d->TypeWinFnc = 1;
  d->DecimalDat = 4;
  d->TrgtTimeFft = kQntFftMax * d->CycleSmpl;
  for (int k = 0; k < kQntDatSmplMax; ++k)
    d->DatSmpl[k] = 100 * std::sin(2 * M_PI * 3 * k * 0.001) + 40 * std::sin(2 * M_PI * 12.5 * k * 0.001) + 7;
  {
    double best = 1e300;
    for (int r = 0; r < kRuns; ++r) {
      QElapsedTimer t;
      t.start();
      ExtractDatTrgtFft(d.get());
      ExecAnlyFft(d.get(), fns, nullptr);
      best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    PrintBound("analysis run, 30,000 samples at N 16,384", best, 20.0);
  }
  {
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.frmdk");
    if (WrtFileFmd(*d, path) != 0) {
      std::printf("cannot write %s\n", qPrintable(path));
      return 1;
    }
    auto r = std::make_unique<SDatAnlyFft>();
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
      QElapsedTimer t;
      t.start();
      SErrFileFrana err;
      if (ReadFileFmd(r.get(), path, SCfgFrana{}, &err) != 0) {
        std::printf("reading failed: message %d at line %d\n", err.msg, err.line);
        return 1;
      }
      best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    PrintBound("reading a .frmdk of 30,000 samples", best, 50.0);
  }
  return 0;
}
