#pragma once
// The texts of a grid's cells by the column's field format (FrmtVal.h):
// parsing a cell into its scaled value, printing a value into a cell, and
// the check a cell's text passes when its edit is committed. The
// cycle-time table and the frequency tool's value fields share them.
#include <QString>

#include <cstdint>

#include "common/FrmtVal.h"

namespace tavi {

// The value of a cell's text: decimal (scaled by the decimals and rounded),
// hexadecimal or binary over the whole text (as the number parsers of
// NumUtil.h take it); a text column gives 0. 0, or -1 when it does not parse.
int CnvTextToValCell(const QString& text, const SFrmtVal& f, int32_t* value);
// The cell's text of a value: decimal with the format's decimals,
// hexadecimal in capitals, binary digits; empty for a text column.
QString CnvValToTextCell(int32_t value, const SFrmtVal& f);
// The committed text of a cell: empty stays empty (but for a text column,
// which keeps its text), a number is printed again in its format. -1 with
// *out the text unchanged when it does not parse or a decimal has more
// integer digits than the format. No range check.
int ReFrmtTextCell(const QString& text, const SFrmtVal& f, QString* out);

}  // namespace tavi
