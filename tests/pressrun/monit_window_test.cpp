// The press recording of the run window against the simulated servo press
// with its press recorder, through the window's buttons: record now and on
// a trigger, the stop and its deadline, the link to the program start, the
// save in both formats with the port functions, the detail viewer through
// its hook, and a controller without a press monitor.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sstream>
#include <string>

#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "record/MonitFileDlg.h"
#include "chart/ChartModel.h"
#include "record/ui/SetFileSavForm.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/run/SrvPrssCtrlForm.h"
#include "common/dialogs/ProgressWait.h"
#include "common/MsgBox.h"
#include "link/CommThread.h"
#include "press/monitor/PrssMonitCore.h"
#include "tests/app/SimLate.h"
#include "tests/support/EventWait.h"
#include "tests/pressrun/PrssRunRig.h"

namespace tavi::test {
namespace {

using Stp = CSrvPrssMove::EStep;

// Port functions of the simulated press (it keeps them in the high bytes,
// which STAT bit 18 chooses).
constexpr uint16_t kFncIn[4] = {7, 3, 0, 10};
constexpr uint16_t kFncOut[3] = {5, 0, 2};

// Every message box recorded and answered with `answer`.
struct QuietBoxes {
  std::vector<MsgBoxRequest> boxes;
  int answer = kIdYes;
  QuietBoxes() {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
  }
  ~QuietBoxes() { SetMsgBoxHook(nullptr); }
  bool Shown(const QString& text) const {
    for (const MsgBoxRequest& r : boxes)
      if (r.text.contains(text)) return true;
    return false;
  }
};

class PrssRecWindow : public PrssRunSim {
 public:
  static sim::SAxisConfig RecConfig() {
    sim::SAxisConfig c = Config();
    c.Channels = 4;
    c.Recorder.Cycle = 2;
    c.Recorder.Ring = 512;
    c.Recorder.Press = true;
    c.Recorder.Records = 600;
    c.Recorder.Sup2 = 1u << 12;  // trigger recordings offered
    c.Recorder.StopLateMs = 300;  // the controller samples on a while after the stop
    c.Recorder.PioIn = 4;
    c.Recorder.PioOut = 3;
    for (int i = 0; i < 4; ++i) c.Recorder.PortFncIn[i] = kFncIn[i];
    for (int i = 0; i < 3; ++i) c.Recorder.PortFncOut[i] = kFncOut[i];
    c.Recorder.PortHighByte = true;
    return c;
  }
  void SetUp() override {
    sim::SetSimClock([this] { return simNow; });
    ClearAllAxisMotion();
    EnvSetting.SmplActive = 0;
    EnvSetting.QntMonitTimer = 0;
    EnvSetting.Flg0 |= kFlg0NoLowSpeedWarn;
    // The program's own reply time-out: these tests lose no axis, and a
    // busy machine answers later than a shorter one allows.
    Start(RecConfig(), SCommTimes{}.Modbus);
    test::KeepLateReplies(*server, simLog);
    ASSERT_TRUE(Poll());
  }
  void TearDown() override {
    MonitFileDlg() = {};
    SetSrvPrssViewerHook({});
    SetSrvPrssHistoryHook({});
    delete w.data();
    PrssRunSim::TearDown();
  }
  // The window with its channel setup done.
  void OpenWindow() {
    w = new TSrvPrssCtrlForm(nullptr, 0);
    w->Move().SetNowMs([this] { return now; });
    w->show();
    ASSERT_NE(w->Recorder(), nullptr);
    ASSERT_TRUE(Follow([&] { return !w || Idle(); })) << Where();
    ASSERT_TRUE(w) << "the window closed while it set up its channels; the axis is "
                   << (IsAxisCnct(0) ? "still connected" : "lost");
  }
  // A window that closed is not idle: the waits that need it fail instead.
  bool Idle() const { return w && w->Recorder()->RunState() == CPrssRunMonit::Run::None && !w->WaitBox(); }
  // What the run stands at: the window's run, wait box and program step,
  // the engine's state, records and outcome, the controller's recorder.
  struct SMark {
    int run = -1, move = -1, state = -1;
    uint32_t records = 0;
    bool waitBox = false, ok = false, err = false, recording = false;
    // All but the engine's state, which goes round its reads of the count.
    std::string Moves() const {
      std::ostringstream s;
      s << run << ' ' << move << ' ' << records << ' ' << waitBox << ok << err << recording;
      return s.str();
    }
  };
  SMark Mark() {
    SMark m;
    m.recording = Rec().IsRecording();
    if (!w) return m;
    const CPrssMonitCore& core = w->Monit()->Core();
    m.run = int(w->Recorder()->RunState());
    m.move = int(w->Move().Step());
    m.state = int(core.GetState());
    m.records = core.GetRecordsStored();
    m.waitBox = w->WaitBox() != nullptr;
    m.ok = core.IsDoneOk();
    m.err = core.IsDoneErr();
    return m;
  }
  // Where the run stood, for a wait that was not met, with what the
  // simulator last took in and answered.
  std::string Where() {
    const SMark m = Mark();
    std::ostringstream s;
    if (!w)
      s << "the window closed";
    else
      s << "the window's run " << m.run << (m.waitBox ? " behind its wait box" : "") << ", its program step "
        << m.move << ", the engine at state " << m.state << " with " << m.records << " records"
        << (m.ok ? ", done" : m.err ? ", ended with an error" : "");
    s << "; the controller " << (m.recording ? "records" : "does not record") << "; "
      << test::SimLastText(simLog);
    return s.str();
  }
  // How long the run may stand still before a wait for it fails: the
  // engine's longest wait (each of its wait states ends at its stall limit,
  // 30 s, and the window's setup at its deadline of 10 s), twice over for a
  // busy machine's late ticks. A run that moves on is never cut short.
  static constexpr int kStillMs = 60000;
  // Pumps (as Pump does) until done(), however long the run takes while it
  // moves on: false once it stood still for kStillMs, which its own
  // deadlines never let it do.
  template <class F>
  bool Follow(F done) {
    test::StillWatch watch(kStillMs);
    bool met = false;
    Pump(UINT32_MAX, [&] {
      if ((met = done())) return true;
      const SMark m = Mark();
      return watch.Still(m.Moves(), m.state);
    });
    return met;
  }
  // Real time with the window's timers and the main window's polls.
  template <class F>
  bool Pump(uint32_t ms, F done) {
    const uint32_t t0 = TimeGetMs();
    uint32_t lastPoll = 0;
    while (!done()) {
      if (DiffTimeMs(TimeGetMs(), t0) > ms) return false;
      if (DiffTimeMs(TimeGetMs(), lastPoll) >= 80) {
        lastPoll = TimeGetMs();
        Poll();
      }
      QCoreApplication::processEvents();
      SleepMs(2);
    }
    return true;
  }
  void Click(const char* tool) { QTest::mouseClick(w->Tool(tool), Qt::LeftButton); }
  bool Enabled(const char* tool) { return w->Tool(tool)->isEnabled(); }
  // Records now (link off) until the recording is over.
  void RecordNow() {
    if (w->LinkBox()->isChecked()) QTest::mouseClick(w->LinkBox(), Qt::LeftButton);
    ASSERT_TRUE(Enabled("tbStartNrml"));
    Click("tbStartNrml");
    ASSERT_TRUE(Follow([&] { return Rec().IsRecording() || Idle(); }) && Rec().IsRecording()) << Where();
    Rec().Advance(5000);
    // The recording read back to its end, or ended by the engine's own
    // deadline: which it was is judged after.
    ASSERT_TRUE(Follow([&] { return Idle(); })) << Where();
    ASSERT_TRUE(w->Monit()->Core().IsDoneOk()) << Where();
  }
  sim::CSimRecorder& Rec() { return Ctl()->Recorder(); }
  QPointer<TSrvPrssCtrlForm> w;
  QuietBoxes quiet;
};

TEST_F(PrssRecWindow, RecordNowAndStopWhenTheControllerStopsSampling) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  // The link is on at first: both starts wait for the program start.
  EXPECT_TRUE(w->LinkBox()->isChecked());
  EXPECT_FALSE(Enabled("tbStartNrml"));
  EXPECT_FALSE(Enabled("tbStartTrgr"));
  QTest::mouseClick(w->LinkBox(), Qt::LeftButton);
  EXPECT_TRUE(Enabled("tbStartNrml"));
  EXPECT_FALSE(Enabled("tbStartTrgr"));  // no trigger data type set up
  Click("tbStartNrml");
  for (const char* t : {"tbStartNrml", "tbSaveMonit", "tbSetMonit"}) EXPECT_FALSE(Enabled(t)) << t;
  EXPECT_TRUE(Enabled("tbStopMonit"));
  EXPECT_FALSE(w->LinkBox()->isEnabled());
  ASSERT_TRUE(Follow([&] { return Rec().IsRecording() || Idle(); }) && Rec().IsRecording()) << Where();
  Rec().Advance(400);
  ASSERT_TRUE(Follow([&] { return w->Monit()->Core().GetRecordsStored() >= 100 || Idle(); }) &&
              w->Monit()->Core().GetRecordsStored() >= 100)
      << Where();
  EXPECT_EQ(w->Monit()->Series(0)->style.title, FormatMsg(MsgText(1046), {1, MsgText(w->Monit()->Core().GetChannelTextNo(0))}));

