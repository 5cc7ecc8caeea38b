// bench_soak: the program's link and main window against 16 simulated
// controllers on a pseudo-terminal, replies paced at wire speed, with
// faults put into the replies at random (bad CRC, no reply, trickle, gap,
// garbage, short count, wrong station, wrong function code, exception,
// late, echo). Message boxes are closed as they come, as a user would
// (after a short read); when axes have been lost the window connects
// again, as the user would through the connect action.
//
// It prints: error boxes shown against failures the link reported, the
// reconnects and after how many of them polling resumed, axes polled per
// minute, and resident memory at start and end.
//
//   bench_soak [seconds] [faults per million replies] [seed]
//   (defaults: 600 s, 40000, 1)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "common/EnvSetting.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "data/AxisData.h"
#include "data/RegMap.h"
#include "link/CommThread.h"
#include "sim/SimBus.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

constexpr int kAxes = 16;
constexpr int kBoxReadMs = 150;      // a box stays open this long before it is closed
constexpr int kReconnectBelow = kAxes / 2;  // connect again when fewer axes remain

long ResidentKb() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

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
  uint64_t boxes = 0;       // message boxes (here only those of failed requests)
  int reconnects = 0;
  int resumed = 0;          // reconnects after which every axis found was polled
};

}  // namespace

int main(int argc, char** argv) {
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
      ++fig.boxes;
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
  QObject::connect(&rssSampler, &QTimer::timeout, [&] { rssPerMinute.push_back(ResidentKb()); });
  QTimer::singleShot(0, [&] {
    QElapsedTimer t;
    t.start();
    while (connected().size() < kAxes && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    while (QApplication::activeModalWidget() && t.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("first connect: %zu axes in %.1f s\n", connected().size(), static_cast<double>(t.elapsed()) / 1000.0);
    rssStart = ResidentKb();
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
  const long rssEnd = ResidentKb();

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
  std::printf("boxes shown %llu, failures reported %llu\n", static_cast<unsigned long long>(fig.boxes),
              static_cast<unsigned long long>(failures));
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
