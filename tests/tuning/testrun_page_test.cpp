// The test-run page on an offline tuning window, offscreen: the series the
// radios, the maker mode and the comparison record show; the comparison
// file opened, replaced and refused; the recording saved in the formats of
// the settings; the velocity edits left; the group captions greyed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "record/MonitFileDlg.h"
#include "record/ui/MonitSrvBuf.h"
#include "record/ui/SetFileSavForm.h"
#include "tests/srvbuf/SrvBufTestUtil.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tuning/testrun/ui/TestRunPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"

namespace tavi {
namespace {

QString Fixture(const char* name) { return QStringLiteral(TAVI_TUNING_FIXTURES "/") + QString::fromUtf8(name); }

// Each test runs against a real window built with an offline environment. SetUp replaces the
// page's message, question and file-dialog hooks with lambdas that record what was asked and
// return the members answer and file, so no dialog blocks and a test can script the user's choice
// beforehand.
class TestRunPageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Rav(), nullptr);
    RavFns() = *Rav();
    SetRavLang(0);
    // The settings are global and tests overwrite ModeMaker and SetFileSav1, so the copy is taken
    // before the first change and TearDown puts it back.
    envAtStart = EnvSetting;
    EnvSetting.ModeMaker = 1;
    w = std::make_unique<TVozAzuTuningForm>(nullptr, 3, 0, 0, -1, 0, QFont(), test::OfflineTuneEnv(&axes, data.path()));
    page = InstallTestRunPage(w.get());
    page->Env.showErr = [this](int code, const QString&) { errors.push_back(code); };
    page->Env.showInfo = [this](const QString& t) { infos.push_back(t); };
    page->Env.askYesNo = [this](const QString& t) {
      asked.push_back(t);
      return answer;
    };
    // The returned path is whatever the test last stored in file, regardless of the filter; the
    // filter is kept so that a test can compare it.
    page->Env.fileDlg = [this](const QString& filter, const QString&, bool) {
      filters.push_back(filter);
      return file;
    };
    w->NoPage = 4;
    w->ShowPage(4);
    page->EnterPage();
    ASSERT_NE(Chart(), nullptr);
    // The page's controls as on a controller that records both.
    capAtStart = tune::CapTune();
    // The capabilities must be set before the controls are enabled, and the controls must be
    // enabled before a test clicks, because QAbstractButton::click() does nothing on a disabled
    // button.
    tune::CapTune().CapMonitVel = tune::CapTune().CapMonitCur = 1;
    page->EnblCtrlTestRun(true);
  }
  void TearDown() override {
    // The window goes first, while the global settings it was built under are still in place.
    w.reset();
    // The save test installs hooks that capture its local variables by reference. Those locals are
    // gone by now, so the hooks are replaced with default ones before another test can call them.
    MonitFileDlg() = SMonitFileDlg{};
    EnvSetting = envAtStart;
    tune::CapTune() = capAtStart;
  }

  CMonitSrvBuf* Chart() const { return page->Chart(); }
  // Series 0..6 shown, as a string of 0 and 1.
  std::string Shown() const {
    std::string s;
    for (int i = 0; i < 7; ++i) s += Chart()->Series(i)->active ? '1' : '0';
    return s;
  }
  void Click(const char* name) { w->Ctrl<QAbstractButton>(name)->click(); }
  QLabel* CmprLabel() const { return w->Ctrl<QLabel>("lblNameFileCmprRsltTestRun"); }
  // The path has to be stored before the click handler runs, since the fileDlg hook hands it out
  // during that call.
  void Open(const QString& path) {
    file = path;
    page->OpenBsmksClick();
  }

  // The axes and the data folder are declared before the window that is given them, so they also
  // outlive it when the fixture's members are destroyed in reverse order.
  tune::FakeTuneAxis axes;
  QTemporaryDir data;
  SEnvSetting envAtStart;
  tune::SCapTune capAtStart;
  std::unique_ptr<TVozAzuTuningForm> w;
  TTestRunPage* page = nullptr;
  std::vector<int> errors;
  std::vector<QString> infos, asked, filters;
  bool answer = true;
  QString file;
};

