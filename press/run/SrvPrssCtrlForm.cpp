/*
 * Runs one press axis from a window: a program page, a teach page, the axis status and ports, and
 * a chart of the recorded stroke. Buttons hand their click to move_, whose steps are then driven
 * by a fast timer and which calls back to lock controls or read the value boxes. Status replies
 * and a slower timer feed stat_, and ApplyChanges repaints what its change mask names. Recording
 * runs the same way, with mon_ ticked by a third timer and its events applied here. Closing first
 * ends a held jog, a recording, the output test and a motion, in that order.
 */
#include "press/run/SrvPrssCtrlForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MdiChild.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/PioSig.h"
#include "data/files/RecConv.h"
#include "data/RegImage.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "common/dialogs/ProgressWait.h"
#include "common/ErrCodes.h"
#include "record/MonitFileDlg.h"
#include "monitor/ui/MonitNetworkForm.h"
#include "monitor/ui/MonitWidgets.h"
#include "record/ui/SetFileSavForm.h"
#include "monitor/ui/TestDOForm.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/monitor/SetMonitPrssForm.h"
#include "press/prg/ui/StgCtlSrvPrss.h"

// Q_INIT_RESOURCE declares an external function, so it has to be expanded outside any namespace;
// the constructor calls this wrapper before the first icon is loaded.
static void InitPressRunResources() { Q_INIT_RESOURCE(SrvPrssRun); }

namespace tavi {

namespace {

// The room of a chart placed by its own hand (no layout): the size it asks,
// beside the least it takes.
class CChartRoom final : public QWidget {
 public:
  CChartRoom(QSize asked, QWidget* parent) : QWidget(parent), asked_(asked) {}
  QSize sizeHint() const override { return asked_; }

 private:
  QSize asked_;
};

// The row of the controls (a part that scrolls) and the chart beside them.
// Where the room is short the controls give up what they can spare first,
// down to the least their body takes without scrolling sideways; only then
// does the chart give up its asked width, down to its least, and after that
// the controls scroll. Extra room goes to the chart.
class CControlsThenChartRow final : public QLayout {
 public:
  CControlsThenChartRow() { setContentsMargins(0, 0, 0, 0); }
  // A QLayout subclass owns the items it was given, and the base class does not delete them.
  // takeAt(0) returns null once the list is empty, which ends the loop.
  ~CControlsThenChartRow() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int i) const override { return i >= 0 && i < count() ? items_[size_t(i)] : nullptr; }
  QLayoutItem* takeAt(int i) override {
    if (i < 0 || i >= count()) return nullptr;
    QLayoutItem* item = items_[size_t(i)];
    items_.erase(items_.begin() + i);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
  QSize sizeHint() const override { return Sum([](const QLayoutItem* i) { return i->sizeHint(); }); }
  QSize maximumSize() const override { return QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX); }
  QSize minimumSize() const override { return Sum([](const QLayoutItem* i) { return i->minimumSize(); }); }
  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    if (count() == 0) return;
    // A hidden chart counts as empty, so the controls then get the whole rectangle.
    if (count() == 1 || items_[1]->isEmpty()) {
      items_[0]->setGeometry(r);
      return;
    }
    const int chartAsked = items_[1]->sizeHint().width();
    const int chartLeast = items_[1]->minimumSize().width();
    // The first term keeps the chart at its asked width, the second lets it shrink to its least,
    // the third is the floor of the scrolling part. With controls asking 700 and needing 500, and
    // a chart asking 480 and needing 400: at 1000 wide the controls get 520, at 950 they get 500
    // and the chart 450, and at 850 they get 450 and scroll while the chart stays at 400.
    const int controls = std::max({std::min(Controls()->sizeHint().width(), r.width() - chartAsked),
                                   std::min(ControlsLeast(), r.width() - chartLeast),
                                   Controls()->minimumSize().width()});
    items_[0]->setGeometry(QRect(r.x(), r.y(), controls, r.height()));
    items_[1]->setGeometry(QRect(r.x() + controls, r.y(), r.width() - controls, r.height()));
  }

 private:
  const QLayoutItem* Controls() const { return items_.empty() ? nullptr : items_.front(); }
  // The width of the controls' body whole beside the scroll bar (narrower,
  // which the user may make the window, they scroll sideways).
  int ControlsLeast() const {
    // Reached from setGeometry after its check for an empty list, so Controls() is not null here.
    // An item that is no scroll area, or an area without a body, falls back to its own minimum.
    const auto* part = qobject_cast<const QScrollArea*>(Controls()->widget());
    if (!part || !part->widget()) return Controls()->minimumSize().width();
    return part->widget()->minimumSizeHint().width() + part->verticalScrollBar()->sizeHint().width() +
           2 * part->frameWidth();
  }
  template <class F>
  QSize Sum(F size) const {
    // Widths add up and the tallest item sets the height. Hidden items are left out, so a window
    // without a chart does not reserve room for one.
    QSize all(0, 0);
    for (const QLayoutItem* i : items_) {
      if (i->isEmpty()) continue;
      const QSize s = size(i);
      all = QSize(all.width() + s.width(), std::max(all.height(), s.height()));
    }
    return all;
  }

  std::vector<QLayoutItem*> items_;
};

constexpr int kQueBulk = 0;
constexpr int kMsgNone = 1395, kMsgOn = 228, kMsgOff = 229, kMsgReserved = 733;
constexpr int kMsgBusy = 215, kMsgPrgRunning = 2087;
constexpr int kMsgErrNoPressMonitor = 327;  // of the error slice
constexpr int kMsgMonitRunning = 2098;
constexpr int kTickStatMs = 80, kTickMoveMs = 10;
constexpr int kPpctExplrBit = 13;

// Special inputs by bit (messages).
constexpr int kSipmNames[16] = {730, 731, 732, 745, 860, 733, 733, 734, 735, 746, 733, 1213, 737, 733, 736, 733};

// The hook is built on the first call, so it can be installed during start-up whatever order the
// program's globals are initialised in. The two functions below work alike.
SPrssViewerHook& ViewerHook() {
  static SPrssViewerHook hook;
  return hook;
}

std::function<void(const QString&)>& HistoryHook() {
  static std::function<void(const QString&)> add;
  return add;
}

std::function<void(int, int)>& PrgEditOpener() {
  static std::function<void(int, int)> open;
  return open;
}

// The colour is packed with red in the lowest byte: 0x0000FF gives red 255, 0xFF0000 gives blue
// 255. StageColor packs in the same order.
QColor Clr(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

void Paint(QLabel* l, const QString& text, uint32_t bg, uint32_t fg) {
  if (l->text() != text) l->setText(text);
  l->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border:1px solid gray;padding:1px 4px;}")
                       .arg(Clr(bg).name(), Clr(fg).name()));
}

QLabel* NewPanel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setAlignment(Qt::AlignCenter);
  Paint(l, QString(), kPrunWhite, kPrunBlack);
  return l;
}

// The connector right of the judgement panels (pnlCnctJudge): the arrow
// joining the total judgement to the position and load judgements.
class CJudgeArrowPanel final : public QWidget {
 public:
  CJudgeArrowPanel(QWidget* parent, const std::array<QLabel*, 3>& panels) : QWidget(parent), panels_(panels) {
    setObjectName(QStringLiteral("pnlCnctJudge"));
    setFixedWidth(20);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The panels lie in another layout than this widget, so each one's vertical middle is carried
    // over through global coordinates. It is worked out at every paint, which follows any move of
    // the panels without stored positions.
    int y[3];
    for (int i = 0; i < 3; ++i)
      y[i] = mapFromGlobal(panels_[size_t(i)]->mapToGlobal(QPoint(0, panels_[size_t(i)]->height() / 2))).y();
    const std::vector<QPoint> outline = JudgeArrowOutline(width(), y[0], y[1], y[2]);
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(outline.data(), int(outline.size()));
  }

 private:
  std::array<QLabel*, 3> panels_;
};

QPushButton* NewBtn(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumHeight(24);
  b->setAutoDefault(false);
  // A click does not take the focus from a value box, so no FocusOut comes to tidy its text.
  // Buttons whose action reads the boxes therefore need CommitEdt on press, which Build and
  // JogPressed see to.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// A read-only grid painted as the monitors paint theirs: fixed cells in the
// button face with a raised edge, "ON" cells lime, values aligned by kind.
QTableWidget* NewGrid(QWidget* parent, const char* name, int rows, int cols, CMonitGridDelegate* delegate) {
  auto* g = new QTableWidget(rows, cols, parent);
  // The grid does not take ownership of its delegate. The callers parent it to the window, and the
  // three port grids share a single one.
  g->setItemDelegate(delegate);
  g->setWordWrap(false);
  g->setObjectName(QString::fromLatin1(name));
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::NoSelection);
  g->setFocusPolicy(Qt::NoFocus);
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
  return g;
}

// A grid as large as its cells: every row shows without scrolling.
void FitGrid(QTableWidget* g) {
  // The size is frozen from the present widths and heights, so call this after the columns have
  // been set; a later change of width would be cut off because the scroll bars are switched off.
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  int w = 2 * g->frameWidth(), h = 2 * g->frameWidth();
  for (int c = 0; c < g->columnCount(); ++c) w += g->columnWidth(c);
  for (int r = 0; r < g->rowCount(); ++r) h += g->rowHeight(r);
  g->setFixedSize(w, h);
}

// A port grid whose columns are as wide as the texts they may show (the
// header, the port numbers, every name of either function set, "ON" and
// "OFF"), as large as its cells: all of it in sight without scrolling.
void FitPortGrid(QTableWidget* g, const QStringList& names) {
  const QFontMetrics fm(g->font());
  const int pad = 2 * 2 + fm.horizontalAdvance(u'W');
  const auto widest = [&](const QStringList& texts) {
    int w = 0;
    for (const QString& t : texts) w = std::max(w, fm.horizontalAdvance(t));
    return w + pad;
  };
  // Both function sets are measured beforehand, so switching between them at run time changes the
  // names without any need to resize the grid.
  g->setColumnWidth(0, widest({MsgText(1054), QStringLiteral("00")}));
  g->setColumnWidth(1, widest(QStringList(names) << MsgText(225)));
  g->setColumnWidth(2, widest({MsgText(227), MsgText(kMsgOn), MsgText(kMsgOff)}));
  FitGrid(g);
}

QString PortName(int kind, int axis, int port, bool set1) {
  // One 16-bit item holds both functions of a port: the high byte belongs to set 1, the low byte
  // to the other. With 0x0503, set1 looks up 5, otherwise 3. Kind 0 reads area 15 and any other
  // kind area 16, so callers pass just 0 or 1.
  const uint16_t fnc = MapItemVal(axis, {kind == 0 ? 15 : 16, port});
  QString mnem, desc;
  PioSigText(kind, set1 ? fnc >> 8 : fnc & 0xFF, &mnem, &desc);
  return mnem;
}

// The open windows, told when a status reply of their axis has arrived: the
// communication thread only posts the axis to the UI thread, where the
// window reads the reply from the store under the axis's lock.
std::vector<QPointer<TSrvPrssCtrlForm>>& OpenForms() {
  static std::vector<QPointer<TSrvPrssCtrlForm>> forms;
  return forms;
}

