#pragma once
// Named operations of the old-protocol (ASCII) controllers: short fixed
// series of frames put into a request queue, the conversions between the
// controller's raw position words and the position record, and the
// end-of-move test. Every operation only queues requests; the values come
// later through the reply handlers (link/AsciiReply.h), whose flags the
// caller polls.
//
// Results: 0 when every frame was queued; otherwise the first failure,
// which stops a multi-frame operation (frames queued before it stay
// queued): the builder's -1/-2/-3 or the queue's -1.
//
// Controller memory as the operations use it: area 0 (addresses 0..1023)
// the raw parameters; area 1 (1024..1055) the 32 words of the position
// selected by "Q1" 1,n; 0x6800.. identification; 0x7000.. alarm history;
// 0x7400.. live values.
#include <cstdint>

#include "data/PntDat.h"

namespace tavi {

// Queue argument: 1 priority, 0 bulk.
constexpr int kAsciiQueBulk = 0;
constexpr int kAsciiQuePrio = 1;

// Position words (memory addresses) of the selected position.
enum : int32_t {
  kAsciiPntPos = 1024,     // position, pulses
  kAsciiPntFlags = 1025,   // bit 5 own push current, bit 6 own speed/acceleration/control, bit 7 own band; 64 empty
  kAsciiPntBand = 1027,    // band or push width, pulses (magnitude)
  kAsciiPntSpd = 1028,     // speed, raw
  kAsciiPntAcc = 1029,     // acceleration, raw
  kAsciiPntPush = 1030,    // push current, % x 255 / 100
  kAsciiPntPara17 = 1031,  // copy of raw parameter 17
  kAsciiPntCtl = 1033,     // control word
  kAsciiPntLast = 1055,    // its reading completes a position
};
constexpr int32_t kAsciiPntEmpty = 64;  // flags word of an empty position

// ---- Memory and areas (bulk queue) -----------------------------------------------------
constexpr int kAsciiAreaPara = 0;  // the parameters
constexpr int kAsciiAreaPnt = 1;   // the positions
int AsciiSelArea(int axis, int area, int n);    // "Q1" area, n
int AsciiStoreArea(int axis, int area, int n);  // "V5" area, n
int AsciiWriteMem(int axis, int32_t address, int32_t value);  // "T4" address, "W4" value
int AsciiReqMem(int axis, int32_t address);                   // "R4" address

// ---- Transfers (bulk queue) -------------------------------------------------------------
// The model's raw parameters (32 or 48).
int AsciiReadAllPara(int axis);
// Every raw parameter whose inline definition is not reserved, then the
// store; the last index written becomes the transfer end (SetParaXferLast).
int AsciiWriteAllPara(int axis);
int AsciiReadPnt(int axis, int n);
int AsciiReadAllPnt(int axis, int count);
// One position from a record (an empty record, speed 0, clears it).
int AsciiWritePnt(int axis, int n, const SPntDat& rec);
// Positions 0 .. min(count, the axis' positions) - 1 from their stored raw
// words.
int AsciiWriteAllPnt(int axis, int count);
int AsciiClearAllPnt(int axis);

// ---- Reads (bulk queue) -------------------------------------------------------------------
int AsciiReqPntUsedMap(int axis);
// The identification words, the controller ID last (its reply sets the
// model).
int AsciiReqCntlrInfo(int axis);
int AsciiReqAlarmList(int axis);
int AsciiReqAnalog(int axis);
int AsciiReqVelCur(int axis);
int AsciiReqDevi(int axis);
int AsciiReqCurPos(int axis);
int AsciiReqCurSpd(int axis);
int AsciiReqStat(int axis);

// ---- Commands (priority queue unless a queue is given) ------------------------------------
int AsciiServo(int axis, int on);
int AsciiAlarmRst(int axis);
int AsciiInitRst(int axis);
// Software reset: never answered; its silence counts as done (RstCmdDone).
int AsciiSoftRst(int axis);
// Raw speed and acceleration; speed 0 stops a jog.
int AsciiSetSpdAcc(int axis, int32_t speed, int32_t acc);
int AsciiCmdL(int axis, int32_t x, int32_t y);
int AsciiCmdD(int axis, int queue);
int AsciiHomeRtn(int axis, int32_t method, int queue);
int AsciiMoveAbs(int axis, int32_t pulses);
int AsciiMoveInc(int axis, int32_t pulses);
// Move to position n at raw speed `speed` (0: the position's own speed).
int AsciiMovePntSpd(int axis, int n, int32_t speed);
// Move to the axis' selected position (AxisMotion PntTarget), arming the
// end-of-move test; with hold the move waits for AsciiTrigStart. -1 when
// the stored record of that position is empty (speed 0).
int AsciiMovePnt(int axis, int32_t speed, int hold);
int AsciiHoldStatReq(int axis);
int AsciiTrigStart(int axis);
int AsciiSetAxisNo(int newNo);  // bulk

// ---- Unit conversions -----------------------------------------------------------------------
// The units of one axis: lead in mm, encoder pulses per revolution,
// position sign.
struct SAsciiUnits {
  double Lead = 0;
  int32_t Enc = 0;
  int32_t Sign = 1;
};
SAsciiUnits AsciiAxisUnits(int axis);

// Record values (0.01 mm, 0.01 mm/s, 0.01 G, %) to raw words.
int32_t AsciiPosToWord(int32_t pos, const SAsciiUnits& u);
int32_t AsciiSpdToWord(int32_t spd, const SAsciiUnits& u);   // 0 becomes 1
int32_t AsciiAccToWord(int32_t acc, const SAsciiUnits& u);   // 0 or less becomes 1
int32_t AsciiBandToWord(int32_t band, const SAsciiUnits& u);  // magnitude
int32_t AsciiPushToWord(int32_t push);
// Raw words to record values.
int32_t AsciiWordToPos(int32_t word, const SAsciiUnits& u);
int32_t AsciiWordToSpd(int32_t word, const SAsciiUnits& u);
int32_t AsciiWordToAcc(int32_t word, const SAsciiUnits& u);
int32_t AsciiWordToLen(int32_t word, const SAsciiUnits& u);
int32_t AsciiWordToPush(int32_t word);

// A position record from the 32 raw words of a position and the raw
// parameters (0..47) that stand in for words the position does not have.
SPntDat AsciiWordsToPntDat(const int32_t words[32], const int32_t rawPara[48], const SAsciiUnits& u);
// Converts the stored raw words of position n of the axis and stores the
// record (SetPntDat).
void AsciiPntToPntDat(int axis, int n);

// ---- Motion helpers --------------------------------------------------------------------------
// Jog target in pulses for a direction (<= 0 backward) and a distance in mm.
int32_t AsciiJogTarget(int axis, int direction, double mm);
// True once an armed push move has ended (UI thread; notes its times in
// the axis' AxisMotion record).
bool AsciiPntReached(int axis);
// 0 when the move was answered by a fresh status, the axis is in position
// and no alarm is present; else -1.
int ChkAsciiMoveCmplt(int axis);
// Firmware checks of the old models: 0 allowed, -1 not.
int ChkAsciiFwVer6(int axis);
int ChkAsciiFwVer7(int axis);
int ChkAsciiFwVer9(int axis);

}  // namespace tavi
