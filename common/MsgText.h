#pragma once
// The numbered texts of every caption, hint and message the program shows.
// Message n is entry n of one table, MsgTextTbl, of kMsgCount texts, built
// once from msgtext.txt; the table is cut into five slices, and records of
// other tables (alarms, parameter names, I/O signals) keep slice-relative
// indexes.
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <vector>

namespace tavi {

constexpr int kMsgCount = 2870;

// First message of each slice.
constexpr int kMsgSliceUi = 0;      // captions, menus, labels, notices, format strings
constexpr int kMsgSliceErr = 1677;  // alarm and error titles and detail lines
constexpr int kMsgSlicePara = 2146; // parameter names with units
constexpr int kMsgSliceSig = 2634;  // I/O signal names
constexpr int kMsgSliceHelp = 2862; // parameter help texts

// Message n of the table (0..2869), whichever slice it falls in; an empty
// text outside it.
QString MsgText(int n);

// Message n of the whole table (0..2869); an empty text outside it.
const QString& MsgTextAbs(int n);

// Entry i of a slice (i counted from the slice's first message); empty when
// i falls outside the slice.
QString MsgTextErr(int i);
QString MsgTextPara(int i);
QString MsgTextSig(int i);
QString MsgTextHelp(int i);

// True when message n was given no text of its own (it shows a placeholder
// so that the gap is visible on screen).
bool MsgTextIsPlaceholder(int n);

// A text of a table file with its escapes (\n LF, \r CR, \t TAB, \\ and
// any other character after a backslash: that character) resolved.
QString UnescapeMsgText(QStringView s);

// printf-style formatting of a message text: %d %ld %u %x %X %02d %03X %s
// %ls %f %.2f and the like, with the arguments as a list of variants
// (integers, doubles, strings). A conversion without an argument is kept as
// written; surplus arguments are ignored.
QString FormatMsg(const QString& format, std::initializer_list<QVariant> args);

// Reads a numbered text file (one entry a line: number, TAB, text with the
// escapes \n \r \t \\; '#' starts a comment) of count entries: text[n]
// is entry n, listed[n] says whether the file gave it.
void ParseNumberedTexts(const char* utf8, int count, std::vector<QString>* text, std::vector<bool>* listed);

}  // namespace tavi
