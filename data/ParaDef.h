#pragma once
// One parameter definition: limits, entry format and the texts of a
// parameter. The definition sets themselves belong to the parameter
// editors; the model table carries the raw-parameter definitions of the
// old-protocol controllers inline.
#include <cstdint>

namespace tavi {

struct SParaDef {
  int32_t Max;               // largest value, in units of 10^-Dec
  int32_t Min;               // smallest value
  uint8_t Digit;             // integer digits on entry (hex digits for Radix 1)
  uint8_t Dec;               // implied decimals 0..3
  uint8_t Radix;             // 0 decimal, 1 hex, 2 binary, 3 four characters, 4 IPv4
  uint8_t Rsv;               // 1: the parameter does not exist / is never writable
  int16_t NameNo;            // parameter-name slice index, -1 none
  int16_t MnemNo;            // index into the raw-parameter mnemonics, -1 none
  int16_t HelpNo;            // parameter-help slice index, -1 none
  int32_t SlctCnt;           // number of choice texts
  const int32_t* SlctMsgNo;  // message numbers of the choices, by value
};

constexpr int kQntParaRow = 189;      // rows of the user-parameter list
constexpr int kQntRawParaDef = 56;    // inline definitions per model row
constexpr int kQntParaDefSet = 70;    // parameter-definition sets
constexpr int kParaSetUnknown = 69;   // the set of an unknown controller
constexpr int kQntSysParaMnem = 95;   // mnemonics of the raw system parameters

// Both generated from data/ParaDefs.txt.
// The four-letter mnemonics of the raw system parameters (MnemNo).
extern const char16_t SysParaMnemonic[kQntSysParaMnem][5];
// The inline definitions of the old-protocol model rows: 0..47 the raw
// system parameters, 48..55 the rows of the initialisation dialog.
extern const SParaDef RawParaDefTbl[kQntRawParaDef];

}  // namespace tavi
