// bench_poll: the main window's polling timers on a Qt event loop against
// 16 simulated axes whose replies take as long as on a real line (wire
// pacing): Modbus RTU at 230,400 bps, then the ASCII protocol at 115,200
// bps. A window with live values counts as open, so Timer1 (and Timer3)
// run at their fast 80 ms interval.
//
// For each protocol it prints the poll sweep (the time until every axis
// has had one status poll answered, averaged over the run), the mean and
// longest time between two answered polls of one axis, the wire time of
// one sweep's frames, how long of a sweep the line lay silent with nothing
// to send (a poll waiting for its tick while the line could carry it), and
// the worst lateness of a 1 ms probe timer on the same event loop while the
// ticks run there (the longest the UI would have to wait), beside the
// longest single tick. Below the table: the whole periods the sweep's
// exchanges need at the wire's pace and at the pace the link runs them.
//
// The Modbus sweep's bound: the wire time and gaps of its exchanges (each
// axis' poll reads its control words and its status block: two requests,
// two replies, the link's gap before each request and the controller's 3.5
// characters before each reply), rounded up to the whole Timer1 periods
// that carry it (a poll is queued only at a tick), times 1.1 for the
// timer's own lateness: 149.8 ms of traffic gives two periods and a bound
// of 176 ms, so that a sweep of three periods does not pass.
//
//   bench_poll [seconds]   (default 5 per protocol)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "app/PollTimers.h"
#include "bench/poll/PollRig.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/DataHooks.h"
#include "data/RegImage.h"
#include "link/AsciiFrame.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/RxFrame.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

constexpr int kAxes = 16;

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
  int pendingKind = -1;  // 0 control words, 1 status block: a poll request just taken
  std::vector<std::pair<double, int>> answers;  // ms, axis
  std::vector<double> requests;                 // ms each request arrived
  std::vector<double> replies;                  // ms the reply to each request had left (-1: none)
  uint64_t bytes = 0, frames = 0;
  uint64_t pollBytes[2] = {0, 0};  // request and reply bytes of the two poll reads
  uint64_t pollCount[2] = {0, 0};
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
  double polledMs = 0;  // wire time and gaps of a sweep's poll exchanges (Modbus)
  double boundMs = 0;   // the sweep's bound (Modbus)
  double lateP999Ms = 0, lateMaxMs = 0;
  double idleSweepMs = 0;  // of a sweep: the line silent beyond the link's gap, waiting for a request
  size_t sweeps = 0, answers = 0, ticks = 0;
};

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
  // The line silent with nothing to send: from a reply's end to the next
  // request, beyond the gap the link keeps and a millisecond for the link's
  // own work.
  double idle = 0;
  const double keptMs = FrameGapUs(bps) / 1000.0 + 1.0;
  for (size_t i = 0; i + 1 < log.requests.size(); ++i)
    if (log.replies[i] >= 0) idle += std::max(0.0, log.requests[i + 1] - log.replies[i] - keptMs);
  f.idleSweepMs = runMs > 0 ? idle * f.sweepMs / runMs : 0;
  if (modbus && log.pollCount[0] > 0 && log.pollCount[1] > 0) {
    const double perAxisBytes = static_cast<double>(log.pollBytes[0]) / static_cast<double>(log.pollCount[0]) +
                                static_cast<double>(log.pollBytes[1]) / static_cast<double>(log.pollCount[1]);
    const double gapsMs = 2 * (FrameGapUs(bps) / 1000.0 + 3.5 * charMs);
    f.polledMs = kAxes * (perAxisBytes * charMs + gapsMs);
    f.boundMs = 1.1 * std::ceil(f.polledMs / kPollFastMs) * kPollFastMs;
  }
  return f;
}

