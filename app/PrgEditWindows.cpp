/*
 * Opens the editor of a single press program, either on a connected axis or on one program of a
 * file, and supplies the backup dialog used as the program backup reader. An online request first
 * looks for an editor of the same axis and program and brings it back instead of creating a second
 * one; file editors are not shared.
 */
#include "app/PrgEditWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "common/MdiChild.h"
#include "common/MsgBoxFlags.h"
#include "data/AxisData.h"
#include "parameter/ui/BackupForm.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"

namespace tavi {

namespace {

WinOpenResult OpenProgramSrvPrss(TMainForm& main, const WinOpenArgs& a) {
  WinOpenResult r;
  const bool online = a.online && a.axis >= 0 && a.axis < kQntAxis;
  if (a.online && !online) return r;
  if (online) {
    if (TProgramSrvPrssForm* open = TProgramSrvPrssForm::Find(a.axis, a.program)) {
      // The parent is the MDI frame; it has to be shown as well, or a hidden editor would stay
      // invisible.
      if (QWidget* sub = open->parentWidget()) sub->show();
      open->setFocus();
      r.rc = 0;
      r.window = open;
      return r;
    }
  }
  auto* form = new TProgramSrvPrssForm(&main, online, a.program, online ? a.axis : -1);
  if (!online) {
    // A negative program number means none was chosen, and the file's program 0 is read: -1
    // becomes 0, 7 stays 7.
    if (const int rc = form->ReadFilePrg(a.path, std::max(a.program, 0))) {
      delete form;
      r.rc = rc;
      return r;
    }
  }
  form->setProperty(kPropChildKind, int(ChildKind::Other));
  QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
  if (online)
    RegisterAxisWindow(form, AxisWinKind::ProgramSrvPrss, a.axis, a.program,
                       [p = QPointer<TProgramSrvPrssForm>(form)] { return !p || p->CloseIfIdle() == 0; });
  ShowMdiChild(sub);
  // Started last, when the editor is already registered and shown.
  if (online) form->StartOnline();
  r.rc = 0;
  r.window = form;
  r.pressSaveCtl = [p = QPointer<TProgramSrvPrssForm>(form)] {
    if (p) p->tbSaveCtlClick();
  };
  return r;
}

}  // namespace

void InstallPrgEditWindows(TMainForm& main) {
  Openers().Register(WinKind::ProgramSrvPrss, [&main](const WinOpenArgs& a) { return OpenProgramSrvPrss(main, a); });
  SetPrgBackupReader([](QWidget* owner, int axis) {
    // Only kIdOk counts as a completed backup read.
    return (new TBackupForm(owner, kBkupRead, 0, axis))->ShowModal() == kIdOk;
  });
}

}  // namespace tavi
