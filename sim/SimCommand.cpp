/*
 * Turns one text line into an action on the simulated controllers or on the server.
 * ApplySimCommand handles the lines that need a bus axis or recorder directly, and for the others
 * wraps the bus in an SSimControlTarget and passes the line to ApplySimControl. That function
 * reaches the controllers only through the target's callbacks, so controllers of another protocol
 * can use the same parsing. A refused line returns -1 and, when why is not null, leaves a
 * complaint there.
 */
#include "sim/SimCommand.h"

#include <cstdio>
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
  // A repeated key overrides the earlier one here, while Arg below returns the first match.
  while (in >> word) {
    if (word.rfind("station=", 0) == 0) *station = std::atoi(word.c_str() + 8);
    else if (word.rfind("code=", 0) == 0) *code = static_cast<int>(std::strtol(word.c_str() + 5, nullptr, 16));
  }
}

// The words "key=value" of a line after its command word.
std::string Arg(const std::string& args, const std::string& key) {
  // A missing key and an empty "key=" both give an empty string, so callers can't tell them apart.
  // Values end at the first blank.
  std::istringstream in(args);
  std::string word;
  while (in >> word)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return {};
}

// Matches whole words only: "manu" is found in "station=1 manu" but not in "manu=1".
bool HasWord(const std::string& args, const std::string& w) {
  std::istringstream in(args);
  std::string word;
  while (in >> word)
    if (word == w) return true;
  return false;
}

// "move", "mode" and "bits": 1 applied, -1 refused (*why set), 0 another command.
int ApplyLiveControl(const SSimControlTarget& t, const std::string& s, std::string* why) {
  auto refuse = [why](const char* text) {
    if (why) *why = text;
    return -1;
  };
  // Without a blank, find gives npos and substr takes the whole line as the command. Otherwise
  // args keeps its leading blank, which the word streams skip.
  const std::string cmd = s.substr(0, s.find(' '));
  const std::string args = s.size() > cmd.size() ? s.substr(cmd.size()) : std::string();
  const std::string st = Arg(args, "station");
  const int station = st.empty() ? -1 : std::atoi(st.c_str());
  if (cmd == "move") {
    const std::string to = Arg(args, "to"), speed = Arg(args, "speed");
    // The callback is tested before it is called, because calling an empty std::function throws.
    // The texts are tested as well, since a missing one would otherwise read as 0 and start a move
    // to position 0.
    if (!t.move || to.empty() || speed.empty() ||
        !t.move(station, static_cast<int32_t>(std::strtol(to.c_str(), nullptr, 10)),
                static_cast<int32_t>(std::strtol(speed.c_str(), nullptr, 10))))
      return refuse("move needs station=N of an axis, to=POS and speed=S");
    return 1;
  }
  if (cmd == "mode") {
    const bool manu = HasWord(args, "manu"), autoMode = HasWord(args, "auto");
    // The two flags are equal when neither or both words are given, and both cases are refused.
    // Past that test manu alone tells the mode.
    if (!t.mode || manu == autoMode || !t.mode(station, manu))
      return refuse("mode needs station=N of a register axis and manu or auto");
    return 1;
  }
  if (cmd == "bits") {
    // A missing set or clear reads as 0 and so names no bits, which lets a line give just one of
    // them.
    const uint32_t set = static_cast<uint32_t>(std::strtoul(Arg(args, "set").c_str(), nullptr, 16));
    const uint32_t clear = static_cast<uint32_t>(std::strtoul(Arg(args, "clear").c_str(), nullptr, 16));
    if (!t.bits || !t.bits(station, Arg(args, "item"), set, clear))
      return refuse("bits needs station=N of a register axis, item=STAT|DSSE|SIPM|DIPM|DOPM, set=HEX, clear=HEX");
    return 1;
  }
  return 0;
}

}  // namespace

