/*
 * Puts a frequency analysis tool on screen: a dialog picks a controller axis or a file, and the
 * tool window shows the samples, the stretch cut out for the FFT and the resulting spectrum, from
 * which a peak can be written to an axis. The numbers live in model_; a handler passes the user's
 * change to the model, gets back a mask of kRedo bits and hands it to Apply, which redraws what
 * the mask names and refreshes the value edits. Sampling and the resonance write run in smpl_ and
 * wrt_, which reach the window through the small adapters SmplWin and WrtWin. Construction order
 * matters: the sample monitor must exist before Build attaches it to its panel, and SetupOnline
 * needs the widgets Build made. For a file, ReadFileDat is called on the finished window.
 */
#include "frequency/tool/FranaForms.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionTab>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/ComboKeys.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/SelectOnClick.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "frequency/core/FranaNum.h"
#include "frequency/tool/FranaPrintForm.h"
#include "frequency/tool/FranaSmpl.h"
#include "frequency/tool/FranaText.h"
#include "frequency/tool/FranaWrt.h"
#include "link/MotionSeq.h"
#include "chart/ChartFormat.h"
#include "chart/CustomChart.h"
#include "record/ui/MonitSrvBuf.h"

namespace tavi {

namespace {

constexpr int kMsgFileNotWritten = 1833;  // main table: the file cannot be written
constexpr int kMsgMonitBusy = 2098;        // main table: another servo monitor runs (axis %d)
// The construction failed for want of a servo monitor: the dialog closes.
constexpr int kFranaNoServoMonitor = -2;
constexpr int kQntPntFrana = 16384;       // points of the spectrum chart

QString T(int n) { return TextFrana(n); }

// A filter of the tool's texts ("name|*.ext|..."), as the file dialog takes it.
QString Filter(int n) { return T(n); }

void Warn(int n) { ShowMsgBox(T(n), kMbIconWarning); }

// The second button is the default, so confirming takes a deliberate choice of Yes. Returns true
// for Yes; another answer counts as a refusal.
bool AskYesNo(const QString& text) {
  return ShowMsgBox(text, kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes;
}

// Built on the first call and shared from then on by the sample, target and spectrum charts, so a
// change here recolours all three.
const SChartSeriesStyle& SeriesStyle() {
  static const SChartSeriesStyle s = [] {
    SChartSeriesStyle st;
    st.color = kChartBlue;
    return st;
  }();
  return s;
}

// Key codes as the filters see them.
QChar KeyChar(const QKeyEvent* key) {
  // Editing and commit keys are told by key code, because their text() is not uniform: Shift+Tab
  // arrives as Key_Backtab, yet the filters should see one tab character for both directions, and
  // one carriage return for both Enter keys.
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return u'\t';
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return u'\r';
    case Qt::Key_Escape:
      return QChar(0x1b);
    case Qt::Key_Backspace:
      return u'\b';
    default:
      break;
  }
  const QString t = key->text();
  // A key that produces no text, such as an arrow key, gives a null QChar. KeyInEdit and KeyInPeak
  // test for it and let the widget handle the key itself.
  return t.isEmpty() ? QChar() : t[0];
}

QLabel* Label(int n, QWidget* parent) { return new QLabel(T(n), parent); }

}  // namespace

// ---- Arrows and tabs ---------------------------------------------------------

CFranaUpDown::CFranaUpDown(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  up = new QToolButton(this);
  down = new QToolButton(this);
  for (QToolButton* b : {up, down}) {
    b->setArrowType(b == up ? Qt::UpArrow : Qt::DownArrow);
    // A held arrow emits clicked again and again, so one press can send a whole run of step
    // signals.
    b->setAutoRepeat(true);
    // Without a focus policy the arrows leave the focus in the edit beside them. Otherwise a click
    // would send the edit a FocusOut and commit half-typed text before the step is made.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(16, 11);
    lay->addWidget(b);
  }
  connect(up, &QToolButton::clicked, this, [this] { emit step(+1); });
  connect(down, &QToolButton::clicked, this, [this] { emit step(-1); });
}

// Paints each tab as a plain rectangle with its text in a colour taken from the data's state.
// Nothing here notices a change of Online or FftDone: whoever changes them must ask for a repaint,
// which Apply does for kRedoTabs.
void CFranaTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i).adjusted(2, 2, -2, -2);
    p.fillRect(r, palette().color(QPalette::Button));
    const SDatAnlyFft& d = model_.Dat();
    p.setPen(QColor(TabColorFrana(i, i == currentIndex(), d.Online != 0, d.FftDone != 0)));
    QString text = tabText(i);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text.replace(QStringLiteral("&"), QStringLiteral("&&")));
  }
}

CFranaPages::CFranaPages(const CFranaModel& model, QWidget* parent) : QTabWidget(parent) {
  // Qt requires a custom tab bar to be set before the first tab is added; Build adds its pages
  // after this constructor has run.
  setTabBar(new CFranaTabBar(model, this));
}

// ---- What the sequence and the write ask of the window ----------------------

class TFranaMainForm::SmplWin : public IFranaSmplWin {
 public:
  explicit SmplWin(TFranaMainForm& f) : f_(f) {}
  void WarnText(int text) override { Warn(text); }
  void MainMsg(int msg, int arg, bool info) override {
    ShowMsgBox(FormatMsg(MsgText(msg), {arg}), info ? kMbIconInformation : kMbIconWarning);
  }
  bool AskText(int text, int arg) override { return AskYesNo(FormatMsg(T(text), {arg})); }
  void EnblCtrl(bool on) override { f_.EnblCtrlFrana(on); }
  int EditPntStepMove(int axis) override { return f_.host_.EditPntStepMove(axis); }
  void LockEditPnt(int axis, bool lock) override { f_.host_.LockEditPnt(axis, lock); }
  // The sequence reports what changed as the same kRedo mask the model uses, so it needs no
  // knowledge of charts or edits.
  void Redo(unsigned redo) override { f_.Apply(redo); }

 private:
  TFranaMainForm& f_;
};

// The adapter through which CFranaWrt shows messages, asks questions and queries the host about
// open editors. It keeps a reference to the form, so it must not outlive it.
class TFranaMainForm::WrtWin : public IFranaWrtWin {
 public:
  explicit WrtWin(TFranaMainForm& f) : f_(f) {}
  void ErrText(int text) override { ShowMsgBox(T(text), kMbIconStop); }
  void MainMsg(int msg) override { ShowMsgBox(MsgText(msg), kMbIconWarning); }
  bool AskText(int text) override { return AskYesNo(T(text)); }
  bool AskMain(int msg) override { return AskYesNo(MsgText(msg)); }
  void RestorePeak() override {
    // The flag silences the currentTextChanged handler while the text is put back. ChangePeak and
    // MovePeakLine are then called once by hand, doing what that handler would have done.
    f_.syncing_ = true;
    f_.cmbFrqPeakRsltFft->setEditText(f_.model_.TextPeak());
    f_.syncing_ = false;
    f_.model_.ChangePeak(f_.model_.TextPeak());
    f_.MovePeakLine();
  }
  bool ParaEditorOpen(int axis) override { return f_.host_.Axes().IsParaEditOpen(axis); }
  bool PntEditorOpen(int axis) override { return f_.host_.PntEditorOpen(axis); }
  void EnblCtrl(bool on) override { f_.EnblCtrlFrana(on); }
  void RestartCntlr(int axis) override { f_.host_.RestartCntlr(axis); }

 private:
  TFranaMainForm& f_;
};

// ---- The tool window ---------------------------------------------------------

QPointer<TFranaMainForm>& FranaMainForm() {
  // The QPointer turns null by itself when the form is destroyed, which WA_DeleteOnClose does on
  // closing. The dialog's test for an open window therefore needs no deregistration.
  static QPointer<TFranaMainForm> form;
  return form;
}

// Axis -1 makes a window for a file, 0 to 15 one for that controller axis; other values throw -1
// before anything is built. An int thrown here or in MakeOnline means there is no window, and
// since a constructor that throws is not followed by its destructor, MakeOnline releases its raw
// pointer itself.
TFranaMainForm::TFranaMainForm(IFranaHost& host, int axis) : QWidget(nullptr), host_(host), model_(CfgFrana) {
  if (axis < -1 || axis > 15) throw -1;
  axis_ = axis;
  setAttribute(Qt::WA_DeleteOnClose);
  if (QWidget* main = host.MainWindow()) setFont(main->font());
  setWindowTitle(axis < 0 ? T(11) : T(11) + FormatMsg(T(12), {axis}));
  if (axis >= 0) {
    MakeOnline(axis);
  } else {
    // A window for a file gets a monitor too, with axis -1 and used purely as a chart, so the
    // drawing code can use monitSmpl_ without asking which kind of window it is in.
    monitSmpl_ = new CMonitSrvBuf(this, -1, QStringLiteral("0"));
  }
  // The resonance write, from a window on a controller or on a file alike:
  // a file's spectrum goes to the axis chosen in the write-axis list.
  wrtWin_ = std::make_unique<WrtWin>(*this);
  wrt_ = std::make_unique<CFranaWrt>(this, *wrtWin_);
  monitTrgt_ = new CMonitSrvBuf(this, -1, QStringLiteral("0"));
  chartRslt_ = std::make_unique<CCustomChart>(this, 1);
  Build();
  if (axis >= 0) SetupOnline();
  Timer1 = new QTimer(this);
  // Set up but not started: SyncTimer1 starts and stops it as the sampling sequence asks.
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TFranaMainForm::Timer1Timer);
  Timer2 = new QTimer(this);
  Timer2->setInterval(200);
  connect(Timer2, &QTimer::timeout, this, &TFranaMainForm::FollowBand);
  // Runs from the start, since the selection band on the sample chart is polled by FollowBand
  // instead of being reported by a signal.
  Timer2->start();
}

