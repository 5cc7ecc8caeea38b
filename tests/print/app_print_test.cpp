// Every window that prints, opened through the main window's actions and
// printed through its own print button, with TAVI_PRINT_PDF in the
// environment as the README starts the program: each job becomes the next
// numbered PDF file, whose pages carry ink and keep it off the paper's
// border (nothing cut at the right or bottom edge). One table report and
// one chart print are compared with golden pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "alarm/ErrorForm.h"
#include "app/SrvBufHooks.h"
#include "common/SharedPrinter.h"
#include "monitor/MonitVelCurForm.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "position/ui/EditPntForm.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "print/DRPrint.h"
#include "print/SetPrintForm.h"
#include "tests/print/PdfPages.h"
#include "tests/print/PrintHook.h"
#include "tests/valuemonit/MainSession.h"

namespace tavi::test {
namespace {

// The pages of a job as pdftoppm draws them at 72 dpi: ink (dark pixels)
// on the first page, and none in the paper's border at its right and
// bottom edges (the PDF pages keep 5 mm unprinted as a printer does; 3 mm
// are checked, the rest is room for rasterising).
void ExpectWholeOnPage(const QString& pdf, int pages, const char* what) {
  SCOPED_TRACE(what);
  const std::vector<QImage> got = PdfPages(pdf);
  ASSERT_EQ(int(got.size()), pages) << pdf.toStdString();
  const QImage& p = got.front();
  const int band = 72 * 3 * 10 / 254;
  int ink = 0, right = 0, bottom = 0;
  for (int y = 0; y < p.height(); ++y) {
    const uchar* line = p.constScanLine(y);
    for (int x = 0; x < p.width(); ++x) {
      if (line[x] >= 160) continue;
      ++ink;
      if (x >= p.width() - band) ++right;
      if (y >= p.height() - band) ++bottom;
    }
  }
  EXPECT_GT(ink, 500) << "the first page is blank";
  EXPECT_EQ(right, 0) << "ink at the right edge";
  EXPECT_EQ(bottom, 0) << "ink at the bottom edge";
}

// The print settings dialog, answered with Print as soon as it shows;
// *layout: whether its margins and orientation could be changed.
void AnswerPrintSettings(int* shown, bool* layout) {
  OnNextModal([=](QDialog* d) {
    auto* f = qobject_cast<TSetPrintForm*>(d);
    if (!f) {
      d->reject();
      return;
    }
    ++*shown;
    *layout = f->gbMargin->isEnabled() && f->gbOrientation->isEnabled() && f->btnSetFont->isEnabled();
    EXPECT_TRUE(f->btnSetPrntr->isEnabled());
    f->bPrint->click();
  });
}

// File > Open with the file chosen in its dialog.
void OpenFromFileMenu(TMainForm& w, const QString& path) {
  OnNextModal([path](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    if (!fd) {
      d->reject();
      return;
    }
    fd->selectFile(path);
    static_cast<QDialog*>(fd)->accept();  // as its Open button
  });
  w.Act(QStringLiteral("FileOpen1"))->trigger();
}

template <class T>
T* ActiveChild(TMainForm& w) {
  T* f = nullptr;
  WaitFor([&] {
    for (T* c : w.findChildren<T*>())
      if (c->isVisible()) f = c;
    return f != nullptr;
  }, 5000);
  return f;
}

TEST(PrintFromTheMainWindow, EveryPrintGoesToTheNumberedPdfFiles) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const QString dir = FixedDir(QStringLiteral("app"));
  const QString prefix = QDir(dir).filePath(QStringLiteral("job"));
  const QByteArray oldEnv = qgetenv("TAVI_PRINT_PDF");
  qputenv("TAVI_PRINT_PDF", prefix.toLocal8Bit());
  const auto job = [&](int n) { return prefix + QString::asprintf("%03d.pdf", n); };

  // The files in a fixed folder: their paths are printed in title lines.
  const QString in = FixedDir(QStringLiteral("app-files"));
  const auto copy = [&](const char* from) {
    const QString to = QDir(in).filePath(QFileInfo(QString::fromUtf8(from)).fileName());
    EXPECT_TRUE(QFile::copy(QString::fromUtf8(from), to)) << from;
    return to;
  };
  const QString pntFile = copy(TAVI_FIXTURES "/position/example_ext.ptx06");
  const QString prsFile = copy(TAVI_FIXTURES "/pressmonit/golden.psmks");
  const QString srvFile = copy(TAVI_FIXTURES "/srvbuf/two_channels.bsmks");

