/*
 * Prints charts to PDF files, onto a caller's canvas and to the clipboard, then checks the
 * resulting pixels, files and message boxes. PrintChart takes no path: it prints through the
 * printer that CCustomChart::Printer() hands out, so a test sets that printer up first. The
 * printer, the message box hook and the PDF prefix all outlive a single chart, so tests that
 * change them must put them back. After good and failed prints alike, the chart must have its
 * screen grid again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/MsgBox.h"
#include "common/SharedPrinter.h"
#include "chart/CustomChart.h"

namespace tavi {
namespace {

// Differs from white, so the chart's background can be told from bare paper, and reads the same
// with red and blue swapped.
constexpr ChartColor kPaleGreen = 0x00E0FFE0;

void ExpectScreenGrid(const CChartModel& chart) {
  for (int a : {kAxisLeft, kAxisBottom}) {
    const SChartAxisState& axis = chart.Axis(a);
    EXPECT_EQ(axis.gridColor, kChartGridScreen) << a;
    EXPECT_EQ(axis.minorGridColor, kChartGridScreen) << a;
    EXPECT_FALSE(axis.gridSmallDots) << a;
    EXPECT_TRUE(axis.minorGridSmallDots) << a;
  }
}

// Prints into a PDF file for the duration of a test.
struct PdfPrinter {
  // PrintChart must run while this object lives, since the destructor takes the file name away
  // again.
  explicit PdfPrinter(const QString& path) {
    QPrinter& p = CCustomChart::Printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(path);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageOrientation(QPageLayout::Portrait);
  }
  ~PdfPrinter() { CCustomChart::Printer().setOutputFileName(QString()); }
};

// Rows of the picture holding a grey run at least half the box wide.
int GreyRows(const QImage& page, const QRect& box) {
  int rows = 0;
  for (int y = box.top() + 2; y < box.bottom() - 2; ++y) {
    int run = 0, best = 0;
    for (int x = box.left(); x <= box.right(); ++x) {
      // Any other colour ends the run, so scattered grey pixels don't add up to a line. The mask
      // drops the alpha byte.
      run = (page.pixel(x, y) & 0xFFFFFF) == 0x808080 ? run + 1 : 0;
      best = std::max(best, run);
    }
    // Adds 1 or 0 for the row. In a box 525 pixels wide the limit is 262, so a run of 263 counts.
    rows += best > box.width() / 2;
  }
  return rows;
}

TEST(ChartPrintTest, OneLandscapePageWithMarginsAndAGreyGrid) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
  CCustomChart chart(nullptr, 1);
  chart.SetChartColor(kPaleGreen);
  chart.SetSeriesActive(0, true);
  // Five rising ramps of 200 points, each from -500 to 495.
  for (int i = 0; i < 1000; ++i) chart.AddPoint(0, i, (i % 200) * 5 - 500);
  {
    PdfPrinter printer(pdf);
    ASSERT_EQ(chart.PrintChart(), 0);
  }
  EXPECT_EQ(CCustomChart::Printer().pageLayout().orientation(), QPageLayout::Portrait) << "orientation restored";
  ExpectScreenGrid(chart);

  const int dpi = 50;
  QProcess run;
  // Anti-aliasing is off for text and lines because GreyRows counts only the exact grey; blended
  // edges would be missed.
  run.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"), QStringLiteral("no"),
                       QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"), pdf,
                       dir.filePath(QStringLiteral("page"))});
  ASSERT_TRUE(run.waitForFinished(30000));
  const QImage page(dir.filePath(QStringLiteral("page-1.png")));
  // The wait above only tells that the process ended; a conversion that wrote no picture shows up
  // here.
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height()) << "landscape";

  // The chart's pale background fills the printed rectangle: 15 mm in from
  // every edge of the paper.
  QRect box;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
  // 15 mm at 50 dpi is about 29.5 pixels, so 29, 30 or 31 blank pixels pass.
  const double margin = 15 / 25.4 * dpi;
  EXPECT_NEAR(box.left(), margin, 1.5);
  EXPECT_NEAR(box.top(), margin, 1.5);
  EXPECT_NEAR(page.width() - 1 - box.right(), margin, 1.5);
  EXPECT_NEAR(page.height() - 1 - box.bottom(), margin, 1.5);
  // Solid grey lines across the plot: its frame and the grid between.
  EXPECT_GE(GreyRows(page, box), 4);
}

TEST(ChartPrintTest, AFailedPrintIsReportedAndTheGridRestored) {
  std::vector<MsgBoxRequest> boxes;
  // The hook answers OK in place of a user. It holds a reference to the local list, so it must be
  // removed before the test ends.
  SetMsgBoxHook([&](const MsgBoxRequest& r) {
    boxes.push_back(r);
    return kIdOk;
  });
  CCustomChart chart(nullptr, 1);
  {
    PdfPrinter printer(QStringLiteral("/nonexistent-folder/for/sure/chart.pdf"));
    EXPECT_EQ(chart.PrintChart(), -1);
  }
  SetMsgBoxHook(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  // The mask keeps only the icon bits, so the choice of buttons doesn't matter.
  EXPECT_EQ(boxes[0].flags & 0x70, unsigned(kMbIconStop));
  EXPECT_FALSE(boxes[0].text.isEmpty());
  ExpectScreenGrid(chart);
  EXPECT_EQ(CCustomChart::Printer().pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(ChartPrintTest, CanvasPrintStaysInItsRectangle) {
  CCustomChart chart(nullptr, 1);
  chart.SetChartColor(kPaleGreen);
  QImage canvas(800, 600, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  const QRect rect(100, 150, 400, 300);
  {
    QPainter p(&canvas);
    EXPECT_EQ(chart.PrintChartToCanvas(&p, rect), 0);
  }
  QRect box;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if ((canvas.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
  // Exact equality catches both spilling and falling short: columns 100 to 499 and rows 150 to 449
  // must be reached.
  EXPECT_EQ(box, rect);
  ExpectScreenGrid(chart);
}

TEST(ChartPrintTest, CopyPutsThePictureWithoutBoxesOnTheClipboard) {
  QWidget host;
  host.resize(400, 300);
  CCustomChart chart(&host, 1);
  chart.SetParentCtrl(&host);
  host.show();
  QApplication::processEvents();
  // Gives the screen a box that the copy has to leave out.
  chart.ShowInfoLabel(true);
  chart.SetInfoLabelText(QStringLiteral("info"));
  chart.CopyToClipboard();
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), chart.Canvas()->size());
  // QImage comparison also looks at the pixel format, which the clipboard may have changed, hence
  // the conversion.
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), chart.ChartImage());
}

// Without an installed printer the printer writes PDF only to a file chosen
// in its dialog: with none chosen the print says it failed, never silently.
TEST(ChartPrintTest, WithNowhereToPrintTheUserIsTold) {
  // The printer as it is on a machine without one installed.
  QPrinter& p = CCustomChart::Printer();
  // Set explicitly, since an earlier test may have left other settings on the printer.
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(QString());
  std::vector<MsgBoxRequest> boxes;
  SetMsgBoxHook([&](const MsgBoxRequest& r) {
    boxes.push_back(r);
    return kIdOk;
  });
  CCustomChart chart(nullptr, 1);
  EXPECT_EQ(chart.PrintChart(), -1);
  SetMsgBoxHook(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, CCustomChart::PrintFailedText());
}

// Under the PDF prefix every chart print is the next numbered file.
TEST(ChartPrintTest, UnderThePdfPrefixEachPrintIsTheNextFile) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("job"));
  SetSharedPdfPrefix(prefix);
  CCustomChart chart(nullptr, 1);
  EXPECT_EQ(chart.PrintChart(), 0);
  EXPECT_EQ(chart.PrintChart(), 0);
  // Cleared before the checks, so later prints in this process aren't numbered under this folder.
  SetSharedPdfPrefix(QString());
  EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("001.pdf")));
  EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("002.pdf")));
  EXPECT_EQ(LastSharedPdf(), prefix + QStringLiteral("002.pdf"));
}

}  // namespace
}  // namespace tavi
