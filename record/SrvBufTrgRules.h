#pragma once
// The rules of the servo monitor's trigger settings, without widgets: which
// trigger kinds, conditions and registers a window offers, the checks of the
// compare value and mask as they are typed in decimal or hexadecimal, the
// sampling cycle limit, the pre-trigger time in seconds and in records, and
// the texts the window shows (buffer time, trigger time, peak values).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tavi {

// Trigger kinds as the controller takes them.
enum TrgKind : uint16_t {
  kTrgPioIn = 1,     // PIO input function (bit)
  kTrgPioOut = 2,    // PIO output function (bit)
  kTrgWord = 3,      // word register (unsigned)
  kTrgDword = 4,     // double-word register (signed)
  kTrgTime = 5,      // controller clock
};

// One entry of a list: the message of its text and the value it stands for.
struct STrgChoice {
  int MsgNo;
  uint16_t Value;
};

// The kind list: PIO input and output always; word and double word in
// maker mode or offline; the time kind with SUP2 bit 2 or offline.
std::vector<STrgChoice> TrgKindList(bool makerMode, bool offline, bool timeSup);
// The condition list of a kind: rising and falling edge for the PIO kinds;
// over, under, equal and then OR and AND (without mask conditions) or the
// six mask conditions 8-13 for the register kinds; empty for the time kind.
std::vector<STrgChoice> TrgCondList(uint16_t kind, bool maskSup);
// Position of a condition in TrgCondList, or -1.
int TrgCondPos(uint16_t kind, bool maskSup, uint16_t cond);
// Conditions 8..13 carry a mask.
inline bool TrgCondHasMask(uint16_t cond) { return cond >= 8 && cond <= 13; }

// The registers a trigger of the word (kind 3) or double-word (kind 4)
// kind may watch: id and mnemonic, the id being the table index.
struct STrgReg {
  uint16_t Id;
  const char16_t* Mnem;
};
constexpr int kQntTrgRegWord = 21;
constexpr int kQntTrgRegDword = 33;
extern const STrgReg MonitTrgrRegWordTbl[kQntTrgRegWord];
extern const STrgReg MonitTrgrRegDwordTbl[kQntTrgRegDword];
// Mnemonic of a register id of the kind; empty outside the table.
QString TrgRegMnem(uint16_t kind, uint16_t id);
// How a register is offered for a channel catalog row (0..33): 0 not, 1
// offered, 2 only in maker mode or offline. 0 outside the tables.
int TrgRegAvail(int catalogRow, uint16_t kind, uint16_t id);
// The ids the data list shows, in table order.
std::vector<uint16_t> TrgRegList(int catalogRow, uint16_t kind, bool makerOrOffline);

// ---- Compare value and mask ----------------------------------------------------------
// Longest text of the data and mask edits.
int TrgValueMaxLen(uint16_t kind, bool hex);
// True when the text is a value of the kind as typed in its radix: hex at
// most 4 digits (8 for double words); decimal exactly as "%ld" writes it
// (no leading zeros, "+" or blanks); a word 0..65535, a double word any
// 32-bit value. An empty text fails.
bool ChkTrgrValue(const QString& text, bool hex, uint16_t kind);
// The value of a text ChkTrgrValue accepts; false for any other.
bool ParseTrgrValue(const QString& text, bool hex, uint16_t kind, int32_t* value);
// The text of a value in a radix: hexadecimal upper case of the 32 bits;
// decimal unsigned for a word, signed for a double word.
QString TrgValueText(int32_t value, bool hex, uint16_t kind);
// The edit's text after a switch of its radix (an empty or unreadable
// text stays as it is).
QString TrgSwitchRadix(const QString& text, bool toHex, uint16_t kind);

// A key or paste in the data or mask edit, on text with the selection
// [selStart, selStart + selLen) and the caret at selStart + selLen when
// nothing is selected. key: the character typed, or u'\b' for Backspace,
// or 0x7F for Delete; paste: the clipboard text for Ctrl+V (key 0).
// True when the edit may take it.
bool TrgValueKeyOk(const QString& text, int selStart, int selLen, QChar key, const QString& paste, bool hex,
                   uint16_t kind);

// The text after an edit: the selection (or, without one, the character
// before the caret for Backspace and after it for Delete) replaced by ins.
QString EditCandidate(const QString& text, int selStart, int selLen, QChar key, const QString& ins);

// ---- Cycle and pre-trigger time --------------------------------------------------------------
// Largest sampling cycle in ms for a parameter-definition set: 1,000 for
// sets 40 and 49, 60,000 for set 68, else the maximum of definition 112 of
// the set when the definitions are registered (60,000 without them).
uint16_t SrvBufCycleMax(int paraSet);
// A cycle text the edit may hold: an integer 1..cycleMax.
bool CycleTextOk(const QString& text, uint16_t cycleMax);
// Records kept before the trigger for t seconds at cycle ms, capped at the
// buffer: ceil(t * 1000 / cycle - 1e-8), 0 for t <= 0 or cycle 0.
uint16_t PreTrgRecords(double seconds, int cycle, int maxRecords);
// The pre-trigger time of n records at cycle ms, in seconds with 3 decimals.
QString PreTrgText(int cycle, int records);
// A pre-trigger text the edit may hold: a number whose records at the
// cycle in cycleText fit the buffer.
bool PreTrgTextOk(const QString& text, const QString& cycleText, int maxRecords);

// ---- Texts --------------------------------------------------------------------------------------
// The whole-buffer time "-> (0h 01m 00s 000ms)".
QString FormatMntrTime(uint32_t ms);
// A clock count as "yy/mm/dd hh:mm:ss", or the empty form "--/--/-- --:--:--"
// for a count without a date (and for 0 where zeroIsEmpty: a time never
// stored).
QString TrgTimeText(uint32_t count, bool zeroIsEmpty = true);
QString TrgTimeEmptyText();
// A peak value: 3 decimals with 3 position decimals, else 2.
QString PeakText(double value, int decimals);

// ---- PIO kinds ---------------------------------------------------------------------------------
// The signal list of a PIO trigger kind: every function of the table in
// code order (maker mode or offline), else the functions assigned to the
// ports of that direction in port order (unassigned ports skipped).
struct STrgSignal {
  QString Mnem;
  uint16_t Code;
};
std::vector<STrgSignal> TrgSignalList(uint16_t kind, bool makerOrOffline, const int16_t portFnc[16]);

}  // namespace tavi
