// bench_soak: the link under faults, at length, against 16 simulated
// register controllers. Two runs:
//
//   bench_soak [seconds]   (default 600)
//
// The link run: the axes polled by the main window's polling timers (the
// multi-axis move window open, so Timer1 ticks every 80 ms) over the
// in-process line to the simulator at 230,400 bps with wire pacing, while
// the simulator corrupts 1 % of its replies (one bit flipped) and drops
// another 1 %, with the program's own time limits. bench/soak/run_soak.sh
// keeps every core busy meanwhile.
//
// Printed every minute and at the end: exchanges, faults met, axes lost and
// whether each had really stopped answering (its last three requests
// without a good reply: three failed tries can happen at these rates; such
// an axis is connected again, as the user would). A reply the simulator
// itself broke off, a pause of the line's silence time or more between two
// of its pieces (its pacing thread held up by the loaded cores), is not a
// good reply: on a wire the silence ends the frame there too. Then values
// in the register image the controller never held, the longest the line
// stood silent between two requests (no hang: never longer than a reply's
// time limit and a little) and the longest an axis went without an answered
// poll (other axes' unanswered requests hold it up), the event loop's worst
// lateness, the time the thread takes to end, and the memory in use beside
// what it was after the first minute.
//
//   bench_soak --window [seconds] [faults per million replies] [seed]
//   (defaults: 600 s, 40000, 1; scripts/soak.sh runs it)
//
// The window run: the program's link and main window against the axes on a
// pseudo-terminal, replies paced at wire speed, with faults put into the
// replies at random (bad CRC, no reply, trickle, gap, garbage, short count,
// wrong station, wrong function code, exception, late, echo). Message boxes
// are closed as they come, as a user would (after a short read); when axes
// have been lost the window connects again, as the user would through the
// connect action. It prints: error boxes shown against failures the link
// reported, the reconnects and after how many of them polling resumed,
// axes polled per minute, and resident memory at start and end.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "bench/poll/PollRig.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "data/AxisData.h"
#include "data/RegMap.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/Crc.h"
#include "link/RxFrame.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/support/ForwardingLine.h"

using namespace tavi;

namespace {

// Resident memory of the process.
long RssKiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace

namespace linkrun {
namespace {

constexpr int kAxes = 16;
constexpr int kBps = 230400;
constexpr int kBaudIdx = 5;
// No hang: the line never stands silent longer than a reply's time limit
// and a little, as polls always wait.
constexpr double kSilenceBoundS = SCommTimes{}.Modbus / 1000.0 + 0.2;
constexpr long kFlatKiB = 1024;           // growth after the first minute that still counts as flat

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the simulator saw: per station, whether each request got a good
// reply (its last few), and when each axis last had a status poll answered.
struct Line {
  std::mutex m;
  uint16_t statStart = 0;
  int pending = -1;  // station of the request awaiting its reply
  bool pendingPoll = false;
  long requests = 0, corrupted = 0, unanswered = 0, broken = 0;
  bool replyBroken = false;  // the reply on its way paused mid-frame
  double lastRequest = 0, longestSilence = 0;  // between two requests
  std::array<std::deque<bool>, kAxes + 1> outcomes;  // by station
  std::array<double, kAxes> lastPoll{};
  std::array<double, kAxes> longestUnpolled{};

