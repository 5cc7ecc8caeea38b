/*
 * Ties the gain transfer's logic object, Run, to the controls of the tuning window. The
 * constructor installs hooks in the form and, if there is one, its wizard; a transfer asked for
 * there collects its input through InOfWindow and passes it to Run, which reaches the window
 * through the overridden interface methods. The test-run gain display is filled either from the
 * controller's registers or from the tuned values. Controls are found by object name, and the code
 * tolerates a missing one.
 */
#include "tuning/xfer/ui/GainXferUi.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include "common/MsgBoxFlags.h"
#include "record/ui/MonitSrvBuf.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"
#include "tuning/xfer/CtrlLock.h"
#include "tuning/xfer/RavXfer.h"
#include "tuning/xfer/ui/SlctModeMonitRavEriZeviForm.h"

namespace tavi {

namespace {

constexpr int kCapGainTestRun = 193;  // "試運転ｹﾞｲﾝ": the controller's gains are shown
// The order must match the six texts that the xfer functions fill, since SetGainPanels pairs panel
// and text by index.
const char* const kGainPanels[6] = {"pnlTestRunGainTuned_PG", "pnlTestRunGainTuned_FSG",
                                    "pnlTestRunGainTuned_PrptnlLoopVel", "pnlTestRunGainTuned_IntgrlLoopVel",
                                    "pnlTestRunGainTuned_TimeFiltrTrq", "pnlTestRunGainTuned_NoBandCntrlCrrnt"};

// A missing button reads as unchecked.
bool Checked(const TVozAzuTuningForm* f, const char* name) {
  auto* b = f->Ctrl<QAbstractButton>(QString::fromLatin1(name));
  return b && b->isChecked();
}

void SetLabel(const TVozAzuTuningForm* f, const char* name, const QString& t) {
  if (auto* l = f->Ctrl<QLabel>(QString::fromLatin1(name))) l->setText(t);
}

}  // namespace

// Run is declared before form_ and env_ and so is built first: it has to use the parameters, not
// those members, and env may be moved only afterwards. env.axes is dereferenced here and must not
// be null. Run also receives the address of the wizard's restart flag, or null without a wizard.
TGainXferUi::TGainXferUi(TVozAzuTuningForm* form, SGainXferUiEnv env)
    : QObject(form),
      Run(RavFns(), *env.axes, *this, &form->ValSMotionInit, form->Wizard ? &form->Wizard->FlgRestartPend : nullptr),
      form_(form),
      env_(std::move(env)) {
  if (form_->Wizard) form_->Wizard->WrtGainToCntlr = [this] { return WrtGainToCntlr(); };
  // The test-run gain display the wizard, the test-run page and the
  // cycle-time calculator refresh.
  if (form_->Wizard) form_->Wizard->RefreshGainTestRun = [this] { RefreshGainTestRun(); };
  if (form_->Wizard) form_->Wizard->NoGainSetWrt = [this] { return int(Run.NoGainSetWrt); };
  for (const char* n : {"cmbNoGainTestRun", "cmbTestRunGainDsp"}) {
    // One combo chooses the source of the gains and the other the gain set, so a change in either
    // redraws the display.
    if (auto* c = form_->Ctrl<QComboBox>(QString::fromLatin1(n)))
      connect(c, &QComboBox::currentIndexChanged, this, [this] { RefreshGainTestRun(); });
  }
  // The form's fields are read when the window is closing, not when the hook is installed, so Run
  // sees the current axis and write flag.
  form_->CloseQuery = [this] {
    return Run.CloseQuery(form_->NoAxis, form_->ModeMonitInit, form_->FlgWrtPara != 0);
  };
}

xfer::SGainXferIn TGainXferUi::InOfWindow() const {
  const TTuneWizard* w = form_->Wizard;
  xfer::SGainXferIn in;
  in.Axis = form_->NoAxis;
  // With an axis the drive variant is worked out from the axis data; offline (NoAxis below 0) the
  // form's own value is used.
  in.VariantDrv = form_->NoAxis >= 0 ? tune::GetVariantDrvTune(*env_.axes, form_->NoAxis, form_->KindMotor)
                                     : form_->VariantDrv;
  in.CapTuningMethod = tune::CapTune().CapTuningMethod != 0;
  if (auto* c = form_->Ctrl<QComboBox>(QStringLiteral("cmbNoGainAdjsting"))) in.SetChosen = c->currentIndex();
  in.MakerMode = env_.makerMode && env_.makerMode();
  // The fields below come from the wizard; without one they keep their defaults.
  if (!w) return in;
  const SDatRcrdAdjsted& r = w->DatRcrdAdjsted;
  in.GainPosTuned = r.GainPosTuned;
  in.Gains = {0, r.GainFfTuned, w->Tuned.VelLoopP, w->Tuned.VelLoopI, r.FilterTrqTuned, r.NoBandCrrntTuned};
  in.Act = {r.NoModel, r.NoLead, r.Stroke, w->Attitude != 0, r.KindDat == 1, r.LoadCrrier};
  // Dividing by 1000.0 keeps the fraction: 2500 gives 2.5.
  in.Lead = w->Lead / 1000.0;
  return in;
}

int TGainXferUi::WrtGainToCntlr() { return Run.WrtGainToCntlr(InOfWindow()); }

void TGainXferUi::SetGainPanels(const std::array<QString, 6>& t) {
  for (size_t k = 0; k < 6; ++k) SetLabel(form_, kGainPanels[k], t[k]);
}

// Flag 1 shows the controller's gains only while an axis is present; offline it falls through to
// the tuned ones. The texts are collected in a local array and reach the panels only after
// success, so an error leaves the six panels as they were.
int TGainXferUi::DspGainTestRun(int flag) {
  std::array<QString, 6> t;
  if (flag == 1 && form_->NoAxis >= 0) {
    auto* c = form_->Ctrl<QComboBox>(QStringLiteral("cmbNoGainTestRun"));
    const int set = c ? c->currentIndex() : 0;
    SetLabel(form_, "pnlTestRunNoGainAdjsted", xfer::NoGainSetText(set));
    const tune::ITuneAxis& ax = *env_.axes;
    const int axis = form_->NoAxis;
    if (const int e = xfer::GainTextsCntlr(form_->ParaInit, set, [&](uint16_t a) { return ax.RegLong(axis, a); }, &t))
      return e;
  } else {
    SetLabel(form_, "pnlTestRunNoGainAdjsted", xfer::NoGainSetText(Run.NoGainSetWrt));
    xfer::SGainXferIn in = InOfWindow();
    int32_t no = 0;
    // A missing function and a failing one both give kErrDspTuned. The number it returns completes
    // the gains, as InOfWindow does not calculate it.
    const auto fn = RavFns().CalcNoGainSrvRavEriZevi;
    if (!fn || fn(in.GainPosTuned, &no) != 0) return xfer::kErrDspTuned;
    in.Gains.NoGainSrv = no;
    if (const int e = xfer::GainTextsTuned(in.Gains, &t)) return e;
  }
  SetGainPanels(t);
  return 0;
}

void TGainXferUi::RefreshGainTestRun() {
  auto* c = form_->Ctrl<QComboBox>(QStringLiteral("cmbTestRunGainDsp"));
  // The choice is recognised by its displayed text, not its index, so the combo entry must equal
  // this caption exactly; any other text selects the tuned gains.
  const int flag = c && c->currentText() == RavCaption(kCapGainTestRun) ? 1 : 0;
  if (const int e = DspGainTestRun(flag)) ShowErr(e);
}

void TGainXferUi::EnblCtrlWrtPara(bool on) {
  // The flag is the inverse of on: 1 while the window is locked for a write. The CloseQuery hook
  // passes it to Run.
  form_->FlgWrtPara = on ? 0 : 1;
  xfer::SLockState s;
  s.NewModelSide = Checked(form_, "rdbSelectModelNewTuningModel");
  s.SysIdentify = Checked(form_, "rdbMassTransportSystemIdentification");
  s.CapSysIdentify = tune::CapTune().CapSysIdentify != 0;
  s.Online = form_->NoAxis >= 0;
  s.SimpleTuning = Checked(form_, "rdbTuningMethodSimpleTuning");
  s.SimpleManual = Checked(form_, "rdbTuningMethodSimpleManual");
  // A record number of -1 means there is no adjusted record.
  s.HasRcrd = form_->Wizard && form_->Wizard->NoRcrdAdjsted != -1;
  s.NoPage = form_->NoPage;
  for (const auto& [name, e] : xfer::CtrlsWrtPara(on, s))
    if (QWidget* w = form_->Ctrl(name)) w->setEnabled(e);
}

int TGainXferUi::Ask(const QString& text, unsigned flags) { return MsgBoxRavEriZevi(text, flags); }

void TGainXferUi::ShowErr(int code) {
  DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, code), form_->CodeLang, kMbIconWarning);
}

