#pragma once
// Backup text of the old ASCII-protocol controllers: the raw parameters and
// the raw point memory of an axis in hexadecimal.
//
//   ;AXIS:%02X;DATE:yyyy/mm/dd;TIME:hh:mm:ss
//   ;PC0C000000
//   ;------------- COMMON DATA -----------
//   00:vvvvvvvv,vvvvvvvv,vvvvvvvv,vvvvvvvv      (four values a line)
//   ;------------ POINT %02X DATA ----------      (per point, 32 words)
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/AxisData.h"

namespace tavi {

// The largest backup text read: the parameters and 768 points of 32 words
// make under 300 kB.
constexpr qint64 kBkupAsciiFileMax = 1ll << 20;

// The backup text of raw parameters and point words, header dated `when`.
QString FormatBkupAscii(int axis, const QDateTime& when, const int32_t* rawPara, int qntRawPara,
                        const int32_t (*pntWords)[kQntPntRawWord], int qntPnt);

// Writes the backup text of an axis (its model row's raw parameter count,
// GetAxisPntCount points). 0, 268 or 259; a good file of that name is only
// replaced by a complete new one.
int WrtFileBkupAscii(int axis, const QString& path, const QDateTime* when = nullptr);

// Parses a backup text into raw parameters (indexes below qntRawPara, at
// most 48) and point words (768 x 32); values the text does not name are
// left as they are. *qntPnt = highest point number named + 1.
// 0, or 269 for an over-long line, a bad section or data line, or a point
// number outside 0..767, or a last line without its line end (a file cut
// short). *named (when given) flags each value a line named: raw parameter
// i at i, word w of point p at kQntRawPara + 32 p + w.
int ParseBkupAsciiText(QStringView text, int qntRawPara, int32_t* rawPara, int32_t (*pntWords)[kQntPntRawWord],
                       int32_t* qntPnt, std::vector<uint8_t>* named = nullptr);
constexpr size_t BkupAsciiNamedSize() { return size_t(kQntRawPara) + size_t(kQntPntMax) * kQntPntRawWord; }

// Reads a backup text into an axis record (in practice the offline slot
// 16) with the raw parameter count of the model row. Nothing is stored
// unless the whole file reads. 0, 267 or 269. *missing (when given)
// receives how many of the model's raw parameters and of the words of the
// first qntPntWanted points no line named (a file cut at a line end);
// qntPntWanted -1: of the points the file names.
int ReadFileBkupAscii(int axis, int modelIdx, const QString& path, int32_t* qntPnt, int32_t qntPntWanted = 0,
                      int32_t* missing = nullptr);

}  // namespace tavi
