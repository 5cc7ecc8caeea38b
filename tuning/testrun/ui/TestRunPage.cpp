/*
 * Drives the test-run page of the tuning window: it fills the default inputs, starts and stops
 * runs, and shows, saves and compares their recordings. StartClick makes the axis objects on first
 * use, puts the page through ChkTestRunStart with this class answering as its ITestRunStartUi, and
 * hands the moves to CTestRunSeq. A timer then ticks the sequence, which calls back through the
 * hooks of CTestRunAxisIo to prepare the chart, lock the inputs and show the result. The last
 * result and the loaded comparison are kept here, because redraws and saving need them after the
 * run. InstallTestRunPage ties the buttons and the wizard's hooks to the page.
 */
#include "tuning/testrun/ui/TestRunPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MotionSeq.h"
#include "record/MonitFileDlg.h"
#include "record/ui/MonitSrvBuf.h"
#include "record/ui/SetFileSavForm.h"
#include "tuning/testrun/TestRunAxisIo.h"
#include "tuning/testrun/TestRunRecord.h"
#include "tuning/window/RavError.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/WizardEdit.h"
#include "tuning/wizard/ui/TuneWizard.h"
#include "tuning/xfer/RavPtn.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi {

namespace {

constexpr int kErrTestRunCheck = 36;  // catch-all of the Start handler
constexpr int kErrFastest = 38;
constexpr int kErrSaveCsv = 76;
constexpr int kCnfHome = 12;
constexpr int kCnfTooLarge = 13;
constexpr int kCnfChangeCmpr = 20;
constexpr int kMsgFilterMonit = 1013, kMsgExtMonit = 1014;
constexpr int kCapResult = 68, kCapPend = 195, kCapOpenFilter = 212, kCapComparing = 215, kCapEllipsis = 216;
constexpr unsigned kColorGrey = 0x808080;
// Titles of series 0..6: velocity response, current feedback, position
// response, velocity plan, current command, comparison velocity and current.
constexpr int kCapSeries[7] = {122, 124, 127, 120, 123, 213, 214};
// The two velocity edits and their own exit handler.
const char* const kVelEdits[] = {"edtTestRunVelocity", "edtMassTransportVelocity"};
constexpr int kEntryFmnt = 24;  // entry of FMNT among the saved parameters

// The order is shared: FillPageIn takes the texts by these positions, and the focus and caption
// tables in StartClick follow the same sequence.
const char* const kInputs[] = {"edtTestRunStartPosition", "edtTestRunEndPosition", "edtTestRunVelocity",
                               "edtTestRunAcceleration", "edtTestRunDeceleration"};

QString QuestionText(ITestRunStartUi::Ask which) {
  switch (which) {
    case ITestRunStartUi::kAskTrapezoid:
      return QStringLiteral("加速時間が2.0[sec]以上の為、台形運転となります。\n試運転を続行しますか？");
    case ITestRunStartUi::kAskOvershoot:
      return QStringLiteral("ｵｰﾊﾞｰｼｭｰﾄが発生する可能性があります。\n試運転を実行しますか？");
    case ITestRunStartUi::kAskRunMode:
      return QStringLiteral(
          "運転ﾓｰﾄﾞを切り替えるには、下記のﾕｰｻﾞﾊﾟﾗﾒｰﾀを変更する必要があります。\n\n"
          "  ・ﾕｰｻﾞﾊﾟﾗﾒｰﾀ「位置ﾌｨｰﾄﾞﾌｫﾜｰﾄﾞｹﾞｲﾝ」\n  ・ﾕｰｻﾞﾊﾟﾗﾒｰﾀ「S字ﾓｰｼｮﾝ比率設定」\n\n"
          "ﾊﾟﾗﾒｰﾀを変更し、試運転を開始してもよろしいですか？");
    case ITestRunStartUi::kAskMonitMode:
      return QStringLiteral(
          "試運転を行う為には、下記のﾊﾟﾗﾒｰﾀを変更する必要があります。\n\n"
          "  ・ﾕｰｻﾞﾊﾟﾗﾒｰﾀNo.112「ﾓﾆﾀﾘﾝｸﾞﾓｰﾄﾞ選択」\n\nﾊﾟﾗﾒｰﾀを変更し、試運転を開始しますか？");
  }
  return {};
}

// A value in 0.001 units as text with d decimals (d <= 3).
QString Scaled(int64_t v, int d) {
  const double x = double(v) / 1000.0;
  return QString::number(x, 'f', d);
}

// The read's status is dropped; v starts at 0 for a read that writes nothing.
int32_t MapLong(int axis, const MapItemRef& r) {
  int32_t v = 0;
  GetMapItemLong(axis, r.Area, r.Item, 0, &v);
  return v;
}

}  // namespace

// The form is the QObject parent and so deletes the page. The dialogs sit in Env as replaceable
// function objects, and callers test a hook before using it.
TTestRunPage::TTestRunPage(TVozAzuTuningForm* form) : QObject(form), form_(form), timer_(new QTimer(this)) {
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &TTestRunPage::Timer1Timer);
  Env.question = [](ITestRunStartUi::Ask which) {
    const unsigned icon = which == ITestRunStartUi::kAskMonitMode ? kMbIconQuestion : kMbIconInformation;
    return MsgBoxRavEriZevi(QuestionText(which), kMbYesNo | icon) == kIdYes;
  };
  Env.askHome = [] { return MsgBoxRavEriZevi(RavConfText(kCnfHome), kMbYesNo | kMbIconQuestion) == kIdYes; };
  Env.askYesNo = [](const QString& text) { return MsgBoxRavEriZevi(text, kMbYesNo | kMbIconInformation) == kIdYes; };
  Env.fileDlg = [form](const QString& filter, const QString& ext, bool save) {
    return RavFileDialog(form, filter, ext, save);
  };
  // The language is read from the form when the message is shown, not when the hook is made.
  Env.showErr = [form](int code, const QString& detail) {
    DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcTool, code), form->CodeLang, 0x30, detail);
  };
  Env.showInfo = [](const QString& text) { MsgBoxRavEriZevi(text, kMbOk | kMbIconInformation); };
  for (const char* n : kVelEdits)
    if (QWidget* e = form->Ctrl(n)) e->installEventFilter(this);
}

