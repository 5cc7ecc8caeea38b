// The program as scripts/run.sh starts it: this test program lies in the
// program's own folder, beside the program, the tuning and analysis
// libraries and DB_VOZAZU as the build places them, and the main window is
// given no folder: it finds its folder, libraries and data itself. The
// tools open through the main window's actions, against the simulator.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "data/RegImage.h"
#include "frequency/tool/FranaForms.h"
#include "frequency/tool/FranaPrintForm.h"
#include "print/SetPrintForm.h"
#include "tests/print/PdfPages.h"
#include "tests/app/AppTestUtil.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tests/tuning/TuneAppUtil.h"
#include "tuning/lib/RavDataFolder.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi {
namespace {

class ProgramStart : public test::SimRecorderRig {
 public:
  void SetUp() override { EnvSetting.MthodAcqDatMonit = 2; }  // no low-speed notice before an engine
  void TearDown() override {
    if (main) main->MdiArea()->closeAllSubWindows();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::SimRecorderRig::TearDown();
  }
  // The main window exactly as the program's start makes it.
  void Open() {
    main = std::make_unique<TMainForm>(MainFormOptions{});
    EnvSetting.MthodAcqDatMonit = 2;
  }
  // A register controller of the type at station 1 (axis 0) that the
  // tuning data knows: SL42-M, 5 mm lead, 300 mm stroke, in MANU mode.
  void Controller(uint16_t type) {
    // The simulator program's own defaults (sim/main.cpp).
    sim::SAxisConfig c;
    c.Recorder.RealTime = true;
    c.Recorder.Cycle = 1;
    c.MainteValues = true;
    c.Station = 1;
    c.TypeCode = type;
    c.ActuatorSet[0] = 1u | 1u << 16;
    c.ActuatorSet[1] = 300;
    Start(c);
    Ctl()->SetManu(true);
    test::InstallSimMap(0, *Ctl());
    PollStatus(true);
  }
  std::vector<QString> Children() const {
    std::vector<QString> out;
    for (QMdiSubWindow* s : main->MdiArea()->subWindowList()) out.push_back(s->widget()->metaObject()->className());
    return out;
  }

  test::TempHome home;
  std::unique_ptr<TMainForm> main;
};

TEST_F(ProgramStart, TheMainWindowFindsItsFolderItsLibrariesAndTheTuningData) {
  Open();
  const QString folder = main->ProgramFolderPath();
  EXPECT_EQ(QDir(folder), QDir(QCoreApplication::applicationDirPath()));
  EXPECT_FALSE(folder.endsWith(u'/')) << folder.toStdString();
  EXPECT_TRUE(QFileInfo(DbVozAzuFolder(folder)).isDir());
  EXPECT_TRUE(main->RavEriZeviLib().Usable());
  EXPECT_TRUE(main->FranaLib().Usable());
  EXPECT_TRUE(main->Act(QStringLiteral("ParaRavEriZevi"))->isVisible());
  EXPECT_TRUE(main->Act(QStringLiteral("ParaFrana"))->isVisible());
}

TEST_F(ProgramStart, OfflineTheDialogListsTheMotorTypesAndTheTuningWindowOpens) {
  Open();
  int categories = -1;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&categories] {
    auto* d = qobject_cast<TSlctAxisRavEriZeviForm*>(QApplication::activeModalWidget());
    if (!d) return;
    d->rbOffLine->setChecked(true);
    d->rbOnLineClick();
    categories = d->cmbSlctCtgryMotor->count();
    if (categories > 0) d->cmbSlctCtgryMotor->setCurrentIndex(0);
    d->btnOkClick();
    if (d->isVisible()) d->btnCancelClick();
  });
  answer.start(5);
  main->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  answer.stop();
  EXPECT_GT(categories, 0);
  TVozAzuTuningForm* w = test::TuningWindow(*main);
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(home.boxes.boxes.size());
  EXPECT_EQ(w->NoAxis, -1);
  EXPECT_TRUE(home.boxes.boxes.empty());
}

TEST_F(ProgramStart, OnlineTheTuningWindowOpensOnTheSimulatorsRegisterAxis) {
  Open();
  Controller(0xAE30);
  test::AxisDialogAnswerer dlg(0);
  main->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
  EXPECT_EQ(dlg.shown, 1);
  TVozAzuTuningForm* w = test::TuningWindow(*main);
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(test::RavToolCodes(home.boxes.boxes));
  EXPECT_EQ(w->NoAxis, 0);
  EXPECT_TRUE(home.boxes.boxes.empty());
}

