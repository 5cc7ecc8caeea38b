#pragma once
// Text commands of the simulator's control channel (and of its command
// line): "fault <kind and arguments>" (see ParseFault), "clear" (drop pending faults),
// "pace on" / "pace off", "answer-ms MS[-MS]" (the stations' answer time,
// as --answer-ms), "release" (the replies a fault "hold" keeps go, see
// CSimServer::Release), "alarm station=N code=HEX", "drop station=N" (the
// controller still acts on what it hears but its replies are lost, as with
// a broken wire; "clear" heals it), "move station=N
// to=POS speed=S" (a register axis: its position unit, 0.01 mm or on a
// servo press 0.001 mm, and 0.01 mm/s; an old-protocol axis: pulses and rpm), "mode station=N manu|auto" and "bits station=N
// item=STAT|DSSE|SIPM|DIPM|DOPM set=HEX clear=HEX" (register axes), and
// for the register controllers "recorder ..." (see ApplyRecorderCommand) and
// "prgalarm station=N code=HEX" (a servo press's program alarm; 0 clears it)
// and "plant station=N fr=HZ [zeta=R] [load=KG] [noise=N] [seed=N]" (the
// resonant mechanics behind velocity and torque current; fr=0 removes them).
#include <functional>
#include <string>

namespace tavi::sim {

class CSimBus;
class CSimServer;
struct SFault;

// What a control line acts on: the controllers of one protocol.
struct SSimControlTarget {
  std::function<void(const SFault&)> addFault;
  std::function<void()> clearFaults;
  // Gives the controller at the station the alarm; false when there is no
  // such controller or the code does not fit it.
  std::function<bool(int station, int code)> setAlarm;
  // The same with the detail code its history record keeps ("detail=HEX");
  // empty when the controllers keep no such record.
  std::function<bool(int station, int code, uint32_t detail)> setAlarmDetail;
  const char* alarmUsage;  // the complaint about a bad alarm line
  // Live state of the axis at a station; false when there is no such axis
  // (an empty entry: the line has none).
  std::function<bool(int station, int32_t to, int32_t speed)> move;
  std::function<bool(int station, bool manu)> mode;
  std::function<bool(int station, const std::string& item, uint32_t set, uint32_t clear)> bits;
};

// 0 applied; -1 with *why set when the line is not a command.
int ApplySimControl(const SSimControlTarget& target, CSimServer* server, const std::string& line, std::string* why);

// The same for the register controllers of a bus.
int ApplySimCommand(CSimBus& bus, CSimServer* server, const std::string& line, std::string* why);

}  // namespace tavi::sim