// The order matters: the timer stops first so that no tick comes in, then the sequence goes before
// the io object it holds by reference, and the io object before the motion and recorder objects it
// was given.
TTestRunPage::~TTestRunPage() {
  timer_->stop();
  seq_.reset();
  io_.reset();
}

// Axis numbers run from 0 to 15; GoOffline sets -1, which makes this false.
bool TTestRunPage::Online() const { return form_->NoAxis >= 0 && form_->NoAxis < 16; }
// Before the first start the page draws on the window's own chart, if there is one. The result can
// be null, so callers test it.
CMonitSrvBuf* TTestRunPage::Chart() const { return engine_ ? engine_ : form_->pMonitSrvBuf; }
bool TTestRunPage::Monitoring() const { return tune::CapTune().CapMonitVel || tune::CapTune().CapMonitCur; }
QWidget* TTestRunPage::C(const QString& name) const { return form_->Ctrl(name); }

QString TTestRunPage::Text(const QString& name) const {
  if (auto* e = qobject_cast<QLineEdit*>(C(name))) return e->text();
  if (auto* l = qobject_cast<QLabel*>(C(name))) return l->text();
  return {};
}

void TTestRunPage::ShowErr(int code, const QString& detail) const {
  if (Env.showErr) Env.showErr(code, detail);
}

// ---- defaults ----------------------------------------------------------------

int TTestRunPage::InitTestRunSetting() {
  const TTuneWizard& w = *form_->Wizard;
  const RavEriZeviFnTbl& fn = RavFns();
  int32_t strokeEnd = 0;
  // The stroke end comes first because it serves both as the distance of the fastest pattern and
  // as the default end position.
  if (PosStrokeEnd(&strokeEnd) != 0) return kErrFastest;
  if (auto* e = qobject_cast<QLineEdit*>(C("edtTestRunMassTransport")))
    e->setText(Scaled(w.DatRcrdAdjsted.LoadCrrier, 3));
  // Offline, the load text is still filled, but the other defaults need limits read from the axis.
  if (!Online()) return 0;
  tact::SPtnRunTactTime p{};
  p.LoadCrrier = w.DatRcrdAdjsted.LoadCrrier;
  p.Distnc = strokeEnd;
  xfer::SActRav act{w.DatRcrdAdjsted.NoModel, w.Lead / 1000.0,      w.DatRcrdAdjsted.Stroke, w.CffcntFrctnViscs,
                    w.TrqFrctnDynamic,       form_->KindMotor, w.Attitude};
  // The pattern is planned over the whole stroke, which matches the default positions of 0 and the
  // stroke end.
  if (xfer::SetPtnRunFastest(fn, act, &p, w.DatRcrdAdjsted.GainFfTuned, 0) != 0) return kErrFastest;
  const int axis = form_->NoAxis;
  // No faster than Start's own check allows.
  int64_t vmax = 0;
  if (TestRunVelLimit(fn, ActIn(), &vmax) != 0) return kErrFastest;
  const QString vel = VelLimitText(std::min<int64_t>(p.Vel, vmax));
  if (vel.isEmpty()) return kErrFastest;
  // Accelerations are in 0.01 G, so a planned 45 against an axis limit of 30 is shown as "0.30".
  const int32_t acc = std::min<int32_t>(int32_t(p.Acc), MapLong(axis, mi::MAXA));
  const int32_t dcl = std::min<int32_t>(int32_t(p.Dcl), MapLong(axis, mi::MAXD));
  const int d = form_->DigitDecPos;
  auto set = [this](const char* name, const QString& t) {
    if (auto* e = qobject_cast<QLineEdit*>(C(name))) e->setText(t);
  };
  set("edtTestRunStartPosition", Scaled(0, d));
  set("edtTestRunEndPosition", Scaled(strokeEnd, d));
  set("edtTestRunVelocity", vel);
  set("edtTestRunAcceleration", QString::number(acc / 100.0, 'f', 2));
  set("edtTestRunDeceleration", QString::number(dcl / 100.0, 'f', 2));
  // StartClick treats item 0 as the rest position, so that is where a run with the defaults ends.
  if (auto* fin = qobject_cast<QComboBox*>(C("cmbSlctFinPosTestRun"))) fin->setCurrentIndex(0);
  return 0;
}

// Gives the velocity as the edit would hold it, by the edit's own format. It serves both the
// default input and the limit named in the "too large" message, so the two agree. An empty result
// means the conversion failed, which InitTestRunSetting reports as an error.
QString TTestRunPage::VelLimitText(int64_t vel) const {
  static constexpr SFrmtVal kFrmtVel{1, 999999, 4, 2, kFrmtDec, 0};
  const QWidget* e = C("edtTestRunVelocity");
  // The tag is tested for validity first, because an invalid QVariant converts to 0 and would pass
  // for a real tag number.
  const QVariant tag = e ? e->property("tag") : QVariant();
  const SFrmtVal* f = tag.isValid() ? wiz::FrmtEdit(tag.toInt()) : nullptr;
  if (!f) f = &kFrmtVel;
  // The 64-bit value is clamped before the narrowing, so an oversized limit cannot wrap to a
  // negative one.
  const int32_t v = int32_t(std::clamp<int64_t>(vel, INT32_MIN, INT32_MAX));
  QString t;
  if (tact::CnvValScaledToText(tact::FloorScaledToFrmt(v, *f, 3), *f, 3, &t) != 0) return {};
  return t;
}

// ---- enabling ----------------------------------------------------------------

