/*
 * Binds the tuning window's identification page to CSysIdent: it reads the named controls and
 * controller items into a run, drives the sequence with a 100 ms timer and answers its calls for
 * messages, chart and page state. Ensure builds the sequence on first use, on the form's motion
 * and recorder when both exist, otherwise on a pair of its own. Start needs Ensure first and then
 * starts the timer, which Tick stops once the sequence is idle. The pending restart lives in the
 * wizard, so it is copied into the run and back after Start.
 */
#include "tuning/ident/ui/IdentPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/MotionSeq.h"
#include "record/ui/MonitSrvBuf.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi {

namespace {

constexpr int kTickMs = 100;
constexpr int kErrStart = 63;
constexpr int kErrSaveCsv = 76;
// The chart's series titles: the velocity response and the current feedback.
constexpr int kCapResponse = 122, kCapFeedback = 124;
// The page's edits in the order of ident::Edt.
const char* const kEdtName[ident::kQntEdt] = {"edtMassTransportStartPosition", "edtMassTransportEndPosition",
                                               "edtMassTransportAcceleration", "edtMassTransportDeceleration",
                                               "edtMassTransportVelocity",     "edtMassTransport_MassTransport"};
// Same order as kEdtName and ident::Edt, since InfoConf picks the caption with the index that
// Focus uses for the edit.
const char* const kLblName[ident::kQntEdt] = {"lblMassTransportStartPosition", "lblMassTransportEndPosition",
                                               "lblMassTransportAcceleration", "lblMassTransportDeceleration",
                                               "lblMassTransportVelocity",     "lblMassTransport_MassTransport"};
// Controller items the run reads (region, item).
struct It {
  int r, i;
};
constexpr It kMaxv{6, 3}, kMaxa{6, 4}, kMaxd{6, 5}, kLiml{6, 1}, kAtyp{6, 6}, kInp{7, 8}, kSpow{7, 11},
    kDpow{7, 12}, kFmnt{7, 53}, kSup2{0, 5}, kMini{2, 66}, kScrv{8, 39}, kPlfg{8, 32};

int32_t Item(int axis, It it) {
  int32_t v = 0;
  GetMapItemLong(axis, it.r, it.i, 0, &v);
  return v;
}

}  // namespace

TIdentPage::TIdentPage(TVozAzuTuningForm* form) : QObject(form), form_(form), timer_(new QTimer(this)) {
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  // Connects a button by name to a method; a name without a control is passed over without an
  // error.
  auto button = [&](const char* name, void (TIdentPage::*fn)()) {
    if (auto* b = form_->Ctrl<QAbstractButton>(QString::fromLatin1(name)))
      connect(b, &QAbstractButton::clicked, this, [this, fn] { (this->*fn)(); });
  };
  button("bitbtnMassTransportStartSystemIdentification", &TIdentPage::Start);
  button("bitbtnMassTransportStopSystemIdentification", &TIdentPage::Stop);
  button("bitbtnSetPtnRunFastestSysIdentify", &TIdentPage::Fastest);
  button("rdbMassTransportResultRunGraphVelocity", &TIdentPage::SelectSeries);
  button("rdbMassTransportResultRunGraphCurrent", &TIdentPage::SelectSeries);
  // The hidden tool button clicks the speed button.
  button("spdbtnSaveCsvBitmapMovResultSysIdentify", &TIdentPage::SaveCsv);
  askCsvPath = [form](const QString& filter) { return RavFileDialog(form, filter, QStringLiteral("csv"), true); };
}

void TIdentPage::SaveCsv() {
  CMonitSrvBuf* c = Chart();
  if (!c) return;
  const QString path = askCsvPath ? askCsvPath(QStringLiteral("ｼｽﾃﾑ同定ﾓﾆﾀﾘﾝｸﾞﾃﾞｰﾀ (*.csv)|*.csv")) : QString();
  // An empty path means that no file was chosen and ends without a message.
  if (path.isEmpty()) return;
  if (c->Core().SaveCsv(path) != 0) ShowErr(kErrSaveCsv);
}

TIdentPage::~TIdentPage() {
  // The sequence holds references to the motion and the recorder, so it has to go before the
  // objects they refer to.
  seq_.reset();
  ownMotion_.reset();
  ownEngine_.reset();
}

