// bench_link: FC03 round trips over a pseudo-terminal against a peer in a
// child process (so that the CPU time measured here is the client's alone).
// The Modbus figures take a minimal responder as the peer, which answers as
// a controller does: the moment a whole request is in, from a prepared
// reply, its bytes paced at the line's rate, in real time where the system
// allows it. The simulator's own reply time (its bus, its locks, a process
// of ordinary priority on a busy machine) is not what these figures are
// about. The ASCII figures take the simulator.
//
//  1. The whole link stack (builder, queue, communication thread, port,
//     reply handler) and libmodbus's client, side by side, unpaced:
//     transactions per second and CPU microseconds per transaction.
//  2. With wire pacing at 115,200 and 230,400 bps, FC03 of 1 and of 16
//     registers, the link and libmodbus's client over the same
//     pseudo-terminal: exchanges per second beside the bound, and CPU per
//     exchange beside libmodbus's, each the median of rounds in which the
//     two clients take turns. Goals: the link at 0.95 of the bound or
//     more; its process's CPU per exchange at most 1.5 x libmodbus's.
//  3. The ASCII frame protocol with wire pacing at 9,600 and 115,200 bps:
//     status requests (one 16-byte frame each way) per second against the
//     wire limit of the two frames.
//
// The bound of a Modbus exchange: the request and reply bytes (10 bits
// each) and the two quiet times on the line, the 3.5 characters the
// controller keeps before it answers and the gap the link keeps before its
// next request (FrameGapUs). libmodbus keeps no gap before its next request,
// so it can pass the bound.
//
// Each request is waited for on the link's completion (WaitRcvCmplt), not
// polled. "CPU us/tx" is the whole process, on both sides: libmodbus works
// in its caller's thread, so its figure holds the building, sending and
// waiting that the link spreads over the bench's thread and the
// communication thread; the goal sets the two whole processes side by side
// ("x lm"). "thread us" leaves out the bench's own thread (which builds,
// queues and waits, where the program's window timer would poll a flag on
// its own tick), for the picture only. Beside the paced figures, where
// the time of an exchange goes, from the link's end of the line: "link us"
// is from the last reply byte read to the next request written, less the
// gap (the link's own turnaround); "peer us" from a request written to the
// last reply byte read, less the wire time of both frames and the
// controller's 3.5 characters (the simulator and the pseudo-terminal).
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/Crc.h"
#include "link/ModbusReq.h"
#include "link/RxFrame.h"
#include "platform/Clock.h"
#include "sim/SimPty.h"
#include "sim/SimStation.h"
#include "tests/support/ForwardingLine.h"

#ifdef TAVI_HAVE_LIBMODBUS
#include <modbus/modbus.h>
#endif

using namespace tavi;

