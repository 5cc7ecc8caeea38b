/*
 * Opens the press program table, the program number choice and the tree's edit dialog, and
 * connects the menu, tool bar and tree actions to them. The actions fill a WinOpenArgs and go
 * through Openers(), where InstallPressWindows registers the function that builds each window; the
 * single program editor is registered by InstallPrgEditWindows. Dialogs and files of the program
 * table reach the main window through CPrssTblEnv. A result's rc is 0 on success, and 2 when one
 * of the modal dialogs here is not accepted.
 */
#include "app/PressWindows.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>

#include <memory>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/FileActions.h"
#include "app/MainForm.h"
#include "app/PrgEditWindows.h"
#include "app/PrintWindows.h"
#include "app/WindowOpeners.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/files/DataFileHdr.h"
#include "data/files/RecConv.h"
#include "print/SetPrintForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"
#include "press/tree/EditPrgTreeViewForm.h"

namespace tavi {

namespace {

constexpr int kMsgPrgEditing = 2096;  // the program is being edited; close its editor

// The main window's save dialog and file history, the axis choice and the
// report printer for the program tables.
class CPrssTblEnv final : public IPrssTblEnv {
 public:
  explicit CPrssTblEnv(TMainForm& w) : w_(w) {}
  // A cancelled dialog returns -1 before the data folder is touched; only an accepted path makes
  // its folder the start of the next dialog.
  int SaveDialog(const QString& name, QString* path) override {
    QString filter;
    int index = 1;
    MakeFilterPrgFile(&filter, &index);
    w_.PrepFileDlg(1, w_.GetFolderDat(), ExtPrgFile(), filter, index, name);
    if (w_.ExecFileDlg(1, path) != 0) return -1;
    w_.SetFolderDat(QFileInfo(*path).absolutePath());
    return 0;
  }
  void FileSaved(const QString& path) override { w_.AddFileHis(path); }
  int32_t SelectXferAxes(QWidget* owner) override { return SelectAxes(owner, kSlctPrssPrg); }
  bool PrintRange(QWidget* owner, int* first, int* last, int count) override {
    TSetRangeNoPrgForm dlg(owner, first, last, count);
    return RunPrssDlg(dlg) == QDialog::Accepted;
  }
  bool PrintSettings(QWidget* owner) override { return ExecSetPrint(owner); }
  int PrintPrograms(int axis, int first, int last, const SPrssPrg* recs, const QString& fileName) override {
    // The printer exists only between CreateReportPrinter and DeleteReportPrinter; outside that
    // time the caller gets -1.
    if (!pDRPrint) return -1;
    pDRPrint->SetPressPrograms(axis, first, last, recs, fileName);
    return pDRPrint->PrintPressProgram();
  }