bool TIdentPage::Ensure() {
  const int axis = form_->NoAxis;
  if (axis < 0 || axis > 15) return false;
  if (seq_) return true;
  if (form_->pCtrlMotion && form_->pMonitSrvBuf) {
    motion_ = form_->pCtrlMotion.get();
    engine_ = form_->pMonitSrvBuf;
  } else {
    // A pair of the page's own is made only when neither the recorder nor the motion of this axis
    // is in use elsewhere; for axis 3, bit 3 (0x8) of both masks must be clear. A recorder that
    // throws on construction leads to the same refusal.
    if ((CSrvBufCore::GetAxisMaskInUse() >> axis & 1u) || (GetCtrlMotionMask() >> axis & 1u)) return false;
    try {
      ownEngine_ = std::make_unique<CMonitSrvBuf>(form_, axis, QStringLiteral("0"));
    } catch (...) {
      return false;
    }
    ownMotion_ = std::make_unique<CCtrlMotion>(this, axis);
    motion_ = ownMotion_.get();
    engine_ = ownEngine_.get();
  }
  PlaceChart();
  seq_ = std::make_unique<ident::CSysIdent>(axis, RavFns(), engine_->Core(), *engine_, *motion_, *this);
  return true;
}

void TIdentPage::EnterPage() {
  CMonitSrvBuf* c = Chart();
  // A run in progress keeps its series and zoom: coming back to the page then only places the
  // chart.
  if (!c || (seq_ && seq_->Running())) {
    PlaceChart();
    return;
  }
  if (tune::CapTune().CapSysIdentify != 0) c->Core().Stop();
  c->ClearAllSeries();
  PlaceChart();
  c->ResetZoomX();
  c->ResetZoomY();
  c->ShowLegend(true);
  c->ShowGridYRight(false);
  c->ShowSelBand(false);
  // A new engine counts currents in mA and the test-run page sets percent:
  // set here, the evaluation hands the tuning library the same unit
  // whichever page the user came from.
  c->Core().SetUnitPosPls(0);
  c->Core().SetUnitCurPct(1);
  c->SetSeriesTitle(0, RavCaption(kCapResponse));
  c->SetSeriesTitle(1, RavCaption(kCapFeedback));
  for (int s = 2; s < 7 && s < c->SeriesCount(); ++s) c->SetSeriesActive(s, false);
  SelectSeries();
  c->ShowInfoLabel(false);
}

void TIdentPage::PlaceChart() {
  PlaceChartBelowBar(Chart(), form_->Ctrl(QStringLiteral("pnlMassTransportIdentificationGraph")),
                     form_->Ctrl(QStringLiteral("tlbMassTransportResultRunGraphTop")));
}

// The run's chart: velocity +-1.05 v, time 0 .. ms, only the chosen series
// of the two recorded.
void TIdentPage::PrepChart(double v, double ms) {
  if (!engine_) return;
  CMonitSrvBuf& c = *engine_;
  PlaceChart();
  c.SetInfoLabelText(QString());
  c.ShowSelBand(false);
  for (int s = 2; s < c.SeriesCount(); ++s) c.SetSeriesActive(s, false);
  SelectSeries();
  // At v = 500 mm/s the axis runs from -525 to 525, so both directions of the shuttle fit with a
  // small margin.
  c.SetRangeY(-1.05 * v, 1.05 * v);
  c.UpdateScrollRangeY();
  c.SetScrollPosY(0);
  c.UpdateScrollPageY();
  c.ResetZoomY();
  c.SetRangeX(0, ms);
  c.ResetZoomX();
}

void TIdentPage::EndChart() {
  if (!engine_) return;
  engine_->SetScrollPosX(0);
  engine_->UpdateScrollPageY();
}

