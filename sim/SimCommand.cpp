#include "sim/SimCommand.h"

#include <cstdlib>
#include <sstream>

#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimRecorder.h"
#include "sim/SimServer.h"

namespace tavi::sim {

namespace {

// The arguments of "alarm station=N code=HEX" (text after "alarm "); a
// missing one stays -1.
void ParseAlarmArgs(const std::string& args, int* station, int* code) {
  *station = *code = -1;
  std::istringstream in(args);
  std::string word;
  while (in >> word) {
    if (word.rfind("station=", 0) == 0) *station = std::atoi(word.c_str() + 8);
    else if (word.rfind("code=", 0) == 0) *code = static_cast<int>(std::strtol(word.c_str() + 5, nullptr, 16));
  }
}

}  // namespace

int ApplySimControl(const SSimControlTarget& target, CSimServer* server, const std::string& line, std::string* why) {
  std::string s = line;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  if (s.rfind("fault ", 0) == 0) {
    SFault f;
    if (!ParseFault(s.substr(6), &f, why)) return -1;
    target.addFault(f);
    return 0;
  }
  if (s == "clear") {
    target.clearFaults();
    return 0;
  }
  if ((s == "pace on" || s == "pace off") && server) {
    server->SetPacing(s == "pace on");
    return 0;
  }
  if (s.rfind("alarm ", 0) == 0) {
    int station = -1, code = -1;
    ParseAlarmArgs(s.substr(6), &station, &code);
    if (code < 0 || !target.setAlarm(station, code)) {
      if (why) *why = target.alarmUsage;
      return -1;
    }
    return 0;
  }
  if (why) *why = "unknown command: " + s;
  return -1;
}

int ApplySimCommand(CSimBus& bus, CSimServer* server, const std::string& line, std::string* why) {
  if (line.rfind("recorder ", 0) == 0) return ApplyRecorderCommand(bus, line.substr(9), why);
  SSimControlTarget t;
  t.addFault = [&bus](const SFault& f) { bus.AddFault(f); };
  t.clearFaults = [&bus] { bus.ClearFaults(); };
  t.setAlarm = [&bus](int station, int code) {
    CSimAxis* a = bus.Axis(station);
    if (!a || code > 0xFFFF) return false;
    a->SetAlarm(code);
    return true;
  };
  t.alarmUsage = "alarm needs station=N of a register axis and code=HEX";
  return ApplySimControl(t, server, line, why);
}

}  // namespace tavi::sim