// The axis's engine and motion sequencer, checked; throws -1 after the
// message that says why (another servo monitor or motion of the axis runs,
// the engine's checks 57 and 58), or kFranaNoServoMonitor after message 120
// when the engine has no waveform channels for this controller; nothing of
// them is left.
void TFranaMainForm::MakeOnline(int axis) {
  // Both masks hold one bit per axis. The shift binds tighter than the and: for axis 3 a mask of
  // 0x08 gives 0x08 >> 3 = 1, so the axis is taken; a mask of 0x04 gives 0 and the axis is free.
  if ((CSrvBufCore::GetAxisMaskInUse() >> axis & 1u) || (GetCtrlMotionMask() >> axis & 1u)) {
    ShowMsgBox(FormatMsg(MsgText(kMsgMonitBusy), {axis}), kMbIconWarning);
    throw -1;
  }
  ctrlMotion_ = std::make_unique<CCtrlMotion>(this, axis);
  try {
    // Throws SrvBufError when the engine cannot be made. It is turned into kFranaNoServoMonitor so
    // that the dialog can tell this case, where it closes, from the others, where it stays open.
    monitSmpl_ = new CMonitSrvBuf(this, axis, QStringLiteral("0"));
  } catch (const SrvBufError&) {
    ctrlMotion_.reset();
    ShowMsgBox(T(120), kMbIconWarning);
    throw kFranaNoServoMonitor;
  }
  const CSrvBufCore& core = monitSmpl_->Core();
  SFranaOnlineGeom g;
  g.GeometryOk = core.CheckGeometry() == 0;
  g.Channels = core.GetChannelCount();
  g.Records = core.GetMaxRecords();
  g.CycleMs = core.GetCycle();
  // The model judges the engine's geometry and fills its data from it. A non-zero result is the
  // number of the text to show, and the window is given up.
  const int msg = SetupOnlineFrana(g, &model_.Dat());
  if (msg != 0) {
    Warn(msg);
    // monitSmpl_ is a raw pointer, so it is deleted here before the throw. The engine goes before
    // the motion sequencer, the same order as in the destructor.
    delete monitSmpl_;
    monitSmpl_ = nullptr;
    ctrlMotion_.reset();
    throw -1;
  }
  // One bit for the axis: axis 3 gives 8.
  model_.Dat().MaskAxis = 1 << axis;
  smplWin_ = std::make_unique<SmplWin>(*this);
  smpl_ = std::make_unique<CFranaSmpl>(axis, model_, monitSmpl_->Core(), *monitSmpl_, *ctrlMotion_, *smplWin_);
}

// The online window's data and controls after the layout.
void TFranaMainForm::SetupOnline() {
  SDatAnlyFft& d = model_.Dat();
  // The four range values are X from, X to, Y from and Y to, as SetRngChartSmplTrgt hands them to
  // the charts. The X end is the time of the last sample, not one cycle beyond it: 1000 samples
  // 0.5 apart end at 999 * 0.5 = 499.5.
  d.RngDatSmpl[0] = 0;
  d.RngDatSmpl[1] = (d.QntDatSmpl - 1) * d.CycleSmpl;
  d.RngDatSmpl[2] = -1000;
  d.RngDatSmpl[3] = 1000;
  d.RngDatTrgtFft[0] = d.StartTimeFft;
  // The last point of the target lies one sampling cycle before the end of its time span, for the
  // same reason as above.
  d.RngDatTrgtFft[1] = d.StartTimeFft + d.TrgtTimeFft - d.CycleSmpl;
  d.RngDatTrgtFft[2] = -1000;
  d.RngDatTrgtFft[3] = 1000;
  model_.SetupEdits();
  model_.ShowFrqRsl();
  SetupChartFrana();
  cmbQntDatUseFft->setCurrentIndex(GetIdxQntDatUse(d.QntDatUse));
  Apply(kRedoRanges | kRedoTarget | kRedoTabs);
  // setChecked does not emit clicked, so choosing the initial channel here does not reach
  // rbTrqClick and the sequence.
  rbTrq->setChecked(true);
  rbTrq->show();
  rbVel->show();
  // Shown but greyed until there is something to choose from: SyncTimer1 enables the two buttons
  // according to the channels of a run that has ended.
  rbTrq->setEnabled(false);
  rbVel->setEnabled(false);
  // Starts at 0, so if the read leaves it untouched the position lists stay empty and both indexes
  // become -1. With one position the end list has no selection; with two or more the preselection
  // is 0 and 1.
  int32_t maxp = 0;
  GetMapItemLong(axis_, mi::MAXP.Area, mi::MAXP.Item, 0, &maxp);
  // Items are added in order from 0, so an index in these lists is also the position number.
  // sbtnStartSmplClick relies on it when it passes currentIndex to the sequence.
  for (int p = 0; p < maxp; ++p) {
    cmbNoPntStart->addItem(QString::number(p));
    cmbNoPntEnd->addItem(QString::number(p));
  }
  cmbNoPntStart->setCurrentIndex(maxp > 0 ? 0 : -1);
  cmbNoPntEnd->setCurrentIndex(maxp > 1 ? 1 : -1);
  tbtnEditPnt->setEnabled(true);
  chkMoveAxisClick();
}

TFranaMainForm::~TFranaMainForm() {
  EndComboKeys(cmbFrqPeakRsltFft);
  const SDatAnlyFft& d = model_.Dat();
  // The settings go back to CfgFrana when the window ends, and the next window's model starts from
  // them. The tick of the window function is read from its check box because BuildSettings
  // restores it from the same field.
  CfgFrana.QntDatUse = d.QntDatUse;
  CfgFrana.QntDatCut = d.QntDatCut;
  CfgFrana.TypeWinFnc = d.TypeWinFnc;
  CfgFrana.ApplyWinFnc = chkWinFncFft->isChecked() ? 1 : 0;
  // The write and the sequence before the engine and the sequencer they use.
  wrt_.reset();
  smpl_.reset();
  // The charts' widgets go with this window; the views themselves first.
  chartRslt_.reset();
  // Deleted by hand, not left to the QWidget child cleanup, because that runs after the members
  // are gone; the sample engine has to go before ctrlMotion_ is released.
  delete monitSmpl_;
  delete monitTrgt_;
  ctrlMotion_.reset();
}

// Makes value edit i, registers it in EdtVal and, where it can be stepped, its arrows in UdVal.
// Typing goes to the model as raw text; the value itself changes later, through CommitEdit or a
// step.
QLineEdit* TFranaMainForm::MakeEdit(int i) {
  const SFrmtVal& f = kFrmtValFrana[i];
  auto* e = new QLineEdit(this);
  // The length limit binds typing only (KeyInEdit): the window itself may
  // write longer texts once the data ask for more decimals.
  e->setAlignment(Qt::AlignRight);
  e->setReadOnly(f.FlgReadOnly != 0);
  if (f.FlgReadOnly) {
    // A read-only edit takes the button colour as its background, so it is seen as a display and
    // not as a field to fill in.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    e->setPalette(pal);
  }
  // eventFilter finds the index of an edit through this property, so it must be the edit's place
  // in EdtVal.
  e->setProperty("tag", i);
  // Wide enough for one digit more than may be typed, plus 10 pixels for the frame: a limit of 8
  // gives the width of nine zeros and 10.
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(MaxLenFrmt(f) + 1, u'0')) + 10);
  e->installEventFilter(this);
  SelectAllOnEnteringClick(e);
  // textEdited reports typing by the user but not setText, so the texts written by SyncEdits do
  // not come back to the model as edits.
  connect(e, &QLineEdit::textEdited, this, [this, i](const QString& t) { model_.SetText(i, t); });
  EdtVal[size_t(i)] = e;
  // Read-only values and the waiting time have no arrows, and their UdVal entry is left unset.
  // Code that uses UdVal tests it first.
  if (!f.FlgReadOnly && i != kEdtTimeWait) {
    auto* ud = new CFranaUpDown(this);
    connect(ud, &CFranaUpDown::step, this, [this, i](int dir) {
      unsigned redo = 0;
      // A refused step redraws nothing, but SyncEdits still runs so that the edit shows the
      // model's text again.
      if (model_.StepEditVal(i, dir, &redo) == 0) Apply(redo);
      SyncEdits();
    });
    UdVal[size_t(i)] = ud;
  }
  return e;
}

