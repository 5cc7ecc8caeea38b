// Every window that prints, opened through the main window's actions and
// printed through its own print button, with TAVI_PRINT_PDF in the
// environment as the README starts the program: each job becomes the next
// numbered PDF file, whose pages carry ink and keep it off the paper's
// border (nothing cut at the right or bottom edge). One table report and
// one chart print are compared with golden pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "alarm/ErrorForm.h"
#include "app/SrvBufHooks.h"
#include "common/SharedPrinter.h"
#include "monitor/ui/MonitVelCurForm.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "position/ui/EditPntForm.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "print/DRPrint.h"
#include "print/SetPrintForm.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/ui/SelectParaForm.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"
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
// The file name typed into the open dialog's name box and Open pressed, as
// the user does (the box has the focus once the dialog is active, and a
// name chosen otherwise is not put into a box that has it).
void ChooseFile(QFileDialog* fd, const QString& path) {
  if (auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    name->setText(path);
  else
    fd->selectFile(path);
  static_cast<QDialog*>(fd)->accept();  // as its Open button
}

void OpenFromFileMenu(TMainForm& w, const QString& path) {
  OnNextModal([path](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    if (!fd) {
      d->reject();
      return;
    }
    ChooseFile(fd, path);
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

// TAVI_PRINT_PDF pointed at numbered jobs in a fixed folder for one test,
// as the README starts the program; the variable is put back afterwards.
struct PdfJobs {
  explicit PdfJobs(const char* folder)
      : prefix(QDir(FixedDir(QString::fromLatin1(folder))).filePath(QStringLiteral("job"))),
        oldEnv(qgetenv("TAVI_PRINT_PDF")) {
    qputenv("TAVI_PRINT_PDF", prefix.toLocal8Bit());
  }
  ~PdfJobs() { qputenv("TAVI_PRINT_PDF", oldEnv); }
  QString operator()(int n) const { return prefix + QString::asprintf("%03d.pdf", n); }
  const QString prefix;
  const QByteArray oldEnv;
};

TEST(PrintFromTheMainWindow, EveryPrintGoesToTheNumberedPdfFiles) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const PdfJobs job("app");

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
  QLocale::setDefault(oldLocale);
}

// The dialogs on the way to a print, answered as a user answers them while
// the print runs: the first axis, all programs, the whole range, Print.
struct PrintPathAnswers {
  QTimer timer;
  int settings = 0;
  bool layout = false;
  QString file;  // chosen in a file dialog
  bool onePrg = false;  // the first program, not all
  PrintPathAnswers() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      if (auto* fd = qobject_cast<QFileDialog*>(d); fd && !file.isEmpty()) {
        ChooseFile(fd, file);
      } else if (auto* f = qobject_cast<TSetPrintForm*>(d)) {
        ++settings;
        layout = f->gbMargin->isEnabled() && f->gbOrientation->isEnabled() && f->btnSetFont->isEnabled();
        f->bPrint->click();
      } else if (auto* r = qobject_cast<TSetRangeNoPrgForm*>(d)) {
        r->btOk->click();
      } else if (auto* k = qobject_cast<TSelectParaForm*>(d)) {
        k->findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->setChecked(true);  // the user's
        k->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
      } else if (auto* n = qobject_cast<TSlctNoPrgrmForm*>(d)) {
        if (onePrg) {
          n->rbPrgSlct->setChecked(true);
          n->cbNoPrg->setCurrentIndex(0);
        } else {
          n->rbPrgAll->setChecked(true);
        }
        n->btnOk->click();
      } else if (auto* list = d->findChild<QListWidget*>(QStringLiteral("ListBox1"))) {
        if (list->count() > 0) list->setCurrentRow(0);
        if (auto* b = d->findChild<QPushButton*>(QStringLiteral("bSelectOne"))) b->click();
        if (auto* ok = d->findChild<QPushButton*>(QStringLiteral("bOK"))) ok->click();
      } else {
        d->reject();
      }
    });
    timer.start(10);
  }
};

