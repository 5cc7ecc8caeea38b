#pragma once
// How a parameter value is shown and typed by its definition: value to
// text and text to value per radix (decimal with implied decimals,
// hexadecimal, binary, four characters, dotted IPv4 address), the choice
// texts of a choice row, the password row's four digits, and the key
// filter limits of a grid cell.
#include <QString>

#include <cstdint>

#include "common/NumUtil.h"
#include "data/ParaDef.h"

namespace tavi {

// Name index of the position-data change password row (message 2417).
constexpr int kParaNamePass = 271;

// The text of a present row's value. A choice row shows the choice text of
// its value; a value outside its choices shows as the number itself.
QString ParaValToText(const SParaDef& def, int32_t value);

// Parses and judges an entered text by the definition: 0 with *value set,
// or 290 (the text does not parse, or the password row's text is not
// exactly four characters), 260 (below Min), 261 (above Max); *value is
// left alone on a refusal. Address rows compare unsigned.
int ParaTextToVal(const SParaDef& def, const QString& text, int32_t* value);

// A dotted IPv4 address: exactly four decimal numbers 0..255 without
// signs, blanks or leading zeros, the first the most significant byte. 0,
// or -1 for anything else.
int ParseIpv4(const QString& text, uint32_t* value);
QString Ipv4Text(uint32_t value);

// The key filter limits of a grid cell of the row.
SInptLmt ParaInptLmt(const SParaDef& def);

bool IsParaPassRow(const SParaDef& def);
// Texts of the row (empty when it has none).
QString ParaNameText(const SParaDef& def);
QString ParaHelpText(const SParaDef& def);
// Choice text of a value, empty when the value is outside the choices.
QString ParaChoiceText(const SParaDef& def, int32_t value);

}  // namespace tavi
