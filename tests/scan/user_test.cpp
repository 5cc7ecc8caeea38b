// The connection and the raw command window as a user meets them: the
// program started as its entry starts it, a settings file that names the
// port device (and, for the maker's engineer, the maker bit), the
// simulator program with the options a user gives it, keys typed into the
// focused widget, on the 1280 x 800 screen of the census.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <vector>

#include <signal.h>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "data/AxisData.h"
#include "platform/Clock.h"
#include "link/ui/ConnectCheckForm.h"
#include "link/ui/ProtocolForm.h"
#include "tests/app/ProgramRun.h"

namespace tavi {
namespace {

using test::WaitFor;

class NewUserStart : public ::testing::Test {
 protected:
  // The simulator program with args, and the program started on it as
  // scripts/run.sh starts it (settings: the port device, then extra),
  // until its connection scan has ended.
  void Start(const QStringList& args, const QString& extra = {}) {
    sim.traceLine = true;
    ASSERT_TRUE(sim.Start(args)) << "the simulator did not start";
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    CommUnit().SetLine(nullptr);  // the real serial line
    home.WriteSettings(QStringLiteral("PortDev:%1\r\n").arg(sim.link) + extra);
    home.boxes.answer = kIdNo;  // no question after the connection goes on by itself
    // The scan's window runs modally: seen from a timer that runs inside it.
    QObject::connect(&watch, &QTimer::timeout, [this] { scanSeen = scanSeen || !ConnectCheckForm.isNull(); });
    watch.start(5);
    w = test::StartProgramAsEntry();
    ASSERT_TRUE(WaitFor([this] { return scanSeen && ConnectCheckForm.isNull(); }, 90000)) << "the scan did not end";
  }
  void TearDown() override { test::EndMainWindow(w); }

  // The axis nodes of the tree.
  int AxisNodes() const {
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    return tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0)->childCount() : 0;
  }
  QString StatusText(int panel) const {
    auto* l = w->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel));
    return l ? l->text() : QString();
  }

  test::SimProgram sim;
  test::TempHome home;
  QTimer watch;
  bool scanSeen = false;
  test::ScanEndCounter scans;
  std::unique_ptr<TMainForm> w;
};

// Two old controllers on a loaded machine: every reply a little late, one
// past the scan's time-out. Both are connected, identified as what they
// are, and the user is told the protocol the line connected with.
TEST_F(NewUserStart, OldControllersOnALoadedMachineAreAllConnected) {
  ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--protocol"),
                                 QStringLiteral("ascii"), QStringLiteral("--fault"),
                                 QStringLiteral("late station=1 fc=0x52 ms=150"), QStringLiteral("--fault"),
                                 QStringLiteral("late ms=20 count=-1")}));
  // The old protocol asks no MANU mode.
  ASSERT_TRUE(test::WaitScanFound(
      *w, [this] { return test::ScanMark{0, scans.scansEnded}; }, {}, 2, [this] { return AxisNodes(); }, 30000,
      &sim.late, false));
  for (int a = 0; a < 2; ++a) {
    EXPECT_TRUE(IsAxisCnct(a)) << a;
    EXPECT_EQ(GetCntlrModelCode(a), 0xAD00) << a;
  }
  EXPECT_EQ(AxisNodes(), 2);
  EXPECT_TRUE(StatusText(1).contains(sim.link)) << StatusText(1).toStdString();
  EXPECT_TRUE(home.boxes.Shown(FormatMsg(MsgTextAbs(470), {MsgTextAbs(443)}))) << home.boxes.Texts();
}

