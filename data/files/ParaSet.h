#pragma once
// The parameter data set of a register controller: the item values of its
// five information regions (tables 0..4 = regions 5..9) as a register dump
// or a parameter file gives them, and the 189 rows of the user-parameter
// list (table 5) unpacked from them by the rules of the parameter-definition
// set the controller type selects.
#include <QString>

#include <cstdint>
#include <vector>

#include "data/ParaDef.h"

namespace tavi {

constexpr int kQntParaTbl = 6;      // tables 0..4 information regions, 5 parameter rows
constexpr int kParaTblRows = 5;     // the table of parameter rows
constexpr int kQntInfoTbl = 5;
constexpr int kMaxInfoRec = 256;    // records an information region of a file may announce
constexpr int kQntAsciiParaIn = 48;
constexpr int kQntAsciiParaOut = 49;

// One element of a table.
struct SParaItemVal {
  int32_t Val;            // the item's 32-bit value (high word first); for a row the converted value
  const char16_t* Mnem;   // four-letter mnemonic, u"Rsv" for an item the dump does not have
  const QString* Name;    // parameter-name text
  uint16_t Reg;           // register address (0 = none)
  uint8_t Writable;
  uint8_t Changed;        // set by the editor
  uint8_t Present;        // the value came from the file (both its registers were named)
  uint8_t BitGrp;         // low byte of the map item's bit-name group
};

struct SParaDataSet {
  std::vector<SParaItemVal> Tbl[kQntParaTbl];
  int32_t Cols[kQntParaTbl] = {};
  int32_t Rows[kQntParaTbl] = {};
  int16_t Format[kQntInfoTbl] = {};  // format word of each information region
};

// The parameter-definition sets (70 x 189 records, set-major) are owned by
// the parameter editors, which register them once at start. Without them
// the names and writable flags that depend on the definitions are left
// as unpacked.
void SetParaDefTbl(const SParaDef* tbl);
const SParaDef* ParaDefOfSet(int set);  // 189 records, or null

// Index of element (column c, row r) of table t, or -1 outside the table.
int ParaSetElemIdx(int tbl, int c, int r, const SParaDataSet& set);

// Builds a data set from a dump. 0, or -1 when the dump lacks a register of
// its map header or directory, an information region is missing from the
// directory, has a layout this program does not know, or announces records
// the dump cannot hold (more than 256, or past the last register).
int BuildParaSetFromDump(int paraSet, const uint16_t* values, const uint8_t* present, SParaDataSet* set);

// Fills the 189 parameter rows (table 5) from tables 0..4 by the rules of
// the definition set.
void UnpackParaItems(int paraSet, SParaDataSet* set);

// ---- The fields of the parameter rows --------------------------------------------
// Where each parameter row lives among the items of the information
// regions and how its value is converted. The rules come in three kinds:
// the main sets, the small-controller sets and the set of the QV
// actuators. UnpackParaItems reads the rows through them; the parameter
// editor writes the rows back into the items through the same rules.
enum ParaConv : uint8_t {
  kConvWhole,      // the item's value
  kConvBit,        // bit A
  kConvField,      // bits A..B
  kConvTri,        // sensor polarity: 0 when bit A is clear, 2 when bit B is set too, else 1
  kConvPct,        // 0..255 scale against percent: round(v x 100 / 255)
  kConvHund,       // 0.01 mm/s against mm/s: round(v / 100)
  kConvBaud,       // controller baud code against bits per second
  kConvNonZero,    // 1 when the item is not 0
  kConvPrstSign,   // the item, negated when row 4 (No. 5) is 1
  kConvMinus30,    // v - 30
  kConvLimmSmall,  // v - 30, or v when bits 8 and 9 of ATYP are both set
};

enum ParaRuleKind : int { kParaRulesMain = 0, kParaRulesSmall = 1, kParaRulesQv = 2 };

struct SParaField {
  int16_t Row;             // parameter row 0..188 (No. Row + 1)
  const char* Mnem;        // the item
  int8_t Tbl = -1;         // its table 1..4 (regions 6..9), -1 when no built-in item has the mnemonic
  int16_t Col = -1;        // its item number in the larger variant of the region
  uint8_t Rec = 0;         // its record
  uint8_t Kind = kConvWhole;
  uint8_t A = 0;
  uint8_t B = 0;
  bool NameGate = false;   // present/writable taken over only when the row's name is not the reserved text
};

// The rule kind of a definition set.
int ParaRuleKindOfSet(int paraSet);
// The rules of a kind, in row order (a row may have no rule).
const std::vector<SParaField>& ParaFields(int ruleKind);
// Table (1..4) and item number of an information item by mnemonic, in the
// larger variant of regions 6..9; false when no built-in item has it.
bool FindParaItem(const char* mnem, int* tbl, int* col);
// The row value the field gives from the items of the data set; false when
// the set has no such item.
bool ParaFieldRowVal(const SParaField& f, const SParaDataSet& set, int32_t* value);


// The 49 register-item values of an old-protocol controller's 48 raw
// parameters (LIMM, LIML, LEAD, MAXV ... MXPH). Converted values that would
// not fit 32 bits are held at the nearest limit.
void ConvAsciiParaToModbus(const int32_t raw[kQntAsciiParaIn], int32_t out[kQntAsciiParaOut]);

// The reserved-item name (message 2146).
const QString& ParaRsvName();

}  // namespace tavi
