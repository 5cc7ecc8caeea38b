// The press program report: one page per defined program with its titles
// and "n/total" footer, the mode names, the silver halves of an invalid
// program and of disabled stages, the refusals before a job (nothing
// defined, a page too short for the form), as recorded operations and as
// PDF pages against golden pictures.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include <cstring>

#include "app/PrintWindows.h"
#include "common/MsgText.h"
#include "print/DRPrint.h"
#include "print/PrintDev.h"
#include "tests/print/PdfPages.h"
#include "tests/print/PrintRecorder.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace press_report_test {
namespace {

const QString kGolden = QStringLiteral(TAVI_PRINT_GOLDEN);

// Programs 1 (mode 1, every stage on, no link), 3 (mode 9, explore off,
// linked to 5) and 4 (mode 0) of 64; the others empty.
std::array<SPrssPrg, kQntPrssPrgMax> Programs() {
  std::array<SPrssPrg, kQntPrssPrgMax> p{};
  for (SPrssPrg& r : p) {
    std::memset(&r, 0, sizeof r);
    r.ModePrss = -1;
    r.NoPrgLink = -1;
  }
  const auto def = [&](int n, int mode, uint32_t flg, int link, const char* cmnt) {
    SPrssPrg& r = p[size_t(n)];
    r.ModePrss = int16_t(mode);
    r.FlgPrg = flg;
    r.NoPrgLink = int16_t(link);
    std::memcpy(r.Cmnt, cmnt, std::strlen(cmnt));
    r.PosOrg = 12345;
    r.VelAprch = 5000;
    r.AccAprch = 30;
    r.DclAprch = 30;
    r.VelExpl = 100;
    r.LoadMaxPrss = 200000;
    r.PosEndPrss = 150000;
    r.TimeLmtPrg = 600;
    r.JdgLoadMax = 300000;
  };
  def(1, 1, 0xF00, -1, "FIRST");
  def(3, 9, 0xD00 | (2u << 20) | 1u, 5, "SECOND");
  def(4, 0, 0xF00, -1, "INVALID");
  return p;
}

struct RecPress {
  explicit RecPress(QSize page = QSize(2100, 2970)) : dev(page) {
    r.SetDevice(&dev);
    r.SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    r.SetErrorHandler([this](int code) { errors.push_back(code); });
    r.SetPrssItemTable(PrssReportTable());
  }
  CRecorder dev;
  CDRPrint r;
  std::vector<int> errors;
};

TEST(PressReport, OnePagePerDefinedProgramWithItsTitles) {
  RecPress p;
  const auto progs = Programs();
  p.r.SetPressPrograms(-1, 5, 0, progs.data(), QStringLiteral("press.prg"));  // reversed range
  EXPECT_EQ(p.r.QntDat, 3);
  ASSERT_EQ(p.r.PrintPressProgram(), 0);
  EXPECT_TRUE(p.errors.empty());
  EXPECT_EQ(p.dev.pages, 3);
  for (const char* f : {"1/3", "2/3", "3/3"}) EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ %1$").arg(f)).size(), 1) << f;
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ ") + MsgText(1509)).size(), 3);
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ \\[press.prg\\]")).size(), 3);
  for (const char* prg : {"Prg No.1", "Prg No.3", "Prg No.4"})
    EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ %1$").arg(prg)).size(), 1) << prg;
  const QString mode = MsgText(1345) + QStringLiteral(": ");
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ ") + mode + QStringLiteral("9:力制御・位置停止2")).size(), 1);
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ ") + mode + MsgText(1346)).size(), 1);
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ ") + MsgText(1355) + QStringLiteral(": SECOND")).size(), 1);
  // Program 1 has no link, program 3 links 5; the values with their decimals.
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ 12.345$")).size(), 3);
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ 5$")).size(), 1);
  // Only the explore stage of program 3 is disabled: one "(無効)".
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ .*") + QRegularExpression::escape(MsgText(1510))).size(), 1);
  EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ ") + MsgText(1424) + QRegularExpression::escape(MsgText(1510))).size(),
            1);
}

