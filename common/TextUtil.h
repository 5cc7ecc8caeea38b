#pragma once
// Text widths in half-width columns and the text-file helpers: files are
// text in the file code page (CP932 by default) with CR LF line ends; in
// memory texts are UTF-16.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

#include "common/ErrCodes.h"
#include "platform/CodePage.h"
#include "platform/FileIo.h"

namespace tavi {

// The marker that ends a text read by ReadFileTextAll.
constexpr char16_t kTextEnd = 0x1A;

// The largest text file read at all, for a reader without a cap of its own.
constexpr qint64 kTextFileMax = 64ll << 20;

// limit 0: *result = width of the text in half-width columns. limit > 0:
// *result = number of code units up to and including the character at
// which the running width first reaches the limit (the text's length when
// it stays below). A character is as wide as its form in the file code page
// has bytes; a surrogate pair counts 2. Negative limit: -1 and result 0.
int GetWidthTextHalf(QStringView text, int32_t limit, int32_t* result);

// Width of a text in half-width columns (limit 0 of GetWidthTextHalf).
int32_t WidthTextHalf(QStringView text);

// Writes the text (all of it for n < 0, else its first n bytes) converted
// to the file code page. Returns the bytes written, -1 on a stream error.
qint64 WrtTextAnsi(QIODevice& stream, const QString& text, qint64 n = -1);

// Reads up to n bytes and converts them; the conversion ends at the first
// NUL byte. Returns the bytes read, or -1.
qint64 ReadTextAnsi(QIODevice& stream, QString* text, qint64 n);

// Reads a whole text file. *text receives its characters followed by the
// end marker 0x1A; *count the number of characters. Returns 0, 267 when the
// file cannot be opened, is not a regular file (a FIFO, a device, a folder:
// it is opened without waiting and never read) or another program holds it
// locked (ReadRegularFile reads it), 269 when it is empty, larger than maxBytes (refused before it is
// read; each format passes its own cap) or cannot be read. When the file
// holds bytes the code page does not know, they read as U+FFFD and *bad
// (when given) tells where.
int ReadFileTextAll(const QString& path, QString* text, int32_t* count,
                    CodePageError* bad = nullptr, qint64 maxBytes = kTextFileMax);

// Whether the last line of a text as ReadFileTextAll gives it has its line
// end (LF, CR LF): a file cut inside its last line has not. End markers
// 0x1A after the last line are not part of it.
bool TextLastLineEnded(QStringView text);

// Copies one line starting at text[0] into *line (CR before LF removed).
// Returns the index after the line end (LF or the 0x1A marker), or -1 when
// neither comes within limit characters (*line then holds limit characters).
int GetLineText(QStringView text, QString* line, int limit);

// As GetLineText, but a line ends only at CR LF; a lone LF is an ordinary
// character, and the 0x1A marker is not looked for.
int GetLineTextCrLf(QStringView text, QString* line, int limit);

// CSV fields of the position files.
void AppendCsvField(QString* line, const QString& field);
void AppendCsvFieldEnd(QString* line, const QString& field);
// Reads one field from text; returns the characters consumed.
int GetCsvField(QStringView text, QString* field);

// Replaces trailing blanks by NUL; returns the index after the last
// non-blank byte.
int TrimRightSpaceA(char* buf, int length);

// Writes a whole text file in the file code page, replacing any file of
// that name only once the new one is complete (a half-written file never
// takes the place of a good one). The text goes first to a temporary file
// "<name>~tavi.XXXXXX" beside it; temporary files of that naming that a
// killed run left in the folder (no writer holds them, untouched for a
// minute) are removed on the way. An existing file keeps its permissions;
// a symbolic link keeps pointing at the file it names. Returns 0, 268 when
// the file cannot be created (or the name is taken by a FIFO, a device or a
// folder), 259 when writing fails. Characters the code page cannot hold
// are reported through *bad and written as '?'. A new file is created as
// mode says (the settings and history files are the owner's only); the
// writing itself is WriteFileReplacing's.
int WriteFileTextAll(const QString& path, const QString& text, CodePageError* bad = nullptr,
                     NewFileMode mode = NewFileMode::kDefault);

// Whether a file name is one of WriteFileTextAll's temporary files.
bool IsTextTempFileName(const QString& name);

}  // namespace tavi
