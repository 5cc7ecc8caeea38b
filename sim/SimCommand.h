#pragma once
// Text commands of the simulator's control channel (and of its command
// line): "fault <kind and arguments>" (see ParseFault), "clear" (drop pending faults),
// "pace on" / "pace off", "alarm station=N code=HEX".
#include <string>

namespace tavi::sim {

class CSimBus;
class CSimServer;

// 0 applied; -1 with *why set when the line is not a command.
int ApplySimCommand(CSimBus& bus, CSimServer* server, const std::string& line, std::string* why);

// The arguments of "alarm station=N code=HEX" (text after "alarm "); a
// missing one stays -1.
void ParseAlarmArgs(const std::string& args, int* station, int* code);

}  // namespace tavi::sim
