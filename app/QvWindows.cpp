#include "app/QvWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "app/PntWindows.h"
#include "app/WindowOpeners.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "position/PntFileOps.h"
#include "position/qv/ui/EditPntQVForm.h"

namespace tavi {

namespace {

WinOpenResult OpenEditPntQV(TMainForm& main, IPntFileUi& fileUi, const WinOpenArgs& a) {
  WinOpenResult r;
  const bool online = a.online && a.axis >= 0 && a.axis < kQntAxis;
  if (a.online && !online) return r;
  auto* form = new TEditPntQVForm(&main, a.model, online, online ? a.axis : -1, &fileUi);
  if (!online && !a.path.isEmpty()) {
    if (const int rc = form->ReadFilePnt(a.path)) {
      delete form;
      r.rc = rc;
      return r;
    }
  }
  if (!a.caption.isEmpty()) form->setWindowTitle(a.caption);
  form->SetEnv(PntEditEnv(main));
  // The standard editor of the axis in its two-end layout is the test-run
  // window; while it is open it owns the axis's motion.
  form->SetTestRunHooks([](int axis) { return AxisWins().IsOpen(AxisWinKind::EditPnt, axis); },
                        [&main](int axis) {
                          WinOpenArgs t;
                          t.kind = WinKind::EditPnt;
                          t.owner = &main;
                          t.axis = axis;
                          t.online = 1;
                          t.model = int32_t(uint32_t(GetAxisModel(axis)) << 16 | 1u);
                          t.caption = AxisCaptionText(axis, 1443);
                          Openers().Open(t);
                        });
  form->setProperty(kPropChildKind, int(ChildKind::EditPntQV));
  form->setProperty(kPropCanSaveCtl, form->CanSaveCtl());
  QObject::connect(form, &TEditPntQVForm::canSaveCtlChanged, form,
                   [form](bool on) { form->setProperty(kPropCanSaveCtl, on); });
  QMdiSubWindow* sub = main.MdiArea()->addSubWindow(form);
  sub->resize(sub->sizeHint().expandedTo(form->size() + QSize(8, 30)));
  if (online)
    RegisterAxisWindow(form, AxisWinKind::EditPntQV, a.axis, 0,
                       [p = QPointer<TEditPntQVForm>(form)] { return !p || p->CloseIfIdle() == 0; });
  sub->show();
  if (online) form->StartOnline();
  r.rc = 0;
  r.window = form;
  r.pressSaveCtl = [p = QPointer<TEditPntQVForm>(form)] {
    if (p) p->SaveToCtl();
  };
  return r;
}

}  // namespace

void InstallQvWindows(TMainForm& main) {
  Openers().Register(WinKind::EditPntQV,
                     [&main](const WinOpenArgs& a) { return OpenEditPntQV(main, MainPntFileUi(main), a); });
}

}  // namespace tavi
