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
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "data/RegImage.h"
#include "frequency/tool/FranaForms.h"
#include "frequency/tool/FranaPrintForm.h"
#include "record/ui/MonitSrvBuf.h"
#include "print/SetPrintForm.h"
#include "tests/print/PdfPages.h"
#include "tests/app/AppTestUtil.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tests/tuning/TuneAppUtil.h"
#include "tunelib/RavDataFolder.h"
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
  // The frequency tool through the main window's menu: choose sets the
  // data-source dialog and clicks OK. True when the dialog stayed open (it
  // is then cancelled).
  bool OpenFrequencyTool(const std::function<void(TFranaSlctDatForm&)>& choose) {
    bool stayedOpen = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TFranaSlctDatForm*>(QApplication::activeModalWidget());
      if (!d) return;
      answer.stop();
      choose(*d);
      stayedOpen = d->isVisible();
      if (stayedOpen) d->btnCancel->click();
    });
    answer.start(5);
    // The menu item as the main window's idle update leaves it.
    EXPECT_TRUE(test::WaitFor([this] { return main->Act(QStringLiteral("ParaFrana"))->isEnabled(); }, 3000));
    main->Act(QStringLiteral("ParaFrana"))->trigger();
    return stayedOpen;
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
    const bool stayedOpen = OpenFrequencyTool([&listed](TFranaSlctDatForm& d) {
      listed = d.cmbNoAxis->count();
      if (listed > 0) {
        d.rbCtl->setChecked(true);
        d.btnOk->click();
      }
    });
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
// that fills a 1600 x 1100 screen, in the font the program starts with
// (12 pt, its default): the whole window lies within the work area, so
// "FFT解析実行" is reached without scrolling. With TAVI_SHOTS_DIR the
// window is saved as a picture at the size it opened.
TEST_F(ProgramStart, TheFrequencyWindowFitsTheWorkAreaOfA1600x1100Screen) {
  // A settings file (no first-start dialog), the monitor's fast path (no
  // low-speed notice); the MANU mode question of the shown window answered.
  home.WriteSettings(test::SettingsText({{"IndexMthodAcqDatMonit:", "2"}}));
  test::ManuChoiceAnswerer manu;
  {
    Open();
    const int pt = main->font().pointSize();
    EXPECT_EQ(pt, 12);
    EnvSetting.Prt = 1;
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
    // The form whole within its frame.
    EXPECT_TRUE(sub->contentsRect().contains(form->geometry()));
    // The whole form shows on that screen without scrolling (the test's own
    // screen is smaller: the frame there is held to it, and the window's body
    // scrolls; reaching its commands so is the on-screen tests' part).
    EXPECT_LE(form->sizeHint().width(), area.width());
    EXPECT_LE(form->sizeHint().height(), area.height());
    ASSERT_TRUE(form->sbtnExecFft->isVisibleTo(form));
    const QString shots = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
    if (!shots.isEmpty()) {
      EXPECT_TRUE(sub->grab().save(QDir(shots).filePath(QStringLiteral("frequency-open.png"))));
    }
    main->MdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
  }
}

// The gauge as a user sees it while a measurement file loads: every
// picture of it painted, with the window it is in.
struct GaugePaints : QObject {
  struct Paint {
    int value, maximum;
    bool inArea;  // its window shown in the main window's work area
  };
  explicit GaugePaints(QMdiArea* area) : area_(area) { qApp->installEventFilter(this); }
  ~GaugePaints() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || o->objectName() != QLatin1String("cgProgress")) return false;
    auto* bar = qobject_cast<QProgressBar*>(o);
    if (!bar) return false;
    QWidget* w = bar;
    while (w && !qobject_cast<QMdiSubWindow*>(w)) w = w->parentWidget();
    auto* sub = qobject_cast<QMdiSubWindow*>(w);
    paints.push_back({bar->value(), bar->maximum(), sub && sub->mdiArea() == area_ && sub->isVisible()});
    return false;
  }
  // Values painted strictly between the first and the last line, rising.
  int Between() const {
    int n = 0, last = -1;
    for (const Paint& p : paints) {
      if (p.value <= last) return -1;
      last = p.value;
      n += p.value > 0 && p.value < p.maximum;
    }
    return n;
  }
  std::vector<Paint> paints;

 private:
  QMdiArea* area_;
};