void ListenStat(TSrvPrssCtrlForm* form, bool on) {
  auto& v = OpenForms();
  // Dropping the form as well as dead pointers first keeps it from being listed twice. The
  // listener is installed with the first entry and taken away with the last, so no reply is posted
  // when no window is open.
  std::erase_if(v, [form](const QPointer<TSrvPrssCtrlForm>& p) { return !p || p == form; });
  if (on) v.emplace_back(form);
  if (v.empty()) {
    SetStatRcvdListener(nullptr);
  } else if (on && v.size() == 1) {
    SetStatRcvdListener([](int axis) {
      QMetaObject::invokeMethod(
          qApp,
          [axis] {
            for (const auto& f : OpenForms())
              if (f && f->Axis() == axis) f->StatRcvd();
          },
          Qt::QueuedConnection);
    });
  }
}

}  // namespace

void SetSrvPrssPrgEditOpener(std::function<void(int axis, int program)> open) { PrgEditOpener() = std::move(open); }
void SetSrvPrssViewerHook(SPrssViewerHook hook) { ViewerHook() = std::move(hook); }
void SetSrvPrssHistoryHook(std::function<void(const QString& path)> add) { HistoryHook() = std::move(add); }

// ---- Window ------------------------------------------------------------------------------

TSrvPrssCtrlForm::TSrvPrssCtrlForm(QWidget* owner, int axis) : QWidget(owner), axis_(axis) {
  // The order matters: limits and port counts are read before Build uses them, the recorder is
  // made before Build chooses where the ports go, and InitMonit needs the panels from Build. The
  // refusals below throw before the axis is marked open and before the listener and event filter
  // are installed. The destructor does not run after a throw, so steps that it must undo belong
  // after the last one.
  InitPressRunResources();
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("SrvPrssCtrlForm"));
  prgCnt_ = axis < 0 ? 64 : PrssPrgCount(axis);
  if (HasMapItem(axis, mi::SUP2)) {
    const uint32_t sup2 = uint32_t(MapItemLong(axis, mi::SUP2));
    dspOlLv_ = (sup2 >> 3) & 1u;
    // The network button is disabled in just one case: bit 7 of SUPT set while bit 15 of SUP2 is
    // clear. Without the SUP2 item both members keep their defaults.
    networkUsable_ = ((sup2 >> 15) & 1u) || !((uint32_t(MapItemLong(axis, mi::SUPT)) >> 7) & 1u);
  }
  if (HasMapItem(axis, mi::MXIO)) {
    // The high half counts the inputs and the low half the outputs: 0x00100008 means 16 in and 8
    // out. Both are capped at 16, the number of ports the status bits are tested for.
    const uint32_t mxio = uint32_t(MapItemLong(axis, mi::MXIO));
    cntIn_ = std::min<int>(int(mxio >> 16), 16);
    cntOut_ = std::min<int>(int(mxio & 0xFFFF), 16);
  } else {
    // Without the MXIO item the counts come from the area description, and from a fixed 10 if the
    // area has no such entry.
    cntIn_ = GetAreaField(axis, 15, 4) ? std::min<int>(GetAreaField(axis, 15, 2), 16) : 10;
    cntOut_ = GetAreaField(axis, 16, 4) ? std::min<int>(GetAreaField(axis, 16, 2), 16) : 10;
  }
  decPos_ = PosDecimals(axis);
  // Must come before Build: the teach page prints these limits in the tool tips of its boxes, and
  // the key check uses them from then on.
  MakePrssEdtLmts(MapItemLong(axis, mi::MINV), MapItemLong(axis, mi::MAXV), MapItemLong(axis, mi::LIML),
                  MapItemLong(axis, mi::LIMM), edtLmt_);
  // move_ keeps calling back into this window for box texts, locking and messages. The widgets
  // behind those callbacks are made later, in Build.
  move_ = std::make_unique<CSrvPrssMove>(axis, *this);
  move_->SetPrgCount(prgCnt_);
  // The press monitor engine of a controller that records press strokes.
  if ((MapItemLong(axis, mi::MNMX) & 0xFF) == 4) {
    // A controller that reports four channels but has no press channel
    // items: no window, and the user is told so before any question about
    // the recording is asked.
    if (PrssMonitItemList(GetAxisModel(axis), GetCntlrModelCode(axis)).empty())
      throw PrssMonitError("the controller has no press monitor", MsgTextErr(kMsgErrNoPressMonitor));
    // Another online engine of this axis: no second window.
    if ((CPrssMonitCore::GetAxisMaskInUse() >> axis) & 1u)
      throw PrssMonitError("the axis is monitored already", FormatMsg(MsgText(kMsgMonitRunning), {axis + 1}));
    monit_ = new CMonitSrvPrs(this, axis, QStringLiteral("0"), 0);
    if (monit_->Core().CheckGeometry() != 0) {
      delete monit_;
      monit_ = nullptr;
      ShowMsgBox(MsgText(2012), kMbIconStop);
      throw PrssMonitError("the monitor's buffer geometry is unusable");
    }
    // mon_ works on the core that monit_ owns, so it has to be destroyed before monit_; the
    // destructor keeps that order.
    mon_ = std::make_unique<CPrssRunMonit>(axis, monit_->Core());
    // Tells move_ on request whether the recorder is taking data or waiting. On an axis without a
    // recorder no such function is installed.
    move_->SetEngine([this] {
      if (!monit_) return PrssEngine::None;
      return monit_->Core().IsReadingData() ? PrssEngine::Reading : PrssEngine::Waiting;
    });
  }
  stat_ = std::make_unique<CPrssStatDsp>(decPos_, dspOlLv_);
  Build();
  InitMonit();
  SetCaptions();
  // Paired with the reset to 0 in FormClose.
  SetAxisMonitOpen(axis, 1);
  if (SAxisMotion* m = AxisMotionOf(axis)) m->FlgMove = 0;
  TimerStat_ = new QTimer(this);
  TimerStat_->setInterval(kTickStatMs);
  connect(TimerStat_, &QTimer::timeout, this, &TSrvPrssCtrlForm::TimerStatTimer);
  TimerMove_ = new QTimer(this);
  TimerMove_->setTimerType(Qt::PreciseTimer);
  TimerMove_->setInterval(kTickMoveMs);
  connect(TimerMove_, &QTimer::timeout, this, &TSrvPrssCtrlForm::TimerMoveTimer);
  // setChecked does not emit clicked, so the handler is called by hand to enable the jog box and
  // disable the inching box.
  rdoJog_->setChecked(true);
  RdoJogInchClick();
  DspStat(true);
  forceDsp_ = false;
  // Sends the state of the explore button to the controller, so it has to follow DspStat, which
  // may just have set that button.
  if (MapItemVal(axis, mi::DSSE) & (1u << 8)) ExplrClick();
  TimerStat_->start();
  // The filter sits on the application because the events that end a held jog, such as a modal
  // window opening or the mouse grab moving, happen to other objects.
  qApp->installEventFilter(this);
  ListenStat(this, true);
}

TSrvPrssCtrlForm::~TSrvPrssCtrlForm() {
  // Unlisting comes first so that a posted status reply no longer finds the window. FormClose then
  // still has its widgets and both recorder objects to work with; they are released last, mon_
  // before the engine it refers to.
  ListenStat(this, false);
  qApp->removeEventFilter(this);
  FormClose();
  if (msgInfo_) delete msgInfo_.data();
  mon_.reset();
  delete monit_;
}

namespace {

// The servo, home and alarm buttons, and under them the program alarm with
// its detail button: the head of both pages.
QVBoxLayout* NewPageHead(QWidget* page, QPushButton** servo, QPushButton** home, QPushButton** alarm,
                         QLabel** alrmPrgrm, QPushButton** dtlAlrm, const char* suffix) {
  // The suffix makes the object names differ between the pages, for example sbServoP and sbServoT,
  // so that Btn and Panel can find either one by name.
  const auto name = [suffix](const char* base) { return QByteArray(base) + suffix; };
  *servo = NewBtn(page, name("sbServo").constData(), MsgText(144));
  *home = NewBtn(page, name("sbHome").constData(), MsgText(145));
  *alarm = NewBtn(page, name("sbAlarm").constData(), MsgText(146));
  auto* head = new QVBoxLayout;
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {*servo, *home, *alarm}) buttons->addWidget(b);
  buttons->addStretch();
  head->addLayout(buttons);
  auto* alarmRow = new QHBoxLayout;
  *alrmPrgrm = NewPanel(page, name("pnlAlrmPrgrm").constData());
  *dtlAlrm = NewBtn(page, name("btnDtlAlrm").constData(), MsgText(1441));
  alarmRow->addWidget(new QLabel(MsgText(1440), page));
  alarmRow->addWidget(*alrmPrgrm);
  alarmRow->addWidget(*dtlAlrm);
  alarmRow->addStretch();
  head->addLayout(alarmRow);
  return head;
}

// A page: its controls in a column on the left, the stage diagram (and
// what stands under it) on the right, both at the top. The whole page is
// narrow enough to stand beside the recording's chart on a 1280 x 800
// screen.
QHBoxLayout* NewPageColumns(QWidget* page, QLayout* controls, QLayout* diagram) {
  auto* cols = new QHBoxLayout(page);
  cols->setContentsMargins(6, 6, 6, 6);
  auto* left = new QVBoxLayout;
  left->addLayout(controls);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addLayout(diagram);
  right->addStretch(1);
  cols->addLayout(left);
  cols->addLayout(right);
  cols->addStretch(1);
  return cols;
}
}  // namespace

