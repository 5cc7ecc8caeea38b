// bench_link: round trips of the link over a pseudo-terminal against a peer
// in a child process (so that the CPU time measured here is the client's
// alone). The peer is a minimal responder, which answers as a controller
// does: the moment a whole request is in, from a prepared reply, its bytes
// paced at the line's rate, in real time where the system allows it. The
// simulator's own reply time (its bus, its locks, a process of ordinary
// priority on a busy machine) is not what these figures are about; "--sim"
// takes the simulator as the peer instead, for comparison.
//
//  1. The whole link stack (builder, queue, communication thread, port,
//     reply handler) and libmodbus's client, side by side, unpaced, FC03 of
//     10 registers: transactions per second and CPU microseconds per
//     transaction.
//  2. With wire pacing at 115,200 and 230,400 bps, FC03 of 1 and of 16
//     registers, the link and libmodbus's client over the same
//     pseudo-terminal: exchanges per second beside the bound, and CPU per
//     exchange beside libmodbus's, each the median of rounds in which the
//     two clients take turns. Goals: the link at 0.95 of the bound or
//     more; its process's CPU per exchange at most 1.5 x libmodbus's.
//  3. A maker command (0x45, 10 bytes) with wire pacing at 115,200 and
//     230,400 bps, answered with its 5-byte reply (station, 0x45, result
//     byte), whose length the request leaves open, so that it ends by the
//     line's silence: exchanges per second beside its bound, the median of
//     rounds. Goal: each exchange within 1.1 x the bound.
//  4. The ASCII frame protocol with wire pacing at 9,600 and 115,200 bps:
//     status requests (one 16-byte frame each way) per second beside the
//     bound, the median of rounds. Goal: the link at 0.95 of the bound or
//     more.
//
// The bound of a Modbus exchange: the request and reply bytes (10 bits
// each) and the two quiet times on the line, the 3.5 characters the
// controller keeps before it answers and the gap the link keeps before its
// next request (FrameGapUs). libmodbus keeps no gap before its next request,
// so it can pass the bound. The bound of a maker command: both frames'
// bytes, the controller's 3.5 characters and the silence that ends its
// reply (the poll that finds the line quiet, the receive-completion
// extension and the silence limit, RtuSilenceMs); the gap before the next
// request lies inside that silence. The bound of an ASCII exchange: both frames'
// bytes, the controller's 3.5 characters before it answers and the least
// time the link keeps from the end of a reply to its next request
// (kAsciiSendGapUs, 1 ms).
//
// The link is given its requests as the program's polling timer gives
// them: several queued ahead, topped up on a timer's tick, never waited for
// one by one (libmodbus's client, which works in its caller's thread, is
// called once per exchange); a round of n exchanges is timed from its first
// request written to the request after its n-th, as the line sees them.
// "CPU us/tx" is the whole process, on both sides: libmodbus's figure holds
// the building, sending and waiting that the link spreads over the bench's
// thread and the communication thread;
// the goal sets the two whole processes side by side ("x lm"). "thread us"
// leaves out the bench's own thread (which builds and queues the
// requests), for the picture only; "sleeps" counts the times a thread of
// the process slept and had to be woken (voluntary context switches), per
// exchange, the bench's own ticks included. Beside the paced figures, where
// the time of an exchange goes, from the link's end of the line: "link us"
// is from the last reply byte read to the next request written, less the
// gap (the link's own turnaround); "rx us" from the responder's last piece
// written to its read by the link; "peer us" how late the responder's last
// piece left against the wire's time; "pty us" from a request written to
// the responder's read of all of it. With the simulator, "peer us" is from
// a request written to the last reply byte read, less the wire time of both
// frames and the controller's 3.5 characters (the simulator and the
// pseudo-terminal together), and "rx us" and "pty us" are not known.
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
#include "link/AsciiFrame.h"
#include "link/AsciiSeq.h"
#include "link/AsciiTransaction.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/Crc.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "link/RxFrame.h"
#include "platform/Clock.h"
#include "sim/SimAscii.h"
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
constexpr double kRateGoal = 0.95;  // the link's rate against the bound of the wire and its quiet times
constexpr uint16_t kStart = 0x0600;