void TTestRunPage::EnblCtrlTestRun(bool flag) {
  // The flag says whether the page is usable at all, and idle adds the lock during a run. Labels,
  // time panels and the Stop button follow the flag alone, so Stop stays usable while the axis
  // moves.
  const bool idle = !Running();
  auto en = [this](const char* name, bool on) {
    if (QWidget* w = C(name)) w->setEnabled(on);
  };
  for (const char* n :
       {"lblTestRunStartPosition", "lblTestRunEndPosition", "lblTestRunVelocity", "lblTestRunAcceleration",
        "lblTestRunDeceleration", "lblTestRunAccelerationTime", "pnlTestRunAccelerationTime",
        "lblTestRunDecelerationTime", "pnlTestRunDecelerationTime", "lblTestRunUniformVelocityTime",
        "pnlTestRunUniformVelocityTime", "lblTestRunAccelerationDistance", "pnlTestRunAccelerationDistance",
        "lblTestRunDecelerationDistance", "pnlTestRunDecelerationDistance", "lblTestRunUniformVelocityDistance",
        "pnlTestRunUniformVelocityDistance", "bitbtnTestRunStopTestRun", "lblNoGainTestRun",
        "lblSlctFinPosTestRun", "cmbTestRunGainDsp"})
    en(n, flag);
  // The inputs and the choices below are locked while a run is going on.
  for (const char* n : kInputs) en(n, flag && idle);
  for (const char* n : {"bitbtnTestRunStartTestRun", "cmbNoGainTestRun", "cmbSlctFinPosTestRun", "lblAccMode",
                        "cmbAccMode"})
    en(n, flag && idle);
  const bool mon = Monitoring();
  // Saving and opening wait for the run to end, while copying and zooming in the next group stay
  // available during it. Both need an actuator setup that can record velocity or current.
  for (const char* n : {"tlbtnSaveCsvBitmapTestRunResult", "spdbtnSaveCsvBitmapTestRunResult", "spdbtnSaveBsmks",
                        "spdbtnOpenBsmks"})
    en(n, mon && flag && idle);
  for (const char* n :
       {"spdbtnCopyToClipboardBitmapTestRunResult", "spdbtnZoomInLeftAxisTestRunResult",
        "spdbtnZoomOutLeftAxisTestRunResult", "spdbtnZoomInBottomAxisTestRunResult",
        "spdbtnZoomOutBottomAxisTestRunResult", "pnlTestRunResultGraph"})
    en(n, mon && flag);
  // Each radio depends on its own recording capability, so one can be enabled without the other.
  en("rdbDspSeriesVelTestRunResult", flag && tune::CapTune().CapMonitVel);
  en("rdbDspSeriesCurTestRunResult", flag && tune::CapTune().CapMonitCur);
  // The two groups' captions: the window text colour, grey while disabled.
  for (const char* n : {"gpbTestRunSetting", "gpbTestRunResultGraph"}) {
    QWidget* g = C(n);
    if (!g) continue;
    QPalette p = g->palette();
    p.setColor(QPalette::WindowText, flag ? QApplication::palette().color(QPalette::WindowText) : QColor(kColorGrey));
    g->setPalette(p);
  }
}

// Applies the lock and starts the timer that drives the sequence. It does not stop the timer at
// the end of a run: Timer1Timer does that once the sequence is idle.
void TTestRunPage::RunState(bool running) {
  EnblCtrlTestRun(Online());
  for (const char* n : {"spdbtnDspFormTactTimeCalc", "spdbtnBack", "spdbtnNext"})
    if (QWidget* w = C(n)) w->setEnabled(!running);
  if (running) timer_->start();
}

// Setting NoAxis to -1 makes Online false for later calls. The stop request and the pending
// restart are dropped with it, since they concerned the axis that is gone.
void TTestRunPage::GoOffline() {
  timer_->stop();
  form_->NoAxis = -1;
  form_->FlgReqStop = 0;
  form_->Wizard->FlgRestartPend = 0;
  EnblCtrlTestRun(false);
}

void TTestRunPage::EditorTransfer(bool) {
  // The axis's position editor keeps its tools locked while the window is
  // open (the main window does so); nothing more to switch here.
}

// ---- the axis's objects --------------------------------------------------------

bool TTestRunPage::MakeAxisObjects() {
  // The objects are made once and kept for later runs. io_ is set near the end, so an attempt that
  // returned false is tried again in full at the next start.
  if (io_) return true;
  const int axis = form_->NoAxis;
  // The window's motion and recorder objects are borrowed only as a pair; if either is missing,
  // the page makes both itself.
  if (form_->pCtrlMotion && form_->pMonitSrvBuf) {
    motion_ = form_->pCtrlMotion.get();
    engine_ = form_->pMonitSrvBuf;
  } else {
    // Both masks hold one bit per axis: for axis 3 the shift brings bit 3 down to be tested. An
    // axis that already has a recorder or a motion object elsewhere is refused rather than driven
    // twice.
    if ((CSrvBufCore::GetAxisMaskInUse() >> axis & 1u) || (GetCtrlMotionMask() >> axis & 1u)) return false;
    ownMotion_ = std::make_unique<CCtrlMotion>(this, axis);
    try {
      ownEngine_ = std::make_unique<CMonitSrvBuf>(form_, axis, QStringLiteral("0"));
    } catch (const SrvBufError&) {
      // The motion object is released again, so a failed recorder does not leave the axis marked
      // by half a pair.
      ownMotion_.reset();
      return false;
    }
    motion_ = ownMotion_.get();
    engine_ = ownEngine_.get();
  }
  // engine_ is set by now, so Chart returns the recorder that the run will use.
  PlaceChart();
  // The hooks capture this page, which is sound because the page owns the io object that holds
  // them.
  CTestRunAxisIo::SHooks h;
  h.AskHome = [this] { return Env.askHome && Env.askHome(); };
  h.EditorTransfer = [this](bool on) { EditorTransfer(on); };
  h.PrepareChart = [this](double planMs, double velMms) { PrepareChart(planMs, velMms); };
  h.RunState = [this](bool running) { RunState(running); };
  h.ShowResult = [this](const STestRunResult& r, bool fwd, double v) { return ShowResult(r, fwd, v); };
  h.ShowError = [this](int code, const STestRunFault& why) { ShowErr(code, TestRunFaultText(why)); };
  h.GoOffline = [this] { GoOffline(); };
  io_ = std::make_unique<CTestRunAxisIo>(axis, *motion_, engine_->Core(), *engine_, std::move(h));
  if (Env.clock) io_->SetClock(Env.clock);
  // The sequence keeps a reference to *io_, so io_ has to be made first and outlive it.
  seq_ = std::make_unique<CTestRunSeq>(*io_, Env.timing);
  return true;
}

// ---- the chart -------------------------------------------------------------------

// The engine's chart in the page's graph panel, below its tool bar.
void TTestRunPage::PlaceChart() {
  PlaceChartBelowBar(Chart(), C("pnlTestRunResultGraph"), C("tlbTestRunResultGraphTop"));
}