// The steps build on one another: the ticked box, the chosen radio and the loaded comparison carry
// over, so moving a step changes the strings expected after it.
TEST_F(TestRunPageTest, SeriesFollowTheRadiosTheMakerModeAndTheComparison) {
  // Entering the page: velocity shown, nothing compared, the plan-finish box
  // offered in maker mode, the series titled.
  EXPECT_EQ(Shown(), "1000000");
  EXPECT_FALSE(page->FlgCmpr());
  EXPECT_FALSE(w->Ctrl("chkDspTimeCnvrgnc")->isHidden());
  EXPECT_EQ(Chart()->Series(3)->style.title, RavCaption(120));
  EXPECT_EQ(Chart()->Series(5)->style.title, RavCaption(213));
  // The plan-finish box adds the velocity plan (maker mode).
  Click("chkDspTimeCnvrgnc");
  EXPECT_EQ(Shown(), "1001000");
  Click("rdbDspSeriesCurTestRunResult");
  // The box is still ticked, but the velocity plan belongs to the velocity radio and disappears
  // with it.
  EXPECT_EQ(Shown(), "0100000");

  // A comparison record: its curve follows the radio.
  Open(Fixture("testrun_recording.bsmks"));
  // The streamed errors[0] is evaluated only when the assertion fails, that is, when the list has
  // an element.
  ASSERT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(filters.back(), QStringLiteral("試運転結果ﾓﾆﾀﾘﾝｸﾞﾃﾞｰﾀ(*.bsmks)|*.bsmks"));
  // With no comparison loaded there is nothing to replace, so the question is not asked.
  EXPECT_TRUE(asked.empty());
  ASSERT_TRUE(page->FlgCmpr());
  EXPECT_EQ(Shown(), "0100001");
  // Series 5 has points although the current radio hides it: loading fills the curve, and the
  // radio merely switches its active flag.
  EXPECT_GT(Chart()->GetPointCount(5), 0);
  Click("rdbDspSeriesVelTestRunResult");
  EXPECT_EQ(Shown(), "1001010");
  const QString text = QStringLiteral("比較中ﾌｧｲﾙ：testrun_recording.bsmks");
  EXPECT_EQ(CmprLabel()->toolTip(), text);
  // Whether the label is cut depends on the font's width on the machine, so both forms pass; the
  // tooltip above holds the whole text either way.
  EXPECT_TRUE(CmprLabel()->text() == text || CmprLabel()->text().endsWith(QStringLiteral("...")));
  QWidget* panel = w->Ctrl("pnlTestRunResultGraph");
  EXPECT_EQ(CmprLabel()->geometry().right(), panel->geometry().right());

  // Another file: asked first; No keeps everything.
  answer = false;
  Open(QStringLiteral(TAVI_SRVBUF_FIXTURES "/two_channels.bsmks"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], RavConfText(20));
  EXPECT_TRUE(page->FlgCmpr());
  EXPECT_EQ(CmprLabel()->toolTip(), text);
  // A file that cannot be read leaves the comparison drawn (the label,
  // emptied by the question, stays empty).
  answer = true;
  Open(QStringLiteral("/nonexistent/run.bsmks"));
  // Comparing the whole vector also proves that the earlier opens, including the declined one,
  // reported no error.
  EXPECT_EQ(errors, std::vector<int>{kTrErrOpenRecord});
  EXPECT_TRUE(page->FlgCmpr());
  EXPECT_EQ(Shown(), "1001010");
  EXPECT_TRUE(CmprLabel()->text().isEmpty());
  // A record without velocity or current feedback: confirmation 21, and the
  // comparison curves go.
  Open(QStringLiteral(TAVI_SRVBUF_FIXTURES "/two_channels.bsmks"));
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0], RavConfText(21));
  // The line above looks the text up on both sides and would match on any result, so this one
  // tests the text itself.
  EXPECT_FALSE(infos[0].startsWith(u"[#"));
  EXPECT_FALSE(page->FlgCmpr());
  EXPECT_EQ(Shown(), "1001000");

  // Maker mode off: no velocity plan, no current command, no box.
  EnvSetting.ModeMaker = 0;
  page->EnterPage();
  EXPECT_TRUE(w->Ctrl("chkDspTimeCnvrgnc")->isHidden());
  // The series are worked out again explicitly, so the check reflects the changed maker mode.
  page->DspSeriesTestRun();
  EXPECT_EQ(Shown(), "1000000");
}

