#pragma once
// The entry rules of the small input dialogs, free of widgets: key filters
// of the input dialog's text mode, the IPv4 octet fields, the byte limit of
// fixed-size controller texts, and the bit grid's value.
#include <QString>

#include <array>
#include <cstdint>

namespace tavi {

// ---- Input dialog, text mode -------------------------------------------

// Input kinds of the text mode; any other value takes free text.
enum InptDlgKind : int {
  kInptDlgSigned = 0,    // signed decimal
  kInptDlgUnsigned = 1,  // unsigned decimal
  kInptDlgHex = 2,       // hexadecimal
};

// Filters one typed character of the text mode. The locale's decimal
// separator is first turned into '.'. Returns the character to insert, or
// a null QChar when the kind refuses it. Enter and Backspace always pass.
QChar FilterInptDlgKey(int kind, QChar key, QChar decimalPoint);

// ---- Input dialog, IPv4 mode -------------------------------------------

// Splits a dotted address into its four parts. Each of the first three
// parts must be 1 to 3 characters long and end at a dot; the fourth takes
// the rest, up to a further dot when one follows 1 to 3 characters. Returns
// false (octets untouched) when the text does not split this way.
bool SplitIPv4(const QString& address, std::array<QString, 4>* octets);

// What an octet field holds once the user leaves it: leading zeros removed
// while more than one character remains, and "0" for an empty field.
QString NormaliseOctet(const QString& text);

// Result of a digit typed into an octet field.
struct OctetEdit {
  bool accepted = false;  // false: the digit is discarded, the field unchanged
  QString text;           // the field's new text
  int caret = 0;          // caret after the digit
  bool moveNext = false;  // the value leaves no room for another digit
};

// A digit typed into an octet field holding text, with the caret at caret
// and selLength characters selected from selStart (selLength 0: none).
// With the caret at the end a lone "0" is replaced; a digit inserted or
// typed over a selection may not make a leading zero; values above 255
// are refused; from 26 on the focus moves on after the digit.
OctetEdit OctetDigit(const QString& text, int caret, int selStart, int selLength, QChar digit);

// ---- Byte limit of fixed-size controller texts -------------------------

// The limit of a press-program comment, in bytes of the file code page.
constexpr int kLmtStrLenBytes = 64;

// Bytes the text takes in the file code page (a double-byte character 2).
int32_t AnsiByteLen(QStringView text);

// Result of a paste that must keep the text within a byte limit.
struct LmtPaste {
  bool cut = false;  // the clipboard text had to be shortened
  QString text;      // the text after the paste
  int caret = 0;     // caret after the inserted part
};

// The text a paste of clip gives (the selection replaced by clip). When it
// exceeds limit bytes, whole characters are dropped from the end of clip
// until it fits.
LmtPaste FitPasteToLimit(const QString& text, int selStart, int selLength, const QString& clip,
                         int limit);

// Result of cutting a changed text back to the limit.
struct LmtTrim {
  QString text;
  int caret = 0;
};

// While the text exceeds limit bytes, the character before the caret is
// removed (the one at the end when the caret stands at the start).
LmtTrim TrimBeforeCaret(const QString& text, int caret, int limit);

// Drops whole characters from the end until the text fits limit bytes.
QString TrimEndToLimit(QString text, int limit);

// ---- Bit grid ----------------------------------------------------------

// The value of a row of bit cells, most significant bit first; a cell that
// does not read as a number counts 0, any other number as 1.
uint32_t BitCellsToValue(const QStringList& cells);

// "=" and the value as 2 x byteCnt upper-case hexadecimal digits.
QString BitEcho(uint32_t value, int byteCnt);

}  // namespace tavi