// The frequency tool on each controller type the simulator offers: the
// data-source dialog lists the axis, and OK opens the window as a child of
// the main window or says why not (the default type's waveform channels
// are none the servo monitor knows); it is never silent.
TEST_F(ProgramStart, TheFrequencyToolOpensOrSaysWhyOnEveryControllerType) {
  Open();
  EnvSetting.Prt = 1;  // the axis list is the Modbus controllers'
  const struct {
    uint16_t type;
    bool opens;
  } cases[] = {{0xAC00, false}, {0xAE30, true}, {0xAC35, true}, {0xAA0D, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::number(c.type, 16).toStdString());
    Controller(c.type);
    home.boxes.boxes.clear();
    int listed = -1;
    bool stayedOpen = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TFranaSlctDatForm*>(QApplication::activeModalWidget());
      if (!d) return;
      answer.stop();
      listed = d->cmbNoAxis->count();
      if (listed > 0) {
        d->rbCtl->setChecked(true);
        d->btnOk->click();
      }
      stayedOpen = d->isVisible();
      if (stayedOpen) d->btnCancel->click();
    });
    answer.start(5);
    // The menu item as the main window's idle update leaves it.
    ASSERT_TRUE(test::WaitFor([this] { return main->Act(QStringLiteral("ParaFrana"))->isEnabled(); }, 3000));
    main->Act(QStringLiteral("ParaFrana"))->trigger();
    ASSERT_EQ(listed, 1);
    EXPECT_FALSE(stayedOpen);
    TFranaMainForm* f = FranaMainForm();
    if (!c.opens) {
      EXPECT_EQ(f, nullptr);
      ASSERT_EQ(home.boxes.boxes.size(), 1u);
      EXPECT_EQ(home.boxes.boxes[0].text, QStringLiteral("ｻｰﾎﾞﾓﾆﾀ機能未搭載のため、新規ｺﾝﾄﾛｰﾗﾃﾞｰﾀ取り込みできません。"));
      continue;
    }
    ASSERT_NE(f, nullptr) << (home.boxes.boxes.empty() ? std::string() : home.boxes.boxes[0].text.toStdString());
    EXPECT_TRUE(home.boxes.boxes.empty());
    auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), main->MdiArea());
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FranaMainForm().isNull());
  }
}

// The frequency tool as the main window's menu opens it on a main window
// that fills a 1600 x 1100 screen: at 9 pt the whole window lies within
// the work area, so "FFT解析実行" is reached without scrolling. With TAVI_SHOTS_DIR the window is saved as a picture
// at the size it opened.
TEST_F(ProgramStart, TheFrequencyWindowFitsTheWorkAreaOfA1600x1100Screen) {
  // A settings file (no first-start dialog), the monitor's fast path (no
  // low-speed notice); the MANU mode question of the shown window answered.
  home.WriteSettings(test::SettingsText({{"IndexMthodAcqDatMonit:", "2"}}));
  test::ManuChoiceAnswerer manu;
  {
    const int pt = 9;
    Open();
    EnvSetting.Prt = 1;
    QFont f = main->font();
    f.setPointSize(pt);
    main->setFont(f);
    main->resize(1600, 1100 - 30);  // the screen less the window's title bar
    main->show();
    Controller(0xAE30);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TFranaSlctDatForm*>(QApplication::activeModalWidget());
      if (!d) return;
      answer.stop();
      d->rbCtl->setChecked(true);
      d->btnOk->click();
    });
    answer.start(5);
    ASSERT_TRUE(test::WaitFor([this] { return main->Act(QStringLiteral("ParaFrana"))->isEnabled(); }, 3000));
    main->Act(QStringLiteral("ParaFrana"))->trigger();
    TFranaMainForm* form = FranaMainForm();
    ASSERT_NE(form, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(sub, nullptr);
    QCoreApplication::processEvents();
    // The work area of the main window filling the screen: the screen less
    // the window's own frame, menus, bars and panels, as measured here (an
    // offscreen test's screen may be smaller than the one meant).
    const QSize chrome = main->size() - main->MdiArea()->viewport()->size();
    const QSize area = QSize(1600, 1100 - 30) - chrome;
    std::printf("%d pt: work area %dx%d (shown %dx%d), window %dx%d\n", pt, area.width(), area.height(),
                main->MdiArea()->viewport()->width(), main->MdiArea()->viewport()->height(), sub->width(), sub->height());
    EXPECT_LE(sub->width(), area.width());
    EXPECT_LE(sub->height(), area.height());
    // The form whole within its frame, the button within the form.
    EXPECT_TRUE(sub->contentsRect().contains(form->geometry()));
    QPushButton* fft = form->sbtnExecFft;
    ASSERT_TRUE(fft->isVisible());
    EXPECT_TRUE(form->rect().contains(QRect(fft->mapTo(form, QPoint(0, 0)), fft->size())));
    const QString shots = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
    if (!shots.isEmpty()) {
      EXPECT_TRUE(sub->grab().save(QDir(shots).filePath(QStringLiteral("frequency-open.png"))));
    }
    main->MdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
  }
}

