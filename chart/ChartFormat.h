#pragma once
// Number formats of the chart's axis labels and of the measurement
// read-out. Axis labels follow picture formats such as "#,##0.###" (digits
// grouped by thousands, up to three decimals) or "###0.00 " (always two
// decimals and a trailing blank): '0' is a digit always shown, '#' a digit
// shown when it counts, ',' in the integer part groups thousands, the first
// '.' is the decimal point, and any other character is printed as written.
#include <QString>

namespace tavi {

// The value in a picture format, rounded half away from zero to the
// format's last decimal; a value that rounds to zero prints without sign.
QString FormatChartValue(const QString& picture, double value);

// Decimals a picture can show (its placeholders after the point).
int PictureMaxDecimals(const QString& picture);

// The left or bottom axis's label format for n decimals (0..10; any other
// n counts as 0): "###0.###" for 0, "###0." and n zeros otherwise; the
// bottom axis's format has one trailing blank.
QString AxisValuesFormat(int decimals, bool trailingBlank);
// The same with the decimals shown only as far as a value needs them
// ("15" rather than "15.00000000").
QString AxisValuesFormatTrimmed(int decimals, bool trailingBlank);

// The label format every axis starts with.
QString DefaultAxisValuesFormat();

// Decimals 0..10; anything else counts as 0.
int ClampChartDecimals(int decimals);

// The text of the measurement read-out for a point: message 1340 filled
// with the X and Y decimals, then with x and y.
QString CursorValuesText(int xDecimals, int yDecimals, double x, double y);

}  // namespace tavi
