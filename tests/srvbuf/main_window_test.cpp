// The servo monitor and the controller clock through the main window's
// menus, and a saved recording opened as a file, against a simulated
// controller.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/AxisWindows.h"
#include "app/FileActions.h"
#include "app/SrvBufHooks.h"
#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "alarm/ErrDef.h"
#include "common/ErrCodes.h"
#include "common/dialogs/ProgressWait.h"
#include "record/MonitFile.h"
#include "record/ui/MonitSrvBuf.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "parameter/ui/SetRtcForm.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "tests/support/ChartInSight.h"
#include "tests/support/InSight.h"
#include "tests/valuemonit/MainSession.h"

namespace tavi::test {
namespace {

class SrvBufMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.Channels = 2;
    c.Recorder.Cycle = 1;
    c.Recorder.Records = 400;
    c.Recorder.Sup2 = 0x80001006u;  // with the servo monitor and the clock
    line.Bus().AddAxis(c);
    ASSERT_TRUE(s.Connect(line, 1));
    InstallSrvBufWindows(*s.w);
  }
  // The next axis choice takes the first axis; then acts on the dialog
  // that follows it.
  static void ChooseFirstAxisThen(std::function<void(QDialog*)> next) {
    OnNextModal([next](QDialog* d) {
      OnNextModal(next);
      auto* list = d->findChild<QListWidget*>(QStringLiteral("ListBox1"));
      if (list && list->count() > 0) list->setCurrentRow(0);
      if (auto* b = d->findChild<QPushButton*>(QStringLiteral("bSelectOne"))) b->click();
      if (auto* ok = d->findChild<QPushButton*>(QStringLiteral("bOK"))) ok->click();
    });
  }
  std::vector<TMonitSrvBufForm*> Monitors() const {
    std::vector<TMonitSrvBufForm*> out;
    for (TMonitSrvBufForm* f : s.w->findChildren<TMonitSrvBufForm*>()) out.push_back(f);
    return out;
  }

  SimLine line;
  MainSession s;
};

TEST_F(SrvBufMainWindow, MenuOpensOneOnlineMonitorAndTheClock) {
  QAction* moni = s.w->Act(QStringLiteral("MoniSrvBuf"));
  ASSERT_TRUE(WaitFor([&] { return moni->isEnabled(); }, 5000));
  // The first recording of a session warns of the slow acquisition; the
  // user asks not to be warned again.
  bool warned = false;
  ChooseFirstAxisThen([&](QDialog* d) {
    warned = qobject_cast<TLowSpeedWarnForm*>(d) != nullptr;
    if (auto* no = d->findChild<QCheckBox*>(QStringLiteral("chkNoWarn"))) no->setChecked(true);
    if (auto* yes = d->findChild<QPushButton*>(QStringLiteral("btnYes"))) yes->click();
  });
  moni->trigger();
  auto* f = s.WaitWindow<TMonitSrvBufForm>();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(warned);
  EXPECT_TRUE(EnvSetting.Flg0 & kFlg0NoLowSpeedWarn);
  EXPECT_EQ(f->Axis(), 0);
  EXPECT_TRUE(AxisWins().AnyOpen(AxisWinKind::MonitSrvBuf));
  // The maker option of the session's settings shows the measured time.
  ASSERT_NE(f->PnlTimeSvMonitMesr, nullptr);
  // Asked again, the one online monitor comes to the front.
  MainSession::ChooseFirstAxis();
  moni->trigger();
  EXPECT_EQ(Monitors().size(), 1u);

  // The clock dialog of the chosen axis, in the teach mode chosen at
  // connection.
  FrameOf(f)->close();
  ASSERT_TRUE(WaitFor([&] { return Monitors().empty(); }, 10000));
  QAction* rtcAct = s.w->Act(QStringLiteral("SetRtc"));
  ASSERT_TRUE(WaitFor([&] { return rtcAct->isEnabled(); }, 5000));
  bool clock = false;
  ChooseFirstAxisThen([&](QDialog* rtc) {
    clock = qobject_cast<TSetRtcForm*>(rtc) != nullptr;
    rtc->reject();
  });
  rtcAct->trigger();
  EXPECT_TRUE(clock);
}

// A recording of a move, on a controller as the simulator program starts
// one (no mechanics behind it, its own scaling items): the velocity channel
// holds the move's velocity.
class SrvBufMoveRecording : public SrvBufMainWindow {
 protected:
  void SetUp() override {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.Recorder.Cycle = 1;
    c.Recorder.Records = 1500;
    c.Recorder.RealTime = true;
    c.Recorder.Sup2 = 0x80001006u;
    line.Bus().AddAxis(c);
    ASSERT_TRUE(s.Connect(line, 1));
    InstallSrvBufWindows(*s.w);
  }
};