TEST_F(TestRunPageTest, ALongFileNameIsCutWithItsWholeTextInTheHint) {
  QTemporaryDir dir;
  const QString name = QStringLiteral("a_rather_long_recording_name_from_the_test_bench_of_line_three_station_two.bsmks");
  ASSERT_TRUE(QFile::copy(Fixture("testrun_recording.bsmks"), dir.filePath(name)));
  // The panel is narrowed before opening, because the label is cut to the available room when the
  // comparison is loaded.
  w->Ctrl("pnlTestRunResultGraph")->resize(300, 200);
  Open(dir.filePath(name));
  ASSERT_TRUE(errors.empty());
  EXPECT_TRUE(CmprLabel()->text().endsWith(QStringLiteral("...")));
  EXPECT_LT(CmprLabel()->text().size(), CmprLabel()->toolTip().size());
  EXPECT_TRUE(CmprLabel()->toolTip().endsWith(name));
  // Entering the page again drops the comparison.
  page->EnterPage();
  EXPECT_FALSE(page->FlgCmpr());
  EXPECT_TRUE(CmprLabel()->text().isEmpty());
  // From position 5 on, the string holds just the two comparison series.
  EXPECT_EQ(Shown().substr(5), "00");
}

TEST_F(TestRunPageTest, TheRecordingIsSavedInTheFormatsOfTheSettings) {
  // The same file serves twice: loaded into the chart's recorder it is the recording to save, and
  // opened below it is the comparison shown over it.
  ASSERT_EQ(Chart()->Core().LoadBinary(Fixture("testrun_recording.bsmks")), 0);
  Open(Fixture("testrun_recording.bsmks"));
  ASSERT_EQ(Shown().substr(5), "10");
  QTemporaryDir dir;
  QString chosen, dlgFilter, dlgExt;
  int dialogs = 0;
  // Stands in for the save dialog: an empty chosen means cancelled and returns -1, otherwise the
  // path is handed over with 0.
  MonitFileDlg().saveDialog = [&](const QString& ext, const QString& filter, const QString&, QString* path) {
    ++dialogs;
    dlgExt = ext;
    dlgFilter = filter;
    if (chosen.isEmpty()) return -1;
    *path = chosen;
    return 0;
  };
  QString folder;
  MonitFileDlg().setFolderDat = [&](const QString& f) { folder = f; };
  const QString title = QStringLiteral("ｻｰﾎﾞﾓﾆﾀﾃﾞｰﾀ");
  struct Case {
    uint32_t setting;
    const char* name;
    bool bin, csv;
    QString filter, ext;
  } cases[] = {
      {kFileSavDontAsk | kFileSavBinary | kFileSavCsv, "both", true, true,
       title + QStringLiteral("(*.bsmks, *.csv)|*.bsmks;*.csv"), QStringLiteral(".bsmks")},
      {kFileSavDontAsk | kFileSavBinary, "bin", true, false, title + QStringLiteral("(*.bsmks)|*.bsmks"),
       QStringLiteral(".bsmks")},
      {kFileSavDontAsk | kFileSavCsv, "csv", false, true, title + QStringLiteral("(*.csv)|*.csv"),
       QStringLiteral(".csv")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each setting has the "do not ask" bit and at least one format, so the save goes straight to
    // the file dialog.
    EnvSetting.SetFileSav1 = c.setting;
    // The chosen extension fits neither format on purpose: "both.dat" must become "both.bsmks" and
    // "both.csv".
    chosen = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".dat"));
    page->SaveBsmksClick();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(dlgFilter, c.filter);
    EXPECT_EQ(dlgExt, c.ext);
    EXPECT_EQ(folder, QFileInfo(chosen).absolutePath());
    const QString base = dir.filePath(QString::fromLatin1(c.name));
    EXPECT_EQ(QFile::exists(base + ".bsmks"), c.bin);
    EXPECT_EQ(QFile::exists(base + ".csv"), c.csv);
    // The comparison channels are back in the recording and on the chart,
    // and not in the file.
    EXPECT_EQ(Chart()->Core().GetChannelItem(5), 5);
    EXPECT_EQ(Chart()->Core().GetChannelItem(6), 7);
    EXPECT_EQ(Shown().substr(5), "10");
    if (c.bin) {
      // The file is read into a separate engine, so the check sees what was written and not what
      // the page still holds in memory.
      test::Engine back(-1, base + ".bsmks");
      ASSERT_EQ(back->LoadBinary(base + ".bsmks"), 0);
      EXPECT_EQ(back->GetChannelItem(5), 0);
      EXPECT_EQ(back->GetChannelItem(6), 0);
    }
  }

  // The file dialog cancelled: nothing written, the curves as before.
  chosen.clear();
  // The files are counted instead of looked up by name, which catches a stray file under any name.
  const int before = int(QDir(dir.path()).entryList(QDir::Files).size());
  page->SaveBsmksClick();
  EXPECT_EQ(int(QDir(dir.path()).entryList(QDir::Files).size()), before);
  EXPECT_EQ(Shown().substr(5), "10");

  // "Do not ask" without a format asks after all; cancelling the format
  // dialog ends the command before the file dialog.
  EnvSetting.SetFileSav1 = kFileSavDontAsk;
  dialogs = 0;
  bool formatDialog = false;
  // Queued before the click because the modal dialog runs its own event loop inside
  // SaveBsmksClick; the timer fires there and closes it. Without this the call would wait for a
  // user.
  QTimer::singleShot(0, [&] {
    if (QWidget* m = QApplication::activeModalWidget()) {
      formatDialog = qobject_cast<TSetFileSav_MonitSrvBufForm*>(m) != nullptr;
      m->close();
    }
  });
  page->SaveBsmksClick();
  EXPECT_TRUE(formatDialog);
  EXPECT_EQ(dialogs, 0);
  // The "do not ask" bit is cleared even though the format dialog was cancelled.
  EXPECT_EQ(EnvSetting.SetFileSav1 & kFileSavDontAsk, 0u);
  EXPECT_EQ(Shown().substr(5), "10");
  EXPECT_TRUE(errors.empty());
}

