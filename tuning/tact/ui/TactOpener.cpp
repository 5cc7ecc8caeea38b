#include "tuning/tact/ui/TactOpener.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "common/MdiChild.h"
#include "tuning/tact/TactLock.h"
#include "tuning/tact/TactRecord.h"
#include "tuning/window/RavError.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi::tact {

namespace {

QPointer<TTactTimeCalcForm> gTact;

// The tuning window's controls while the calculator is open (on) and after.
void Lock(TVozAzuTuningForm* tuning, bool on) {
  STactLockState s;
  s.Online = tuning->NoAxis >= 0 && tuning->NoAxis < tune::kQntAxisTune;
  s.HasRcrd = tuning->Wizard && tuning->Wizard->NoRcrdAdjsted != -1;
  s.CapMonitCur = tune::CapTune().CapMonitCur;
  for (const auto& [name, en] : CtrlsTactTime(on, s))
    if (QWidget* w = tuning->Ctrl(name)) w->setEnabled(en);
}

// Closes the calculator before the tuning window; a refused close keeps both.
class CCloseFirst : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close && gTact && !gTact->close()) {
      e->ignore();
      return true;
    }
    return false;
  }
};

}  // namespace

TTactTimeCalcForm* TactTimeCalcForm() { return gTact; }

TTactTimeCalcForm* OpenTactTimeCalc(TVozAzuTuningForm* tuning, const SDatTactTimeCalc& dat, STactEnv env) {
  if (gTact) return gTact;
  TTactTimeCalcForm* w = nullptr;
  const std::function<void()> lockPnt = env.lockPntEditorTools;
  try {
    w = new TTactTimeCalcForm(tuning, tuning->NoAxis, tuning->CodeLang, tuning->font(), dat, std::move(env));
  } catch (...) {
    DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, kErrTactOpen), tuning->CodeLang, 0x30);
    return nullptr;
  }
  w->setAttribute(Qt::WA_DeleteOnClose);
  // A child window of the tuning window's MDI area, as the tuning window is;
  // a tuning window of its own (no area) gets a top-level one.
  auto* tuningSub = qobject_cast<QMdiSubWindow*>(tuning->parentWidget());
  QMdiArea* area = tuningSub ? tuningSub->mdiArea() : nullptr;
  QMdiSubWindow* sub = nullptr;
  if (area) {
    sub = AddMdiChild(area, w);
    // A fixed border without a maximise button: the window opens at its own
    // size (within the work area), which the user does not change.
    sub->setWindowFlags((sub->windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    // Its frame goes with it however it is closed.
    QObject::connect(w, &QObject::destroyed, sub, [sub] { sub->deleteLater(); });
  } else {
    w->setWindowFlag(Qt::Window, true);
  }
  gTact = w;
  Lock(tuning, true);
  QPointer<TVozAzuTuningForm> t = tuning;
  QObject::connect(w, &QObject::destroyed, tuning, [t] {
    if (t) Lock(t, false);
  });
  if (sub) {
    // Inside the work area, in front.
    ShowMdiChild(sub);
  } else {
    w->show();
  }
  // The axis's open position editor keeps its tools locked meanwhile.
  if (lockPnt) lockPnt();
  return w;
}

int TactRecordOfTuning(TVozAzuTuningForm* tuning, const tune::ITuneAxis& axes, SDatTactTimeCalc* out) {
  TTuneWizard* z = tuning->Wizard;
  if (!z) return kErrTactOpen;
  const int axis = tuning->NoAxis;
  const bool online = axis >= 0 && axis < tune::kQntAxisTune;
  if (online && z->FlgRestartPend) {
    if (!z->OfferRestart || !z->OfferRestart()) return -1;
    z->FlgRestartPend = 0;
    if (z->RefreshGainTestRun) z->RefreshGainTestRun();
  }
  STactRecordIn in;
  in.Rec = z->DatRcrdAdjsted;
  in.Lead = z->Lead;
  in.Attitude = z->Attitude;
  in.InrtiaTotal = z->InrtiaTotal;
  in.TrqFrctnDynamic = z->TrqFrctnDynamic;
  in.CffcntFrctnViscs = z->CffcntFrctnViscs;
  in.NoRuleSmplTune = z->NoRuleSmplTune;
  in.KindMotor = tuning->KindMotor;
  in.VariantDrv = tuning->VariantDrv;
  in.CapTuningMethod = tune::CapTune().CapTuningMethod == 1;
  in.Online = online;
  if (online) {
    in.Inp = axes.ItemLong(axis, 7, 8);
    in.ParaInitVal = tuning->ParaInit.Val;
  }
  in.ValSMotionInit = tuning->ValSMotionInit;
  return TactRecordOfWindow(RavFns(), in, out);
}

void InstallTactTimeOpener(TVozAzuTuningForm* tuning, std::function<int(SDatTactTimeCalc*)> record,
                           std::function<STactEnv()> env) {
  auto* button = tuning->Ctrl<QAbstractButton>("spdbtnDspFormTactTimeCalc");
  if (!button) return;
  // The calculator opens from the test-run and save pages only.
  button->setEnabled(tuning->NoPage == 4 || tuning->NoPage == 5);
  tuning->installEventFilter(new CCloseFirst(tuning));
  QObject::connect(button, &QAbstractButton::clicked, tuning,
                   [tuning, record, env] {
                     SDatTactTimeCalc dat;
                     if (const int rc = record(&dat); rc != 0) {
                       if (rc > 0)
                         DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, rc), tuning->CodeLang, 0x30);
                       return;
                     }
                     OpenTactTimeCalc(tuning, dat, env());
                   });
}

}  // namespace tavi::tact
