#pragma once
// The simple two-end screen's position files: records 0 and 1 and the
// transfer history 256..263 under the eight controller keys.
#include <QDateTime>
#include <QString>

#include <cstdint>

#include "position/qv/QvRules.h"

namespace tavi {

// The model row a path's extension names: the first row whose position
// extension matches (*backup false), else whose backup extension matches
// (*backup true); -1 when none.
int QvModelOfPath(const QString& path, bool* backup);

// Reads a position file or the positions of a register dump (a backup
// file: its records and the eight keys from its parameter data set) into the screen: working table, controller keys,
// the screen copies from the current history, limits; the screen counts as
// unchanged. 0, or 269 (no model for the extension, any format fault) or
// the reader's open code. The screen is untouched on failure.
int ReadQvFile(CQvScreen& s, const QString& path);

// The text and the file of the working table `work`: ";POSITION=2",
// ";LENDEC_POS=", the eight keys, then records 0, 1, 256..263.
QString FormatQvFile(const CQvScreen& s, const std::vector<SPntDat>& work, int axis, uint32_t ctlId,
                     const QDateTime& when);
// Saves the screen: the extension must name a model (else 1206, nothing
// written). A modified screen of a file is saved with its history rolled
// (the edits become the current history); the roll is kept only once the
// file was written. 0, 1206, 268 or 259.
int SaveQvFile(CQvScreen& s, const QString& path, int axis, uint32_t ctlId, const QDateTime& when);

// Prints records 0 and 1 of the working table (the last transferred or
// loaded values, not unsent edits) after the print settings dialog: as
// many records as up to the last one with a speed. 0 printed, -1 nothing
// (cancelled, or no record with a speed).
class IPntReport;
int PrintQvTable(const CQvScreen& s, IPntReport& report, int axis, int model, const QString& title);

}  // namespace tavi