// Sets the axes for a run before anything is recorded. The velocity range is symmetric because the
// move out and the move back have opposite signs. With 500 mm/s and a plan of 1200 ms, the chart
// spans -525 to 525 and 0 to 1700 ms.
void TTestRunPage::PrepareChart(double planMs, double velMms) {
  CMonitSrvBuf& c = *engine_;
  // Sampling stops before the series are cleared, so the chart is not emptied while it is still
  // being filled.
  c.Core().Stop();
  c.ClearAllSeries();
  c.SetInfoLabelText(QStringLiteral("PEND:"));
  c.ShowSelBand(false);
  c.SetRangeY(-1.05 * velMms, 1.05 * velMms);
  c.UpdateScrollRangeY();
  c.SetScrollPosY(1.05 * velMms);
  c.UpdateScrollPageY();
  c.ResetZoomY();
  c.SetRangeX(0, planMs + 500);
  c.ResetZoomX();
}

// Redraws the finished recording around the judged move. The result is stored first, because
// ShowTimeSettle below reads it, as do later clicks on the check box and SaveBsmksClick.
int TTestRunPage::ShowResult(const STestRunResult& r, bool forward, double velMms) {
  CMonitSrvBuf& c = *engine_;
  result_ = r;
  // Without a settled position the label keeps the bare "PEND:" from PrepareChart.
  if (r.InBand) c.SetInfoLabelText(QStringLiteral("PEND:%1[msec]").arg(r.LabelMs));
  // The shift puts the sample at T0 on time 0. It covers series 5 and 6 too, which is why the
  // comparison is plotted again afterwards at offset 0.
  for (int s = 0; s <= 6; ++s) c.OffsetSeries(s, -r.T0, 0);
  const int rc = PlotCmprTestRun(0, 0);
  // Only the side of the judged move is shown, with a sliver past zero: at 500 mm/s forward runs
  // from -5 to 525, backward from -525 to 5.
  if (forward) c.SetRangeY(-0.01 * velMms, 1.05 * velMms);
  else c.SetRangeY(-1.05 * velMms, 0.01 * velMms);
  c.SetScrollPosY((forward ? 1 : -1) * 0.52 * velMms);
  c.SetScrollPosX(0);
  ShowTimeSettle();
  ++runs_;
  // A failed comparison is passed on only here, after the recording itself has been fully placed.
  return rc;
}

// Marks the settling time on the chart. With a plan of 1200 ms and 80 ms of settling, a checked
// box gives a band from 1200 to 1280, and an unchecked one a band of no width at 1280. It is also
// the check box's click handler, so it has to work from the stored result at any time.
void TTestRunPage::ShowTimeSettle() {
  if (!Chart()) return;
  CMonitSrvBuf& c = *Chart();
  auto* chk = qobject_cast<QCheckBox*>(C("chkDspTimeCnvrgnc"));
  // A negative settling time means the axis was in position before the plan ended. It cannot be a
  // width, so -20 is drawn as a mark at 1180 instead.
  if (chk && chk->isChecked() && result_.TimeSettle >= 0) {
    c.SetSelBandPos(result_.TimePlanRun);
    c.SetSelBandWidth(result_.TimeSettle);
  } else {
    c.SetSelBandPos(result_.TimePlanRun + result_.TimeSettle);
    c.SetSelBandWidth(0);
  }
  c.ShowSelBand(result_.InBand);
  // The same check box decides whether the velocity plan is visible, so the series are refreshed
  // along with the band.
  DspSeriesTestRun();
}

// ---- series and page entry -------------------------------------------------------

namespace {
// A missing control casts to null and counts as unchecked.
bool Checked(QWidget* w) {
  auto* b = qobject_cast<QAbstractButton*>(w);
  return b && b->isChecked();
}
}  // namespace

STestRunSeriesIn TTestRunPage::SeriesIn() const {
  STestRunSeriesIn in;
  in.Vel = Checked(C("rdbDspSeriesVelTestRunResult"));
  in.Cur = Checked(C("rdbDspSeriesCurTestRunResult"));
  in.Maker = EnvSetting.ModeMaker != 0;
  // The mode the last gain transfer left in FMNT's low nibble.
  in.ModeMonit = Online() ? int(uint32_t(MapLong(form_->NoAxis, mi::FMNT)) & 0xF) : 0;
  in.DspTimeCnvrgnc = Checked(C("chkDspTimeCnvrgnc"));
  in.FlgCmpr = flgCmpr_;
  return in;
}

void TTestRunPage::DspSeriesTestRun() {
  CMonitSrvBuf* c = Chart();
  if (!c) return;
  const auto shown = TestRunSeriesShown(SeriesIn());
  // The array index is the series number; the comparison series 5 and 6 are left to DspSeriesCmpr.
  for (int i = 0; i < int(shown.size()); ++i) c->SetSeriesActive(i, shown[size_t(i)]);
}

void TTestRunPage::DspSeriesCmpr() {
  CMonitSrvBuf* c = Chart();
  if (!c) return;
  const auto shown = CmprSeriesShown(SeriesIn());
  c->SetSeriesActive(5, shown[0]);
  c->SetSeriesActive(6, shown[1]);
}

int TTestRunPage::PlotCmprTestRun(double dx, double dy) {
  CMonitSrvBuf* c = Chart();
  // Having no comparison loaded is a success, so ShowResult does not fail a run for it.
  if (!c || !flgCmpr_) return 0;
  PlotTestRunCmpr(*c, cmpr_, dx, dy);
  // The comparison slots carry their items again.
  const bool ok = c->Core().SetChannelItem(5, 5) == 0 && c->Core().SetChannelItem(7, 6) == 0;
  return ok ? 0 : -1;
}