ident::SIdentRun TIdentPage::RunOfPage() const {
  ident::SIdentRun r;
  auto text = [this](const char* n) {
    auto* e = form_->Ctrl<QLineEdit>(QString::fromLatin1(n));
    return e ? e->text() : QString();
  };
  // Indexes 0 and 1 are kEdtStart and kEdtEnd. An edit that is not found gives an empty text.
  for (int i = 0; i < 2; ++i) r.Page.Pos[i] = text(kEdtName[i]);
  r.Page.Acc = text(kEdtName[ident::kEdtAcc]);
  r.Page.Dcl = text(kEdtName[ident::kEdtDcl]);
  r.Page.Vel = text(kEdtName[ident::kEdtVel]);
  r.Page.Load = text(kEdtName[ident::kEdtLoad]);
  if (auto* c = form_->Ctrl<QComboBox>(QStringLiteral("cmbSlctFinPosSysIdentify"))) r.Page.FinStart = c->currentIndex() == 1;
  const TTuneWizard* w = form_->Wizard;
  if (w) {
    r.Act.NoModel = w->DatRcrdAdjsted.NoModel;
    r.Act.Stroke = w->DatRcrdAdjsted.Stroke;
    r.Act.LoadCrrier = w->DatRcrdAdjsted.LoadCrrier;
    r.Act.Lead = w->Lead;
    r.Act.Attitude = w->Attitude;
    r.Act.TypeMotion = w->TypeMotion;
    r.Act.Viscs = w->CffcntFrctnViscs;
    r.Act.Dyn = w->TrqFrctnDynamic;
  }
  r.Act.KindMotor = form_->KindMotor;
  r.Act.VariantDrv = form_->VariantDrv;
  // The stroke is in mm and the position checks count 0.001 mm: 800 becomes 800000.
  r.StrokeEnd = r.Act.Stroke * 1000;
  const int axis = form_->NoAxis;
  ident::SIdentCtlr& c = r.Ctlr;
  // Offline the controller values keep their defaults, and MinSmpl and CodeShort stay at 15000 and
  // 65, as they do for a model without a row.
  c.Online = axis >= 0 && axis <= 15;
  if (c.Online) {
    c.MaxV = Item(axis, kMaxv);
    c.MaxA = Item(axis, kMaxa);
    c.MaxD = Item(axis, kMaxd);
    c.Inp = Item(axis, kInp);
    c.Atyp = uint32_t(Item(axis, kAtyp));
    uint16_t addr = 0, len = 0;
    // SUP2 is read only after the item proves to have an address; a controller without it leaves
    // RaiseToMini false whatever ATYP says.
    c.RaiseToMini = (c.Atyp >> 24 & 1) != 0 && GetMapItemSpan(axis, kSup2.r, kSup2.i, 0, &addr, &len) == 0 &&
                    addr != 0 && (uint32_t(Item(axis, kSup2)) >> 24 & 1) != 0;
    c.Mini = uint32_t(Item(axis, kMini));
    c.Spow = Item(axis, kSpow);
    c.Dpow = Item(axis, kDpow);
    c.Liml = Item(axis, kLiml);
    c.Scrv = Item(axis, kScrv);
    c.Plfg = Item(axis, kPlfg);
    r.Fmnt = uint32_t(Item(axis, kFmnt));
    if (const SCntlrModel* m = CntlrModelRow(GetAxisModel(axis))) {
      r.MinSmpl = m->MinIdSmpl;
      r.CodeShort = m->ErrFewSmpl;
    }
  }
  c.DigitDecPos = form_->DigitDecPos;
  r.Cap = tune::CapTune().CapSysIdentify;
  r.RestartPend = RestartPend() != 0;
  return r;
}

void TIdentPage::Start() {
  if (!Ensure()) {
    // A negative axis number stays silent; any other failure of Ensure shows 63.
    if (form_->NoAxis >= 0) ShowErr(kErrStart);
    return;
  }
  seq_->Start(RunOfPage());
  // Copied whatever Start returned: with confirmation 16 no run begins, yet the parameter is
  // written and the controller still waits for its restart.
  RestartPend() = seq_->RestartPend() ? 1 : 0;
  if (seq_->Running()) timer_->start();
}

uint8_t& TIdentPage::RestartPend() const { return form_->Wizard->FlgRestartPend; }

void TIdentPage::Stop() {
  if (seq_) seq_->ReqStop();
}

void TIdentPage::Tick() {
  if (seq_) seq_->Tick();
  // Tested after the step, so the timer stops on the same tick that ends the run.
  if (!seq_ || !seq_->Running()) timer_->stop();
}

void TIdentPage::Fastest() {
  // Works on a copy of the page and needs no sequence, so it can be used before the first Start.
  // The edits change only when Written is set; a No to confirmation 2 leaves them as typed.
  ident::SIdentRun r = RunOfPage();
  const ident::SIdentFast f = ident::FastestIdent(RavFns(), &r.Page, r.Act, r.Ctlr, r.StrokeEnd, [this] {
    return AskConf(2);
  });
  if (f.Focus != ident::kEdtNone) Focus(f.Focus);
  if (f.Code != 0) return ShowErr(f.Code);
  if (!f.Written) return;
  for (auto [edt, t] : {std::pair{ident::kEdtVel, r.Page.Vel}, {ident::kEdtAcc, r.Page.Acc}, {ident::kEdtDcl, r.Page.Dcl}})
    if (auto* e = form_->Ctrl<QLineEdit>(QString::fromLatin1(kEdtName[edt]))) e->setText(t);
}

void TIdentPage::SelectSeries() {
  CMonitSrvBuf* c = Chart();
  if (!c) return;
  auto* vel = form_->Ctrl<QRadioButton>(QStringLiteral("rdbMassTransportResultRunGraphVelocity"));
  auto* cur = form_->Ctrl<QRadioButton>(QStringLiteral("rdbMassTransportResultRunGraphCurrent"));
  c->SetSeriesActive(0, vel && vel->isChecked());
  c->SetSeriesActive(1, cur && cur->isChecked());
}