// Value edit i with its arrows in one row.
QWidget* TFranaMainForm::EditRow(int i) {
  // MakeEdit must come first: it is what fills UdVal[i], read on the next line.
  QLineEdit* e = MakeEdit(i);
  CFranaUpDown* ud = UdVal[size_t(i)];
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  h->addWidget(e);
  if (ud) h->addWidget(ud);
  h->addStretch();
  return w;
}

QWidget* TFranaMainForm::BuildSettings() {
  auto* gb = new QGroupBox(T(18), this);
  auto* g = new QGridLayout(gb);
  int row = 0;
  // Puts one caption and its control into the next row of the grid; row is captured by reference
  // and moves on with each call.
  auto add = [&](int caption, QWidget* w) {
    g->addWidget(Label(caption, gb), row, 0);
    g->addWidget(w, row++, 1);
  };
  add(19, EditRow(kEdtStartTime));
  cmbQntDatUseFft = new QComboBox(gb);
  // Eight powers of two, from 128 << 0 = 128 to 128 << 7 = 16384. ChangeQntDatUse receives the
  // index, and GetIdxQntDatUse must give the same index back for a count, so the order here cannot
  // change alone.
  for (int i = 0; i < 8; ++i) cmbQntDatUseFft->addItem(QString::number(128 << i));
  add(21, cmbQntDatUseFft);
  add(22, EditRow(kEdtQntDatCut));
  add(23, EditRow(kEdtTrgtTime));
  add(24, EditRow(kEdtFrqRsl));
  cmbWinFncFft = new QComboBox(gb);
  // Texts 27 to 30 become indexes 0 to 3, and the index itself is stored as TypeWinFnc. The order
  // of the texts is therefore the numbering of the window functions.
  for (int n = 27; n <= 30; ++n) cmbWinFncFft->addItem(T(n));
  add(25, cmbWinFncFft);
  chkWinFncFft = new QCheckBox(T(26), gb);
  chkWinFncFft->setChecked(CfgFrana.ApplyWinFnc != 0);
  g->addWidget(chkWinFncFft, row++, 0, 1, 2);
  auto* note = Label(20, gb);
  g->addWidget(note, row++, 0, 1, 2);
  // activated fires for a choice made by the user and not for setCurrentIndex, so setting the
  // combo boxes from the data in SetupChartFrana starts no recalculation.
  connect(cmbQntDatUseFft, &QComboBox::activated, this, &TFranaMainForm::ChangeQntDatUse);
  connect(cmbWinFncFft, &QComboBox::activated, this, &TFranaMainForm::ChangeWinFnc);
  // The tick switches between two arrays already in the data, the windowed and the unwindowed
  // target, so a redraw is enough.
  connect(chkWinFncFft, &QCheckBox::clicked, this, [this] { DrawDatTrgtFft(); });
  return gb;
}

QWidget* TFranaMainForm::BuildSmplGroups() {
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  auto* gbKind = new QGroupBox(T(31), box);
  auto* hk = new QVBoxLayout(gbKind);
  chkTrqSmpl = new QCheckBox(T(32), gbKind);
  chkVelSmpl = new QCheckBox(T(33), gbKind);
  hk->addWidget(chkTrqSmpl);
  hk->addWidget(chkVelSmpl);
  v->addWidget(gbKind);

  auto* gbRun = new QGroupBox(T(38), box);
  auto* gr = new QGridLayout(gbRun);
  chkMoveAxis = new QCheckBox(T(34), gbRun);
  sbtnStartSmpl = new QPushButton(T(35), gbRun);
  sbtnStopSmpl = new QPushButton(T(36), gbRun);
  cmbNoPntStart = new QComboBox(gbRun);
  cmbNoPntEnd = new QComboBox(gbRun);
  gr->addWidget(chkMoveAxis, 0, 0, 1, 2);
  gr->addWidget(sbtnStartSmpl, 1, 0);
  gr->addWidget(sbtnStopSmpl, 1, 1);
  QLabel* lblTimeWait = Label(53, gbRun);
  QLabel* lblNoPntStart = Label(51, gbRun);
  QLabel* lblNoPntEnd = Label(52, gbRun);
  gr->addWidget(lblTimeWait, 2, 0);
  gr->addWidget(EditRow(kEdtTimeWait), 2, 1);
  gr->addWidget(lblNoPntStart, 3, 0);
  gr->addWidget(cmbNoPntStart, 3, 1);
  gr->addWidget(lblNoPntEnd, 4, 0);
  gr->addWidget(cmbNoPntEnd, 4, 1);
  // The controls that make sense while the axis is to be moved, greyed together by
  // chkMoveAxisClick. The list is filled after EditRow has created the waiting time edit, or it
  // would hold an unset pointer.
  moveCtrls_ = {lblTimeWait, EdtVal[kEdtTimeWait], lblNoPntStart, cmbNoPntStart, lblNoPntEnd, cmbNoPntEnd};
  EdtVal[kEdtTimeWait]->setText(model_.Text(kEdtTimeWait));
  // Sampling from a controller belongs to the online window.
  gbKind->setEnabled(axis_ >= 0);
  // With a file these groups are disabled as a whole, which disables each control in them whatever
  // its own state is.
  gbRun->setEnabled(axis_ >= 0);
  chkTrqSmpl->setChecked(true);
  connect(chkMoveAxis, &QCheckBox::clicked, this, &TFranaMainForm::chkMoveAxisClick);
  connect(sbtnStartSmpl, &QPushButton::clicked, this, &TFranaMainForm::sbtnStartSmplClick);
  connect(sbtnStopSmpl, &QPushButton::clicked, this, &TFranaMainForm::sbtnStopSmplClick);
  v->addWidget(gbRun);

  auto* gbExec = new QGroupBox(T(37), box);
  auto* he = new QVBoxLayout(gbExec);
  sbtnExecFft = new QPushButton(T(37), gbExec);
  he->addWidget(sbtnExecFft);
  connect(sbtnExecFft, &QPushButton::clicked, this, &TFranaMainForm::ExecFft);
  v->addWidget(gbExec);
  v->addStretch();
  return box;
}

// Builds a group with a chart panel at the left and its range edits and full-scale button at the
// right. The panel and the button are returned through pointers, since the caller attaches the
// chart and the click handler later. firstEdit also tells which chart it is: kEdtMaxXSmpl adds the
// row with the sampling cycle and the channel choice.
QWidget* TFranaMainForm::BuildChartGroup(int title, QWidget** panel, int firstEdit, bool offset, QPushButton** full) {
  auto* gb = new QGroupBox(T(title), this);
  auto* h = new QHBoxLayout(gb);
  // Narrow margins: both charts of the first page stand in sight on the
  // work area of a 1280 x 800 screen (in a smaller font there).
  h->setContentsMargins(6, 2, 6, 2);
  auto* left = new QVBoxLayout;
  *panel = new QWidget(gb);
  // The least size at which a chart is read.
  (*panel)->setMinimumSize(400, 200);
  if (firstEdit == kEdtMaxXSmpl) {
    // The sampling period and the channel choice in a row above the chart,
    // clear of the group's caption, so that the values beside the chart
    // take no more room than their edits.
    auto* head = new QHBoxLayout;
    lblCycleSmpl = new QLabel(gb);
    rbTrq = new QRadioButton(T(32), gb);
    rbVel = new QRadioButton(T(33), gb);
    rbTrq->setChecked(true);
    // The channel choice one above the other: the row is no wider than
    // the chart's least width.
    auto* channels = new QVBoxLayout;
    channels->setSpacing(0);
    channels->addWidget(rbTrq);
    channels->addWidget(rbVel);
    head->addWidget(lblCycleSmpl);
    head->addStretch();
    head->addLayout(channels);
    // Their room is kept while they are hidden, so that showing them moves
    // nothing.
    for (QRadioButton* rb : {rbTrq, rbVel}) {
      QSizePolicy sp = rb->sizePolicy();
      sp.setRetainSizeWhenHidden(true);
      rb->setSizePolicy(sp);
    }
    // A file holds one channel: no choice to make (online: after a run).
    rbTrq->hide();
    rbVel->hide();
    connect(rbTrq, &QRadioButton::clicked, this, [this] { rbTrqClick(true); });
    connect(rbVel, &QRadioButton::clicked, this, [this] { rbTrqClick(false); });
    left->addLayout(head);
  }
  left->addWidget(*panel, 1);
  h->addLayout(left, 1);
  auto* side = new QGridLayout;
  side->setVerticalSpacing(2);
  int row = 0;
  // The four range edits of a chart must have consecutive numbers, in the same order as the
  // captions 41 to 44: firstEdit + 2 gets caption 43.
  for (int k = 0; k < 4; ++k) {
    const int i = firstEdit + k;
    side->addWidget(Label(41 + k, gb), row, 0);
    side->addWidget(EditRow(i), row++, 1);
  }
  if (offset) {
    side->addWidget(Label(45, gb), row, 0);
    side->addWidget(EditRow(kEdtOfstTrgt), row++, 1);
  }
  *full = new QPushButton(T(88), gb);
  side->addWidget(*full, row++, 0, 1, 2);
  // row now stands one past the button and takes the spare height, keeping the edits together at
  // the top. With the offset row it is 6: four ranges, the offset and the button fill rows 0 to 5.
  side->setRowStretch(row, 1);
  h->addLayout(side);
  return gb;
}

