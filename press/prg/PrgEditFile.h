#pragma once
// The single program editor's press program files: one program of a file
// (and the links of all its programs), the programs of an axis's register
// image as a file's words, and a file written with one program put in its
// place and only as many programs as the file or axis holds.
#include <QDateTime>
#include <QString>

#include <cstdint>

#include "data/PrssPrg.h"
#include "press/prg/PrgLink.h"

namespace tavi {

// Program prg of a file: 0, or the reader's code (267, 269), or 270 when
// the file holds no such program. *count: the file's program count.
int ReadPrgOfFile(const QString& path, int prg, SPrssPrg* out, int32_t* count, bool* cut = nullptr);
// The link data of every program of a file (links[64]): 0 or the code.
int ReadPrgLinksOfFile(const QString& path, SPrgLinkDat* links, int32_t* count);
// The words of a file (8,192): 0 or the reader's code.
int ReadPrgFileWords(const QString& path, uint16_t* words, int32_t* count);
// The press program registers of an axis's register image, in order, as a
// file's words (at most 8,192); the number of programs they hold.
int AxisPrgFileWords(int axis, uint16_t* words);
// Puts rec into slot target of words and writes count programs (count ×
// 128 lines) with the header of axis (-1 none): 0, 268 or 259; -1 when
// target is not one of the count programs.
int SavePrgFileWords(const QString& path, uint16_t* words, int count, const SPrssPrg& rec, int target, int axis,
                     uint32_t ctlId, const QDateTime* when = nullptr);

}  // namespace tavi