void TIdentPage::ShowErr(int code) {
  DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, code), form_->CodeLang, kMbIconWarning);
}

bool TIdentPage::AskConf(int conf) {
  return MsgBoxRavEriZevi(RavConfText(conf), kMbYesNo | kMbIconQuestion) == kIdYes;
}

void TIdentPage::InfoConf(int conf, int edt, const QString& limit) {
  QString text = RavConfText(conf);
  if (edt >= 0 && edt < ident::kQntEdt) {
    auto* l = form_->Ctrl<QLabel>(QString::fromLatin1(kLblName[edt]));
    int at = 0;
    // The first %ls takes the edit's caption and the second the limit. The position moves past the
    // inserted text, so a %ls inside a caption is not replaced in turn; with fewer placeholders
    // the loop stops.
    for (const QString& part : {l ? l->text() : QString(), limit}) {
      at = text.indexOf(QStringLiteral("%ls"), at);
      if (at < 0) break;
      text.replace(at, 3, part);
      at += int(part.size());
    }
  }
  MsgBoxRavEriZevi(text, kMbOk | kMbIconInformation);
}

void TIdentPage::MainMsg(int msg, int arg) {
  ShowMsgBox(MsgText(msg).replace(QStringLiteral("%d"), QString::number(arg)), kMbOk | kMbIconInformation);
}

void TIdentPage::Focus(int edt) {
  // The index is used unchecked, so callers must leave out kEdtNone (-1), as CSysIdent::Start and
  // Fastest do.
  if (auto* e = form_->Ctrl<QLineEdit>(QString::fromLatin1(kEdtName[edt]))) {
    e->setFocus();
    e->selectAll();
  }
}

void TIdentPage::EnblPage(bool usable) {
  for (const char* n : kEdtName)
    if (QWidget* w = form_->Ctrl(QString::fromLatin1(n))) w->setEnabled(usable);
  // The Stop button is not in this list, so locking the page for a run leaves it as it was.
  for (const char* n : {"cmbSlctFinPosSysIdentify", "bitbtnSetPtnRunFastestSysIdentify",
                        "bitbtnMassTransportStartSystemIdentification", "rdbMassTransportAssignment", "spdbtnBack",
                        "spdbtnNext"})
    if (QWidget* w = form_->Ctrl(QString::fromLatin1(n))) w->setEnabled(usable);
}

void TIdentPage::Results(const QString& jt, const QString& bm, const QString& dm) {
  for (auto [n, t] : {std::pair{"pnlMassTransport_Jt", jt}, {"pnlMassTransport_Bm", bm}, {"pnlMassTransport_Dm", dm}})
    if (auto* l = form_->Ctrl<QLabel>(QString::fromLatin1(n))) l->setText(t);
}

bool TIdentPage::OfferRestart() {
  const bool done = xfer::OfferRestartCntlr(form_->NoAxis);
  // Without a completed restart the flag stays set, so the next Start offers it again.
  if (done) RestartPend() = 0;
  return done;
}

int TIdentPage::WrtFmnt(uint32_t value, bool* restartPend) {
  uint16_t addr = 0, len = 0;
  // Without an address there is nothing to write to; -1 makes the sequence show its write error
  // and begin no run.
  if (GetMapItemSpan(form_->NoAxis, kFmnt.r, kFmnt.i, 0, &addr, &len) != 0 || addr == 0) return -1;
  const int32_t v = int32_t(value);
  uint8_t pend = 0;
  // The flag and the locked page cover the whole write and are taken back whatever it returned. If
  // the run then goes on, CSysIdent::Start locks the page again.
  form_->FlgWrtPara = 1;
  EnblPage(false);
  const int rc = xfer::WrtParaListRavEriZevi(1, form_->NoAxis, &addr, &v, &pend);
  form_->FlgWrtPara = 0;
  EnblPage(true);
  *restartPend = rc == 0 && pend == 1;
  RestartPend() = *restartPend ? 1 : 0;
  return rc;
}

// Once Ensure has chosen a recorder it takes precedence, so the page draws on the one the sequence
// records into; before that the form's is used, which may be null.
CMonitSrvBuf* TIdentPage::Chart() const { return engine_ ? engine_ : form_->pMonitSrvBuf; }

TIdentPage* InstallIdentPage(TVozAzuTuningForm* form) {
  if (!form) return nullptr;
  auto* page = new TIdentPage(form);
  // The form owns the page as its QObject parent. The wizard's hook keeps a plain pointer to it,
  // so it must not be called after the page is gone.
  if (form->Wizard) form->Wizard->EnterIdentPage = [page] { page->EnterPage(); };
  return page;
}

void TIdentPage::SafetySpeed() { form_->ChkSafetySpeed(); }

}  // namespace tavi