  void Outcome(int station, bool good) {
    if (station < 1 || station > kAxes) return;
    auto& d = outcomes[static_cast<size_t>(station)];
    d.push_back(good);
    if (d.size() > 3) d.pop_front();
  }
  void Trace(bool request, const uint8_t* p, size_t n) {
    const double t = Now();
    std::lock_guard<std::mutex> g(m);
    if (request) {
      if (pending >= 0) {
        ++unanswered;
        Outcome(pending, false);
      }
      ++requests;
      if (lastRequest > 0) longestSilence = std::max(longestSilence, t - lastRequest);
      lastRequest = t;
      pending = n > 0 ? p[0] : -1;
      pendingPoll = n >= 4 && p[1] == 0x03 && ((p[2] << 8) | p[3]) == statStart;
      return;
    }
    const bool good = ModbusCrcOk(p, n) && !replyBroken;
    if (!ModbusCrcOk(p, n)) ++corrupted;
    if (replyBroken) ++broken;
    replyBroken = false;
    Outcome(pending, good);
    if (good && pendingPoll && pending >= 1 && pending <= kAxes) lastPoll[static_cast<size_t>(pending - 1)] = t;
    pending = -1;
  }
  // Whether the station's last three requests went without a good reply;
  // a request still without one counts as unanswered.
  bool StoppedAnswering(int station) {
    std::lock_guard<std::mutex> g(m);
    std::deque<bool> d = outcomes[static_cast<size_t>(station)];
    if (pending == station) {
      d.push_back(false);
      if (d.size() > 3) d.pop_front();
    }
    return d.size() == 3 && std::none_of(d.begin(), d.end(), [](bool b) { return b; });
  }
  double UpdateUnpolled(double now) {
    std::lock_guard<std::mutex> g(m);
    double worst = 0;
    for (int a = 0; a < kAxes; ++a) {
      longestUnpolled[static_cast<size_t>(a)] =
          std::max(longestUnpolled[static_cast<size_t>(a)], now - lastPoll[static_cast<size_t>(a)]);
      worst = std::max(worst, longestUnpolled[static_cast<size_t>(a)]);
    }
    return worst;
  }
};

// The simulator's end of the line: notes a reply whose pieces came apart
// by the line's silence time or more.
class PauseWatch final : public test::ForwardingLine {
 public:
  PauseWatch(std::unique_ptr<SerialLine> inner, Line* line)
      : ForwardingLine(std::move(inner)), line_(line), limitUs_(static_cast<uint64_t>(RtuSilenceMs(kBps)) * 1000u) {}
  long Write(const uint8_t* data, size_t n, int timeoutMs) override {
    const uint64_t t = TimeGetUs();
    if (lastWriteUs_ > 0 && t - lastWriteUs_ >= limitUs_) {
      std::lock_guard<std::mutex> g(line_->m);
      line_->replyBroken = true;
    }
    const long r = Inner().Write(data, n, timeoutMs);
    lastWriteUs_ = TimeGetUs();
    return r;
  }
  long Read(uint8_t* data, size_t n) override {
    const long r = Inner().Read(data, n);
    if (r > 0) lastWriteUs_ = 0;  // a request: the next write starts a reply
    return r;
  }
  long ReadStamped(uint8_t* data, LineByteStamp* stamps, size_t n) override {
    const long r = Inner().ReadStamped(data, stamps, n);
    if (r > 0) lastWriteUs_ = 0;
    return r;
  }