QWidget* TFranaMainForm::BuildResult() {
  tsRslt = new QWidget;
  auto* v = new QVBoxLayout(tsRslt);
  QWidget* gb = BuildChartGroup(17, &pnlChartRsltFft, kEdtMaxXRslt, false, &sbtnFullScaleDatRsltFft);
  v->addWidget(gb);
  auto* g = new QGridLayout;
  cmbFrqPeakRsltFft = new QComboBox(tsRslt);
  cmbFrqPeakRsltFft->setEditable(true);
  // No completer: automatic completion would add characters to a frequency while it is typed,
  // beside the key filter.
  cmbFrqPeakRsltFft->setCompleter(nullptr);
  cmbFrqPeakRsltFft->setInsertPolicy(QComboBox::NoInsert);
  // Keys typed into the combo box pass its character filter; leaving it commits.
  FilterComboKeys(cmbFrqPeakRsltFft, {[this](QKeyEvent* k) { return KeyInPeak(k); },
                                      [this] {
                                        // Leaving the box commits just when an edit is pending and
                                        // the text really differs, so passing through with Tab or
                                        // the mouse changes nothing.
                                        if (model_.EditPending() && cmbFrqPeakRsltFft->currentText() != model_.TextPeak())
                                          CommitPeak();
                                      }});
  cmbFrqPeakRsltFft->setMinimumContentsLength(9);
  connect(cmbFrqPeakRsltFft, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    // Set while the program itself rewrites the box. Without this test, refilling the list would
    // be taken for the user choosing another peak.
    if (syncing_) return;
    model_.ChangePeak(t);
    MovePeakLine();
  });
  g->addWidget(Label(46, tsRslt), 0, 0);
  g->addWidget(cmbFrqPeakRsltFft, 0, 1);
  g->addWidget(Label(47, tsRslt), 1, 0);
  g->addWidget(EditRow(kEdtMaxValRslt), 1, 1);
  g->addWidget(Label(24, tsRslt), 2, 0);
  g->addWidget(EditRow(kEdtFrqRslRslt), 2, 1);
  cmbNoAxisWrt = new QComboBox(tsRslt);
  cmbNoParaWrt = new QComboBox(tsRslt);
  // Three fixed entries numbered from 1. The write receives the visible text of the entry and not
  // its index.
  for (int s = 1; s <= 3; ++s) cmbNoParaWrt->addItem(FormatMsg(T(50), {s}));
  sbtnWrtParaRsltFft = new QPushButton(T(49), tsRslt);
  g->addWidget(Label(74, tsRslt), 0, 2);
  g->addWidget(cmbNoAxisWrt, 0, 3);
  g->addWidget(Label(48, tsRslt), 1, 2);
  g->addWidget(cmbNoParaWrt, 1, 3);
  g->addWidget(sbtnWrtParaRsltFft, 2, 2, 1, 2);
  g->setColumnStretch(4, 1);
  v->addLayout(g);
  v->addStretch();
  // The write-axis list: offline every connected axis the tool serves,
  // online the source axis unless its model has no such item.
  if (axis_ < 0) {
    // Tries the sixteen axis numbers 0 to 15, the same range the constructor accepts, and keeps
    // those the tool serves.
    for (int a = 0; a <= 15; ++a)
      if (IsAxisFrana(host_.Axes(), a, false)) cmbNoAxisWrt->addItem(QString::number(a));
  } else if (host_.Axes().ModelCode(axis_) != kModelCodeNoFrana) {
    cmbNoAxisWrt->addItem(QString::number(axis_));
  }
  // With no axis to write to the button stays off; EnblCtrlFrana applies the same condition when
  // it turns the controls on again.
  sbtnWrtParaRsltFft->setEnabled(cmbNoAxisWrt->count() > 0);
  connect(sbtnWrtParaRsltFft, &QPushButton::clicked, this, &TFranaMainForm::sbtnWrtParaRsltFftClick);
  connect(sbtnFullScaleDatRsltFft, &QPushButton::clicked, this, &TFranaMainForm::FullScaleRslt);
  return tsRslt;
}

void TFranaMainForm::Build() {
  // Larger than a small screen's work area: the controls scroll inside the window.
  auto* top = new QVBoxLayout(AddScrollingBody(this));
  top->setContentsMargins(5, 5, 5, 5);
  auto* bar = new QToolBar(this);
  tbtnSaveFile = new QToolButton(bar);
  tbtnSaveFile->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  tbtnSaveFile->setToolTip(T(13));
  tbtnPrint = new QToolButton(bar);
  tbtnPrint->setObjectName(QStringLiteral("tbtnPrint"));
  tbtnPrint->setText(T(14));
  tbtnPrint->setToolTip(T(14));
  tbtnEditPnt = new QToolButton(bar);
  tbtnEditPnt->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  tbtnEditPnt->setToolTip(T(15));
  // Off until SetupOnline turns it on, as the position editor needs an axis.
  tbtnEditPnt->setEnabled(false);
  bar->addWidget(tbtnSaveFile);
  bar->addWidget(tbtnPrint);
  connect(tbtnPrint, &QToolButton::clicked, this, &TFranaMainForm::tbtnPrintClick);
  bar->addSeparator();
  bar->addWidget(tbtnEditPnt);
  connect(tbtnEditPnt, &QToolButton::clicked, this, &TFranaMainForm::tbtnEditPntClick);
  top->addWidget(bar);
  MenuSaveFile = new QMenu(this);
  MenuSaveFmd = MenuSaveFile->addAction(T(78));
  MenuSaveFsd = MenuSaveFile->addAction(T(79));
  connect(tbtnSaveFile, &QToolButton::clicked, this, &TFranaMainForm::ShowSaveMenu);
  connect(MenuSaveFmd, &QAction::triggered, this, [this] {
    QString path;
    // AskFile returns false when no file was chosen, and then nothing is written. The data are
    // taken from the model at the moment of saving, not when the menu opened.
    if (host_.AskFile(true, Filter(60), QStringLiteral("frmdk"), true, &path)) SaveFmd(path);
  });
  connect(MenuSaveFsd, &QAction::triggered, this, [this] {
    QString path;
    if (host_.AskFile(true, Filter(61), QStringLiteral("frsdk"), false, &path)) SaveFsd(path);
  });

  pcFft = new CFranaPages(model_, this);
  tsExec = new QWidget;
  auto* exec = new QHBoxLayout(tsExec);
  exec->setContentsMargins(4, 4, 4, 4);
  // The settings and the sampling groups side by side: the page is no
  // taller than its two charts, and "FFT解析実行" stays in sight on a
  // work area of an ordinary screen.
  exec->addWidget(BuildSettings(), 0, Qt::AlignTop);
  exec->addWidget(BuildSmplGroups());
  auto* charts = new QVBoxLayout;
  charts->setSpacing(2);
  charts->addWidget(BuildChartGroup(39, &pnlChartDatSmpl, kEdtMaxXSmpl, false, &sbtnFullScaleDatSmpl));
  charts->addWidget(BuildChartGroup(40, &pnlChartDatTrgtFft, kEdtMaxXTrgt, true, &sbtnFullScaleDatTrgtFft));
  exec->addLayout(charts, 1);
  connect(sbtnFullScaleDatSmpl, &QPushButton::clicked, this, &TFranaMainForm::FullScaleSmpl);
  connect(sbtnFullScaleDatTrgtFft, &QPushButton::clicked, this, &TFranaMainForm::FullScaleTrgt);
  pcFft->addTab(tsExec, T(16));
  pcFft->addTab(BuildResult(), T(17));
  // Connected after both tabs are added, so that the signal sent when the first page becomes
  // current during building does not reach OnPageChanged.
  connect(pcFft, &QTabWidget::currentChanged, this, &TFranaMainForm::OnPageChanged);
  top->addWidget(pcFft);
  pnlProgress = new QWidget(this);
  auto* status = new QHBoxLayout(pnlProgress);
  status->setContentsMargins(0, 0, 0, 0);
  cgProgress = new QProgressBar(pnlProgress);
  cgProgress->setObjectName(QStringLiteral("cgProgress"));
  // Its room is kept while hidden: showing it moves nothing, so it can be
  // painted at once while a file is read.
  QSizePolicy gauge = cgProgress->sizePolicy();
  gauge.setRetainSizeWhenHidden(true);
  cgProgress->setSizePolicy(gauge);
  cgProgress->hide();
  status->addWidget(cgProgress);
  top->addWidget(pnlProgress);

  // The three charts exist before the layout and are moved into their panels here, once
  // BuildChartGroup has created those. SetupChartFrana comes after that, since it also writes to
  // the cycle label and the combo boxes of the layout.
  monitSmpl_->SetParentCtrl(pnlChartDatSmpl);
  monitTrgt_->SetParentCtrl(pnlChartDatTrgtFft);
  chartRslt_->SetParentCtrl(pnlChartRsltFft);
  SetupChartFrana();
  // Laid out once from the captions in the window's font; the window asks
  // that size (FitRoom fits it to the work area it opens in), its body
  // scrolls when the work area is smaller still.
  resize(sizeHint());
}