namespace {

constexpr int kRegs = 10;   // unpaced comparison
constexpr int kRounds = 5;  // paced figures: rounds per client
constexpr double kCpuGoalX = 1.5;  // the link's process CPU per exchange against libmodbus's
constexpr uint16_t kStart = 0x0600;

double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Result {
  int n = 0;
  double wall = 0;
  double cpu = 0;
  double own = 0;     // CPU of the bench's own thread (builders, queueing, waiting)
  double turnUs = 0;  // last reply byte read -> next request written, mean
  double rxUs = 0;    // the peer's last piece written -> read by the link, mean
  double peerUs = 0;  // how late the peer's last piece left, mean
  double ptyUs = 0;   // request written -> in the peer's hands, mean
  double Tps() const { return wall > 0 ? n / wall : 0; }
  double CpuUs() const { return n > 0 ? cpu / n * 1e6 : 0; }
  // The communication thread's share: all CPU but the bench's own thread.
  double ThreadCpuUs() const { return n > 0 ? (cpu - own) / n * 1e6 : 0; }
};

// The median of what f gives for each result.
template <class F>
double Median(const std::vector<Result>& rs, F f) {
  std::vector<double> v;
  for (const Result& r : rs) v.push_back(f(r));
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

pid_t StartSim(const std::string& link, bool pace, const char* protocol = "modbus") {
  ::unlink(link.c_str());
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
    ::execl(TAVI_SIM_PATH, "tavi-sim", "--link", link.c_str(), "--axes", "1", "--protocol", protocol,
            pace ? "--pace" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 200 && ::access(link.c_str(), F_OK) != 0; ++i) SleepMs(10);
  return pid;
}

// What the bench and the responder tell each other, shared across the
// fork. A client's request starts to cross the wire when the client writes
// it; a pseudo-terminal hands it to the other side only once a kernel worker
// thread gets its turn, which on a busy machine can be longer than the
// request's whole wire time. So the bench notes when each request is
// written, and the responder times its reply from then, as the wire would,
// and from its own read only when that is later than the request's wire
// time. The responder notes its side before its last piece goes out, so the
// bench has it once the reply has been read.
struct PeerStamps {
  std::atomic<uint64_t> sentUs{0};  // the client is writing a request (bench)
  std::atomic<uint64_t> readUs{0};  // the whole request was read (responder)
  std::atomic<uint64_t> lastUs{0};  // the last piece was handed to the line
  std::atomic<int64_t> lateUs{0};   // how far behind the wire's time it left
  std::atomic<int> realTime{0};     // 1: real-time priority granted
};
PeerStamps* g_peer = nullptr;

void NoteRequestSent() {
  if (g_peer) g_peer->sentUs = TimeGetUs();
}

// Waits until atUs: asleep until shortly before, then watching the clock,
// so that a piece leaves on time however late this machine's timers wake
// (a controller's UART waits for no scheduler). Costs the responder up to
// kWatchUs of a core a piece, for the few seconds of the paced figures.
void WaitPunctually(uint64_t atUs) {
  constexpr uint64_t kWatchUs = 400;
  if (atUs > TimeGetUs() + kWatchUs) SleepUntilUs(atUs - kWatchUs);
  while (TimeGetUs() < atUs) {
  }
}

// The responder's loop: FC03 of any count from station 1 answered with a
// reply prepared once per count (register i holds i). With pacing, the
// request's last byte is due its wire time after it was sent, the reply's
// first byte 3.5 characters later, and then about a millisecond of bytes
// at a time, each piece handed over when its last bit would have crossed
// the line (as the simulator paces, and as a USB adapter delivers). It runs
// at real-time priority where the system allows it.
[[noreturn]] void Respond(const std::string& link, bool pace) {
  sim::CSimPty pty;
  std::string why;
  if (!pty.Open(link, &why)) {
    std::fprintf(stderr, "responder: %s\n", why.c_str());
    ::_exit(1);
  }
  std::unique_ptr<SerialLine> line = pty.TakeMasterLine();
  sched_param sp{};
  sp.sched_priority = 10;
  g_peer->realTime = ::sched_setscheduler(0, SCHED_FIFO, &sp) == 0 ? 1 : 0;
  if (!g_peer->realTime) (void)::setpriority(PRIO_PROCESS, 0, -10);
  SetPreciseWaits();
  std::vector<uint8_t> replies[126];
  uint8_t buf[256];
  size_t have = 0;
  uint64_t lastReplyUs = 0;
  for (;;) {
    if (line->WaitReadable(100) < 0) ::_exit(0);
    const long r = line->Read(buf + have, sizeof buf - have);
    if (r <= 0) continue;
    have += static_cast<size_t>(r);
    if (have < 8) continue;
    const uint64_t readUs = TimeGetUs();
    const int count = buf[4] << 8 | buf[5];
    const bool ok = buf[0] == 1 && buf[1] == 3 && ModbusCrcOk(buf, 8) && count >= 1 && count <= 125;
    have = 0;  // one request at a time; anything else is dropped
    if (!ok) continue;
    std::vector<uint8_t>& reply = replies[count];
    if (reply.empty()) {
      reply = {1, 3, static_cast<uint8_t>(2 * count)};
      for (int i = 0; i < count; ++i) reply.insert(reply.end(), {static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)});
      reply.resize(reply.size() + 2);
      AppendModbusCrc(reply.data(), reply.size() - 2);
    }
    const uint64_t charUs10 = 100000000ull / static_cast<uint64_t>(line->Rate());  // a character, 1/10 us
    uint64_t at = readUs;
    if (pace) {
      const uint64_t sent = g_peer->sentUs.load();
      const uint64_t due = (sent > lastReplyUs && sent <= readUs ? sent : readUs) + 8 * charUs10 / 10;
      at = std::max(due, readUs) + 35 * charUs10 / 100;
    }
    const size_t step = pace ? std::max<size_t>(static_cast<size_t>(line->Rate() / 10000), 1) : reply.size();
    for (size_t i = 0; i < reply.size(); i += step) {
      const size_t k = std::min(step, reply.size() - i);
      if (pace) at += k * charUs10 / 10;
      WaitPunctually(at);
      if (i + k == reply.size()) {
        lastReplyUs = TimeGetUs();
        g_peer->readUs = readUs;
        g_peer->lateUs = pace ? static_cast<int64_t>(lastReplyUs - at) : 0;
        g_peer->lastUs = lastReplyUs;
      }
      line->Write(reply.data() + i, k, 1000);
    }
  }
}

pid_t StartResponder(const std::string& link, bool pace) {
  if (!g_peer) {
    void* m = ::mmap(nullptr, sizeof(PeerStamps), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
      std::perror("mmap");
      std::exit(1);
    }
    g_peer = new (m) PeerStamps;
  }
  ::unlink(link.c_str());
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) Respond(link, pace);
  for (int i = 0; i < 200 && ::access(link.c_str(), F_OK) != 0; ++i) SleepMs(10);
  return pid;
}