QWidget* TSrvPrssCtrlForm::BuildProgramPage() {
  auto* page = new QWidget(PageOperate_);
  page->setObjectName(QStringLiteral("TabPrgrm"));
  auto* c = new QVBoxLayout;
  c->addLayout(NewPageHead(page, &sbServoP_, &sbHomeP_, &sbAlarmP_, &pnlAlrmPrgrmP_, &btnDtlAlrmP_, "P"));
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(MsgText(1444), page), 0, 0);
  cmbNoPrgrm_ = new QComboBox(page);
  cmbNoPrgrm_->setObjectName(QStringLiteral("cmbNoPrgrm"));
  // Items run from 0 upward without gaps, so the index is the program number; EdtPrgrmClick relies
  // on it, while move_ gets the text.
  for (int i = 0; i < prgCnt_; ++i) cmbNoPrgrm_->addItem(QString::number(i));
  cmbNoPrgrm_->setCurrentIndex(0);
  g->addWidget(cmbNoPrgrm_, 0, 1);
  g->addWidget(new QLabel(MsgText(1445), page), 1, 0);
  pnlNoPrgrm_ = NewPanel(page, "pnlNoPrgrm");
  g->addWidget(pnlNoPrgrm_, 1, 1);
  g->addWidget(new QLabel(MsgText(1345), page), 2, 0);
  pnlPrgrmMode_ = NewPanel(page, "pnlPrgrmMode");
  // As wide as the longest press mode.
  int modeW = 0;
  for (int m = 0; m <= 9; ++m) modeW = std::max(modeW, fontMetrics().horizontalAdvance(PrssModeText(m)));
  pnlPrgrmMode_->setMinimumWidth(modeW + fontMetrics().horizontalAdvance(QStringLiteral("WW")));
  g->addWidget(pnlPrgrmMode_, 2, 1);
  pnlStage_ = NewPanel(page, "pnlStage");
  g->addWidget(pnlStage_, 3, 0, 1, 2);
  c->addLayout(g);

  sbHomePrgrm_ = NewBtn(page, "sbHomePrgrm", MsgText(1446));
  sbStopExplr_ = NewBtn(page, "sbStopExplr", MsgText(1447));
  sbStopExplr_->setCheckable(true);
  sbPlay_ = NewBtn(page, "sbPlay", QStringLiteral("▶"));
  sbPlay_->setToolTip(MsgText(1459));
  // Qt toggles the button before clicked arrives, so it is already down when the handler runs.
  // Build's handler raises it again if the start is refused, and otherwise LockCtrl or
  // ReleaseStopButtons does so later.
  sbPlay_->setCheckable(true);
  sbStop_ = NewBtn(page, "sbStop", QStringLiteral("■"));
  sbStop_->setToolTip(MsgText(1460));
  // Made here but put in no layout of this page: BuildMonitPanel moves it into the recording
  // group, so that method has to run after this one.
  chkLinkPrgrm_ = new QCheckBox(MsgText(1455), page);
  chkLinkPrgrm_->setObjectName(QStringLiteral("chkLinkPrgrm"));
  auto* run = new QGridLayout;
  run->addWidget(sbHomePrgrm_, 0, 0);
  run->addWidget(sbStopExplr_, 0, 1);
  run->addWidget(sbPlay_, 1, 0);
  run->addWidget(sbStop_, 1, 1);
  c->addLayout(run);

  // The stage diagram and under it the judgement, joined by its arrow.
  auto* d = new QVBoxLayout;
  StgCtlP_ = NewStagePanel(page, "pnlStageCtlP");
  // The diagram sits in a frame of fixed size that NewStagePanel made as its parent; the layout
  // handles the frame, and the diagram's own place inside stays fixed.
  d->addWidget(StgCtlP_->parentWidget());
  auto* jdg = new QVBoxLayout;
  jdg->setSpacing(0);
  static constexpr const char* kJdgNames[3] = {"pnlJdgMove", "pnlJdgPosDist", "pnlJdgForce"};
  for (int i = 0; i < 3; ++i) {
    pnlJdg_[size_t(i)] = NewPanel(page, kJdgNames[i]);
    pnlJdg_[size_t(i)]->setMinimumWidth(fontMetrics().horizontalAdvance(MsgText(1269) + QStringLiteral("WWW")));
    jdg->addWidget(pnlJdg_[size_t(i)]);
  }
  auto* jdgRow = new QHBoxLayout;
  jdgRow->setSpacing(0);
  jdgRow->addLayout(jdg);
  // The arrow takes a copy of the panel pointers, so the three panels must exist by now.
  jdgRow->addWidget(new CJudgeArrowPanel(page, pnlJdg_));
  jdgRow->addStretch(1);
  d->addLayout(jdgRow);
  NewPageColumns(page, c, d);
  return page;
}

QWidget* TSrvPrssCtrlForm::BuildTeachPage() {
  auto* page = new QWidget(PageOperate_);
  page->setObjectName(QStringLiteral("TabTeach"));
  auto* c = new QVBoxLayout;
  c->addLayout(NewPageHead(page, &sbServoT_, &sbHomeT_, &sbAlarmT_, &pnlAlrmPrgrmT_, &btnDtlAlrmT_, "T"));

  auto* dirct = new QGroupBox(MsgText(1448), page);
  dirct->setObjectName(QStringLiteral("gbMoveDirctVal"));
  auto* dg = new QGridLayout(dirct);
  static constexpr const char* kEdtNames[kQntEdt] = {"edtJogVel", "edtInchDist", "edtDirctPos", "edtDirctVel"};
  for (int i = 0; i < kQntEdt; ++i) {
    // The boxes are created on the page and move to a group when they are added to its layout
    // below. From then on the jog and inching boxes are enabled and disabled with gbJog_ and
    // gbInch_.
    edt_[size_t(i)] = new QLineEdit(page);
    edt_[size_t(i)]->setObjectName(QString::fromLatin1(kEdtNames[i]));
    edt_[size_t(i)]->setAlignment(Qt::AlignRight);
    // Pasting from the menu would put in text that the key check in eventFilter does not see.
    edt_[size_t(i)]->setContextMenuPolicy(Qt::NoContextMenu);
    edt_[size_t(i)]->setToolTip(FormatMsg(MsgText(185), {ScaledText(edtLmt_[i].Min, edtLmt_[i].Dec),
                                                        ScaledText(edtLmt_[i].Max, edtLmt_[i].Dec)}));
    edt_[size_t(i)]->installEventFilter(this);
  }
  // Wide enough for the samples of their values: "9999999" for the jog
  // and inching boxes, "999999999" for the direct-value boxes.
  const int pad = fontMetrics().horizontalAdvance(QStringLiteral("WW"));
  for (int i : {kEdtJogVel, kEdtInchDist})
    edt_[size_t(i)]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9999999")) + pad);
  for (int i : {kEdtDirctPos, kEdtDirctVel})
    edt_[size_t(i)]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("999999999")) + pad);
  edt_[kEdtJogVel]->setText(QStringLiteral("30.00"));
  edt_[kEdtInchDist]->setText(QStringLiteral("0.100"));
  edt_[kEdtDirctPos]->setText(QStringLiteral("0.000"));
  edt_[kEdtDirctVel]->setText(ScaledText(MapItemLong(axis_, mi::VCMD), 2));
  dg->addWidget(new QLabel(MsgText(1449), dirct), 0, 0);
  dg->addWidget(edt_[kEdtDirctPos], 0, 1);
  dg->addWidget(new QLabel(MsgText(1450), dirct), 1, 0);
  dg->addWidget(edt_[kEdtDirctVel], 1, 1);
  sbPlayTeach_ = NewBtn(dirct, "sbPlayTeach", QStringLiteral("▶"));
  sbPlayTeach_->setToolTip(MsgText(147));
  sbPlayTeach_->setCheckable(true);
  sbStopTeach_ = NewBtn(dirct, "sbStopTeach", QStringLiteral("■"));
  sbStopTeach_->setToolTip(MsgText(154));
  dg->addWidget(sbPlayTeach_, 0, 2);
  dg->addWidget(sbStopTeach_, 1, 2);
  c->addWidget(dirct);

  auto* jog = new QGroupBox(MsgText(1467), page);
  jog->setObjectName(QStringLiteral("gbJogInch"));
  auto* jg = new QGridLayout(jog);
  rdoJog_ = new QRadioButton(MsgText(535), jog);
  rdoInch_ = new QRadioButton(MsgText(141), jog);
  gbJog_ = new QGroupBox(jog);
  gbInch_ = new QGroupBox(jog);
  auto* l1 = new QHBoxLayout(gbJog_);
  l1->addWidget(new QLabel(MsgText(1450), gbJog_));
  l1->addWidget(edt_[kEdtJogVel]);
  auto* l2 = new QHBoxLayout(gbInch_);
  l2->addWidget(new QLabel(MsgText(1453), gbInch_));
  l2->addWidget(edt_[kEdtInchDist]);
  sbJogB_ = NewBtn(jog, "sbJogB", MsgText(1451));
  sbJogF_ = NewBtn(jog, "sbJogF", MsgText(1452));
  jg->addWidget(rdoJog_, 0, 0);
  jg->addWidget(gbJog_, 0, 1);
  jg->addWidget(rdoInch_, 1, 0);
  jg->addWidget(gbInch_, 1, 1);
  jg->addWidget(sbJogB_, 2, 0);
  jg->addWidget(sbJogF_, 2, 1);
  c->addWidget(jog);

  auto* d = new QVBoxLayout;
  StgCtlT_ = NewStagePanel(page, "pnlStageCtlT");
  d->addWidget(StgCtlT_->parentWidget());
  NewPageColumns(page, c, d);
  return page;
}

