#pragma once
// The frequency tool's six prints: the records the report printer's
// frequency job takes, filled from the tool window's analysis record and
// charts, and the run of the prints chosen in the print dialog.
#include "frequency/tool/FranaPrt.h"
#include "print/DRPrintFrana.h"

namespace tavi {

class CDRPrint;
class TFranaMainForm;

SFranaPrtJob PrtListDatSmpl(TFranaMainForm& w, double from, double to);
SFranaPrtJob PrtGraphDatSmpl(TFranaMainForm& w);
SFranaPrtJob PrtListDatTrgtFft(TFranaMainForm& w, double from, double to);
SFranaPrtJob PrtGraphDatTrgtFft(TFranaMainForm& w);
SFranaPrtJob PrtListDatRsltFft(TFranaMainForm& w, double from, double to);
SFranaPrtJob PrtGraphDatRsltFft(TFranaMainForm& w);

// The chosen prints in the dialog's order, one document each: 0, or -1
// when one failed (told by the printer; the others still run).
int RunPrtFrana(CDRPrint& printer, TFranaMainForm& w, const SPrtOptFrana& opt);

}  // namespace tavi
