// tavi-sim: simulated controllers on a pseudo-terminal.
//
//   tavi-sim --link PATH [--axes N | --stations 1,2,5] [--type HEX]
//            [--firmware HEX] [--gateway] [--gateway-option HEX]
//            [--analog old|new|both] [--pace] [--limits W,R]
//            [--channels N] [--positions N] [--press] [--press-state FILE] [--press-stage-ms N]
//            [--fault FAULT]...
//            [--control FIFO] [--verbose]
//            [--protocol modbus|ascii|both] [--old-model ROW] [--fieldbus]
//            [--restart-scale F] [--refuse-calibration] [--pairing-id]
//            [--plant FR[,ZETA[,LOAD]]] [--recorder-trigger] [--recorder-pio IN,OUT]
//            [--maker-reply-extra N] [--ship-area] [--free-io-pattern]
//            [--actuator MODEL,LEAD,STROKE[,LOAD0,LOAD1,LOAD2,LOAD3]] [--pass N]
//            [--reply-log FILE] [--answer-ms MS[-MS]] [--old-pio-in HEX]
//
// A register controller answers a maker command (0x45) with station, 0x45
// and the result byte (command 176 adds its status word);
// --maker-reply-extra N (1 or 2) adds bytes the controllers do not send to the other
// replies: the command number, then a zero byte.
//
// --ship-area gives the register controllers a shipping-parameter area
// (SUP2 bit 14); on a model with free I/O assignment (--type AC3E, AC5E,
// AE4E) that offers the I/O customisation; --free-io-pattern gives those
// models their own PIO pattern with an example 8-position port layout. --actuator gives them an
// actuator setting of the tuning library's database (STN1, STN2,
// CLD0..CLD3): the model and lead numbers, the stroke in mm and the four
// carrier loads in g (the second family's cycle times and load dialog, the
// simple tuning, the off-board tuning window's model page). --pass N gives
// the small position controllers (e.g. --type AE28) the write password N
// (0..65535; 0, the default: none) in PASS (7,51).
//
// --recorder-trigger gives the waveform recorders their trigger function
// (SUP2 bits 31 and 12); --recorder-pio IN,OUT gives them IN input and OUT
// output ports with port functions. Without --plant the recorders draw
// smooth waves of a plausible size on every channel.
//
// With --press the register controllers are servo presses with a load
// cell; a two-axis press is --press with the type of a two-axis model
// (e.g. --type AA06). Only the model that records press strokes (AA0D,
// AA0E) has the press recorder, of four channels unless --channels says
// otherwise; other presses keep a waveform recorder of --channels N (2
// unless given). A press runs a program as the program says: its stages
// at its speeds and times; --press-stage-ms N gives every stage N ms
// instead. Invalidating the load cell restarts the controller
// for its SRWT times F (default 1); --refuse-calibration refuses the
// calibration command. With --pairing-id the register controllers keep a
// paired encoder ID (SUP2 bit 19) that command 29 clears.
//
// The slave side of the pseudo-terminal is published as the symbolic link
// PATH; the program under test opens it like a serial port. Replies follow
// the rate the program set on its side (the pseudo-terminal reports it to
// the master) and, with --pace, take as long as on a real line. Faults can
// be given at start (--fault) or later through the control FIFO, one
// command a line: "fault noreply station=2 count=3", "clear", "pace on".
// Each reply is timed from its request's arrival (here: when the request
// was read); one that began more than 20 ms after it was due is told on
// the error channel: "tavi-sim: late reply to station S: due D ms after
// the request, began W ms after it".
//
// --answer-ms MS, or MS-MS, gives every station that time to answer each
// request (drawn anew for each reply between the two), in the order it
// read them, as a slow controller or one of varying answer times does; by
// default a station answers at once.
//
// --old-pio-in HEX gives the old controllers' status replies those PIO
// inputs (by default 80, a wired machine ready to run: the pause input *STP
// of the standard pattern on; 0: a PIO not wired, for which the program
// stops its own motions at once, "STP信号OFF").
//
// --reply-log FILE records every request taken in and every reply,
// changing none: a line for each request as it is taken in, "station S
// took HEX read N arrived_us A" (" unanswered" behind it when no reply is
// to go out), and one for each reply once its last byte was written,
// "station S request HEX read N arrived_us A asked_us Q due_us D began_us
// B due_end_us F ended_us E reply HEX" (" altered" behind it when a fault
// made the reply other than the controller's answer), with N the
// request's number among those taken in, the instants A (the request
// read), B (the reply's first byte written), F (when its last byte was
// due) and E (when it was written) on the monotonic clock the machine's
// processes share, D the delay it was due after A, Q what of that its own
// answer asked (the rest waited for the station's replies before it) and
// the reply's bytes; bytes read that made no request are a line of their
// own, "dropped HEX read_us R". A test that missed a reply sets these
// against its own times.
//
// The gateway (--gateway) measures the drive current of the simulated axes;
// --gateway-option sets its option word (bit 0: it can clear its largest
// sum). --analog chooses the analog items of region 2 the controllers
// have: the older ones (with TPCB), the newer ones (without it) or both.
//
// --protocol chooses what the controllers speak: Modbus RTU (the default),
// the old ASCII frame protocol (controllers of model row --old-model, 0..4,
// default 3), or both (every station answers in either protocol). Faults
// then apply to the ASCII replies too (fc= the command letter, e.g. 0x57
// for "W4"); "alarm station=N code=HEX" gives a controller an alarm,
// "drop station=N" loses its replies until "clear", and "mode station=N
// manu|auto" switches a register controller between MANU and AUTO.
// "recorder trigger station=N" fires the trigger a waveform recording
// waits for ("recorder advance station=N ms=N" moves its clock on).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "data/CntlrModel.h"
#include "platform/Clock.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimCommand.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"