// A measurement file opened in the frequency tool through the main
// window's menu prints, through the tool's print button and its print
// options, into the numbered PDF files of TAVI_PRINT_PDF as the README
// starts the program.
TEST_F(ProgramStart, TheFrequencyToolPrintsAMeasurementIntoThePdfFiles) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  QTemporaryDir out;
  const QString prefix = QDir(out.path()).filePath(QStringLiteral("job"));
  const QByteArray oldEnv = qgetenv("TAVI_PRINT_PDF");
  qputenv("TAVI_PRINT_PDF", prefix.toLocal8Bit());
  Open();
  int settings = 0, chosen = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    if (auto* src = qobject_cast<TFranaSlctDatForm*>(d)) {
      src->rbFileFam->click();
      src->cmbFileFam->setEditText(QStringLiteral(TAVI_FREQUENCY_FIXTURES "/measured.frmdk"));
      src->btnOk->click();
    } else if (auto* p = qobject_cast<TFranaPrintForm*>(d)) {
      p->chkList[0]->setChecked(true);  // the measured data's list
      p->chkGraph[0]->setChecked(true);  // and its graph, beside what the dialog chose itself
      for (QCheckBox* c : p->chkList) chosen += c->isEnabled() && c->isChecked();
      for (QCheckBox* c : p->chkGraph) chosen += c->isEnabled() && c->isChecked();
      p->btnPrint->click();
    } else if (auto* f = qobject_cast<TSetPrintForm*>(d)) {
      ++settings;
      f->bPrint->click();
    } else {
      d->reject();
    }
  });
  answer.start(5);
  ASSERT_TRUE(test::WaitFor([this] { return main->Act(QStringLiteral("ParaFrana"))->isEnabled(); }, 3000));
  main->Act(QStringLiteral("ParaFrana"))->trigger();
  TFranaMainForm* f = FranaMainForm();
  ASSERT_NE(f, nullptr) << (home.boxes.boxes.empty() ? std::string() : home.boxes.boxes[0].text.toStdString());
  auto* print = f->findChild<QToolButton*>(QStringLiteral("tbtnPrint"));
  ASSERT_NE(print, nullptr);
  print->click();
  // Each chosen list and graph is a job of its own.
  const auto job = [&](int n) { return prefix + QString::asprintf("%03d.pdf", n); };
  ASSERT_GE(chosen, 2);
  ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(job(chosen)); }, 10000)) << chosen << " jobs";
  for (int n = 1; n <= chosen; ++n) {
    const std::vector<QImage> pages = PdfPages(job(n));
    ASSERT_FALSE(pages.empty()) << job(n).toStdString();
    int ink = 0;
    for (int y = 0; y < pages[0].height(); ++y)
      for (int x = 0; x < pages[0].width(); ++x) ink += pages[0].constScanLine(y)[x] < 160;
    EXPECT_GT(ink, 500) << job(n).toStdString() << ": the first page is blank";
  }
  EXPECT_FALSE(QFile::exists(job(chosen + 1)));
  // The tool's own options dialog is its print dialog: the jobs go to the
  // current printer without the program's print settings.
  EXPECT_EQ(settings, 0);
  qputenv("TAVI_PRINT_PDF", oldEnv);
}

}  // namespace
}  // namespace tavi
