#pragma once
// The press program table to and from a ".prg" file: always 64 program
// slots (programs past the table's count as zero words), CP932, CR LF.
#include <QDateTime>
#include <QString>

#include <cstdint>

#include "press/PrssPrgTbl.h"

namespace tavi {

// 0, 268 (cannot be created) or 259 (write failed). axis -1 for a table
// without an axis (written as FFFFFFFF with controller ID 0); when: the
// time written into the header (null: now).
int SavePrssTblFile(const CPrssPrgTbl& table, const QString& path, int axis, uint32_t ctlId,
                    const QDateTime* when = nullptr);
// 0, or the reader's code (267, 269); the table is untouched on an error.
int LoadPrssTblFile(CPrssPrgTbl* table, const QString& path, bool* cut = nullptr);

}  // namespace tavi
