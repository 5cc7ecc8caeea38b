// The table print engine on a recording device: "W" is 10 x 20 pixels and
// a millimetre 10 pixels, so with the first settings (margins 5 mm, line
// spacing 2 mm) the top and left margins are 50 pixels and a line is 40.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/MsgBox.h"
#include "print/DRPrint.h"
#include "print/PrintDev.h"
#include "print/Print.h"
#include "tests/print/PrintRecorder.h"

namespace tavi {
namespace {

struct Engine {
  explicit Engine(QSize page = QSize(2100, 2970)) : dev(page) {
    p.SetDevice(&dev);
    p.SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    p.SetErrorHandler([this](int code) { errors.push_back(code); });
  }
  // A table of cols columns of width 3 (4 cells), two header rows and
  // rows data rows.
  void Table(int cols, int rows, int hdr = 2) {
    p.SetColCount(cols);
    p.SetRowCount(rows + hdr);
    p.SetHeaderRowCount(hdr);
    for (int c = 0; c < cols; ++c) {
      p.SetColumn(c, 3, kAlignRight);
      p.SetHeaderCell(c, 0, QStringLiteral("H%1").arg(c), kAlignCenter);
      p.SetHeaderCell(c, 1, QString(), kAlignCenter);
    }
    p.SetTitles(QStringLiteral("T1"), QStringLiteral("T2"));
  }
  int PrintAll(int rows) {
    if (p.BeginPrint(QStringLiteral("job")) != 0) return -1;
    for (int r = 1; r <= rows; ++r)
      if (p.PrintRow({QString::number(r)}, r, true) != 0) return -1;
    return p.EndPrint();
  }
  CRecorder dev;
  CPrint p;
  std::vector<int> errors;
};

TEST(PrintEngine, SettersKeepTheirRanges) {
  struct Case {
    const char* what;
    int value;
    int rc;
    int stored;
  };
  const Case cases[] = {
      {"left", 0, 0, 1},   {"left", 99, 0, 99}, {"left", 100, -1, 5}, {"left", -1, -1, 5},
      {"top", 0, 0, 0},    {"top", 99, 0, 99},  {"top", 100, -1, 5},  {"row", 9, 0, 9},
      {"row", 0, 0, 0},    {"row", 10, -1, 2},
  };
  for (const Case& c : cases) {
    CPrint p;
    const QString w = QString::fromLatin1(c.what);
    int rc, stored;
    if (w == u"left") {
      rc = p.SetLeftMarginMm(c.value);
      stored = p.GetLeftMarginMm();
    } else if (w == u"top") {
      rc = p.SetTopMarginMm(c.value);
      stored = p.GetTopMarginMm();
    } else {
      rc = p.SetRowSpacingMm(c.value);
      stored = p.GetRowSpacingMm();
    }
    EXPECT_EQ(rc, c.rc) << c.what << " " << c.value;
    EXPECT_EQ(stored, c.stored) << c.what << " " << c.value;
  }
}

TEST(PrintEngine, ColumnsAndHeaderCellsOutsideTheTableAreRefused) {
  CPrint p;
  EXPECT_EQ(p.SetColumn(99, 4, kAlignLeft), 0);
  EXPECT_EQ(p.SetColumn(100, 4, kAlignLeft), -1);
  EXPECT_EQ(p.SetColumn(-1, 4, kAlignLeft), -1);
  EXPECT_EQ(p.SetHeaderCell(0, 1, QStringLiteral("x"), kAlignLeft), 0);
  EXPECT_EQ(p.SetHeaderCell(0, 2, QStringLiteral("x"), kAlignLeft), -1);
  EXPECT_EQ(p.SetHeaderCell(100, 0, QStringLiteral("x"), kAlignLeft), -1);
  EXPECT_EQ(p.SetColCount(101), -1);
  EXPECT_EQ(p.SetColCount(100), 0);
  const QString longText = QString(51, u'あ');
  ASSERT_EQ(p.SetHeaderCell(3, 0, longText, kAlignCenter), 0);
  EXPECT_EQ(p.HeaderCell(3, 0).Text, longText.left(50));
}

TEST(PrintEngine, OneRowPerPageStartsAPageForEveryRow) {
  // (330 - 50 - 40 x 6) / 40 = 1 row a page.
  Engine e(QSize(2100, 330));
  e.Table(2, 3);
  ASSERT_EQ(e.PrintAll(3), 0);
  EXPECT_EQ(e.p.GetRowsPerPage(), 1);
  EXPECT_EQ(e.dev.pages, 3);
  // Every page: date line, header, footer; the titles on the first only.
  EXPECT_EQ(e.dev.Ops(QStringLiteral("text \\d+ 60 ")).size(), 3);
  EXPECT_EQ(e.dev.Ops(QStringLiteral("text .* H0$")).size(), 3);
  EXPECT_EQ(e.dev.Ops(QStringLiteral("text .* T1$")).size(), 1);
  const QStringList footers = e.dev.Ops(QStringLiteral("text \\d+ 300 \\d/3$"));
  ASSERT_EQ(footers.size(), 3);
  EXPECT_TRUE(footers[2].endsWith(u"3/3"));
  // Every data row on the first data line of its page (line 5: 50 + 5 x 40 + 10).
  EXPECT_EQ(e.dev.Ops(QStringLiteral("text \\d+ 260 \\d$")).size(), 3);
}

TEST(PrintEngine, ExactlyOnePageOfRowsClosesItsBox) {
  Engine e;
  e.Table(2, 67);
  ASSERT_EQ(e.PrintAll(67), 0);
  EXPECT_EQ(e.p.GetRowsPerPage(), 67);
  EXPECT_EQ(e.dev.pages, 1);
  EXPECT_EQ(e.dev.Ops(QStringLiteral("text .* 1/1$")).size(), 1);
  // The thick box from the first data row's top-left (50, 250) to the
  // right edge of the last column (130) and 2 below row 67's bottom.
  const int bottom = 250 + 67 * 40 + 2;
  const QStringList thick = e.dev.Ops(QStringLiteral("line .* pen 4"));
  ASSERT_GE(thick.size(), 4);
  EXPECT_TRUE(thick.contains(QStringLiteral("line 50 250 130 250 pen 4")));
  EXPECT_TRUE(thick.contains(QStringLiteral("line 130 %1 50 %1 pen 4").arg(bottom)));
  EXPECT_EQ(e.dev.ops.last(), QStringLiteral("end"));
}

TEST(PrintEngine, AShortRowLeavesItsLastCellsEmptyAndUnframed) {
  Engine e;
  e.Table(3, 1);
  ASSERT_EQ(e.p.BeginPrint(QStringLiteral("job")), 0);
  const int before = e.dev.Ops(QStringLiteral("line .* pen 1")).size();
  ASSERT_EQ(e.p.PrintRow({QStringLiteral("a")}, 1, false), 0);
  ASSERT_EQ(e.p.PrintRow({QStringLiteral("b")}, 1, true), 0);
  // Without frames nothing is lined; with frames only the one cell.
  EXPECT_EQ(e.dev.Ops(QStringLiteral("line .* pen 1")).size() - before, 4 + 3 * 4 /*header boxes*/);
  EXPECT_EQ(e.dev.Ops(QStringLiteral("line 90 250 130 250 pen 1")).size(), 0) << "column 1 of the data row";
}

TEST(PrintEngine, TextPlacement) {
  // Column 0: width 2 (3 cells, 30 pixels) from x = 50.
  struct Case {
    uint8_t align;
    const char* text;
    int x;
  };
  const Case cases[] = {
      {kAlignLeft, "12", 55},           // half a cell in
      {kAlignCenter, "12", 55},         // (30 - 20) / 2
      {kAlignRight, "12", 55},          // 30 - 25
      {kAlignRight, "123456", 15},      // 30 - 65: left of the cell
      {kAlignCenter, "1234567", 30},    // (30 - 70) / 2
      {kAlignRight, "位置", 35},        // two full-width characters count 4
      {9, "x", 55},                     // any other code: left
  };
  for (const Case& c : cases) {
    Engine e;
    e.Table(1, 1, 0);
    e.p.SetColumn(0, 2, c.align);
    ASSERT_EQ(e.p.BeginPrint(QStringLiteral("job")), 0);
    ASSERT_EQ(e.p.PrintRow({QString::fromUtf8(c.text)}, 1, false), 0);
    // Data row 1 without header rows is on line 3: 50 + 120 + 10.
    EXPECT_EQ(e.dev.Ops(QStringLiteral("text %1 180 ").arg(c.x)).size(), 1) << c.text << " " << int(c.align);
  }
}

TEST(PrintEngine, CellRectangles) {
  Engine e;
  e.Table(3, 100);
  e.p.SetColumn(1, 5, kAlignLeft);
  ASSERT_EQ(e.p.BeginPrint(QStringLiteral("job")), 0);
  const int rpp = e.p.GetRowsPerPage();  // 67
  struct Case {
    int col, row, rc, left, top, right;
  };
  const Case cases[] = {
      {0, 0, 0, 50, 170, 90},                // header row 0 on line 3
      {1, 1, 0, 90, 250, 150},               // first data row on line 5
      {2, rpp, 0, 150, 250 + (rpp - 1) * 40, 190},
      {0, rpp + 1, 0, 50, 250, 90},          // the next page starts over
      {0, 102, 0, 50, 250 + 34 * 40, 90},    // the row count itself
      {0, 103, -1, 0, 0, 0},
      {3, 1, -1, 0, 0, 0},
      {-1, 1, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    QRect r;
    ASSERT_EQ(e.p.GetCellRect(c.col, c.row, &r), c.rc) << c.col << "," << c.row;
    if (c.rc != 0) continue;
    EXPECT_EQ(r.left(), c.left) << c.col << "," << c.row;
    EXPECT_EQ(r.top(), c.top) << c.col << "," << c.row;
    EXPECT_EQ(r.right(), c.right) << c.col << "," << c.row;
    EXPECT_EQ(r.bottom(), c.top + 40) << c.col << "," << c.row;
  }
}

TEST(PrintEngine, APageTooSmallStartsNoJobAndSaysSo) {
  // (300 - 50 - 240) / 40 = 0 rows.
  Engine e(QSize(2100, 300));
  e.Table(2, 3);
  EXPECT_EQ(e.p.BeginPrint(QStringLiteral("job")), kPrintPageTooSmall);
  EXPECT_TRUE(e.dev.ops.filter(QStringLiteral("begin")).isEmpty()) << "no document begun";
  EXPECT_EQ(e.errors, std::vector<int>{kPrintPageTooSmall});
  QRect r;
  EXPECT_EQ(e.p.GetCellRect(0, 1, &r), -1) << "no division by a row count of 0";
  EXPECT_EQ(e.p.PrintRow({QStringLiteral("x")}, 1, true), -1);
  // Negative: not even the fixed lines fit.
  Engine tiny(QSize(2100, 100));
  tiny.Table(2, 3);
  EXPECT_EQ(tiny.p.BeginPrint(QStringLiteral("job")), kPrintPageTooSmall);
}

TEST(PrintEngine, AFailedJobIsToldOnceAndDropped) {
  {
    Engine e;
    e.dev.failBegin = true;
    e.Table(2, 3);
    EXPECT_EQ(e.p.BeginPrint(QStringLiteral("job")), -1);
    EXPECT_EQ(e.errors, std::vector<int>{-1});
  }
  {
    // A report whose second page cannot be started.
    CRecorder dev(QSize(2100, 330));
    CDRPrint r;
    std::vector<int> errors;
    r.SetDevice(&dev);
    r.SetErrorHandler([&](int code) { errors.push_back(code); });
    dev.failNewPage = true;
    std::vector<SPntDat> d(3, SPntDat{});
    r.SetPositionData(-1, 0, 3, d.data(), QStringLiteral("f"));
    EXPECT_EQ(r.PrintPositionTable(), -1);
    EXPECT_EQ(errors, std::vector<int>{-1});
    EXPECT_EQ(dev.ops.last(), QStringLiteral("abort"));
    EXPECT_TRUE(dev.ops.filter(QStringLiteral("end")).isEmpty());
  }
}

TEST(PrintEngine, WithoutAHandlerTheFailureShowsOneErrorBox) {
  QStringList shown;
  SetMsgBoxHook([&](const MsgBoxRequest& r) {
    shown << r.text;
    return int(kIdOk);
  });
  CRecorder dev;
  dev.failBegin = true;
  CPrint p;
  p.SetDevice(&dev);
  p.SetColCount(1);
  p.SetRowCount(3);
  EXPECT_EQ(p.BeginPrint(QStringLiteral("job")), -1);
  SetMsgBoxHook(nullptr);
  EXPECT_EQ(shown, QStringList{PrintFailText(-1)});
}

TEST(PrintEngine, ADroppedPdfLeavesNoFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("dropped.pdf"));
  CPdfDevice pdf(path);
  ASSERT_TRUE(pdf.BeginDoc(QStringLiteral("job")));
  pdf.Canvas().TextOut(10, 10, QStringLiteral("x"));
  pdf.Abort();
  EXPECT_FALSE(QFile::exists(path));
  ASSERT_TRUE(pdf.BeginDoc(QStringLiteral("job")));
  EXPECT_TRUE(pdf.EndDoc());
  pdf.Abort();  // nothing open: the finished file stays
  EXPECT_TRUE(QFile::exists(path));
}

TEST(PrintEngine, DateLineAndFooterSpanTheWholeWidth) {
  Engine e;
  e.Table(1, 1);
  ASSERT_EQ(e.PrintAll(1), 0);
  const QString date = e.p.DateLine().Text;
  ASSERT_FALSE(date.isEmpty());
  // Right aligned: ends half a cell before the page's right edge.
  const int n = date.size();
  EXPECT_EQ(e.dev.Ops(QStringLiteral("text %1 60 ").arg(50 + int(2050 - 10 * (n + 0.5)))).size(), 1);
  // The footer "1/1" centred on the last line: (2050 - 30) / 2.
  EXPECT_EQ(e.dev.Ops(QStringLiteral("text %1 %2 1/1").arg(50 + 1010).arg(2970 - 40 + 10)).size(), 1);
}

// A table wider than the page prints in a smaller size of the print font,
// every column whole on the page; the chosen font stays for the next job,
// and a table that fits keeps it.
TEST(PrintEngine, ATableWiderThanThePageFitsInASmallerFont) {
  QTemporaryDir dir;
  for (const int cols : {40, 8}) {
    SCOPED_TRACE(cols);
    CPdfDevice pdf(dir.filePath(QStringLiteral("wide%1.pdf").arg(cols)));
    CPrint p;
    p.SetDevice(&pdf);
    p.SetErrorHandler([](int) {});
    p.SetColCount(cols);
    p.SetRowCount(3);
    p.SetHeaderRowCount(1);
    for (int c = 0; c < cols; ++c) p.SetColumn(c, 5, kAlignRight);
    ASSERT_EQ(p.BeginPrint(QStringLiteral("job")), 0);
    QRect last;
    ASSERT_EQ(p.GetCellRect(cols - 1, 1, &last), 0);
    EXPECT_LE(last.right() + 2, p.PageSizePx().width());
    if (cols == 40) {
      EXPECT_LT(p.JobFont().pointSizeF(), 10.0);
      EXPECT_GT(last.right(), p.PageSizePx().width() * 9 / 10) << "the page's width is used";
    } else {
      EXPECT_EQ(p.JobFont().pointSizeF(), 10.0);
    }
    EXPECT_EQ(p.GetFont().pointSize(), 10);
    EXPECT_EQ(p.PrintRow({QStringLiteral("1")}, 1, true), 0);
    EXPECT_EQ(p.EndPrint(), 0);
  }
}

}  // namespace
}  // namespace tavi
