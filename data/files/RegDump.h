#pragma once
// Register dumps: the backup text of a register controller. After the
// common header and a ";LENDEC_POS=" line, one "%04hX,%04hX" line (address,
// value) per register: the map header, the region directory, the item
// lists, the five information regions, the positions (or the press
// programs of a servo-press controller) and the maintenance items.
//
// A dump held in memory is 65,536 register values and 65,536 present flags
// (1 for every register a line named). Inside the values the dump carries
// its own register-map description laid out as in the controller.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "data/PrssPrg.h"
#include "data/RegMap.h"

namespace tavi {

constexpr int kQntDumpReg = 65536;

// The largest dump file read: a dump is written as at most seven blocks of
// 65,536 register lines of 11 bytes (5 MB); the cap leaves room for the
// longer lines of other tools.
constexpr qint64 kRegDumpFileMax = 16ll << 20;

// A run of registers written as one block of the dump.
struct SDumpSpan {
  uint32_t Start;
  uint32_t Len;
};

// What a dump is written from: the register image of an axis and the
// blocks its register map names after the directory and the item lists.
struct SDumpSource {
  const uint16_t* Img = nullptr;  // 65,536 registers
  int Axis = 0;
  uint32_t CntlrId = 0;
  int32_t LenDec = 2;
  std::vector<SDumpSpan> Spans;  // information regions, positions or programs, maintenance items
};

// Takes a consistent snapshot of an axis (under its lock): the image into
// *img and the blocks of its map into *src.
void MakeDumpSource(int axis, SDumpSource* src, std::vector<uint16_t>* img);

// The dump text of a source, header dated `when`.
QString FormatRegDump(const SDumpSource& src, const QDateTime& when);

// Writes the dump of an axis. 0; 268 when the file cannot be created; 259
// when writing fails. An existing file is replaced only by a complete one.
// `when` (default: now) dates the header.
int WriteRegDumpFile(int axis, const QString& path, const QDateTime* when = nullptr);

// Reads a dump into values and present flags (neither is cleared first:
// registers no line names keep what the caller put there). *lenDec, when
// given, receives the position decimals (2 without a ";LENDEC_POS=" line,
// else as PosDecimalsOf gives them). 0, 267 (cannot open), 269 (empty file,
// over-long or bad line, a ";LENDEC_POS=" value that is not hexadecimal, a
// last line without its line end: a file cut short).
int ReadRegDumpFileEx(const QString& path, uint16_t* values, uint8_t* present, uint32_t* ctlId,
                      int32_t* lenDec);
int ReadRegDumpFile(const QString& path, uint16_t* values, uint8_t* present, uint32_t* ctlId);
// The same on a text as ReadFileTextAll gives it (ending with 0x1A).
int ParseRegDumpText(QStringView text, uint16_t* values, uint8_t* present, uint32_t* ctlId,
                     int32_t* lenDec);

// How many registers a dump of the axis would hold (its map header,
// directory, item lists and blocks, as WriteRegDumpFile writes them) that
// the present flags lack: what a restore from a dump cut at a line end
// would leave as it is.
int32_t CountDumpRegsMissing(int axis, const uint8_t* present);

// Parts of a dump a reader or a restore takes besides the dump's map
// header, directory and item lists, each where the dump's own directory
// places it.
enum EDumpPart : unsigned {
  kDumpInfo = 1u << 0,    // the information regions 5 to 9, every record their entries announce
  kDumpPnt = 1u << 1,     // the position count MAXP and positions 0..MAXP-1
  kDumpPntAll = 1u << 2,  // every record of the position region (at most 768)
  kDumpPrg = 1u << 3,     // the press programs, at most prgLimit of them
};

// How many registers of the map header, directory, item lists and the parts
// the present flags lack. A dump cut at a line end lacks some; a whole one
// none.
int32_t CountDumpPartsMissing(const uint16_t* values, const uint8_t* present, unsigned parts,
                              int32_t prgLimit = kQntPrssPrgMax);

// The same for a parameter file: its map header, directory and item lists
// and the information regions.
int32_t CountFileRegsMissing(const uint16_t* values, const uint8_t* present);

// The same for what a restore of the dump into the axis takes: the
// information regions and the positions, or on a servo-press axis the
// press programs the axis has room for.
int32_t CountRestoreRegsMissing(int axis, const uint16_t* values, const uint8_t* present);

// How many of the first `want` records of a region of the dump the dump
// holds whole (every register of every item), from record 0 up to the
// first that lacks one; 0 when the region is absent or of unknown layout.
int32_t DumpRecordsWhole(int region, const uint16_t* values, const uint8_t* present, int32_t want);

// Whether the dump holds every register of its map header and directory.
bool DumpMapWhole(const uint16_t* values, const uint8_t* present);

// Stores one register line of a dump or parameter file into values and
// present flags. 0, or 269 for a bad line.
int StoreRegLine(const QString& line, uint16_t* values, uint8_t* present);

// Copies the first min(L, 8) words of the first directory entry of the
// dump whose region ID is that of the built-in region. 0, or -1 (entry
// left unchanged) when no entry has that ID.
int CopyDumpDirEntry(int region, const uint16_t* values, uint16_t entry[kQntAreaField]);
// The built-in variant of the region that one of the dump's entries with
// the region's ID names by its format high byte. 0, or -1 when the region
// is absent or has a layout this program does not know.
int FindDumpRegionDef(int region, const uint16_t* values, SRegMapArea* def);

}  // namespace tavi
