#pragma once
// The program's one report printer and what connects the windows to it:
// the report printer is created at start with the stored print settings
// and the position column tables, and the position and parameter editors
// print through it after the print settings dialog.
#include <array>

#include "print/DRPrint.h"

class QWidget;

namespace tavi {

class IDovaReport;
class IPntReport;
class IParaModbusPrinter;
class IParaOldPrinter;

// The position column tables as the reports read them: the extended set
// and the small controllers' table.
std::array<SRptPntCol, kQntRptPntColExt> PntReportColsExt();
std::array<SRptPntCol, kQntRptPntColDova> PntReportColsDova();
// The press program items as the press program report reads them.
SRptPrssTbl PrssReportTable();
// Creates pDRPrint with the stored settings (fixed where out of range).
void CreateReportPrinter();
void DeleteReportPrinter();

// The report calls of the position and parameter editors over pDRPrint;
// the settings dialog is owned by owner (the active window when null).
IPntReport& PntReportPrinter();
IDovaReport& DovaReportPrinter();
IParaModbusPrinter& ParaReportPrinter();
IParaOldPrinter& OldParaReportPrinter();

}  // namespace tavi
