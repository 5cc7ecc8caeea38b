#pragma once
// PIO signal functions: the mnemonic and the I/O signal-name text of every
// input function 0..105 and output function 0..112.
#include <QString>

#include <array>
#include <cstdint>

#include "data/CntlrModel.h"

namespace tavi {

struct SPioSigDef {
  const char16_t* Mnem;  // "-" for function 0
  int16_t NameNo;        // I/O signal slice index (message 2634 + NameNo); 0 "(未使用)"
  int16_t NameNoQv;      // index used for models of the QV screen family
};

extern const std::array<SPioSigDef, kQntPioInFnc> PioInSigTbl;
extern const std::array<SPioSigDef, kQntPioOutFnc> PioOutSigTbl;

// kind 0 input / 1 output: the function's mnemonic and description, 0.
// A number outside the table gives "????" and "(未定義)" (messages 489 and
// 874) and -1; another kind two empty texts and -1.
int PioSigText(int kind, int fnc, QString* mnem, QString* desc);

}  // namespace tavi
