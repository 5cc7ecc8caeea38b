#pragma once
// Helpers of the main-window tests: a private home folder, answering modal
// dialogs and message boxes, a link whose thread can be stopped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppHooks.h"
#include "app/CommCtl.h"
#include "common/EnvSetting.h"
#include "common/Folders.h"
#include "common/MsgBox.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/AsciiTransaction.h"
#include "link/CommUnit.h"
#include "platform/Clock.h"
#include "tests/app/FakeLink.h"
#include "tests/app/SimLate.h"
#include "tests/support/EventWait.h"

namespace tavi::test {

// Processes events until cond holds or ms have passed.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 5000) { return PumpUntil(cond, ms); }

// Calls act on the next modal dialog as soon as it runs; the watch ends
// with its time-out or with the test that set it (act may hold the test's
// objects).
inline void OnNextModal(std::function<void(QDialog*)> act, int timeoutMs = 5000) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs, test] {
    const bool sameTest = ::testing::UnitTest::GetInstance()->current_test_info() == test;
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && sameTest) {
      timer->stop();
      timer->deleteLater();
      act(d);
    } else if (!sameTest || clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

// The main window as the user sees it, into TAVI_SHOTS_DIR when given, as
// <name>-<screen width>x<screen height>.png.
inline void ShotOfScreen(QWidget* w, const QString& name) {
  const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
  if (dir.isEmpty()) return;
  QCoreApplication::processEvents();
  const QSize s = w->screen()->size();
  w->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(s.width()).arg(s.height()));
}

// Message boxes answered without a window; every box is recorded.
struct BoxRecorder {
  std::vector<MsgBoxRequest> boxes;
  int answer = kIdYes;
  BoxRecorder() {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
  }
  ~BoxRecorder() { SetMsgBoxHook({}); }
  bool Shown(const QString& text) const {
    for (const auto& b : boxes)
      if (b.text.contains(text)) return true;
    return false;
  }
  // The texts of the boxes shown, for a failure's message.
  std::string Texts() const {
    std::string out;
    for (const auto& b : boxes) out += b.text.toStdString() + " | ";
    return out;
  }
};

// An empty home folder for one test, with the program folder beside it.
struct TempHome {
  BoxRecorder boxes;  // no box may block a test
  QTemporaryDir tmp;
  QByteArray oldHome, oldXdg;
  QString programFolder;
  TempHome() {
    oldHome = qgetenv("HOME");
    oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", tmp.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (tmp.path() + "/.local/share").toLocal8Bit());
    programFolder = tmp.path() + "/prog";
    QDir().mkpath(programFolder);
    Hooks() = AppHooks{};
  }
  ~TempHome() {
    qputenv("HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldXdg);
    Hooks() = AppHooks{};
    SetCommCtl(nullptr);
  }
  QString SettingsFile() const { return GetFolderSetting() + QString::fromLatin1(kEnvFileName); }
  void WriteSettings(const QString& text) const {
    QFile f(SettingsFile());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toLatin1());
    // The user's alone, as the program makes it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  QString ReadSettings() const {
    QFile f(SettingsFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll());
  }
};

// A settings file as the program writes it with its defaults, lines changed
// by key.
inline QString SettingsText(const std::vector<std::pair<QString, QString>>& changes = {}) {
  std::vector<std::pair<QString, QString>> lines = {
      {"Port:", "COM1"}, {"Baud:", "230400"}, {"Axis:", "15"}, {"Disp:", "0"}, {"Font:", "12"},
      {"Flg0:", "00000401"}, {"Prt :", "00000001"}, {"FrmtPos:", "00000000"}, {"MntAxis:", "FFFFFFFF"},
      {"Print:", "00020505"}, {"SetFileSav1:", "00000002"}, {"ClrLogComm:", "2"},
      {"IndexTimeExtendJdgRcvCmplt:", "0"}, {"IndexMthodAcqDatMonit:", "0"}};
  QString text;
  for (auto& l : lines) {
    for (const auto& c : changes)
      if (c.first == l.first) l.second = c.second;
    text += l.first + l.second + "\r\n";
  }
  return text;
}

