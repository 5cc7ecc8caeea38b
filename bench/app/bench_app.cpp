// bench_app: the program itself, connected to 16 simulated axes over a
// pseudo-terminal at 230,400 bps with wire pacing, polling them with its
// communication log shown (maker mode). Both run as child processes; the
// CPU time is the program's alone, from /proc/<pid>/stat, over the measured
// seconds after it has connected. Goal: under 3 % of one core. Beside it,
// the same with the log hidden, the UI thread's part (the rest is mostly
// the communication thread's wake-ups around each exchange, and Qt's
// painting helpers) and the machine's load average: on a loaded machine
// every wake-up costs more.
//
// Each is measured on the offscreen display and, where Xvfb is installed,
// on an X display of its own at 1600x1000 as a user's program draws: there
// every repaint also goes to the X server.
//
//   bench_app [seconds [program [simulator]]]   (default 30, this build's)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <random>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kAxes = 16;
constexpr double kGoalPercent = 3.0;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU seconds (user and system) of a process, or of one of its threads
// (its "task" path, e.g. "<pid>/task/<pid>" for the UI thread).
double CpuSeconds(const std::string& proc) {
  std::ifstream f("/proc/" + proc + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream in(s.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Frames the simulator saw and sent, and which stations asked, from its
// trace on stderr ("<- 01 03 ..." for a request).
struct SimTrace {
  std::atomic<long> requests{0};
  std::atomic<unsigned> stations{0};
  void Read(int fd) {
    std::string pending;
    char buf[4096];
    for (;;) {
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r <= 0) return;
      pending.append(buf, static_cast<size_t>(r));
      for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
        if (pending.compare(0, 3, "<- ") != 0 || nl < 5) continue;
        ++requests;
        const int station = static_cast<int>(std::strtol(pending.substr(3, 2).c_str(), nullptr, 16));
        if (station >= 1 && station <= kAxes) stations |= 1u << (station - 1);
      }
    }
  }
};

pid_t Spawn(const std::vector<std::string>& args, int errFd, const std::vector<std::string>& env) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 1);
  ::dup2(errFd >= 0 ? errFd : null, 2);
  for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// The machine's load average over the last minute.
double LoadAverage() {
  std::ifstream f("/proc/loadavg");
  double load = -1;
  f >> load;
  return load;
}

// An X server of its own for the measurement, on a free display number
// picked at random; none when Xvfb is not installed or does not start.
class XDisplay {
 public:
  XDisplay() {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
    std::mt19937 pick(std::random_device{}());
    for (int tries = 0; tries < 50 && name_.empty(); ++tries) {
      const int n = 300 + static_cast<int>(pick() % 600);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n), lock = "/tmp/.X" + std::to_string(n) + "-lock";
      if (::access(socket.c_str(), F_OK) == 0 || ::access(lock.c_str(), F_OK) == 0) continue;
      const std::string display = ":" + std::to_string(n);
      pid_ = Spawn({"/usr/bin/env", "Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, -1, {});
      for (int i = 0; i < 100 && ::access(socket.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (::access(socket.c_str(), F_OK) == 0) {
        name_ = display;
      } else {
        Stop();
      }
    }
  }
  ~XDisplay() { Stop(); }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  // ":N", or empty when there is none.
  const std::string& Name() const { return name_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string name_;
};

struct Measured {
  bool connected = false;
  double percent = 0;
  double uiPercent = 0;  // the UI thread's part of it
  double exchangesPerS = 0;
  double load = 0;
};

// One run: the simulator and the program started afresh, the program's CPU
// measured for `seconds` once every axis has been asked; on the X display
// `display` (":N"), or offscreen when it is empty.
Measured Run(const std::string& program, const std::string& simulator, int seconds, bool logShown,
             const std::string& display) {
  char tmpl[] = "/tmp/tavi-bench-app-XXXXXX";
  const std::string home = ::mkdtemp(tmpl) ? tmpl : "/tmp";
  const std::string link = home + "/link";
  const std::string folder = home + "/.local/share/Morvek/Kestrum";
  std::system(("mkdir -p '" + folder + "'").c_str());

  int pipeFd[2];
  if (::pipe(pipeFd) != 0) std::exit(1);
  const pid_t sim = Spawn({simulator, "--link", link, "--axes", std::to_string(kAxes), "--pace", "--type", "AD10",
                           "--verbose"},
                          pipeFd[1], {});
  ::close(pipeFd[1]);
  SimTrace trace;
  std::thread reader([&] { trace.Read(pipeFd[0]); });
  for (int i = 0; i < 200 && ::access(link.c_str(), F_OK) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Settings: the simulator's line, 230,400 bps, 16 axes, Modbus; maker
  // mode shows the communication log.
  {
    std::ofstream env(folder + "/Tavi.env", std::ios::binary);
    env << "Port:COM1\r\nBaud:230400\r\nAxis:15\r\nDisp:0\r\nFont:9\r\nFlg0:" << (logShown ? "80000401" : "00000401")
        << "\r\nPrt :00000001\r\nPortDev:" << link << "\r\n";
  }
  const pid_t app = Spawn({program}, -1,
                          {"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                           display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb",
                           "DISPLAY=" + display});

  // Connected when every station has been asked; then a few seconds more.
  Measured m;
  const double start = Now();
  while (trace.stations.load() != (1u << kAxes) - 1 && Now() - start < 90)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  m.connected = trace.stations.load() == (1u << kAxes) - 1;
  std::this_thread::sleep_for(std::chrono::seconds(5));

  const std::string self = std::to_string(app), ui = self + "/task/" + self;
  const double c0 = CpuSeconds(self), u0 = CpuSeconds(ui), w0 = Now();
  const long r0 = trace.requests.load();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = CpuSeconds(self) - c0, uiCpu = CpuSeconds(ui) - u0, wall = Now() - w0;
  m.load = LoadAverage();
  m.percent = cpu / wall * 100.0;
  m.uiPercent = uiCpu / wall * 100.0;
  m.exchangesPerS = static_cast<double>(trace.requests.load() - r0) / wall;

  ::kill(app, SIGTERM);
  ::waitpid(app, nullptr, 0);
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  reader.join();
  ::close(pipeFd[0]);
  std::system(("rm -rf '" + home + "'").c_str());
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
  const std::string program = argc > 2 ? argv[2] : TAVI_APP_PATH;
  const std::string simulator = argc > 3 ? argv[3] : TAVI_SIM_PATH;
  std::printf("The program polling %d simulated axes at 230,400 bps, %d s measured each.\n", kAxes, seconds);
  const XDisplay x;
  std::vector<std::string> displays{std::string()};
  if (!x.Name().empty()) displays.push_back(x.Name());
  for (const std::string& display : displays) {
    for (bool shown : {true, false}) {
      const Measured m = Run(program, simulator, seconds, shown, display);
      const std::string row = std::string(display.empty() ? "offscreen" : "X display") + (shown ? ", log shown" : ", log hidden");
      std::printf("%-24s exchanges %6.1f /s   CPU %5.2f %% of one core (UI thread %4.2f)   load %5.2f", row.c_str(),
                  m.exchangesPerS, m.percent, m.uiPercent, m.load);
      if (!m.connected) std::printf("   NOT all axes connected");
      if (shown)
        std::printf("   goal < %.0f %%: %s", kGoalPercent, m.connected && m.percent < kGoalPercent ? "met" : "NOT MET");
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  if (x.Name().empty()) std::printf("No X display measured: Xvfb is not installed or did not start.\n");
  return 0;
}
