// bench_link: FC03 round trips over a pseudo-terminal against the
// simulator (a child process, so that the CPU time measured here is the
// link's alone).
//
//  1. The whole link stack (builder, queue, communication thread, port,
//     reply handler) and libmodbus's client, side by side: transactions per
//     second and CPU microseconds per transaction.
//  2. With wire pacing at 115,200 and 230,400 bps: transactions per second
//     against the wire limit of the same exchange.
//  3. The ASCII frame protocol with wire pacing at 9,600 and 115,200 bps:
//     status requests (one 16-byte frame each way) per second against the
//     wire limit of the two frames.
//
// The wire limit counts the request and reply bytes (10 bits each) and the
// 3.5 character times of silence Modbus RTU requires after each frame.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/CommThread.h"
#include "link/AsciiSeq.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "sim/SimStation.h"

#ifdef TAVI_HAVE_LIBMODBUS
#include <modbus/modbus.h>
#endif

using namespace tavi;

namespace {

constexpr int kRegs = 10;
constexpr uint16_t kStart = 0x0600;

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Result {
  int n = 0;
  double wall = 0;
  double cpu = 0;
  double Tps() const { return wall > 0 ? n / wall : 0; }
  double CpuUs() const { return n > 0 ? cpu / n * 1e6 : 0; }
};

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

void StopSim(pid_t pid) {
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

Result RunLink(const std::string& link, int baudIdx, int n) {
  Result r;
  InitAxisDataLocks();
  ClearAllAxisData();
  sim::CSimAxis layout(sim::SAxisConfig{});
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(0, static_cast<int>(a), layout.Reg(a));
  BuildMapDirectory(0);
  BuildMapItems(0);
  SetAxisCnct(0, 1);
  if (CommUnit().Open(link, baudIdx) != 0) {
    std::fprintf(stderr, "cannot open %s\n", link.c_str());
    return r;
  }
  TCommThread thread(CommUnit(), kProtocolModbus, false);
  thread.Start();
  auto once = [] {
    CommUnit().SetRcvCmplt(0);
    if (ModbusReadRegisters(0, kStart, kRegs, 1) != 0) return false;
    const uint32_t t0 = TimeGetMs();
    while (!CommUnit().IsRcvCmplt()) {
      if (DiffTimeMs(TimeGetMs(), t0) > 2000 || CommUnit().LastErr() != 0) return false;
      SleepMs(1);  // polled like a window's timer, at a finer grain
    }
    return true;
  };
  for (int i = 0; i < 10; ++i) once();  // warm up
  const double w0 = WallSeconds(), c0 = CpuSeconds();
  for (int i = 0; i < n; ++i)
    if (once()) ++r.n;
  r.wall = WallSeconds() - w0;
  r.cpu = CpuSeconds() - c0;
  return r;  // the thread closes the port
}

#ifdef TAVI_HAVE_LIBMODBUS
Result RunLibmodbus(const std::string& link, int bps, int n) {
  Result r;
  modbus_t* ctx = modbus_new_rtu(link.c_str(), bps, 'N', 8, 1);
  if (!ctx || modbus_connect(ctx) != 0) {
    std::fprintf(stderr, "libmodbus cannot open %s\n", link.c_str());
    if (ctx) modbus_free(ctx);
    return r;
  }
  modbus_set_slave(ctx, 1);
  modbus_set_response_timeout(ctx, 2, 0);
  uint16_t regs[kRegs];
  for (int i = 0; i < 10; ++i) modbus_read_registers(ctx, kStart, kRegs, regs);
  const double w0 = WallSeconds(), c0 = CpuSeconds();
  for (int i = 0; i < n; ++i)
    if (modbus_read_registers(ctx, kStart, kRegs, regs) == kRegs) ++r.n;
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
  TCommThread thread(CommUnit(), kProtocolAscii, false);
  thread.Start();
  auto once = [] {
    CommUnit().SetRcvCmplt(0);
    if (AsciiReqStat(0) != 0) return false;
    const uint32_t t0 = TimeGetMs();
    while (!CommUnit().IsRcvCmplt()) {
      if (DiffTimeMs(TimeGetMs(), t0) > 2000 || CommUnit().LastErr() != 0) return false;
      SleepMs(1);
    }
    return true;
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

double WireLimitTps(int bps) {
  const int bytes = 8 + (5 + 2 * kRegs);
  const double seconds = (bytes + 2 * 3.5) * 10.0 / bps;
  return 1.0 / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 300;
  const std::string link = "/tmp/tavi-bench-link-" + std::to_string(::getpid());

  std::printf("FC03 of %d registers over a pseudo-terminal, %d round trips per figure\n\n", kRegs, n);
  std::printf("%-34s %10s %14s %9s\n", "client", "tx/s", "CPU us/tx", "done");
  pid_t sim = StartSim(link, false);
  const Result ours = RunLink(link, 4, n);
  std::printf("%-34s %10.1f %14.1f %5d/%d\n", "link stack (queue, thread, port)", ours.Tps(), ours.CpuUs(), ours.n, n);
#ifdef TAVI_HAVE_LIBMODBUS
  const Result theirs = RunLibmodbus(link, 115200, n);
  std::printf("%-34s %10.1f %14.1f %5d/%d\n", "libmodbus client", theirs.Tps(), theirs.CpuUs(), theirs.n, n);
#else
  std::printf("%-34s %10s\n", "libmodbus client", "(not built: libmodbus missing)");
#endif
  StopSim(sim);

  std::printf("\nWith wire pacing. Limit: request and reply bytes plus 3.5 characters of silence after each;\n"
              "a client that sends its next request without the silence after a reply can pass 1.\n");
  std::printf("%-10s %-12s %10s %12s %8s\n", "bps", "client", "tx/s", "limit tx/s", "ratio");
  sim = StartSim(link, true);
  for (int idx : {4, 5}) {
    const int bps = BaudRateTbl[idx];
    const Result paced = RunLink(link, idx, n / 2);
    std::printf("%-10d %-12s %10.1f %12.1f %8.2f\n", bps, "link", paced.Tps(), WireLimitTps(bps),
                paced.Tps() / WireLimitTps(bps));
#ifdef TAVI_HAVE_LIBMODBUS
    const Result lm = RunLibmodbus(link, bps, n / 2);
    std::printf("%-10d %-12s %10.1f %12.1f %8.2f\n", bps, "libmodbus", lm.Tps(), WireLimitTps(bps),
                lm.Tps() / WireLimitTps(bps));
#endif
  }
  StopSim(sim);

  std::printf("\nASCII frame protocol with wire pacing: status requests, one 16-byte frame each way.\n"
              "Limit: the two frames alone (the simulator also waits 3.5 characters before it answers).\n");
  std::printf("%-10s %-12s %10s %12s %8s\n", "bps", "client", "tx/s", "limit tx/s", "ratio");
  sim = StartSim(link, true, "ascii");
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
