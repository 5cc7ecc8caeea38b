// The frequency tool's prints: the print dialog's choices and ranges, and
// the six jobs on the report printer as PDF files (text through pdftotext,
// pages through pdfinfo and pdftoppm), with the refusals and failures told.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/FranaPrint.h"
#include "common/MsgBox.h"
#include "frequency/lib/DatAnlyFft.h"
#include "frequency/tool/FranaPrintForm.h"
#include "frequency/tool/FranaText.h"
#include "chart/CustomChart.h"
#include "record/ui/MonitSrvBuf.h"
#include "print/DRPrint.h"
#include "print/PrintDev.h"
#include "tests/frequency/ToolUiFixture.h"
#include "tests/print/PdfPages.h"

namespace tavi {
namespace {

bool HavePopplerTools() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() && HavePdftoppm();
}

QString Run(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF in compatibility form (pdftotext gives some kanji as
// their radicals' code points).
QString PdfText(const QString& pdf) {
  return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
      .normalized(QString::NormalizationForm_KC);
}
// Text n of the tool in the same form.
QString Txt(int n) { return TextFrana(n).normalized(QString::NormalizationForm_KC); }

int PdfPageCount(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run(QStringLiteral("pdfinfo"), {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class FranaPrint : public test::FranaToolFixture {
 protected:
  void SetUp() override {
    FranaToolFixture::SetUp();
    w = Open(csv, true);
    ASSERT_NE(w, nullptr);
    w->sbtnExecFft->click();
    ASSERT_EQ(w->Model().Dat().FftDone, 1);
    // The report printer's font as the window's, so that pages and groups
    // do not follow the test machine's default font.
    w->setFont(prt.GetFont());
    prt.SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    prt.SetErrorHandler([this](int code) { errors.push_back(code); });
  }
  // Prints job to name.pdf; the printer's result.
  int ToPdf(const SFranaPrtJob& job, const char* name) {
    pdf = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
    dev = std::make_unique<CPdfDevice>(pdf);
    prt.SetDevice(dev.get());
    return prt.PrintFrana(job);
  }

  QString pdf;
  TFranaMainForm* w = nullptr;
  CDRPrint prt;
  std::unique_ptr<CPdfDevice> dev;
  std::vector<int> errors;
};

TEST_F(FranaPrint, MeasuredListRowsAndPages) {
  if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext, pdfinfo or pdftoppm missing";
  // 0.000 to 0.010 s at 1 ms: 11 rows, indices 0..10, on one page under
  // the titles and the condition table.
  ASSERT_EQ(ToPdf(PrtListDatSmpl(*w, 0.0, 0.010), "short"), 0);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(PdfPageCount(pdf), 1);
  const QString text = PdfText(pdf);
  const QRegularExpression row(QStringLiteral("^\\s*(\\d+\\.\\d{3})\\s+(-?\\d+\\.\\d+)\\s*$"),
                               QRegularExpression::MultilineOption);
  QStringList times;
  for (auto it = row.globalMatch(text); it.hasNext();) times << it.next().captured(1);
  ASSERT_EQ(times.size(), 11) << text.toStdString();
  EXPECT_EQ(times.first(), QStringLiteral("0.000"));
  EXPECT_EQ(times.last(), QStringLiteral("0.010"));
  for (int msg : {112, 104, 105, 106, 86, 111}) EXPECT_TRUE(text.contains(Txt(msg))) << msg;
  EXPECT_TRUE(text.contains(QStringLiteral("[decay.csv] - Axis0")));
  EXPECT_TRUE(text.contains(QStringLiteral("1/1")));

  // The first 3 s: as many pages as the arithmetic gives for the
  // printer's rows and groups, the last value on the last page.
  const int orientation = prt.GetOrientation();
  const QFont font = prt.GetFont();
  ASSERT_EQ(ToPdf(PrtListDatSmpl(*w, 0.0, 2.999), "whole"), 0);
  const int groups = prt.GetColCount() / 3;
  ASSERT_GE(groups, 2);
  const int pages = CalcQntPagePrtFrana(3000, 0, kQntRowCondSmpl, groups, prt.GetRowsPerPage());
  EXPECT_GT(pages, 10);
  EXPECT_EQ(PdfPageCount(pdf), pages);
  const QString whole = PdfText(pdf);
  EXPECT_TRUE(whole.contains(QStringLiteral("2.999")));
  EXPECT_TRUE(whole.contains(QStringLiteral("%1/%1").arg(pages)));
  // The printer's own settings come back after the job.
  EXPECT_EQ(prt.GetOrientation(), orientation);
  EXPECT_EQ(prt.GetFont(), font);
  EXPECT_EQ(prt.GetTopMarginMm(), 5);
}

TEST_F(FranaPrint, TargetAndSpectrumListsWithTheirConditions) {
  if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext, pdfinfo or pdftoppm missing";
  const SDatAnlyFft& d = w->Model().Dat();
  ASSERT_EQ(ToPdf(PrtListDatTrgtFft(*w, d.StartTimeFft, d.StartTimeFft + 0.004), "target"), 0);
  QString text = PdfText(pdf);
  for (int msg : {113, 108, 19, 21, 22, 23, 25}) EXPECT_TRUE(text.contains(Txt(msg))) << msg;
  EXPECT_TRUE(text.contains(Txt(27 + d.TypeWinFnc)));
  EXPECT_TRUE(text.contains(QString::number(d.QntDatUse)));
  // A target range ending before the analysis start: no rows, the
  // condition table still printed on its one page.
  ASSERT_EQ(ToPdf(PrtListDatTrgtFft(*w, d.StartTimeFft - 2.0, d.StartTimeFft - 1.0), "before"), 0);
  EXPECT_EQ(PdfPageCount(pdf), 1);
  text = PdfText(pdf);
  EXPECT_TRUE(text.contains(Txt(108)));
  EXPECT_FALSE(QRegularExpression(QStringLiteral("^\\s*-?\\d+\\.\\d+\\s+-?\\d+\\.\\d+\\s*$"),
                                  QRegularExpression::MultilineOption)
                   .match(text)
                   .hasMatch())
      << text.toStdString();
  // A spectrum range: 0 to 1 Hz holds the bins up to T Hz.
  ASSERT_EQ(ToPdf(PrtListDatRsltFft(*w, 0.0, 1.0), "spectrum"), 0);
  text = PdfText(pdf);
  for (int msg : {114, 24, 47, 67}) EXPECT_TRUE(text.contains(Txt(msg))) << msg;
  const QRegularExpression row(QStringLiteral("^\\s*(\\d+\\.\\d{5})\\s+(\\d+\\.\\d{5})\\s*$"),
                               QRegularExpression::MultilineOption);
  int rows = 0;
  for (auto it = row.globalMatch(text); it.hasNext(); it.next()) ++rows;
  EXPECT_EQ(rows, int(std::floor(d.TrgtTimeFft + 1e-9)) + 1) << text.toStdString();
  EXPECT_TRUE(errors.empty());
}

TEST_F(FranaPrint, GraphsAreLandscapeWithTheChart) {
  if (!HavePopplerTools()) GTEST_SKIP() << "pdftotext, pdfinfo or pdftoppm missing";
  const struct {
    SFranaPrtJob job;
    int title;
  } cases[] = {{PrtGraphDatSmpl(*w), 101}, {PrtGraphDatTrgtFft(*w), 109}, {PrtGraphDatRsltFft(*w), 107}};
  for (const auto& c : cases) {
    ASSERT_EQ(ToPdf(c.job, "graph"), 0) << c.title;
    EXPECT_TRUE(PdfText(pdf).contains(Txt(c.title))) << c.title;
    const std::vector<QImage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u) << c.title;
    const QImage& p = pages[0];
    EXPECT_GT(p.width(), p.height()) << "landscape " << c.title;
    // The chart (grid, axes, curve) fills the lower part of the page.
    int ink = 0;
    for (int y = p.height() / 2; y < p.height() * 3 / 4; ++y)
      for (int x = p.width() / 5; x < p.width() * 4 / 5; ++x) ink += p.pixelColor(x, y).lightness() < 200;
    EXPECT_GT(ink, 1000) << c.title;
    // It takes the page down to the footer: its plot and scale reach below
    // 85 % of the page's height.
    int low = 0;
    for (int y = p.height() * 85 / 100; y < p.height() * 92 / 100; ++y)
      for (int x = p.width() / 5; x < p.width() * 4 / 5; ++x) low += p.pixelColor(x, y).lightness() < 200;
    EXPECT_GT(low, 200) << c.title;
  }
  EXPECT_EQ(prt.GetOrientation(), 0);
  EXPECT_TRUE(errors.empty());
  // The selection bands printed hidden are shown again.
  EXPECT_TRUE(w->MonitSmpl()->Band().active);
  EXPECT_TRUE(w->ChartRslt()->Band().active);
}

TEST_F(FranaPrint, RefusalsAndFailuresAreTold) {
  // A font so large that the first page holds no data row: refused before
  // a document starts, told once, no file.
  SFranaPrtJob big = PrtListDatSmpl(*w, 0.0, 1.0);
  big.Font.setPointSize(120);
  EXPECT_EQ(ToPdf(big, "big"), -1);
  EXPECT_EQ(errors, std::vector<int>{kPrintPageTooSmall});
  EXPECT_FALSE(QFileInfo::exists(pdf));
  // A file that cannot be written: the job fails and says so.
  errors.clear();
  dev = std::make_unique<CPdfDevice>(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
  prt.SetDevice(dev.get());
  EXPECT_EQ(prt.PrintFrana(PrtListDatSmpl(*w, 0.0, 0.010)), -1);
  EXPECT_EQ(errors.size(), 1u);
  // A graph without a chart to draw is no silent blank page either.
  errors.clear();
  SFranaPrtJob blank = PrtGraphDatSmpl(*w);
  blank.Draw = nullptr;
  EXPECT_EQ(ToPdf(blank, "blank"), -1);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(FranaPrint, DialogChoicesAndRanges) {
  const SDatAnlyFft& d = w->Model().Dat();
  SPrtOptFrana opt;
  {
    TFranaPrintForm dlg(w, &opt, d, w->font());
    for (int g = 0; g < 3; ++g) {
      EXPECT_TRUE(dlg.chkList[size_t(g)]->isChecked()) << g;
      EXPECT_TRUE(dlg.chkGraph[size_t(g)]->isChecked()) << g;
    }
    // Tags: 0/1 measured to/from, 2/3 target, 4/5 spectrum.
    EXPECT_EQ(dlg.edtRng[0]->text(), QStringLiteral("29.999"));
    EXPECT_EQ(dlg.edtRng[1]->text(), QStringLiteral("0.000"));
    EXPECT_EQ(dlg.edtRng[4]->text(), QStringLiteral("30.00000"));
    const struct {
      int tag;
      const char* typed;
      const char* shown;
    } edits[] = {
        {0, "40", "29.999"},     // a "to" above the maximum becomes the maximum
        {0, "5.5", "5.500"},
        {1, "7", "5.500"},       // a "from" above the "to" becomes the "to"
        {1, "-1", "1.000"},      // the sign is refused as it is typed
        {5, "12.3456789", "12.34567"},  // no more decimals than the format's
    };
    for (const auto& e : edits) {
      QLineEdit* ed = dlg.edtRng[size_t(e.tag)];
      ed->setFocus();
      ed->selectAll();
      QTest::keyClicks(ed, QString::fromLatin1(e.typed));
      QTest::keyClick(ed, Qt::Key_Return);
      EXPECT_EQ(ed->text(), QString::fromLatin1(e.shown)) << e.typed;
    }
    // The list check switches its range controls.
    dlg.chkList[0]->click();
    EXPECT_FALSE(dlg.edtRng[0]->isEnabled());
    dlg.chkList[0]->click();
    dlg.chkGraph[1]->click();
    EXPECT_TRUE(dlg.edtRng[0]->isEnabled());
    dlg.btnPrint->click();
    EXPECT_EQ(dlg.result(), 1);
  }
  EXPECT_DOUBLE_EQ(opt.Rng[0][0], 1.0);
  EXPECT_DOUBLE_EQ(opt.Rng[0][1], 5.5);
  EXPECT_DOUBLE_EQ(opt.Rng[2][0], 12.34567);
  EXPECT_EQ(std::vector<int>(opt.Flg, opt.Flg + 6), (std::vector<int>{1, 1, 1, 0, 1, 1}));

  // "Select all" gives back the whole range; Close fills nothing.
  SPrtOptFrana closed;
  TFranaPrintForm dlg(w, &closed, d, w->font());
  dlg.edtRng[0]->setText(QStringLiteral("3"));
  dlg.CommitRng(0);
  dlg.btnSlctAllClick(0);
  EXPECT_EQ(dlg.edtRng[0]->text(), QStringLiteral("29.999"));
  EXPECT_DOUBLE_EQ(dlg.Value(0), 29.999);
  dlg.btnCloseClick();
  EXPECT_EQ(dlg.result(), 2);
  EXPECT_EQ(closed.Flg[0], 0);
}

TEST_F(FranaPrint, SpectrumFileOffersOnlyTheSpectrumPrints) {
  SDatAnlyFft& d = w->Model().Dat();
  d.Online = 0;
  SPrtOptFrana opt;
  TFranaPrintForm dlg(w, &opt, d, w->font());
  for (int g = 0; g < 2; ++g) {
    EXPECT_FALSE(dlg.chkList[size_t(g)]->isEnabled());
    EXPECT_FALSE(dlg.chkGraph[size_t(g)]->isChecked());
  }
  EXPECT_TRUE(dlg.chkList[2]->isChecked());
  EXPECT_TRUE(dlg.chkGraph[2]->isChecked());
  d.Online = 1;
}

TEST_F(FranaPrint, PrintButtonRunsTheDialogThenThePrints) {
  EXPECT_TRUE(w->tbtnPrint->isVisible());
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TFranaPrintForm*>(QApplication::activeModalWidget());
    if (d) d->btnPrint->click();
  });
  w->tbtnPrint->click();
  ASSERT_EQ(host.printed.size(), 1u);
  EXPECT_EQ(host.printed[0].Flg[4], 1);
  // Closed: nothing printed.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TFranaPrintForm*>(QApplication::activeModalWidget());
    if (d) d->btnClose->click();
  });
  w->tbtnPrint->click();
  EXPECT_EQ(host.printed.size(), 1u);
}

}  // namespace
}  // namespace tavi
