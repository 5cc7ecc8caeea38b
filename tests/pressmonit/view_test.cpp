// The press monitor viewer: its texts and axis arithmetic, and the window
// over a copy of a live recording and over files, tried as a user would
// (switching the axis, checking PIO rows, typing into their spin edits,
// saving and printing).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <utility>

#include "PrssMonitTestUtil.h"
#include "common/MsgText.h"
#include "data/PioSig.h"
#include "record/MonitFileDlg.h"
#include "record/MonitFile.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "press/monitor/ui/PrssViewRules.h"
#include "tests/print/PdfPages.h"

namespace tavi {
namespace {

using test::PrssEngine;
using test::QuietEnv;

constexpr uint32_t kRecords = 100;
const QString kFileReadError = MsgTextAbs(1745);  // the title of alarm 0x10D

// A recording: channel 1 the position (12.34 .. 56.78 mm), channel 2 a
// load, channel 3 the PIO word (input 3 set on odd records, output 0 on
// even ones), channel 4 off.
std::unique_ptr<SMonitPrssDat> Recording() {
  auto d = std::make_unique<SMonitPrssDat>();
  // The upper 16 bits are the controller code that WriteFile hands to its engine, here 0xAA0D.
  d->Ctl = 0xAA0D0100;
  d->Ch = 4;
  d->Rcrd = d->RcrdStored = kRecords;
  d->BfCy = 2;
  d->Lead = 1;
  d->EPls = 1;  // a position sample is 0.01 mm
  d->MSpd = 3000;
  d->MCur = 1000;
  d->Start = 1;
  const uint16_t items[4] = {2, 8, 36, 0};
  std::copy(std::begin(items), std::end(items), d->ChItem);
  for (uint32_t j = 0; j < kRecords; ++j) {
    // Rises evenly and drops fractions: record 0 is 1234, record 1 is 1234 + 4444 / 99 = 1278, and
    // record 99 is exactly 5678.
    d->Smpl[0][j] = static_cast<int32_t>(1234 + (5678 - 1234) * j / (kRecords - 1));
    d->Smpl[1][j] = static_cast<int32_t>(10 * j);
    // Inputs lie in the upper half of the word and outputs in the lower, so input 3 is bit 19 and
    // output 0 is bit 0.
    d->Smpl[2][j] = static_cast<int32_t>((j & 1) ? (1u << (16 + 3)) : 1u);
  }
  return d;
}

// Gives each test a temporary directory and known global settings. Tests either write a recording
// to a file and open that, or hand the recording to a live viewer directly.
class PrssViewTest : public ::testing::Test {
 protected:
  QuietEnv env;
  QTemporaryDir dir;
  PrssViewTest() {
    test::ResetLinkState();
    EnvSetting.ModeMaker.Store(0);
  }
  ~PrssViewTest() override {
    EnvSetting.ModeMaker.Store(0);
    // The hooks hold lambdas that refer to locals of the test body, which are gone by now. Left in
    // place, they would be called by a later test with dangling references.
    PrssViewHooks() = SPrssViewHooks{};
    MonitFileDlg() = SMonitFileDlg{};
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // The recording as a ".psmks" file, written by an offline engine.
  QString WriteFile(const SMonitPrssDat& d, const char* name) {
    // Axis -1 makes the engine an offline one. The controller code comes from the recording, so a
    // test can write a file of another controller by changing Ctl alone.
    PrssEngine e(-1, QStringLiteral("0"), static_cast<int>(d.Ctl >> 16));
    e->CopyFrom(&d);
    EXPECT_EQ(e->SaveBinary(Path(name)), 0);
    return Path(name);
  }
  std::unique_ptr<TDspMonitSrvPrsForm> OpenFile(const QString& path) {
    // No recording and axis -1 make this a file viewer. It has its content only after
    // ReadFileMonit.
    auto f = std::make_unique<TDspMonitSrvPrsForm>(nullptr, path, nullptr, -1);
    EXPECT_EQ(f->ReadFileMonit(path), 0);
    return f;
  }
  // A toolbar wraps each added widget in an action, and that action decides whether the widget is
  // shown. A button that is not on the toolbar counts as not shown.
  static bool ToolShown(const TDspMonitSrvPrsForm& f, QToolButton* b) {
    for (QAction* a : f.ToolBar1->actions())
      if (f.ToolBar1->widgetForAction(a) == b) return a->isVisible();
    return false;
  }
  static void Check(TDspMonitSrvPrsForm& f, int row, bool on) {
    // In Qt setChecked does not emit clicked, so the click handler is called by hand afterwards.
    // The other tests do the same after setting a check box or a combo box from code.
    f.chkPio[row]->setChecked(on);
    f.chkDspPioClick(row);
  }
};

// ---- Rules ------------------------------------------------------------------------------------

TEST(PrssViewRules, PositionAxisRange) {
  // The expected ends fit a cut to whole tenths towards zero, then a step of 0.1 outwards: 12.34
  // gives 12.3 and then 12.2, -56.78 gives -56.7 and then -56.8. The tolerance is there because
  // tenths have no exact binary form.
  struct Case {
    double lo, hi, xmin, xmax;
  } cases[] = {
      {12.34, 56.78, 12.2, 56.8},
      {-56.78, -12.34, -56.8, 0.0},  // all negative: the upper end stays at 0
      {0.0, 0.05, -0.1, 0.1},
  };
  for (const Case& c : cases) {
    double xmin = 0, xmax = 0;
    PrssPosAxisRange(c.lo, c.hi, &xmin, &xmax);
    EXPECT_NEAR(xmin, c.xmin, 1e-9) << c.lo;
    EXPECT_NEAR(xmax, c.xmax, 1e-9) << c.hi;
  }
}

TEST(PrssViewRules, RecordingInformation) {
  auto d = Recording();
  // At once, started with a program run.
  d->Link = 1;
  // 30000 stored records of 2 ms are 60 s, hence the one minute expected below. The time follows
  // the stored count, as Rcrd is still 100.
  d->RcrdStored = 30000;
  SPrssRecInfo i = PrssRecInfo(*d);
  EXPECT_FALSE(i.OnTrigger);
  EXPECT_TRUE(i.Link);
  EXPECT_EQ(i.Cycle, QStringLiteral("2(msec)"));
  EXPECT_EQ(i.MntrTime, FormatMsg(MsgText(1339), {0, 1, 0, 0}));
  EXPECT_EQ(i.MntrTime, QStringLiteral("-> (0h 01m 00s 000ms)"));

  // On a word trigger: the mask only for the mask conditions.
  d->Start = 2;
  d->DatType = 3;
  d->DatId = 2;
  d->TrgType = 9;
  // 100 records of 2 ms before the trigger give the 0.200 s expected below.
  d->SetBTrg = 100;
  i = PrssRecInfo(*d);
  EXPECT_TRUE(i.OnTrigger);
  EXPECT_TRUE(i.ShowMask && i.ShowReg && i.ShowData);
  EXPECT_FALSE(i.ShowSignal);
  EXPECT_EQ(i.Reg, QStringLiteral("DSSE"));
  EXPECT_EQ(i.TrgType, MsgText(1307));
  EXPECT_EQ(i.BfrTrgr, QStringLiteral("0.200[s]"));
  EXPECT_EQ(i.BfrTrgrRcrd, FormatMsg(MsgText(1338), {100}));
  EXPECT_EQ(i.OccrTime, QStringLiteral("--/--/-- --:--:--"));  // trigger time 0
  // No marker yet, because GetBTrg has not been set. Once it is 25 further down, the marker stands
  // at 25 * 2 ms = 50 ms.
  EXPECT_FALSE(i.Marker);
  d->TrgType = 5;
  EXPECT_FALSE(PrssRecInfo(*d).ShowMask);

  // An input function: its mnemonic, no data, mask or register.
  d->DatType = 1;
  d->DatId = 1;
  d->TrgType = 1;
  i = PrssRecInfo(*d);
  EXPECT_TRUE(i.ShowSignal);
  EXPECT_FALSE(i.ShowData || i.ShowMask || i.ShowReg);
  EXPECT_EQ(i.Signal, PrssSignalText(1, 1));
  // Without this line the comparison above would also pass if both sides were the unknown text.
  EXPECT_NE(i.Signal, PrssUnknownText());

  // The time: a data value of 0 is a date.
  d->DatType = 5;
  d->TrgDat = 0;
  d->GetBTrg = 25;
  i = PrssRecInfo(*d);
  EXPECT_TRUE(i.ShowTime);
  EXPECT_EQ(i.TimeData, QStringLiteral("00/01/01 00:00:00"));
  EXPECT_TRUE(i.Marker);
  EXPECT_DOUBLE_EQ(i.MarkerX, 50.0);
}

TEST(PrssViewRules, TextsOutsideTheirTablesAreUnknown) {
  const QString q = PrssUnknownText();
  EXPECT_EQ(q, QStringLiteral("????"));
  EXPECT_EQ(PrssDatTypeText(0), MsgText(939));
  EXPECT_EQ(PrssDatTypeText(5), MsgText(1298));
  EXPECT_EQ(PrssDatTypeText(6), q);
  EXPECT_EQ(PrssTrgTypeText(13), MsgText(1311));
  EXPECT_EQ(PrssTrgTypeText(14), q);
  EXPECT_EQ(PrssRegText(3, 20), QStringLiteral("PPCT"));
  EXPECT_EQ(PrssRegText(3, 21), q);
  EXPECT_EQ(PrssRegText(4, 32), QStringLiteral("ALMP"));
  EXPECT_EQ(PrssRegText(4, 33), q);
  EXPECT_EQ(PrssSignalText(1, 106), q);
  EXPECT_EQ(PrssSignalText(2, 113), q);
  EXPECT_NE(PrssSignalText(2, 112), q);
  // 4660 is 0x1234, shown without a prefix. The next line makes sure that a value with the top bit
  // set is printed unsigned and not as -1.
  EXPECT_EQ(PrssTrgValueText(4660, true), QStringLiteral("1234"));
  EXPECT_EQ(PrssTrgValueText(0xFFFFFFFFu, false), QStringLiteral("4294967295"));
  // A recording started on a data type outside the table shows its name only.
  auto d = Recording();
  d->Start = 2;
  d->DatType = 9;
  const SPrssRecInfo i = PrssRecInfo(*d);
  EXPECT_EQ(i.DatType, q);
  EXPECT_FALSE(i.ShowTrgType || i.ShowSignal || i.ShowReg || i.ShowData || i.ShowMask || i.ShowTime);
}

// ---- Opening ----------------------------------------------------------------------------------

TEST_F(PrssViewTest, FilesThatCannotBeShownLeaveNoWindow) {
  auto other = Recording();
  // The file is well formed and differs in its controller code, so the viewer must name that
  // reason and not report a read error.
  other->Ctl = 0xAE300100;  // a controller without a press monitor
  const QString otherPath = WriteFile(*other, "other.psmks");
  QByteArray good;
  {
    QFile f(WriteFile(*Recording(), "good.psmks"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    good = f.readAll();
  }
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return Path(name);
  };
  // QByteArray shares its data until one copy is written to, so changing the first byte here
  // leaves good as it was.
  QByteArray firstWord = good;
  firstWord[0] = 1;
  // The first case is refused for its controller, the others as unreadable. Cut to 255 bytes the
  // file is refused, while the next test takes just 4 bytes off the end and the file still opens.
  struct Case {
    QString path, shown;
  } cases[] = {
      {otherPath, MsgText(2004)},
      {write("short.psmks", good.left(255)), kFileReadError},
      {write("word.psmks", firstWord), kFileReadError},
      {Path("missing.psmks"), kFileReadError},
  };
  for (const Case& c : cases) {
    env.boxes.clear();
    EXPECT_EQ(OpenPrssMonitFile(nullptr, c.path), nullptr) << c.path.toStdString();
    EXPECT_TRUE(env.Shown(c.shown)) << c.path.toStdString();
    // One box for each failure: the reader and the opening code must not both report it.
    EXPECT_EQ(env.boxes.size(), 1u) << c.path.toStdString();
  }
  QApplication::processEvents();
  // A null result alone would not reveal a form that was built, given up and left behind, so the
  // application's windows are searched too.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TDspMonitSrvPrsForm*>(w), nullptr);
}

// A recording cut inside its samples opens (what it lacks as 0) and the
// viewer says that it was cut, without a box; a whole one has no such line.
TEST_F(PrssViewTest, ACutRecordingOpensAndSaysSo) {
  QByteArray good;
  {
    QFile f(WriteFile(*Recording(), "good.psmks"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    good = f.readAll();
  }
  const QString cut = Path("cut.psmks");
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(good.left(good.size() - 4));
  }
  // The whole file is the counter-check: it takes the same path and must show no such line.
  for (const auto& [path, isCut] : {std::pair{cut, true}, std::pair{Path("good.psmks"), false}}) {
    SCOPED_TRACE(path.toStdString());
    env.boxes.clear();
    TDspMonitSrvPrsForm* f = OpenPrssMonitFile(nullptr, path);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(env.boxes.empty());
    auto* line = f->findChild<QLabel*>(QStringLiteral("lblFileCut"));
    ASSERT_NE(line, nullptr);
    // isHidden tells whether the label itself was hidden. isVisible would also depend on its
    // parents being on screen.
    EXPECT_EQ(!line->isHidden(), isCut);
    EXPECT_EQ(line->text(), MonitFileCutText());
    EXPECT_EQ(f->Core()->LoadedCut(), isCut);
    f->close();  // deleted on close
    // Closing only posts the deletion, and no event loop runs here to carry it out. Sending the
    // posted events deletes the form before the next file opens.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(PrssViewTest, AFileViewerSavesNothingAndOffersCsvInMakerModeOnly) {
  const QString path = WriteFile(*Recording(), "rec.psmks");
  for (int maker : {0, 1}) {
    // Set before the form is built, so that each pass gets a form that starts out in the mode
    // under test.
    EnvSetting.ModeMaker.Store(maker);
    auto f = OpenFile(path);
    EXPECT_FALSE(f->tbtnSaveFile->isEnabled());
    EXPECT_EQ(ToolShown(*f, f->tbtnSaveCsv), maker == 1);
    EXPECT_EQ(f->tbtnSaveCsv->isEnabled(), maker == 1);
    EXPECT_EQ(f->windowTitle(), MsgText(1508) + QStringLiteral("[") + path + QStringLiteral("]"));
    // A file offers every item, maker's or not.
    EXPECT_EQ(f->cmbCh[0]->count(), 20);
    if (maker) {
      // No save dialog is set up: the CSV takes its name from the open file, so rec.psmks gives
      // rec.csv beside it.
      f->tbtnSaveCsvClick();
      EXPECT_TRUE(QFile::exists(Path("rec.csv")));
    }
  }
}

TEST_F(PrssViewTest, ALiveViewerOffersTheMakersItemsInMakerModeOnly) {
  auto d = Recording();
  // Replaces the 0 of the unused channel 4, so that one channel records an item whose name depends
  // on the mode.
  d->ChItem[3] = 11;  // a maker's item
  for (int maker : {0, 1}) {
    EnvSetting.ModeMaker.Store(maker);
    TDspMonitSrvPrsForm f(nullptr, QStringLiteral("0"), d.get(), 0);
    EXPECT_EQ(f.cmbCh[0]->count(), maker ? 20 : 11);
    EXPECT_TRUE(f.tbtnSaveFile->isEnabled());
    EXPECT_FALSE(ToolShown(f, f.tbtnSaveCsv));
    // Without a name the channel is called by its number.
    EXPECT_EQ(f.Engine()->Series(3)->style.title,
              maker ? FormatMsg(MsgText(1046), {4, MsgText(1120)}) : QStringLiteral("CH4"));
  }
}

TEST_F(PrssViewTest, LiveViewerCopiesTheRecordingAndReplacesTheOneBefore) {
  auto d = Recording();
  TDspMonitSrvPrsForm* first = OpenPrssMonitViewer(nullptr, *d, -1);
  ASSERT_NE(first, nullptr);
  // A QPointer turns null when its object is destroyed, so the test can ask about the first form
  // later without touching freed memory.
  QPointer<TDspMonitSrvPrsForm> guard(first);
  // Record 0 holds the minimum of 12.34 mm. If the viewer read this recording and not its own
  // copy, the minimum would move to record 1, which is 12.78 mm.
  d->Smpl[0][0] = 999999;  // the run window records again
  EXPECT_NEAR(first->Engine()->GetSeriesMinY(0), 12.34, 1e-9);
  TDspMonitSrvPrsForm* second = OpenPrssMonitViewer(nullptr, *d, -1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(LivePrssMonitViewer(), second);
  // The replaced form is deleted through a posted event, so the guard is still set until that
  // event has been sent.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  ClosePrssMonitViewer();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(LivePrssMonitViewer(), nullptr);
}

// ---- The chart --------------------------------------------------------------------------------

TEST_F(PrssViewTest, PositionViewPlotsOverChannelOne) {
  auto f = OpenFile(WriteFile(*Recording(), "pos.psmks"));
  CMonitSrvPrs& e = *f->Engine();
  // Samples are hundredths of a millimetre: 1234 becomes 12.340.
  EXPECT_EQ(f->pnlPeakMin[0]->text(), QStringLiteral("12.340"));
  EXPECT_EQ(f->pnlPeakMax[0]->text(), QStringLiteral("56.780"));
  EXPECT_EQ(f->pnlPeakMin[2]->text(), QStringLiteral("0.000"));  // the PIO word has no curve
  f->cmbSwitchX->setCurrentIndex(1);
  f->cmbSwitchXSelect();
  EXPECT_NEAR(e.Axis(kAxisBottom).min, 12.2, 1e-9);
  EXPECT_NEAR(e.Axis(kAxisBottom).max, 56.8, 1e-9);
  EXPECT_EQ(e.Axis(kAxisBottom).title, MsgText(1493));
  // In this view channel 1 supplies the x values, so it has no curve of its own and its box is
  // switched off and locked.
  EXPECT_FALSE(f->chkCh[0]->isChecked() || f->chkCh[0]->isEnabled());
  // Series 0 and 1 are the curves over time. Series 5 replaces them while the position is the x
  // axis, and exactly one of the two sets may be active.
  EXPECT_FALSE(e.Series(0)->active || e.Series(1)->active);
  EXPECT_TRUE(e.Series(5)->active);
  // Back to time: channel 1 again, the whole recording to scroll over.
  f->cmbSwitchX->setCurrentIndex(0);
  f->cmbSwitchXSelect();
  EXPECT_TRUE(f->chkCh[0]->isChecked());
  EXPECT_TRUE(e.Series(0)->active && e.Series(1)->active);
  EXPECT_FALSE(e.Series(5)->active);
  EXPECT_EQ(e.Axis(kAxisBottom).title, QStringLiteral("[msec]"));
  // 100 records of 2 ms.
  EXPECT_DOUBLE_EQ(e.ScrollBarX().max, 200.0);

  // All negative: the upper limit is 0.
  auto neg = Recording();
  // Turns the range into -56.78 .. -12.34, the all-negative case of the axis rule, here tried
  // through a file and the form.
  for (uint32_t j = 0; j < kRecords; ++j) neg->Smpl[0][j] = -neg->Smpl[0][j];
  auto g = OpenFile(WriteFile(*neg, "neg.psmks"));
  g->cmbSwitchX->setCurrentIndex(1);
  g->cmbSwitchXSelect();
  EXPECT_NEAR(g->Engine()->Axis(kAxisBottom).min, -56.8, 1e-9);
  EXPECT_DOUBLE_EQ(g->Engine()->Axis(kAxisBottom).max, 0.0);
}

TEST_F(PrssViewTest, ThePioPageGoesBackToTheTimeAxis) {
  auto f = OpenFile(WriteFile(*Recording(), "page.psmks"));
  EXPECT_TRUE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsDspPIO)));
  f->cmbSwitchX->setCurrentIndex(1);
  f->cmbSwitchXSelect();
  // Unlike the click handlers, the page change needs no call by hand: the tab widget signals it
  // when its current page is set from code.
  f->PageControl1->setCurrentWidget(f->tsDspPIO);
  // PIO rows are drawn over time, so opening their page has to leave the position view and keep
  // the selector locked until the page is left.
  EXPECT_EQ(f->cmbSwitchX->currentIndex(), 0);
  EXPECT_FALSE(f->cmbSwitchX->isEnabled());
  EXPECT_EQ(f->Engine()->LegendAlign(), 1);
  f->PageControl1->setCurrentWidget(f->tsSetChannel);
  EXPECT_TRUE(f->cmbSwitchX->isEnabled());
  // Without a checked PIO channel the page is not offered.
  f->chkCh[2]->setChecked(false);
  f->chkChClick(2);
  EXPECT_FALSE(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsDspPIO)));
}

// ---- PIO page -----------------------------------------------------------------------------------

TEST_F(PrssViewTest, LiveRowsListTheAssignedPorts) {
  sim::SAxisConfig cfg = test::PressConfig();
  cfg.Recorder.PioIn = 16;
  cfg.Recorder.PioOut = 16;
  // Ports 0 and 3 get functions 1 and 2, with a gap between them, so a list position cannot be
  // mistaken for a port number. The map has to be installed before the form for axis 0 is built.
  cfg.Recorder.PortFncIn[0] = 1;
  cfg.Recorder.PortFncIn[3] = 2;
  test::InstallSimMap(0, sim::CSimAxis(cfg));
  auto d = Recording();
  TDspMonitSrvPrsForm f(nullptr, QStringLiteral("0"), d.get(), 0);
  QString m1, m2, desc;
  PioSigText(0, 1, &m1, &desc);
  PioSigText(0, 2, &m2, &desc);
  // The list has one entry for each assigned port, and the rows take them in order. With two ports
  // the third and fourth input rows stay without a choice.
  EXPECT_EQ(f.cmbPioBit[0]->count(), 2);
  EXPECT_EQ(f.cmbPioBit[0]->currentText(), m1);
  EXPECT_EQ(f.cmbPioBit[1]->currentText(), m2);
  EXPECT_EQ(f.cmbPioBit[2]->currentIndex(), -1);
  EXPECT_EQ(f.cmbPioBit[3]->currentIndex(), -1);
  // No output assigned: every output by number.
  EXPECT_EQ(f.cmbPioBit[4]->count(), 16);
  EXPECT_EQ(f.cmbPioBit[4]->itemText(15), QStringLiteral("OUT:15"));
  EXPECT_EQ(f.cmbPioBit[4]->currentText(), QStringLiteral("OUT:0"));

  // Row 1 draws input 3; row 2 has no port and draws nothing.
  f.PageControl1->setCurrentWidget(f.tsDspPIO);
  // Row 1 holds the second assigned port, which is input 3. Row r is drawn as series 8 + r, so
  // rows 1 and 2 are series 9 and 10.
  Check(f, 1, true);
  Check(f, 2, true);
  EXPECT_TRUE(f.PioRowDrawn(1));
  EXPECT_TRUE(f.Engine()->Series(9)->active);
  // The title counts rows from 1 and puts the name of the port's function in brackets.
  EXPECT_EQ(f.Engine()->Series(9)->style.title, QStringLiteral("2(") + m2 + QStringLiteral(")"));
  EXPECT_FALSE(f.PioRowDrawn(2));
  EXPECT_FALSE(f.Engine()->Series(10)->active);
  EXPECT_EQ(f.Engine()->GetPointCount(10), 0);
  // A checked row is locked even if it has nothing to draw.
  EXPECT_FALSE(f.pnlPio[2]->isEnabled());

  // Saved, the recording holds the axis's port functions.
  EnvSetting.SetFileSav1 = 1 | 2;
  // Stands in for the save dialog, which would wait for a user: it fills in the path and returns
  // 0.
  MonitFileDlg().saveDialog = [&](const QString&, const QString&, const QString&, QString* path) {
    *path = Path("ports.psmks");
    return 0;
  };
  f.tbtnSaveFileClick();
  PrssEngine back(-1, Path("ports.psmks"));
  ASSERT_EQ(back->LoadBinary(Path("ports.psmks")), 0);
  // The first argument is 0 for inputs and 1 for outputs, the second the port. Input 1 reads 0
  // because it has no function while other inputs do.
  EXPECT_EQ(back->GetPioFnc(0, 0), 1);
  EXPECT_EQ(back->GetPioFnc(0, 3), 2);
  EXPECT_EQ(back->GetPioFnc(0, 1), 0);
  EXPECT_EQ(back->GetPioFnc(1, 0), 0xFFFF);  // listed by number
}

TEST_F(PrssViewTest, ACheckedRowDrawsItsBitAndIsLocked) {
  auto f = OpenFile(WriteFile(*Recording(), "bits.psmks"));
  f->PageControl1->setCurrentWidget(f->tsDspPIO);
  EXPECT_EQ(f->cmbPioBit[3]->currentText(), QStringLiteral("IN:3"));
  f->spnPioScale[3]->setValue(50);
  f->spnPioOfs[3]->setValue(-400);
  Check(*f, 3, true);
  CMonitSrvPrs& e = *f->Engine();
  ASSERT_EQ(e.GetPointCount(11), int64_t(kRecords));
  // A trace is offset + bit * scale over time. Input 3 is set on odd records, so record 1 lies at
  // x = 2 ms and y = -400 + 50 = -350, record 0 at y = -400.
  for (int64_t j = 0; j < 4; ++j) {
    double x = 0, y = 0;
    e.GetPoint(11, j, &x, &y);
    EXPECT_DOUBLE_EQ(x, 2.0 * double(j));
    EXPECT_DOUBLE_EQ(y, (j & 1) ? -350.0 : -400.0) << j;
  }
  EXPECT_EQ(e.Series(11)->style.title, QStringLiteral("4(IN:3)"));
  EXPECT_FALSE(f->pnlPio[3]->isEnabled());
  // Output 0 on row 4.
  Check(*f, 4, true);
  double x = 0, y = 0;
  // Output 0 is set on even records, so record 0 is high. Row 4 still has its initial offset of
  // -500 and scale of 50.
  e.GetPoint(12, 0, &x, &y);
  EXPECT_DOUBLE_EQ(y, -500 + 50);

  // The bulk buttons leave the shown rows alone.
  f->spnScaleAll->setValue(70);
  f->btnSetScaleClick();
  EXPECT_EQ(f->spnPioScale[0]->value(), 70);
  EXPECT_EQ(f->spnPioScale[3]->value(), 50);
  // Near the upper end, so the step of 100 shows the limit: 9950 would become 10050 and is held at
  // 10000. Row 1 has room and goes from -200 to -100.
  f->spnPioOfs[0]->setValue(9950);
  f->bBtnOffsetClick(1);
  EXPECT_EQ(f->spnPioOfs[0]->value(), 10000);
  EXPECT_EQ(f->spnPioOfs[1]->value(), -100);
  EXPECT_EQ(f->spnPioOfs[3]->value(), -400);
  f->bBtnOffsetClick(-1);
  EXPECT_EQ(f->spnPioOfs[1]->value(), -200);

  // Check all, then leave the page: the traces go.
  f->chkChAll->setChecked(true);
  f->chkChAllClick();
  for (int r = 0; r < 8; ++r) EXPECT_TRUE(f->PioRowDrawn(r)) << r;
  f->PageControl1->setCurrentWidget(f->tsDspPeek);
  // The rows are still checked, but their traces belong to the PIO page and must not stay in the
  // chart on another one.
  for (int r = 0; r < 8; ++r) EXPECT_FALSE(e.Series(8 + r)->active) << r;
  // Unchecking has to unlock the row even though its page is not the current one.
  Check(*f, 3, false);
  EXPECT_TRUE(f->pnlPio[3]->isEnabled());
}

TEST_F(PrssViewTest, SpinEditKeys) {
  auto f = OpenFile(WriteFile(*Recording(), "keys.psmks"));
  f->show();
  QSpinBox* ofs = f->spnPioOfs[0];
  // The keys go to the line edit inside the spin box, since that is the widget that receives
  // typing.
  QLineEdit* edit = ofs->findChild<QLineEdit*>();
  ofs->setValue(10000);
  // Focus events are sent directly, so the test does not depend on the window becoming active. The
  // value at this moment, 10000, is the one restored at the end.
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(ofs, &in);
  // With the text selected, a typed key would replace it all and the limit on digits would not be
  // tested.
  edit->deselect();
  edit->setCursorPosition(5);
  QTest::keyClick(edit, Qt::Key_6);
  EXPECT_EQ(edit->text(), QStringLiteral("10000"));  // a sixth digit
  edit->setCursorPosition(2);
  QTest::keyClick(edit, Qt::Key_Minus);
  EXPECT_EQ(edit->text(), QStringLiteral("10000"));  // "-" in the middle
  // The limit counts digits and not characters: a leading "-" is accepted although it makes the
  // text six characters long.
  edit->setCursorPosition(0);
  QTest::keyClick(edit, Qt::Key_Minus);
  EXPECT_EQ(edit->text(), QStringLiteral("-10000"));
  QTest::keyClick(edit, Qt::Key_Period);
  EXPECT_EQ(edit->text(), QStringLiteral("-10000"));
  // Leaving with a lone "-" takes back the value it had on entry.
  edit->setText(QStringLiteral("-"));
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(ofs, &out);
  EXPECT_EQ(ofs->value(), 10000);
  QSpinBox* scale = f->spnPioScale[0];
  scale->findChild<QLineEdit*>()->setCursorPosition(0);
  QTest::keyClick(scale->findChild<QLineEdit*>(), Qt::Key_Minus);
  EXPECT_FALSE(scale->findChild<QLineEdit*>()->text().contains(u'-'));  // no negative scale
}

// ---- Information page ------------------------------------------------------------------------

TEST_F(PrssViewTest, TriggerInformationAndRadix) {
  auto d = Recording();
  d->Start = 2;
  d->DatType = 3;
  d->TrgType = 5;
  d->DatId = 0;
  d->TrgDat = 0x1234;
  d->RdxData = 1;
  // The two counts must not be mixed up. The 100 records asked for before the trigger give the
  // text 0.200 s, the 10 actually recorded put the marker at 20 ms.
  d->SetBTrg = 100;
  d->GetBTrg = 10;
  auto f = OpenFile(WriteFile(*d, "trg.psmks"));
  EXPECT_FALSE(f->gbSetTrigger->isHidden());
  EXPECT_EQ(f->lblValDataType->text(), MsgText(1296));
  EXPECT_EQ(f->lblValRgstr->text(), QStringLiteral("DSS1"));
  EXPECT_TRUE(f->lblValMask->isHidden());
  // RdxData 1 opens the value in hexadecimal, without a prefix.
  EXPECT_EQ(f->lblValData->text(), QStringLiteral("1234"));
  EXPECT_EQ(f->sbtnRadix->text(), MsgText(1313));
  EXPECT_TRUE(f->sbtnRadix->isChecked());
  // click() toggles the button and emits its signal, so no handler is called by hand. The same
  // value is then shown in decimal: 0x1234 is 4660.
  f->sbtnRadix->click();
  EXPECT_EQ(f->lblValData->text(), QStringLiteral("4660"));
  EXPECT_EQ(f->sbtnRadix->text(), MsgText(1312));
  EXPECT_EQ(f->lblValBfrTrgr->text(), QStringLiteral("0.200[s]"));
  EXPECT_EQ(f->lblValOcrTime->text(), QStringLiteral("--/--/-- --:--:--"));
  EXPECT_EQ(f->lblCycleBuf->text(), QStringLiteral("2(msec)"));
  EXPECT_FALSE(f->chkDspDtctTrgr->isHidden());
  EXPECT_TRUE(f->Engine()->Marker().active);
  EXPECT_DOUBLE_EQ(f->Engine()->Marker().x1, 20.0);

  // At once: no trigger group, the link shown.
  auto now = Recording();
  now->Link = 1;
  auto g = OpenFile(WriteFile(*now, "now.psmks"));
  // The form is never shown here, so isHidden is asked, which gives the group's own state.
  EXPECT_TRUE(g->gbSetTrigger->isHidden());
  EXPECT_TRUE(g->chkLinkStart->isChecked());
  // The box reports how the recording was started and cannot be changed afterwards.
  EXPECT_FALSE(g->chkLinkStart->isEnabled());
}

// ---- Save and print ----------------------------------------------------------------------------

TEST_F(PrssViewTest, SavingBothFormatsAddsOnlyTheRecordingToTheHistory) {
  auto d = Recording();
  // A recording in memory with axis -1: a live viewer that can save although no axis is named.
  TDspMonitSrvPrsForm f(nullptr, QStringLiteral("0"), d.get(), -1);
  std::vector<QString> history;
  PrssViewHooks().addHistory = [&](const QString& p) { history.push_back(p); };
  QString filter;
  MonitFileDlg().saveDialog = [&](const QString&, const QString& flt, const QString&, QString* path) {
    filter = flt;
    *path = Path("a.psmks");
    return 0;
  };
  EnvSetting.SetFileSav1 = 1 | 2 | 4;
  f.tbtnSaveFileClick();
  EXPECT_EQ(filter, MsgText(1492) + QStringLiteral("(*.psmks, *.csv)|*.psmks;*.csv"));
  EXPECT_TRUE(QFile::exists(Path("a.psmks")));
  // The dialog returned just a.psmks. The CSV takes the same name with its own extension.
  EXPECT_TRUE(QFile::exists(Path("a.csv")));
  EXPECT_EQ(history, std::vector<QString>{Path("a.psmks")});
  // Again: the CSV alone asks first; No keeps both.
  QFile::remove(Path("a.psmks"));
  env.answer = kIdNo;
  env.boxes.clear();
  f.tbtnSaveFileClick();
  EXPECT_EQ(env.boxes.size(), 1u);
  // The answer No to the question about the CSV stops the whole save, so the recording is not
  // written again either.
  EXPECT_FALSE(QFile::exists(Path("a.psmks")));
}

TEST_F(PrssViewTest, ChartPrintMatchesItsGoldenPage) {
  if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  auto f = OpenFile(WriteFile(*Recording(), "print.psmks"));
  // The chart is compared as an image, so the window gets a fixed size and not one that depends on
  // the desktop.
  f->resize(900, 540);
  int asked = 0;
  // Accepts the print dialog without showing it and counts the calls, so the test can tell that
  // the user is asked exactly once.
  PrssViewHooks().printDialog = [&](QWidget*) {
    ++asked;
    return true;
  };
  const QString pdf = Path("chart.pdf");
  // The charts share this printer, so setting it up here sends the form's own print to a PDF file.
  QPrinter& p = CCustomChart::Printer();
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(pdf);
  p.setPageSize(QPageSize(QPageSize::A4));
  f->tbtnPrintClick();
  // Takes the path back, because the shared printer outlives this test and a later print would
  // otherwise go to the same file.
  p.setOutputFileName(QString());
  EXPECT_EQ(asked, 1);
  ExpectGoldenPages(QStringLiteral(TAVI_PRSSMONIT_FIXTURES "/golden"), QStringLiteral("viewer_chart"), pdf, 1);
}

}  // namespace
}  // namespace tavi