void TFranaMainForm::FitRoom(QSize room) {
  // An invalid size means the room is unknown; the window keeps the size Build gave it.
  if (!room.isValid()) return;
  ShrinkFontsToRoom(this, room);
  // The charts take what the room has beyond the least size, up to this.
  constexpr QSize kChartRoomy(480, 240);
  // Read after the fonts were shrunk, so that the size hint below already counts the smaller
  // captions.
  const QSize least = pnlChartDatSmpl->minimumSize();
  const QSize hint = sizeHint();
  // The two charts of the first page stand one above the other, so the extra height counts twice.
  // From a least size of 400 x 200 to 480 x 240 the window asks for 80 more in width and 2 * 40 =
  // 80 more in height.
  const QSize roomy = hint + QSize(kChartRoomy.width() - least.width(), 2 * (kChartRoomy.height() - least.height()));
  // Limited to the room first and raised to the size hint second, so the hint wins when the room
  // is smaller; the scrolling body deals with the rest.
  resize(roomy.boundedTo(room).expandedTo(hint));
}

// ---- Charts ------------------------------------------------------------------

void TFranaMainForm::SetupChartFrana() {
  // Brings charts, labels and combo boxes in line with the data's decimals, cycle and settings. It
  // is called again whenever these may have changed, after a file was read for example, so it must
  // be harmless to repeat. It draws no points and leaves the ranges of the charts to Apply.
  const SDatAnlyFft& d = model_.Dat();
  for (CMonitSrvBuf* m : {monitSmpl_, monitTrgt_}) {
    m->ShowLegend(false);
    m->ShowScrollBars(false);
    // Switches the series off one by one before turning on series 0, the one this tool draws into.
    for (int s = 0; s < m->SeriesCount(); ++s) m->SetSeriesActive(s, false);
    m->SetSeriesStyle(0, SeriesStyle());
    m->SetSeriesStyle(1, SeriesStyle());
    m->SetSeriesActive(0, true);
    // One step of the last decimal shown: 3 decimals give a resolution of 0.001.
    m->SetResolutionY(std::pow(10.0, -d.DecimalDat));
    m->SetDecimalsY(d.DecimalDat);
    m->SetDecimalsX(d.DecimalCycle);
    // The axes' labels without the trailing zeros the read-out shows.
    m->SetLabelFormatY(AxisValuesFormatTrimmed(d.DecimalDat, false));
    m->SetLabelFormatX(AxisValuesFormatTrimmed(d.DecimalCycle, true));
    m->SetAxisTitles(QString(), T(64), QString(), QString(), QString());
    m->Core().SetFollowLatest(false);
  }
  monitSmpl_->Core().SetTimeUnit(0.001);
  monitTrgt_->Core().SetTimeUnit(std::pow(10.0, -d.DecimalCycle));
  lblCycleSmpl->setText(FormatMsg(T(87), {FrmtDbl(d.CycleSmpl, d.DecimalCycle)}));
  // The band on the sample chart marks the stretch used for the FFT. It can be dragged there, and
  // FollowBand carries its new place to the model.
  monitSmpl_->SetSelBandWidth(model_.BandWidth());
  monitSmpl_->SetSelBandPos(0.0);
  monitSmpl_->ShowSelBand(true);
  monitSmpl_->EnableSelBandDrag(true);

  CCustomChart& r = *chartRslt_;
  r.ShowLegend(false);
  r.ShowScrollBars(false);
  r.SetSeriesStyle(0, SeriesStyle());
  r.SetSeriesActive(0, true);
  r.SetResolutionY(0.0001);
  r.SetDecimalsY(4);
  r.SetResolutionX(0.000001);
  r.SetDecimalsX(6);
  r.SetLabelFormatY(AxisValuesFormatTrimmed(4, false));
  r.SetLabelFormatX(AxisValuesFormatTrimmed(6, true));
  r.SetAxisTitles(QString(), T(67), QString(), QString(), QString());
  // The spectrum takes no mouse input.
  pnlChartRsltFft->setEnabled(false);

  // The stored type and count are shown through setCurrentIndex, which does not emit activated;
  // the data are not touched.
  cmbQntDatUseFft->setCurrentIndex(GetIdxQntDatUse(d.QntDatUse));
  cmbWinFncFft->setCurrentIndex(d.TypeWinFnc);
  SyncEdits();
}

void TFranaMainForm::SetRngChartSmplTrgt() {
  const SDatAnlyFft& d = model_.Dat();
  // The sample chart and the target chart are updated together, and the band with them, because a
  // new start time or span moves all three. Each range array reads X from, X to, Y from, Y to.
  monitSmpl_->SetRangeX(d.RngDatSmpl[0], d.RngDatSmpl[1]);
  monitSmpl_->SetRangeY(d.RngDatSmpl[2], d.RngDatSmpl[3]);
  monitTrgt_->SetRangeX(d.RngDatTrgtFft[0], d.RngDatTrgtFft[1]);
  monitTrgt_->SetRangeY(d.RngDatTrgtFft[2], d.RngDatTrgtFft[3]);
  monitSmpl_->SetSelBandWidth(model_.BandWidth());
  monitSmpl_->SetSelBandPos(d.StartTimeFft);
  monitSmpl_->ShowSelBand(true);
}

// Draws the target again from its start. The points come straight from the model's arrays, so the
// model must have finished its work before this is called.
void TFranaMainForm::DrawDatTrgtFft() {
  const SDatAnlyFft& d = model_.Dat();
  monitTrgt_->ClearSeries(0);
  const double* y = chkWinFncFft->isChecked() ? d.DatTrgtFftWin : d.DatTrgtFftAdj;
  // With QntDatCut samples passed over between two used ones, the spacing grows by that number
  // plus one: a cycle of 0.5 and a cut of 1 put the points 1.0 apart, a cut of 0 leaves them at
  // 0.5.
  const double step = d.CycleSmpl * (d.QntDatCut + 1);
  // The second limit keeps the index within kQntFftMax, whatever count the data carry.
  for (int i = 0; i < d.QntDatUse && i < kQntFftMax; ++i) monitTrgt_->AddPoint(0, d.StartTimeFft + i * step, y[i]);
}

// Draws the whole spectrum again, sets the ranges and puts the peak line in place. A later change
// of range or peak does not need this: Apply then moves the axes or the line alone.
void TFranaMainForm::ShowSpectrum() {
  const SDatAnlyFft& d = model_.Dat();
  CCustomChart& r = *chartRslt_;
  r.ClearSeries(0);
  for (int k = 0; k < kQntPntFrana; ++k) r.AddPoint(0, d.FrqRsltFft[k], d.DatRsltFft[k]);
  r.SetRangeX(d.RngDatRsltFft[0], d.RngDatRsltFft[1]);
  r.SetRangeY(d.RngDatRsltFft[2], d.RngDatRsltFft[3]);
  // A selection band of width 0 serves as the vertical line that marks the peak.
  r.SetSelBandWidth(0.0);
  MovePeakLine();
  r.ShowSelBand(true);
}

void TFranaMainForm::MovePeakLine() { chartRslt_->SetSelBandPos(model_.Dat().FrqPeakRsltFft); }

void TFranaMainForm::FillPeakCombo() {
  // clear, addItems, setCurrentIndex and setEditText can each emit currentTextChanged. The flag
  // keeps these intermediate texts from reaching ChangePeak and overwriting the peak.
  syncing_ = true;
  cmbFrqPeakRsltFft->clear();
  cmbFrqPeakRsltFft->addItems(model_.Peaks());
  cmbFrqPeakRsltFft->setCurrentIndex(model_.Peaks().isEmpty() ? -1 : 0);
  // Comes last, because choosing an index writes that item's text into the edit line; the model's
  // own peak text is to stand there.
  cmbFrqPeakRsltFft->setEditText(model_.TextPeak());
  syncing_ = false;
}

void TFranaMainForm::SyncEdits() {
  // Writes a text just where it differs. setText moves the cursor and drops the selection, which
  // would disturb an edit the user is working in.
  for (int i = 0; i < kQntEdtVal; ++i)
    if (EdtVal[size_t(i)] && EdtVal[size_t(i)]->text() != model_.Text(i)) EdtVal[size_t(i)]->setText(model_.Text(i));
}

void TFranaMainForm::Apply(unsigned redo) {
  // Each bit of redo stands for one part of the display, so a handler pays for just what changed.
  // The data must already hold the new values. The value edits are refreshed even for a mask of 0.
  const SDatAnlyFft& d = model_.Dat();
  if (redo & kRedoRanges) SetRngChartSmplTrgt();
  if (redo & kRedoTarget) DrawDatTrgtFft();
  if (redo & kRedoTabs) pcFft->tabBar()->update();
  if (redo & kRedoRsltX) chartRslt_->SetRangeX(d.RngDatRsltFft[0], d.RngDatRsltFft[1]);
  if (redo & kRedoRsltY) chartRslt_->SetRangeY(d.RngDatRsltFft[2], d.RngDatRsltFft[3]);
  if (redo & kRedoPeak) MovePeakLine();
  SyncEdits();
}

