#include "sim/SimCommand.h"

#include "sim/SimBus.h"
#include "sim/SimServer.h"

namespace tavi::sim {

int ApplySimCommand(CSimBus& bus, CSimServer* server, const std::string& line, std::string* why) {
  std::string s = line;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  if (s.rfind("fault ", 0) == 0) {
    SFault f;
    if (!ParseFault(s.substr(6), &f, why)) return -1;
    bus.AddFault(f);
    return 0;
  }
  if (s == "clear") {
    bus.ClearFaults();
    return 0;
  }
  if ((s == "pace on" || s == "pace off") && server) {
    server->SetPacing(s == "pace on");
    return 0;
  }
  if (why) *why = "unknown command: " + s;
  return -1;
}

}  // namespace tavi::sim