// Valid numbers are padded to two decimals; text that is not a number, or is empty, stays as
// typed.
TEST_F(TestRunPageTest, VelocityEditsAreReformattedWhenLeft) {
  struct Case {
    const char* edit;
    QString typed, shown;
  } cases[] = {
      {"edtTestRunVelocity", QStringLiteral("12.3"), QStringLiteral("12.30")},
      {"edtTestRunVelocity", QStringLiteral("100"), QStringLiteral("100.00")},
      {"edtTestRunVelocity", QStringLiteral("abc"), QStringLiteral("abc")},
      {"edtTestRunVelocity", QString(), QString()},
      {"edtMassTransportVelocity", QStringLiteral("5"), QStringLiteral("5.00")},
  };
  for (const Case& c : cases) {
    auto* e = w->Ctrl<QLineEdit>(c.edit);
    e->setText(c.typed);
    // The event is sent directly because no real focus change happens here. sendEvent delivers it
    // before returning, so the text can be compared at once.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(e, &out);
    EXPECT_EQ(e->text(), c.shown) << c.edit << " " << c.typed.toStdString();
  }
}

TEST_F(TestRunPageTest, GroupCaptionsAreGreyWhileTheControlsAreOff) {
  const QColor text = QApplication::palette().color(QPalette::WindowText);
  // SetUp left the controls on, so the sequence covers switching off, on, and off again; the last
  // step shows that the grey returns.
  for (const bool on : {false, true, false}) {
    page->EnblCtrlTestRun(on);
    for (const char* g : {"gpbTestRunSetting", "gpbTestRunResultGraph"})
      EXPECT_EQ(w->Ctrl(g)->palette().color(QPalette::WindowText), on ? text : QColor(0x808080)) << g << on;
  }
}

TEST_F(TestRunPageTest, ALetterTypedIntoARunListSelectsWithoutItsChangeHandler) {
  auto* mode = w->Ctrl<QComboBox>("cmbAccMode");
  ASSERT_EQ(mode->count(), 2);  // offline: trapezoid and S-motion
  mode->setCurrentIndex(0);
  // Connected after the index is set to 0, so that initial change is not counted.
  int changes = 0;
  QObject::connect(mode, &QComboBox::currentIndexChanged, [&changes] { ++changes; });
  // Press and release go straight to the combo box, and both are handled before type returns.
  auto type = [mode](int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(mode, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(mode, &release);
  };
  type(Qt::Key_S, QStringLiteral("S"));
  EXPECT_EQ(mode->currentIndex(), 1);
  // The index moved from 0 to 1, yet a slot on currentIndexChanged was not called: the letter
  // changes the selection silently.
  EXPECT_EQ(changes, 0);
  // The arrows run it.
  type(Qt::Key_Up, QString());
  EXPECT_EQ(mode->currentIndex(), 0);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace tavi
