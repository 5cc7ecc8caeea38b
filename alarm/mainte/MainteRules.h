#pragma once
// The maintenance information of a register controller (region 17) and its
// manufacturing serial numbers (region 5), free of widgets: the rows the
// maintenance window shows, how each value is written as text, what the
// edits accept key by key, the value a row sends, and how a serial number
// is packed into the controller's registers.
#include <QString>

#include <array>
#include <cstdint>

namespace tavi {

// How a row shows and takes its value.
enum MainteKind : int {
  kMkU32 = 0,    // unsigned 32-bit
  kMkS32 = 1,    // signed 32-bit
  kMkHiU = 2,    // bits 31..16, unsigned
  kMkLoU = 3,    // bits 15..0, unsigned
  kMkHiS = 4,    // bits 31..16, signed
  kMkLoS = 5,    // bits 15..0, signed
  kMkSpan = 6,   // a time span in s (days, hours, minutes)
  kMkStamp = 7,  // a controller clock count
  kMkFlags = 8,  // 32 flag bits, hexadecimal
};

// What a row lets the user change.
enum class MainteEntry : uint8_t { Display, Edit, DayHm, Date };

constexpr int kMaintePages = 6;
constexpr int kMainteRowsPerPage = 8;
constexpr int kMainteCurrentRows = 3;
constexpr int kMainteItemTimn = 17;  // the controller's clock; no row of its own
constexpr int kMainteCmdFirst = 32;  // controller command 32 + item writes the item

struct SMainteRowDef {
  int Page;          // 0 the current values, 1..6 the pages
  int Row;           // row within the block
  int Item;          // item of region 17
  const char* Mnem;  // mnemonic, also in the controls' names
  int Caption;       // message number
  int CaptionAlt;    // ODOM in metres, FMAX/TFMX of model 0xAE32; 0 none
  int Kind;          // MainteKind
  int Dec;           // decimals
  MainteEntry Entry;
};

// The 3 current-value rows followed by the page rows, page by page.
extern const SMainteRowDef kMainteRows[];
extern const int kMainteRowCount;

// The three thresholds the controller keeps among its parameters.
struct SMainteTarget {
  int Area;
  int Item;
  const char* Mnem;
  int32_t Max;
  int32_t Min;
  uint8_t IntDigits;
  uint8_t Dec;
};
constexpr int kMainteTargets = 3;
extern const SMainteTarget MainteTargetTbl[kMainteTargets];
constexpr int kTargetTmct = 0, kTargetOdot = 1, kTargetOlwl = 2;

// The value text of a row (kind, decimals). currentRow: the span shows
// the days only.
QString FormatMainteValue(uint32_t value, int kind, int dec, bool currentRow);

// 0 when the text is in the range of the kind, -1 otherwise.
int ChkMainteInput(const QString& text, int kind, int dec);

// What one edit is, for the key filter.
struct SMainteEdit {
  int Kind = kMkU32;
  int Dec = 0;
  int IntDigits = 0;   // a threshold edit: its integer digits; 0 not a threshold
  bool KmOdom = false; // the odometer edit while the unit is kilometres
  bool KmLimit = false;// the odometer or its threshold while in kilometres
};

// The text of an edit and its selection (or caret when selLen is 0).
struct SEditText {
  QString Text;
  int SelStart = 0;
  int SelLen = 0;
};

// The key filter: true when the typed or pasted text may go in. A key equal
// to the decimal separator counts as '.' (the caller gives the separator).
bool MainteInsertAccepted(const SMainteEdit& e, const SEditText& t, const QString& insert, QChar decimalPoint);
// The text the insertion gives (the separator taken as '.').
QString MainteTextAfterInsert(const SEditText& t, const QString& insert, QChar decimalPoint);

// The deletion rule (Backspace or Delete): true when the deletion may run.
bool MainteDeleteAccepted(const SMainteEdit& e, const SEditText& t, bool backspace);

// A span's days reaching 49,710 pull the hour and minute combos back so that
// the span still fits into 32 bits.
constexpr int kSpanDaysMax = 49710;
void ClampSpanCombos(int days, int* hour, int* minute);
uint32_t SpanValue(int days, int hour, int minute);

// The value a row sends, from the edit's text and the item's current value.
// false when the text cannot be read.
bool MainteValueOfText(const QString& text, int kind, int dec, uint32_t current, uint32_t* value);

// Serial numbers: 16 characters in four 32-bit items, the first character
// the most significant byte of the first item.
constexpr int kSerialChars = 16;
std::array<uint32_t, 4> PackSerial(const QString& text);
// The text shown: bytes outside 32..122 as blanks, blanks trimmed.
QString UnpackSerial(const std::array<uint32_t, 4>& items);
// Removes characters outside ' '..'z'; *caret moves back by those removed
// before it.
QString FilterSerialText(const QString& text, int* caret);

}  // namespace tavi