// Without the hook the editor counts as closed.
bool TGainXferUi::PntEditorOpen(int axis) { return env_.pntEditorOpen && env_.pntEditorOpen(axis); }

void TGainXferUi::EnblNextBack(bool on) {
  for (const char* n : {"spdbtnNext", "spdbtnBack"})
    if (QWidget* w = form_->Ctrl(QString::fromLatin1(n))) w->setEnabled(on);
}

int TGainXferUi::SlctModeMonit(int* mode) {
  // The dialog writes through an int32_t pointer, so the caller's int goes through a copy. Only
  // Yes changes that copy; after No or Cancel the same value is written back.
  int32_t m = *mode;
  TSlctModeMonitRavEriZeviForm dlg(form_, &m, form_->font());
  const int r = dlg.exec();
  *mode = m;
  return r;
}

void TGainXferUi::SetNoGainTestRun(int set) {
  // A changed index fires the signal connected in the constructor, so the gain display refreshes
  // without a separate call.
  if (auto* c = form_->Ctrl<QComboBox>(QStringLiteral("cmbNoGainTestRun"))) c->setCurrentIndex(set);
}

void TGainXferUi::SetNoGainAdjsted(const QString& text) { SetLabel(form_, "pnlTestRunNoGainAdjsted", text); }

void TGainXferUi::ActuatorSetWritten(int axis, uint32_t stn1, uint32_t stn2, const std::array<int32_t, 4>& loads) {
  if (env_.actuatorSetWritten) env_.actuatorSetWritten(axis, stn1, stn2, loads);
}

// After the monitoring mode was written the window's waveform engine reads
// the recorder's new shape.
void TGainXferUi::ReadBufferGeometry() {
  if (form_->pMonitSrvBuf) form_->pMonitSrvBuf->Core().ReadBufferGeometry();
}

// The form becomes the QObject parent and deletes the object, so callers must not delete the
// returned pointer.
TGainXferUi* AttachGainXfer(TVozAzuTuningForm* form, SGainXferUiEnv env) { return new TGainXferUi(form, std::move(env)); }

}  // namespace tavi