double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// The process's voluntary context switches so far: each a thread that
// slept and had to be woken.
long Sleeps() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Result {
  int n = 0;
  double wall = 0;
  double cpu = 0;
  double own = 0;     // CPU of the bench's own thread (builders, queueing, waiting)
  long sleeps = 0;    // the process's threads put to sleep (voluntary context switches)
  double turnUs = 0;  // last reply byte read -> next request written, mean
  double rxUs = 0;    // the peer's last piece written -> read by the link, mean
  double peerUs = 0;  // how late the peer's last piece left, mean
  double ptyUs = 0;   // request written -> in the peer's hands, mean
  double Tps() const { return wall > 0 ? n / wall : 0; }
  double CpuUs() const { return n > 0 ? cpu / n * 1e6 : 0; }
  // The communication thread's share: all CPU but the bench's own thread.
  double ThreadCpuUs() const { return n > 0 ? (cpu - own) / n * 1e6 : 0; }
  double SleepsPerTx() const { return n > 0 ? static_cast<double>(sleeps) / n : 0; }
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

// What a minimal responder answers: requests of one length, each answered
// with a reply prepared once, or dropped.
struct SPeerRule {
  size_t requestLen;
  // The reply to a whole request; null for one this peer does not answer.
  const std::vector<uint8_t>* (*answer)(const uint8_t* req);
};

// FC03 of any count from station 1, with a reply prepared once per count
// (register i holds i).
const std::vector<uint8_t>* AnswerFc03(const uint8_t* req) {
  static std::vector<uint8_t> replies[126];
  const int count = req[4] << 8 | req[5];
  if (req[0] != 1 || req[1] != 3 || !ModbusCrcOk(req, 8) || count < 1 || count > 125) return nullptr;
  std::vector<uint8_t>& reply = replies[count];
  if (reply.empty()) {
    reply = {1, 3, static_cast<uint8_t>(2 * count)};
    for (int i = 0; i < count; ++i) reply.insert(reply.end(), {static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)});
    reply.resize(reply.size() + 2);
    AppendModbusCrc(reply.data(), reply.size() - 2);
  }
  return &reply;
}

// A maker command from station 1 (10 bytes), answered as the controllers
// answer one other than command 176: station, 0x45, result byte 0.
const std::vector<uint8_t>* AnswerMaker(const uint8_t* req) {
  static const std::vector<uint8_t> reply = [] {
    std::vector<uint8_t> r = {1, 0x45, 0, 0, 0};
    AppendModbusCrc(r.data(), 3);
    return r;
  }();
  if (req[0] != 1 || req[1] != 0x45 || !ModbusCrcOk(req, 10)) return nullptr;
  return &reply;
}

// The ASCII status request ("n") of axis 0, with the status reply the
// simulator's controller gives at rest.
const std::vector<uint8_t>* AnswerAsciiStatus(const uint8_t* req) {
  static const std::vector<uint8_t> reply = sim::CSimAsciiAxis(sim::SAsciiAxisConfig{}).StatusReply('n');
  if (req[0] != kStx || req[1] != '0' || req[2] != 'n' || AsciiChecksumOk(req, kAsciiFrameLen) != 0) return nullptr;
  return &reply;
}

constexpr SPeerRule kModbusPeer{8, AnswerFc03};
constexpr SPeerRule kMakerPeer{10, AnswerMaker};
constexpr SPeerRule kAsciiPeer{kAsciiFrameLen, AnswerAsciiStatus};

