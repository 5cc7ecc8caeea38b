/*
 * Connects the alarm list and the register information dialog to the main window. Installing fills
 * the environment objects of both forms with callbacks for saving, printing and busy checks, then
 * registers one opener for each window kind. The alarm list becomes a child in the work area and
 * enters the axis registry, while the register dialog runs modally. Several callbacks keep a
 * reference to the main window, so it has to outlive them.
 */
#include "app/AlarmWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "alarm/ErrorForm.h"
#include "alarm/InfoRegForm.h"
#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/MainForm.h"
#include "app/PrintWindows.h"
#include "app/WindowOpeners.h"
#include "common/MdiChild.h"
#include "data/AxisData.h"
#include "print/SetPrintForm.h"

namespace tavi {

namespace {

void PrintAlarmList(int axis, int modelIdx, const SAlmPrintData& d) {
  if (!pDRPrint) return;
  SAlarmListPrint p;
  p.RowCount = static_cast<int>(d.Cells.size());
  // The column count comes from the first row; the empty test must stay in front, because front()
  // on an empty vector is undefined.
  p.ColCount = d.Cells.empty() ? 0 : static_cast<int>(d.Cells.front().size());
  p.FixedColCount = d.FixedCols;
  p.Cells = d.Cells;
  p.ColWidthPx = d.ColWidthPx;
  p.GridWidthW = d.WidthW;
  std::copy(std::begin(d.Hist), std::end(d.Hist), std::begin(p.AlmHist));
  p.SoftVersion = d.CntlrId;
  std::copy(std::begin(d.MfgInfo), std::end(d.MfgInfo), std::begin(p.MfgInfo));
  if (d.Ascii) pDRPrint->SetFontSize(9);
  pDRPrint->PrintAlarmList(axis, modelIdx, p);
}

}  // namespace

void InstallAlarmWindows(TMainForm& main) {
  auto saveDialog = [&main](QWidget*, const QString& ext, const QString& filter, QString* path) {
    main.PrepFileDlg(1, QString(), ext, filter, -1, QString());
    return main.ExecFileDlg(1, path) == 0;
  };
  SAlarmListEnv& alm = AlarmListEnv();
  alm.saveDialog = saveDialog;
  alm.printSettings = [](QWidget* owner) { return ExecSetPrint(owner); };
  alm.print = PrintAlarmList;
  SInfoRegEnv& reg = InfoRegEnv();
  reg.saveDialog = saveDialog;
  // An axis is busy while one of these five editors is open for it; monitors and alarm lists do
  // not count.
  reg.axisBusy = [](int a) {
    for (AxisWinKind k : {AxisWinKind::EditPnt, AxisWinKind::EditPntDova, AxisWinKind::EditPntQV,
                          AxisWinKind::EditPara, AxisWinKind::EditParaModbus})
      if (AxisWins().IsOpen(k, a)) return true;
    return false;
  };

  Openers().Register(WinKind::Error, [&main](const WinOpenArgs& a) {
    WinOpenResult r;
    // The range test runs before the axis is looked up, and a refusal returns before a form is
    // created.
    if (a.axis < 0 || a.axis >= kQntAxis || !IsAxisCnct(a.axis)) return r;
    auto* form = new TErrorForm(&main, a.axis);
    QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
    RegisterAxisWindow(form, AxisWinKind::Error, a.axis);
    ShowMdiChild(sub);
    r.rc = 0;
    r.window = form;
    return r;
  });
  Openers().Register(WinKind::InfoReg, [](const WinOpenArgs& a) {
    WinOpenResult r;
    TInfoRegForm dlg(a.owner);
    dlg.exec();
    r.rc = 0;
    return r;
  });
}

}  // namespace tavi