  Click("tbStopMonit");
  // The buttons stay off while the controller still samples (STAT bit 21).
  EXPECT_FALSE(Enabled("tbStartNrml"));
  EXPECT_FALSE(Enabled("tbStopMonit"));
  ASSERT_TRUE(Follow([&] { return Idle(); })) << Where();
  EXPECT_FALSE(MapItemLong(0, mi::STAT) & (1 << 21));
  for (const char* t : {"tbStartNrml", "tbSaveMonit", "tbSetMonit", "tbStopMonit"}) EXPECT_TRUE(Enabled(t)) << t;
  EXPECT_TRUE(quiet.boxes.empty());
}

TEST_F(PrssRecWindow, AStopThatNeverEndsEndsAtItsDeadlineWithAMessage) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  w->Recorder()->SetDeadlines(CPrssRunMonit::kSetupDeadlineMs, 400);
  QTest::mouseClick(w->LinkBox(), Qt::LeftButton);
  Click("tbStartNrml");
  ASSERT_TRUE(Follow([&] { return Rec().IsRecording() || Idle(); }) && Rec().IsRecording()) << Where();
  // The controller keeps sampling for 60 s after the stop.
  const_cast<sim::SRecorderConfig&>(Rec().Config()).StopLateMs = 60000;
  Click("tbStopMonit");
  // A close meanwhile waits for the stop and is not entered twice.
  w->close();
  w->close();
  EXPECT_TRUE(w);
  ASSERT_TRUE(Follow([&] { return !w || Idle(); })) << Where();
  EXPECT_TRUE(MapItemLong(0, mi::STAT) & (1 << 21));
  ASSERT_EQ(quiet.boxes.size(), 1u);
  EXPECT_TRUE(quiet.Shown(QStringLiteral("301 : ")));
  // The window closed once the stop was over.
  EXPECT_TRUE(Follow([&] { return !w || !w->isVisible(); })) << Where();
}

