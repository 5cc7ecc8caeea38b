#pragma once
// The five header lines that open every controller data file this program
// writes (register dumps, position, parameter and press-program files), the
// rules by which the readers cut a file into lines and take hexadecimal key
// values, and the filter strings of the open and save dialogs.
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <cstdint>

#include "common/ErrCodes.h"

namespace tavi {

// File-format version written into ";PC=": the bytes 12, 0, 0, 0.
constexpr uint32_t kDatFileVer = 0x0C000000;

// Longest line of a data file, its line end included.
constexpr int kDatLineMax = 256;

// Message numbers of the header and key texts (used exactly as stored).
enum DatKeyMsg : int {
  kKeyDate = 355,       // ";DATE="
  kKeyTime = 356,       // ";TIME="
  kKeyAxis = 357,       // ";AXIS="
  kKeyPosition = 358,   // ";POSITION="
  kKeyCtl = 511,        // ";CTL="
  kKeyPc = 512,         // ";PC="
  kKeyEdit = 862,       // ";EDIT="
  kKeyPattern = 935,    // ";PATTERN="
  kKeyPrg1 = 1198,      // ";PRG1="
  kKeyPrg2 = 1199,      // ";PRG2="
  kKeyStp = 1200,       // ";STP="
  kKeyRpt = 1201,       // ";RPT="
  kKeyLenDecPos = 1224, // ";LENDEC_POS="
};

// Text of a key (a message of the table).
const QString& DatKey(int msgNo);

// The header text: five lines, each ended by CR LF. The axis is printed
// "%02X" of its 32-bit pattern (-1 gives FFFFFFFF).
QString MakeHeaderFileDat(int axis, uint32_t ctlId, const QDateTime& when);
// Writes the header with the current local time. 0, or -1 when writing failed.
int WrtHeaderFileDat(int axis, uint32_t ctlId, QIODevice& stream);

// "%08X" of a 32-bit value (two's complement for negatives), as key lines
// and the header write it.
QString Hex8(uint32_t v);
// A key line: the key text followed by "%08X" and CR LF.
QString KeyLineHex8(int msgNo, uint32_t v);

// Cuts the next line out of a text read by ReadFileTextAll (ending with the
// 0x1A marker) starting at *pos. Returns 1 and the line (CR before LF
// dropped), 0 when the text is used up, -1 when no line end comes within
// 256 characters. A 0x1A character ends the text.
int NextDatLine(QStringView text, qsizetype* pos, QString* line);

// Calls fn(line) for every non-empty line of a text read by
// ReadFileTextAll and returns the first non-zero result of fn; 269 (file
// read error) at a line without end within 256 characters; 0 at the end.
template <class Fn>
int ForEachDatLine(QStringView text, Fn&& fn) {
  qsizetype pos = 0;
  QString line;
  for (;;) {
    const int r = NextDatLine(text, &pos, &line);
    if (r == 0) return 0;
    if (r < 0) return kErrFileRead;
    if (line.isEmpty()) continue;
    if (const int rc = fn(line)) return rc;
  }
}

// A register line: the address in characters 1-4 and the value in
// characters 6-9, both hexadecimal (character 5 is not looked at, nor
// anything after the ninth). 0, or -1 for a short line or a bad digit.
int ParseRegLine(const QString& line, int32_t* addr, int32_t* value);

// The rest of a line after its first `from` characters read as hexadecimal
// digits of either case; 0 with the value (an empty rest gives 0), -1 when
// a character is not a hexadecimal digit. More than eight digits keep the
// low 32 bits.
int HexRest(const QString& line, qsizetype from, int32_t* value);
// Exactly n characters from `from` as hexadecimal; -1 when the line is
// shorter or a character is not a digit.
int HexAt(const QString& line, qsizetype from, int n, int32_t* value);

// The position decimals a ";LENDEC_POS=" value gives: position lengths are
// kept and shown with 2 or 3 decimals, so a value outside that range (files
// of other installations, an empty value read as 0) is taken as the
// nearest of them. The decimals only scale the numbers, so a text such as
// "12.5" still means 12.5 mm; with 3 decimals for a file that said more,
// digits past the third are rounded.
int32_t PosDecimalsOf(int32_t lenDecPos);

// Filter strings of the open and save dialogs: "description|masks|" entries.
// *index (1-based) is set to the entry of the model row when it is listed.
void MakeFilterPntFile(int modelIdx, bool allModels, QString* filter, int* index);
void MakeFilterParaFile(int modelIdx, bool allModels, QString* filter, int* index);
void MakeFilterBkupFile(int modelIdx, bool allModels, QString* filter, int* index);
void MakeFilterPrgFile(QString* filter, int* index);
// kind 0 all related files, 1 position, 2 parameter, 3 backup files;
// any other kind gives an empty filter.
void MakeFilterAllModel(int kind, QString* filter);
// The "all files of the kind" entry followed by one entry per model, for
// kind 1 position, 2 parameter or 3 backup files.
QString MakeFilterKindAllModels(int kind);

// True when the name's extension (from its last ".") is one of the second
// parameter-file extensions ".$$prx12", ".$$prx32", ".$$prx38" (case matters).
bool IsExtParaPrss(const QString& fileName);

// Extension of the press-program files.
inline QString ExtPrgFile() { return QStringLiteral(".prg"); }

// What a window shows while its data came from a file that ended before
// what its header or format announces (the missing values read as 0), and
// the question before such data is written to a controller.
QString DataFileCutText();
QString DataFileCutAskText();
// The same where only what the file holds is written (the items of a
// parameter file): what the file lacks keeps the controller's values.
QString DataFileCutItemsText();
QString DataFileCutItemsAskText();

}  // namespace tavi