  SimLine line;
  sim::SAxisConfig c;
  c.Station = 1;
  line.Bus().AddAxis(c);
  MainSession s;
  // As the program's start wires the servo monitor around its main window.
  InstallSrvBufHooks();
  ASSERT_TRUE(s.Connect(line, 1));
  InstallSrvBufWindows(*s.w);
  s.home.boxes.answer = kIdYes;
  ASSERT_NE(pDRPrint, nullptr);
  // The date line of the golden page.
  const QLocale oldLocale;
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  pDRPrint->SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
  int dialogs = 0;
  bool layout = false;

  // A position table of 16 columns on the default portrait page: it prints
  // whole, in a smaller size of the print font.
  OpenFromFileMenu(*s.w, pntFile);
  auto* pnt = ActiveChild<TEditPntForm>(*s.w);
  ASSERT_NE(pnt, nullptr);
  AnswerPrintSettings(&dialogs, &layout);
  pnt->findChild<QToolButton*>(QStringLiteral("tbPrint"))->click();
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(layout) << "a table print sets its own page";
  ASSERT_TRUE(QFile::exists(job(1)));
  ExpectWholeOnPage(job(1), 1, "position table");
  ExpectGoldenPages(QStringLiteral(TAVI_PRINT_GOLDEN), QStringLiteral("app_pnt_ext_portrait"), job(1), 1);
  FrameOf(pnt)->close();

  // The press monitor viewer's chart: the dialog with only the printer to
  // choose, one landscape page.
  OpenFromFileMenu(*s.w, prsFile);
  auto* prs = ActiveChild<TDspMonitSrvPrsForm>(*s.w);
  ASSERT_NE(prs, nullptr);
  AnswerPrintSettings(&dialogs, &layout);
  prs->tbtnPrint->click();
  EXPECT_EQ(dialogs, 2);
  EXPECT_FALSE(layout) << "the chart lays out its page itself";
  ASSERT_TRUE(QFile::exists(job(2)));
  ExpectWholeOnPage(job(2), 1, "press monitor chart");
  ExpectGoldenPages(QStringLiteral(TAVI_PRINT_GOLDEN), QStringLiteral("app_press_chart"), job(2), 1);
  EXPECT_GT(PdfPages(job(2)).front().width(), PdfPages(job(2)).front().height()) << "landscape";
  FrameOf(prs)->close();

  // The servo monitor's recording: the program's dialog, not the system's.
  OpenFromFileMenu(*s.w, srvFile);
  auto* srv = ActiveChild<TMonitSrvBufForm>(*s.w);
  ASSERT_NE(srv, nullptr);
  AnswerPrintSettings(&dialogs, &layout);
  srv->tbtnPrint->click();
  EXPECT_EQ(dialogs, 3);
  EXPECT_FALSE(layout);
  ASSERT_TRUE(QFile::exists(job(3)));
  ExpectWholeOnPage(job(3), 1, "servo monitor chart");
  FrameOf(srv)->close();

  // The velocity/current monitor of the axis: asked, then printed.
  s.w->Act(QStringLiteral("MoniVelCur"))->trigger();
  auto* vc = s.WaitWindow<TMonitVelCurForm>();
  ASSERT_NE(vc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return vc->PrintButton()->isEnabled(); }, 5000));
  const size_t boxes = s.home.boxes.boxes.size();
  QTest::mouseClick(vc->PrintButton(), Qt::LeftButton);
  EXPECT_EQ(s.home.boxes.boxes.size(), boxes + 1) << "the question before the print";
  ASSERT_TRUE(QFile::exists(job(4)));
  ExpectWholeOnPage(job(4), 1, "velocity/current charts");
  FrameOf(vc)->close();

  // The alarm list of the axis.
  MainSession::ChooseFirstAxis();
  s.w->Act(QStringLiteral("MoniErr"))->trigger();
  auto* err = s.WaitWindow<TErrorForm>();
  ASSERT_NE(err, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !err->Waiting() && err->PrintAction()->isEnabled(); }, 10000));
  AnswerPrintSettings(&dialogs, &layout);
  err->PrintAction()->trigger();
  EXPECT_EQ(dialogs, 4);
  EXPECT_TRUE(layout);
  ASSERT_TRUE(QFile::exists(job(5)));
  ExpectWholeOnPage(job(5), 1, "alarm list");
  FrameOf(err)->close();

  EXPECT_FALSE(QFile::exists(job(6)));
  EXPECT_EQ(LastSharedPdf(), job(5));
  qputenv("TAVI_PRINT_PDF", oldEnv);
  QLocale::setDefault(oldLocale);
}

}  // namespace
}  // namespace tavi::test
