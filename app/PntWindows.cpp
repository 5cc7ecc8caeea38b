/*
 * Makes the position editors as child windows and supplies what they need from the main window:
 * file dialogs, axis choice, passwords and the move dialog. A registered factory builds the form,
 * with an axis store when online, and ShowPntEditor then loads, equips, registers and shows it.
 * For an opening that must wait for a controller reload, DeferEditPntDova queues the reads and
 * leaves a mask bit for the poll timer. The factories and MainPntFileUi share one file-dialog
 * object, which InstallPntWindows creates before it registers them.
 */
#include "app/PntWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/FileActions.h"
#include "app/FileDlgCore.h"
#include "app/MainForm.h"
#include "app/PollTimers.h"
#include "app/PrintWindows.h"
#include "app/SmplTuneHooks.h"
#include "app/WindowOpeners.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "axis/TeachMode.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "position/PntAxis.h"
#include "position/PntFileOps.h"
#include "position/PntRegXfer.h"
#include "position/dova/ui/EditPntDovaForm.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/MoveForm.h"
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
    // A dialog result other than 0 becomes -1, and chosenIndex is then left unwritten.
    if (w_.ExecFileDlg(1, path) != 0) return -1;
    *chosenIndex = w_.FileDlgStateOf(1).filterIndex;
    return 0;
  }
  int OpenDialog(const QString& filter, int index, const QString& folder, QString* path) override {
    w_.PrepFileDlg(0, folder, QString(), filter, index, QString());
    return w_.ExecFileDlg(0, path) != 0 ? -1 : 0;
  }
  QString FolderDat() const override { return w_.GetFolderDat(); }
  void SetFolderDat(const QString& folder) override { w_.SetFolderDat(folder); }
  void AddFileHis(const QString& path) override { w_.AddFileHis(path); }

 private:
  TMainForm& w_;
};

// The position editors in the work area, in window order.
std::vector<TEditPntForm*> PntForms(TMainForm& main) {
  // Child windows holding another type of form are skipped, so the list may be empty.
  std::vector<TEditPntForm*> out;
  for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
    if (auto* f = qobject_cast<TEditPntForm*>(sub->widget())) out.push_back(f);
  return out;
}


// A position editor made by `make` (null: the arguments name no window)
// into the work area: its file read, caption, report printer, services and
// registry entry, shown; one of a connected axis reads its table.
template <class Form, class Report>
WinOpenResult ShowPntEditor(TMainForm& main, const WinOpenArgs& a, Form* form, Report* report, ChildKind child,
                            AxisWinKind kind) {
  WinOpenResult r;
  if (!form) return r;
  const bool online = a.online != 0;
  // The file is read before the form joins the work area, so a failed read deletes the form
  // without a window having appeared and hands the read's code to the caller. An empty path skips
  // the read.
  if (!online && !a.path.isEmpty()) {
    if (const int rc = form->ReadFilePnt(a.path, a.colSet != 0)) {
      delete form;
      r.rc = rc;
      return r;
    }
  }
  if (!a.caption.isEmpty()) form->setWindowTitle(a.caption);
  form->SetReport(report);
  form->setProperty(kPropChildKind, int(child));
  form->SetEnv(PntEditEnv(main));
  // The property is set once by hand because the signal only brings later changes; from then on it
  // follows the form.
  form->setProperty(kPropCanSaveCtl, form->CanSaveCtl());
  QObject::connect(form, &Form::canSaveCtlChanged, form, [form](bool on) { form->setProperty(kPropCanSaveCtl, on); });
  QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
  // Only online editors enter the per-axis registry. Their close callback reports success when the
  // form is already gone, since the guarded pointer is then null, and otherwise only when
  // CloseIfIdle returns 0.
  if (online)
    RegisterAxisWindow(form, kind, a.axis, 0, [p = QPointer<Form>(form)] { return !p || p->CloseIfIdle() == 0; });
  ShowMdiChild(sub);
  form->Grid()->setFocus();
  // The controller is read last, when the form has its services, is registered for its axis and is
  // shown.
  if (online) form->StartOnline();
  r.rc = 0;
  r.window = form;
  // The caller may keep this callback longer than the window lives; the guarded pointer then makes
  // it do nothing.
  r.pressSaveCtl = [p = QPointer<Form>(form)] {
    if (p) p->bSaveCtClick();
  };
  return r;
}

// An online request with an axis outside 0 to kQntAxis - 1 yields false here. The factories tell
// it from an offline request by a.online and pass a null form, so no window is made.
bool OnlineAxis(const WinOpenArgs& a) { return a.online && a.axis >= 0 && a.axis < kQntAxis; }

WinOpenResult OpenEditPnt(TMainForm& main, IPntFileUi& fileUi, const WinOpenArgs& a) {
  const bool online = OnlineAxis(a);
  // A child of the main window until the work area takes it: it has the
  // main window's font from the start.
  TEditPntForm* form = a.online && !online ? nullptr
                                           : new TEditPntForm(&main, a.model, online ? MakeStorePntAxis(a.axis) : nullptr,
                                                              &fileUi);
  // A valid online axis implies that the form was made, so the pointer is not null here.
  if (online) AttachSmplTuneToEditor(main, form);
  return ShowPntEditor(main, a, form, &PntReportPrinter(), ChildKind::EditPnt, AxisWinKind::EditPnt);
}

