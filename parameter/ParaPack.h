#pragma once
// Writing the parameter rows of a register controller's data set back into
// the items of its information regions (the reverse of UnpackParaItems,
// through the same field rules), and marking the item that holds a changed
// row, so that a write sends it.
//
// A row whose value still equals what its item gives is left alone: the
// conversions between items and rows (0.01 mm/s against mm/s, 0..255
// against percent, baud codes, sensor polarities) lose information one way,
// so only the rows that changed are written back and packing the rows of
// untouched items gives the items they came from, bit for bit.
#include <cstdint>

#include "data/files/ParaSet.h"

namespace tavi {

// The rule kind of a model family (the family column: 2 small controllers,
// 3 QV actuators, anything else the main rules).
int ParaRuleKindOfFamily(int family);

// Packs the rows into the items by the rules of the family. axis: the axis
// record (0..15, 16 for a window on a file) whose register image takes the
// positioning band at once; -1 none.
void PackParaToRegisters(int family, SParaDataSet* set, int axis);

// Sets the modified flag of record idx of table tbl to `flag`; for a
// parameter row (table 5) also the flag of the item that holds the row. A
// row beyond the family's rows marks nothing. Returns true when the data
// counts as modified afterwards (flag not 0 and a record was marked).
bool MarkParaItemModified(int family, SParaDataSet* set, int tbl, int idx, uint8_t flag);

// Clears every modified flag of the data set.
void ClearParaModified(SParaDataSet* set);

}  // namespace tavi
