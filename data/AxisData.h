#pragma once
// The per-axis controller records and their locks.
//
// Seventeen records SAxisData: 0..15 for the axes at station addresses
// 1..16, 16 for data opened from a file without a controller. The
// communication thread stores replies into them while UI timers read them;
// every accessor takes the record's lock (CsDat) around its one field
// access, and the locks are re-entrant, so a reply handler that holds the
// lock of its station may call the accessors freely. A reader that needs
// several fields of one instant takes the lock itself around the calls.
//
// Bad input: axis numbers, indexes, registers and records may come from a
// controller or a file. Every accessor checks them; a read outside the
// range gives 0 (or a cleared record) and a write outside it is ignored.
#include <atomic>
#include <cstdint>

#include "data/PntDat.h"
#include "data/RegMap.h"
#include "platform/Clock.h"

namespace tavi {

constexpr int kQntAxis = 16;       // axes 0..15
constexpr int kAxisFile = 16;      // record of data opened from a file
constexpr int kQntAxisRec = 17;    // records 0..16
constexpr int kQntCsDat = 21;      // locks: 0..16 records, 17 spare, 18 display block, 19 engines, 20 gateway
constexpr int kCsDatSpare = 17;
constexpr int kCsDatDisp = 18;
constexpr int kCsDatEngine = 19;
constexpr int kCsDatGw = 20;

constexpr int kQntDatFlg = 32;
constexpr int kQntRawPara = 48;
constexpr int kQntParaDspVal = 189;
constexpr int kQntInitSysPara = 8;
constexpr int kQntAlmHist = 10;
constexpr int kQntMfgInfo = 8;
constexpr int kQntPntRawWord = 32;
constexpr int kQntMonitCh = 8;

// Byte flags (DatFlg) with a fixed meaning.
constexpr int kDatFlgLeadKnown = 5;    // raw parameter 23 (screw lead) received
constexpr int kDatFlgRawParaAll = 13;  // all raw parameters received

struct SMapItemDef {
  uint16_t Addr;  // register of the item in record 0; 0 = the controller has no such item
  uint16_t Len;   // registers
};

struct SPendAlm {
  int32_t Code;
  int32_t SubCode;
  int32_t Class;  // rank of the code: lower is stronger, 0 none
};

struct SAxisData {
  int32_t ModelIdx;                          // model row; outside 0..53 = not supported
  int32_t SlctPntNo;                         // point selected by the last ASCII point select, -1 none
  int32_t DirSign;                           // +1/-1 position sign of an old-protocol axis
  uint8_t DatFlg[kQntDatFlg];                // byte flags
  SPntDat PntDat[kQntPntMax];                // position table
  int32_t InitSysPara[kQntInitSysPara];      // initial values of the old-protocol initialisation
  int32_t InitHomeDir;                       // home-direction code (InitSysPara index -1)
  SMapItemDef MapItem[kQntRegItem];          // item addresses, by built-in item index
  int32_t PntWrLastItem;                     // region-12 item that completes a position write
  uint16_t MapArea[kQntRegArea][kQntAreaField];  // region directory as reported
  int32_t Lead;                              // screw lead, 0.1 mm (old protocol)
  int32_t MaxRpm;
  int32_t EncPls;
  int32_t PntUsedMap[2];
  int32_t ParaDspVal[kQntParaDspVal];
  int32_t RawPara[kQntRawPara];
  uint32_t CntlrId;                          // high 16 bits type code, low 16 bits firmware
  int32_t RawPos;
  int32_t RplyStat;
  int32_t SensInpt;
  int16_t PairStatWord;
  int32_t AlmCode;
  int32_t PioInptBits;
  int32_t PioOutBits;
  int32_t PioExtBits;
  int32_t RawSpd;
  int32_t VelCurWord;
  int32_t CurFullScale;
  int32_t CntlrPntCount;
  int32_t AdMonitWord;
  int32_t PcbType;
  int32_t PosDev;
  int32_t FpgaVer;
  int32_t LastAlmCode;
  int32_t ErrRplyCode;
  uint8_t ErrRplyCmd;
  uint8_t ErrRplyCmdNo;
  int32_t PntRawWord[kQntPntMax][kQntPntRawWord];
  int32_t PntXferNo;
  int32_t ParaXferLast;
  int32_t ParaXferNo;
  int32_t InfoRegExpct;
  int32_t InfoRegCnt;
  int32_t PrgRegCnt;
  int32_t MemReadVal;
  SPendAlm PendAlm;
  int32_t AlmHist[kQntAlmHist];
  int32_t MfgInfo[kQntMfgInfo];
  SRegMapArea MapAreaDef[kQntRegArea];       // built-in variant in use per region
  uint16_t RegImg[kQntRegImg];               // register image
  uint16_t WatchRegAddr;
  int16_t MonitChSel[kQntMonitCh];           // waveform window only, no lock
  uint32_t FlgAsciiRply;
  uint32_t FlgDatRcvd;
  uint32_t FlgMotion;
  uint32_t FlgErrRply;
  uint32_t FlgAxisState;
  uint32_t FlgCmdDone1;
  uint32_t FlgCmdDone2;
  int32_t MemSlctAddr;
  int32_t PrgRegExpct;                       // expected press-program registers (stored only)
};

// ---- Life cycle (UI thread) ------------------------------------------------

void InitAxisDataLocks();
void DeleteAxisDataLocks();
void ClearAxisGlobals();
void ClearAllAxisData();
void ClearAxisData(int axis);
void ClearGwDat();
void CopyAxisData(int from, int to);

// Lock i of the 21 (an index outside 0..20 gives the spare lock 17).
RecursiveLock& CsDat(int i);

// Bytes the 17 records take.
size_t AxisDataBytes();

// Pointer to the waveform window's channel choice of an axis (8 entries),
// read and written by that window alone and without lock; null for a bad
// axis.
int16_t* MonitChSelOf(int axis);

// ---- Process-wide values beside the records --------------------------------

// Bit n set while a transfer or job holds axis n. Jobs take and free their
// axes through CAxisHold (data/AxisHold.h), which keeps the bits; only
// tests set a bit by hand (an axis held by somebody else).
extern std::atomic<int32_t> AxisBusyMask;
// Number of connected axes 0..16, kept by SetAxisCnct from either thread.
extern std::atomic<int32_t> QntAxisCnct;

void SetDispPntCur(uint8_t value);
uint8_t GetDispPntCur();
void SetDispPnt(uint8_t value);
uint8_t GetDispPnt();

// ---- Gateway block (lock 20) -----------------------------------------------

// Registers and coils of the gateway unit.
constexpr uint16_t kRegGwCurSrc = 0xF936;   // drive-source currents, their sum and largest sum
constexpr int kQntGwCurReg = 36;            // registers of that block
constexpr uint16_t kRegGwId = 0xFA00;       // identification, 2 registers
constexpr uint16_t kRegGwOptWord = 0xFA18;  // option word, 2 registers
constexpr uint16_t kGwIdCurBlock = 0xA420;  // high word of the ID of a unit with the current block
constexpr uint16_t kCoilGwReset = 0x0504;   // restarts the unit
constexpr uint16_t kCoilGwClrSumMax = 0x0508;  // clears the largest sum

struct SGwDat {
  uint32_t GwId;          // identification (0xFA00)
  uint32_t CurSrc[16];    // drive-source current per axis, mA (0xF936..)
  uint32_t CurSum;        // their sum
  uint32_t CurSumMax;     // the largest sum
  uint32_t FlgRcvd;       // bit 0 block received, bit 1 coil write echoed
  uint32_t OptWord;       // option word (0xFA18)
};
void GetGwDat(SGwDat* out);
void SetGwId(uint32_t id);
void SetGwCurBlock(const uint32_t cur[16], uint32_t sum, uint32_t sumMax);
void SetGwOptWord(uint32_t word);
void SetGwDatRcvd(uint8_t on);
int IsGwDatRcvd();
void SetGwCoilAck(uint8_t on);
int IsGwCoilAck();

// ---- Flag pairs -------------------------------------------------------------

#define TAVI_AXIS_FLAG(word, bit, name) \
  void Set##name(int axis, uint8_t on);  \
  int Is##name(int axis);
#include "data/AxisFlags.def"
#undef TAVI_AXIS_FLAG

// Connected flag; also counts the axis in QntAxisCnct (0..16).
void SetAxisCnct(int axis, uint8_t on);
int IsAxisCnct(int axis);

// Where each flag lives, for code that lists or checks them.
struct SAxisFlagDef {
  const char* Name;
  int Word;  // 0 FlgAsciiRply .. 6 FlgCmdDone2
  int Bit;
};
extern const SAxisFlagDef AxisFlagTbl[];
extern const int QntAxisFlag;

// ---- Value pairs ------------------------------------------------------------

#define TAVI_AXIS_VALUE(type, field, setter, getter) \
  void setter(int axis, type value);                 \
  type getter(int axis);
#include "data/AxisValues.def"
#undef TAVI_AXIS_VALUE

uint16_t GetCntlrModelCode(int axis);         // high 16 bits of the controller ID
void SetAxisLead(int axis, int32_t leadTenthMm);
double GetAxisLead(int axis);                 // millimetres
void SetSensInpt(int axis, int32_t value);
void GetSensInpt(int axis, int32_t* out);
void SetRplyStat(int axis, int32_t value);
void GetRplyStat(int axis, uint8_t* out);

// Counters advanced by the reply handlers.
void IncInfoRegCnt(int axis);
void IncPrgRegCnt(int axis);

// ---- Indexed values ---------------------------------------------------------

void SetAxisDatFlg(int axis, int index, uint8_t value);  // 0..31
uint8_t GetAxisDatFlg(int axis, int index);
void SetRawPara(int axis, int index, int32_t value);     // 0..47
int32_t GetRawPara(int axis, int index);
void SetParaDspVal(int axis, int row, int32_t value);    // 0..188
int32_t GetParaDspVal(int axis, int row);
void SetPntUsedMap(int axis, int index, int32_t bits);   // 0..1
int32_t GetPntUsedMap(int axis, int index);
void SetInitSysPara(int axis, int index, int32_t value); // 0..7; negative = home-direction code
int32_t GetInitSysPara(int axis, int index);
void SetAlmHistWord(int axis, int index, int32_t value); // 0..9
void GetAlmHistWords(int axis, int32_t out[kQntAlmHist]);
void SetMfgInfoWord(int axis, int index, int32_t value); // 0..7
int32_t GetMfgInfoWord(int axis, int index);
void SetPntRawWord(int axis, int point, int word, int32_t value);  // 0..767, 0..31
int32_t GetPntRawWord(int axis, int point, int word);

// ---- Position records ---------------------------------------------------------

void SetPntDat(int axis, int n, const SPntDat& rec);
void GetPntDat(int axis, int n, SPntDat* out);  // cleared record for a bad axis or number
void ClearPntDat(int axis, int n);
void ClearAllPntDat(int axis);

// ---- Pending alarm ------------------------------------------------------------

// Rank of an alarm code: 0 none/always replaces, -1 PC-side 0x100-0x1FF,
// -2 I/O events 0x200-0x2FF, -3 0x10-0x7F, -4 0x80-0xFF, -5 communication
// 0x300-0x3FF; lower is stronger.
int PendAlmClass(int32_t code);
// Posts an alarm unless a stronger or equal one is waiting (code 0 and
// other class-0 codes always replace).
void SetPendAlm(int axis, int32_t code, int32_t subCode);
void GetPendAlm(int axis, int32_t* code, int32_t* subCode);
// Takes the pending alarm off only while it is still this one (an alarm
// posted since it was read stays).
void ClearPendAlmIf(int axis, int32_t code, int32_t subCode);

// ---- Derived queries ------------------------------------------------------------

// Current position of an old-protocol axis in 0.01 mm, with its sign.
int32_t GetCurPosVal(int axis);
// Number of positions of an axis (768 for axis 16 and bad axes), at most 768.
int32_t GetAxisPntCount(int axis);

// PIO signals of an old-protocol axis from its last status reply.
int IsPioStartOnAscii(int axis);
int IsPioStpOnAscii(int axis);
int IsPioPosEndOnAscii(int axis);
int IsPioOut5OnAscii(int axis);
int IsPioHomeOnAscii(int axis);
int IsPioJogOnAscii(int axis);
// PIO signals of a register axis from DIPM/DOPM by the I/O pattern IOPN.
int IsPioStartOnModbus(int axis);
int IsPioStpOnModbus(int axis);
int IsPioHomeOnModbus(int axis);
int IsPioJogOnModbus(int axis);

// Derives the editor values of an old-protocol axis from its raw
// parameters (direction sign, lead, encoder pulses, maximum speed, the
// parameter-list values and the initialisation values).
void DeriveAsciiParaVals(int axis);

}  // namespace tavi