// Old controllers that answer their probe and nothing after it: no axis is
// connected, and the user is not told that the line connected. Each is
// missed on the reads the simulator was asked not to answer: judged from
// both sides' record, the program lost no reply of either.
TEST_F(NewUserStart, OldControllersSilentAfterTheirProbeAreNotCalledConnected) {
  ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--protocol"),
                                 QStringLiteral("ascii"), QStringLiteral("--fault"),
                                 QStringLiteral("noreply fc=0x52 count=-1")}));
  for (int a = 0; a < kQntAxis; ++a) EXPECT_FALSE(IsAxisCnct(a)) << a;
  for (int a = 0; a < 2; ++a) {
    const test::MissJudgement j = test::JudgeMisses(sim.late, sim.late.startedUs, {a});
    EXPECT_NE(j.kind, test::MissJudgement::kProgramFault) << "axis " << a << ": " << j.text;
  }
  EXPECT_EQ(AxisNodes(), 0);
  EXPECT_FALSE(home.boxes.Shown(FormatMsg(MsgTextAbs(470), {MsgTextAbs(443)}))) << home.boxes.Texts();
  EXPECT_EQ(int(EnvSetting.Prt), 1);  // the protocol of the settings stays
}

// The maker's engineer sends a request from the raw command window, then
// selects it with Ctrl+A and types the next one over it.
TEST_F(NewUserStart, RawCommandWindowCtrlAReplacesTheLastRequest) {
  // The question after the connection (the MANU operation mode) answered
  // as a user does.
  QTimer answer;
  int manuAnswered = 0;
  QObject::connect(&answer, &QTimer::timeout, [&manuAnswered] {
    if (auto* d = qobject_cast<TSlctModeManuForm*>(QApplication::activeModalWidget())) {
      ++manuAnswered;
      d->accept();
    }
  });
  answer.start(5);
  ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--axes"), QStringLiteral("2")}, QStringLiteral("Flg0:80000401\r\n")));
  ASSERT_TRUE(test::WaitScanFound(
      *w, [&] { return test::ScanMark{manuAnswered, scans.scansEnded}; }, {}, 2, [this] { return AxisNodes(); }, 20000,
      &sim.late));
  ASSERT_TRUE(IsAxisCnct(0));
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 20000));
  answer.stop();
  w->Act(QStringLiteral("MoniComm"))->trigger();  // the communication log and its bar
  auto* bar = w->findChild<QWidget*>(QStringLiteral("Panel4"));
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(WaitFor([bar] { return bar->isVisible(); }, 2000));

  QString typedOver;
  bool opened = false;
  test::OnNextModal([&](QDialog* d) {
    opened = qobject_cast<TProtocolForm*>(d) != nullptr;
    auto* combo = d->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* send = d->findChild<QPushButton*>(QStringLiteral("Button1"));
    if (!opened || !combo || !send) {
      d->reject();
      return;
    }
    QTest::keyClicks(test::KeyTarget(), QStringLiteral("0103000A0002"));
    QTest::mouseClick(send, Qt::LeftButton);
    // Back into the box; Ctrl+A as a keyboard gives it, then the next request.
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    QWidget* target = test::KeyTarget();
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    QTest::keyClicks(target, QStringLiteral("0103000B0001"));
    typedOver = combo->currentText();
    QTest::mouseClick(send, Qt::LeftButton);
    d->reject();
  });
  // The gesture: Ctrl and Alt held, the left button on the log's bar.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, QPoint(bar->width() / 2, 2));
  ASSERT_TRUE(opened) << "the raw command window did not open";
  EXPECT_EQ(typedOver, QStringLiteral("0103000B0001"));
  // Both requests reached the controller as typed, the second alone.
  auto received = [this](const std::vector<uint8_t>& pdu) {
    for (const QByteArray& f : sim.Received())
      if (f.size() == int(pdu.size()) + 2 && std::equal(pdu.begin(), pdu.end(), reinterpret_cast<const uint8_t*>(f.constData())))
        return true;
    return false;
  };
  EXPECT_TRUE(WaitFor([&] { return received({0x01, 0x03, 0x00, 0x0A, 0x00, 0x02}); }, 3000));
  EXPECT_TRUE(WaitFor([&] { return received({0x01, 0x03, 0x00, 0x0B, 0x00, 0x01}); }, 3000));
}

