#pragma once
// Number texts of the frequency tool: its files and prints write numbers in
// the C locale whatever the system's, and read them back through the
// program's decimal parser.
#include <QString>
#include <QStringView>

#include <cstdint>

namespace tavi {

// value with d decimals (fixed point); a value whose truncation at d decimals
// is 0 prints as zero, negative ones included ("0.000", never "-0.000").
QString FrmtDbl(double value, int d);
inline QString FrmtDbl5(double value) { return FrmtDbl(value, 5); }

// 0, or -1 when the text is not a decimal number; a blank text gives 0.
int TextToDbl_Frana(QStringView text, double* value);

// Decimals (0..8) needed to show value exactly: 0.001 gives 3, 0.0005 gives 4.
// A value that rounds to 0 at 8 decimals gives 0.
int GetQntDecimal(double value);

// printf's "%g" (6 significant digits) and "%.<d>f" in the C locale.
QString FrmtG(double value);
QString FrmtFixed(double value, int d);

// The C library's decimal conversion over the whole text: leading blanks and
// a '+' are allowed, exponent forms too; nothing may follow the number.
bool ParseDblC(QStringView text, double* value);

}  // namespace tavi
