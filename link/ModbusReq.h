#pragma once
// Modbus RTU request builders. Each builds the request as text (the frame
// from the station address to the last data byte in upper-case hexadecimal,
// then ETX; the communication thread adds the CRC) and puts it into a
// request queue of the port object; none waits for the reply. The reply
// handlers fill the axis' register image and set its flags, which callers
// poll.
//
// Shared arguments: axis 0..15 is station axis + 1; kAxisGw1/kAxisGw2 (207,
// 208) are the gateway stations 208 and 209. queue 1 = priority
// (kModbusQuePrio), 0 = bulk (kModbusQueBulk).
// A motion stop (ModbusStopMove) goes in its turn, but the retries of other
// requests wait for it (CCommUnit::PushStop). broadcast 1 sends to station 0
// (no reply). Results: 0 when every request
// was queued; -1 when one could not be queued (requests queued before it
// stay queued), or for arguments that name no request; -2 where noted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/PntDat.h"

namespace tavi {

constexpr int kAxisGw1 = 207;  // station 208
constexpr int kAxisGw2 = 208;  // station 209
constexpr int kStationGw1 = kAxisGw1 + 1;
constexpr int kStationGw2 = kAxisGw2 + 1;

constexpr int kModbusQueBulk = 0;
constexpr int kModbusQuePrio = 1;

// Station address of an axis index; -1 for an index that names none.
int AxisStation(int axis);

// Puts one request text (without its ETX) into a queue: 0, or -1 when the
// queue is full or the text is empty, too long or not hexadecimal text.
// kQueStopFlag or'ed into queue marks a motion stop (CCommUnit::PushStop).
int QueueRequestText(const std::string& text, int queue);
constexpr int kQueStopFlag = 0x100;

// Registers per request of an axis: reads and writes (broadcast writes use
// the default limit). From the frame limits in image registers 4 and 3;
// a limit of 0 or too small to carry one register (below 11 bytes) is taken
// as 16, one above the Modbus frame size as 256; a servo-press axis moves at
// least 120 registers per request.
int RegsPerRead(int axis);
int RegsPerWrite(int axis, int broadcast);

int ModbusReadRegisters(int axis, int start, int count, int queue);
int ModbusWriteRegisters(int axis, int start, int count, const uint16_t* values, int broadcast, int queue);
// The item's registers (two, high word first; one: the low half). -2 when
// the item has no address.
int ModbusWriteItemLong(int axis, int region, int item, int record, int32_t value, int broadcast, int queue);
int ModbusWriteCoil(int axis, int coil, int on, int broadcast, int queue);
// Coil of bit `bit` of an item (record 0); -2 when the coil cannot be
// formed (the region has no coils or the item no address).
int ModbusWriteCoilAt(int axis, int region, int item, int bit, int on, int broadcast, int queue);
// The save coil (DRGE bit 8) on, on the bulk queue: the controller stores
// its parameters in non-volatile memory (SetSaveCoilDone when it answers).
// 0, or -1 when it cannot be queued.
int ModbusSaveParaCoil(int axis);
// One 0x45 command: group byte = group when broadcast, else 0.
int ModbusMakerCommand(int axis, int cmd, int p1, int p2, int broadcast, int group, int queue);
int ModbusBlockRead(int axis, uint32_t start, int count, int queue);
int ModbusReportId(int axis, int queue);

// Target of a direct numeric move: five 32-bit values, four 16-bit values,
// the rest zero (40 bytes, 20 registers).
struct SDirectMoveBlk {
  int32_t Pcmd;  // target position
  int32_t Vcmd;  // speed
  int32_t Acmd;  // acceleration
  int32_t Dcmd;  // deceleration
  int32_t Inp;   // positioning band
  int16_t Spow;  // push current
  int16_t Dpow;
  int16_t Ppow;
  int16_t Ctlf;  // control flags
  uint16_t Rsv[6];
};
static_assert(sizeof(SDirectMoveBlk) == 40, "direct move block");
// One 0x17 that reads the whole status region 13 and writes the block to
// region 11 (as many registers as its record), then the start coil (DRGE
// bit 14). -1 when a region is missing or a request was not queued.
int ModbusDirectMove(int axis, const SDirectMoveBlk& blk, int queue);
int ModbusStopMove(int axis, int broadcast, int queue);
// The frame (station to last data byte) switches on the stop coil of its
// station's axis. A stop goes out even to an axis that has just lost its
// connection (its controller may still hear it).
bool IsModbusStopFrame(const uint8_t* frame, size_t n);
// A frame that starts a motion: a direct move (0x17, or its start coil,
// DRGE bit 14, on), a maker command that moves (to a position, home, a
// press program's home return or start). No such frame queued before a
// stop reaches the controller after it.
bool IsModbusMotionFrame(const uint8_t* frame, size_t n);
// Clears the device-status flag, then reads DRGE (10,2) and DSSE (1,2).
// The flags these builders and the save handshake below read and clear are
// those of the requester: a job's own inside a CReqTagScope of its hold
// (data/AxisHold.h), the axis's common ones outside.
int ModbusReqStat(int axis, int queue);
int ChkStatPntWrite(int axis);   // 0 when DRGE bit 6 clear and DSSE bit 6 set
// The wait of the save handshake for the status ModbusReqStat asked for:
// 1 arrived and ready (ChkStatPntWrite), 0 not arrived yet or not ready
// (then asked again on the queue given), -1 when that could not be queued.
// Clears the arrival flag it consumed.
int PollStatPntWrite(int axis, int queue);
// The two middle steps of the save handshake after a write of positions or
// press programs: 1 done (the caller's next step follows), 0 wait, -1 a
// request could not be queued. The first waits until ready and writes the
// save coil (DRGE bit 9), the second waits for the coil's acknowledgement
// and asks for the status again.
int SaveHsReadyThenCoil(int axis, int queue);
int SaveHsCoilThenStat(int axis, int queue);
int ChkStatParaWrite(int axis);  // 0 when DRGE bit 7 clear and DSSE bit 7 set
// Everything kept per axis, ending with region 6 (its last register sets
// the initial-data flag).
int ModbusReadAxisData(int axis, int queue);
int ModbusReadAlarmList(int axis, int queue);  // whole region 4; -1 when empty
// The analog values of region 2, older items first; the reply of the last
// register of the last item read (AnalogValsLastReg) sets AdMonitRcvd, so
// a controller without some of the items still has its reads re-armed.
int ModbusReadAnalogVals(int axis, int queue);
// 0 when the axis' map has none of the items.
uint16_t AnalogValsLastReg(int axis);
// Writes count positions (recs[0] is position `first`) to region 12 in the
// axis' position layout: layout 0x01xx as one block of whole records,
// layout 0x00xx item by item (writable items with an address); the push
// values as PntPush.h tells for the axis's model and each record. The item
// whose acknowledgement completes a record is remembered for the write
// reply handler. -1 for bad arguments, an unknown layout or a request that
// was not queued.
int ModbusWritePntRecs(int axis, int first, int count, const SPntDat* recs, int queue);

}  // namespace tavi
