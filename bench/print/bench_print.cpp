// Times the report printer drawing into a PDF file (A4, 600 dpi): a table
// of 100 pages, about 4,000 rows of 9 columns (goal under 1 s), and the
// extended position table of 768 rows (goal under 200 ms). Each job runs
// from the start of the job to the closed file. Prints each figure beside
// its goal.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/PrintWindows.h"
#include "print/DRPrint.h"
#include "print/PrintDev.h"

using namespace tavi;

namespace {

constexpr int kRuns = 5;

void Report(const char* what, std::vector<double> ms, double goal, const QString& file, int pages) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%-44s %3d pages  best %7.1f ms  mean %7.1f ms  worst %7.1f ms  goal %6.0f ms  %s  (%lld KB)\n", what,
              pages, ms.front(), sum / ms.size(), ms.back(), goal, ms.back() < goal ? "met" : "MISSED",
              QFileInfo(file).size() / 1024);
}

SPntDat Pnt(int p) {
  SPntDat d{};
  d.Pos = p * 1234 - 400000;
  d.Vel = 1000 + p;
  d.Acc = 30;
  d.Dcl = 30;
  d.Band = 10;
  d.ZoneP = 2000;
  d.ZoneM = -2000;
  d.CtlWord = 0x1150;
  const QString c = QStringLiteral("位置%1 comment").arg(p);
  for (int i = 0; i < c.size() && i < 30; ++i) d.Cmnt[i] = c[i].unicode();
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.pdf"));
  CPdfDevice pdf(file);
  CDRPrint r;
  r.SetDevice(&pdf);
  r.SetPntColTables(PntReportColsExt(), PntReportColsDova());
  r.SetErrorHandler([](int code) { std::printf("print failed: %d\n", code); });

  // A table of 9 columns: the standard position layout with 4,000 rows
  // does not exist (768 at most), so the engine's own rows are timed.
  {
    std::vector<double> ms;
    int pages = 0;
    const int rows = 4000;
    QStringList texts;
    for (int c = 0; c < 9; ++c) texts << QStringLiteral("%1.%2").arg(c * 111).arg(c);
    texts[8] = QStringLiteral("ｺﾒﾝﾄ 位置決め");
    for (int run = 0; run < kRuns; ++run) {
      r.SetColCount(9);
      r.SetRowCount(rows + 2);
      r.SetHeaderRowCount(2);
      for (int c = 0; c < 9; ++c) {
        r.SetColumn(c, c == 8 ? 20 : 8, c == 8 ? kAlignLeft : kAlignRight);
        r.SetHeaderCell(c, 0, QStringLiteral("列%1").arg(c), kAlignCenter);
        r.SetHeaderCell(c, 1, QStringLiteral("[mm]"), kAlignCenter);
      }
      r.SetTitles(QStringLiteral("benchmark"), QStringLiteral("[bench.pdf]"));
      r.SetRowSpacingMm(2);
      r.SetTopMarginMm(5);
      r.SetFontSize(9);
      QElapsedTimer t;
      t.start();
      if (r.BeginPrint(QStringLiteral("bench")) != 0) return 1;
      for (int i = 1; i <= rows; ++i) {
        texts[0] = QString::number(i);
        if (r.PrintRow(texts, i, true) != 0) return 1;
      }
      if (r.EndPrint() != 0) return 1;
      ms.push_back(t.nsecsElapsed() / 1e6);
      pages = r.GetPageNumber();
    }
    Report("4,000 rows of 9 columns to PDF", ms, 1000, file, pages);
  }
  {
    std::vector<SPntDat> d;
    for (int p = 0; p < kQntPntMax; ++p) d.push_back(Pnt(p));
    std::vector<double> ms;
    int pages = 0;
    r.SetRowSpacingMm(2);
    r.SetFontSize(10);
    for (int run = 0; run < kRuns; ++run) {
      r.SetPositionDataDec(-1, 12, kQntPntMax, d.data(), QStringLiteral("bench.ptx06"), 3);
      QElapsedTimer t;
      t.start();
      if (r.PrintPositionTableExt() != 0) return 1;
      ms.push_back(t.nsecsElapsed() / 1e6);
      pages = r.GetPageNumber();
    }
    Report("768-row extended position table to PDF", ms, 200, file, pages);
  }
  return 0;
}
