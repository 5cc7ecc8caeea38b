// The register controllers' parameter editor in the main window: its
// factory in the window registry (online on an axis, or on a file), and
// what the editor needs of the main window.
#include "app/ParaEditors.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "app/PrintWindows.h"
#include "app/WindowOpeners.h"
#include "parameter/EditParaModbusForm.h"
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
  QMdiSubWindow* sub = main->MdiArea()->addSubWindow(f);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(main, &TMainForm::WindowFontChanged, f, &TEditParaModbusForm::SetFontForm);
  if (a.online)
    RegisterAxisWindow(f, AxisWinKind::EditParaModbus, a.axis, 0, [p = QPointer<TEditParaModbusForm>(f)] {
      return !p || p->CloseIfIdle() == 0;
    });
  sub->resize(sub->sizeHint());
  sub->show();
  r.rc = 0;
  r.window = f;
  r.pressSaveCtl = [p = QPointer<TEditParaModbusForm>(f)] {
    if (p) p->tbSaveCtlClick();
  };
  return r;
}

}  // namespace

void InstallParaEditors(TMainForm* main) {
  RegisterParaDefTbl();
  SEditParaModbusEnv env;
  env.restart = [main](int axis) { return main->SoftRstCntlr(axis); };
  env.saveDialog = [main](QWidget*, const QString& folder, const QString& ext, const QString& filter, int index,
                          const QString& name, QString* path) {
    main->PrepFileDlg(1, folder, ext, filter, index, name);
    return main->ExecFileDlg(1, path);
  };
  env.folderDat = [main] { return main->GetFolderDat(); };
  env.setFolderDat = [main](const QString& folder) { main->SetFolderDat(folder); };
  env.addFileHis = [main](const QString& path) { main->AddFileHis(path); };
  env.refreshAxisNode = [main](int axis) { main->UpdateNodeAxis(axis, 0); };
  env.printer = &ParaReportPrinter();
  SetEditParaModbusEnv(std::move(env));
  Openers().Register(WinKind::EditParaModbus, [main](const WinOpenArgs& a) { return OpenEditParaModbus(main, a); });
}

}  // namespace tavi
