/*
 * Owns the creation and deletion of the report printer pDRPrint and adapts it to the interfaces
 * through which the position and parameter editors print. The adapters hold no data of their own
 * and pass each call on to pDRPrint, so CreateReportPrinter must have run before an editor prints.
 * The table functions convert the column and item definitions of the editors into the form the
 * reports read, so that both follow the same source.
 */
#include "app/PrintWindows.h"

#include <QApplication>

#include "common/EnvSetting.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "position/PntCols.h"
#include "position/PntFileOps.h"
#include "position/dova/DovaFile.h"
#include "press/PrssItem.h"
#include "print/SetPrintForm.h"

namespace tavi {

namespace {

// Text columns are aligned left and all other kinds right, so that numbers line up by their last
// digit.
SRptPntCol RptCol(const SPntGridCol& c) {
  SRptPntCol r;
  r.Title = c.Title;
  r.Unit = c.Unit;
  r.Align = c.Kind == kInptText ? kAlignLeft : kAlignRight;
  r.Min = c.Min;
  r.Digits = c.Digits;
  r.Decimals = c.Decimals;
  return r;
}

class CPntReport final : public IPntReport {
 public:
  // This interface passes no owner, so the dialog is placed over whichever window is active.
  bool SettingsDialog() override { return ExecSetPrint(QApplication::activeWindow()); }
  void SetFontSize(int points) override { pDRPrint->SetFontSize(points); }
  void SetPositionDataDec(int axis, int model, int count, const SPntDat* recs, const QString& title,
                          int decimals) override {
    pDRPrint->SetPositionDataDec(axis, model, count, recs, title, decimals);
  }
  void PrintPositionTable() override { pDRPrint->PrintPositionTable(); }
  void PrintPositionTableExt() override { pDRPrint->PrintPositionTableExt(); }
};

class CDovaReport final : public IDovaReport {
 public:
  bool SettingsDialog() override { return ExecSetPrint(QApplication::activeWindow()); }
  void SetPositionData(int axis, int model, int count, const SPntDat* recs, const QString& title) override {
    pDRPrint->SetPositionData(axis, model, count, recs, title);
  }
  void PrintPositionTableDova(int pattern) override { pDRPrint->PrintPositionTableDova(pattern); }
};

class CParaReport final : public IParaModbusPrinter {
 public:
  // The interface wants a number and not a bool: 1 when the settings were accepted, 2 when they
  // were not.
  int SetPrint(QWidget* owner) override { return ExecSetPrint(owner) ? 1 : 2; }
  void SetFontSize(int points) override { pDRPrint->SetFontSize(points); }
  void PrintSysParamsModbus(int axis, int modelRow, int radix, const SParaDataSet& set,
                            const QString& fileName) override {
    pDRPrint->PrintSysParamsModbus(axis, modelRow, radix, set, fileName);
  }
  void PrintUserParamsModbus(int axis, int modelRow, int paraSet, const SParaDataSet& set,
                             const QString& fileName) override {
    pDRPrint->PrintUserParamsModbus(axis, modelRow, paraSet, set, fileName);
  }
};

class COldParaReport final : public IParaOldPrinter {
 public:
  int SetPrint(QWidget* owner) override { return ExecSetPrint(owner) ? 1 : 2; }
  void SetFontSize(int points) override { pDRPrint->SetFontSize(points); }
  void PrintSysParams(int axis, int modelRow, int count, const int32_t* raw, const QString& caption,
                      int form) override {
    // The printer takes the data and the print order in two calls. PrintSysParams receives only
    // the form, so the data must be set before it.
    pDRPrint->SetSysParams(axis, modelRow, count, raw, caption);
    pDRPrint->PrintSysParams(form);
  }
  void PrintUserParams(int axis, int modelRow, int count, const int32_t* user, const QString& caption) override {
    pDRPrint->SetUserParams(axis, modelRow, count, user, caption);
    pDRPrint->PrintUserParams();
  }
};

}  // namespace

std::array<SRptPntCol, kQntRptPntColExt> PntReportColsExt() {
  std::array<SRptPntCol, kQntRptPntColExt> out;
  // Row 1 of the grid table holds the extended column set.
  for (int c = 0; c < kQntRptPntColExt; ++c) out[c] = RptCol(PntGridColTbl[1][c]);
  return out;
}

std::array<SRptPntCol, kQntRptPntColDova> PntReportColsDova() {
  std::array<SRptPntCol, kQntRptPntColDova> out;
  for (int c = 0; c < kQntRptPntColDova; ++c) out[c] = RptCol(PntGridColTblDova[c]);
  // Must follow the loop, as RptCol has already set the alignment from the column kind.
  out[0].Align = kAlignCenter;  // the position name is centred
  return out;
}

SRptPrssTbl PrssReportTable() {
  SRptPrssTbl t;
  for (int i = 0; i < kQntRptPrssItem; ++i) {
    const SPrssItemDef& d = PrssItemTbl[i];
    // The fields are filled by position, with Decimals before Digits; swapping the two would
    // compile and print wrong formats.
    t.Items[size_t(i)] = {d.LabelMsg, d.Group, d.Decimals, d.Digits};
  }
  // The report gets the function itself and reads each value through it.
  t.Value = &GetPrssItemVal;
  return t;
}

void CreateReportPrinter() {
  // A second call keeps the existing printer and its settings.
  if (pDRPrint) return;
  pDRPrint = new CDRPrint;
  pDRPrint->SetPntColTables(PntReportColsExt(), PntReportColsDova());
  pDRPrint->SetPrssItemTable(PrssReportTable());
  // The stored settings are corrected before they are applied, so the printer does not receive a
  // value out of range.
  FixPrintSettings(EnvSetting.Print);
  ApplyPrintSettings(*pDRPrint, EnvSetting.Print);
}

void DeleteReportPrinter() {
  delete pDRPrint;
  // Null marks the printer as absent: PrintPrograms of the program tables then returns -1, and
  // CreateReportPrinter can build a new one.
  pDRPrint = nullptr;
}

IPntReport& PntReportPrinter() {
  // Created on the first call and kept until the program ends. It looks up pDRPrint on every call,
  // so it stays usable when the printer is deleted and created again.
  static CPntReport report;
  return report;
}

IDovaReport& DovaReportPrinter() {
  static CDovaReport report;
  return report;
}

IParaModbusPrinter& ParaReportPrinter() {
  static CParaReport report;
  return report;
}

IParaOldPrinter& OldParaReportPrinter() {
  static COldParaReport report;
  return report;
}

}  // namespace tavi