TEST_F(SrvBufMoveRecording, TheVelocityOfTheMove) {
  QAction* moni = s.w->Act(QStringLiteral("MoniSrvBuf"));
  ASSERT_TRUE(WaitFor([&] { return moni->isEnabled(); }, 5000));
  ChooseFirstAxisThen([](QDialog* d) {
    if (auto* yes = d->findChild<QPushButton*>(QStringLiteral("btnYes"))) yes->click();
  });
  moni->trigger();
  auto* f = s.WaitWindow<TMonitSrvBufForm>();
  ASSERT_NE(f, nullptr);
  // Channel 0: the current velocity.
  QComboBox* ch = f->cmbCh[0];
  const int vel = ch->findText(MsgText(1027));
  ASSERT_GE(vel, 0);
  ch->setCurrentIndex(vel);
  f->sbSetChType->click();
  ASSERT_TRUE(WaitFor([&] { return !f->IsBusy(); }, 8000));
  f->tbtnStart->click();
  ASSERT_TRUE(WaitFor([&] { return f->Core()->GetRecordsStored() > 100; }, 8000));
  // 50 mm at 100 mm/s while the monitor records.
  line.Bus().Axis(1)->Move(5000, 10000);
  ASSERT_TRUE(WaitFor([&] { return !f->IsBusy(); }, 15000));
  const CMonitSrvBuf& c = *f->Engine();
  int cruising = 0;
  double top = 0;
  for (int64_t i = 0; i < c.GetPointCount(0); ++i) {
    double x = 0, y = 0;
    c.GetPoint(0, i, &x, &y);
    top = std::max(top, std::abs(y));
    if (std::abs(y - 100.0) < 0.5) ++cruising;
  }
  EXPECT_NEAR(top, 100.0, 0.5);
  EXPECT_GT(cruising, 400) << "of " << c.GetPointCount(0) << " points";
}

// The monitor closed by its frame while its wait box is up (the channels
// still being set on the controller): the window and its box go together.
TEST_F(SrvBufMainWindow, ClosingTheMonitorWhileItsWaitBoxIsUp) {
  QAction* moni = s.w->Act(QStringLiteral("MoniSrvBuf"));
  ASSERT_TRUE(WaitFor([&] { return moni->isEnabled(); }, 5000));
  ChooseFirstAxisThen([](QDialog* d) {
    if (auto* yes = d->findChild<QPushButton*>(QStringLiteral("btnYes"))) yes->click();
  });
  moni->trigger();
  auto* f = s.WaitWindow<TMonitSrvBufForm>();
  ASSERT_NE(f, nullptr);
  f->cmbCh[0]->setCurrentIndex(f->cmbCh[0]->count() - 1);
  f->sbSetChType->click();
  auto* box = f->findChild<TWaitForm*>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible());
  QPointer<TWaitForm> boxAlive(box);
  FrameOf(f)->close();
  EXPECT_TRUE(WaitFor([&] { return Monitors().empty() && boxAlive.isNull(); }, 5000));
  EXPECT_FALSE(AxisWins().AnyOpen(AxisWinKind::MonitSrvBuf));
}

TEST_F(SrvBufMainWindow, SavedRecordingOpensAsAViewer) {
  const QString path = QStringLiteral(TAVI_SRVBUF_FIXTURES "/two_channels.bsmks");
  ASSERT_EQ(OpenFileAuto(s.w->FileHost(), path), 0);
  auto* f = s.WaitWindow<TMonitSrvBufForm>();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->IsOnline());
  EXPECT_TRUE(f->windowTitle().endsWith("[" + path + "]"));
  EXPECT_GT(f->Engine()->GetPointCount(0), 0);
}