// A large measurement file (30,000 samples, the most the tool reads) opened
// through the main window's menu and the data-source dialog: the window is
// in the work area before the data are, its gauge counts the lines up
// (maximum the lines after the header) and is hidden once the file is in.
// A file with a bad line halfway leaves the gauge hidden, no window and
// the dialog open, with the line in the message.
TEST_F(ProgramStart, TheFrequencyToolShowsItsProgressWhileALargeFileLoads) {
  home.WriteSettings(test::SettingsText());
  QTemporaryDir dir;
  const int samples = 30000, head = 9, bad = 20000;
  QByteArray text = ";Format=0x00000000\r\n;VerPC=0x0C000000\r\n;Axis=0x00000001\r\n;Sampling=1\r\n"
                    ";StartTime=0\r\n;UseDatNumb=4096\r\n;ThinNumb=0\r\n;WinFncSlct=0\r\n;Ofset=0.00000\r\n";
  QByteArray broken = text;
  for (int k = 0; k < samples; ++k) {
    const QByteArray line = QByteArray::number(100.0 * std::sin(k * 0.05), 'f', 5) + "\r\n";
    text += line;
    broken += k == bad - head - 1 ? QByteArray("1.2.3\r\n") : line;
  }
  const QString good = QDir(dir.path()).filePath(QStringLiteral("large.frmdk"));
  const QString wrong = QDir(dir.path()).filePath(QStringLiteral("broken.frmdk"));
  for (const auto& [path, bytes] : {std::pair{good, text}, std::pair{wrong, broken}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
  }
  Open();
  main->resize(1600, 1070);
  main->show();
  // The main window on the screen, as a user sees it before the menu.
  ASSERT_TRUE(test::WaitFor([this] { return main->windowHandle() && main->windowHandle()->isExposed(); }, 3000));
  // Again once shown: an offscreen test's small screen bounds the first.
  main->resize(1600, 1070);
  GaugePaints gauge(main->MdiArea());
  for (const QString& path : {wrong, good}) {
    SCOPED_TRACE(path.toStdString());
    const bool ok = path == good;
    gauge.paints.clear();
    home.boxes.boxes.clear();
    const bool stayedOpen = OpenFrequencyTool([&path](TFranaSlctDatForm& d) {
      d.rbFileFam->click();
      d.cmbFileFam->setEditText(path);
      d.btnOk->click();
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(gauge.paints.empty());
    EXPECT_EQ(gauge.paints.front().value, 0);
    EXPECT_EQ(gauge.paints.front().maximum, samples);
    for (const auto& p : gauge.paints) EXPECT_TRUE(p.inArea);
    EXPECT_GE(gauge.Between(), 20) << "the gauge seen moving";
    EXPECT_EQ(stayedOpen, !ok);
    if (!ok) {
      EXPECT_LT(gauge.paints.back().value, bad - head);
      EXPECT_TRUE(FranaMainForm().isNull());
      EXPECT_TRUE(main->MdiArea()->subWindowList().empty());
      ASSERT_EQ(home.boxes.boxes.size(), 1u);
      EXPECT_EQ(home.boxes.boxes[0].text,
                QStringLiteral("測定ﾃﾞｰﾀﾌｧｲﾙの読み込みに失敗しました。\nﾌｧｲﾙ構成が正しいか確認して下さい。\nｴﾗｰ発生行：%1行目")
                    .arg(bad));
      continue;
    }
    EXPECT_EQ(gauge.paints.back().value, samples);
    TFranaMainForm* f = FranaMainForm();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(home.boxes.boxes.empty());
    EXPECT_FALSE(f->cgProgress->isVisible());
    EXPECT_EQ(f->MonitSmpl()->GetPointCount(0), samples);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1);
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