using namespace tavi::sim;

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Usage() {
  std::cerr << "usage: tavi-sim --link PATH [--axes N | --stations 1,2,5] [--type HEX] [--firmware HEX]\n"
               "                [--gateway] [--gateway-option HEX] [--analog old|new|both]\n"
               "                [--pace] [--limits W,R] [--channels N] [--positions N] [--press]\n"
               "                [--press-state FILE] [--press-stage-ms N]\n"
               "                [--fault FAULT]... [--control FIFO] [--verbose]\n"
               "                [--protocol modbus|ascii|both] [--old-model ROW] [--fieldbus]\n"
               "                [--restart-scale F] [--refuse-calibration] [--pairing-id]\n"
               "                [--plant FR[,ZETA[,LOAD]]] [--recorder-trigger] [--recorder-pio IN,OUT]\n"
               "                [--maker-reply-extra N] [--ship-area] [--free-io-pattern]\n"
               "                [--actuator MODEL,LEAD,STROKE[,LOAD0,LOAD1,LOAD2,LOAD3]] [--pass N]\n"
               "                [--reply-log FILE] [--answer-ms MS[-MS]] [--old-pio-in HEX]\n";
  return 2;
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 0xF];
    s += ' ';
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string link = "tavi-sim-link", control;
  std::vector<int> stations = {1, 2};
  SAxisConfig base;
  base.Recorder.RealTime = true;  // recordings fill as time goes by
  base.Recorder.Cycle = 1;        // sampling every ms unless told otherwise
  base.MainteValues = true;       // maintenance information to show
  // Waves of a plausible size on the channels (currents and the items the
  // axis's own motion does not give): a recording charts as a user expects
  // to see one.
  const int32_t waves[8] = {40000, 5000, 800, 600, 3000, 2000, 1000, 500};
  std::copy(waves, waves + 8, base.Recorder.Waves);
  bool gateway = false, pace = false, verbose = false;
  long gatewayOption = -1;
  std::string protocol = "modbus";
  SAsciiAxisConfig oldBase;
  std::vector<std::string> faults;
  std::string replyLogPath;
  int answerLoMs = 0, answerHiMs = 0;
  bool channelsGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--link") link = next();
    else if (a == "--axes") {
      const int n = std::atoi(next().c_str());
      if (n < 0 || n > 16) return Usage();
      stations.clear();
      for (int s = 1; s <= n; ++s) stations.push_back(s);
    } else if (a == "--stations") {
      stations.clear();
      std::stringstream ss(next());
      std::string item;
      while (std::getline(ss, item, ',')) {
        const int s = std::atoi(item.c_str());
        if (s < 1 || s > 16) return Usage();
        stations.push_back(s);
      }
    } else if (a == "--type") base.TypeCode = static_cast<uint16_t>(std::strtoul(next().c_str(), nullptr, 16));
    else if (a == "--firmware") base.Firmware = static_cast<uint16_t>(std::strtoul(next().c_str(), nullptr, 16));
    else if (a == "--gateway") gateway = true;
    else if (a == "--gateway-option") gatewayOption = static_cast<long>(std::strtoul(next().c_str(), nullptr, 16));
    else if (a == "--analog") {
      const std::string v = next();
      if (v == "old") base.AnalogItems = 1;
      else if (v == "new") base.AnalogItems = 2;
      else if (v == "both") base.AnalogItems = 3;
      else return Usage();
    }
    else if (a == "--pace") pace = true;
    else if (a == "--limits") {
      unsigned w = 0, r = 0;
      if (std::sscanf(next().c_str(), "%u,%u", &w, &r) != 2) return Usage();
      base.WriteLimit = static_cast<uint16_t>(w);
      base.ReadLimit = static_cast<uint16_t>(r);
    } else if (a == "--channels") {
      base.Channels = std::atoi(next().c_str());
      channelsGiven = true;
    }
    else if (a == "--positions") base.Positions = std::atoi(next().c_str());
    else if (a == "--press") {
      base.ServoPress = true;
      if (base.TypeCode == 0xAC00) base.TypeCode = 0xAA0D;
    } else if (a == "--press-state") base.PressStateFile = next();
    else if (a == "--press-stage-ms") {
      base.PressStageMs = std::atoi(next().c_str());
      if (base.PressStageMs < 0) return Usage();
    }
    else if (a == "--fieldbus") base.FieldBus = true;
    else if (a == "--restart-scale") {
      base.RestartScale = std::atof(next().c_str());
      if (!(base.RestartScale >= 0)) return Usage();
    } else if (a == "--refuse-calibration") base.RefuseCalibration = true;
    else if (a == "--pairing-id") base.PairingId = true;
    else if (a == "--plant") {
      // The register axes resonate at FR Hz (see the control line "plant").
      const std::string v = next();
      double fr = 0, zeta = base.Plant.Zeta, load = base.Plant.Load;
      if (std::sscanf(v.c_str(), "%lf,%lf,%lf", &fr, &zeta, &load) < 1) return Usage();
      base.Plant.Fr = fr;
      base.Plant.Zeta = zeta;
      base.Plant.Load = load;
    }
    else if (a == "--recorder-trigger") base.Recorder.Sup2 |= 0x80001000u;  // trigger function, trigger record
    else if (a == "--recorder-pio") {
      int in = 0, out = 0;
      if (std::sscanf(next().c_str(), "%d,%d", &in, &out) != 2 || in < 0 || in > 16 || out < 0 || out > 16)
        return Usage();
      base.Recorder.PioIn = in;
      base.Recorder.PioOut = out;
      // Port functions in the codes' high bytes, as the controllers report them.
      for (int i = 0; i < in; ++i) base.Recorder.PortFncIn[i] = static_cast<uint16_t>(5 + i);
      for (int i = 0; i < out; ++i) base.Recorder.PortFncOut[i] = static_cast<uint16_t>(3 + i);
      base.Recorder.PortHighByte = true;
    }
    else if (a == "--maker-reply-extra") {
      base.MakerReplyExtra = std::atoi(next().c_str());
      if (base.MakerReplyExtra < 0 || base.MakerReplyExtra > 2) return Usage();
    }
    else if (a == "--ship-area") base.ShipParaArea = true;
    else if (a == "--free-io-pattern") base.FreeIoPattern = true;
    else if (a == "--actuator") {
      unsigned model = 0, lead = 0, stroke = 0;
      unsigned load[4] = {0, 0, 0, 0};
      const int n = std::sscanf(next().c_str(), "%u,%u,%u,%u,%u,%u,%u", &model, &lead, &stroke, &load[0], &load[1],
                                &load[2], &load[3]);
      if (n < 3 || model > 0xFFFE || lead > 0xFFFF || stroke < 1 || stroke > 0xFFFF) return Usage();
      base.ActuatorSet[0] = (lead << 16) | model;
      base.ActuatorSet[1] = stroke;
      for (int k = 0; k < 4; ++k) base.ActuatorSet[2 + k] = load[k];
    }
    else if (a == "--pass") {
      const long pass = std::strtol(next().c_str(), nullptr, 10);
      if (pass < 0 || pass > 0xFFFF) return Usage();
      base.Pass = static_cast<uint16_t>(pass);
    }
    else if (a == "--reply-log") replyLogPath = next();
    else if (a == "--answer-ms") {
      int lo = 0, hi = 0;
      const std::string v = next();
      const int got = std::sscanf(v.c_str(), "%d-%d", &lo, &hi);
      if (got < 1 || lo < 0 || (got == 2 && hi < lo)) return Usage();
      answerLoMs = lo;
      answerHiMs = got == 2 ? hi : lo;
    }
    else if (a == "--fault") faults.push_back(next());
    else if (a == "--control") control = next();
    else if (a == "--verbose") verbose = true;
    else if (a == "--protocol") {
      protocol = next();
      if (protocol != "modbus" && protocol != "ascii" && protocol != "both") return Usage();
    } else if (a == "--old-pio-in") {
      oldBase.PioIn = static_cast<uint8_t>(std::strtoul(next().c_str(), nullptr, 16));
    } else if (a == "--old-model") {
      oldBase.Model = std::atoi(next().c_str());
      if (oldBase.Model < 0 || oldBase.Model > 4) return Usage();
    }
    else return Usage();
  }

  // A servo press of the model that records press strokes has the press
  // recorder: four channels (unless told otherwise) in rings of 512 records
  // of its strokes. Other presses keep the controller's waveform recorder.
  if (base.ServoPress && tavi::CntlrTypeToModel(base.TypeCode) == tavi::kPrssMonitModelRow) {
    if (!channelsGiven) base.Channels = 4;
    base.Recorder.Ring = 512;
    base.Recorder.Press = true;
  }

  const bool modbus = protocol != "ascii", ascii = protocol != "modbus";
  CSimBus bus;
  CSimAsciiLine asciiLine;
  for (int s : stations) {
    SAxisConfig c = base;
    c.Station = s;
    if (!c.PressStateFile.empty() && stations.size() > 1) c.PressStateFile += "." + std::to_string(s);
    if (modbus) bus.AddAxis(c);
    SAsciiAxisConfig o = oldBase;
    o.Station = s;
    o.Firmware = base.Firmware;
    if (ascii) asciiLine.AddAxis(o);
  }
  if (gateway) {
    CSimGateway& gw = bus.AddGateway(true);
    if (gatewayOption >= 0) gw.SetOptionWord(static_cast<uint32_t>(gatewayOption));
  }
  // Control lines go to the line(s) in use.
  auto apply = [&](CSimServer* server, const std::string& line, std::string* why) {
    if (!modbus) return ApplySimAsciiCommand(asciiLine, server, line, why);
    if (line.rfind("alarm ", 0) == 0 && ascii) return ApplySimAsciiCommand(asciiLine, server, line, why);
    if (ascii && (line.rfind("fault ", 0) == 0 || line == "clear") &&
        ApplySimAsciiCommand(asciiLine, server, line, why) != 0)
      return -1;
    return ApplySimCommand(bus, server, line, why);
  };

  CSimPty pty;
  std::string why;
  if (!pty.Open(link, &why)) {
    std::cerr << "tavi-sim: " << why << "\n";
    return 1;
  }
  std::unique_ptr<ISimFrontEnd> front;
  if (!ascii)
    front = std::make_unique<CSimRtuFrontEnd>(bus);
  else if (!modbus)
    front = std::make_unique<CSimAsciiFrontEnd>(asciiLine);
  else
    front = std::make_unique<CSimDualFrontEnd>(bus, asciiLine);
  CSimServer server(std::move(front), pty.TakeMasterLine());
  server.SetPacing(pace);
  server.SetAnswerMs(answerLoMs, answerHiMs);
  for (const std::string& f : faults)
    if (apply(&server, "fault " + f, &why) != 0) {
      std::cerr << "tavi-sim: " << why << "\n";
      return 2;
    }
  // Every reply for the reply log: the thread that writes the replies only
  // queues its line; the main loop below appends the lines to the file, so
  // a slow file never holds a reply back.
  FILE* replyLog = nullptr;
  if (!replyLogPath.empty() && (replyLog = std::fopen(replyLogPath.c_str(), "a")) == nullptr) {
    std::cerr << "tavi-sim: cannot open the reply log " << replyLogPath << "\n";
    return 1;
  }
  std::mutex replyLock;
  std::vector<std::string> replyLines;
  // The simulator's own lateness, where it costs a reply its time: a test
  // that misses a reply can tell whether the controller or the program
  // was late.
  server.SetLateHook([&replyLock, &replyLines, logged = replyLog != nullptr](const SSimLate& l) {
    if (l.LateUs() > int64_t{kSimLateReportMs} * 1000) std::fprintf(stderr, "%s\n", FormatSimLate(l).c_str());
    if (!logged) return;
    std::string line = FormatSimReply(l);
    std::lock_guard<std::mutex> g(replyLock);
    replyLines.push_back(std::move(line));
  });
  if (replyLog) {
    server.SetTakeHook([&replyLock, &replyLines](const SSimTaken& t) {
      std::string line = FormatSimTaken(t);
      std::lock_guard<std::mutex> g(replyLock);
      replyLines.push_back(std::move(line));
    });
    server.SetDropHook([&replyLock, &replyLines](const SSimDropped& d) {
      std::string line = FormatSimDropped(d);
      std::lock_guard<std::mutex> g(replyLock);
      replyLines.push_back(std::move(line));
    });
  }
  auto flushReplies = [&] {
    if (!replyLog) return;
    std::vector<std::string> lines;
    {
      std::lock_guard<std::mutex> g(replyLock);
      lines.swap(replyLines);
    }
    for (const std::string& l : lines) std::fprintf(replyLog, "%s\n", l.c_str());
    if (!lines.empty()) std::fflush(replyLog);
  };
  // Each frame with the time it came whole or began to leave, in us on the
  // system's steady clock (the one the program's TimeGetUs reads).
  if (verbose)
    server.SetTrace([](bool rx, const uint8_t* p, size_t n) {
      std::fprintf(stderr, "%s %s@%llu\n", rx ? "<-" : "->", Hex(p, n).c_str(),
                   static_cast<unsigned long long>(tavi::TimeGetUs()));
    });

  int fifo = -1;
  if (!control.empty()) {
    ::unlink(control.c_str());
    if (::mkfifo(control.c_str(), 0600) != 0 || (fifo = ::open(control.c_str(), O_RDWR | O_NONBLOCK)) < 0) {
      std::cerr << "tavi-sim: cannot make the control FIFO " << control << "\n";
      return 1;
    }
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  server.Start();
  std::cout << "tavi-sim: " << pty.LinkPath() << " -> " << pty.SlavePath() << ", " << stations.size()
            << " axes" << (gateway ? " and the gateway" : "") << ", " << protocol << std::endl;

  std::string pending;
  while (!gStop) {
    flushReplies();
    if (fifo < 0) {
      tavi::SleepMs(20);
      continue;
    }
    pollfd p{fifo, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[512];
    const ssize_t r = ::read(fifo, buf, sizeof buf);
    if (r <= 0) continue;
    pending.append(buf, static_cast<size_t>(r));
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (line == "quit") gStop = 1;
      else if (!line.empty() && apply(&server, line, &why) != 0)
        std::cerr << "tavi-sim: " << why << "\n";
    }
  }
  server.Stop();
  flushReplies();
  if (replyLog) std::fclose(replyLog);
  if (fifo >= 0) {
    ::close(fifo);
    ::unlink(control.c_str());
  }
  return 0;
}
