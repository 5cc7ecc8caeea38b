/*
 * Makes the live monitors reachable from the main window. InstallValueMonitWindows gives the
 * window registry factories for three monitor kinds, connects the gateway action and fills in the
 * file callbacks of the recording dialog; the monitors themselves are built later, when a factory
 * or the action runs. The lambdas that capture the main window hold a reference to it, so it must
 * outlive these registrations.
 */
#include "app/ValueMonitWindows.h"

#include <QAction>
#include <QMdiArea>

#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "common/MdiChild.h"
#include "data/AxisData.h"
#include "monitor/ui/DirectForm.h"
#include "monitor/ui/MonitADForm.h"
#include "monitor/ui/MonitDatGwForm.h"
#include "record/MonitFileDlg.h"
#include "monitor/ui/MonitVelCurForm.h"

namespace tavi {

namespace {

// Puts a window into the work area and shows it.
void AddChild(TMainForm& main, QWidget* form) {
  OpenMdiChild(main.MdiArea(), form);
}

}  // namespace

void ShowMonitDatGw(TMainForm& main) {
  if (MonitDatGwForm) {
    RaiseFrameOf(MonitDatGwForm);
    return;
  }
  MonitDatGwForm = new TMonitDatGwForm(&main);
  AddChild(main, MonitDatGwForm);
}

void InstallValueMonitWindows(TMainForm& main) {
  Openers().Register(WinKind::MonitVelCur, [&main](const WinOpenArgs& a) {
    WinOpenResult r;
    // The range test comes first because the axis indexes MonitVelCurForm below; a refused axis
    // returns the default result, rc -1 without a window.
    if (a.axis < 0 || a.axis >= kQntAxis || !IsAxisCnct(a.axis)) return r;
    auto* form = new TMonitVelCurForm(&main, a.axis);
    MonitVelCurForm[a.axis] = form;
    AddChild(main, form);
    RegisterAxisWindow(form, AxisWinKind::MonitVelCur, a.axis);
    r.rc = 0;
    r.window = form;
    return r;
  });
  Openers().Register(WinKind::MonitAD, [&main](const WinOpenArgs&) {
    WinOpenResult r;
    if (!MonitADForm) {
      MonitADForm = new TMonitADForm(&main);
      AddChild(main, MonitADForm);
    } else {
      RaiseFrameOf(MonitADForm);
    }
    r.rc = 0;
    // A window that was already open is returned as well, so the registry records it as the one
    // window of this kind.
    r.window = MonitADForm.data();
    return r;
  });
  // The data-monitor action under the old protocol; the hidden gesture of
  // the status bar keeps opening the raw command window.
  Openers().Register(WinKind::Direct, [](const WinOpenArgs& a) {
    WinOpenResult r;
    TDirectForm dlg(a.owner);
    // exec() returns only when the dialog has closed, so the result carries no window and rc is 0
    // however it was closed.
    dlg.exec();
    r.rc = 0;
    return r;
  });
  QObject::connect(main.Act(QStringLiteral("MoniGw")), &QAction::triggered, &main, [&main] { ShowMonitDatGw(main); });

  SMonitFileDlg& dlg = MonitFileDlg();
  dlg.saveDialog = [&main](const QString& ext, const QString& filter, const QString& name, QString* path) {
    main.PrepFileDlg(1, main.GetFolderDat(), ext, filter, -1, name);
    return main.ExecFileDlg(1, path);
  };
  dlg.setFolderDat = [&main](const QString& folder) { main.SetFolderDat(folder); };
  dlg.folderDat = [&main] { return main.GetFolderDat(); };
}

}  // namespace tavi