 private:
  Line* line_;
  uint64_t limitUs_;
  uint64_t lastWriteUs_ = 0;  // the simulator's thread only
};

// The UI end of the communication thread: log lines arrive in batches and
// are counted; a failed request's box records the loss, checks it against
// the line, and connects the axis again.
struct SoakUi final : ICommUi {
  Line* line = nullptr;
  long lines = 0, batches = 0, lostJustly = 0, lostWrongly = 0;
  std::set<int> codes;
  void AddLogCommLines(const QStringList& l) override {
    lines += l.size();
    ++batches;
  }
  void ShowCommError(int code, int axis) override {
    codes.insert(code);
    if (axis < 0 || axis >= kAxes) return;
    (line->StoppedAnswering(axis + 1) ? lostJustly : lostWrongly)++;
    SetAxisCommErr(axis, 0);
    SetAxisCnct(axis, 1);
    SetPollStatRcvd(axis, 1);
  }
};

// Values in the polled regions of the image that the controller never
// held. Every value the controller holds at a check joins what it held,
// in a bit set made whole at the start (so that the check's own memory
// does not grow with the run).
struct ValueCheck {
  struct Reg {
    int axis;
    uint16_t addr;
    std::vector<bool> held = std::vector<bool>(0x10000, false);
  };
  std::vector<Reg> regs;
  std::array<sim::CSimAxis*, kAxes> ctl{};
  long wrong = 0;
  void Add(int axis, sim::CSimAxis* c, int region) {
    ctl[static_cast<size_t>(axis)] = c;
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, region, &start, &len);
    for (int32_t i = 0; i < len; ++i) {
      regs.push_back({axis, static_cast<uint16_t>(start + i)});
      SetRegImgVal(axis, start + i, 0);  // every value must come over the line
    }
  }
  void Check(bool settled) {
    for (Reg& r : regs) {
      r.held[ctl[static_cast<size_t>(r.axis)]->Reg(r.addr)] = true;
      uint16_t v = 0;
      GetRegImgVal(r.axis, r.addr, &v);
      if (!r.held[v] && (settled || v != 0)) ++wrong;
    }
  }
};

}  // namespace

int RunLink(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  bench::DataHooks hooks;
  bench::ResetForPolling(1, kAxes);

  sim::CSimBus bus;
  ValueCheck values;
  for (int a = 0; a < kAxes; ++a) {
    sim::CSimAxis& c = bench::AddPolledAxis(bus, a);
    values.Add(a, &c, kAreaCtlWord);
    values.Add(a, &c, kAreaStat);
  }
  for (const char* f : {"corrupt permille=10 count=-1", "noreply permille=10 count=-1"}) {
    sim::SFault fault;
    std::string why;
    if (!sim::ParseFault(f, &fault, &why)) return 1;
    bus.AddFault(fault);
  }

  Line line;
  int32_t statLen = 0;
  GetAreaSpan(0, kAreaStat, &line.statStart, &statLen);
  FakeLinePair pair;
  auto dev = pair.TakeEnd(1);
  dev->Open("sim", kBps, nullptr);
  sim::CSimServer server(bus, std::make_unique<PauseWatch>(std::move(dev), &line));
  server.SetPacing(true);
  server.SetTrace([&line](bool rx, const uint8_t* p, size_t n) { line.Trace(rx, p, n); });
  server.Start();
  CommUnit().SetLine(pair.TakeEnd(0));
  if (CommUnit().Open("fake", kBaudIdx) != 0) return 1;
  SoakUi ui;
  ui.line = &line;
  auto thread = std::make_unique<TCommThread>(CommUnit(), kProtocolModbus, false);
  thread->SetUi(&ui, &app);
  thread->Start();

  bench::Host host;
  CPollTimers poll(host);
  bench::LoopProbe probe;
  bench::PollTimerSet timers(poll, [](double) {});
  const double start = Now();
  {
    std::lock_guard<std::mutex> g(line.m);
    line.lastPoll.fill(start);
  }
  long rssMinute = 0, rssMax = 0;
  double worstUnpolled = 0;
  int minute = 0;
  QTimer check;
  check.setInterval(1000);
  QObject::connect(&check, &QTimer::timeout, [&] {
    const double t = Now() - start;
    values.Check(t > 10);
    worstUnpolled = line.UpdateUnpolled(Now());
    const long rss = RssKiB();
    rssMax = std::max(rssMax, rss);
    if (rssMinute == 0 && t >= 60) rssMinute = rss;
    if (t >= 60.0 * (minute + 1)) {
      ++minute;
      std::lock_guard<std::mutex> g(line.m);
      std::printf("%3d min: %7ld exchanges, %4ld corrupted, %4ld broken off, %4ld unanswered; lost %ld (stopped answering) %ld (had "
                  "answered); %ld wrong values; %4.2f s longest silence; %ld KiB\n",
                  minute, line.requests, line.corrupted, line.broken, line.unanswered, ui.lostJustly, ui.lostWrongly, values.wrong,
                  line.longestSilence, rss);
      std::fflush(stdout);
    }
  });
  check.start();
  probe.Start();
  bench::RunLoopFor(seconds);
  check.stop();
  timers.Stop();
  probe.Stop();
  double lateP999 = 0, lateMax = 0;
  probe.Figures(&lateP999, &lateMax);
  const long rssEnd = RssKiB();
  const double t0 = Now();
  thread.reset();
  const double endMs = (Now() - t0) * 1e3;
  server.Stop();
  CommUnit().Close();
  CommUnit().SetLine(nullptr);

  if (rssMinute == 0) rssMinute = rssEnd;
  const long growth = rssEnd - rssMinute;
  std::printf("\n%d s, 16 axes polled at 230,400 bps, 1 %% of replies corrupted and 1 %% dropped:\n", seconds);
  std::printf("  exchanges %ld (%.1f /s), corrupted replies %ld, unanswered requests %ld, replies the simulator "
              "broke off %ld, log lines %ld in %ld batches\n",
              line.requests, line.requests / static_cast<double>(seconds), line.corrupted, line.unanswered, line.broken,
              ui.lines, ui.batches);
  std::printf("  axes lost that had stopped answering (three failed tries): %ld\n", ui.lostJustly);
  std::printf("  axes lost that had answered: %ld   goal 0: %s\n", ui.lostWrongly, ui.lostWrongly == 0 ? "met" : "NOT MET");
  std::printf("  wrong values stored: %ld   goal 0: %s\n", values.wrong, values.wrong == 0 ? "met" : "NOT MET");
  std::printf("  longest silence on the line between two requests: %.2f s   bound %.1f s (no hang): %s\n",
              line.longestSilence, kSilenceBoundS, line.longestSilence <= kSilenceBoundS ? "met" : "NOT MET");
  std::printf("  longest an axis went without an answered poll: %.1f s\n", worstUnpolled);
  std::printf("  event loop lateness: 99.9 %% %.2f ms, worst %.2f ms; the thread ended in %.0f ms\n", lateP999, lateMax,
              endMs);
  std::printf("  memory: %ld KiB after the first minute, %ld KiB at the end (largest %ld KiB), growth %ld KiB   "
              "flat (< %ld KiB): %s\n",
              rssMinute, rssEnd, rssMax, growth, kFlatKiB, growth < kFlatKiB ? "met" : "NOT MET");
  std::printf("  error codes of the failed requests:");
  for (int c : ui.codes) std::printf(" %d", c);
  std::printf("%s\n", ui.codes.empty() ? " none" : "");
  return 0;
}

}  // namespace linkrun