void TTestRunPage::EnterPage() {
  // A run in progress keeps its chart; the reset is done only when the page is idle.
  if (CMonitSrvBuf* c = Chart(); c && !Running()) {
    if (Monitoring()) c->Core().Stop();
    c->ClearAllSeries();
    PlaceChart();
    c->ResetZoomX();
    c->ResetZoomY();
    c->ShowLegend(true);
    c->ShowSelBand(false);
    c->ShowGridYRight(false);
    c->Core().SetUnitPosPls(0);
    c->Core().SetUnitCurPct(1);
    for (int i = 0; i < 7; ++i) c->SetSeriesTitle(i, RavCaption(kCapSeries[i]));
    // Clearing the series has emptied the comparison slots too, so the comparison counts as
    // unloaded until a file is opened again.
    flgCmpr_ = false;
    DspSeriesTestRun();
    // DspSeriesTestRun covers only series 0 to 4, so these two are switched off separately.
    c->SetSeriesActive(5, false);
    c->SetSeriesActive(6, false);
    c->SetInfoLabelText(RavCaption(kCapPend));
    c->ShowInfoLabel(true);
  }
  if (auto* l = qobject_cast<QLabel*>(C("lblNameFileCmprRsltTestRun"))) {
    l->clear();
    l->setToolTip(QString());
  }
  if (QWidget* chk = C("chkDspTimeCnvrgnc")) chk->setVisible(EnvSetting.ModeMaker != 0);
  EnblCtrlTestRun(Online());
}

bool TTestRunPage::eventFilter(QObject* o, QEvent* e) {
  // EditVelOnExit: the velocity in its canonical form once the edit is left.
  if (e->type() == QEvent::FocusOut)
    if (auto* edit = qobject_cast<QLineEdit*>(o))
      if (const SFrmtVal* f = wiz::FrmtEdit(edit->property("tag").toInt()))
        edit->setText(ReFrmtVelText(*f, edit->text()));
  // The event is passed on rather than consumed, so the edit still handles its loss of focus.
  return QObject::eventFilter(o, e);
}

// ---- Start and Stop ----------------------------------------------------------------

int TTestRunPage::Index(const char* combo) const {
  auto* c = qobject_cast<QComboBox*>(C(combo));
  // A combo without a selection reports -1, which is taken as the first item, as is a missing
  // combo.
  return c ? std::max(0, c->currentIndex()) : 0;
}

// The page's five texts (kept in texts) and its two choices.
template <class In>
void TTestRunPage::FillPageIn(In* in, const std::string* texts) const {
  // The text fields of STestRunStartIn are string views into texts, so the array must outlive the
  // filled structure.
  in->TextStart = texts[0];
  in->TextEnd = texts[1];
  in->TextVel = texts[2];
  in->TextAcc = texts[3];
  in->TextDcl = texts[4];
  in->GainSet = Index("cmbNoGainTestRun");
  in->AccMode = Index("cmbAccMode");
}

// The caller supplies the five strings. StartClick passes the same array to MoveIn later, so the
// moves are made from the very texts that were checked, even if a question was open in between.
STestRunStartIn TTestRunPage::StartIn(std::string* texts) const {
  for (int i = 0; i < 5; ++i) texts[i] = Text(kInputs[i]).toStdString();
  STestRunStartIn in = ActIn();
  FillPageIn(&in, texts);
  return in;
}

// Collects the actuator and axis values without the page's texts. InitTestRunSetting uses it
// alone, which lets the default velocity and the start check share one limit.
STestRunStartIn TTestRunPage::ActIn() const {
  const TTuneWizard& w = *form_->Wizard;
  const int axis = form_->NoAxis;
  STestRunStartIn in;
  in.NoModel = w.DatRcrdAdjsted.NoModel;
  in.Lead = w.Lead;
  in.Stroke = w.DatRcrdAdjsted.Stroke;
  in.LoadCrrier = w.DatRcrdAdjsted.LoadCrrier;
  in.CffcntFrctnViscs = w.CffcntFrctnViscs;
  in.TrqFrctnDynamic = w.TrqFrctnDynamic;
  in.KindMotor = form_->KindMotor;
  in.Attitude = w.Attitude;
  in.PtnAxis.Online = Online();
  in.PtnAxis.NoModel = w.DatRcrdAdjsted.NoModel;
  in.PtnAxis.NoLead = w.DatRcrdAdjsted.NoLead;
  // The pattern check takes the lead in mm: a stored 10000 becomes 10.0.
  in.PtnAxis.Lead = w.Lead / 1000.0;
  in.PtnAxis.Epls = MapLong(axis, mi::EPLS);
  in.PtnAxis.VariantDrv = form_->VariantDrv;
  in.Maxv = MapLong(axis, mi::MAXV);
  in.Maxa = MapLong(axis, mi::MAXA);
  in.Maxd = MapLong(axis, mi::MAXD);
  in.Fmnt = uint32_t(MapLong(axis, mi::FMNT));
  return in;
}

STestRunMoveIn TTestRunPage::MoveIn(const std::string* texts) const {
  const int axis = form_->NoAxis;
  STestRunMoveIn in;
  FillPageIn(&in, texts);
  in.DigitDecPos = form_->DigitDecPos;
  in.Inp = uint32_t(MapLong(axis, mi::INP));
  in.Atyp = uint32_t(MapLong(axis, mi::ATYP));
  uint16_t a = 0;
  // The register counts as present only when its address can be looked up and is not 0; its value
  // alone could not tell a missing register from one holding 0.
  in.HasSup2 = GetMapItemAddr(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &a) == 0 && a != 0;
  in.Sup2 = uint32_t(MapLong(axis, mi::SUP2));
  in.Mini = uint32_t(MapLong(axis, mi::MINI));
  in.Spow = uint32_t(MapLong(axis, mi::SPOW));
  in.Dpow = uint32_t(MapLong(axis, mi::DPOW));
  in.Liml = MapLong(axis, mi::LIML);
  return in;
}

