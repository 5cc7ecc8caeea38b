#pragma once
// Text commands of the simulator's control channel (and of its command
// line): "fault <kind and arguments>" (see ParseFault), "clear" (drop pending faults),
// "pace on" / "pace off".
#include <string>

namespace tavi::sim {

class CSimBus;
class CSimServer;

// 0 applied; -1 with *why set when the line is not a command.
int ApplySimCommand(CSimBus& bus, CSimServer* server, const std::string& line, std::string* why);

}  // namespace tavi::sim