// Ends a peer (the simulator or the responder).
void StopSim(pid_t pid) {
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// The link's end of the line, noting when requests leave and reply bytes
// come (us).
class StampLine final : public test::ForwardingLine {
 public:
  using ForwardingLine::ForwardingLine;
  long Write(const uint8_t* d, size_t n, int timeoutMs) override {
    const uint64_t t = TimeGetUs();
    if (on && lastReadUs > 0 && lastWriteUs > 0) {
      turnUs += static_cast<double>(t - lastReadUs);
      if (g_peer) {
        rxUs += static_cast<double>(lastReadUs) - static_cast<double>(g_peer->lastUs.load());
        peerUs += static_cast<double>(g_peer->lateUs.load());
        ptyUs += static_cast<double>(g_peer->readUs.load()) - static_cast<double>(lastWriteUs);
      } else {
        // The simulator tells nothing: its share, the line's and the
        // link's wake-up on the reply together, wire time included.
        peerUs += static_cast<double>(lastReadUs - lastWriteUs);
      }
      ++count;
    }
    lastWriteUs = t;
    lastReadUs = 0;
    NoteRequestSent();
    return Inner().Write(d, n, timeoutMs);
  }
  long Read(uint8_t* d, size_t n) override {
    const long r = Inner().Read(d, n);
    if (r > 0) lastReadUs = TimeGetUs();
    return r;
  }
  // Only the communication thread writes and reads; the bench reads these
  // once the thread has ended.
  std::atomic<bool> on{false};
  uint64_t lastWriteUs = 0, lastReadUs = 0;
  double turnUs = 0, rxUs = 0, peerUs = 0, ptyUs = 0;
  int count = 0;
};

Result RunLink(const std::string& link, int baudIdx, int n, int regs = kRegs) {
  Result r;
  InitAxisDataLocks();
  ClearAllAxisData();
  sim::CSimAxis layout(sim::SAxisConfig{});
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(0, static_cast<int>(a), layout.Reg(a));
  BuildMapDirectory(0);
  BuildMapItems(0);
  SetAxisCnct(0, 1);
  auto stamped = std::make_unique<StampLine>(MakeTermiosLine());
  StampLine* stamps = stamped.get();
  CommUnit().SetLine(std::move(stamped));
  if (CommUnit().Open(link, baudIdx) != 0) {
    std::fprintf(stderr, "cannot open %s\n", link.c_str());
    return r;
  }
  CommUnit().SetLastErr(0);
  {
    TCommThread thread(CommUnit(), kProtocolModbus, false);
    thread.Start();
    auto once = [regs] {
      CommUnit().SetRcvCmplt(0);
      if (ModbusReadRegisters(0, kStart, regs, 1) != 0) return false;
      return CommUnit().WaitRcvCmplt(2000) && CommUnit().LastErr() == 0;
    };
    for (int i = 0; i < 10; ++i) once();  // warm up
    stamps->on = true;
    const double w0 = WallSeconds(), c0 = CpuSeconds(), t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < n; ++i)
      if (once()) ++r.n;
    r.wall = WallSeconds() - w0;
    r.cpu = CpuSeconds() - c0;
    r.own = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
  }  // the thread closes the port
  if (stamps->count > 0) {
    r.turnUs = stamps->turnUs / stamps->count;
    r.rxUs = stamps->rxUs / stamps->count;
    r.peerUs = stamps->peerUs / stamps->count;
    r.ptyUs = stamps->ptyUs / stamps->count;
  }
  CommUnit().SetLine(nullptr);
  return r;
}