// The small-controller editor: of a connected axis (its table is read), of
// a file or backup, or a new table of the pattern that axis -100 - p names.
WinOpenResult OpenEditPntDova(TMainForm& main, IPntFileUi& fileUi, const WinOpenArgs& a) {
  const bool online = OnlineAxis(a);
  // Axis -100 names pattern 0 and -103 pattern 3. Anything above -100, such as -1 or a real axis,
  // gives -1 for no pattern.
  const int pattern = a.axis <= -100 ? -100 - a.axis : -1;
  TEditPntDovaForm* form =
      a.online && !online
          ? nullptr
          : new TEditPntDovaForm(&main, a.model, online ? MakeStorePntAxis(a.axis) : nullptr, pattern, &fileUi);
  return ShowPntEditor(main, a, form, &DovaReportPrinter(), ChildKind::EditPntDova, AxisWinKind::EditPntDova);
}

}  // namespace

SPntEditEnv PntEditEnv(TMainForm& main) {
  SPntEditEnv env;
  // Finds the online editor with unsaved changes on the lowest axis, brings it to the front and
  // returns that axis. With changes on axes 5 and 2 the result is 2; with none it is -1 and no
  // window is raised. Editors on files don't count.
  env.editorWithChanges = [&main] {
    int lowest = -1;
    TEditPntForm* front = nullptr;
    for (TEditPntForm* f : PntForms(main)) {
      const int a = f->Table().AxisEdit;
      if (f->Table().IsOnline && f->IsChgData() && (lowest < 0 || a < lowest)) {
        lowest = a;
        front = f;
      }
    }
    // The form sits inside a child window of the work area, so its parent is raised rather than
    // the form itself.
    if (front && front->parentWidget()) front->parentWidget()->raise();
    return lowest;
  };
  env.selectXferAxes = [&main] { return SelectAxes(&main, kSlctXferPnt); };
  env.askPassword = [&main](int code) { return AskCode(&main, code); };
  env.askSwitchToTeachMode = [](int axis) { return AskSwitchToTeachMode(axis); };
  env.openMonitor = [&main](int axis) { ShowMonitAxis(main.FileHost(), axis); };
  env.moveFormOpen = [] { return TMoveForm::Current() != nullptr; };
  env.openMoveForm = [&main] {
    SMoveAllEnv moveEnv;
    // Lets the move dialog ask whether an axis has an online position editor open; the windows are
    // searched anew at each call.
    moveEnv.editorOpen = [&main](int axis) {
      for (TEditPntForm* f : PntForms(main))
        if (f->Table().IsOnline && f->Table().AxisEdit == axis) return true;
      return false;
    };
    TMoveForm dlg(&main, &ProgramPntAsk(), moveEnv);
    dlg.exec();
  };
  return env;
}

namespace {
std::unique_ptr<CMainPntFileUi> pntFileUi;
}  // namespace

// The object is made on first demand if InstallPntWindows has not run. Once it exists, the
// argument has no effect and the same object is returned.
IPntFileUi& MainPntFileUi(TMainForm& main) {
  if (!pntFileUi) pntFileUi = std::make_unique<CMainPntFileUi>(main);
  return *pntFileUi;
}

void TMainForm::DeferEditPntDova(int axis) {
  if (axis < 0 || axis >= kQntAxis || !Poll) return;
  int32_t total = 0;
  // The count restarts at 0 and the expected number is set to -1, so the two cannot match while
  // the reads are being queued. The poll timer compares them to decide that the reload is
  // complete.
  SetInfoRegCnt(axis, 0);
  SetInfoRegExpct(axis, -1);
  // If queuing fails, the expected number stays -1 and no opening is marked.
  if (QueuePntInfoReads(axis, &total) != 0) return;
  SetInfoRegExpct(axis, total);
  // Marked last, when the total is known: with 120 registers expected, Timer1 opens the editor
  // once the count is 120, after any password it must ask for.
  Poll->MaskOpenPntDova |= int32_t(1) << axis;
}

void InstallPntWindows(TMainForm& main) {
  // A hook that is already set is kept.
  if (!Hooks().isPcMotionActive) Hooks().isPcMotionActive = [](int axis) { return IsPcMotionActive(axis) != 0; };
  // Replaces any object made earlier, so references taken from MainPntFileUi before this call end
  // here. The factories below keep the raw pointer, so the object must live as long as they can be
  // called.
  pntFileUi = std::make_unique<CMainPntFileUi>(main);
  IPntFileUi* ui = pntFileUi.get();
  Openers().Register(WinKind::EditPnt, [&main, ui](const WinOpenArgs& a) { return OpenEditPnt(main, *ui, a); });
  Openers().Register(WinKind::EditPntDova,
                     [&main, ui](const WinOpenArgs& a) { return OpenEditPntDova(main, *ui, a); });
  Openers().Register(WinKind::SlctPosFrmt, [](const WinOpenArgs& a) {
    WinOpenResult r;
    TSlctPosFrmtForm dlg(a.owner, uint32_t(a.value));
    // Accepting gives 0 and any other ending 2. The format is filled in either way, so the caller
    // must look at rc before using the value.
    r.rc = RunPntDlg(dlg) == QDialog::Accepted ? 0 : 2;
    r.value = int(dlg.Frmt());
    return r;
  });
}

void SetEnblCtrlsPnt(TMainForm& main, int axis) {
  for (TEditPntForm* f : PntForms(main))
    if (f->Table().IsOnline && f->Table().AxisEdit == axis) f->SetEnblCtrls();
}

// Walks the child windows itself because PntForms collects only the other editor type.
void SetEnblCtrlsPntDova(TMainForm& main, int axis) {
  for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
    if (auto* f = qobject_cast<TEditPntDovaForm*>(sub->widget()); f && f->Table().IsOnline && f->Table().AxisEdit == axis)
      f->SetEnblCtrls();
}

void InitPosExecute(TMainForm& main) {
  CInitPosSeq::Env env;
  env.ask = &ProgramPntAsk();
  // Tells the sequence whether the position windows of the axis are closed: true only when
  // CloseFormAxisPnt returns 0. The motion hook is read at each call, so one set later still takes
  // effect.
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
