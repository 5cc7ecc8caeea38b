// bench_poll: the main window's polling timers on a Qt event loop against
// 16 simulated axes whose replies take as long as on a real line (wire
// pacing): Modbus RTU at 230,400 bps, then the ASCII protocol at 115,200
// bps. A window with live values counts as open, so Timer1 (and Timer3)
// run at their fast 80 ms interval.
//
// For each protocol it prints the poll sweep (the time until every axis
// has had one status poll answered, averaged over the run), the mean and
// longest time between two answered polls of one axis, the wire time of
// one sweep's frames, and the worst lateness of a 1 ms probe timer on the
// same event loop while the ticks run there (the longest the UI would have
// to wait), beside the longest single tick.
//
//   bench_poll [seconds]   (default 5 per protocol)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "app/PollTimers.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/DataHooks.h"
#include "data/RegImage.h"
#include "link/AsciiFrame.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

constexpr int kAxes = 16;

struct Settings final : IDataSettings {
  int Prt() const override { return EnvSetting.Prt; }
  int AxisMax() const override { return EnvSetting.Axis; }
  int ModeManu() const override { return EnvSetting.ModeManu; }
};

// A main window with the multi-axis move window open and nothing else.
struct Host final : IPollHost {
  bool IsWinOpen(PollWin kind, int) override { return kind == PollWin::Move; }
  int ShowMsgBox(const QString&, unsigned) override { return 7; }
  bool AskPassword(int) override { return false; }
  void OpenWin(PollWin, int) override {}
  void ShowMonitFb(int) override {}
  void ShowSetRtc(int) override {}
  void SetEnblCtrls(PollWin, int) override {}
  void SoftRstCntlr(int) override {}
  void SlctModeManu() override {}
  void ChgActSend(int) override {}
  bool IsGaugeVisible() override { return false; }
  int GaugeMax() override { return 0; }
  void SetGaugeProgress(int) override {}
  void HideGauge() override {}
  void UpdateNodeAxis(int, int) override {}
  void DspMsgErr(int, int, int) override {}
};

// The log lines the thread posts to the UI thread, as in the program.
struct LogUi final : ICommUi {
  size_t lines = 0;
  void AddLogComm(const QString&) override { ++lines; }
};

// Answered status polls per axis, from the simulator's side of the line (a
// reply that follows a poll request), and the bytes and frames on the line.
struct PollLog {
  std::mutex m;
  QElapsedTimer clock;
  int pending = -1;  // axis of the request just taken, when it was a poll
  std::vector<std::pair<double, int>> answers;  // ms, axis
  std::vector<double> requests;                 // ms each request arrived
  uint64_t bytes = 0, frames = 0;
};

int ModbusPollAxis(const uint8_t* p, size_t n, uint16_t statStart) {
  if (n < 6 || p[1] != 0x03) return -1;
  const uint16_t start = static_cast<uint16_t>((p[2] << 8) | p[3]);
  return start == statStart ? p[0] - 1 : -1;
}

int AsciiPollAxis(const uint8_t* p, size_t n) {
  if (n < kAsciiFrameLen || p[2] != 'R' || p[3] != '4' || std::memcmp(p + 4, "00007401", 8) != 0) return -1;
  return AsciiHexDigitVal(p[1]);
}

struct Figures {
  double sweepMs = 0, meanGapMs = 0, maxGapMs = 0, wireSweepMs = 0, exchangeMs = 0, longestTickMs = 0;
  double lateP999Ms = 0, lateMaxMs = 0;
  size_t sweeps = 0, answers = 0, ticks = 0;
};

// A 1 ms timer on the event loop: how late each of its ticks comes.
class LoopProbe {
 public:
  void Start() {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (last_ >= 0 && now > 300000000) late_.push_back(static_cast<double>(now - last_) / 1e6 - 1.0);
      last_ = now;
    });
    timer_.start();
  }
  void Stop() { timer_.stop(); }
  // The 99.9th percentile and the largest lateness in ms.
  void Figures(double* p999, double* max) {
    std::sort(late_.begin(), late_.end());
    *p999 = late_.empty() ? 0 : late_[static_cast<size_t>(0.999 * static_cast<double>(late_.size() - 1))];
    *max = late_.empty() ? 0 : late_.back();
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = -1;
  std::vector<double> late_;
};