#ifdef TAVI_HAVE_LIBMODBUS
Result RunLibmodbus(const std::string& link, int bps, int n, int regs = kRegs) {
  Result r;
  modbus_t* ctx = modbus_new_rtu(link.c_str(), bps, 'N', 8, 1);
  if (!ctx || modbus_connect(ctx) != 0) {
    std::fprintf(stderr, "libmodbus cannot open %s\n", link.c_str());
    if (ctx) modbus_free(ctx);
    return r;
  }
  modbus_set_slave(ctx, 1);
  modbus_set_response_timeout(ctx, 2, 0);
  uint16_t values[125];
  for (int i = 0; i < 10; ++i) {
    NoteRequestSent();
    modbus_read_registers(ctx, kStart, regs, values);
  }
  const double w0 = WallSeconds(), c0 = CpuSeconds();
  for (int i = 0; i < n; ++i) {
    NoteRequestSent();
    if (modbus_read_registers(ctx, kStart, regs, values) == regs) ++r.n;
  }
  r.wall = WallSeconds() - w0;
  r.cpu = CpuSeconds() - c0;
  modbus_close(ctx);
  modbus_free(ctx);
  return r;
}
#endif

// Status requests of the ASCII protocol, each waited for like a window's
// timer would.
Result RunAscii(const std::string& link, int baudIdx, int n) {
  Result r;
  InitAxisDataLocks();
  ClearAllAxisData();
  SetAxisModel(0, 3);
  SetAxisCnct(0, 1);
  if (CommUnit().Open(link, baudIdx) != 0) {
    std::fprintf(stderr, "cannot open %s\n", link.c_str());
    return r;
  }
  CommUnit().SetLastErr(0);
  TCommThread thread(CommUnit(), kProtocolAscii, false);
  thread.Start();
  auto once = [] {
    CommUnit().SetRcvCmplt(0);
    if (AsciiReqStat(0) != 0) return false;
    return CommUnit().WaitRcvCmplt(2000) && CommUnit().LastErr() == 0;
  };
  for (int i = 0; i < 3; ++i) once();  // warm up
  const double w0 = WallSeconds(), c0 = CpuSeconds();
  for (int i = 0; i < n; ++i)
    if (once()) ++r.n;
  r.wall = WallSeconds() - w0;
  r.cpu = CpuSeconds() - c0;
  return r;
}

// Two 16-byte frames of 10 bits a byte; the protocol asks no silence.
double AsciiWireLimitTps(int bps) { return bps / (2.0 * 16 * 10); }

// The bound of one FC03 exchange of regs registers, in s: both frames on
// the wire, the controller's 3.5 characters before its reply and the link's
// gap before the next request.
double BoundSeconds(int bps, int regs) {
  const double charS = 10.0 / bps;
  const int bytes = 8 + (5 + 2 * regs);
  return bytes * charS + 3.5 * charS + FrameGapUs(bps) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  int n = 300;
  bool useSim = false;  // the simulator as the Modbus peer, for comparison
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sim") == 0)
      useSim = true;
    else
      n = std::atoi(argv[i]);
  }
  const std::string link = "/tmp/tavi-bench-link-" + std::to_string(::getpid());
  const auto startPeer = [&](bool pace) { return useSim ? StartSim(link, pace) : StartResponder(link, pace); };

  std::printf("FC03 of %d registers over a pseudo-terminal, %d round trips per figure, peer: %s\n\n", kRegs, n,
              useSim ? "the simulator" : "a minimal responder");
  std::printf("%-34s %10s %14s %9s\n", "client", "tx/s", "CPU us/tx", "done");
  pid_t peer = startPeer(false);
  const Result ours = RunLink(link, 4, n);
  std::printf("%-34s %10.1f %14.1f %5d/%d\n", "link stack (queue, thread, port)", ours.Tps(), ours.CpuUs(), ours.n, n);
#ifdef TAVI_HAVE_LIBMODBUS
  const Result theirs = RunLibmodbus(link, 115200, n);
  std::printf("%-34s %10.1f %14.1f %5d/%d\n", "libmodbus client", theirs.Tps(), theirs.CpuUs(), theirs.n, n);
#else
  std::printf("%-34s %10s\n", "libmodbus client", "(not built: libmodbus missing)");