// The editors that print what they read from a controller: the parameter
// list of a register controller, the program table and one program of a
// servo press,
// opened through their menu items and printed through their buttons.
TEST(PrintFromTheMainWindow, ParameterListAndPressProgramsGoToThePdfFiles) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const PdfJobs job("app-editors");

  SimLine line;
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = 0xAA0D;
  c.ServoPress = true;
  line.Bus().AddAxis(c);
  MainSession s;
  ASSERT_TRUE(s.Connect(line, 1));
  s.home.boxes.answer = kIdYes;
  ASSERT_NE(pDRPrint, nullptr);

  {
    PrintPathAnswers answers;
    s.w->Act(QStringLiteral("ParaEdit"))->trigger();
    auto* para = ActiveChild<TEditParaModbusForm>(*s.w);
    ASSERT_NE(para, nullptr);
    ASSERT_TRUE(WaitFor([&] { return para->Step() == 0 && para->tbPrint->isEnabled(); }, 20000));
    para->tbPrint->click();
    EXPECT_EQ(answers.settings, 1);
    EXPECT_TRUE(answers.layout) << "a table print sets its own page";
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(job(1)); }, 10000));
    ExpectWholeOnPage(job(1), 6, "parameter list");  // the simulated axis's user parameters
    FrameOf(para)->close();
  }
  {
    PrintPathAnswers answers;
    s.w->Act(QStringLiteral("PrgEdit"))->trigger();
    auto* table = ActiveChild<TPrgrmTblSrvPrssForm>(*s.w);
    ASSERT_NE(table, nullptr);
    auto* print = table->findChild<QToolButton*>(QStringLiteral("tbPrint"));
    ASSERT_NE(print, nullptr);
    // Printed once the programs are read (its progress box holds the user
    // until then).
    ASSERT_TRUE(WaitFor([&] { return table->Xfer().Idle() && table->Table().Count() > 0 && print->isEnabled(); }, 20000));
    print->click();
    EXPECT_EQ(answers.settings, 1);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(job(2)); }, 10000));
    ExpectWholeOnPage(job(2), 1, "press program table");  // the range the dialog offers: the chosen program
    FrameOf(table)->close();
  }
  {
    PrintPathAnswers answers;
    answers.onePrg = true;
    s.w->Act(QStringLiteral("PrgEdit"))->trigger();
    auto* one = ActiveChild<TProgramSrvPrssForm>(*s.w);
    ASSERT_NE(one, nullptr);
    auto* print = one->findChild<QToolButton*>(QStringLiteral("tbPrint"));
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(WaitFor([&] { return one->Xfer().Idle() && one->Edit().ModePrss >= 0 && print->isEnabled(); }, 20000));
    print->click();
    EXPECT_EQ(answers.settings, 1);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(job(3)); }, 10000));
    ExpectWholeOnPage(job(3), 1, "one press program");
    FrameOf(one)->close();
  }
  EXPECT_FALSE(QFile::exists(job(4)));
}

// Files of the other editors, opened through File > Open, printed through
// their own buttons; backup files printed through the backup print action.
TEST(PrintFromTheMainWindow, TheOtherEditorsAndTheBackupPrintGoToThePdfFiles) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const PdfJobs job("app-files-more");

  SimLine line;
  sim::SAxisConfig c;
  c.Station = 1;
  line.Bus().AddAxis(c);
  MainSession s;
  ASSERT_TRUE(s.Connect(line, 1));
  s.home.boxes.answer = kIdYes;
  ASSERT_NE(pDRPrint, nullptr);

  const struct {
    const char* file;
    const char* window;  // the editor's class; null: the backup print action
    const char* button;
    int jobs;  // a backup prints its positions, system and user parameters
  } cases[] = {
      {"/position/qv_push.ptx52", "tavi::TEditPntQVForm", "tbtnPrint", 1},
      {"/position/dova_pattern3.ptx18", "tavi::TEditPntDovaForm", "tbPrint", 1},
      {"/datafiles/oldpara_offline.pmx02", "tavi::TEditParaForm", "tbPrint", 1},
      {"/datafiles/dump_small.bkx06", nullptr, nullptr, 3},
      {"/datafiles/bkup_ascii.bkx02", nullptr, nullptr, 3},
  };
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    PrintPathAnswers answers;
    answers.file = QStringLiteral(TAVI_FIXTURES) + QString::fromLatin1(k.file);
    if (k.window) {
      s.w->Act(QStringLiteral("FileOpen1"))->trigger();
      QWidget* form = nullptr;
      ASSERT_TRUE(WaitFor([&] {
        for (QMdiSubWindow* sub : s.w->MdiArea()->subWindowList())
          if (sub->widget() && QLatin1String(sub->widget()->metaObject()->className()) == QLatin1String(k.window))
            form = sub->widget();
        return form != nullptr;
      }, 5000));
      auto* print = form->findChild<QToolButton*>(QString::fromLatin1(k.button));
      ASSERT_NE(print, nullptr);
      ASSERT_TRUE(WaitFor([&] { return print->isEnabled(); }, 5000));
      print->click();
      FrameOf(form)->close();
    } else {
      s.w->Act(QStringLiteral("FileBackupPrint"))->trigger();
    }
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(job(n + k.jobs)); }, 10000));
    EXPECT_EQ(answers.settings, 1);
    for (int j = 0; j < k.jobs; ++j) {
      ++n;
      const int pages = int(PdfPages(job(n)).size());
      ASSERT_GE(pages, 1);
      ExpectWholeOnPage(job(n), pages, k.file);
    }
  }
  EXPECT_FALSE(QFile::exists(job(n + 1)));
}

}  // namespace
}  // namespace tavi::test
