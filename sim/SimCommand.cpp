#include "sim/SimCommand.h"

#include <cstdlib>
#include <sstream>

#include "sim/SimBus.h"
#include "sim/SimFault.h"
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

// The value of "key=N" among the words of args, or -1.
int IntArg(const std::string& args, const char* key) {
  std::istringstream in(args);
  std::string word;
  const std::string k = std::string(key) + "=";
  while (in >> word)
    if (word.rfind(k, 0) == 0) return std::atoi(word.c_str() + k.size());
  return -1;
}

bool HasWord(const std::string& args, const char* w) {
  std::istringstream in(args);
  std::string word;
  while (in >> word)
    if (word == w) return true;
  return false;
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
  if (s.rfind("drop ", 0) == 0) {
    SFault f;
    f.Kind = FaultKind::NoReply;
    f.Station = IntArg(s.substr(5), "station");
    f.Count = -1;
    if (f.Station < 1 || f.Station > 247) {
      if (why) *why = "drop needs station=N";
      return -1;
    }
    target.addFault(f);
    return 0;
  }
  if (s.rfind("mode ", 0) == 0) {
    const std::string args = s.substr(5);
    const bool manu = HasWord(args, "manu"), autoMode = HasWord(args, "auto");
    if (!target.mode || manu == autoMode || !target.mode(IntArg(args, "station"), manu)) {
      if (why) *why = "mode needs station=N of a register axis and manu or auto";
      return -1;
    }
    return 0;
  }
  if (why) *why = "unknown command: " + s;
  return -1;
}

int ApplySimCommand(CSimBus& bus, CSimServer* server, const std::string& line, std::string* why) {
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
  t.mode = [&bus](int station, bool manu) {
    CSimAxis* a = bus.Axis(station);
    if (a) a->SetManu(manu);
    return a != nullptr;
  };
  return ApplySimControl(t, server, line, why);
}

}  // namespace tavi::sim