int ApplySimControl(const SSimControlTarget& target, CSimServer* server, const std::string& line, std::string* why) {
  // Works on a copy with trailing line ends and blanks removed, because "clear", "release" and the
  // pace commands are compared whole: "clear\r\n" must equal "clear".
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
  // The server commands also require a server. Without one the line falls through to the end and
  // is reported as unknown.
  if ((s == "pace on" || s == "pace off") && server) {
    server->SetPacing(s == "pace on");
    return 0;
  }
  if (s == "release" && server) {
    server->Release();
    return 0;
  }
  if (s.rfind("answer-ms ", 0) == 0 && server) {
    int lo = 0, hi = 0;
    // "20-50" reads two numbers and "20" only one, in which case the single time serves as both
    // ends of the range. A negative start or a reversed range such as "50-20" is refused before
    // the server sees it.
    const int got = std::sscanf(s.c_str() + 10, "%d-%d", &lo, &hi);
    if (got < 1 || lo < 0 || (got == 2 && hi < lo)) {
      if (why) *why = "bad answer time: " + s.substr(10);
      return -1;
    }
    server->SetAnswerMs(lo, got == 2 ? hi : lo);
    return 0;
  }
  if (s.rfind("alarm ", 0) == 0) {
    int station = -1, code = -1;
    ParseAlarmArgs(s.substr(6), &station, &code);
    const std::string detail = Arg(s.substr(6), "detail");
    // A missing code is still -1 and fails here before any callback runs. The detail setter is
    // used only if the line gives a detail and the target has that setter; otherwise the plain
    // alarm is set and the detail is ignored.
    const bool ok = code >= 0 && (!detail.empty() && target.setAlarmDetail
                                      ? target.setAlarmDetail(station, code, uint32_t(std::strtoul(detail.c_str(), nullptr, 16)))
                                      : target.setAlarm(station, code));
    if (!ok) {
      if (why) *why = target.alarmUsage;
      return -1;
    }
    return 0;
  }
  if (s.rfind("drop ", 0) == 0) {
    // A dropped station is a NoReply fault with Count -1, so it lasts until the faults are
    // cleared. The range 1 to 247 is that of single Modbus stations; it also refuses a missing
    // station (-1) and the broadcast address 0.
    SFault f;
    f.Kind = FaultKind::NoReply;
    const std::string st = Arg(s.substr(5), "station");
    f.Station = st.empty() ? -1 : std::atoi(st.c_str());
    f.Count = -1;
    if (f.Station < 1 || f.Station > 247) {
      if (why) *why = "drop needs station=N";
      return -1;
    }
    target.addFault(f);
    return 0;
  }
  // Maps 1 to the public result 0 and keeps -1, whose complaint is already set. Only 0, another
  // command, goes on to the unknown-command message.
  if (const int live = ApplyLiveControl(target, s, why)) return live > 0 ? 0 : -1;
  if (why) *why = "unknown command: " + s;
  return -1;
}