// The simulator program stopped by the machine for 600 ms while the
// program probes its second controller, as a busy machine stops a process:
// the scan misses that controller; the simulator's record shows it read
// the requests and wrote its replies once it ran again, after the program
// had given the tries up, on the one clock both processes read; so connect
// is pressed once more, the output says why with both sides' record, and
// both controllers are found.
TEST_F(NewUserStart, AControllerMissedWhileTheMachineStoppedTheSimulatorIsFoundOnceMore) {
  test::ManuChoiceAnswerer manu;  // the MANU mode choice after each connection, accepted
  const uint64_t startUs = TimeGetUs();
  ASSERT_TRUE(sim.Start({QStringLiteral("--axes"), QStringLiteral("2")})) << "the simulator did not start";
  test::ResetForScan();
  CommUnit().SetCnctChk(0);
  CommUnit().SetLine(nullptr);  // the real serial line
  home.WriteSettings(QStringLiteral("PortDev:%1\r\n").arg(sim.link));
  home.boxes.answer = kIdNo;
  // The machine stops the simulator while the program probes the second
  // controller, and lets it go on 600 ms later. Looked at from a timer of
  // the event loop the scan's steps run in: the probe needs steps of that
  // loop to end, and the timer has its turn between them, so the stop
  // falls inside the probe however late a busy machine runs this process.
  // (A thread of the test's own, looking from outside, could be run only
  // once the probe was over.)
  const qint64 simPid = sim.proc.processId();
  bool stopped = false, resumed = false;
  QTimer machine;
  machine.setInterval(1);
  QObject::connect(&machine, &QTimer::timeout, [&] {
    if (stopped || !CommUnit().IsCnctChk() || !IsAxisCnct(1)) return;
    ::kill(pid_t(simPid), SIGSTOP);
    stopped = true;
    machine.stop();
    QTimer::singleShot(600, &machine, [&] {
      ::kill(pid_t(simPid), SIGCONT);
      resumed = true;
    });
  });
  machine.start();
  struct GoOn {
    qint64 pid;
    const bool& stopped;
    const bool& resumed;
    ~GoOn() {
      if (stopped && !resumed) ::kill(pid_t(pid), SIGCONT);
    }
  } goOn{simPid, stopped, resumed};
  w = test::StartProgramAsEntry();
  testing::internal::CaptureStdout();
  const ::testing::AssertionResult found =
      test::WaitScanFound(*w, manu, {}, 2, [this] { return AxisNodes(); }, 60000, &sim.late);
  const std::string said = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(stopped);
  ASSERT_TRUE(found) << found.message();
  // (a scan the machine let miss as well is pressed for once more)
  ASSERT_GE(manu.scans.scansEnded, 2) << "the first scan found both controllers though the simulator was stopped "
                                         "during station 2's probe; "
                                      << said;
  // The first scan's miss of station 2 (beside load another station's too).
  const std::string first = said.substr(0, said.find('\n'));
  EXPECT_EQ(first.rfind("the connection scan missed axis ", 0), 0u) << said;
  EXPECT_NE(first.find("1 (station 2)"), std::string::npos) << said;
  EXPECT_NE(first.find("the line was late for station 2's request"), std::string::npos) << said;
  EXPECT_NE(said.find("the simulator read the request after the try was given up"), std::string::npos) << said;
  EXPECT_NE(said.find("connect pressed once more"), std::string::npos) << said;
  // Both processes read one clock: every reply the simulator logged lies
  // between this test's start and now, after the request it answers.
  const uint64_t nowUs = TimeGetUs();
  const std::vector<test::SimReply> replies = sim.late.Replies();
  ASSERT_FALSE(replies.empty());
  for (const test::SimReply& r : replies) {
    EXPECT_GE(r.arrivedUs, startUs);
    EXPECT_GE(r.beganUs, r.arrivedUs);
    EXPECT_LE(r.beganUs, nowUs);
  }
}

}  // namespace
}  // namespace tavi