void TSrvPrssCtrlForm::Build() {
  // Below the tool bar the controls on a part that scrolls (at the default
  // font they are wider and higher than the work area of a 1280 x 800
  // screen) and beside them the recording's chart, which takes the rest of
  // the window and stays in sight at every size.
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  // This layout tells its items apart by position: the scrolling controls have to be added first
  // and the recording panel second, which BuildMonitPanel does further down.
  auto* row = new CControlsThenChartRow;
  top->addLayout(row, 1);
  QWidget* controls = nullptr;
  auto* part = qobject_cast<QScrollArea*>(NewScrollingPart(this, &controls));
  row->addWidget(part);
  auto* root = new QVBoxLayout(controls);
  root->setContentsMargins(6, 6, 6, 6);
  auto* bar = new QToolBar(this);
  tbEdtPrgrm_ = new QToolButton(bar);
  tbEdtPrgrm_->setObjectName(QStringLiteral("tbEdtPrgrm"));
  tbEdtPrgrm_->setText(MsgText(1458));
  tbNetwork_ = new QToolButton(bar);
  tbNetwork_->setObjectName(QStringLiteral("tbNetwork"));
  tbNetwork_->setText(MsgText(868));
  tbNetwork_->setEnabled(networkUsable_);
  TestDO_ = new QToolButton(bar);
  TestDO_->setObjectName(QStringLiteral("TestDO"));
  TestDO_->setText(MsgText(930));
  bar->addWidget(tbEdtPrgrm_);
  bar->addWidget(tbNetwork_);
  bar->addWidget(TestDO_);
  // The row was added to the window's layout first, so the bar is inserted at index 0 to stand
  // above it, outside the part that scrolls.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);

  auto* ind = new QHBoxLayout;
  ind->addWidget(new QLabel(MsgText(132), this));
  pnlAlrm_ = NewPanel(this, "pnlAlrm");
  pnlAlrm_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("FFFWW")));
  ind->addWidget(pnlAlrm_);
  pnlEMG_ = NewPanel(this, "pnlEMG");
  pnlManu_ = NewPanel(this, "pnlManu");
  ind->addWidget(pnlEMG_);
  ind->addWidget(pnlManu_);
  auto* lblNw = new QLabel(MsgText(868), this);
  pnlNwLink_ = NewPanel(this, "pnlNwLink");
  ind->addWidget(lblNw);
  ind->addWidget(pnlNwLink_);
  // Bit 12 of PCB decides whether the network state is shown at all. The panel exists either way,
  // so ApplyChanges can paint it without a check.
  const bool nwShown = (uint32_t(MapItemLong(axis_, mi::PCB)) >> 12) & 1u;
  lblNw->setVisible(nwShown);
  pnlNwLink_->setVisible(nwShown);
  ind->addStretch();
  root->addLayout(ind);

  PageOperate_ = new QTabWidget(this);
  PageOperate_->setObjectName(QStringLiteral("PageOperate"));
  // Building this page also creates chkLinkPrgrm_, which BuildMonitPanel needs below. The handler
  // that guards page changes is connected at the end of Build, so adding tabs does not trigger it.
  PageOperate_->addTab(BuildProgramPage(), MsgText(1442));
  PageOperate_->addTab(BuildTeachPage(), MsgText(1443));
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  body->addLayout(left);
  body->addLayout(right, 1);
  root->addLayout(body, 1);
  left->addWidget(PageOperate_);

  auto* statRow = new QHBoxLayout;
  auto* gbStat = new QGroupBox(MsgText(265), this);
  auto* sl = new QVBoxLayout(gbStat);
  // Labels in the fixed column on the left, values on the right.
  sgStatAxis_ = NewGrid(gbStat, "sgStatAxis", 7, 2, new CMonitGridDelegate(this, CMonitGridDelegate::Kind::Data, 0, 1));
  static constexpr int kRowNames[7] = {266, 267, 1060, 1061, 548, 1435, 1431};
  for (int r = 0; r < 7; ++r) SetGridText(sgStatAxis_, r, 0, MsgText(kRowNames[r]));
  SetGridText(sgStatAxis_, 4, 1, MsgText(kMsgNone));
  sgStatAxis_->resizeColumnToContents(0);
  sgStatAxis_->setColumnWidth(0, sgStatAxis_->columnWidth(0) + 4);  // the painted inset
  sgStatAxis_->setColumnWidth(1, fontMetrics().horizontalAdvance(u'W') * 11);
  FitGrid(sgStatAxis_);
  sl->addWidget(sgStatAxis_);
  statRow->addWidget(gbStat);
  sbDspInOut_ = NewBtn(this, "sbDspInOut", MsgText(1457));
  sbDspInOut_->setCheckable(true);
  statRow->addWidget(sbDspInOut_, 0, Qt::AlignTop);
  statRow->addStretch();
  // The status under the pages; the I/O on their right (or under the
  // status, below).
  left->addLayout(statRow);
  // The stretch is the third item of the column, after the pages and the status row. With a
  // recorder the ports are inserted at the pages' index plus 2, which puts them between the status
  // row and this stretch.
  left->addStretch();
  BuildMonitPanel(row);

  pnlIO_ = new QWidget(this);
  pnlIO_->setObjectName(QStringLiteral("pnlIO"));
  // Inputs and outputs side by side, the special inputs under the inputs:
  // narrow enough for the room beside the pages, or under them beside a
  // recording's chart, on a 1280 x 800 screen.
  auto* io = new QGridLayout(pnlIO_);
  // The body's margins hold the panel already.
  io->setContentsMargins(0, 0, 0, 0);
  const int ntyp = MapItemLong(axis_, mi::NTYP), fmod = MapItemLong(axis_, mi::FMOD);
  const int iopn = MapItemLong(axis_, mi::IOPN);
  const uint32_t spts = MapItemVal(axis_, mi::SPTS);
  auto* portDelegate = new CMonitGridDelegate(this, CMonitGridDelegate::Kind::Port, 1, 2);
  // Kind 0 builds the inputs, 1 the outputs and 2 the special inputs. Row 0 is the header, so port
  // n stands in row n + 1 and bit r - 1 of a status word belongs to row r. The layout cell follows
  // from the kind: 0 goes to row 0 column 0, 1 to row 0 column 1, and 2 to row 1 column 0, under
  // the inputs.
  auto ioGrid = [&](int kind, int count, const char* name) {
    QString caption = MsgText(kind == 0 ? 223 : 224);
    if (ntyp != 0)
      caption = fmod != 0 ? MsgText(kind == 0 ? 866 : 867) : FormatMsg(MsgText(kind == 0 ? 1529 : 1530), {iopn});
    auto* gb = new QGroupBox(caption, pnlIO_);
    auto* l = new QVBoxLayout(gb);
    // The header row and the number and name columns fixed, states centred.
    QTableWidget* grid = NewGrid(gb, name, count + 1, 3, portDelegate);
    SetGridText(grid, 0, 0, MsgText(1054));
    SetGridText(grid, 0, 1, MsgText(225));
    SetGridText(grid, 0, 2, MsgText(227));
    QStringList names;  // what the name column may come to show
    for (int r = 1; r <= count; ++r) {
      SetGridText(grid, r, 0, QString::asprintf("%02d", r - 1));
      SetGridText(grid, r, 1, kind < 2 ? PortName(kind, axis_, r - 1, false) : QString());
      SetGridText(grid, r, 2, MsgText(kMsgOff));
      if (kind < 2) names << PortName(kind, axis_, r - 1, false) << PortName(kind, axis_, r - 1, true);
    }
    // The texts must be the same as those written into the name column after the grid is made,
    // since the column gets its fixed width from this list.
    if (kind == 2)
      for (int r = 1; r <= count; ++r)
        names << MsgText((spts >> (r - 1)) & 1u ? kSipmNames[r - 1] : kMsgReserved);
    FitPortGrid(grid, names);
    l->addWidget(grid);
    gb->setVisible(count > 0);
    io->addWidget(gb, kind / 2, kind % 2, Qt::AlignLeft | Qt::AlignTop);
    return grid;
  };
  PinGrid_ = ioGrid(0, cntIn_, "PinGrid");
  PoutGrid_ = ioGrid(1, cntOut_, "PoutGrid");
  SipmGrid_ = ioGrid(2, 16, "SipmGrid");
  // The special inputs share the caption choice of the outputs inside ioGrid, so their title is
  // put right here.
  static_cast<QGroupBox*>(SipmGrid_->parentWidget())->setTitle(MsgText(738));
  for (int r = 1; r <= 16; ++r)
    SetGridText(SipmGrid_, r, 1, MsgText((spts >> (r - 1)) & 1u ? kSipmNames[r - 1] : kMsgReserved));
  // spts has one bit for each special input; with none set the group would list nothing but
  // reserved rows and is hidden.
  SipmGrid_->parentWidget()->setVisible(spts != 0);
  // The empty third column and row take the spare room, so the groups stay together at the top
  // left.
  io->setColumnStretch(2, 1);
  io->setRowStretch(2, 1);
  // Hidden until sbDspInOut_ is toggled on. Without a recorder InitMonit does that at once.
  pnlIO_->setVisible(false);
  // Beside a recording's chart there is no room on the right: the ports go
  // under the axis status, in the part that scrolls; without a chart they
  // take the right side.
  if (monit_)
    left->insertWidget(left->indexOf(PageOperate_) + 2, pnlIO_);
  else
    right->addWidget(pnlIO_);

  connect(sbServoP_, &QPushButton::clicked, this, [this] { move_->ServoClick(); });
  connect(sbServoT_, &QPushButton::clicked, this, [this] { move_->ServoClick(); });
  for (QPushButton* b : {sbHomeP_, sbHomeT_})
    connect(b, &QPushButton::clicked, this, [this] {
      // The timer is started after an accepted click and drives the remaining steps; a refused one
      // leaves it as it was.
      if (move_->HomeClick()) StartMoveTimer();
    });
  for (QPushButton* b : {sbAlarmP_, sbAlarmT_}) connect(b, &QPushButton::clicked, this, [this] { move_->AlarmClick(); });
  for (QPushButton* b : {btnDtlAlrmP_, btnDtlAlrmT_})
    connect(b, &QPushButton::clicked, this, [this] {
      // The high half is the alarm code and the low half the program it arose in: 0x00A10005 is
      // alarm 0xA1 in program 5. A number outside the program range becomes -1, and a code of 0
      // opens no box.
      const uint32_t almp = uint32_t(MapItemLong(axis_, mi::ALMP));
      int prg = int(almp & 0xFFFF);
      if (prg >= prgCnt_) prg = -1;
      if (almp >> 16) DspMsgErrPrg(int(almp >> 16), axis_, prg);
    });
  connect(sbHomePrgrm_, &QPushButton::clicked, this, [this] {
    if (move_->PrgHomeClick()) StartMoveTimer();
  });
  connect(sbPlay_, &QPushButton::clicked, this, [this] {
    if (move_->PlayClick())
      StartMoveTimer();
    else
      sbPlay_->setChecked(false);
  });
  for (QPushButton* b : {sbStop_, sbStopTeach_})
    connect(b, &QPushButton::clicked, this, [this] {
      // Unlike a start, a stop cannot be refused here: the timer is started whatever state move_
      // is in.
      move_->StopClick();
      StartMoveTimer();
    });
  connect(sbPlayTeach_, &QPushButton::clicked, this, [this] {
    if (move_->PlayTeachClick())
      StartMoveTimer();
    else
      sbPlayTeach_->setChecked(false);
  });
  // pressed comes before clicked, so the value being typed is brought into its limits before the
  // click handler acts on it.
  for (QPushButton* b : {sbServoT_, sbHomeT_, sbAlarmT_, sbPlayTeach_, sbStopTeach_})
    connect(b, &QPushButton::pressed, this, [this] { CommitEdt(); });
  // Jog follows the button down and up instead of a click, so the axis moves for as long as the
  // button is held.
  connect(sbJogF_, &QPushButton::pressed, this, [this] { JogPressed(1); });
  connect(sbJogB_, &QPushButton::pressed, this, [this] { JogPressed(-1); });
  connect(sbJogF_, &QPushButton::released, this, &TSrvPrssCtrlForm::JogReleased);
  connect(sbJogB_, &QPushButton::released, this, &TSrvPrssCtrlForm::JogReleased);
  connect(rdoJog_, &QRadioButton::clicked, this, &TSrvPrssCtrlForm::RdoJogInchClick);
  connect(rdoInch_, &QRadioButton::clicked, this, &TSrvPrssCtrlForm::RdoJogInchClick);
  connect(sbStopExplr_, &QPushButton::clicked, this, &TSrvPrssCtrlForm::ExplrClick);
  // toggled, unlike clicked, also reacts to setChecked, which InitMonit uses to show the ports
  // from code.
  connect(sbDspInOut_, &QPushButton::toggled, this, [this, part](bool on) {
    pnlIO_->setVisible(on);
    // Ports shown under the status come into sight as they appear.
    if (on && monit_ && part)
      QTimer::singleShot(0, part, [part, io = QPointer<QWidget>(pnlIO_)] {
        // Showing the ports merely queues a new layout. Handling that request now makes the
        // position and height read below the new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!io || !part->widget()) return;
        // As little as brings the ports' bottom in, never their top out.
        const int top = io->mapTo(part->widget(), QPoint(0, 0)).y();
        QScrollBar* bar = part->verticalScrollBar();
        // With the ports at 600, 300 high, in a view 500 high scrolled to 0, the bar goes to 600 +
        // 300 - 500 = 400. Were they 700 high, 800 would hide their top, so the value is held at
        // 600.
        bar->setValue(std::min(std::max(bar->value(), top + io->height() - part->viewport()->height()), top));
      });
  });
  connect(tbEdtPrgrm_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::EdtPrgrmClick);
  connect(tbNetwork_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::NetworkClick);
  connect(TestDO_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::TestDOClick);
  // The page stays while a motion of the PC runs.
  connect(PageOperate_, &QTabWidget::currentChanged, this, [this](int i) {
    // The tab widget has already switched when this runs, so the change is undone by going back to
    // page_, the last page accepted. Signals are blocked meanwhile to keep the handler from
    // calling itself.
    if (IsPcMotionActive(axis_) && i != page_) {
      const QSignalBlocker b(PageOperate_);
      PageOperate_->setCurrentIndex(page_);
      return;
    }
    page_ = i;
  });
}