Figures RunCase(bool ascii, int seconds) {
  uint16_t ctlStart = 0;
  const int bps = ascii ? 115200 : 230400;
  const int baudIdx = ascii ? 4 : 5;
  bench::ResetForPolling(ascii ? 0 : 1, kAxes);

  sim::CSimBus bus;
  sim::CSimAsciiLine line;
  for (int s = 1; s <= kAxes; ++s) {
    const int axis = s - 1;
    if (!ascii) {
      bench::AddPolledAxis(bus, axis);
      continue;
    }
    sim::SAsciiAxisConfig c;
    c.Station = s;
    const sim::CSimAsciiAxis& a = line.AddAxis(c);
    SetCntlrId(axis, a.ControllerId());
    SetAxisModel(axis, c.Model);
    SetAxisCnct(axis, 1);
    SetPollStatRcvd(axis, 1);
    SetStatInqRcvd(axis, 1);
  }
  uint16_t statStart = 0;
  int32_t statLen = 0, ctlLen = 0;
  GetAreaSpan(0, kAreaStat, &statStart, &statLen);
  GetAreaSpan(0, kAreaCtlWord, &ctlStart, &ctlLen);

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
  server.SetTrace([&log, ascii, statStart, ctlStart](bool rx, const uint8_t* p, size_t n) {
    std::lock_guard<std::mutex> g(log.m);
    log.bytes += n;
    ++log.frames;
    if (rx) {
      log.requests.push_back(static_cast<double>(log.clock.nsecsElapsed()) / 1e6);
      log.replies.push_back(-1);
      log.pending = ascii ? AsciiPollAxis(p, n) : ModbusPollAxis(p, n, statStart);
      log.pendingKind = ascii ? -1 : ModbusPollAxis(p, n, ctlStart) >= 0 ? 0 : log.pending >= 0 ? 1 : -1;
      if (log.pendingKind >= 0) log.pollBytes[log.pendingKind] += n;
    } else {
      if (!log.replies.empty()) log.replies.back() = static_cast<double>(log.clock.nsecsElapsed()) / 1e6;
      if (log.pendingKind >= 0) {
        log.pollBytes[log.pendingKind] += n;
        ++log.pollCount[log.pendingKind];
        log.pendingKind = -1;
      }
      if (log.pending >= 0) {
        log.answers.emplace_back(static_cast<double>(log.clock.nsecsElapsed()) / 1e6, log.pending);
        log.pending = -1;
      }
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

  bench::Host host;
  CPollTimers poll(host);
  Figures f;
  bench::LoopProbe probe;
  bench::PollTimerSet timers(poll, [&f](double ms) {
    ++f.ticks;
    f.longestTickMs = std::max(f.longestTickMs, ms);
  });
  probe.Start();
  bench::RunLoopFor(seconds);
  timers.Stop();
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
  f.boundMs = s.boundMs;
  f.polledMs = s.polledMs;
  f.idleSweepMs = s.idleSweepMs;
  f.sweeps = s.sweeps;
  f.answers = s.answers;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bench::DataHooks hooks;
  std::printf("Polling %d simulated axes with wire pacing for %d s each; Timer1 period %d ms (a live window open).\n\n",
              kAxes, seconds, kPollFastMs);
  std::printf("%-20s %8s %8s %8s %8s %6s %9s %7s %6s %10s %9s %9s %8s\n", "protocol", "sweep", "axis gap",
              "axis max", "wire", "idle", "exchange", "sweeps", "polls", "late 99.9%", "late max", "tick max", "bound (polls)");
  {
    bench::LoopProbe idle;
    idle.Start();
    bench::RunLoopFor(seconds);
    idle.Stop();
    double p999 = 0, max = 0;
    idle.Figures(&p999, &max);
    std::printf("%-20s %8s %8s %8s %8s %6s %9s %7s %6s %10.2f %9.2f %9s\n", "idle event loop", "", "", "", "", "", "",
                "", "",
                p999, max, "");
  }
  bool met = true;
  Figures modbus;
  for (bool ascii : {false, true}) {
    const Figures f = RunCase(ascii, seconds);
    char bound[32] = "-";
    if (!ascii) {
      std::snprintf(bound, sizeof bound, "%.0f (%.1f)", f.boundMs, f.polledMs);
      met = f.boundMs > 0 && f.sweepMs <= f.boundMs;
      modbus = f;
    }
    std::printf("%-20s %8.1f %8.1f %8.1f %8.1f %6.1f %9.2f %7zu %6zu %10.2f %9.2f %9.2f %8s\n",
                ascii ? "ASCII 115,200 bps" : "Modbus 230,400 bps", f.sweepMs, f.meanGapMs, f.maxGapMs, f.wireSweepMs,
                f.idleSweepMs, f.exchangeMs, f.sweeps, f.answers, f.lateP999Ms, f.lateMaxMs, f.longestTickMs, bound);
  }
  // Polls are queued at ticks, so a sweep takes whole periods: as many as
  // its exchanges need at the pace the link runs them.
  const double linkMs = 2.0 * kAxes * modbus.exchangeMs;
  std::printf("\nThe Modbus sweep's %d exchanges: %.1f ms at the wire's pace (%.0f periods), %.1f ms at the link's\n"
              "(%.2f ms an exchange: %.0f periods).\n",
              2 * kAxes, modbus.polledMs, std::ceil(modbus.polledMs / kPollFastMs), linkMs, modbus.exchangeMs,
              std::ceil(linkMs / kPollFastMs));
  std::printf("Goal: the Modbus sweep within its bound: %s.\n", met ? "met" : "NOT MET");
  std::printf("\nAll times in ms. sweep: until every axis has had one status poll answered, averaged;\n"
              "axis gap: between two answered polls of one axis (mean, longest); wire: wire time of one\n"
              "sweep's frames (10 bits a byte, Modbus silences), every request included; idle: of a sweep,\n"
              "the line silent with no request to send (beyond the link's gap and 1 ms); exchange: one\n"
              "request and reply while requests wait, wire and link together; late: lateness of a 1 ms\n"
              "timer on the event loop the ticks run on (the idle row: the same loop with nothing else);\n"
              "tick max: the longest single tick. Compare the sweep with the %d ms Timer1 period: a\n"
              "poll is queued only at the first tick after its reply, so sweeps come in whole periods.\n"
              "bound: the wire time and gaps of a sweep's exchanges (two reads an axis, in brackets),\n"
              "rounded up to whole Timer1 periods, times 1.1.\n",
              kPollFastMs);
  return 0;
}