void RunLoopFor(int seconds) {
  QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

Figures Summarise(PollLog& log, int bps, bool modbus, double runMs) {
  Figures f;
  std::lock_guard<std::mutex> g(log.m);
  f.answers = log.answers.size();
  std::array<double, kAxes> last{};
  last.fill(-1);
  double gapSum = 0;
  size_t gapCnt = 0;
  uint32_t seen = 0;
  const double firstMs = log.answers.empty() ? 0 : log.answers.front().first;
  double lastEnd = 0;
  for (const auto& [ms, axis] : log.answers) {
    if (axis < 0 || axis >= kAxes) continue;
    if (last[axis] >= 0) {
      const double gap = ms - last[axis];
      gapSum += gap;
      ++gapCnt;
      f.maxGapMs = std::max(f.maxGapMs, gap);
    }
    last[axis] = ms;
    seen |= 1u << axis;
    if (seen == (1u << kAxes) - 1) {
      ++f.sweeps;
      lastEnd = ms;
      seen = 0;
    }
  }
  f.sweepMs = f.sweeps ? (lastEnd - firstMs) / static_cast<double>(f.sweeps) : 0;
  f.meanGapMs = gapCnt ? gapSum / static_cast<double>(gapCnt) : 0;
  const double charMs = 10.0 * 1000.0 / bps;
  const double wireMs = static_cast<double>(log.bytes) * charMs + (modbus ? 3.5 * charMs * log.frames : 0);
  // One exchange while requests wait: between two requests less than 20 ms
  // apart (longer gaps are the line waiting for the next tick).
  double busy = 0;
  size_t exchanges = 0;
  for (size_t i = 1; i < log.requests.size(); ++i) {
    const double gap = log.requests[i] - log.requests[i - 1];
    if (gap >= 20) continue;
    busy += gap;
    ++exchanges;
  }
  f.exchangeMs = exchanges ? busy / static_cast<double>(exchanges) : 0;
  // The line's share of the run, over one sweep.
  f.wireSweepMs = runMs > 0 ? wireMs * f.sweepMs / runMs : 0;
  return f;
}

Figures RunCase(bool ascii, int seconds) {
  const int bps = ascii ? 115200 : 230400;
  const int baudIdx = ascii ? 4 : 5;
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  CommUnit().ClearQueues();
  CommUnit().SetAbort(0);
  EnvSetting.Prt = ascii ? 0 : 1;
  EnvSetting.Axis = kAxes - 1;
  EnvSetting.ModeManu = 1;

  sim::CSimBus bus;
  sim::CSimAsciiLine line;
  for (int s = 1; s <= kAxes; ++s) {
    const int axis = s - 1;
    if (ascii) {
      sim::SAsciiAxisConfig c;
      c.Station = s;
      const sim::CSimAsciiAxis& a = line.AddAxis(c);
      SetCntlrId(axis, a.ControllerId());
      SetAxisModel(axis, c.Model);
    } else {
      sim::SAxisConfig c;
      c.Station = s;
      const sim::CSimAxis& a = bus.AddAxis(c);
      // The map as the connection scan installs it.
      for (uint32_t r = 0; r < 65536; ++r) SetRegImgVal(axis, static_cast<int>(r), a.Reg(r));
      if (BuildMapDirectory(axis) != 0 || BuildMapItems(axis) != 0) {
        std::fprintf(stderr, "map of axis %d not accepted\n", axis);
        std::exit(1);
      }
      SetCntlrId(axis, a.ControllerId());
      SetAxisModel(axis, CntlrTypeToModel(static_cast<uint16_t>(a.ControllerId() >> 16)));
    }
    SetAxisCnct(axis, 1);
    SetPollStatRcvd(axis, 1);
    SetStatInqRcvd(axis, 1);
  }
  uint16_t statStart = 0;
  int32_t statLen = 0;
  GetAreaSpan(0, kAreaStat, &statStart, &statLen);

  PollLog log;
  FakeLinePair pair;
  auto dev = pair.TakeEnd(1);
  dev->Open("sim", bps, nullptr);
  std::unique_ptr<sim::ISimFrontEnd> front;
  if (ascii)
    front = std::make_unique<sim::CSimAsciiFrontEnd>(line);
  else
    front = std::make_unique<sim::CSimRtuFrontEnd>(bus);
  sim::CSimServer server(std::move(front), std::move(dev));
  server.SetPacing(true);
  server.SetTrace([&log, ascii, statStart](bool rx, const uint8_t* p, size_t n) {
    std::lock_guard<std::mutex> g(log.m);
    log.bytes += n;
    ++log.frames;
    if (rx) {
      log.requests.push_back(static_cast<double>(log.clock.nsecsElapsed()) / 1e6);
      log.pending = ascii ? AsciiPollAxis(p, n) : ModbusPollAxis(p, n, statStart);
    } else if (log.pending >= 0) {
      log.answers.emplace_back(static_cast<double>(log.clock.nsecsElapsed()) / 1e6, log.pending);
      log.pending = -1;
    }
  });
  log.clock.start();
  server.Start();
  CommUnit().SetLine(pair.TakeEnd(0));
  if (CommUnit().Open("fake", baudIdx) != 0) {
    std::fprintf(stderr, "port not opened\n");
    std::exit(1);
  }
  LogUi ui;
  SCommTimes times;
  auto thread = std::make_unique<TCommThread>(CommUnit(), ascii ? kProtocolAscii : kProtocolModbus, false, times);
  thread->SetUi(&ui, QCoreApplication::instance());
  thread->Start();

  Host host;
  CPollTimers poll(host);
  Figures f;
  QTimer t1, t2, t3;
  LoopProbe probe;
  // Each timer as the main window runs it: stopped for its tick, started
  // again with the interval the tick returns.
  auto wire = [&](QTimer& t, int startMs, int (CPollTimers::*tick)()) {
    t.setInterval(startMs);
    QObject::connect(&t, &QTimer::timeout, [&t, &poll, &f, tick] {
      QElapsedTimer in;
      in.start();
      t.stop();
      const int ms = (poll.*tick)();
      if (ms != kPollKeep) t.setInterval(ms);
      t.start();
      ++f.ticks;
      f.longestTickMs = std::max(f.longestTickMs, static_cast<double>(in.nsecsElapsed()) / 1e6);
    });
    t.start();
  };
  wire(t1, kTimer1StartMs, &CPollTimers::Timer1Tick);
  wire(t2, kTimer2StartMs, &CPollTimers::Timer2Tick);
  wire(t3, kTimer3StartMs, &CPollTimers::Timer3Tick);
  probe.Start();
  RunLoopFor(seconds);
  for (QTimer* t : {&t1, &t2, &t3}) t->stop();
  probe.Stop();
  probe.Figures(&f.lateP999Ms, &f.lateMaxMs);
  const double runMs = static_cast<double>(log.clock.nsecsElapsed()) / 1e6;

  thread.reset();
  server.Stop();
  CommUnit().Close();
  CommUnit().SetLine(nullptr);

  const Figures s = Summarise(log, bps, !ascii, runMs);
  f.sweepMs = s.sweepMs;
  f.meanGapMs = s.meanGapMs;
  f.maxGapMs = s.maxGapMs;
  f.wireSweepMs = s.wireSweepMs;
  f.exchangeMs = s.exchangeMs;
  f.sweeps = s.sweeps;
  f.answers = s.answers;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Settings settings;
  SetDataSettings(&settings);
  std::printf("Polling %d simulated axes with wire pacing for %d s each; Timer1 period %d ms (a live window open).\n\n",
              kAxes, seconds, kPollFastMs);
  std::printf("%-20s %8s %8s %8s %8s %9s %7s %6s %10s %9s %9s\n", "protocol", "sweep", "axis gap", "axis max",
              "wire", "exchange", "sweeps", "polls", "late 99.9%", "late max", "tick max");
  {
    LoopProbe idle;
    idle.Start();
    RunLoopFor(seconds);
    idle.Stop();
    double p999 = 0, max = 0;
    idle.Figures(&p999, &max);
    std::printf("%-20s %8s %8s %8s %8s %9s %7s %6s %10.2f %9.2f %9s\n", "idle event loop", "", "", "", "", "", "", "",
                p999, max, "");
  }
  for (bool ascii : {false, true}) {
    const Figures f = RunCase(ascii, seconds);
    std::printf("%-20s %8.1f %8.1f %8.1f %8.1f %9.2f %7zu %6zu %10.2f %9.2f %9.2f\n",
                ascii ? "ASCII 115,200 bps" : "Modbus 230,400 bps", f.sweepMs, f.meanGapMs, f.maxGapMs,
                f.wireSweepMs, f.exchangeMs, f.sweeps, f.answers, f.lateP999Ms, f.lateMaxMs, f.longestTickMs);
  }
  std::printf("\nAll times in ms. sweep: until every axis has had one status poll answered, averaged;\n"
              "axis gap: between two answered polls of one axis (mean, longest); wire: wire time of one\n"
              "sweep's frames (10 bits a byte, Modbus silences), every request included; exchange: one\n"
              "request and reply while requests wait, wire and link together; late: lateness of a 1 ms\n"
              "timer on the event loop the ticks run on (the idle row: the same loop with nothing else);\n"
              "tick max: the longest single tick. Compare the sweep with the %d ms Timer1 period: a\n"
              "poll is queued only at the first tick after its reply, so sweeps come in whole periods.\n",
              kPollFastMs);
  SetDataSettings(nullptr);
  return 0;
}
