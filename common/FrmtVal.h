#pragma once
// Field formats of the numbers typed into the tuning dialogs: how many
// integer digits and decimals a field has, whether it is decimal,
// hexadecimal, binary or text, and its limits; parsing a text into a scaled
// integer, formatting it back, filtering keys while the user types.
// Stateless; failures return -1 and leave the output untouched.
#include <QString>

#include <cstdint>

namespace tavi {

enum FrmtType : uint8_t { kFrmtDec = 0, kFrmtHex = 1, kFrmtBin = 2, kFrmtText = 3 };

struct SFrmtVal {
  int32_t Min = 0;        // in units of 10^-QntDecimal; a negative Min allows the minus sign
  int32_t Max = 0;
  uint8_t QntDigit = 0;   // decimal: integer digits; hex/binary: digits; text: half-width columns
  uint8_t QntDecimal = 0;
  uint8_t Type = kFrmtDec;
  uint8_t FlgReadOnly = 0;
};

// Parses text by the format: 0 with *value set, or -1. No range check.
int CnvTextToValFrmt(const QString& text, const SFrmtVal& f, int32_t* value);
// Formats value by the format: 0 with *text set, or -1 (binary and text).
int CnvValToTextFrmt(int32_t value, const SFrmtVal& f, QString* text);
// Whether a typed character is accepted into text with the caret at
// selStart (from 0) and selLen characters selected. Backspace is code 8.
bool ChkKeyFrmt(const SFrmtVal& f, QChar key, const QString& text, int selStart, int selLen);
// The text in canonical form, as an edit shows it when left: parsed and
// formatted again; text that does not parse (and binary and text fields)
// comes back as it is.
QString ReFrmtText(const SFrmtVal& f, const QString& text);
// Trailing zeros of the decimals removed, then a trailing point.
int CutZeroDecimal(const QString& text, QString* out);
// Longest text the field can hold.
int GetMaxLenFrmt(const SFrmtVal& f);
// Keys a drop-down list keeps: Enter, Esc and the arrows (Qt key codes);
// any other key is set to 0 and false returned.
bool ChkKeyNavi(int* key);

}  // namespace tavi
