#pragma once
// The alarm and error table: every alarm and error the program shows is
// one integer code, and these tables turn a code into its texts.
//
// ErrDefTbl covers the Modbus exception replies (1-3), the controllers'
// messages, warnings and alarms (0x011-0x0FD, 0xFFF power-on entry of the
// alarm history), the PC-side errors (0x103-0x128), the PIO events of a
// PC-driven motion (0x20C-0x212) and the communication errors (0x300-0x328).
// PrgErrDefTbl holds the press-program alarms, ErrCtgryTbl the nine alarm
// categories that QV-family controllers attach to their alarms.
//
// Text indexes count in the alarm slice of the message table: index i is
// MsgTextErr(i), i.e. message kMsgSliceErr + i.
#include <QString>

#include <cstdint>

namespace tavi {

struct SErrDef {
  int16_t Code;    // 0 ends the table
  int16_t Title;   // title text index; 0 or less: no title
  int16_t DtlTop;  // first detail line
  int16_t DtlCnt;  // detail lines, consecutive from DtlTop
  int16_t Ctgry;   // category 0..8 into ErrCtgryTbl (8: none of the eight)
};

struct SErrCtgry {
  int16_t NameShort;
  int16_t NameLong;
};

constexpr int kQntErrDef = 222;     // 221 records and the terminator
constexpr int kQntPrgErrDef = 67;   // 66 records and the terminator
constexpr int kQntErrCtgry = 9;
constexpr int kErrCtgryOther = 8;

extern const SErrDef ErrDefTbl[kQntErrDef];
extern const SErrDef PrgErrDefTbl[kQntPrgErrDef];
extern const SErrCtgry ErrCtgryTbl[kQntErrCtgry];

// Codes the alarm evaluation raises itself.
enum AlarmEventCode : int {
  kAlmPioStart = 0x20C,     // "ｽﾀｰﾄ信号ON"
  kAlmPioStp = 0x20D,       // "STP信号OFF"
  kAlmSoftLimit = 0x20E,    // "ｿﾌﾄﾘﾐｯﾄｵｰﾊﾞｰ"
  kAlmPioHome = 0x211,      // "HOME信号ON"
  kAlmPioJog = 0x212,       // "JOG信号ON"
  kAlmNotTeachMode = 0x125, // "非MANUﾃｨｰﾁﾓｰﾄﾞ時軸操作禁止"
  kAlmPrssPrg = 0x094,      // press-program alarm detected (ALMP tells which)
};

// Index of the record with that code, -1 for code 0 or when absent.
int FindErrDef(int code);
int FindProgramAlarmRecord(int code);

// Category of a code as the QV family shows it: -1 for codes <= 0 and for
// table codes 0x001-0x03F and 0x100-0x4FF; 8 for a code not in the table;
// otherwise the record's category.
int GetErrCtgry(int code);

// On a connected QV-family axis, puts "short:long" of the code's category
// and a line break before the text. Nothing for any other axis or a code
// without a category.
void PrefixAlarmCategory(int axis, int code, QString& text);

// ---- The two alarm boxes, without the window ----------------------------------

// Text of the alarm box for a code, an axis (-1 none) and a position
// (-1 none); for codes 0x080-0x0FF with an axis it ends in the reset
// question.
QString ComposeTextMsgErr(int code, int axis, int position);
// Message-box flags of that box.
unsigned MsgErrBoxFlags(int code, int axis);
// True when the box for this code and axis asks whether to reset the alarm.
bool MsgErrOffersReset(int code, int axis);

// Text of the press-program alarm box (code of PrgErrDefTbl, axis or -1,
// program or -1).
QString ComposeTextMsgErrPrg(int code, int axis, int program);

}  // namespace tavi