TEST(PressReport, SilverHalves) {
  struct Case {
    const char* name;
    int prg;
    int silver;  // cells drawn on silver: labels and values
  };
  // Mode 0: all 21 + 17 item pairs; program 3: the explore half (5 pairs);
  // program 1: none.
  const Case cases[] = {{"mode 0", 4, 2 * (21 + 17)}, {"explore off", 3, 2 * 5}, {"all on", 1, 0}};
  const auto progs = Programs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecPress p;
    p.r.SetPressPrograms(0, c.prg, c.prg, progs.data(), QString());
    ASSERT_EQ(p.r.PrintPressProgram(), 0);
    EXPECT_EQ(p.dev.coloured.filter(QStringLiteral("#c0c0c0")).size(), c.silver);
    EXPECT_EQ(p.dev.coloured.size(), c.silver) << "nothing else coloured";
    EXPECT_EQ(p.dev.Ops(QStringLiteral("text \\d+ \\d+ \\[軸No.0\\]")).size(), 1);
  }
}

TEST(PressReport, RefusedBeforeAnyJob) {
  const auto progs = Programs();
  {
    RecPress p;
    p.r.SetPressPrograms(-1, 5, 20, progs.data(), QString());
    EXPECT_EQ(p.r.PrintPressProgram(), -1);
    EXPECT_EQ(p.errors, std::vector<int>{kPrintNoData});
    EXPECT_TRUE(p.dev.ops.isEmpty()) << "no blank 1/0 page";
  }
  {
    RecPress p(QSize(2100, 1400));  // 29 rows a page
    p.r.SetPressPrograms(-1, 0, 63, progs.data(), QString());
    EXPECT_EQ(p.r.PrintPressProgram(), -1);
    EXPECT_EQ(p.errors, std::vector<int>{kPrintPageTooShort});
    EXPECT_TRUE(p.dev.ops.isEmpty()) << "no rows wrapped over the page's top";
  }
}

TEST(PressReport, DetailColumnNeverWrapsBelowZero) {
  RecPress p;
  SRptPrssTbl t = PrssReportTable();
  t.Items[1].Digits = 0;  // a comment too narrow for the two halves
  p.r.SetPrssItemTable(t);
  const auto progs = Programs();
  p.r.SetPressPrograms(-1, 1, 1, progs.data(), QString());
  ASSERT_EQ(p.r.PrintPressProgram(), 0);
  EXPECT_EQ(p.r.Column(2).Width, 0);
}

TEST(PressReport, GoldenPagesAndSilverPixels) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTemporaryDir dir;
  CPdfDevice pdf(dir.filePath(QStringLiteral("press.pdf")));
  CDRPrint r;
  r.SetDevice(&pdf);
  r.SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
  r.SetErrorHandler([](int code) { ADD_FAILURE() << code; });
  r.SetPrssItemTable(PrssReportTable());
  const auto progs = Programs();
  r.SetPressPrograms(-1, 0, 63, progs.data(), QStringLiteral("press.prg"));
  ASSERT_EQ(r.PrintPressProgram(), 0);
  ExpectGoldenPages(kGolden, QStringLiteral("press_prg"), pdf.Path(), 3);
  // Silver (grey 192) behind the texts: page 2 (program 3) in its right
  // half only, page 1 nowhere, page 3 (mode 0) in both halves.
  const std::vector<QImage> pages = PdfPages(pdf.Path());
  ASSERT_EQ(pages.size(), 3u);
  // Pixels of silver runs at least 6 pixels long (the edges of letters
  // give short ones).
  const auto silver = [](const QImage& img, bool right) {
    int n = 0;
    const int mid = img.width() * 2 / 5;  // between the two halves
    const int x0 = right ? mid : 0, x1 = right ? img.width() : mid;
    for (int y = 0; y < img.height(); ++y) {
      int run = 0;
      for (int x = x0; x <= x1; ++x) {
        if (x < x1 && std::abs(int(img.constScanLine(y)[x]) - 192) <= 2) {
          ++run;
          continue;
        }
        if (run >= 6) n += run;
        run = 0;
      }
    }
    return n;
  };
  EXPECT_LT(silver(pages[0], false) + silver(pages[0], true), 20);
  EXPECT_GT(silver(pages[1], true), 500);
  EXPECT_LT(silver(pages[1], false), 20);
  EXPECT_GT(silver(pages[2], false), 500);
  EXPECT_GT(silver(pages[2], true), 500);
}

}  // namespace
}  // namespace press_report_test
}  // namespace tavi