void TTestRunPage::StartClick() {
  if (!Online() || Running()) return;
  try {
    // The objects come before the checks, because the sequence is used further down without a test
    // and a write of the monitoring mode reads the recorder's buffer geometry again.
    if (!MakeAxisObjects()) {
      ShowErr(kErrTestRunCheck);
      return;
    }
    std::string texts[5];
    const STestRunStartIn in = StartIn(texts);
    const STestRunStartResult r = ChkTestRunStart(RavFns(), in, *this);
    // Indexed by the result's Focus value, from kFocusStart = 0 to kFocusDcl = 4; kFocusNone is -1
    // and is filtered out by the range test.
    static const char* const focus[] = {"edtTestRunStartPosition", "edtTestRunEndPosition", "edtTestRunVelocity",
                                        "edtTestRunAcceleration", "edtTestRunDeceleration"};
    auto focusEdit = [&](int f) {
      if (f < 0 || f > 4) return;
      if (auto* e = qobject_cast<QLineEdit*>(C(focus[f]))) {
        e->setFocus();
        e->selectAll();
      }
    };
    switch (r.What) {
      case STestRunStartResult::kStart: break;
      case STestRunStartResult::kToolError:
        ShowErr(r.Code);
        focusEdit(r.Focus);
        return;
      case STestRunStartResult::kLibError:
        // A library status is shown under the library's own error source, since its number is not
        // a tool error code.
        DspMsgErrRavEriZevi(SInfoErrRavEriZeviTool(kRavErrSrcLib, r.Code), form_->CodeLang, 0x30);
        return;
      case STestRunStartResult::kTooLarge: {
        static const char* const caps[] = {"lblTestRunStartPosition", "lblTestRunEndPosition", "lblTestRunVelocity",
                                           "lblTestRunAcceleration", "lblTestRunDeceleration"};
        const QString cap = r.Focus >= 0 && r.Focus <= 4 ? Text(caps[r.Focus]) : QString();
        // Value carries the unit of its field: 0.001 mm/s for the velocity, 0.01 G for the
        // accelerations, so 30 reads "0.30".
        const QString val = r.Focus == STestRunStartResult::kFocusVel ? VelLimitText(r.Value)
                                                                      : QString::number(r.Value / 100.0, 'f', 2);
        QString t = RavConfText(kCnfTooLarge);
        // The message has two placeholders. The caption replaces the first, so the second search
        // then finds the one for the value.
        const qsizetype at = t.indexOf(QLatin1String("%ls"));
        if (at >= 0) t.replace(at, 3, cap);
        const qsizetype at2 = t.indexOf(QLatin1String("%ls"));
        if (at2 >= 0) t.replace(at2, 3, val);
        if (Env.showInfo) Env.showInfo(t);
        focusEdit(r.Focus);
        return;
      }
      case STestRunStartResult::kSampling:
        if (Env.showInfo) Env.showInfo(FormatMsg(MsgText(2098), {r.Value}));
        return;
      case STestRunStartResult::kNoRestart:
        // The monitoring mode was written but the controller not restarted.
        if (Env.showInfo) Env.showInfo(QStringLiteral("ｺﾝﾄﾛｰﾗを再起動していない為、試運転を中止します。"));
        return;
      case STestRunStartResult::kStopped: return;
    }
    // Drops a stop request left from a click made while nothing was running.
    form_->FlgReqStop = 0;
    CTestRunSeq::SConfig cfg;
    cfg.CapMonitVel = tune::CapTune().CapMonitVel != 0;
    cfg.CapMonitCur = tune::CapTune().CapMonitCur != 0;
    cfg.Maker = EnvSetting.ModeMaker != 0;
    // The mode is read again here instead of being taken from the checks' input, because the last
    // check may have just changed it.
    cfg.ModeMonit = int(uint32_t(MapLong(form_->NoAxis, mi::FMNT)) & 0xF);
    cfg.DigitDecPos = form_->DigitDecPos;
    // Item 0 rests next to the minus soft limit, item 1 goes back to the start.
    cfg.FinAtStart = Index("cmbSlctFinPosTestRun") == 1;
    // Prep sends nothing when it fails. The timer is not started here but in RunState.
    if (seq_->Prep(MoveIn(texts), cfg, r.PlanMs) != 0) ShowErr(kErrTestRunCheck);
  } catch (...) {
    // An exception must not leave a slot into Qt's event loop, so one thrown anywhere in the start
    // ends as a message.
    ShowErr(kErrTestRunCheck);
  }
}

void TTestRunPage::StopClick() {
  form_->FlgReqStop = 1;
  // Before the first start there is no sequence, and the click then only sets the form's flag.
  if (seq_) seq_->RequestStop();
}

void TTestRunPage::Timer1Timer() {
  // A tick that arrives with no run going on just switches the timer off.
  if (!seq_ || !seq_->Running()) {
    timer_->stop();
    return;
  }
  seq_->Tick();
  // The tick itself may have ended the run, so the state is asked again before the timer and the
  // stop flag are cleared.
  if (!seq_->Running()) {
    timer_->stop();
    form_->FlgReqStop = 0;
  }
}

// ---- the window's side of the start checks -------------------------------------------

bool TTestRunPage::Question(Ask which) { return Env.question && Env.question(which); }
bool TTestRunPage::RestartPending() { return form_->Wizard->FlgRestartPend != 0; }

bool TTestRunPage::OfferRestart() {
  TTuneWizard& w = *form_->Wizard;
  // A hook that is not set counts as a declined restart. The pending mark is cleared only after a
  // restart that succeeded, so a refused one is offered again at the next start.
  if (!w.OfferRestart || !w.OfferRestart()) return false;
  w.FlgRestartPend = 0;
  return true;
}

void TTestRunPage::RefreshGainTestRun() {
  if (form_->Wizard->RefreshGainTestRun) form_->Wizard->RefreshGainTestRun();
}

int TTestRunPage::PosStrokeEnd(int32_t* end) {
  const TTuneWizard& w = *form_->Wizard;
  return xfer::GetPosStrokeEnd(RavFns(), w.DatRcrdAdjsted.NoModel, w.Lead / 1000.0, w.DatRcrdAdjsted.Stroke, end);
}

int TTestRunPage::MaxAccLimtSMotion(int32_t vel, int ratio, int gainFf, int flg, int32_t* acc) {
  const TTuneWizard& w = *form_->Wizard;
  const xfer::SActRav act{w.DatRcrdAdjsted.NoModel, w.Lead / 1000.0, w.DatRcrdAdjsted.Stroke, w.CffcntFrctnViscs,
                          w.TrqFrctnDynamic,       form_->KindMotor, w.Attitude};
  // The helper delivers a 16-bit limit, which is widened for the caller. *acc is written on
  // failure as well, so the status has to be tested first.
  uint16_t a = 0;
  const int rc = xfer::GetMaxAccLimtSMotion(RavFns(), act, vel, w.DatRcrdAdjsted.LoadCrrier, ratio, gainFf, flg, &a);
  *acc = a;
  return rc;
}

