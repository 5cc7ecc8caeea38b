// Figures of the frequency tool window, measured in one run (best of
// several runs each) on the offscreen platform:
//   - opening a 30,000-sample measurement (reading the file into a new
//     window, both sampling-page charts drawn): goal under 100 ms;
//   - an analysis run at N 16,384 with the 16,384-point spectrum drawn:
//     goal under 50 ms.
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "frequency/tool/FranaForms.h"
#include "chart/CustomChart.h"
#include "record/ui/MonitSrvBuf.h"
#include "tests/frequency/DecayCsv.h"
#include "tests/frequency/FakeFranaHost.h"

using namespace tavi;

namespace {

constexpr int kRuns = 7;

double BestMs(const std::function<void()>& f) {
  double best = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("decay.csv"));
  if (!test::WriteDecayCsv(csv)) return 1;
  test::FakeFranaHost host(dir.path());
  if (!host.Fns().Complete()) return 1;

  const double open = BestMs([&] {
    TFranaMainForm w(host, -1);
    w.show();
    w.ReadFileDat(csv);
    w.MonitSmpl()->Canvas()->SeriesLayer();
    w.MonitTrgt()->Canvas()->SeriesLayer();
  });
  std::printf("%-52s best %7.1f ms   (bound 100 ms)%s\n", "open 30,000 samples, both charts drawn", open,
              open < 100 ? "" : "   OVER");

  CfgFrana.QntDatUse = 16384;
  TFranaMainForm w(host, -1);
  w.show();
  w.ReadFileDat(csv);
  w.ExecFft();  // the result page shown once, so that its chart has its size
  QApplication::processEvents();
  const QSize size = w.ChartRslt()->Canvas()->size();
  if (size.width() < 100 || size.height() < 100 || w.Model().Dat().QntDatUse != 16384) return 1;
  const double run = BestMs([&] {
    w.ExecFft();
    w.ChartRslt()->Canvas()->SeriesLayer();
  });
  std::printf("%-52s best %7.1f ms   (bound 50 ms)%s   chart %dx%d\n",
              "analysis N 16,384, spectrum of 16,384 points drawn", run, run < 50 ? "" : "   OVER", size.width(),
              size.height());
  return 0;
}