#endif
  StopSim(peer);

  peer = startPeer(true);
  std::printf("\nWith wire pacing, FC03 of 1 and 16 registers, %d rounds of %d exchanges per client and figure, the\n"
              "two clients in turn; medians of the rounds (\"lowest\": the link's slowest round). Bound: both frames'\n"
              "bytes, 3.5 characters before the reply and the link's gap before the next request (%d us at\n"
              "these rates). Goals: link/bound >= 0.95; the process's CPU <= %.2f x libmodbus's (whole process).\n",
              kRounds, n, FrameGapUs(115200), kCpuGoalX);
  if (!useSim)
    std::printf("The responder runs %s.\n", g_peer->realTime ? "at real-time priority" : "at ordinary priority (real time refused)");
  std::printf("%-8s %4s %-10s %9s %10s %6s %6s %9s %9s %6s %7s %7s %7s %7s  %s\n", "bps", "regs", "client", "tx/s",
              "bound tx/s", "ratio", "lowest", "CPU us/tx", "thread us", "x lm", "link us", "rx us", "peer us",
              "pty us", "goals");
  for (int idx : {4, 5}) {
    const int bps = BaudRateTbl[idx];
    for (int regs : {1, 16}) {
      const double bound = 1.0 / BoundSeconds(bps, regs);
      // Rounds of the link and of libmodbus in turn, so that both meet the
      // same moments of the machine; the round of median rate stands for
      // the link, and each client's CPU is the median of its rounds.
      std::vector<Result> ours, theirs;
      bool allDone = true;
      for (int round = 0; round < kRounds; ++round) {
        ours.push_back(RunLink(link, idx, n, regs));
        allDone = allDone && ours.back().n == n;
#ifdef TAVI_HAVE_LIBMODBUS
        theirs.push_back(RunLibmodbus(link, bps, n, regs));
#endif
      }
      std::vector<Result> byRate = ours;
      std::sort(byRate.begin(), byRate.end(), [](const Result& a, const Result& b) { return a.Tps() < b.Tps(); });
      const Result& paced = byRate[byRate.size() / 2];
      const double lowest = byRate.front().Tps() / bound;
      const double threadUs = Median(ours, [](const Result& x) { return x.ThreadCpuUs(); });
      const double cpuUs = Median(ours, [](const Result& x) { return x.CpuUs(); });
      const double charUs = 1e7 / bps;
      const double turn = paced.turnUs - FrameGapUs(bps);
      const double peerUs = useSim ? paced.peerUs - (8 + 5 + 2 * regs + 3.5) * charUs : paced.peerUs;
      char rx[16] = "-", pty[16] = "-";
      if (!useSim) {
        std::snprintf(rx, sizeof rx, "%.0f", paced.rxUs);
        std::snprintf(pty, sizeof pty, "%.0f", paced.ptyUs);
      }
#ifdef TAVI_HAVE_LIBMODBUS
      const double lmCpuUs = Median(theirs, [](const Result& x) { return x.CpuUs(); });
      const double lmTps = Median(theirs, [](const Result& x) { return x.Tps(); });
      const double cpuX = lmCpuUs > 0 ? cpuUs / lmCpuUs : 0;
      const bool ok = paced.Tps() / bound >= 0.95 && cpuX <= kCpuGoalX && allDone;
      std::printf("%-8d %4d %-10s %9.1f %10.1f %6.3f %6.3f %9.1f %9.1f %6.2f %7.0f %7s %7.0f %7s  %s\n", bps, regs,
                  "link", paced.Tps(), bound, paced.Tps() / bound, lowest, cpuUs, threadUs, cpuX, turn, rx, peerUs, pty,
                  ok ? "met" : "NOT MET");
      std::printf("%-8d %4d %-10s %9.1f %10.1f %6.3f %6s %9.1f\n", bps, regs, "libmodbus", lmTps, bound, lmTps / bound,
                  "", lmCpuUs);
#else
      const bool ok = paced.Tps() / bound >= 0.95 && allDone;
      std::printf("%-8d %4d %-10s %9.1f %10.1f %6.3f %6.3f %9.1f %9.1f %6s %7.0f %7s %7.0f %7s  %s\n", bps, regs,
                  "link", paced.Tps(), bound, paced.Tps() / bound, lowest, cpuUs, threadUs, "-", turn, rx, peerUs, pty,
                  ok ? "met (no libmodbus)" : "NOT MET");
#endif
    }
  }
  StopSim(peer);

  std::printf("\nASCII frame protocol with wire pacing: status requests, one 16-byte frame each way.\n"
              "Limit: the two frames alone (the simulator also waits 3.5 characters before it answers).\n");
  std::printf("%-10s %-12s %10s %12s %8s\n", "bps", "client", "tx/s", "limit tx/s", "ratio");
  const pid_t sim = StartSim(link, true, "ascii");
  for (int idx : {0, 4}) {
    const int bps = BaudRateTbl[idx];
    const int count = idx == 0 ? (n / 10 > 20 ? n / 10 : 20) : n / 2;
    const Result a = RunAscii(link, idx, count);
    std::printf("%-10d %-12s %10.1f %12.1f %8.2f   %d/%d done, %.1f CPU us/tx\n", bps, "link", a.Tps(),
                AsciiWireLimitTps(bps), a.Tps() / AsciiWireLimitTps(bps), a.n, count, a.CpuUs());
  }
  StopSim(sim);
  ::unlink(link.c_str());
  return 0;
}
