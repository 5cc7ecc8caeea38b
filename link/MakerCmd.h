#pragma once
// The numbered commands of maker function code 0x45 and the per-axis flags
// their replies set. Every command is sent with ModbusMakerCommand and
// answered through the 0x45 reply handler.
#include <cstdint>

namespace tavi {

enum MakerCmd : int {
  CmdSetAxisNo = 0x03,       // p1 new axis number
  CmdSetBaud = 0x04,         // p1 controller baud code, p2 5; broadcast, group 0
  CmdReset = 0x05,           // p1 0 alarm reset, 1 software reset
  CmdMovePnt = 0x06,         // p1 position, p2 speed % x 255 / 100
  CmdSetGroup = 0x08,        // p1 broadcast group
  CmdServo = 0x09,           // p1 1 on, 0 off
  CmdHomeRtn = 0x0A,         // p1 low word of ORG (8,15)
  CmdSetManuOprMode = 0x0C,  // p1 PIO start inhibited, p2 safety speed valid
  CmdClrAlarmList = 0x0F,
  CmdInitPara = 0x10,
  CmdTestDo = 0x11,          // p1 2 force / 0 end, p2 output mask
  CmdClbLoadCell = 0x12,
  CmdMonitSetCh = 0x15,      // p1 channel, p2 data id
  CmdMonitStart = 0x16,      // p1 1 normal, 2 triggered, 0 stop; p2 cycle
  CmdMonitPage = 0x17,       // p1 page
  CmdSetRtc = 0x18,          // p1/p2 high/low word of s since 2000-01-01
  CmdInvalidLc = 0x19,       // p1 0x3A71, p2 0x7E1A
  CmdClrPairingId = 0x1D,    // p1 1; PairIdClrDone / PairIdClrFail
  CmdSetMainteItem = 0x20,   // 0x20..0x4A: item (command - 0x20) of region 17, p1/p2 high/low word;
                             // all share MainteSetDone / MainteSetFail
  CmdSetMainteItemLast = 0x4A,
  CmdMonitTrgType = 0x50,
  CmdMonitDatId = 0x51,
  CmdMonitTrgDat = 0x52,
  CmdMonitTrgMask = 0x53,
  CmdMonitPreTrg = 0x54,
  CmdPrgHomeRtn = 0x60,      // p1 press program
  CmdPrgStart = 0x61,        // p1 press program
  CmdDelPrssPrg = 0x63,      // p1 press program
  CmdPairServoOff = 0xA0,
  CmdPairStat = 0xB0,
  CmdInitUserDat = 0xF3,     // p1 0 positions or programs, 1 after home parameters changed
  CmdSaveShipPara = 0xF8,    // p1 step 0..3
};

// p1 of CmdInvalidLc and its p2.
constexpr uint16_t kInvalidLcKey1 = 0x3A71;
constexpr uint16_t kInvalidLcKey2 = 0x7E1A;

// Pause of the communication thread after an accepted restart (commands 5
// and 25 with p1 not 0), so the controller can come back first.
constexpr uint32_t kRestartPauseMs = 1000;

using AxisFlagSetter = void (*)(int axis, uint8_t on);

// One row of the catalogue: the flags a reply sets. With fail null, done is
// set whether the command was accepted or refused. allOnBroadcast: a
// broadcast of the command sets done on all 16 axes.
struct SMakerCmdFlags {
  int Cmd;
  AxisFlagSetter Done;
  AxisFlagSetter Fail;
  bool AllOnBroadcast;
  bool RestartPause;  // accepted with p1 not 0 pauses the thread
};

// Row of a command, or null for a command that sets no flag of its own.
const SMakerCmdFlags* FindMakerCmdFlags(int cmd);

}  // namespace tavi
