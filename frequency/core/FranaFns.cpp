/*
 * Turns a name resolver into the table of library calls, and keeps the one table that its callers
 * share.
 */
#include "frequency/core/FranaFns.h"

#include <iterator>

namespace tavi {

int BindFranaFns(const std::function<void*(const char*)>& resolve, FranaFnTbl* tbl) {
  *tbl = FranaFnTbl{};
  void* found[std::size(kFranaExportNames)] = {};
  for (size_t i = 0; i < std::size(kFranaExportNames); ++i) {
    found[i] = resolve ? resolve(kFranaExportNames[i]) : nullptr;
    // The entries of found start out null, so stopping here leaves the later ones null and
    // Complete() fails below.
    if (!found[i]) break;
  }
  // The indexes match the order of kFranaExportNames by hand; the casts would hide a mismatch.
  tbl->GetVerDll = reinterpret_cast<GetVerDllFranaFn>(found[0]);
  tbl->GenerateFftTable = reinterpret_cast<GenerateFftTableFranaFn>(found[1]);
  tbl->ExctFftOprt = reinterpret_cast<ExctFftOprtFranaFn>(found[2]);
  tbl->CalcFftResultFreq = reinterpret_cast<CalcFftResultFreqFranaFn>(found[3]);
  tbl->NormalizeDatRsltFft = reinterpret_cast<NormalizeDatRsltFftFranaFn>(found[4]);
  tbl->GetMsgErr = reinterpret_cast<GetMsgErrFranaFn>(found[5]);
  return tbl->Complete() ? 0 : -1;
}

FranaFnTbl& FranaFns() {
  static FranaFnTbl table;
  return table;
}

}  // namespace tavi