// ---- Files -------------------------------------------------------------------

int TFranaMainForm::ReadFileDat(const QString& path) {
  // Loads a file into this window and returns 0, or -1 after showing the reason. A file with
  // samples leads to the first page, one with a finished spectrum to the result page. After -1 the
  // window is of no use, and OpenFile deletes it.
  SErrFileFrana err;
  // The gauge follows the sample lines. The read runs to its end in one
  // go (no event is handled meanwhile, so nothing can close this window
  // or start another read); the gauge paints itself as its value moves.
  const auto progress = [this](int done, int lines) {
    // The call with done = 0 opens the gauge, later ones move it. The range is at least 1 because
    // a QProgressBar with the range 0 to 0 shows a busy animation instead of progress.
    if (done == 0) {
      cgProgress->setRange(0, std::max(lines, 1));
      cgProgress->setValue(0);
      cgProgress->show();
      repaint();  // this window as it now is, the gauge with it
    } else {
      cgProgress->setValue(done);
    }
  };
  const int rc = model_.ReadFile(path, CfgFrana, &err, progress);
  // Hidden before a message is shown, and for success and failure alike.
  cgProgress->hide();
  if (rc != 0) {
    // The reader's refusals (80, 81, 82 with the line) carry the error icon.
    if (err.msg == 82)
      ShowMsgBox(T(82) + FormatMsg(T(83), {err.line}), kMbIconStop);
    else if (err.msg != 0)
      ShowMsgBox(T(err.msg), kMbIconStop);
    return -1;
  }
  const SDatAnlyFft& d = model_.Dat();
  // The decimals and the cycle now come from the file, so the charts are set up anew before points
  // are added.
  SetupChartFrana();
  monitSmpl_->ClearAllSeries();
  monitTrgt_->ClearAllSeries();
  // Online here says what the data contain, not how the window was opened: samples that can still
  // be analysed, as against a spectrum alone.
  if (d.Online) {
    for (int k = 0; k < d.QntDatSmpl; ++k) monitSmpl_->AddPoint(0, k * d.CycleSmpl, d.DatSmpl[k]);
    Apply(kRedoRanges | kRedoTarget | kRedoTabs);
  } else {
    FillPeakCombo();
    ShowSpectrum();
    // Goes through OnPageChanged, which may refuse the change according to the flags in the data;
    // the data are therefore complete by now.
    pcFft->setCurrentIndex(1);
  }
  pathFile_ = path;
  setWindowTitle(T(11) + QFileInfo(path).fileName());
  Apply(kRedoTabs);
  return 0;
}

// A write that fails names the file with message 1833; the file that was
// there stays as it was.
int TFranaMainForm::SaveWith(int (*write)(const SDatAnlyFft&, const QString&), const QString& path) {
  const int rc = write(model_.Dat(), path);
  // A folder is remembered for the next file dialog when the write has succeeded; after a failure
  // the former folder stays.
  if (rc != 0) ShowMsgBox(path + u'\n' + MsgText(kMsgFileNotWritten), kMbIconStop);
  else host_.SetFolderDat(QFileInfo(path).absolutePath());
  return rc;
}

int TFranaMainForm::SaveFmd(const QString& path) { return SaveWith(&WrtFileFmd, path); }
int TFranaMainForm::SaveFsd(const QString& path) { return SaveWith(&WrtFileFsd, path); }

void TFranaMainForm::ShowSaveMenu() {
  // A typed text that is not committed yet is not in the data, so a file written now would not
  // match what the edits show. The user is told to finish the edit first; printing does the same.
  if (model_.EditPending()) {
    ShowMsgBox(T(119), kMbIconInformation);
    return;
  }
  // The two formats need different contents: one is offered while the data hold samples, the other
  // once there is a spectrum.
  MenuSaveFmd->setEnabled(model_.Dat().Online != 0);
  MenuSaveFsd->setEnabled(model_.Dat().FftDone != 0);
  MenuSaveFile->popup(QCursor::pos());
}

void TFranaMainForm::tbtnPrintClick() {
  if (model_.EditPending()) {
    ShowMsgBox(T(119), kMbIconInformation);
    return;
  }
  SPrtOptFrana opt;
  TFranaPrintForm dlg(this, &opt, model_.Dat(), font());
  // exec returns 1 when the dialog was accepted. opt was handed to the dialog by address, so it is
  // complete only after that.
  if (dlg.exec() == 1) host_.PrintFrana(*this, opt);
}

// ---- Value edits -------------------------------------------------------------

void TFranaMainForm::CommitEdit(int i, bool report) {
  // Turns the text held for edit i into a value. On success Apply shows the consequences; on
  // failure the former text returns, and with report set the user is warned and led back to the
  // edit. The caller passes the current text to the model beforehand where it may differ.
  unsigned redo = 0;
  if (model_.CommitEditVal(i, &redo) == 0) {
    Apply(redo);
    return;
  }
  QLineEdit* e = EdtVal[size_t(i)];
  e->setText(model_.Text(i));
  if (!report || kFrmtValFrana[i].FlgReadOnly) return;
  Warn(54);
  // A commit can also be caused by the focus leaving, when the edit may already be hidden or
  // disabled. Then it is not given the focus back.
  if (isVisible() && e->isVisible() && e->isEnabled()) {
    e->selectAll();
    e->setFocus();
  }
}

// Judges a key before the edit sees it. Returning true swallows the key, false lets the edit carry
// it out.
bool TFranaMainForm::KeyInEdit(int i, QKeyEvent* key) {
  QLineEdit* e = EdtVal[size_t(i)];
  const QChar c = KeyChar(key);
  if (c.isNull()) return false;  // cursor keys, Delete and shortcuts work as usual
  model_.SetEditPending();
  // The place where the character would go in: the start of the selection if there is one, since
  // typing replaces it, otherwise the cursor.
  const int selStart = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  const int selLen = int(e->selectedText().size());
  switch (ChkKeyFrana(model_.Frmt(i), c, e->text(), selStart, selLen)) {
    case FranaKey::Accept:
      // An accepted character is still swallowed when the text is full, counting without the
      // selection it would replace. With a limit of 8 and 8 characters, 8 - 0 >= 8 blocks the key,
      // while a selection of 2 gives 6 and lets it in. Backspace is exempt, or a full edit could
      // not be shortened.
      return c != u'\b' && e->text().size() - selLen >= MaxLenFrmt(kFrmtValFrana[i]);
    case FranaKey::Refuse:
    case FranaKey::Ignore:
      return true;
    case FranaKey::Commit:
      // The text is handed over again just before the commit, so the model works on what the edit
      // shows now.
      model_.SetText(i, e->text());
      CommitEdit(i, true);
      e->selectAll();
      return true;
  }
  return false;
}

// The counterpart of KeyInEdit for the peak box, called from its key filter. It works on the line
// edit inside the combo box, sets no length limit and commits through CommitPeak.
bool TFranaMainForm::KeyInPeak(QKeyEvent* key) {
  QLineEdit* e = cmbFrqPeakRsltFft->lineEdit();
  const QChar c = KeyChar(key);
  if (c.isNull()) return false;
  model_.SetEditPending();
  const int selStart = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  switch (ChkKeyPeak(c, e->text(), selStart, int(e->selectedText().size()))) {
    case FranaKey::Accept:
      return false;
    case FranaKey::Refuse:
    case FranaKey::Ignore:
      return true;
    case FranaKey::Commit:
      CommitPeak();
      e->selectAll();
      return true;
  }
  return false;
}

// Commits the text of the peak box, on a commit key or on leaving it. The box then shows the
// model's text, valid or not, and the display is brought up to date before a message opens in
// front of it.
void TFranaMainForm::CommitPeak() {
  unsigned redo = 0;
  model_.ChangePeak(cmbFrqPeakRsltFft->currentText());
  const int msg = model_.CommitPeak(&redo);
  syncing_ = true;
  cmbFrqPeakRsltFft->setEditText(model_.PeakText());
  syncing_ = false;
  Apply(redo);
  if (msg != 0) ShowMsgBox(T(msg), kMbIconStop);
}

