#pragma once
// The analysis library's entry points as the program calls them. The main
// window loads the library at start and binds the process-wide table; the
// tool is offered only when every entry point was found.
#include <functional>

#include "frequency/lib/DatAnlyFft.h"

namespace tavi {

struct FranaFnTbl {
  GetVerDllFranaFn GetVerDll = nullptr;
  GenerateFftTableFranaFn GenerateFftTable = nullptr;
  ExctFftOprtFranaFn ExctFftOprt = nullptr;
  CalcFftResultFreqFranaFn CalcFftResultFreq = nullptr;
  NormalizeDatRsltFftFranaFn NormalizeDatRsltFft = nullptr;
  GetMsgErrFranaFn GetMsgErr = nullptr;

  bool Complete() const {
    return GetVerDll && GenerateFftTable && ExctFftOprt && CalcFftResultFreq && NormalizeDatRsltFft && GetMsgErr;
  }
};

// Fills tbl by name through resolve, in the order of kFranaExportNames,
// stopping at the first name not found. 0 when all six were found, else -1
// (tbl then holds the ones found before).
int BindFranaFns(const std::function<void*(const char*)>& resolve, FranaFnTbl* tbl);

// The table of the library the main window loaded (empty when none).
FranaFnTbl& FranaFns();

}  // namespace tavi
