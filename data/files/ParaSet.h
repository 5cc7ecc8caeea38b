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
  uint8_t Present;        // the value came from the file (its register was named)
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

// Builds a data set from a dump. 0, or -1 when an information region is
// missing from the dump's directory, has a layout this program does not
// know, or announces records the dump cannot hold (more than 256, or past
// the last register).
int BuildParaSetFromDump(int paraSet, const uint16_t* values, const uint8_t* present, SParaDataSet* set);

// Fills the 189 parameter rows (table 5) from tables 0..4 by the rules of
// the definition set.
void UnpackParaItems(int paraSet, SParaDataSet* set);

// The 49 register-item values of an old-protocol controller's 48 raw
// parameters (LIMM, LIML, LEAD, MAXV ... MXPH). Converted values that would
// not fit 32 bits are held at the nearest limit.
void ConvAsciiParaToModbus(const int32_t raw[kQntAsciiParaIn], int32_t out[kQntAsciiParaOut]);

// The reserved-item name (message 2146).
const QString& ParaRsvName();

}  // namespace tavi