TEST_F(PrssRecWindow, ASetupThatNeverEndsClosesItsWaitBoxAtTheDeadline) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  w->Recorder()->SetDeadlines(0, CPrssRunMonit::kStopDeadlineMs);
  w->ApplyMonitSetting();
  ASSERT_TRUE(w->WaitBox());
  w->TimerMonitTimer();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w->WaitBox() && w->WaitBox()->isVisible());
  EXPECT_TRUE(w->Monit()->Core().IsDoneErr());
  EXPECT_TRUE(quiet.Shown(QStringLiteral("301 : ")));
  EXPECT_TRUE(Enabled("tbSetMonit"));
}

TEST_F(PrssRecWindow, RecordOnATriggerBlinksThenMarksTheTriggerRecord) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  CPrssMonitCore& core = w->Monit()->Core();
  core.SetDatType(3);  // a status word over the data
  core.SetTrgType(3);
  core.SetDatId(0);
  core.SetTrgDat(0xFFFF);
  core.SetSetBTrg(50);
  w->ApplyMonitSetting();
  ASSERT_TRUE(Follow([&] { return Idle(); })) << Where();
  EXPECT_TRUE(w->Recorder()->TrgrUsable());
  QTest::mouseClick(w->LinkBox(), Qt::LeftButton);
  ASSERT_TRUE(Enabled("tbStartTrgr"));
  Click("tbStartTrgr");
  ASSERT_TRUE(Follow([&] { return w->WaitTrgrPanel()->isVisible() || Idle(); }) && w->WaitTrgrPanel()->isVisible())
      << Where();
  // The panel blinks in phases of half a second of the window's monitor
  // timer, counted in that timer's ticks: a busy machine's late ticks
  // lengthen a phase in real time, never in the window's own.
  auto* timer = w->findChild<QTimer*>(QStringLiteral("TimerMonit"));
  ASSERT_NE(timer, nullptr);
  std::vector<int> phases;  // ticks from one toggle to the next
  int ticks = -1;           // -1: no toggle seen yet
  int allTicks = 0;
  bool shown = w->WaitTrgrPanel()->isVisible();
  const QMetaObject::Connection watch = QObject::connect(timer, &QTimer::timeout, [&] {
    ++allTicks;
    if (ticks >= 0) ++ticks;
    if (w->WaitTrgrPanel()->isVisible() == shown) return;
    shown = !shown;
    if (ticks >= 0) phases.push_back(ticks);
    ticks = 0;
  });
  // Bounded by the window's own clock: the first toggle and three phases
  // after it take four phases' ticks, four times that is the bound; a
  // timer that stopped ticking stands still.
  const int tickBound = 4 * (3 + 1) * CPrssRunMonit::kBlinkTicks;
  test::StillWatch ticking(kStillMs);
  Pump(UINT32_MAX, [&] {
    return phases.size() >= 3 || allTicks > tickBound || ticking.Still(std::to_string(allTicks), -1);
  });
  QObject::disconnect(watch);
  ASSERT_GE(phases.size(), 3u) << allTicks << " ticks of the monitor timer; " << Where();
  for (int p : phases) EXPECT_EQ(p * timer->interval(), 500);
  Rec().Trigger();
  Rec().Advance(5000);
  // The run ends, then the trigger's time and record are awaited for
  // ticks of their own.
  ASSERT_TRUE(Follow([&] { return Idle() && (w->Monit()->Marker().active || !w->Recorder()->Active()); }))
      << Where();
  ASSERT_TRUE(core.IsDoneOk()) << Where();
  ASSERT_TRUE(w->Monit()->Marker().active) << Where();
  EXPECT_FALSE(w->WaitTrgrPanel()->isVisible());
  const uint32_t mrct = uint32_t(Ctl()->ItemLong(2, 78));
  EXPECT_DOUBLE_EQ(w->Monit()->Marker().x0, double(uint32_t(core.GetCycle()) * mrct));
  EXPECT_EQ(core.GetGetBTrg(), uint16_t(mrct));
}