// The responder's loop. With pacing, the request's last byte is due its
// wire time after it was sent, the reply's first byte 3.5 characters later,
// and then about a millisecond of bytes at a time, each piece handed over
// when its last bit would have crossed the line (as the simulator paces,
// and as a USB adapter delivers). It runs at real-time priority where the
// system allows it.
[[noreturn]] void Respond(const std::string& link, bool pace, const SPeerRule& rule) {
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
  uint8_t buf[256];
  size_t have = 0;
  uint64_t lastReplyUs = 0;
  for (;;) {
    if (line->WaitReadable(100) < 0) ::_exit(0);
    const long r = line->Read(buf + have, sizeof buf - have);
    if (r <= 0) continue;
    have += static_cast<size_t>(r);
    if (have < rule.requestLen) continue;
    const uint64_t readUs = TimeGetUs();
    const std::vector<uint8_t>* answer = rule.answer(buf);
    have = 0;  // one request at a time; anything else is dropped
    if (!answer) continue;
    const std::vector<uint8_t>& reply = *answer;
    const uint64_t charUs10 = 100000000ull / static_cast<uint64_t>(line->Rate());  // a character, 1/10 us
    uint64_t at = readUs;
    if (pace) {
      const uint64_t sent = g_peer->sentUs.load();
      const uint64_t due = (sent > lastReplyUs && sent <= readUs ? sent : readUs) + rule.requestLen * charUs10 / 10;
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

pid_t StartResponder(const std::string& link, bool pace, const SPeerRule& rule) {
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
  if (pid == 0) Respond(link, pace, rule);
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
    const int k = writes.fetch_add(1) + 1;
    if (k == firstWrite) firstUs = t;
    if (k == lastWrite) lastUs = t;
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
  std::atomic<int> writes{0};  // requests written, read by the bench while it runs
  // The requests (counted as writes) whose writing opens and closes the
  // measured stretch, and when they were written (us; 0 until then).
  std::atomic<int> firstWrite{-1}, lastWrite{-1};
  std::atomic<uint64_t> firstUs{0}, lastUs{0};
  uint64_t lastWriteUs = 0, lastReadUs = 0;
  double turnUs = 0, rxUs = 0, peerUs = 0, ptyUs = 0;
  int count = 0;
};

// How the bench gives the link its requests, as the program's polling
// timer does: up to kAhead queued, topped up every kTickMs, never waited
// for one by one, so that the next request is waiting when a reply ends
// and the bench's thread wakes a few times per tick, not once per exchange.
constexpr int kAhead = 16;
constexpr int kTickMs = 20;

// n exchanges of the link's communication thread in the given protocol,
// after a warm-up of ten waited for one by one, each started by once() and
// queued kAhead ahead on a tick of kTickMs; the axis records are set up by
// the caller.
template <class Once>
Result RunThread(const std::string& link, int baudIdx, int protocol, int n, Once once) {
  Result r;
  auto stamped = std::make_unique<StampLine>(MakeTermiosLine());
  StampLine* stamps = stamped.get();
  CommUnit().SetLine(std::move(stamped));
  if (CommUnit().Open(link, baudIdx) != 0) {
    std::fprintf(stderr, "cannot open %s\n", link.c_str());
    return r;
  }
  CommUnit().SetLastErr(0);
  {
    TCommThread thread(CommUnit(), protocol, false);
    thread.Start();
    auto exchange = [&once] {
      CommUnit().SetRcvCmplt(0);
      if (once() != 0) return false;
      return CommUnit().WaitRcvCmplt(2000) && CommUnit().LastErr() == 0;
    };
    for (int i = 0; i < 10; ++i) exchange();  // warm up
    stamps->on = true;
    const int before = stamps->writes.load();
    // The stretch measured: from the first request written to the one after
    // the n-th, n whole exchanges, each with the gap behind its reply (not
    // to the bench's tick that notices it, up to kTickMs later).
    stamps->firstWrite = before + 1;
    stamps->lastWrite = before + n + 1;
    const double w0 = WallSeconds(), c0 = CpuSeconds(), t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const long s0 = Sleeps();
    // One request more than n: the n-th exchange has ended (its reply in,
    // the gap behind it kept) when that one is written.
    int queued = 0;
    bool failed = false;
    for (;;) {
      const int written = stamps->writes.load() - before;
      if (written > n || failed || CommUnit().LastErr() != 0 || WallSeconds() - w0 > n * 0.1 + 2) break;
      while (queued <= n && queued - written < kAhead) {
        if (once() != 0) {
          failed = true;
          break;
        }
        ++queued;
      }
      SleepMs(kTickMs);
    }
    const int done = std::min(stamps->writes.load() - before - 1, n);
    r.n = CommUnit().LastErr() == 0 && !failed ? done : 0;
    const uint64_t firstUs = stamps->firstUs.load(), lastUs = stamps->lastUs.load();
    r.wall = firstUs > 0 && lastUs > firstUs ? static_cast<double>(lastUs - firstUs) * 1e-6 : WallSeconds() - w0;
    r.cpu = CpuSeconds() - c0;
    r.own = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
    r.sleeps = Sleeps() - s0;
    CommUnit().SetRcvCmplt(0);
    CommUnit().WaitRcvCmplt(200);  // the last reply, so that none is left on the line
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

// Axis 0 (station 1) connected, with the simulator's register map.
void ConnectModbusAxis() {
  InitAxisDataLocks();
  ClearAllAxisData();
  sim::CSimAxis layout(sim::SAxisConfig{});
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(0, static_cast<int>(a), layout.Reg(a));
  BuildMapDirectory(0);
  BuildMapItems(0);
  SetAxisCnct(0, 1);
}

// FC03 of regs registers from axis 0 (station 1).
Result RunLink(const std::string& link, int baudIdx, int n, int regs = kRegs) {
  ConnectModbusAxis();
  return RunThread(link, baudIdx, kProtocolModbus, n, [regs] { return ModbusReadRegisters(0, kStart, regs, 1); });
}

// Maker commands to axis 0: the alarm reset (command 5, 0), which changes
// nothing at rest.
Result RunMaker(const std::string& link, int baudIdx, int n) {
  ConnectModbusAxis();
  return RunThread(link, baudIdx, kProtocolModbus, n, [] { return ModbusMakerCommand(0, CmdReset, 0, 0, 0, 0, 1); });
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
  const long s0 = Sleeps();
  for (int i = 0; i < n; ++i) {
    NoteRequestSent();
    if (modbus_read_registers(ctx, kStart, regs, values) == regs) ++r.n;
  }
  r.wall = WallSeconds() - w0;
  r.cpu = CpuSeconds() - c0;
  r.sleeps = Sleeps() - s0;
  modbus_close(ctx);
  modbus_free(ctx);
  return r;
}
#endif

// ASCII exchanges per round at 9,600 bps (about 38 ms each).
int AsciiSlowCount(int n) { return std::max(n / 10, 20); }

// Status requests ("n") of the ASCII protocol to axis 0.
Result RunAscii(const std::string& link, int baudIdx, int n) {
  InitAxisDataLocks();
  ClearAllAxisData();
  SetAxisModel(0, 3);
  SetAxisCnct(0, 1);
  return RunThread(link, baudIdx, kProtocolAscii, n, [] { return AsciiReqStat(0); });
}

// The bound of one ASCII status exchange, in s: both 16-byte frames on the
// wire, the controller's 3.5 characters before its reply and the least time
// the link keeps between a reply and its next request (kAsciiSendGapUs).
double AsciiBoundSeconds(int bps) {
  const double charS = 10.0 / bps;
  return (2 * kAsciiFrameLen + 3.5) * charS + kAsciiSendGapUs * 1e-6;
}

// The bound of one FC03 exchange of regs registers, in s: both frames on
// the wire, the controller's 3.5 characters before its reply and the link's
// gap before the next request.
double BoundSeconds(int bps, int regs) {
  const double charS = 10.0 / bps;
  const int bytes = 8 + (5 + 2 * regs);
  return bytes * charS + 3.5 * charS + FrameGapUs(bps) * 1e-6;
}

// The silence that ends a reply of open length, in us: the poll that finds
// the line quiet (1 ms), the receive-completion extension and the silence
// limit.
double ReplySilenceUs(int bps) { return (1.0 + CommUnit().RcvExtendMs() + RtuSilenceMs(bps)) * 1000.0; }

// The bound of one maker command, in s: both frames on the wire (10 and 5
// bytes), the controller's 3.5 characters before its reply and the silence
// that ends the reply; the gap before the next request lies inside it.
double MakerBoundSeconds(int bps) {
  const double charS = 10.0 / bps;
  return (10 + 5 + 3.5) * charS + ReplySilenceUs(bps) * 1e-6;
}
constexpr double kMakerGoalX = 1.1;  // a maker command's time against its bound

// The link's rounds of one figure: the round of median rate stands for the
// link, its CPU figures are the medians of the rounds.
struct SRounds {
  Result paced;       // the round of median rate
  double ratio = 0;   // its rate against the bound
  double lowest = 0;  // the slowest round's rate against the bound
  double cpuUs = 0, threadUs = 0, sleeps = 0;
  bool allDone = true;  // every exchange of every round answered
  // The readouts of the peer's side as text ("-" where the peer tells nothing).
  char rx[16] = "-", pty[16] = "-";
};

SRounds Summarise(const std::vector<Result>& rounds, int n, double bound, bool peerTells) {
  SRounds s;
  std::vector<Result> byRate = rounds;
  std::sort(byRate.begin(), byRate.end(), [](const Result& a, const Result& b) { return a.Tps() < b.Tps(); });
  s.paced = byRate[byRate.size() / 2];
  s.ratio = s.paced.Tps() / bound;
  s.lowest = byRate.front().Tps() / bound;
  s.threadUs = Median(rounds, [](const Result& x) { return x.ThreadCpuUs(); });
  s.cpuUs = Median(rounds, [](const Result& x) { return x.CpuUs(); });
  s.sleeps = Median(rounds, [](const Result& x) { return x.SleepsPerTx(); });
  for (const Result& r : rounds) s.allDone = s.allDone && r.n == n;
  if (peerTells) {
    std::snprintf(s.rx, sizeof s.rx, "%.0f", s.paced.rxUs);
    std::snprintf(s.pty, sizeof s.pty, "%.0f", s.paced.ptyUs);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int n = 300;
  bool useSim = false;  // the simulator as the peer, for comparison
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sim") == 0)
      useSim = true;
    else
      n = std::atoi(argv[i]);
  }
  const std::string link = "/tmp/tavi-bench-link-" + std::to_string(::getpid());
  const auto startPeer = [&](bool pace, const SPeerRule& rule) {
    return useSim ? StartSim(link, pace, &rule == &kAsciiPeer ? "ascii" : "modbus") : StartResponder(link, pace, rule);
  };

  std::printf("FC03 of %d registers over a pseudo-terminal, %d round trips per figure, peer: %s\n\n", kRegs, n,
              useSim ? "the simulator" : "a minimal responder");
  std::printf("%-34s %10s %14s %9s\n", "client", "tx/s", "CPU us/tx", "done");
  pid_t peer = startPeer(false, kModbusPeer);
  const Result ours = RunLink(link, 4, n);
  std::printf("%-34s %10.1f %14.1f %5d/%d\n", "link stack (queue, thread, port)", ours.Tps(), ours.CpuUs(), ours.n, n);
#ifdef TAVI_HAVE_LIBMODBUS
  const Result theirs = RunLibmodbus(link, 115200, n);
  std::printf("%-34s %10.1f %14.1f %5d/%d\n", "libmodbus client", theirs.Tps(), theirs.CpuUs(), theirs.n, n);
#else
  std::printf("%-34s %10s\n", "libmodbus client", "(not built: libmodbus missing)");
#endif
  StopSim(peer);

  peer = startPeer(true, kModbusPeer);
  std::printf("\nWith wire pacing, FC03 of 1 and 16 registers, %d rounds of %d exchanges per client and figure, the\n"
              "two clients in turn; medians of the rounds (\"lowest\": the link's slowest round). Bound: both frames'\n"
              "bytes, 3.5 characters before the reply and the link's gap before the next request (%d us at\n"
              "these rates). Goals: link/bound >= 0.95; the process's CPU <= %.2f x libmodbus's (whole process).\n",
              kRounds, n, FrameGapUs(115200), kCpuGoalX);
  if (!useSim)
    std::printf("The responder runs %s.\n", g_peer->realTime ? "at real-time priority" : "at ordinary priority (real time refused)");
  std::printf("%-8s %4s %-10s %9s %10s %6s %6s %9s %9s %6s %6s %7s %7s %7s %7s  %s\n", "bps", "regs", "client",
              "tx/s", "bound tx/s", "ratio", "lowest", "CPU us/tx", "thread us", "x lm", "sleeps", "link us", "rx us",
              "peer us", "pty us", "goals");
  for (int idx : {4, 5}) {
    const int bps = BaudRateTbl[idx];
    for (int regs : {1, 16}) {
      const double bound = 1.0 / BoundSeconds(bps, regs);
      // Rounds of the link and of libmodbus in turn, so that both meet the
      // same moments of the machine; the round of median rate stands for
      // the link, and each client's CPU is the median of its rounds.
      std::vector<Result> ours, theirs;
      for (int round = 0; round < kRounds; ++round) {
        ours.push_back(RunLink(link, idx, n, regs));
#ifdef TAVI_HAVE_LIBMODBUS
        theirs.push_back(RunLibmodbus(link, bps, n, regs));
#endif
      }
      const SRounds lk = Summarise(ours, n, bound, !useSim);
      const Result& paced = lk.paced;
      const double cpuUs = lk.cpuUs;
      const double charUs = 1e7 / bps;
      const double turn = paced.turnUs - FrameGapUs(bps);
      const double peerUs = useSim ? paced.peerUs - (8 + 5 + 2 * regs + 3.5) * charUs : paced.peerUs;
#ifdef TAVI_HAVE_LIBMODBUS
      const double lmCpuUs = Median(theirs, [](const Result& x) { return x.CpuUs(); });
      const double lmTps = Median(theirs, [](const Result& x) { return x.Tps(); });
      const double lmSleeps = Median(theirs, [](const Result& x) { return x.SleepsPerTx(); });
      const double cpuX = lmCpuUs > 0 ? cpuUs / lmCpuUs : 0;
      const bool ok = lk.ratio >= kRateGoal && cpuX <= kCpuGoalX && lk.allDone;
      std::printf("%-8d %4d %-10s %9.1f %10.1f %6.3f %6.3f %9.1f %9.1f %6.2f %6.2f %7.0f %7s %7.0f %7s  %s\n", bps,
                  regs, "link", paced.Tps(), bound, lk.ratio, lk.lowest, cpuUs, lk.threadUs, cpuX, lk.sleeps, turn,
                  lk.rx, peerUs, lk.pty, ok ? "met" : "NOT MET");
      std::printf("%-8d %4d %-10s %9.1f %10.1f %6.3f %6s %9.1f %9s %6s %6.2f\n", bps, regs, "libmodbus", lmTps, bound,
                  lmTps / bound, "", lmCpuUs, "", "", lmSleeps);
#else
      const bool ok = lk.ratio >= kRateGoal && lk.allDone;
      std::printf("%-8d %4d %-10s %9.1f %10.1f %6.3f %6.3f %9.1f %9.1f %6s %6.2f %7.0f %7s %7.0f %7s  %s\n", bps,
                  regs, "link", paced.Tps(), bound, lk.ratio, lk.lowest, cpuUs, lk.threadUs, "-", lk.sleeps, turn,
                  lk.rx, peerUs, lk.pty, ok ? "met (no libmodbus)" : "NOT MET");
#endif
    }
  }
  StopSim(peer);

  peer = startPeer(true, kMakerPeer);
  std::printf("\nA maker command (0x45) with wire pacing: 10 bytes out, its 5-byte reply ended by the line's\n"
              "silence, %d rounds of %d exchanges per figure; the round of median rate. Bound: both frames' bytes,\n"
              "3.5 characters before the reply and the silence that ends it (%.0f us at these rates), inside which\n"
              "the gap before the next request lies. Goal: each exchange within %.1f x the bound (ratio >= %.3f).\n"
              "\"link us\": last reply byte read to next request written, less that silence.\n",
              kRounds, n, ReplySilenceUs(115200), kMakerGoalX, 1.0 / kMakerGoalX);
  std::printf("%-8s %-10s %9s %10s %6s %6s %9s %9s %6s %7s %7s %7s %7s  %s\n", "bps", "client", "tx/s",
              "bound tx/s", "ratio", "lowest", "CPU us/tx", "thread us", "sleeps", "link us", "rx us", "peer us",
              "pty us", "goal");
  for (int idx : {4, 5}) {
    const int bps = BaudRateTbl[idx];
    const double bound = 1.0 / MakerBoundSeconds(bps);
    std::vector<Result> ours;
    for (int round = 0; round < kRounds; ++round) ours.push_back(RunMaker(link, idx, n));
    const SRounds m = Summarise(ours, n, bound, !useSim);
    const double turn = m.paced.turnUs - ReplySilenceUs(bps);
    const double peerUs = useSim ? m.paced.peerUs - (10 + 5 + 3.5) * 1e7 / bps : m.paced.peerUs;
    const bool ok = m.ratio >= 1.0 / kMakerGoalX && m.allDone;
    std::printf("%-8d %-10s %9.1f %10.1f %6.3f %6.3f %9.1f %9.1f %6.2f %7.0f %7s %7.0f %7s  %s\n", bps, "link",
                m.paced.Tps(), bound, m.ratio, m.lowest, m.cpuUs, m.threadUs, m.sleeps, turn, m.rx, peerUs, m.pty,
                ok ? "met" : "NOT MET");
  }
  StopSim(peer);

  peer = startPeer(true, kAsciiPeer);
  std::printf("\nASCII frame protocol with wire pacing: status requests, one 16-byte frame each way, %d rounds per\n"
              "figure (of %d exchanges at 9,600 bps, %d at 115,200); the round of median rate. Bound: both frames'\n"
              "bytes, 3.5 characters before the reply and the least time the link keeps from a reply to its next\n"
              "request (%d us). Goal: link/bound >= 0.95. \"link us\": reply read to next request written, less\n"
              "that time.\n",
              kRounds, AsciiSlowCount(n), n, static_cast<int>(kAsciiSendGapUs));
  std::printf("%-8s %-10s %9s %10s %6s %6s %9s %9s %6s %7s %7s %7s %7s  %s\n", "bps", "client", "tx/s",
              "bound tx/s", "ratio", "lowest", "CPU us/tx", "thread us", "sleeps", "link us", "rx us", "peer us",
              "pty us", "goal");
  for (int idx : {0, 4}) {
    const int bps = BaudRateTbl[idx];
    const int count = idx == 0 ? AsciiSlowCount(n) : n;
    const double bound = 1.0 / AsciiBoundSeconds(bps);
    std::vector<Result> ours;
    for (int round = 0; round < kRounds; ++round) ours.push_back(RunAscii(link, idx, count));
    const SRounds a = Summarise(ours, count, bound, !useSim);
    const double turn = a.paced.turnUs - static_cast<double>(kAsciiSendGapUs);
    const double peerUs = useSim ? a.paced.peerUs - (2 * kAsciiFrameLen + 3.5) * 1e7 / bps : a.paced.peerUs;
    const bool ok = a.ratio >= kRateGoal && a.allDone;
    std::printf("%-8d %-10s %9.1f %10.1f %6.3f %6.3f %9.1f %9.1f %6.2f %7.0f %7s %7.0f %7s  %s\n", bps, "link",
                a.paced.Tps(), bound, a.ratio, a.lowest, a.cpuUs, a.threadUs, a.sleeps, turn, a.rx, peerUs, a.pty,
                ok ? "met" : "NOT MET");
  }
  StopSim(peer);
  ::unlink(link.c_str());
  return 0;
}
