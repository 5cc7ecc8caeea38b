#include "app/PntWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/FileDlgCore.h"
#include "app/MainForm.h"
#include "app/PrintWindows.h"
#include "app/WindowOpeners.h"
#include "common/MsgBox.h"
#include "position/PntFileOps.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/PntDialogs.h"

namespace tavi {

namespace {

// The main window's shared save dialog, folders and file history.
class CMainPntFileUi final : public IPntFileUi {
 public:
  explicit CMainPntFileUi(TMainForm& w) : w_(w) {}
  int SaveDialog(const QString& filter, int index, const QString& folder, const QString& name,
                 const QString& defaultExt, QString* path, int* chosenIndex) override {
    w_.PrepFileDlg(1, folder, defaultExt, filter, index, name);
    if (w_.ExecFileDlg(1, path) != 0) return -1;
    *chosenIndex = w_.FileDlgStateOf(1).filterIndex;
    return 0;
  }
  QString FolderDat() const override { return w_.GetFolderDat(); }
  void SetFolderDat(const QString& folder) override { w_.SetFolderDat(folder); }
  void AddFileHis(const QString& path) override { w_.AddFileHis(path); }

 private:
  TMainForm& w_;
};

WinOpenResult OpenEditPnt(TMainForm& main, IPntFileUi& fileUi, const WinOpenArgs& a) {
  WinOpenResult r;
  if (a.online) {
    // The editor of a connected axis comes with the transfers.
    ShowWinNotAvailable();
    r.noFactory = true;
    return r;
  }
  // A child of the main window until the work area takes it: it has the
  // main window's font from the start.
  auto* form = new TEditPntForm(&main, a.model, nullptr, &fileUi);
  if (!a.path.isEmpty()) {
    if (const int rc = form->ReadFilePnt(a.path, a.colSet != 0)) {
      delete form;
      r.rc = rc;
      return r;
    }
  }
  if (!a.caption.isEmpty()) form->setWindowTitle(a.caption);
  form->SetReport(&PntReportPrinter());
  form->setProperty(kPropChildKind, int(ChildKind::EditPnt));
  QMdiSubWindow* sub = main.MdiArea()->addSubWindow(form);
  sub->resize(sub->sizeHint().expandedTo(form->size() + QSize(8, 30)));
  sub->show();
  form->Grid()->setFocus();
  r.rc = 0;
  r.window = form;
  // Writing a table to a controller comes with the online editor.
  r.pressSaveCtl = [] { ShowWinNotAvailable(); };
  return r;
}

}  // namespace

void InstallPntWindows(TMainForm& main) {
  static std::unique_ptr<CMainPntFileUi> fileUi;
  fileUi = std::make_unique<CMainPntFileUi>(main);
  CMainPntFileUi* ui = fileUi.get();
  Openers().Register(WinKind::EditPnt, [&main, ui](const WinOpenArgs& a) { return OpenEditPnt(main, *ui, a); });
  Openers().Register(WinKind::SlctPosFrmt, [](const WinOpenArgs& a) {
    WinOpenResult r;
    TSlctPosFrmtForm dlg(a.owner, uint32_t(a.value));
    r.rc = RunPntDlg(dlg) == QDialog::Accepted ? 0 : 2;
    r.value = int(dlg.Frmt());
    return r;
  });
}

void InitPosExecute(TMainForm& main) {
  CInitPosSeq::Env env;
  env.ask = &ProgramPntAsk();
  env.closePntWindows = [](int axis) {
    CloseFormAxisEnv e;
    e.isPcMotionActive = Hooks().isPcMotionActive;
    e.msgBoxAxisPnt = [](int n, int m, int ax, int p, unsigned flags) { return ShowMsgBoxAxisPnt(n, m, ax, p, flags); };
    return CloseFormAxisPnt(axis, AxisWins(), e) == 0;
  };
  TInitPosForm dlg(&main, std::move(env));
  RunPntDlg(dlg);
}

}  // namespace tavi
