// The parameter editors in the main window: their factories in the window
// registry (online on an axis, or on a file), and what the editors need of
// the main window.
#include "app/ParaEditors.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "app/PrintWindows.h"
#include "app/WindowOpeners.h"
#include "common/MdiChild.h"
#include "parameter/ui/EditParaForm.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/ParaDefTbl.h"

namespace tavi {

namespace {

WinOpenResult OpenEditParaModbus(TMainForm* main, const WinOpenArgs& a) {
  WinOpenResult r;
  auto* f = a.online ? new TEditParaModbusForm(main->MdiArea(), a.modePara != 0, a.axis)
                     : new TEditParaModbusForm(main->MdiArea(), a.path, a.modePara != 0);
  if (f->OpenResult() != 0) {
    // A file that could not be read is the caller's to report; a read
    // that could not start has been reported.
    r.rc = f->OpenResult();
    delete f;
    return r;
  }
  f->setProperty(kPropChildKind, int(ChildKind::EditParaModbus));
  QMdiSubWindow* sub = AddMdiChild(main->MdiArea(), f);
  QObject::connect(main, &TMainForm::WindowFontChanged, f, &TEditParaModbusForm::SetFontForm);
  if (a.online)
    RegisterAxisWindow(f, AxisWinKind::EditParaModbus, a.axis, 0, [p = QPointer<TEditParaModbusForm>(f)] {
      return !p || p->CloseIfIdle() == 0;
    });
  ShowMdiChild(sub);
  r.rc = 0;
  r.window = f;
  r.pressSaveCtl = [p = QPointer<TEditParaModbusForm>(f)] {
    if (p) p->tbSaveCtlClick();
  };
  return r;
}

// The old-protocol editor: an online window reads at once; a window on a
// file is made, read and titled, and deleted again when the file cannot be
// read (the caller shows the code).
WinOpenResult OpenEditPara(TMainForm* main, const WinOpenArgs& a) {
  WinOpenResult r;
  auto* f = new TEditParaForm(main->MdiArea(), a.online != 0, a.modePara != 0, a.online ? a.axis : -1);
  if (f->OpenResult() != 0) {
    r.rc = f->OpenResult();
    delete f;
    return r;
  }
  if (!a.online) {
    if (const int rc = f->ReadFilePara(a.path)) {
      r.rc = rc;
      delete f;
      return r;
    }
    if (!a.caption.isEmpty()) f->setWindowTitle(a.caption);
  }
  f->setProperty(kPropChildKind, int(ChildKind::EditPara));
  QMdiSubWindow* sub = AddMdiChild(main->MdiArea(), f);
  QObject::connect(main, &TMainForm::WindowFontChanged, f, &TEditParaForm::SetFontForm);
  if (a.online)
    RegisterAxisWindow(f, AxisWinKind::EditPara, a.axis, 0, [p = QPointer<TEditParaForm>(f)] {
      return !p || p->CloseIfIdle() == 0;
    });
  ShowMdiChild(sub);
  r.rc = 0;
  r.window = f;
  r.pressSaveCtl = [p = QPointer<TEditParaForm>(f)] {
    if (p) p->tbSaveCtlClick();
  };
  return r;
}

}  // namespace

void InstallParaEditors(TMainForm* main) {
  RegisterParaDefTbl();
  SEditParaModbusEnv env;
  env.restart = [main](int axis) { return main->SoftRstCntlr(axis); };
  env.showGauge = [main](int maximum) { main->ShowGauge(maximum); };
  env.saveDialog = [main](QWidget*, const QString& folder, const QString& ext, const QString& filter, int index,
                          const QString& name, QString* path) {
    main->PrepFileDlg(1, folder, ext, filter, index, name);
    return main->ExecFileDlg(1, path);
  };
  env.openDialog = [main](QWidget*, const QString& folder, const QString& filter, int index, QString* path) {
    main->PrepFileDlg(0, folder, QString(), filter, index, QString());
    return main->ExecFileDlg(0, path);
  };
  env.folderDat = [main] { return main->GetFolderDat(); };
  env.setFolderDat = [main](const QString& folder) { main->SetFolderDat(folder); };
  env.addFileHis = [main](const QString& path) { main->AddFileHis(path); };
  env.refreshAxisNode = [main](int axis) { main->UpdateNodeAxis(axis, 0); };
  env.printer = &ParaReportPrinter();
  env.oldPrinter = &OldParaReportPrinter();
  SetEditParaModbusEnv(std::move(env));
  Openers().Register(WinKind::EditParaModbus, [main](const WinOpenArgs& a) { return OpenEditParaModbus(main, a); });
  Openers().Register(WinKind::EditPara, [main](const WinOpenArgs& a) { return OpenEditPara(main, a); });
}

}  // namespace tavi
