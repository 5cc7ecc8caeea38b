// bench_maint: the duration of the old-protocol initialisation (reset, the
// raw parameters, the store of the parameter area and of every position)
// over the in-process line with wire pacing at 9,600 and 38,400 bps, from
// the start until the last position's store has been answered, beside the
// wire time of its frames (every byte at 10 bits and, as the simulator
// paces its replies, 3.5 character times of silence after each frame);
// bound 110 % of the wire time.
//
//   bench_maint [runs]   (default 3; each rate runs in a process of its own)
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/DataHooks.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "parameter/AsciiInitSeq.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimAscii.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Settings final : IDataSettings {
  int Prt() const override { return 0; }
};

struct Wire {
  std::mutex m;
  uint64_t bytes = 0, frames = 0;
  void Reset() {
    std::lock_guard<std::mutex> g(m);
    bytes = frames = 0;
  }
  void Add(size_t n) {
    std::lock_guard<std::mutex> g(m);
    bytes += n;
    ++frames;
  }
  double Seconds(int bps) {
    std::lock_guard<std::mutex> g(m);
    return (static_cast<double>(bytes) + 3.5 * static_cast<double>(frames)) * 10.0 / bps;
  }
};

// One rate: the runs' durations and the wire time of one run.
bool RunRate(int bps, int baudIdx, int runs) {
  sim::CSimAsciiLine line;
  sim::SAsciiAxisConfig cfg;
  cfg.Model = 1;
  line.AddAxis(cfg);
  Wire wire;
  FakeLinePair pair;
  auto dev = pair.TakeEnd(1);
  dev->Open("sim", bps, nullptr);
  sim::CSimServer server(std::make_unique<sim::CSimAsciiFrontEnd>(line), std::move(dev));
  server.SetPacing(true);
  server.SetTrace([&wire](bool, const uint8_t*, size_t n) { wire.Add(n); });
  server.Start();
  CommUnit().SetLine(pair.TakeEnd(0));
  if (CommUnit().Open("fake", baudIdx) != 0) {
    std::fprintf(stderr, "port not opened\n");
    return false;
  }
  SCommTimes times;
  auto thread = std::make_unique<TCommThread>(CommUnit(), kProtocolAscii, false, times);
  thread->Start();
  SetAxisCnct(0, 1);
  SetAxisModel(0, 1);

  SAsciiInitInput in;
  in.model = 1;
  const int32_t v[kQntInitValue] = {100, 100, 3000, 23, 30, 50, 0x1, 0x320};
  std::copy(v, v + kQntInitValue, in.v);
  std::vector<double> took;
  double wireS = 0;
  uint64_t frames = 0;
  bool ok = true;
  for (int r = 0; r < runs && ok; ++r) {
    wire.Reset();
    CAsciiInitSeq seq;
    const double t0 = Now();
    if (!seq.Start(0, in)) {
      std::fprintf(stderr, "not queued\n");
      ok = false;
      break;
    }
    ESeq res = ESeq::kRunning;
    while ((res = seq.Tick()) == ESeq::kRunning && Now() - t0 < 120) SleepMs(1);
    if (res != ESeq::kDone) {
      std::fprintf(stderr, "initialisation did not end (%d)\n", static_cast<int>(res));
      ok = false;
      break;
    }
    took.push_back(Now() - t0);
    wireS = wire.Seconds(bps);
    frames = wire.frames;
  }
  thread.reset();
  server.Stop();
  CommUnit().Close();
  CommUnit().SetLine(nullptr);
  if (!ok) return false;
  std::sort(took.begin(), took.end());
  const double bound = 1.10 * wireS;
  std::printf("%6d bps, %d positions: start to last store answered: median %7.1f ms, worst %7.1f ms; wire %7.1f ms "
              "(%llu frames); bound 1.10 x wire = %7.1f ms (%s)\n",
              bps, GetAxisPntCount(0), took[took.size() / 2] * 1e3, took.back() * 1e3, wireS * 1e3,
              static_cast<unsigned long long>(frames), bound * 1e3, took.back() <= bound ? "worst within" : "worst ABOVE");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Each rate runs in a process of its own, on a fresh link.
  if (argc > 2 && std::string(argv[1]) == "--rate") {
    QCoreApplication app(argc, argv);
    const int bps = std::atoi(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    Settings settings;
    SetDataSettings(&settings);
    EnvSetting.Prt = 0;
    InitAxisDataLocks();
    ClearAxisGlobals();
    ClearAllAxisData();
    const bool ok = RunRate(bps, bps == 9600 ? 0 : 2, runs);
    SetDataSettings(nullptr);
    return ok ? 0 : 1;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::printf("Old-protocol initialisation, model row 1, ASCII frames with wire pacing; %d runs.\n", runs);
  std::fflush(stdout);
  int rc = 0;
  for (int bps : {9600, 38400}) {
    const std::string cmd = std::string("\"") + argv[0] + "\" --rate " + std::to_string(bps) + " " + std::to_string(runs);
    if (std::system(cmd.c_str()) != 0) rc = 1;
  }
  return rc;
}