int TTestRunPage::JudgeTimeAccDcl(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int ratio, int gainFf,
                                  int flg, bool* ok) {
  const TTuneWizard& w = *form_->Wizard;
  xfer::SPtnTimeArgs a;
  a.NoModel = w.DatRcrdAdjsted.NoModel;
  // The lead goes in as stored, in 0.001 mm, unlike the SActRav structures above, which take it in
  // mm.
  a.Lead = w.Lead;
  a.Stroke = w.DatRcrdAdjsted.Stroke;
  a.Load = w.DatRcrdAdjsted.LoadCrrier;
  a.CffcntFrctnViscs = w.CffcntFrctnViscs;
  a.TrqFrctnDynamic = w.TrqFrctnDynamic;
  a.Distnc = distnc;
  a.Attitude = w.Attitude;
  a.KindMotor = form_->KindMotor;
  a.RatioSMotion = ratio;
  a.GainFeedfrwrd = gainFf;
  a.Vel = vel;
  a.Acc = acc;
  a.Dcl = dcl;
  a.FlgSMotion = flg;
  uint8_t f = 0;
  const int rc = xfer::JudgeTimeAccDcl(RavFns(), a, &f);
  *ok = f != 0;
  return rc;
}

int32_t TTestRunPage::FeedfrwrdOfSet(int gainSet) {
  int32_t t[xfer::kQntValSMotion] = {};
  xfer::GetGainFeedfrwrdSet(form_->NoAxis, gainSet, t);
  // The set number is clamped to the four gain sets, so an odd combo index cannot read past them.
  return t[std::clamp(gainSet, 0, 3)];
}

bool TTestRunPage::RunModeNeedsChange(int gainSet, int mode) {
  const TTuneWizard& w = *form_->Wizard;
  // Without a way to read the present values, no change is asked for.
  if (!w.ValSMotionNow) return false;
  const wiz::SValSMotion now = w.ValSMotionNow();
  const size_t s = size_t(std::clamp(gainSet, 0, 3));
  // S-motion needs a gain of at least 90 in the chosen set and a ratio of at least 100. A gain of
  // 95 with ratio 100 passes, while a gain of 95 with ratio 50 calls for the write.
  if (mode == 1) return now[s] < 90 || now[4] < 100;
  // The trapezoid mode goes back to the initial values held by the form, so a difference in either
  // direction counts.
  return now[s] != form_->ValSMotionInit[s] || now[4] != form_->ValSMotionInit[4];
}

int TTestRunPage::WrtValSMotion(int gainSet, int mode) {
  const TTuneWizard& w = *form_->Wizard;
  const int s = std::clamp(gainSet, 0, 3);
  uint16_t addrRatio = 0;
  // The ratio's address is looked up first, so nothing is written when only one of the two
  // parameters could be reached.
  if (GetMapItemAddr(form_->NoAxis, 8, xfer::kItemRatioSMotion, 0, &addrRatio) != 0) return -1;
  wiz::SParaList l;
  // The gain of set s is entry 1 + 6 * s of the saved parameters, so set 2 uses entry 13.
  // Addresses and values are paired by position: the gain first, then the ratio.
  l.Addr = {form_->ParaInit.Addr[size_t(1 + 6 * s)], addrRatio};
  l.Val = mode == 1 ? std::vector<int32_t>{90, 100}
                    : std::vector<int32_t>{form_->ValSMotionInit[size_t(s)], form_->ValSMotionInit[4]};
  if (!w.WrtParaList) return -1;
  // The write is given the restart mark, which the start checks read straight afterwards through
  // RestartPending.
  return w.WrtParaList(l, &form_->Wizard->FlgRestartPend) == 0 ? 0 : -1;
}

int TTestRunPage::ShowPlanTimes(double acc, double uniform, double dcl) {
  const std::pair<const char*, double> t[] = {{"pnlTestRunAccelerationTime", acc},
                                              {"pnlTestRunUniformVelocityTime", uniform},
                                              {"pnlTestRunDecelerationTime", dcl}};
  for (const auto& [name, ms] : t) {
    const double s = ms / 1000.0;
    // The upper bound is the same as the 999999 ms tested by the start checks, and the negated
    // form refuses NaN.
    if (!(s >= 0 && s <= 999.999)) return -1;
    if (auto* l = qobject_cast<QLabel*>(C(name))) l->setText(QString::number(s, 'f', 3));
  }
  return 0;
}

int TTestRunPage::SamplingAxis() { return EnvSetting.SmplActive ? int(EnvSetting.SmplAxis) : -1; }

int TTestRunPage::WrtFmnt(uint32_t value) {
  const TTuneWizard& w = *form_->Wizard;
  const uint16_t a = form_->ParaInit.Addr[kEntryFmnt];
  // An entry address of 0 is treated as having no register to write.
  if (a == 0 || !w.WrtParaList) return -1;
  wiz::SParaList l;
  l.Addr = {a};
  // The whole register is written, so the caller has to carry the upper bits over, as the start
  // checks do.
  l.Val = {int32_t(value)};
  return w.WrtParaList(l, &form_->Wizard->FlgRestartPend) == 0 ? 0 : -1;
}

void TTestRunPage::ReadBufferGeometry() {
  if (engine_) engine_->Core().ReadBufferGeometry();
}

// ---- recordings ----------------------------------------------------------------------

void TTestRunPage::SaveCsvClick() {
  // Needs the recorder of a started run; unlike the other file commands, it does not fall back to
  // the window's own chart.
  if (!engine_ || !Env.fileDlg) return;
  const QString path = Env.fileDlg(QStringLiteral("試運転ﾓﾆﾀﾘﾝｸﾞﾃﾞｰﾀ (*.csv)"), QStringLiteral("csv"), true);
  if (path.isEmpty()) return;
  // The two flags choose the format, binary off and CSV on, and the plan's start index is given as
  // 0.
  if (SaveTestRunRecording(engine_->Core(), path, false, true, 0) != 0) ShowErr(kErrSaveCsv);
}