namespace windowrun {
namespace {

constexpr int kAxes = 16;
constexpr int kBoxReadMs = 150;      // a box stays open this long before it is closed
constexpr int kReconnectBelow = kAxes / 2;  // connect again when fewer axes remain

// Status polls the controllers answered, per station and per minute, seen
// from the controllers' end of the line.
class PollCounter {
 public:
  explicit PollCounter(uint16_t statStart) : statStart_(statStart) { clock_.start(); }
  // Minutes count from now.
  void RestartMinutes() {
    std::lock_guard<std::mutex> g(m_);
    clock_.start();
    perMinute_.clear();
  }
  void Frame(bool rx, const uint8_t* p, size_t n) {
    std::lock_guard<std::mutex> g(m_);
    if (rx) {
      pending_ = (n >= 6 && p[1] == 0x03 && ((p[2] << 8) | p[3]) == statStart_) ? p[0] : -1;
      return;
    }
    if (pending_ >= 1 && pending_ <= kAxes && n >= 2 && p[0] == pending_ && p[1] == 0x03) {
      ++polls_[pending_ - 1];
      const size_t minute = static_cast<size_t>(clock_.elapsed() / 60000);
      if (perMinute_.size() <= minute) perMinute_.resize(minute + 1, 0);
      ++perMinute_[minute];
    }
    pending_ = -1;
  }
  std::array<uint64_t, kAxes> Polls() {
    std::lock_guard<std::mutex> g(m_);
    return polls_;
  }
  std::vector<uint64_t> PerMinute() {
    std::lock_guard<std::mutex> g(m_);
    return perMinute_;
  }