void TSrvPrssCtrlForm::SetCaptions() {
  setWindowTitle(AxisCaptionText(axis_, 1516));
  ShowGlyph(sbServoP_, "servo", false);
  ShowGlyph(sbServoT_, "servo", false);
  ShowGlyph(sbHomeP_, "home", false);
  ShowGlyph(sbHomeT_, "home", false);
  ShowGlyph(sbHomePrgrm_, "home", false);
  ShowGlyph(sbAlarmP_, "alarm", false);
  ShowGlyph(sbAlarmT_, "alarm", false);
  btnDtlAlrmP_->setEnabled(false);
  btnDtlAlrmT_->setEnabled(false);
}

void TSrvPrssCtrlForm::ShowGlyph(QPushButton* b, const char* base, bool on, bool red) {
  const QString key = QStringLiteral(":/pressrun/icons/%1_%2.xpm").arg(QLatin1String(base), on ? u"on" : u"off");
  // The icon's key is remembered on the button, so repeated status passes do not load the same
  // picture again. Base "servo" with on set gives :/pressrun/icons/servo_on.xpm.
  if (b->property("glyph").toString() != key) {
    b->setIcon(QIcon(key));
    b->setProperty("glyph", key);
  }
  const QString sheet = red ? QStringLiteral("QPushButton{color:red;}") : QString();
  if (b->styleSheet() != sheet) b->setStyleSheet(sheet);
}

CStgCtlSrvPrss* TSrvPrssCtrlForm::NewStagePanel(QWidget* page, const char* name) {
  // The diagram takes its panel's size when it is made: the panel is sized
  // first, 170/6 times the width of "W" wide and as high as 16 lines of
  // text, so that the stage captions beside the arrows do not overlap.
  auto* panel = new QFrame(page);
  panel->setObjectName(QString::fromLatin1(name));
  const int w = fontMetrics().horizontalAdvance(u'W');
  // For a "W" 12 pixels wide and text 20 high this gives 170 * 12 / 6 = 340 by the larger of 228
  // and 320, so 340 by 320. Multiplying before dividing keeps the integer rounding small.
  panel->setFixedSize(170 * w / 6, std::max(114 * w / 6, fontMetrics().height() * 16));
  return new CStgCtlSrvPrss(panel);
}

uint32_t TSrvPrssCtrlForm::StageColor(int page, int elem) const {
  const QColor c = (page == 0 ? StgCtlP_ : StgCtlT_)->Colour(elem);
  return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// Searches the whole window by object name and returns null for a name that no button bears. Tool
// buttons are of another class and are found with Tool.
QPushButton* TSrvPrssCtrlForm::Btn(const char* name) const { return findChild<QPushButton*>(QString::fromLatin1(name)); }
QLabel* TSrvPrssCtrlForm::Panel(const char* name) const { return findChild<QLabel*>(QString::fromLatin1(name)); }

// ---- Status ------------------------------------------------------------------------------

void TSrvPrssCtrlForm::DspStat(bool force) {
  // The pass compares nothing here: it hands back a mask, and ApplyChanges takes the new values
  // from the view of stat_. forceDsp_ serves for one pass and is then cleared.
  ApplyChanges(stat_->Pass(ReadPrssStat(axis_), TimeGetMs(), force || forceDsp_));
  forceDsp_ = false;
  // The output test only from a controller that lets the PC drive its
  // outputs, while no axis moves for the PC and the I/O is shown.
  const bool testDo = ((MapItemVal(axis_, mi::DSSE) >> 8) & 1u) && FindAxisPcMotion() < 0 && pnlIO_->isVisible();
  if (TestDO_->isEnabled() != testDo) TestDO_->setEnabled(testDo);
}

void TSrvPrssCtrlForm::ApplyChanges(uint32_t c) {
  // Each bit of c repaints its own part from the view, and several may be set at once. A stage
  // other than 0 means a program is at work and turns its panels lime.
  const SPrssView& v = stat_->View();
  if (c & kChgNoPrgrm) Paint(pnlNoPrgrm_, v.NoPrgrm, v.Stage ? kPrunLime : kPrunWhite, kPrunBlack);
  // A program started by other means than this window locks the controls too. JogHeld and Dir are
  // passed on so that the lock leaves the button under the user's finger enabled.
  if (c & kChgRunning) {
    // The steps unlock at their own end; an idle window follows the controller.
    if (v.Running)
      LockCtrl(true, move_->JogHeld(), move_->Dir());
    else if (move_->Step() == CSrvPrssMove::EStep::kIdle)
      LockCtrl(false, false, 1);
  }
  if (c & (kChgMode | kChgStage))
    Paint(pnlPrgrmMode_, PrssModeText(v.Mode), v.Stage ? kPrunLime : kPrunWhite, kPrunBlack);
  if (c & kChgStage) {
    Paint(pnlStage_, PrssStageText(v.Stage), v.Stage ? kPrunLime : kPrunWhite, kPrunBlack);
    // The number itself may be unchanged, but its background depends on the stage, so it is
    // painted again.
    Paint(pnlNoPrgrm_, v.NoPrgrm, v.Stage ? kPrunLime : kPrunWhite, kPrunBlack);
    // Every element but the judgement box, label and shape alike.
    for (CStgCtlSrvPrss* d : {StgCtlP_, StgCtlT_})
      for (int e = 0; e < kQntStgElem; ++e)
        if (e != kStgJudge) {
          d->DrawLbl(e, Clr(v.StgColor[e]));
          d->DrawShape(e, Clr(v.StgColor[e]));
        }
  }
  if (c & kChgPrgHome) ShowGlyph(sbHomePrgrm_, "home", v.PrgHomeGlyph);
  if (c & kChgAlrmPrg) {
    const QString t = QString::asprintf("%02X", unsigned(v.AlrmPrg));
    for (QLabel* l : {pnlAlrmPrgrmP_, pnlAlrmPrgrmT_})
      Paint(l, t, v.AlrmPrg ? kPrunRed : kPrunWhite, v.AlrmPrg ? kPrunWhite : kPrunBlack);
    // The detail button opens the text of the alarm, so it is usable just while there is one.
    btnDtlAlrmP_->setEnabled(v.AlrmPrg != 0);
    btnDtlAlrmT_->setEnabled(v.AlrmPrg != 0);
  }
  if (c & kChgJudge)
    for (int i = 0; i < 3; ++i) {
      const SPrssJudge j = PrssJudgePanel(v.Ppjd, i);
      Paint(pnlJdg_[size_t(i)], j.Text, j.Bg, j.Fg);
    }
  for (int r = 0; r < 7; ++r)
    if (c & ChgRow(r)) SetGridText(sgStatAxis_, r, 1, v.Rows[r]);
  if (c & kChgHome) {
    ShowGlyph(sbHomeP_, "home", v.Home);
    ShowGlyph(sbHomeT_, "home", v.Home);
  }
  if (c & kChgAlarm) {
    uint32_t bg = 0, fg = 0;
    AlmcColors(v.Almc, &bg, &fg);
    Paint(pnlAlrm_, AlmcText(v.Almc), bg, fg);
    ShowGlyph(sbAlarmP_, "alarm", v.Almc != 0);
    ShowGlyph(sbAlarmT_, "alarm", v.Almc != 0);
  }
  if (c & kChgNwLink) Paint(pnlNwLink_, MsgText(v.NwLink ? 1438 : kMsgNone), v.NwLink ? kPrunAqua : kPrunBtnFace, kPrunBlack);
  if (c & kChgServo) {
    ShowGlyph(sbServoP_, "servo", v.ServoGlyph, v.ServoRed);
    ShowGlyph(sbServoT_, "servo", v.ServoGlyph, v.ServoRed);
  }
  // Bit 0 belongs to row 1: a mask of 0x0005 sets rows 1 and 3 to ON and the others to OFF. The
  // input and output grids below read their masks the same way.
  if (c & kChgSipm)
    for (int r = 1; r <= 16; ++r) SetGridText(SipmGrid_, r, 2, MsgText((v.Sipm >> (r - 1)) & 1u ? kMsgOn : kMsgOff));
  if (c & kChgDin)
    for (int r = 1; r <= cntIn_; ++r) SetGridText(PinGrid_, r, 2, MsgText((v.Dipm >> (r - 1)) & 1u ? kMsgOn : kMsgOff));
  if (c & kChgDout)
    for (int r = 1; r <= cntOut_; ++r) SetGridText(PoutGrid_, r, 2, MsgText((v.Dopm >> (r - 1)) & 1u ? kMsgOn : kMsgOff));
  if (c & kChgFuncSet) {
    // The names change with the function set while the states stay; FitPortGrid already allowed
    // for the names of both sets.
    for (int r = 1; r <= cntIn_; ++r) SetGridText(PinGrid_, r, 1, PortName(0, axis_, r - 1, v.FuncSet1));
    for (int r = 1; r <= cntOut_; ++r) SetGridText(PoutGrid_, r, 1, PortName(1, axis_, r - 1, v.FuncSet1));
  }
  if (c & kChgEmg) {
    // v.Emg is itself the number of the message to show, and 0 hides the panel. v.Manu below works
    // the same way.
    pnlEMG_->setVisible(v.Emg != 0);
    if (v.Emg) Paint(pnlEMG_, MsgText(v.Emg), kPrunRed, kPrunWhite);
  }
  if (c & kChgManu) {
    pnlManu_->setVisible(v.Manu != 0);
    if (v.Manu) Paint(pnlManu_, MsgText(v.Manu), v.Manu == 747 ? kPrunWhite : kPrunAqua, kPrunBlack);
  }
  if (c & kChgExplr) {
    sbStopExplr_->setEnabled(v.Explr);
    // setChecked does not emit clicked, so showing the controller's state does not write the coil
    // back to it.
    sbStopExplr_->setChecked(v.ExplrDown);
  }
}

// ---- Timers ------------------------------------------------------------------------------

void TSrvPrssCtrlForm::StatRcvd() {
  // The pass follows the reply; the status timer keeps the blinking glyphs
  // and the check for a lost axis.
  if (!closing_ && IsAxisCnct(axis_)) DspStat(false);
}

void TSrvPrssCtrlForm::TimerStatTimer() {
  // Stopped for the length of the tick and started again at its end, so a slow pass cannot pile up
  // ticks. The branches for a lost axis that still have something to close restart it too.
  TimerStat_->stop();
  if (!IsAxisCnct(axis_)) {
    // What stands on top of this window is closed first, one thing per tick: the output test, then
    // its open question. Each branch returns so that their own code can finish before the next
    // tick goes on.
    if (TestDOForm) {
      TestDOForm->close();
      TimerStat_->start();
      return;
    }
    // An open question of the output test is answered No; the window
    // closes on the next tick.
    if (testDoAsk_.IsOpen()) {
      testDoAsk_.End(kIdNo);
      TimerStat_->start();
      return;
    }
    if (!testDoAskOpen_) CloseFrameOf(this);
    return;
  }
  DspStat(forceDsp_);
  TimerStat_->start();
}

void TSrvPrssCtrlForm::TimerMoveTimer() {
  // Works as a chain of single ticks: the status is brought up to date first, a lost jog is ended
  // next, and then move_ takes its step and says whether another tick is needed. LoseJog may
  // itself have started the timer again.
  TimerMove_->stop();
  if (IsAxisCnct(axis_)) DspStat(false);
  // A held jog whose button is no longer down, or that a modal box or a
  // popup has taken the mouse from, is stopped.
  if (heldBtn_ && (!heldBtn_->isDown() || QApplication::activeModalWidget() || QApplication::activePopupWidget()))
    LoseJog();
  if (move_->Tick()) TimerMove_->start();
}

void TSrvPrssCtrlForm::StartMoveTimer() {
  // Starting a running timer would begin its interval anew and put off the next step, so a running
  // one is left alone.
  if (!TimerMove_->isActive()) TimerMove_->start();
}

// ---- Motion --------------------------------------------------------------------------------

void TSrvPrssCtrlForm::JogPressed(int dir) {
  // Comes first because the jog takes its speed or distance from a value box that may still hold
  // half-typed text.
  CommitEdt();
  auto* btn = dir > 0 ? sbJogF_ : sbJogB_;
  // Nothing is said here outside teach mode; JogReleased shows the message once the button is up,
  // so no box opens under a pressed mouse button.
  if (move_->Step() != CSrvPrssMove::EStep::kIdle || !IsModeTeach(axis_)) return;
  if (MapItemVal(axis_, mi::ALMC) != 0) {
    btn->setDown(false);
    return;
  }
  // Set before the call, so that a modal window opened while JogDown runs is already seen as a
  // loss of the held button. A refusal clears it again.
  heldBtn_ = btn;
  if (move_->JogDown(dir, rdoJog_->isChecked()))
    StartMoveTimer();
  else
    heldBtn_ = nullptr;
}

void TSrvPrssCtrlForm::JogReleased() {
  // The pointer is cleared before JogUp. If LoseJog has already ended the jog it is null by now,
  // and the late release does not stop the axis a second time.
  const bool held = heldBtn_ != nullptr;
  heldBtn_ = nullptr;
  if (held) move_->JogUp();
  if (!IsModeTeach(axis_)) ErrBox(0x125);
}

void TSrvPrssCtrlForm::LoseJog() {
  // May be called from several events for the same loss: with no button held and no jog under way
  // it does nothing. Otherwise it pops up the button, ends the jog and starts the timer that
  // carries out the stop.
  if (!heldBtn_ && !move_->JogHeld()) return;
  QPushButton* b = heldBtn_;
  heldBtn_ = nullptr;
  if (b && b->isDown()) b->setDown(false);
  move_->JogUp();
  StartMoveTimer();
}

void TSrvPrssCtrlForm::hideEvent(QHideEvent* e) {
  // A hidden window gets no mouse release, so the jog has to end here or the axis would go on
  // moving.
  LoseJog();
  QWidget::hideEvent(e);
}

void TSrvPrssCtrlForm::changeEvent(QEvent* e) {
  // An inactive or disabled window may miss the release as well; changeEvent and event between
  // them cover both ways Qt reports it.
  if ((e->type() == QEvent::ActivationChange && !isActiveWindow()) ||
      (e->type() == QEvent::EnabledChange && !isEnabled()))
    LoseJog();
  QWidget::changeEvent(e);
}

bool TSrvPrssCtrlForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::FocusOut) LoseJog();
  return QWidget::event(e);
}