// A recording cut inside its samples opens as far as it goes, and the
// viewer says that it was cut, whatever the recording's start mode, in
// sight at the size the window opens at, without a box in the way; a whole
// one has no such line.
TEST_F(SrvBufMainWindow, CutRecordingOpensAndSaysSo) {
  QTemporaryDir dir;
  QFile golden(QStringLiteral(TAVI_SRVBUF_FIXTURES "/two_channels.bsmks"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  const QByteArray bytes = golden.readAll();
  // The main window as on the smallest screen the program is made for
  // (the offscreen screen of these tests is narrower).
  s.w->resize(1280, 800);
  QApplication::processEvents();
  for (uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(int(mode));
    QByteArray part = bytes.left(300);
    part[4 * kHdrMode] = char(mode);
    const QString path = dir.filePath(QStringLiteral("cut%1.bsmks").arg(mode));
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(part);
    cut.close();

    ASSERT_EQ(OpenFileAuto(s.w->FileHost(), path), 0);
    auto* f = s.WaitWindow<TMonitSrvBufForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* line = f->findChild<QLabel*>(QStringLiteral("lblFileCut"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), MonitFileCutText());
    EXPECT_TRUE(WaitFor([&] { return WhollyInSight(line); }, 10000)) << "the notice is in sight";
    EXPECT_EQ(f->Engine()->Core().GetRecordsStored(), 5u);
    FrameOf(f)->close();
    ASSERT_TRUE(WaitFor([&] { return Monitors().empty(); }, 10000));
  }

  ASSERT_EQ(OpenFileAuto(s.w->FileHost(), QStringLiteral(TAVI_SRVBUF_FIXTURES "/two_channels.bsmks")), 0);
  auto* f = s.WaitWindow<TMonitSrvBufForm>();
  ASSERT_NE(f, nullptr);
  auto* none = f->findChild<QLabel*>(QStringLiteral("lblFileCut"));
  EXPECT_TRUE(none == nullptr || !none->isVisible());
}

// The recording windows open with their chart readable: on the smallest
// screen the program is made for and on a larger one, the online monitor
// through its menu and the press monitor viewer of a saved recording, the
// plot, the axes with their labels and the legend lie in sight on every
// page of the window's settings.
TEST_F(SrvBufMainWindow, ChartsOpenInSight) {
  const QString pressFile =
      QStringLiteral(TAVI_SRVBUF_FIXTURES).replace(QStringLiteral("/srvbuf"), QStringLiteral("/pressmonit/golden.psmks"));
  const auto expectReadable = [](TMonitRecForm* f, const char* what) {
    auto* canvas = f->findChild<CChartCanvas*>();
    ASSERT_NE(canvas, nullptr) << what;
    for (int page = 0; page < f->PageControl1->count(); ++page) {
      f->PageControl1->setCurrentIndex(page);
      QApplication::processEvents();
      const QStringList out = ChartPartsOutOfSight(canvas);
      EXPECT_TRUE(out.isEmpty()) << what << ", page " << page << ": " << out.join(u'\n').toStdString();
      EXPECT_GE(f->pnlChart->width(), 480) << what << ", page " << page;
      EXPECT_GE(f->pnlChart->height(), 360) << what << ", page " << page;
    }
  };
  QAction* moni = s.w->Act(QStringLiteral("MoniSrvBuf"));
  ASSERT_TRUE(WaitFor([&] { return moni->isEnabled(); }, 5000));
  for (const QSize screen : {QSize(1280, 800), QSize(1600, 1000)}) {
    SCOPED_TRACE(screen.width());
    s.w->resize(screen);
    QApplication::processEvents();
    ChooseFirstAxisThen([](QDialog* d) {
      if (auto* yes = d->findChild<QPushButton*>(QStringLiteral("btnYes"))) yes->click();
    });
    moni->trigger();
    auto* f = s.WaitWindow<TMonitSrvBufForm>();
    ASSERT_NE(f, nullptr);
    expectReadable(f, "servo monitor");
    FrameOf(f)->close();
    ASSERT_TRUE(WaitFor([&] { return Monitors().empty(); }, 10000));

    ASSERT_EQ(OpenFileAuto(s.w->FileHost(), pressFile), 0);
    auto* v = s.WaitWindow<TDspMonitSrvPrsForm>();
    ASSERT_NE(v, nullptr);
    expectReadable(v, "press monitor viewer");
    FrameOf(v)->close();
    ASSERT_TRUE(WaitFor([&] { return s.w->findChildren<TDspMonitSrvPrsForm*>().isEmpty(); }, 10000));
  }
}

// A FIFO named as a recording is refused at once with the read error (no
// writer is waited for) and opens no window.
TEST_F(SrvBufMainWindow, FifoNamedAsARecordingIsRefusedAtOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("fifo.bsmks"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  BoxRecorder boxes;
  const auto start = std::chrono::steady_clock::now();
  OpenFileAuto(s.w->FileHost(), path);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, ComposeTextMsgErr(kErrFileRead, -1, -1));
  QApplication::processEvents();
  EXPECT_TRUE(Monitors().empty());
}

}  // namespace
}  // namespace tavi::test
