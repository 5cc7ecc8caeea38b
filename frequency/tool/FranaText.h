#pragma once
// The frequency tool's own text table: four blocks of 121 texts
// (Japanese, English, Chinese, German), built once from franatext.txt. The
// tool always shows the first block; text n is entry n of it.
#include <QString>

namespace tavi {

inline constexpr int kQntTextFrana = 121;  // texts of a block
inline constexpr int kQntBlkFrana = 4;     // blocks

// Text n of the first block; empty outside 0..120 or for an unlisted n.
QString TextFrana(int n);
// Text n of block blk (0 Japanese, 1 English; 2 and 3 show the English).
QString TextFranaBlk(int blk, int n);
// The English text of n is the program's own wording, not a quoted one.
bool TextFranaIsOwn(int n);

}  // namespace tavi
