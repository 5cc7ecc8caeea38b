#pragma once
// The parameter file of the old-protocol controllers (model rows 0..4):
// the raw system parameters as text, CP932 with CR LF.
//
//   ;---<model name>用ﾊﾟﾗﾒｰﾀ---
//   ;DATE=2024/05/06
//   ;TIME=07:08:09
//   ;PC0C000000          file-format version, no "=" after the key
//   ;AXIS=03             only when written from a connected axis
//   00:0000012C          one line per raw parameter, "%02x:%08X"
//   ...
//
// The reader also takes the parameters ("COMMON DATA" section) of an
// old-protocol backup file. It fills a set of its own and hands it over
// only when the whole file was read.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>

#include "data/AxisData.h"

namespace tavi {

constexpr int kLastOldParaModel = 4;  // model rows 0..4 speak the old protocol

// The largest parameter or backup file read: a parameter file is a few
// kilobytes, an old-protocol backup with all its positions well under this.
constexpr qint64 kOldParaFileMax = 1ll << 20;

struct SOldParaFile {
  int Model = -1;      // model row 0..4
  bool Backup = false; // read from a backup file
  bool Cut = false;    // ended before every raw parameter of the model was named
  int32_t Raw[kQntRawPara] = {};
};

// Raw parameters of a model row (32 on row 0, 48 on rows 1..4), 0 for
// rows without an old-protocol parameter file.
int OldParaCount(int model);

// The model row an extension names (either case): a parameter-file
// extension of rows 0..53 first, then a backup-file extension (*backup
// set). -1 when none matches.
int FindOldParaModelByExt(const QString& path, bool* backup);

// The file text for a model, its raw parameters and the axis (-1: no
// ";AXIS=" line), with the time given.
QString FormatOldParaFile(int model, const int32_t raw[kQntRawPara], int axis, const QDateTime& when);
// Writes it whole or not at all: 0, 268 (cannot be created), 259 (write
// failed), 270 for a model row that has no such file.
int WriteOldParaFile(const QString& path, int model, const int32_t raw[kQntRawPara], int axis,
                     const QDateTime& when);

// Parses a text read by ReadFileTextAll into raw[] (parameters without a
// line keep their values): 0, or 269 for a line that does not parse.
// *named (when given): how many of the model's raw parameters a line named;
// fewer than OldParaCount is a file cut before its end.
int ParseOldParaText(QStringView text, int model, bool backup, int32_t raw[kQntRawPara], int* named = nullptr);
// Reads a file of rows 0..4: 0 with *out filled; 269 for an extension that
// names no such model, a bad line or a file beyond kOldParaFileMax; 267 when
// it cannot be opened or is not a regular file. *out is left alone on any
// failure.
int ReadOldParaFile(const QString& path, SOldParaFile* out);

}  // namespace tavi
