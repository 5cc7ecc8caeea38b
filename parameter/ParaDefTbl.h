#pragma once
// The parameter-definition sets of the parameter list: 70 sets of 189
// records, set-major (row r of set s defines parameter No. r + 1),
// generated from data/ParaDefs.txt. The program registers them with the
// data layer once at start (RegisterParaDefTbl), so that parameter files
// and data sets get their names and writable flags.
#include "data/ParaDef.h"

namespace tavi {

extern const SParaDef ParaDefTbl[kQntParaDefSet * kQntParaRow];

// Definition of parameter No. no (1..189) in set s (0..69); the reserved
// record of set 69 for arguments outside them.
const SParaDef& ParaDefOf(int set, int no);

// Hands the table to the data layer (SetParaDefTbl).
void RegisterParaDefTbl();

}  // namespace tavi