// Where a wait for a connection scan begins: the MANU choices answered, the
// scans ended so far and when (TimeGetUs; none: when the simulator
// started).
struct ScanMark {
  int answered = 0;
  int scansEnded = 0;
  std::optional<uint64_t> atUs = {};
};

// Counts the connection scans whose window it saw close (the main window
// has built its axis tree by then), looking every 10 ms while alive.
class ScanEndCounter {
 public:
  ScanEndCounter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(10);
  }
  int scansEnded = 0;

 private:
  void Look() {
    if (scanWin_.isNull() && scanSeen_) {
      scanSeen_ = false;
      ++scansEnded;
    } else if (scanSeen_ && !scanWin_->isVisible()) {
      scanSeen_ = false;
      scanWin_ = nullptr;
      ++scansEnded;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!scanSeen_ && modal && modal->objectName() == QStringLiteral("ConnectCheckForm")) {
      scanWin_ = modal;
      scanSeen_ = true;
    }
  }
  QTimer timer_;
  QPointer<QWidget> scanWin_;
  bool scanSeen_ = false;
};

// Accepts every MANU mode choice while alive (it follows each connect of
// the main window to register controllers), and counts the connection
// scans whose window it saw close.
struct ManuChoiceAnswerer {
  ManuChoiceAnswerer() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<TSlctModeManuForm*>(QApplication::activeModalWidget())) {
        ++answered;
        d->accept();
      }
    });
    timer.start(10);
  }
  ScanMark Mark() const { return {answered, scans.scansEnded, TimeGetUs()}; }
  QTimer timer;
  int answered = 0;
  ScanEndCounter scans;
};

// The axes the main window's axis tree lists.
inline int AxisTreeNodes(const QWidget& mainForm) {
  auto* tree = mainForm.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
  QTreeWidgetItem* root = tree ? tree->topLevelItem(0) : nullptr;
  return root ? root->childCount() : 0;
}

// The axes of the simulator's stations that are not connected (every axis
// up to `axes` when the stations are not known).
inline std::vector<int> MissedAxes(const SimLateLog* sim, int axes) {
  std::vector<int> out;
  if (sim && !sim->stations.empty()) {
    for (int s : sim->stations)
      if (s >= 1 && s <= kQntAxis && !IsAxisCnct(s - 1)) out.push_back(s - 1);
  } else {
    for (int a = 0; a < axes && a < kQntAxis; ++a)
      if (!IsAxisCnct(a)) out.push_back(a);
  }
  return out;
}

// The frames the program has written since it was made, as its link keeps
// them (FramesWrittenSince).
class WrittenFrames {
 public:
  uint64_t Count() {
    const std::vector<SWrittenFrame> f = FramesWrittenSince(sinceUs_);
    if (!f.empty()) {
      count_ += f.size();
      sinceUs_ = f.back().WrittenUs + 1;
      lastUs_ = f.back().WrittenUs;
    }
    return count_;
  }
  // What a wait that stood still for ms saw of them.
  std::string Text(int ms) {
    Count();
    std::string t = "the program wrote no frame for " + std::to_string(ms) + " ms (" + std::to_string(count_) +
                    " since the wait began";
    if (count_ > 0) t += ", the last " + std::to_string((TimeGetUs() - lastUs_) / 1000) + " ms ago";
    return t + ")";
  }

 private:
  uint64_t sinceUs_ = TimeGetUs();
  uint64_t lastUs_ = 0;
  uint64_t count_ = 0;
};

// What the simulator last took in and answered, by its own record.
inline std::string SimLastTaken(const SimLateLog* sim) {
  return sim ? SimLastText(*sim) : "the simulator's record is not kept";
}

// Judges the misses as JudgeMisses does, handling the events of the test's
// thread while it waits.
inline MissJudgement JudgeMisses(const SimLateLog& sim, uint64_t sinceUs, const std::vector<int>& missed) {
  if (missed.empty()) return {MissJudgement::kNoExcuse, "every station is connected, but the axis tree lists fewer axes"};
  return JudgeMisses(sim, sinceUs, missed, [](const std::function<bool()>& cond, int ms) { return PumpUntil(cond, ms); });
}