bool TSrvPrssCtrlForm::eventFilter(QObject* o, QEvent* e) {
  // A held jog ends when the mouse grab moves elsewhere or a modal window opens.
  if (heldBtn_ && (e->type() == QEvent::UngrabMouse || e->type() == QEvent::WindowBlocked ||
                   (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isModal())))
    LoseJog();
  // An event of a value box passes here twice, once through the application's filter and once
  // through the box's own, unless the first pass consumes it. What is done below must therefore
  // stand being repeated.
  const int i = EdtIndex(o);
  if (i >= 0) {
    QLineEdit* ed = edt_[size_t(i)];
    // The text at entry is what Escape returns to and what EdtExitText is given to fall back on.
    if (e->type() == QEvent::FocusIn) edtSaved_ = ed->text();
    if (e->type() == QEvent::FocusOut) ed->setText(EdtExitText(edtLmt_[i], ed->text(), edtSaved_));
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Escape) {
        // Restored before the focus moves on, so the FocusOut that follows works on the old text
        // and not on the abandoned one.
        ed->setText(edtSaved_);
        focusNextChild();
        return true;
      }
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // Enter accepts the value but stays in the box. The accepted text becomes the new saved
        // one, so a later Escape returns to it and not to the value before.
        ed->setText(EdtExitText(edtLmt_[i], ed->text(), edtSaved_));
        edtSaved_ = ed->text();
        ed->end(false);
        return true;
      }
      QString t = k->text();
      if (t.size() == 1) {
        QChar ch = t[0];
        // The user's decimal sign is turned into a point: with a comma set, typing 1,5 gives 1.5
        // in the box.
        if (!EnvSetting.DecimalPoint.isEmpty() && ch == EnvSetting.DecimalPoint[0]) ch = u'.';
        // The check needs the place and length of what the key would replace: a selection starts
        // at its first character, while a bare cursor replaces nothing and has length 0.
        const int sel = ed->hasSelectedText() ? ed->selectionStart() : ed->cursorPosition();
        const int len = ed->hasSelectedText() ? int(ed->selectedText().size()) : 0;
        // Returning true swallows the key, so a character that does not fit the box's format does
        // not appear.
        if (!ChkKeyFrmt(edtLmt_[i], ch, ed->text(), sel, len)) return true;
        // The event still carries the character typed, so the replaced one is inserted by hand,
        // over any selection, and the event ends here.
        if (ch != t[0]) {
          ed->insert(QString(ch));
          return true;
        }
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

int TSrvPrssCtrlForm::EdtIndex(QObject* o) const {
  for (int i = 0; i < kQntEdt; ++i)
    if (o == edt_[size_t(i)]) return i;
  // The usual answer, since the filter sees the events of the whole application.
  return -1;
}

// Does for a button press what FocusOut does when a box is left. At most one box has the focus, so
// the search ends at the first. edtSaved_ stays, and Escape still returns to the text at entry.
void TSrvPrssCtrlForm::CommitEdt() {
  for (int i = 0; i < kQntEdt; ++i)
    if (edt_[size_t(i)]->hasFocus()) {
      edt_[size_t(i)]->setText(EdtExitText(edtLmt_[i], edt_[size_t(i)]->text(), edtSaved_));
      return;
    }
}

void TSrvPrssCtrlForm::RdoJogInchClick() {
  gbJog_->setEnabled(rdoJog_->isChecked());
  gbInch_->setEnabled(rdoInch_->isChecked());
}

void TSrvPrssCtrlForm::ExplrClick() {
  // Qt has toggled the button before clicked is emitted, so isChecked is the wanted state: down
  // writes 1 to bit 13 of PPCT, up writes 0. The constructor and FormClose call it as well, after
  // the button has been set.
  ModbusWriteCoilAt(axis_, prun::PPCT.Area, prun::PPCT.Item, kPpctExplrBit, sbStopExplr_->isChecked() ? 1 : 0, 0,
                    kQueBulk);
}

// ---- ISrvPrssRunUi ------------------------------------------------------------------------

QString TSrvPrssCtrlForm::EdtText(int box) { return edt_[size_t(box)]->text(); }
void TSrvPrssCtrlForm::SetEdtText(int box, const QString& text) { edt_[size_t(box)]->setText(text); }
QString TSrvPrssCtrlForm::PrgNoText() { return cmbNoPrgrm_->currentText(); }
bool TSrvPrssCtrlForm::LinkChecked() { return chkLinkPrgrm_->isChecked(); }

void TSrvPrssCtrlForm::LockCtrl(bool lock, bool jogHeld, int dir) {
  // The stop and servo buttons are left out of the list on purpose of use: they have to work while
  // the axis moves.
  for (QWidget* w : {static_cast<QWidget*>(sbHomeP_), static_cast<QWidget*>(sbHomeT_), static_cast<QWidget*>(sbAlarmP_),
                     static_cast<QWidget*>(sbAlarmT_), static_cast<QWidget*>(cmbNoPrgrm_),
                     static_cast<QWidget*>(sbHomePrgrm_), static_cast<QWidget*>(sbPlay_),
                     static_cast<QWidget*>(sbPlayTeach_), static_cast<QWidget*>(rdoJog_), static_cast<QWidget*>(rdoInch_)})
    w->setEnabled(!lock);
  for (QLineEdit* e : edt_) e->setEnabled(!lock);
  if (!lock) {
    sbJogB_->setEnabled(true);
    sbJogF_->setEnabled(true);
    sbPlay_->setChecked(false);
    sbPlayTeach_->setChecked(false);
  } else {
    // The held button keeps its mouse-up.
    sbJogB_->setEnabled(jogHeld && dir < 0);
    sbJogF_->setEnabled(jogHeld && dir > 0);
  }
}

void TSrvPrssCtrlForm::ReleaseStopButtons() {
  // Pops up both play buttons but leaves the lock as it is, which LockCtrl(false, ...) would lift.
  sbPlay_->setChecked(false);
  sbPlayTeach_->setChecked(false);
}

void TSrvPrssCtrlForm::ErrBox(int code) { DspMsgErr(code, axis_, -1); }
void TSrvPrssCtrlForm::BusyBox() { ShowMsgBox(MsgTextAbs(kMsgBusy), kMbIconWarning); }
// Takes the path of the tool button, so a recording started by move_ gets the same checks,
// captions and timer.
void TSrvPrssCtrlForm::StartRecording() { tbStartNrmlClick(); }

// ---- Other windows -------------------------------------------------------------------------

void TSrvPrssCtrlForm::EdtPrgrmClick() {
  if (PrgEditOpener())
    PrgEditOpener()(axis_, cmbNoPrgrm_->currentIndex());
  else
    ShowMsgBox(MsgText(1458), kMbIconInformation);
}

// The network monitor is a window of the work area the run window stands
// in (a window of its own beside a run window outside one).
void TSrvPrssCtrlForm::NetworkClick() {
  // One network monitor serves the whole program. The guarded pointer turns null when that window
  // is deleted, and the next click then makes a new one.
  static QPointer<TMonitNetworkForm> net;
  if (net) {
    RaiseFrameOf(net);
    return;
  }
  auto* sub = qobject_cast<QMdiSubWindow*>(FrameOf(this));
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  net = new TMonitNetworkForm(area ? static_cast<QWidget*>(area) : this, axis_);
  if (area)
    OpenMdiChild(area, net);
  else
    net->show();
  RaiseFrameOf(net);
}

void TSrvPrssCtrlForm::TestDOClick() {
  // The question and the output test run event loops of their own, in which this window may be
  // closed and deleted. After each of them self is checked before any member is touched.
  QPointer<TSrvPrssCtrlForm> self(this);
  // Keeps TimerStatTimer from closing the window while this function is still waiting for the
  // answer.
  testDoAskOpen_ = true;
  MsgBoxRequest req = MakeMsgBox(MsgTextAbs(1894), kMbYesNo | kMbIconWarning | kMbDefButton2 | kMbTopMost);
  req.caption = MsgText(936) + FormatMsg(MsgText(107), {axis_});
  const int answer = ExecMsgBox(req, &testDoAsk_);
  if (!self) return;
  testDoAskOpen_ = false;
  // The axis may have been lost while the question stood open, so a Yes alone is not enough.
  if (answer != kIdYes || !IsAxisCnct(axis_)) return;
  RunTestDo(this, axis_, cntOut_);
  if (!self) return;
  // closeEvent refused to close while the output test was open and left this request; it is
  // carried out now that the test has returned.
  if (closeReq_) {
    closeReq_ = false;
    CloseFrameOf(this);
  }
}

// ---- Closing -------------------------------------------------------------------------------

int TSrvPrssCtrlForm::CloseIfIdle() {
  // The result 0 means that the close was asked for. closeEvent may still put it off, for instance
  // until a recording has stopped.
  if (IsPcMotionActive(axis_) || move_->Step() != CSrvPrssMove::EStep::kIdle) return -1;
  CloseFrameOf(this);
  return 0;
}

void TSrvPrssCtrlForm::closeEvent(QCloseEvent* e) {
  // Each stage that has to wait ignores the event. A recording stop and the output test ask for
  // the close again when they are done, and the event then gets past that stage.
  LoseJog();
  // A recording is stopped first; the window closes once the stop is over
  // (the controller idle, the axis lost or the stop's deadline).
  if (mon_ && mon_->RunState() != CPrssRunMonit::Run::None && IsAxisCnct(axis_)) {
    e->ignore();
    // ApplyMonitEvents closes the window once the run state is None; the flag has to be set before
    // the stop begins.
    closeAfterStop_ = true;
    tbStopMonitClick();
    return;
  }
  if (move_->Idle()) {
    if (TestDOForm && TestDOForm->parentWidget() == this) {
      // Tells TestDOClick, which is still waiting for the test to return, to close this window
      // afterwards.
      closeReq_ = true;
      TestDOForm->close();
      e->ignore();
      return;
    }
    FormClose();
    QWidget::closeEvent(e);
    return;
  }
  e->ignore();
  // A stop under way (a held jog ends here) needs no question.
  const CSrvPrssMove::EStep step = move_->Step();
  // Further close attempts during the question or during the stop are dropped, so neither the
  // question nor the stop is issued twice.
  if (closeAsk_.IsOpen() || step == CSrvPrssMove::EStep::kStopSend || step == CSrvPrssMove::EStep::kStopWait) return;
  const bool running = (MapItemVal(axis_, mi::PPST) >> 1) & 1u;
  // The question is asked just when a program runs and the axis can still be reached. A motion
  // without a running program is stopped without asking.
  if (running && IsAxisCnct(axis_) && !IsAxisCommErr(axis_)) {
    QPointer<TSrvPrssCtrlForm> self(this);
    MsgBoxRequest req = MakeMsgBox(MsgTextAbs(kMsgPrgRunning), kMbYesNo | kMbIconQuestion);
    const int answer = ExecMsgBox(req, &closeAsk_);
    if (!self || answer != kIdYes) return;
  }
  move_->StopClick();
  StartMoveTimer();
}

void TSrvPrssCtrlForm::FormClose() {
  // Both closeEvent and the destructor come here, so the second call must do nothing. StatRcvd
  // also looks at this flag and takes no more replies.
  if (closing_) return;
  closing_ = true;
  if (TimerStat_) TimerStat_->stop();
  if (MapItemVal(axis_, mi::DSSE) & (1u << 8)) {
    // The button is raised first because ExplrClick writes the button's state: this clears the bit
    // in the controller before the window goes.
    sbStopExplr_->setChecked(false);
    ExplrClick();
  }
  if (TestDOForm && TestDOForm->parentWidget() == this) TestDOForm->close();
  // A recording still under way is stopped; the window does not wait.
  if (mon_ && (monit_->Core().GetState() != kRecIdle || mon_->RunState() == CPrssRunMonit::Run::Recording))
    mon_->Stop(TimeGetMs());
  if (TimerMonit_) TimerMonit_->stop();
  if (waitForm_) waitForm_->close();
  SetAxisMonitOpen(axis_, 0);
}

// ---- Press recording ---------------------------------------------------------------------

void TSrvPrssCtrlForm::BuildMonitPanel(QLayout* beside) {
  pnlMonitSrv_ = new QWidget(this);
  pnlMonitSrv_->setObjectName(QStringLiteral("pnlMonitSrv"));
  auto* pl = new QVBoxLayout(pnlMonitSrv_);
  pl->setContentsMargins(0, 0, 0, 0);
  auto* gb = new QGroupBox(MsgText(1454), pnlMonitSrv_);
  gb->setObjectName(QStringLiteral("gbSrvMonit"));
  auto* gl = new QVBoxLayout(gb);
  // The commands in two rows that never hide one behind an overflow: the
  // panel is as wide as they need.
  auto* bar = new QWidget(gb);
  bar->setObjectName(QStringLiteral("ToolBarSub"));
  auto* barRow = new QGridLayout(bar);
  barRow->setContentsMargins(0, 0, 0, 0);
  barRow->setSpacing(2);
  int placed = 0;
  // Places the tools three to a row in the order of the calls: the fourth, with placed at 3,
  // starts the second row, and the sixth ends it.
  auto tool = [bar, barRow, &placed](const char* name, int hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(MsgText(hint));
    b->setToolTip(MsgText(hint));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    barRow->addWidget(b, placed / 3, placed % 3);
    ++placed;
    return b;
  };
  tbStartNrml_ = tool("tbStartNrml", 1465);
  tbStartTrgr_ = tool("tbStartTrgr", 1464);
  tbStopMonit_ = tool("tbStopMonit", 1466);
  tbSetMonit_ = tool("tbSetMonit", 1462);
  tbDspDetail_ = tool("tbDspDetail", 1463);
  tbSaveMonit_ = tool("tbSaveMonit", 1461);
  gl->addWidget(bar);
  // The two options in a row of their own, never in the bar's overflow.
  auto* opts = new QHBoxLayout;
  // Taken over from the program page that created it.
  chkLinkPrgrm_->setParent(gb);
  chkDspLegend_ = new QCheckBox(MsgText(1506), gb);
  chkDspLegend_->setObjectName(QStringLiteral("chkDspLegend"));
  opts->addWidget(chkLinkPrgrm_);
  opts->addWidget(chkDspLegend_);
  opts->addStretch();
  gl->addLayout(opts);
  // The chart asks a readable width; where the room is short (a 1280 x 800
  // screen beside the axis tree of a connection after the first, which
  // takes a fifth of the maximised main window) it gives up some of it
  // before the controls beside it lose theirs.
  const int w = fontMetrics().horizontalAdvance(u'W');
  // With a "W" 12 pixels wide the chart asks 480 by 300 and takes no less than 400 by 300. With 15
  // pixels it asks 600 by 360 and takes no less than 480 by 360.
  pnlDspChart_ = new CChartRoom(QSize(std::max(480, 40 * w), std::max(300, 24 * w)), gb);
  pnlDspChart_->setObjectName(QStringLiteral("pnlDspChart"));
  pnlDspChart_->setMinimumSize(std::max(400, 32 * w), std::max(300, 24 * w));
  gl->addWidget(pnlDspChart_, 1);
  pl->addWidget(gb);
  beside->addWidget(pnlMonitSrv_);

  // A child of the chart area without a layout: ApplyMonitEvents places it by hand.
  pnlWaitTrgr_ = new QLabel(MsgText(1456), pnlDspChart_);
  pnlWaitTrgr_->setObjectName(QStringLiteral("pnlWaitTrgr"));
  QFont f = font();
  f.setPointSize(16);
  f.setBold(true);
  pnlWaitTrgr_->setFont(f);
  pnlWaitTrgr_->setAlignment(Qt::AlignCenter);
  pnlWaitTrgr_->setStyleSheet(QStringLiteral("QLabel{background:blue;color:white;padding:4px 12px;}"));
  pnlWaitTrgr_->adjustSize();
  pnlWaitTrgr_->hide();

  TimerMonit_ = new QTimer(this);
  TimerMonit_->setObjectName(QStringLiteral("TimerMonit"));
  // The timer is made with or without a recorder but is started just where mon_ exists.
  TimerMonit_->setInterval(int(CPrssRunMonit::kTickMs));
  connect(TimerMonit_, &QTimer::timeout, this, &TSrvPrssCtrlForm::TimerMonitTimer);
  connect(tbStartNrml_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::tbStartNrmlClick);
  connect(tbStartTrgr_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::tbStartTrgrClick);
  connect(tbStopMonit_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::tbStopMonitClick);
  connect(tbSetMonit_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::tbSetMonitClick);
  connect(tbDspDetail_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::tbDspDetailClick);
  connect(tbSaveMonit_, &QToolButton::clicked, this, &TSrvPrssCtrlForm::tbSaveMonitClick);
  connect(chkLinkPrgrm_, &QCheckBox::clicked, this, &TSrvPrssCtrlForm::chkLinkPrgrmClick);
  connect(chkDspLegend_, &QCheckBox::clicked, this, &TSrvPrssCtrlForm::chkDspLegendClick);
}

TWaitForm* TSrvPrssCtrlForm::WaitBox() const { return waitForm_.data(); }
QMessageBox* TSrvPrssCtrlForm::MsgInfo() const { return msgInfo_.data(); }

QToolButton* TSrvPrssCtrlForm::Tool(const char* name) const {
  return findChild<QToolButton*>(QString::fromLatin1(name));
}

void TSrvPrssCtrlForm::InitMonit() {
  if (!monit_) {
    // No press monitor: the I/O takes the right side.
    pnlMonitSrv_->hide();
    // Cleared so that LinkChecked does not tell move_ to record on an axis that has no recorder.
    chkLinkPrgrm_->setChecked(false);
    // Emits toggled, which shows the port panel.
    sbDspInOut_->setChecked(true);
    return;
  }
  pnlMonitSrv_->show();
  chkLinkPrgrm_->setChecked(true);
  CPrssMonitCore& core = monit_->Core();
  core.SetUnitCurPct(1);
  monit_->SetAxisTitles(QString(), QString(), QString(), QString(), QString());
  core.SetLink(0);
  for (int i = 0; i < 4; ++i) monit_->SetSeriesActive(i, true);
  monit_->ShowLegend(false);
  monit_->SetParentCtrl(pnlDspChart_);
  monit_->SetChartFont(font());
  // The chart has just been put into the same parent, so the label is lifted above it again.
  pnlWaitTrgr_->raise();
  static constexpr int kItems[4] = {2, 8, 7, 5};  // position, load, current ratio, speed
  for (int c = 0; c < 4; ++c) core.SetChannelItem(kItems[c], c);
  // A double click on the chart acts as the detail button and obeys its enabled state.
  monit_->SetDblClickHandler([this] {
    if (tbDspDetail_->isEnabled()) tbDspDetailClick();
  });
  ApplyMonitButtons();
  ApplyMonitSetting();
}

void TSrvPrssCtrlForm::ApplyMonitSetting() {
  // Runs at start and again from the settings dialog. If Setup declines there is nothing to wait
  // for, so neither the timer nor the waiting box is started.
  if (!mon_ || !mon_->Setup(TimeGetMs())) return;
  ApplyMonitButtons();
  TimerMonit_->start();
  // A second setting made while the box is still open uses that box.
  if (waitForm_) return;
  // The box waits with the window; the monitor timer closes it.
  waitForm_ = new TWaitForm(this, MsgText(1219));
  waitForm_->setAttribute(Qt::WA_DeleteOnClose);
  waitForm_->setWindowModality(Qt::WindowModal);
  waitForm_->show();
}

void TSrvPrssCtrlForm::TimerMonitTimer() {
  // Restarted after the events are applied, and just while mon_ has work left, so the timer rests
  // when no setup, recording or stop is going on.
  TimerMonit_->stop();
  if (!mon_) return;
  ApplyMonitEvents(mon_->Tick(TimeGetMs()));
  if (mon_->Active()) TimerMonit_->start();
}

void TSrvPrssCtrlForm::ApplyMonitEvents(uint32_t ev) {
  // The event bits are independent and are handled in a fixed order: the waiting box goes before
  // an error is shown, and the trigger label is placed before it is made visible.
  if ((ev & kMonEvWaitBox) && waitForm_) {
    waitForm_->ReqClose();
    waitForm_->close();
  }
  if (ev & (kMonEvSetupTimeout | kMonEvStopTimeout)) DspMsgErr(kErrRecvTimeout, axis_, -1);
  if (ev & kMonEvWaitPlace) {
    // Centred over the chart, 10 pixels below its top.
    pnlWaitTrgr_->adjustSize();
    // In a chart 480 wide a label 200 wide goes to x = 140.
    pnlWaitTrgr_->move((pnlDspChart_->width() - pnlWaitTrgr_->width()) / 2, 10);
    pnlWaitTrgr_->raise();
  }
  if (ev & kMonEvWaitPanel) pnlWaitTrgr_->setVisible(mon_->WaitPanel());
  if (ev & kMonEvMarker) {
    monit_->SetMarkerLineX(mon_->MarkerX());
    monit_->ShowMarkerLine(true);
  }
  if (ev & kMonEvButtons) ApplyMonitButtons();
  // Checked last, after the buttons and boxes are up to date: this is the end of the stop that
  // closeEvent began.
  if (closeAfterStop_ && mon_->RunState() == CPrssRunMonit::Run::None) {
    closeAfterStop_ = false;
    CloseFrameOf(this);
  }
}

void TSrvPrssCtrlForm::ApplyMonitButtons() {
  if (!mon_) return;
  // The choice of buttons depends on the recording state and on the link box, so a change of
  // either has to lead here.
  const SPrssMonitBtns b = mon_->Buttons(chkLinkPrgrm_->isChecked());
  tbSaveMonit_->setEnabled(b.Save);
  tbSetMonit_->setEnabled(b.Set);
  tbStopMonit_->setEnabled(b.Stop);
  tbStartNrml_->setEnabled(b.StartNrml);
  tbStartTrgr_->setEnabled(b.StartTrgr);
  chkLinkPrgrm_->setEnabled(b.Link);
  if (mon_->RunState() == CPrssRunMonit::Run::None || mon_->RunState() == CPrssRunMonit::Run::Stopping) {
    // With no recording under way, or one being stopped, a label left over from a trigger wait is
    // taken down.
    if (!mon_->WaitPanel()) pnlWaitTrgr_->hide();
  }
}

void TSrvPrssCtrlForm::AfterMonitStart() {
  CPrssMonitCore& core = monit_->Core();
  // The settings dialog may have changed the channels since the last run, so titles and visibility
  // are read from the core at each start. A channel with item 0 has nothing to draw.
  for (int c = 0; c < 4; ++c) {
    monit_->SetSeriesTitle(c, PrssSeriesTitle(c, core.GetChannelTextNo(c)));
    monit_->SetSeriesActive(c, core.GetChannelItem(c) != 0);
  }
  // From now on the legend box acts on the chart at once; before the first start its state is
  // merely kept.
  monitShown_ = true;
  ApplyMonitButtons();
  TimerMonit_->start();
}

void TSrvPrssCtrlForm::tbStartNrmlClick() {
  if (!mon_) return;
  monit_->ShowMarkerLine(false);
  const int rc = mon_->StartNow(chkLinkPrgrm_->isChecked(), TimeGetMs());
  // 2098 is both the result and the number of the message naming the sampling axis, which is
  // stored from 0 and shown from 1. Other failures end quietly below. The box does not block, so
  // the steps of move_ that come here through StartRecording can go on.
  if (rc == 2098) {
    DspMsgInfo(FormatMsg(MsgText(2098), {int(EnvSetting.SmplAxis) + 1}));
    return;
  }
  if (rc != 0) return;
  AfterMonitStart();
  monit_->ShowLegend(chkDspLegend_->isChecked());
}

void TSrvPrssCtrlForm::tbStartTrgrClick() {
  if (!mon_) return;
  monit_->ShowMarkerLine(false);
  // Results are treated as in the normal start, but the message waits for the user. The label for
  // the trigger wait comes later, through the events of the monitor timer.
  const int rc = mon_->StartOnTrigger(TimeGetMs());
  if (rc == 2098) {
    ShowMsgBox(FormatMsg(MsgText(2098), {int(EnvSetting.SmplAxis) + 1}), kMbIconInformation);
    return;
  }
  if (rc != 0) return;
  AfterMonitStart();
}

void TSrvPrssCtrlForm::tbStopMonitClick() {
  // A stop under way is not entered twice.
  if (!mon_ || mon_->RunState() == CPrssRunMonit::Run::Stopping) return;
  // Stop merely begins the stop; the timer started below follows it to its end or its deadline,
  // and the label is hidden at once.
  mon_->Stop(TimeGetMs());
  pnlWaitTrgr_->hide();
  ApplyMonitButtons();
  TimerMonit_->start();
}

void TSrvPrssCtrlForm::chkLinkPrgrmClick() { ApplyMonitButtons(); }

void TSrvPrssCtrlForm::chkDspLegendClick() {
  if (monitShown_ && monit_) monit_->ShowLegend(chkDspLegend_->isChecked());
}

void TSrvPrssCtrlForm::tbSetMonitClick() {
  if (!mon_) return;
  CPrssMonitCore& core = monit_->Core();
  if (!mon_->TrgrUsable()) {
    const uint32_t cycle = core.GetCycle() ? core.GetCycle() : 1;
    // Rounds 1000 / cycle up to a whole number: a cycle of 3 gives 1002 / 3 = 334. A cycle of 0 is
    // taken as 1, which avoids dividing by zero and gives 1000.
    core.SetSetBTrg(uint16_t((1000 + cycle - 1) / cycle));
  }
  QPointer<TSrvPrssCtrlForm> self(this);
  // The dialog applies its settings through the callback, so the setup can begin while the dialog
  // is still being run by exec.
  TSetMonitPrssForm* dlg = TSetMonitPrssForm::Create(this, &core, axis_, [this] { ApplyMonitSetting(); });
  if (!dlg) return;
  dlg->exec();
  delete dlg;
  if (self && closeReq_) {
    closeReq_ = false;
    CloseFrameOf(this);
  }
}

void TSrvPrssCtrlForm::tbDspDetailClick() {
  const SPrssViewerHook& h = ViewerHook();
  if (!mon_ || !h.open) return;
  // There is one viewer at a time. On No the existing one is brought to the front if it can be; on
  // Yes it is closed before the new one opens with the present recording.
  if (h.isOpen && h.isOpen()) {
    if (ShowMsgBox(MsgText(2097), kMbYesNo | kMbIconQuestion) != kIdYes) {
      if (h.raise) h.raise();
      return;
    }
    if (h.close) h.close();
  }
  h.open(this, axis_, *monit_->Core().GetDat());
}

void TSrvPrssCtrlForm::tbSaveMonitClick() {
  if (!mon_) return;
  // PrssSaveOptions works out the options usable here, and they are stored back before the dialog
  // opens, so it starts from the same values.
  uint32_t sav = PrssSaveOptions(uint32_t(EnvSetting.SetFileSav1));
  EnvSetting.SetFileSav1 = int32_t(sav);
  if (!(sav & kFileSavDontAsk)) {
    TSetFileSav_MonitSrvBufForm dlg(this, false, font());
    if (dlg.exec() != 1) return;
    // The dialog leaves the user's choice in the settings, so the local copy is read again.
    sav = uint32_t(EnvSetting.SetFileSav1);
  }
  const bool bin = sav & kFileSavBinary, csv = sav & kFileSavCsv;
  if (!bin && !csv) return;
  QString ext;
  const QString filter = PrssSaveFilter(bin, csv, &ext);
  QString path;
  const auto& dlg = MonitFileDlg().saveDialog;
  // The save dialog is a hook: with none installed, or with a result other than 0, nothing is
  // written.
  if (!dlg || dlg(ext, filter, QString(), &path) != 0) return;
  if (CPrssMonitCore::ConfirmOverwrite(bin ? 1 : 0, csv ? 1 : 0, path) != 1) return;
  // Remembered after the overwrite question, so a refused save does not change the folder.
  if (MonitFileDlg().setFolderDat) MonitFileDlg().setFolderDat(QFileInfo(path).absolutePath());
  if (SavePrssRecording(monit_->Core(), axis_, path, bin, csv, HistoryHook()) != 0)
    DspMsgErr(kErrFileWrite, -1, -1);
}

void TSrvPrssCtrlForm::DspMsgInfo(const QString& text) {
  // One box is kept and used again, so repeated messages replace the text instead of stacking
  // windows. The destructor deletes it.
  if (msgInfo_) {
    msgInfo_->setText(text);
    msgInfo_->show();
    return;
  }
  msgInfo_ = new QMessageBox(QMessageBox::Information, MsgText(116), text, QMessageBox::Ok, this);
  msgInfo_->setObjectName(QStringLiteral("MsgInfo"));
  msgInfo_->button(QMessageBox::Ok)->setText(MsgText(69));
  msgInfo_->setWindowModality(Qt::NonModal);
  msgInfo_->show();
}

}  // namespace tavi
