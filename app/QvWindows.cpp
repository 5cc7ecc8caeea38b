#include "app/QvWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <vector>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "app/PntWindows.h"
#include "app/PrintWindows.h"
#include "app/WindowOpeners.h"
#include "common/MdiChild.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "monitor/ui/CalcCycleTimeWaveForm.h"
#include "position/PntFileOps.h"
#include "position/qv/ui/EditPntQVForm.h"

namespace tavi {

namespace {

// The velocity-profile window of an axis and side (one each): a child of
// the work area created on a picture's click, re-plotted after each
// recomputation while open, closed with the screen that opened it.
void ShowQvWave(TMainForm& main, QWidget* screen, const SQvWave& w, bool open) {
  if (w.Axis < 0 || w.Axis >= kQntAxis || !w.Cycle) return;
  QPointer<TCalcCycleTimeWaveForm>& slot = CalcCycleTimeWaveForm[w.Axis * 2 + w.Side];
  if (!slot && !open) return;
  // The window copies a full buffer of samples.
  std::vector<int32_t> samples(size_t(kCycleWaveMaxSamples), 0);
  std::copy_n(w.Cycle->Samples.begin(), std::min<size_t>(w.Cycle->Samples.size(), samples.size()), samples.begin());
  const int32_t unit = w.Unit == kQvPhys ? 1 : 0;
  if (!slot) {
    slot = new TCalcCycleTimeWaveForm(screen, samples.data(), w.Cycle->Count, w.Cycle->Step, w.Cycle->TimeMs, w.Maxv,
                                      unit, w.Side, w.Axis);
    QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), slot);
    // The frame goes with the screen, not only the window inside it.
    if (screen) QObject::connect(screen, &QObject::destroyed, sub, &QWidget::close);
    ShowMdiChild(sub);
  } else {
    slot->DspWaveVel(unit, w.Cycle->TimeMs, w.Cycle->Step, w.Cycle->Count, samples.data());
  }
  if (open) {
    auto* sub = qobject_cast<QMdiSubWindow*>(slot->parentWidget());
    if (sub) {
      sub->showNormal();
      RaiseFrameOf(sub);
    }
  }
}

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
  form->SetReport(&PntReportPrinter());
  form->SetWaveHook([&main, form](const SQvWave& w, bool open) { ShowQvWave(main, form, w, open); });
  form->setProperty(kPropChildKind, int(ChildKind::EditPntQV));
  form->setProperty(kPropCanSaveCtl, form->CanSaveCtl());
  QObject::connect(form, &TEditPntQVForm::canSaveCtlChanged, form,
                   [form](bool on) { form->setProperty(kPropCanSaveCtl, on); });
  QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
  if (online)
    RegisterAxisWindow(form, AxisWinKind::EditPntQV, a.axis, 0,
                       [p = QPointer<TEditPntQVForm>(form)] { return !p || p->CloseIfIdle() == 0; });
  ShowMdiChild(sub);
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