// Waits until nodes() gives `axes` (or more), and every station of the
// simulator `sim` is connected, after a connection scan of the main window
// begun after `mark` (now() tells the MANU choices answered and the scans
// ended so far) and, where a MANU choice follows the scan (manuFollows:
// register controllers), that choice has been answered.
// A scan that missed a controller fails, naming the axes it missed and the
// judgement of both sides' record (JudgeMiss): a user who finds a
// controller missing has met a fault. Connect is pressed once more only
// where the record of the simulator `sim` shows it late for a try the
// program gave up for each missed axis; the test's output says so with
// both sides' record. A reply the program lost, by the simulator's record,
// fails the test as the program's fault. The scan of connect pressed once
// more is judged the same way, and a miss after kScanExcusesMax excuses
// fails. again, where given, is called before connect is pressed once more
// (a test puts back the faults the scan that missed took up): false fails.
inline ::testing::AssertionResult WaitScanFound(QWidget& mainForm, const std::function<ScanMark()>& now, ScanMark mark,
                                                int axes, const std::function<int()>& nodes, int ms,
                                                const SimLateLog* sim, bool manuFollows = true,
                                                const std::function<bool()>& again = {}) {
  int excuses = 0;
  for (;;) {
    const char* const which = excuses ? " of connect pressed once more" : "";
    const auto asked = [&] { return now().answered > mark.answered; };
    const auto ended = [&] { return now().scansEnded > mark.scansEnded; };
    // The scan ends by its own time-outs, however slowly a busy machine
    // runs it: the wait fails only once the program has written no frame
    // for ms.
    WrittenFrames written;
    if (!PumpWhileMoving([&] { return asked() || ended(); }, [&] { return std::to_string(written.Count()); }, ms))
      return ::testing::AssertionFailure() << "no connection scan" << which << " ended, and " << written.Text(ms)
                                           << "; " << SimLastTaken(sim);
    // The tree is built as the scan's window closes (seen here a moment
    // later than a MANU choice may be); the choice comes once the questions
    // the program asks first are answered.
    WaitFor(ended, 2000);
    const std::vector<int> missed = MissedAxes(sim, axes);
    if (nodes() >= axes && (!sim || sim->stations.empty() || missed.empty())) {
      if (!manuFollows || WaitFor(asked, ms)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "the scan" << which << " listed " << nodes()
                                           << " axes, but no MANU mode choice came within " << ms << " ms";
    }
    std::string names;
    for (int a : missed)
      names += (names.empty() ? "" : ", ") + std::to_string(a) + " (station " + std::to_string(a + 1) + ")";
    if (names.empty()) names = "?";
    MissJudgement judged{MissJudgement::kNoExcuse, "nothing tells that the simulator was late"};
    if (sim) judged = JudgeMisses(*sim, std::max(mark.atUs.value_or(0), sim->startedUs), missed);
    const bool excused = judged.kind == MissJudgement::kExcused;
    auto* connect = mainForm.findChild<QAbstractButton*>(QStringLiteral("tbConnect"));
    const bool once = excused && excuses < kScanExcusesMax;
    if (!once || !connect ||
        !WaitFor([&] { return connect->isEnabled() && !QApplication::activeModalWidget(); }, 10000) ||
        (again && !again())) {
      auto failure = ::testing::AssertionFailure();
      failure << "the connection scan" << which << " listed " << nodes() << " of " << axes
              << " axes: it missed axis " << names << "; " << judged.text;
      if (excused && !once)
        failure << " (the simulator or the machine was late once more: connect is pressed once more at most "
                << kScanExcusesMax << " times)";
      else if (once)
        failure << ", but connect could not be pressed once more";
      return failure;
    }
    std::printf("the connection scan%s missed axis %s: %s; connect pressed once more\n", which, names.c_str(),
                judged.text.c_str());
    std::fflush(stdout);
    ++excuses;
    mark = now();
    mark.atUs = TimeGetUs();
    connect->click();
  }
}

inline ::testing::AssertionResult WaitScanFound(QWidget& mainForm, const ManuChoiceAnswerer& manu, ScanMark mark,
                                                int axes, const std::function<int()>& nodes, int ms,
                                                const SimLateLog* sim, bool manuFollows = true,
                                                const std::function<bool()>& again = {}) {
  return WaitScanFound(mainForm, [&manu] { return manu.Mark(); }, mark, axes, nodes, ms, sim, manuFollows, again);
}

}  // namespace tavi::test
