#pragma once
// The alarm list of one controller without the window: the grid of the
// history as the window shows it (old-protocol layout of the ten history
// words, register controllers' records of the alarm-history region, with
// the QV family's two category columns), the code filter offered from the
// settings, and the CSV file.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "data/AxisData.h"

namespace tavi {

enum class AlmLayout { Ascii, Modbus, ModbusQv };

// One record of the alarm-history region: address word (high 16 bits the
// detail code, low 16 bits the address), code and time.
struct SAlmRecord {
  uint32_t Ala = 0;
  uint32_t Alc = 0;
  uint32_t Alt = 0;
};

// The grid, header row first; every row has the layout's column count and
// column 0 holds the row label.
using AlmGrid = std::vector<QStringList>;

int AlmColCount(AlmLayout layout);
// Columns of the code and of the detail code.
int AlmCodeCol(AlmLayout layout);
int AlmDetailCol(AlmLayout layout);  // -1 in the old-protocol layout

// Grid of the old-protocol history: rows 1..9 for words 0..8.
AlmGrid AlmGridAscii(const int32_t hist[kQntAlmHist]);

// Grid of the records, newest first. clock: the times count seconds since
// 2000 (else milliseconds). filter: a code to show alone (0 all), applied
// only when filtering is on.
AlmGrid AlmGridModbus(const std::vector<SAlmRecord>& recs, AlmLayout layout, bool clock, int filter);

// The record time as the grid shows it.
QString AlmTimeText(uint32_t alt, bool clock);

// The records of an axis's alarm-history region as its register image holds
// them; the item length (directory word 7) decides 16 or 32 bits (other
// lengths read as 0). Empty when the controller has no such region.
std::vector<SAlmRecord> ReadAlmRecords(int axis);
// Record count of the region (0: the controller has none).
int AlmRecordCount(int axis);
// The time of the axis's records is a clock (SUP2 bit 2).
bool AlmTimeIsClock(int axis);
AlmLayout AlmLayoutOf(int axis, bool modbus);

// The filter list: first the "show all" item, then each of the twelve codes
// that is not 0, at most 0xFFF and has a title in the alarm table.
struct SAlmFilterItem {
  QString Text;
  int Code = 0;
};
std::vector<SAlmFilterItem> AlmFilterItems(const uint32_t codes[12]);
// The code an item stands for: 0 for item 0, else the item's first three
// characters read as hexadecimal (0 when they do not read).
int AlmFilterCode(int index, const QString& text);

// A detail-code cell of a press-program alarm (code 094) as the program
// alarm box takes it: false when the text is not a number other than 0.
bool PrgAlarmOfDetail(const QString& detail, int* code, int* program);

// What the CSV file holds beside the grid.
struct SAlmCsvSource {
  QDateTime When;
  QString ModelName;
  int ModelIdx = 0;
  uint32_t CntlrId = 0;
  int32_t MfgInfo[kQntMfgInfo] = {};
  AlmLayout Layout = AlmLayout::Modbus;
  AlmGrid Grid;
  int32_t FailAddr = 0;  // old protocol: history word 9
};
// The whole text (CR LF line ends).
QString AlmListCsvText(const SAlmCsvSource& src);
// Appends one CSV cell and its comma: a cell holding a comma or a double
// quote goes in double quotes, its quotes doubled.
void AppendAlmCsvCell(QString* line, const QString& cell);
// Writes the file whole or not at all: 0, kErrFileOpenWrite when it cannot
// be created, kErrFileWrite when writing fails.
int SaveAlarmListCsv(const QString& path, const SAlmCsvSource& src);

}  // namespace tavi