bool TFranaMainForm::eventFilter(QObject* watched, QEvent* event) {
  // An object without the property gives -1 and is passed on at once.
  const QVariant tag = watched->property("tag");
  const int i = tag.isValid() ? tag.toInt() : -1;
  // The range is tested before the array is read, and the pointer afterwards, because another
  // object could carry a property of the same name.
  if (i < 0 || i >= kQntEdtVal || watched != EdtVal[size_t(i)]) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
      return KeyInEdit(i, static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
      // Commits on leaving the edit if its text is not that of the value. The event is then passed
      // on, as the edit needs FocusOut itself to hide its cursor.
      if (EdtVal[size_t(i)]->text() != model_.TextVal(i)) {
        model_.SetText(i, EdtVal[size_t(i)]->text());
        CommitEdit(i, true);
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TFranaMainForm::ChangeQntDatUse(int idx) {
  unsigned redo = 0;
  // A refused count puts the combo box back to the one in use. setCurrentIndex does not emit
  // activated, so this does not call the method again.
  if (model_.ChangeQntDatUse(idx, &redo) != 0) {
    Warn(54);
    cmbQntDatUseFft->setCurrentIndex(GetIdxQntDatUse(model_.Dat().QntDatUse));
    return;
  }
  Apply(redo);
}

void TFranaMainForm::ChangeWinFnc(int idx) {
  SDatAnlyFft& d = model_.Dat();
  d.TypeWinFnc = idx;
  // Recomputes the windowed target from the type set on the line before, so the order of the two
  // matters.
  ApplyWinFnc_Frana(&d);
  // The spectrum belongs to the former window function and no longer counts as done. The tabs are
  // repainted because their colour shows this.
  d.FftDone = 0;
  Apply(kRedoTarget | kRedoTabs);
}

void TFranaMainForm::FollowBand() {
  // Stopped during the work and started again at the end, so the 200 ms count from the end of one
  // poll to the next and polls do not pile up behind slow drawing.
  Timer2->stop();
  double start = 0, end = 0;
  monitSmpl_->GetSelBand(&start, &end);
  // While the band is being dragged the model waits; it takes over the place where the band is let
  // go. FollowBand returns true when the start has changed, so an idle window redraws nothing.
  if (!monitSmpl_->IsBandDragging() && model_.FollowBand(start)) Apply(kRedoRanges | kRedoTarget);
  Timer2->start();
}

void TFranaMainForm::FullScaleSmpl() {
  // The extremes are read from what the chart has drawn in series 0; the model turns them into the
  // new range.
  model_.FullScaleSmpl(monitSmpl_->GetSeriesMinY(0), monitSmpl_->GetSeriesMaxY(0));
  Apply(kRedoRanges);
}

void TFranaMainForm::FullScaleTrgt() {
  model_.FullScaleTrgt(monitTrgt_->GetSeriesMinY(0), monitTrgt_->GetSeriesMaxY(0));
  Apply(kRedoRanges);
}

void TFranaMainForm::FullScaleRslt() {
  model_.FullScaleRslt();
  Apply(kRedoRsltX | kRedoRsltY);
}

void TFranaMainForm::ExecFft() {
  // Takes in a start time or cut count whose text differs from its value while no edit is marked
  // as pending. A pending edit is left alone, and the model answers it with 119 below.
  for (int i : {kEdtStartTime, kEdtQntDatCut})
    if (EdtVal[size_t(i)]->text() != model_.TextVal(i) && !model_.EditPending()) CommitEdit(i, true);
  const int rc = model_.ExecFft(host_.Fns());
  if (rc == 119) {
    ShowMsgBox(T(119), kMbIconInformation);
    return;
  }
  // Other failures end here without a message, and the former display stays.
  if (rc != 0) return;
  FillPeakCombo();
  ShowSpectrum();
  SyncEdits();
  // The page is changed after the analysis because OnPageChanged asks CanLeavePageFrana, which
  // looks at FftDone.
  pcFft->setCurrentIndex(1);
  pcFft->tabBar()->update();
}

void TFranaMainForm::OnPageChanged(int page) {
  // page_ is the last page that was allowed. The signal arrives when the tab has already changed,
  // so a refusal has to switch back.
  if (page == page_) return;
  const SDatAnlyFft& d = model_.Dat();
  if (!CanLeavePageFrana(page_, d.FftDone != 0, d.Online != 0, smpl_ && smpl_->Sampling(), wrt_ && wrt_->Writing())) {
    // Blocks the signal of the switch back, which would otherwise enter this method a second time.
    QSignalBlocker block(pcFft);
    pcFft->setCurrentIndex(page_);
    return;
  }
  page_ = page;
  pcFft->tabBar()->update();
}

// Closing waits for the end of a sampling run or a write.
void TFranaMainForm::closeEvent(QCloseEvent* event) {
  // A run or write under way still uses this window through its adapter, and closing would delete
  // the window.
  if (Busy()) {
    event->ignore();
    return;
  }
  event->accept();
}

// ---- Online: sampling, positions and the resonance write ---------------------

bool TFranaMainForm::Busy() const { return (smpl_ && smpl_->Sampling()) || (wrt_ && wrt_->Writing()); }

// Timer1 runs while the sequence wants its ticks; the channel choice
// follows the run's channels once it has ended.
void TFranaMainForm::SyncTimer1() {
  if (!smpl_) return;
  // Compared before acting, because starting a QTimer that is already running restarts its
  // interval; ticks would come late if this were called often.
  if (smpl_->TimerOn() != Timer1->isActive()) {
    if (smpl_->TimerOn()) Timer1->start();
    else Timer1->stop();
  }
  if (smpl_->Sampling()) return;
  rbTrq->setEnabled(smpl_->RbTrqEnabled());
  rbVel->setEnabled(smpl_->RbVelEnabled());
  (smpl_->AnalyseTrq() ? rbTrq : rbVel)->setChecked(true);
}

void TFranaMainForm::sbtnStartSmplClick() {
  if (!smpl_ || smpl_->Sampling()) return;
  // Collects the choices as they stand at the click, so later changes in the controls do not
  // affect the run. The position indexes equal the position numbers, with -1 for an empty list.
  SFranaSmplSet set;
  set.Trq = chkTrqSmpl->isChecked();
  set.Vel = chkVelSmpl->isChecked();
  set.Move = chkMoveAxis->isChecked();
  set.Dwell = EdtVal[kEdtTimeWait]->text();
  set.PntStart = cmbNoPntStart->currentIndex();
  set.PntEnd = cmbNoPntEnd->currentIndex();
  smpl_->Start(set);
  // Called after Start, Stop and Tick alike, since each of them can change whether the sequence
  // wants ticks; a start that was refused leaves the timer off.
  SyncTimer1();
}

void TFranaMainForm::sbtnStopSmplClick() {
  if (!smpl_ || !smpl_->Sampling()) return;
  smpl_->Stop();
  SyncTimer1();
}

void TFranaMainForm::Timer1Timer() {
  if (!smpl_) return;
  smpl_->Tick();
  SyncTimer1();
}

void TFranaMainForm::rbTrqClick(bool trq) {
  // During a run the channels are still being filled, so a choice is taken up only afterwards.
  if (!smpl_ || smpl_->Sampling()) return;
  smpl_->SelectChannel(trq);
}

void TFranaMainForm::chkMoveAxisClick() {
  // The start button's own state tells whether the controls are released at the moment. The
  // movement fields thus stay grey during a run even if the box is ticked.
  const bool on = axis_ >= 0 && chkMoveAxis->isChecked() && sbtnStartSmpl->isEnabled();
  for (QWidget* w : moveCtrls_) w->setEnabled(on);
}

void TFranaMainForm::tbtnEditPntClick() {
  if (axis_ >= 0) host_.OpenEditPnt(axis_);
}

void TFranaMainForm::sbtnWrtParaRsltFftClick() {
  if (!wrt_) return;
  // Hands over the visible texts; checking and converting them is left to the write. The axis is
  // the one chosen in the list, which for a file has no link to the data.
  wrt_->Start(cmbNoParaWrt->currentText(), cmbNoAxisWrt->currentText(), cmbFrqPeakRsltFft->currentText());
}

// Locks or releases the controls around a run or a write. The stop button is not among them, so a
// run can still be ended.
void TFranaMainForm::EnblCtrlFrana(bool on) {
  // Disabling the panel of the sample chart also keeps the mouse from dragging the band, which
  // would change the analysed stretch.
  for (QWidget* w : std::initializer_list<QWidget*>{
           tbtnSaveFile, tbtnPrint, tbtnEditPnt, pnlChartDatSmpl, sbtnStartSmpl, sbtnExecFft, cmbQntDatUseFft,
           cmbWinFncFft, chkWinFncFft, chkTrqSmpl, chkVelSmpl, chkMoveAxis, cmbFrqPeakRsltFft, cmbNoAxisWrt,
           cmbNoParaWrt})
    w->setEnabled(on);
  for (int i : {kEdtStartTime, kEdtQntDatCut, kEdtMaxXSmpl, kEdtMinXSmpl, kEdtMaxYSmpl, kEdtMinYSmpl, kEdtMaxXTrgt,
                kEdtMinXTrgt, kEdtMaxYTrgt, kEdtMinYTrgt, kEdtOfstTrgt}) {
    EdtVal[size_t(i)]->setEnabled(on);
    if (UdVal[size_t(i)]) UdVal[size_t(i)]->setEnabled(on);
  }
  // Must follow the loop above: chkMoveAxisClick reads whether the start button is enabled, which
  // the loop has just set.
  chkMoveAxisClick();
  sbtnWrtParaRsltFft->setEnabled(on && cmbNoAxisWrt->count() > 0);
}

// ---- The data-source dialog --------------------------------------------------

namespace {

// A file combo with its history and the hint of text 5.
QComboBox* FileCombo(QWidget* parent, const QStringList& his) {
  auto* c = new QComboBox(parent);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->lineEdit()->setMaxLength(259);
  c->addItems(his);
  c->setCurrentIndex(-1);
  // Written after the index is set to -1, as that clears the edit line. The hint is ordinary text,
  // so OpenFile rejects it like another name that is no file.
  c->setEditText(T(5));
  const int w = c->fontMetrics().horizontalAdvance(QString(50, u'W')) + 30;
  c->setFixedWidth(w);
  int widest = w;
  for (const QString& s : his) widest = std::max(widest, c->fontMetrics().horizontalAdvance(s + u' '));
  // The opened list may be wider than the box, so that long paths can be read, up to 800 pixels: a
  // box of 500 with a longest path of 950 gets a list of 800.
  c->view()->setMinimumWidth(std::min(widest, 800));
  return c;
}

}  // namespace

TFranaSlctDatForm::TFranaSlctDatForm(IFranaHost& host) : QDialog(host.MainWindow()), host_(host) {
  setWindowTitle(T(0));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
  if (host.MainWindow()) setFont(host.MainWindow()->font());
  const SHisFrana his = ReadFileHis_Frana(host.Folders());

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  auto* pnl = new QGroupBox(this);
  auto* g = new QGridLayout(pnl);
  g->setVerticalSpacing(5);
  g->setColumnMinimumWidth(0, 20);
  rbCtl = new QRadioButton(T(1), pnl);
  lblNoAxis = new QLabel(T(2), pnl);
  cmbNoAxis = new QComboBox(pnl);
  cmbNoAxis->addItems(ListAxisFrana(host.Axes(), host.Modbus()));
  cmbNoAxis->setFixedWidth(cmbNoAxis->fontMetrics().horizontalAdvance(QStringLiteral("##")) + 30);
  rbFileExt = new QRadioButton(T(3), pnl);
  cmbFileExt = FileCombo(pnl, his.ext);
  sbtnFileExt = new QToolButton(pnl);
  sbtnFileExt->setText(QStringLiteral("..."));
  rbFileFam = new QRadioButton(T(4), pnl);
  cmbFileFam = FileCombo(pnl, his.anly);
  sbtnFileFam = new QToolButton(pnl);
  sbtnFileFam->setText(QStringLiteral("..."));
  g->addWidget(rbCtl, 0, 0, 1, 3);
  auto* axisRow = new QHBoxLayout;
  axisRow->addWidget(lblNoAxis);
  axisRow->addWidget(cmbNoAxis);
  axisRow->addStretch();
  g->addLayout(axisRow, 1, 1, 1, 2);
  g->setRowMinimumHeight(2, 5);
  g->addWidget(rbFileExt, 3, 0, 1, 3);
  g->addWidget(cmbFileExt, 4, 1);
  g->addWidget(sbtnFileExt, 4, 2);
  g->setRowMinimumHeight(5, 5);
  g->addWidget(rbFileFam, 6, 0, 1, 3);
  g->addWidget(cmbFileFam, 7, 1);
  g->addWidget(sbtnFileFam, 7, 2);
  top->addWidget(pnl);

  btnOk = new QPushButton(T(6), this);
  btnCancel = new QPushButton(T(7), this);
  const int bw = std::max(btnOk->sizeHint().width(), btnCancel->sizeHint().width());
  btnOk->setFixedWidth(bw);
  btnCancel->setFixedWidth(bw);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addSpacing(10);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  top->addSpacing(10);
  top->addLayout(buttons);
  btnOk->setDefault(true);

  // Without an axis the tool serves, the controller cannot be chosen. InitSrcFrana is told so
  // below, as the stored source could be just that one.
  rbCtl->setEnabled(cmbNoAxis->count() > 0);
  if (cmbNoAxis->count() > 0) cmbNoAxis->setCurrentIndex(0);
  const int src = InitSrcFrana(CfgFrana.TypeDat, rbCtl->isEnabled());
  (src == kSrcCtl ? rbCtl : src == kSrcFileExt ? rbFileExt : rbFileFam)->setChecked(true);
  // Called by hand once, because setChecked emits no clicked signal and the connections are made
  // afterwards.
  EnableSources();
  for (QRadioButton* rb : {rbCtl, rbFileExt, rbFileFam})
    connect(rb, &QRadioButton::clicked, this, &TFranaSlctDatForm::EnableSources);
  connect(sbtnFileExt, &QToolButton::clicked, this, [this] { Browse(true); });
  connect(sbtnFileFam, &QToolButton::clicked, this, [this] { Browse(false); });
  connect(btnOk, &QPushButton::clicked, this, &TFranaSlctDatForm::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(sizeHint());
}

void TFranaSlctDatForm::EnableSources() {
  lblNoAxis->setEnabled(rbCtl->isChecked());
  cmbNoAxis->setEnabled(rbCtl->isChecked());
  cmbFileExt->setEnabled(rbFileExt->isChecked());
  sbtnFileExt->setEnabled(rbFileExt->isChecked());
  cmbFileFam->setEnabled(rbFileFam->isChecked());
  sbtnFileFam->setEnabled(rbFileFam->isChecked());
}

void TFranaSlctDatForm::Browse(bool ext) {
  QString path;
  // A cancelled file dialog leaves the former text. The path is merely filled in; it is checked
  // when OK is pressed.
  if (host_.AskFile(false, Filter(ext ? 8 : 9), QString(), true, &path)) (ext ? cmbFileExt : cmbFileFam)->setEditText(path);
}

void TFranaSlctDatForm::btnOkClick() {
  // One tool window at a time: while it exists, OK does nothing.
  if (FranaMainForm()) return;
  if (rbCtl->isChecked()) {
    int32_t axis = 0;
    if (DecToInt(cmbNoAxis->currentText(), &axis) != 0) return;
    // Bit 1 of this word decides whether the axis can be analysed: a value of 5 (binary 101) fails
    // the test, 6 (binary 110) passes it.
    if ((host_.Sup2(axis) & 0x2) == 0) {
      ShowMsgBox(T(120), kMbIconWarning);
      accept();
      return;
    }
    TFranaMainForm* form = nullptr;
    try {
      // The constructor throws an int when the axis cannot be used. form then keeps its null
      // value, and neither the global pointer nor the host has heard of the window.
      form = new TFranaMainForm(host_, axis);
    } catch (int why) {
      // What failed was shown; the dialog stays open unless the controller
      // has no servo monitor at all.
      if (why == kFranaNoServoMonitor) accept();
      return;
    }
    FranaMainForm() = form;
    host_.AddChild(form);
    CfgFrana.TypeDat = kSrcCtl;
    accept();
    return;
  }
  OpenFile(rbFileExt->isChecked());
}

void TFranaSlctDatForm::OpenFile(bool ext) {
  QComboBox* combo = ext ? cmbFileExt : cmbFileFam;
  const QString path = combo->currentText();
  // Catches the hint text, an empty box and a path that has gone since it entered the history,
  // before a window is made for it.
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    Warn(10);
    return;
  }
  auto* form = new TFranaMainForm(host_, -1);
  // In sight while the file is read, so that its gauge can be followed; a
  // file refused takes it away again.
  host_.AddChild(form);
  if (form->ReadFileDat(path) != 0) {
    // The frame the work area gave it goes too, the form within it.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    // Deleting the frame deletes the form inside it as its child, so just one of the two may be
    // deleted. If the host used no QMdiSubWindow, the cast gives null and the form itself goes.
    delete (frame ? frame : form);
    return;
  }
  // Registered once the file has been accepted, so a refused file does not block the next attempt.
  FranaMainForm() = form;
  // The history: the accepted path moves to the top of its list.
  QStringList items;
  // The list is copied out, reordered and put back. path was copied at the top, so it survives
  // clear, which empties the box it came from.
  for (int k = 0; k < combo->count(); ++k) items << combo->itemText(k);
  AddHisFrana(&items, path);
  combo->clear();
  combo->addItems(items);
  SHisFrana his;
  // Both lists are collected though one changed, since the history is written as a whole; leaving
  // one out would store it empty.
  for (QComboBox* c : {cmbFileExt, cmbFileFam}) {
    QStringList list;
    for (int k = 0; k < c->count(); ++k) list << c->itemText(k);
    (c == cmbFileExt ? his.ext : his.anly) = list;
  }
  host_.SetFolderDat(QFileInfo(path).absolutePath());
  CfgFrana.TypeDat = ext ? kSrcFileExt : kSrcFileFam;
  WrtFileHis_Frana(host_.Folders(), his);
  accept();
}

void ParaFranaExecute(IFranaHost& host) {
  // The dialog is modal and lives on the stack. The tool window it may have opened belongs to the
  // host's work area by then and stays when the dialog ends.
  TFranaSlctDatForm dlg(host);
  dlg.exec();
}

}  // namespace tavi

#include "moc_FranaForms.cpp"