TEST_F(PrssRecWindow, TheLinkStartsTheRecordingBeforeTheProgram) {
  Ctl()->Place(5000, true, true);
  ASSERT_TRUE(Poll());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  ASSERT_TRUE(w->LinkBox()->isChecked());
  ClearFrames();
  QTest::mouseClick(w->Btn("sbPlay"), Qt::LeftButton);
  std::vector<Frame> f;
  ASSERT_TRUE(Follow([&] {
    w->TimerMoveTimer();
    f = Frames(0x45);
    for (const Frame& x : f)
      if (x.start == 0x61) return true;
    return false;
  })) << Where();
  size_t rec = f.size(), prg = f.size();
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i].start == 0x16 && f[i].count == 1 && rec == f.size()) rec = i;
    if (f[i].start == 0x61 && prg == f.size()) prg = i;
  }
  EXPECT_LT(rec, prg);
  EXPECT_TRUE(Rec().IsRecording());
  w->Move().StopClick();
  w->tbStopMonitClick();
  Follow([&] {
    w->TimerMoveTimer();
    return Idle() && w->Move().Step() == Stp::kIdle;
  });
}

TEST_F(PrssRecWindow, AnotherAxisSamplingStartsTheProgramAtOnceAndRefusesAPlainStart) {
  Ctl()->Place(5000, true, true);
  ASSERT_TRUE(Poll());
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EnvSetting.SmplActive = 1;
  EnvSetting.SmplAxis = 5;
  ClearFrames();
  QTest::mouseClick(w->Btn("sbPlay"), Qt::LeftButton);
  ASSERT_TRUE(Follow([&] {
    w->TimerMoveTimer();
    for (const Frame& x : Frames(0x45))
      if (x.start == 0x61) return true;
    return false;
  })) << Where();
  for (const Frame& x : Frames(0x45)) EXPECT_NE(x.start, 0x16);
  const QString refused = FormatMsg(MsgText(2098), {6});
  ASSERT_TRUE(w->MsgInfo());
  EXPECT_EQ(w->MsgInfo()->text(), refused);
  w->Move().StopClick();
  ASSERT_TRUE(Follow([&] {
    w->TimerMoveTimer();
    return w->Move().Step() == Stp::kIdle;
  })) << Where();
  delete w->MsgInfo();
  // A plain start says so too, in the same box.
  QTest::mouseClick(w->LinkBox(), Qt::LeftButton);
  Click("tbStartNrml");
  ASSERT_TRUE(w->MsgInfo());
  EXPECT_EQ(w->MsgInfo()->text(), refused);
  EXPECT_FALSE(Rec().IsRecording());
  EnvSetting.SmplActive = 0;
}