int ApplySimCommand(CSimBus& bus, CSimServer* server, const std::string& line, std::string* why) {
  if (line.rfind("recorder ", 0) == 0) return ApplyRecorderCommand(bus, line.substr(9), why);
  if (line.rfind("plant ", 0) == 0) {
    const std::string args = line.substr(6), st = Arg(args, "station");
    CSimAxis* a = st.empty() ? nullptr : bus.Axis(std::atoi(st.c_str()));
    // Starts from the axis's present configuration, so keys absent from the line keep their
    // values: "plant station=1 load=5" changes only the load. With no axis, defaults fill in until
    // the check below refuses the line.
    SPlantConfig cfg = a ? a->PlantConfig() : SPlantConfig{};
    auto number = [&args](const char* key, double* v) {
      const std::string t = Arg(args, key);
      if (!t.empty()) *v = std::strtod(t.c_str(), nullptr);
    };
    number("fr", &cfg.Fr);
    number("zeta", &cfg.Zeta);
    number("load", &cfg.Load);
    number("noise", &cfg.Noise);
    number("payload", &cfg.Payload);
    number("motor", &cfg.Motor);
    number("npera", &cfg.NPerAmp);
    if (const std::string v = Arg(args, "vertical"); !v.empty()) cfg.Vertical = v != "0";
    const std::string units = Arg(args, "units");
    if (!units.empty()) cfg.OwnUnits = units == "own";
    if (const std::string seed = Arg(args, "seed"); !seed.empty()) cfg.Seed = uint32_t(std::strtoul(seed.c_str(), nullptr, 0));
    // The comparisons are written as !(x >= 0) rather than x < 0 so that NaN, which strtod accepts
    // as "nan", is refused too. Nothing reaches the axis until the whole check has passed.
    if (!a || !(cfg.Fr >= 0 && cfg.Fr <= 1000) || !(cfg.Load > 0) || !(units.empty() || units == "own" || units == "drive") ||
        !(cfg.Payload >= 0) || !(cfg.Motor > 0) || !(cfg.NPerAmp > 0)) {
      if (why)
        *why = "plant needs station=N of a register axis and fr=HZ (0: none) [zeta=R] [load=KG] [noise=N] [seed=N]"
               " [payload=KG] [motor=KG] [npera=N/A] [vertical=0|1] [units=drive|own]";
      return -1;
    }
    a->SetPlant(cfg);
    return 0;
  }
  if (line.rfind("prgalarm ", 0) == 0) {
    const std::string args = line.substr(9), st = Arg(args, "station"), code = Arg(args, "code");
    CSimAxis* a = st.empty() ? nullptr : bus.Axis(std::atoi(st.c_str()));
    const unsigned long c = std::strtoul(code.c_str(), nullptr, 16);
    // An empty code must be refused on its own, because it converts to 0 and would clear the
    // alarm.
    if (!a || code.empty() || c > 0xFFFF) {
      if (why) *why = "prgalarm needs station=N of a servo press and code=HEX (0 clears it)";
      return -1;
    }
    a->RaisePrgAlarm(static_cast<int>(c));
    return 0;
  }
  // The callbacks hold the bus by reference, which is sound because the target lives only for this
  // call.
  SSimControlTarget t;
  t.addFault = [&bus](const SFault& f) { bus.AddFault(f); };
  t.clearFaults = [&bus] { bus.ClearFaults(); };
  t.setAlarm = [&bus](int station, int code) {
    CSimAxis* a = bus.Axis(station);
    // Only the upper limit is tested, as ApplySimControl has already refused negative codes.
    if (!a || code > 0xFFFF) return false;
    a->SetAlarm(code);
    return true;
  };
  t.setAlarmDetail = [&bus](int station, int code, uint32_t detail) {
    CSimAxis* a = bus.Axis(station);
    if (!a || code > 0xFFFF || detail > 0xFFFF) return false;
    a->SetAlarm(code, detail);
    return true;
  };
  t.alarmUsage = "alarm needs station=N of a register axis and code=HEX (detail=HEX)";
  t.move = [&bus](int station, int32_t to, int32_t speed) {
    CSimAxis* a = bus.Axis(station);
    if (a) a->Move(to, speed);
    return a != nullptr;
  };
  t.mode = [&bus](int station, bool manu) {
    CSimAxis* a = bus.Axis(station);
    if (a) a->SetManu(manu);
    return a != nullptr;
  };
  t.bits = [&bus](int station, const std::string& item, uint32_t set, uint32_t clear) {
    static const std::pair<const char*, CSimAxis::LiveItem> kItems[] = {
        {"STAT", CSimAxis::LiveItem::Stat}, {"DSSE", CSimAxis::LiveItem::Dsse}, {"SIPM", CSimAxis::LiveItem::Sipm},
        {"DIPM", CSimAxis::LiveItem::Dipm}, {"DOPM", CSimAxis::LiveItem::Dopm}};
    // A missing axis and an unknown item name both end in false, so they share one complaint.
    // Names must match exactly, upper case included.
    CSimAxis* a = bus.Axis(station);
    for (const auto& [name, live] : kItems)
      if (a && item == name) {
        a->SetLiveBits(live, set, clear);
        return true;
      }
    return false;
  };
  return ApplySimControl(t, server, line, why);
}

}  // namespace tavi::sim