 private:
  std::mutex m_;
  QElapsedTimer clock_;
  uint16_t statStart_;
  int pending_ = -1;
  std::array<uint64_t, kAxes> polls_{};
  std::vector<uint64_t> perMinute_;
};

// Failures the link passed to the UI, summed over the threads that ran
// (read on the UI thread, which is the one that frees a thread).
struct ReportTally {
  TCommThread* thread = nullptr;
  uint64_t last = 0, ended = 0;
  uint64_t Now() {
    TCommThread* t = pCommThread.load();
    if (t != thread) {
      ended += last;
      last = 0;
      thread = t;
    }
    if (thread) last = thread->ErrorsReported();
    return ended + last;
  }
};

struct Figures {
  uint64_t boxes = 0;       // error boxes of failed requests
  uint64_t otherBoxes = 0;  // other message boxes (notices after a connect)
  int reconnects = 0;
  int resumed = 0;          // reconnects after which every axis found was polled
};

}  // namespace

int RunWindow(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  const int perMillion = argc > 2 ? std::atoi(argv[2]) : 40000;
  const uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 1u;

  // A home of its own: the settings name the simulator's link as the port.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
  const QString link = home.path() + "/link";
  const QString folder = home.path() + "/.local/share/Morvek/Kestrum";
  QDir().mkpath(folder);
  QFile::setPermissions(home.path() + "/.local/share/Morvek", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  {
    QFile f(folder + "/" + kEnvFileName);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("Port:COM1\r\nBaud:230400\r\nAxis:15\r\nDisp:0\r\nFont:12\r\nFlg0:00000401\r\n"
                           "Prt :00000001\r\nPortDev:%1\r\n").arg(link).toLocal8Bit());
  }

  sim::CSimBus bus;
  for (int s = 1; s <= kAxes; ++s) {
    sim::SAxisConfig c;
    c.Station = s;
    bus.AddAxis(c);
  }
  uint16_t statStart = 0;
  for (const sim::SSimRegion& r : bus.Axes().front()->Regions())
    if (r.Region == kAreaStat) statStart = r.Start;
  sim::CSimPty pty;
  std::string why;
  if (!pty.Open(link.toStdString(), &why)) {
    std::fprintf(stderr, "no pseudo-terminal: %s\n", why.c_str());
    return 1;
  }
  PollCounter polls(statStart);
  sim::CSimServer server(bus, pty.TakeMasterLine());
  server.SetPacing(true);
  server.SetTrace([&polls](bool rx, const uint8_t* p, size_t n) { polls.Frame(rx, p, n); });
  server.Start();

  QApplication app(argc, argv);
  InstallLink();
  InstallScanHooks();
  MainFormOptions options;
  options.programFolder = home.path();
  auto* w = new TMainForm(options);
  w->show();

  Figures fig;
  ReportTally tally;

  // Boxes and the MANU mode choice are answered as they come: a box after
  // a short read (No where it asks, OK elsewhere).
  std::set<QMessageBox*> seen;
  // Boxes not yet gone: a box that was answered is still inside its own
  // event loop until that returns, and with it the call of the link that
  // showed it (the link waits for that call). Connecting again from inside
  // that loop would wait for the link for ever; a user cannot click there.
  int liveBoxes = 0;
  QElapsedTimer boxClock;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    tally.Now();
    QWidget* m = QApplication::activeModalWidget();
    if (auto* d = qobject_cast<TSlctModeManuForm*>(m)) {
      d->accept();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(m);
    if (!box) return;
    if (seen.insert(box).second) {
      boxClock.start();
      // A failed request's box starts with its code: "<code> : <text> ...".
      static const QRegularExpression kErrorBox(QStringLiteral("^[0-9A-F]{3} : "));
      ++(kErrorBox.match(box->text()).hasMatch() ? fig.boxes : fig.otherBoxes);
      ++liveBoxes;
      QObject::connect(box, &QObject::destroyed, [&liveBoxes] { --liveBoxes; });
    }
    if (boxClock.elapsed() < kBoxReadMs) return;
    seen.erase(box);
    QAbstractButton* b = box->button(QMessageBox::No);
    if (!b) b = box->button(QMessageBox::Ok);
    if (b) b->click();
    else box->reject();
  });
  answerer.start(10);

  auto connected = [] {
    std::vector<int> axes;
    for (int a = 0; a < kAxes; ++a)
      if (IsAxisCnct(a)) axes.push_back(a);
    return axes;
  };