TEST_F(PrssRecWindow, SavingBothFormatsKeepsThePortFunctionsAndOnlyTheBinaryInTheHistory) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  ASSERT_NO_FATAL_FAILURE(RecordNow());
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("a"));
  QString filterSeen;
  MonitFileDlg().saveDialog = [&](const QString&, const QString& filter, const QString&, QString* path) {
    filterSeen = filter;
    *path = base + QStringLiteral(".psmks");
    return 0;
  };
  std::vector<QString> history;
  SetSrvPrssHistoryHook([&](const QString& p) { history.push_back(p); });
  EnvSetting.SetFileSav1 = int32_t(kFileSavDontAsk | kFileSavBinary | kFileSavCsv);
  Click("tbSaveMonit");
  EXPECT_EQ(filterSeen, MsgText(1492) + QStringLiteral("(*.psmks, *.csv)|*.psmks;*.csv"));
  EXPECT_TRUE(QFile::exists(base + QStringLiteral(".psmks")));
  EXPECT_TRUE(QFile::exists(base + QStringLiteral(".csv")));
  EXPECT_EQ(history, std::vector<QString>{base + QStringLiteral(".psmks")});
  // The file carries the controller's port functions.
  CPrssMonitChartModel chart;
  CPrssMonitCore back(nullptr, -1, base + QStringLiteral(".psmks"), 0, chart);
  chart.Bind(&back);
  ASSERT_EQ(back.LoadBinary(base + QStringLiteral(".psmks")), 0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(back.GetPioFnc(0, p), kFncIn[p]) << p;
  for (int p = 0; p < 3; ++p) EXPECT_EQ(back.GetPioFnc(1, p), kFncOut[p]) << p;
  EXPECT_EQ(back.GetPioFnc(0, 4), 0);
  chart.Bind(nullptr);

  // "Do not ask" without a format: the format dialog is shown anyway.
  EnvSetting.SetFileSav1 = int32_t(kFileSavDontAsk);
  bool asked = false;
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<TSetFileSav_MonitSrvBufForm*>(QApplication::activeModalWidget())) {
      asked = true;
      d->reject();
    }
  });
  Click("tbSaveMonit");
  EXPECT_TRUE(asked);
}

TEST_F(PrssRecWindow, OpeningTheViewerTwiceAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  int opened = 0, raised = 0, closed = 0;
  SPrssViewerHook hook;
  hook.isOpen = [&] { return opened > closed; };
  hook.raise = [&] { ++raised; };
  hook.close = [&] { ++closed; };
  hook.open = [&](QWidget*, int axis, const SMonitPrssDat& copy) {
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(&copy, w->Monit()->Core().GetDat());
    ++opened;
  };
  SetSrvPrssViewerHook(hook);
  Click("tbDspDetail");
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(quiet.boxes.empty());
  quiet.answer = kIdNo;
  Click("tbDspDetail");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(raised, 1);
  ASSERT_EQ(quiet.boxes.size(), 1u);
  EXPECT_EQ(quiet.boxes[0].text, MsgText(2097));
  quiet.answer = kIdYes;
  Click("tbDspDetail");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(opened, 2);
}

// A controller without the press monitor.
class PrssNoMonitWindow : public PrssRunSim {};

TEST_F(PrssNoMonitWindow, NoMonitorPanelAndTheIoFillsTheSide) {
  auto* w = new TSrvPrssCtrlForm(nullptr, 0);
  w->show();
  EXPECT_EQ(w->Recorder(), nullptr);
  EXPECT_FALSE(w->MonitPanel()->isVisible());
  EXPECT_TRUE(w->IoPanel()->isVisible());
  EXPECT_FALSE(w->LinkBox()->isChecked());
  delete w;
}

}  // namespace
}  // namespace tavi::test
