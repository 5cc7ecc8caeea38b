#pragma once
// Requests built from an axis' register map and records: the MANU operation
// mode, the cycle-time and field-bus monitor reads, changed parameters and
// press programs. Like the other builders they queue and return at once;
// the reply handlers fill the register image. queue 1 = priority, 0 = bulk.
#include <cstdint>

#include "data/AxisMotion.h"
#include "data/PrssPrg.h"

namespace tavi {

struct SParaDataSet;

// Sends the MANU operation mode 0..3 (maker command 12, and on a small
// position controller the SRGE bit 9 coil). 0, or the first queueing error.
int SetManuOprMode(int axis, int mode);

// TAKT (2,64), and the two field-bus regions 20 and 21; an item or region
// the axis does not have is not asked for. 0, or the queueing error.
int ModbusReadTakt(int axis, int queue);
int ModbusReadFbMonit(int axis, int queue);

// Queues the writes of every element of tables 0..4 that is changed or
// present, writable and has a register, at the address the axis's own map
// gives (region 5 + table, column, record): two registers, high word first,
// on the bulk queue. 0 and *count = registers queued; -1 when a request
// could not be queued.
int WriteChangedParaRegs(int axis, const SParaDataSet& set, int32_t* count);

// Writes a program to an axis: its 120 registers (d0..d59) in one FC10
// request at item (19, 0) of record prgNo. 0; -1 when the program number is
// outside 0..63, the axis has no such record or the request could not be
// queued.
int WritePrssPrg(int axis, int prgNo, const SPrssPrg& rec, int queue);

// Read requests of press programs (region 19 of the axis' map); queue 1
// priority, 0 bulk. A program number outside 0..63 or a program without an
// address is refused with -1; otherwise the queueing result.
int ReadPrssPrg(int axis, int prgNo, int queue);
// Programs 0..PrssPrgCount-1 on the priority queue; 0 or the first error.
int ReadAllPrssPrg(int axis);
// For every program, the 56 registers from PRTM to PMCP (comment and flags
// included), on the priority resp. the bulk queue; 0 or the first error.
constexpr int kQntPrssPrgTailReg = 56;
int ReadPrssPrgTails(int axis);
int ReadPrssPrgTailsBulk(int axis);

// The direct move of a manual-motion block (ModbusDirectMove on the
// priority queue) after clearing the motion-done flag; 0 or the queueing
// error.
int SendDirectMove(int axis, const SMvCmdBlk& blk);

}  // namespace tavi