  // Connects again once axes have been lost and no box is open. Polling
  // has resumed after a connect when every axis it found has had a poll
  // answered by the next connect (or the end), unless it was lost again
  // before.
  bool timeUp = false;
  std::vector<int> found;
  std::array<uint64_t, kAxes> pollsAtConnect{};
  std::vector<size_t> foundCounts;
  auto resumed = [&] {
    const auto now = polls.Polls();
    bool all = !found.empty();
    for (int a : found)
      if (IsAxisCnct(a) && now[a] == pollsAtConnect[a]) all = false;
    return all;
  };
  auto checkResumed = [&] {
    if (!foundCounts.empty() && resumed()) ++fig.resumed;
  };
  QElapsedTimer grace;
  QTimer reconnector;
  QObject::connect(&reconnector, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() || liveBoxes > 0) return;
    if (timeUp) {
      // Ends between two boxes, never inside one, and gives a connect made
      // just before the time was up the time to poll what it found.
      if (!grace.isValid()) grace.start();
      if (!foundCounts.empty() && !resumed() && grace.elapsed() < 20000) return;
      reconnector.stop();
      checkResumed();
      QCoreApplication::exit(0);
      return;
    }
    if (static_cast<int>(connected().size()) >= kReconnectBelow) return;
    checkResumed();
    ++fig.reconnects;
    w->ReConnectExecute();
    found = connected();
    foundCounts.push_back(found.size());
    pollsAtConnect = polls.Polls();
  });

  // The first connect runs when the window is shown; faults start once it
  // has ended, from a steady state.
  long rssStart = -1;
  std::vector<long> rssPerMinute;
  QElapsedTimer faultClock;
  QTimer rssSampler;
  QObject::connect(&rssSampler, &QTimer::timeout, [&] { rssPerMinute.push_back(RssKiB()); });
  QTimer::singleShot(0, [&] {
    QElapsedTimer t;
    t.start();
    while (connected().size() < kAxes && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    while (QApplication::activeModalWidget() && t.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("first connect: %zu axes in %.1f s\n", connected().size(), static_cast<double>(t.elapsed()) / 1000.0);
    rssStart = RssKiB();
    rssSampler.start(60000);
    faultClock.start();
    polls.RestartMinutes();
    bus.Faults().SetRandom(perMillion, sim::LineFaultKinds(), seed);
    reconnector.start(500);
    QTimer::singleShot(seconds * 1000, [&] { timeUp = true; });
  });
  QElapsedTimer run;
  run.start();
  app.exec();
  bus.Faults().SetRandom(0, {}, 0);
  const double runS = static_cast<double>(run.elapsed()) / 1000.0;
  const double faultS = static_cast<double>(faultClock.elapsed()) / 1000.0;
  const uint64_t failures = tally.Now();
  const long rssEnd = RssKiB();

  std::printf("\n%.0f s against %d simulated axes, %d faults per million replies (seed %u)\n", runS, kAxes,
              perMillion, seed);
  std::printf("requests %llu, faults put in %llu (%.1f a second over %.0f s)\n",
              static_cast<unsigned long long>(bus.Requests()),
              static_cast<unsigned long long>(bus.Faults().RandomTaken()),
              static_cast<double>(bus.Faults().RandomTaken()) / faultS, faultS);
  static const char* kNames[] = {"no reply", "late",  "bad CRC", "wrong station", "wrong FC", "exception",
                                 "short count", "gap", "garbage", "echo",          "trickle"};
  const auto kinds = sim::LineFaultKinds();
  for (size_t i = 0; i < kinds.size(); ++i)
    std::printf("  %-14s %llu\n", kNames[i], static_cast<unsigned long long>(bus.Faults().RandomTaken(kinds[i])));
  std::printf("error boxes shown %llu, failures reported %llu (other boxes %llu)\n",
              static_cast<unsigned long long>(fig.boxes), static_cast<unsigned long long>(failures),
              static_cast<unsigned long long>(fig.otherBoxes));
  size_t least = kAxes, sum = 0;
  for (size_t n : foundCounts) {
    least = std::min(least, n);
    sum += n;
  }
  std::printf("reconnects %d, polling resumed after %d; axes found: %.1f on average, %zu at least\n", fig.reconnects,
              fig.resumed, foundCounts.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(foundCounts.size()),
              foundCounts.empty() ? size_t(0) : least);
  const auto perMinute = polls.PerMinute();
  std::printf("axes polled per minute:");
  for (uint64_t n : perMinute) std::printf(" %llu", static_cast<unsigned long long>(n));
  std::printf("\nresident memory: %ld kB at start, %ld kB at end; each minute:", rssStart, rssEnd);
  for (long kb : rssPerMinute) std::printf(" %ld", kb);
  std::printf(" kB\n");

  w->close();
  delete w;
  server.Stop();
  return 0;
}

}  // namespace windowrun

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
    argv[1] = argv[0];
    return windowrun::RunWindow(argc - 1, argv + 1);
  }
  return linkrun::RunLink(argc, argv);
}