void TTestRunPage::SaveBsmksClick() {
  CMonitSrvBuf* c = Chart();
  if (!c) return;
  // However the command ends, the comparison curves show as before.
  struct Shown {
    TTestRunPage* page;
    ~Shown() { page->DspSeriesCmpr(); }
  } shown{this};
  try {
    // The formats of the settings (asking first unless told not to), the
    // file, the overwrite question.
    SMonitSaveTarget t;
    // Keeps the part of the filter text before the bracket, so "Name (*.x)" gives the title "Name
    // ".
    const QString title = MsgText(kMsgFilterMonit).section(u'(', 0, 0);
    if (!AskMonitSaveTarget(form_, title, MsgText(kMsgExtMonit), &CSrvBufCore::ConfirmOverwrite, &t)) return;
    // The folder is remembered before the save, so the next dialog opens there even if this save
    // fails.
    if (MonitFileDlg().setFolderDat) MonitFileDlg().setFolderDat(QFileInfo(t.Path).absolutePath());
    // The index of the plan's start comes from the last result shown and is stored with the
    // recording.
    const int rc = SaveTestRunRecording(c->Core(), t.Path, t.Binary, t.Csv, uint32_t(result_.IdxStartPlan));
    if (rc != 0) ShowErr(rc);
  } catch (...) {
    ShowErr(kTrErrSaveRecord);
  }
}

void TTestRunPage::OpenBsmksClick() {
  CMonitSrvBuf* c = Chart();
  if (!c || !Env.fileDlg) return;
  try {
    const QString path = Env.fileDlg(CmprOpenFilter(RavCaption(kCapOpenFilter), MsgText(kMsgExtMonit)), QString(), false);
    if (path.isEmpty()) return;
    auto* label = qobject_cast<QLabel*>(C("lblNameFileCmprRsltTestRun"));
    // The question comes only once a file is chosen, so a cancelled dialog leaves the present
    // comparison alone.
    if (flgCmpr_) {
      if (!Env.askYesNo || !Env.askYesNo(RavConfText(kCnfChangeCmpr))) return;
      if (label) label->clear();
    }
    // The file is read into a local record, so a load that fails cannot damage the comparison in
    // use.
    STestRunCmpr cmpr;
    const int rc = LoadTestRunCmpr(path, &cmpr);
    if (rc == kTrCnfNoCmprData) {
      if (Env.showInfo) Env.showInfo(RavConfText(kTrCnfNoCmprData));
      // A file without comparison data unloads the present comparison, and the refresh then hides
      // both of its series.
      flgCmpr_ = false;
      DspSeriesCmpr();
      return;
    }
    if (rc != 0) {
      // The comparison drawn before stays.
      ShowErr(rc);
      return;
    }
    cmpr_ = std::move(cmpr);
    // The flag must be set before plotting, because PlotCmprTestRun returns success without
    // drawing anything while it is false.
    flgCmpr_ = true;
    if (PlotCmprTestRun(0, 0) != 0) {
      ShowErr(kTrErrOpenRecord);
      return;
    }
    DspSeriesCmpr();
    ShowCmprLabel(path);
  } catch (...) {
    ShowErr(kTrErrOpenRecord);
  }
}

// "Comparing: name" over the graph panel's right end, cut with "..." where
// it is wider than the panel less the group's caption; the hint holds it
// whole.
void TTestRunPage::ShowCmprLabel(const QString& path) {
  auto* l = qobject_cast<QLabel*>(C("lblNameFileCmprRsltTestRun"));
  QWidget* panel = C("pnlTestRunResultGraph");
  if (!l || !panel) return;
  QString text = RavCaption(kCapComparing);
  if (const qsizetype at = text.indexOf(QLatin1String("%ls")); at >= 0) text.replace(at, 3, QFileInfo(path).fileName());
  l->setToolTip(text);
  const QFontMetrics win(form_->font());
  // The room and the text's width are measured in the form's font, while the width of a "W" and
  // the final label size use the label's own font.
  const int room =
      panel->width() - win.horizontalAdvance(RavCaption(kCapResult)) - win.horizontalAdvance(RavCaption(kCapEllipsis));
  const QFontMetrics fm(l->font());
  l->setText(CutCmprLabel(text, win.horizontalAdvance(text), room, fm.horizontalAdvance(QLatin1Char('W'))));
  l->resize(fm.horizontalAdvance(l->text()) + 2, l->height());
  // QRect's right() is the last column inside the rectangle, hence the + 1. A panel at 10 with
  // width 600 ends at 609, and a label 150 wide is placed at 460, flush with it.
  l->move(panel->geometry().right() + 1 - l->width(), l->y());
}

// Makes the page and connects it to the form's controls. The form owns the page as its parent, so
// the returned pointer is not for the caller to delete.
TTestRunPage* InstallTestRunPage(TVozAzuTuningForm* form) {
  auto* page = new TTestRunPage(form);
  auto bind = [form, page](const char* name, void (TTestRunPage::*fn)()) {
    // A button that the form does not have is skipped, so its command is simply absent.
    if (auto* b = qobject_cast<QAbstractButton*>(form->Ctrl(name)))
      QObject::connect(b, &QAbstractButton::clicked, page, fn);
  };
  bind("bitbtnTestRunStartTestRun", &TTestRunPage::StartClick);
  bind("bitbtnTestRunStopTestRun", &TTestRunPage::StopClick);
  bind("tlbtnSaveCsvBitmapTestRunResult", &TTestRunPage::SaveCsvClick);
  bind("spdbtnSaveCsvBitmapTestRunResult", &TTestRunPage::SaveCsvClick);
  bind("spdbtnSaveBsmks", &TTestRunPage::SaveBsmksClick);
  bind("spdbtnOpenBsmks", &TTestRunPage::OpenBsmksClick);
  bind("chkDspTimeCnvrgnc", &TTestRunPage::ShowTimeSettle);
  // The wizard is used without a test, so it has to exist before the page is installed. The hooks
  // hold a plain pointer to the page and must not be called once it is destroyed.
  TTuneWizard* z = form->Wizard;
  z->InitTestRunSetting = [page] { return page->InitTestRunSetting(); };
  z->EnterTestRunPage = [page] { page->EnterPage(); };
  form->ShowTimeSettle = [page] { page->ShowTimeSettle(); };
  form->DspSeriesCmpr = [page] { page->DspSeriesCmpr(); };
  return page;
}

void TTestRunPage::ChkSafetySpeed() { form_->ChkSafetySpeed(); }

}  // namespace tavi

#include "moc_TestRunPage.cpp"