 private:
  TMainForm& w_;
};

// Builds the table in a fixed order: read the file, set title and program, add the frame,
// register, show, and only then start the online work. The returned pressSaveCtl lets the caller
// trigger the form's save without knowing its class.
WinOpenResult OpenPrgrmTbl(TMainForm& main, const WinOpenArgs& a) {
  WinOpenResult r;
  const bool online = a.online && a.axis >= 0 && a.axis < kQntAxis;
  // An online request with an axis out of range fails here; it must not fall through and open as
  // an offline table.
  if (a.online && !online) return r;
  auto* form = new TPrgrmTblSrvPrssForm(&main, online, online ? a.axis : -1);
  if (!online && !a.path.isEmpty()) {
    if (const int rc = form->ReadFilePrg(a.path)) {
      // The form has no MDI frame and no registry entry yet, so deleting it undoes everything. The
      // reader's code goes to the caller. An offline call with an empty path skips the reading
      // altogether.
      delete form;
      r.rc = rc;
      return r;
    }
  }
  if (!a.caption.isEmpty()) form->setWindowTitle(a.caption);
  if (a.program >= 0) form->ShowProgram(a.program);
  form->setProperty(kPropChildKind, int(ChildKind::Other));
  // Room for the table's columns and a page of programs; the frame's
  // title bar comes on top.
  form->resize(form->sizeHint().expandedTo(QSize(900, 610)));
  QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
  // Only a table bound to an axis is registered. EditPrgTree looks in this registry, so a table
  // opened from a file does not block the tree's edit actions. The close callback counts a form
  // that is already gone as closed.
  if (online)
    RegisterAxisWindow(form, AxisWinKind::PrgrmTblSrvPrss, a.axis, 0,
                       [p = QPointer<TPrgrmTblSrvPrssForm>(form)] { return !p || p->CloseIfIdle() == 0; });
  ShowMdiChild(sub);
  form->Grid(0)->setFocus();
  if (online) form->StartOnline();
  r.rc = 0;
  r.window = form;
  // The caller may keep this callback longer than the window lives; the QPointer then is null and
  // the call does nothing.
  r.pressSaveCtl = [p = QPointer<TPrgrmTblSrvPrssForm>(form)] {
    if (p) p->tbSaveCtlClick();
  };
  return r;
}

}  // namespace

// With a negative axis the user picks the axis and then the program, and the program argument is
// replaced by that choice. With a given axis both values are used as they are.
void ShowPrgEdit(TMainForm& main, int axis, int program) {
  int b = axis;
  if (axis < 0) {
    const int32_t mask = SelectAxes(&main, kSlctPrssPrg);
    b = -1;
    // Takes the lowest chosen axis, since one call opens one window. Mask 20 (bits 2 and 4) gives
    // b = 2 and the loop ends; mask 0 leaves b at -1 and nothing opens.
    for (int i = 0; i < kQntAxis && b < 0; ++i)
      if (mask & (int32_t(1) << i)) b = i;
    if (b < 0) return;
    const WinOpenResult choice = RunChoice(&main, WinKind::SlctNoPrgrm, -1, 0, PrssPrgCount(b));
    if (choice.rc != 0) return;
    program = choice.value;
  }
  WinOpenArgs a;
  a.owner = &main;
  a.axis = b;
  a.online = 1;
  // A negative program stands for all programs and leads to the table; 0 is a valid program number
  // and opens its editor.
  a.kind = program < 0 ? WinKind::PrgrmTblSrvPrss : WinKind::ProgramSrvPrss;
  a.program = program;
  Openers().Open(a);
}

// The comment, copy and delete of one program from the axis tree: refused
// while the program's editor or its axis's table is open.
void EditPrgTree(TMainForm& main, int op) {
  const int axis = main.PopupAxisNo(), prg = main.PopupPrgNoOf();
  // The table blocks every program of its axis, while an editor blocks only its own program: with
  // program 5 open, program 6 can still be copied or deleted.
  if (AxisWins().IsOpen(AxisWinKind::PrgrmTblSrvPrss, axis) || AxisWins().IsOpen(AxisWinKind::ProgramSrvPrss, axis, prg)) {
    ShowMsgBox(MsgTextAbs(kMsgPrgEditing), kMbIconStop);
    return;
  }
  WinOpenArgs a;
  a.owner = &main;
  a.kind = WinKind::EditPrgTreeView;
  a.axis = axis;
  a.program = prg;
  // The operation travels in the general value field: 0 edits the comment, 1 copies, 2 deletes, as
  // the menu actions below pass it.
  a.value = op;
  Openers().Open(a);
}

// The dialog itself, modal, for a connected axis; the tree shows the
// program once it has been read back.
WinOpenResult OpenEditPrgTree(TMainForm& main, const WinOpenArgs& a) {
  WinOpenResult r;
  // The connection is checked again at this point, because the opener can be called by others than
  // EditPrgTree.
  if (a.axis < 0 || a.axis >= kQntAxis || a.program < 0 || !IsAxisCnct(a.axis)) return r;
  // The dialog gets the editor check as a callback, so it can ask about other program numbers
  // while it is open.
  TEditPrgTreeViewForm dlg(&main, a.axis, a.program, a.value, [](int axis, int prg) {
    return AxisWins().IsOpen(AxisWinKind::ProgramSrvPrss, axis, prg);
  });
  r.rc = RunPrssDlg(dlg) == QDialog::Accepted ? 0 : 2;
  return r;
}

void InstallPressWindows(TMainForm& main) {
  // SetPrssTblEnv takes a plain pointer, so the static owner keeps the object alive after this
  // function returns. The object refers to the main window, hence the pointer is withdrawn when
  // that is destroyed.
  static std::unique_ptr<CPrssTblEnv> env;
  env = std::make_unique<CPrssTblEnv>(main);
  SetPrssTblEnv(env.get());
  QObject::connect(&main, &QObject::destroyed, [] { SetPrssTblEnv(nullptr); });
  Openers().Register(WinKind::PrgrmTblSrvPrss, [&main](const WinOpenArgs& a) { return OpenPrgrmTbl(main, a); });
  InstallPrgEditWindows(main);
  Openers().Register(WinKind::EditPrgTreeView, [&main](const WinOpenArgs& a) { return OpenEditPrgTree(main, a); });
  Openers().Register(WinKind::SlctNoPrgrm, [](const WinOpenArgs& a) {
    WinOpenResult r;
    // The dialog writes its choice through a pointer, and the arguments are const, so it works on
    // a copy. The value is returned after a cancel too; callers must look at rc first, as
    // ShowPrgEdit does.
    int32_t value = a.value;
    TSlctNoPrgrmForm dlg(a.owner, a.count, &value, false);
    r.rc = RunPrssDlg(dlg) == QDialog::Accepted ? 0 : 2;
    r.value = value;
    return r;
  });
  Hooks().showPrgEdit = [&main](int axis, int program) { ShowPrgEdit(main, axis, program); };
  // A name without an action is skipped. The main window is the context object, so the connections
  // end with it.
  const auto on = [&main](const char* name, auto fn) {
    if (QAction* act = main.Act(QString::fromLatin1(name))) QObject::connect(act, &QAction::triggered, &main, fn);
  };
  on("PrgEdit", [&main] { ShowPrgEdit(main, -1, -1); });
  on("MenuEdtPrgrmTbl", [&main] { ShowPrgEdit(main, main.PopupAxisNo(), -1); });
  on("MenuEdtPrgrm", [&main] { ShowPrgEdit(main, main.PopupAxisNo(), main.PopupPrgNoOf()); });
  on("MenuEdtCmnt", [&main] { EditPrgTree(main, 0); });
  on("MenuCopyPrgrm", [&main] { EditPrgTree(main, 1); });
  on("MenuDelPrgrm", [&main] { EditPrgTree(main, 2); });
  on("FileLoadPrg", [&main] { FileLoadPrgExecute(main.FileHost()); });
  on("FileBackupOpenPrg", [&main] { FileBackupOpenPrgExecute(main.FileHost()); });
}

}  // namespace tavi
