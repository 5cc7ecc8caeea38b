/*
 * Shows and edits the two-end positioning values of one axis, or of a file when offline. The
 * values live in screen_, which the form, the history delegate and the step runner steps_ share;
 * the widgets are repainted from it, and SetEnblCtrls is the usual way to bring them back in line.
 * A typed entry passes through eventFilter to Commit, which checks it and stores it in screen_.
 * Transfers and motion run inside steps_, advanced by two single-shot timers that are armed again
 * for as long as the steps ask for it. Most commands refuse to start during an open entry or a
 * transfer.
 */
#include "position/qv/ui/EditPntQVForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/EnvSetting.h"
#include "common/FixedCell.h"
#include "common/Layout.h"
#include "common/ErrCodes.h"
#include "common/MdiChild.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/SelectOnClick.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/files/DataFileHdr.h"
#include "alarm/ErrDef.h"
#include "position/PntFileOps.h"
#include "position/qv/QvFile.h"
#include "position/qv/QvTuning.h"
#include "position/qv/ui/QvColours.h"
#include "position/qv/ui/QvEntryKeys.h"
#include "position/qv/ui/QvPictures.h"
#include "position/qv/ui/SetLoadCrrierQVForm.h"
#include "position/ui/EditPntForm.h"

namespace tavi {

namespace {

constexpr int kMsgCaption = 1621;
constexpr int kMsgRange = 185;
constexpr int kAlmRecommended = 279;
constexpr int kMsgChanged = 412, kMsgSendQ = 414, kMsgSaveQ = 415;
constexpr int kMsgNoModel = 1206;
constexpr int kMsgHome = 1669, kMsgBackward = 1633, kMsgForward = 1634;
// MINV is read only when this bit of SUP2 is set; otherwise Commit compares without a minimum
// speed.
constexpr int kSup2MinvBit = 25;
constexpr uint32_t kSpioLoadsPending = 0x8000u;
constexpr int kFieldFrame = 2;  // the coloured frame around a field
// Captions of the history grid that the message table does not hold.
const char16_t* const kHistTitle = u"転送履歴";
const char16_t* const kHistCurrent = u"現在設定値";
const char16_t* const kHistPrevious = u"前回設定値";

// Percent needs no distinction by quantity. In physical units velocity and push have texts of
// their own, and acceleration and deceleration share the default one.
QString UnitText(int unit, int tag) {
  if (unit == kQvPct) return MsgText(143);
  switch (tag) {
    case kQvTagVel: return MsgText(194);
    case kQvTagPush: return MsgText(1644);
    default: return MsgText(195);
  }
}

QString QuantityName(int tag) { return MsgText(tag == kQvTagAcc ? 1674 : tag == kQvTagVel ? 1676 : 1675); }

// The velocity-time picture of a side: a trapezoid over the time axis.
QIcon VelocityIcon(int side) {
  QPixmap pm(48, 24);
  pm.fill(QvSideColour(side));
  QPainter p(&pm);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(2, 21, 46, 21);
  p.drawLine(2, 2, 2, 21);
  p.setPen(QPen(Qt::blue, 2));
  const QPoint t[] = {{4, 21}, {14, 5}, {34, 5}, {44, 21}};
  p.drawPolyline(t, 4);
  return QIcon(pm);
}

// A field in a frame of its quantity's colour.
QWidget* InColouredFrame(QLineEdit* e, const QColor& colour, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setAutoFillBackground(true);
  QPalette p = frame->palette();
  p.setColor(QPalette::Window, colour);
  frame->setPalette(p);
  auto* l = new QHBoxLayout(frame);
  // The margins leave two pixels of the frame's own background showing round the field, and that
  // strip is the coloured border.
  l->setContentsMargins(kFieldFrame, kFieldFrame, kFieldFrame, kFieldFrame);
  l->addWidget(e);
  frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return frame;
}

// The transfer history's cells: the title row, the outward rows and the
// return rows each in their colour, the values grey on a screen of a file;
// the quantities' titles in their colours; the fixed cells (the title row
// and the two label columns) with a raised edge.
class CQvHistoryDelegate final : public QStyledItemDelegate {
 public:
  CQvHistoryDelegate(const CQvScreen& screen, QObject* parent) : QStyledItemDelegate(parent), screen_(screen) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (Fixed(index)) DrawFixedCell(p, option.rect, option.palette, Background(index, option.palette));
    QStyledItemDelegate::paint(p, option, index);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // A fixed cell's colour is behind its edge already.
    option->backgroundBrush = Fixed(index) ? QBrush() : QBrush(Background(index, option->palette));
    // A quantity's title stands at column tag + 1, as ShowCaptions writes it, so the tag is the
    // column less one. The range test leaves out the label columns and the cycle-time column.
    const int tag = index.column() - 1;
    if (index.row() == 0 && tag >= kQvTagAcc && tag <= kQvTagDcl)
      for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option->palette.setColor(g, QPalette::Text, QvQuantityColour(tag));
  }

 private:
  static bool Fixed(const QModelIndex& index) { return index.row() < 1 || index.column() < 2; }
  QColor Background(const QModelIndex& index, const QPalette& pal) const {
    if (index.row() == 0) return QvTitleRowColour();
    if (!screen_.Online && !Fixed(index)) return pal.color(QPalette::Button);
    // Rows 1 and 2 belong to side 1, the outward run, and rows 3 and 4 to side 0, the return.
    return QvSideColour(index.row() <= 2 ? 1 : 0);
  }

  const CQvScreen& screen_;
};

// Greying makes the field read-only but not disabled, so it can still take the focus and show its
// hints; eventFilter drops the keys typed into it.
void SetGrey(QLineEdit* e, bool grey) {
  e->setReadOnly(grey);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, grey ? e->palette().color(QPalette::Button) : QColor(Qt::white));
  e->setPalette(p);
}

}  // namespace

// The model row is the upper 16 bits of model, so 0x00030001 gives row 3, and axis_ is -1 for a
// file's screen. Online and Unit must be set before steps_ is built on screen_ and before Build
// runs, because Build decides from Online which controls are shown.
TEditPntQVForm::TEditPntQVForm(QWidget* owner, int32_t model, bool online, int axis, IPntFileUi* fileUi)
    : QWidget(owner),
      axis_(online ? axis : -1),
      model_(int(uint32_t(model) >> 16)),
      fileUi_(fileUi),
      ask_(&ProgramPntAsk()) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  screen_.Online = online && axis >= 0;
  screen_.Unit = EnvSetting.EditPntQVOpt != 0 ? kQvPhys : kQvPct;
  steps_ = std::make_unique<CQvSteps>(screen_, axis_, static_cast<IQvUi&>(*this), *ask_);
  // The library serves the cycle times online; the actuator setting only
  // where the controller has one (tuning usable, until a read refuses it).
  if (screen_.Online && CQvRavTuning::LibPresent()) {
    rav_ = std::make_unique<CQvRavTuning>(axis_);
    lib_ = rav_.get();
    // The library is set on steps_ directly and not through the form's own SetTuning, which ends
    // in SetEnblCtrls and would touch widgets that Build has not made yet.
    steps_->SetTuning(lib_);
    screen_.TuningUsable = CQvRavTuning::Available(axis_);
  }
  tmReadWrite_ = new QTimer(this);
  // One shot per arming: XferTick arms the timer again itself if the steps want more, so the 100
  // ms count from the end of one tick to the next.
  tmReadWrite_->setSingleShot(true);
  tmReadWrite_->setInterval(100);
  connect(tmReadWrite_, &QTimer::timeout, this, [this] { XferTick(); });
  tmMove_ = new QTimer(this);
  tmMove_->setSingleShot(true);
  tmMove_->setInterval(10);
  connect(tmMove_, &QTimer::timeout, this, [this] { MoveTick(); });
  Build();
  setWindowTitle(screen_.Online ? AxisCaptionText(axis_, kMsgCaption) : QString());
  ShowCaptions();
  ShowRecords();
  ShowHistory();
  SetEnblCtrls();
}

TEditPntQVForm::~TEditPntQVForm() {
  // The steps hold references to screen_ and to this form, so they are shut down while both still
  // exist. The unit is then kept in EnvSetting, where the constructor of the next form picks it
  // up.
  if (steps_) steps_->Shutdown();
  EnvSetting.EditPntQVOpt = uint8_t(screen_.Unit);
}

void TEditPntQVForm::SetAsk(IPntAsk* ask) {
  // Null brings back the program's own message boxes. The steps keep a separate reference, so they
  // have to be told as well.
  ask_ = ask ? ask : &ProgramPntAsk();
  steps_->SetAsk(*ask_);
}

void TEditPntQVForm::SetEnv(SPntEditEnv env) { steps_->SetEnv(std::move(env)); }

void TEditPntQVForm::SetTuning(IQvTuning* lib, bool usable) {
  lib_ = lib;
  steps_->SetTuning(lib);
  // Tuning counts as usable only with a library and an online axis, whatever the caller passes in
  // usable.
  screen_.TuningUsable = usable && lib && screen_.Online;
  SetEnblCtrls();
}

void TEditPntQVForm::SetTestRunHooks(std::function<bool(int)> isOpen, std::function<void(int)> open) {
  testRunOpen_ = std::move(isOpen);
  openTestRun_ = std::move(open);
}

// ---- Layout ------------------------------------------------------------------------------------

QLineEdit* TEditPntQVForm::MakeEdit(int tag, int field) {
  auto* e = new QLineEdit(this);
  e->setAlignment(Qt::AlignRight);
  // The two properties tie the widget to its value, and FieldOf reads them back in the event
  // filter. For speeds and push, field is the side (0 or 1); for positions it is the index of the
  // position, 0 to 2.
  e->setProperty("qvTag", tag);
  e->setProperty("qvField", field);
  e->setMaximumWidth(90);
  e->installEventFilter(this);
  SelectAllOnEnteringClick(e);
  return e;
}

void TEditPntQVForm::Build() {
  auto* top = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  auto tool = [&](int msg, const char* name, auto fn) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(MsgText(msg));
    b->setToolTip(MsgText(msg));
    bar->addWidget(b);
    connect(b, &QToolButton::clicked, this, fn);
    return b;
  };
  tbtnSaveFile_ = tool(108, "tbtnSaveFile", [this] { SaveFile(); });
  tbtnSaveCtl_ = tool(109, "tbtnSaveCtl", [this] { SaveToCtl(); });
  tbtnRfrsh_ = tool(653, "tbtnRfrsh", [this] { Refresh(); });
  tbtnPrint_ = tool(110, "tbtnPrint", [this] { Print(); });
  bitbtnStop_ = tool(1670, "bitbtnStop", [this] { steps_->Stop(); });
  btnChngUnit_ = tool(1622, "btnChngUnit", [this] { SwitchUnit(); });
  btnLoad_ = tool(1158, "btnLoad", [this] { OpenLoadDialog(); });
  btnTestMove_ = tool(1623, "btnTestMove", [this] {
    if (openTestRun_ && !TestRunOpen(axis_)) openTestRun_(axis_);
  });
  // Online only. A widget of a tool bar shows as its action says.
  for (QToolButton* b : {tbtnRfrsh_, bitbtnStop_, btnTestMove_}) {
    for (QAction* a : bar->actions())
      if (bar->widgetForAction(a) == b) a->setVisible(screen_.Online);
    b->setEnabled(screen_.Online);
  }
  top->addWidget(bar);
  // A file cut short says so under the tool bar.
  lblFileCut_ = NewNoticeLine(this, DataFileCutText(), "lblFileCut");
  top->addWidget(lblFileCut_);
  // Between the tool bar and the status bar the screen scrolls when the
  // work area is lower than it, so that both stay in sight.
  QWidget* body = nullptr;
  top->addWidget(NewScrollingPart(this, &body), 1);
  body_ = body;
  // The filter watches the body for layout requests, so that the frame is fitted again when rows
  // such as the push panel appear or vanish.
  body->installEventFilter(this);
  auto* mid = new QVBoxLayout(body);
  mid->setContentsMargins(0, 0, 0, 0);

  auto* sides = new QHBoxLayout;
  for (int side : {1, 0}) {
    auto* gb = new QGroupBox(MsgText(side == 1 ? 1624 : 1625), this);
    gb->setStyleSheet(QvSideBoxStyle(side));
    gbSide_[side] = gb;
    auto* g = new QGridLayout(gb);
    for (int tag = kQvTagAcc; tag <= kQvTagDcl; ++tag) {
      caption_[side][tag - 1] = new QLabel(gb);
      edit_[side][tag - 1] = MakeEdit(tag, side);
      g->addWidget(caption_[side][tag - 1], tag - 1, 0);
      g->addWidget(InColouredFrame(edit_[side][tag - 1], QvQuantityColour(tag), gb), tag - 1, 1);
    }
    pushBox_[side] = new QCheckBox(MsgText(178), gb);
    // clicked comes from the user's click and not from setChecked, so repainting the box from the
    // record does not run PushClicked.
    connect(pushBox_[side], &QCheckBox::clicked, this, [this, side](bool on) { PushClicked(side, on); });
    g->addWidget(pushBox_[side], 3, 0);
    // Caption, field and note share one panel, so ShowRecords can show or hide the push row with a
    // single call.
    pushPanel_[side] = new QWidget(gb);
    auto* ph = new QHBoxLayout(pushPanel_[side]);
    ph->setContentsMargins(0, 0, 0, 0);
    pushCaption_[side] = new QLabel(pushPanel_[side]);
    edit_[side][3] = MakeEdit(kQvTagPush, side);
    pushNote_[side] = new QLabel(MsgText(1629), pushPanel_[side]);
    ph->addWidget(pushCaption_[side]);
    ph->addWidget(edit_[side][3]);
    ph->addWidget(pushNote_[side]);
    g->addWidget(pushPanel_[side], 4, 0, 1, 2);
    cyclePanel_[side] = new QWidget(gb);
    auto* ch = new QHBoxLayout(cyclePanel_[side]);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->addWidget(new QLabel(MsgText(1630), cyclePanel_[side]));
    cycleVal_[side] = new QLabel(cyclePanel_[side]);
    ch->addWidget(cycleVal_[side]);
    velPic_[side] = new QToolButton(cyclePanel_[side]);
    velPic_[side]->setObjectName(side == 1 ? QStringLiteral("imgVTOutward") : QStringLiteral("imgVTReturn"));
    velPic_[side]->setIcon(VelocityIcon(side));
    velPic_[side]->setIconSize(QSize(48, 24));
    velPic_[side]->setAutoRaise(true);
    // Without a focus policy the picture does not pull the focus out of a field when clicked, and
    // an open entry stays undisturbed.
    velPic_[side]->setFocusPolicy(Qt::NoFocus);
    connect(velPic_[side], &QToolButton::clicked, this, [this, side] { VelocityClicked(side); });
    ch->addWidget(velPic_[side]);
    g->addWidget(cyclePanel_[side], 5, 0, 1, 2);
    sides->addWidget(gb);
  }
  mid->addLayout(sides);

  auto* gbPos = new QGroupBox(MsgText(1631), this);
  auto* pl = new QHBoxLayout(gbPos);
  posPanel_ = new CQvPositionPanel(gbPos);
  pl->addWidget(posPanel_, 0, Qt::AlignHCenter);
  const int labels[3] = {kMsgBackward, kMsgForward, 1632};
  const int notes[3] = {1645, 1646, 0};
  for (int f = 0; f < 3; ++f) {
    ePos_[f] = MakeEdit(kQvTagPos, f);
    // The fixed width replaces the 90 pixel maximum from MakeEdit and is measured on the text
    // 9999.99 plus 12 pixels for the frame and margins.
    ePos_[f]->setFixedWidth(ePos_[f]->fontMetrics().horizontalAdvance(QStringLiteral("9999.99")) + 12);
    QLabel* note = nullptr;
    posPanel_->SetField(f, MsgText(labels[f]), ePos_[f], notes[f] ? MsgText(notes[f]) : QString(),
                        f == kQvPosPush ? &lPosPush_ : nullptr, &note);
    if (f == kQvPosForward) lPosForwardNote_ = note;
  }
  lPosForwardNote_->hide();

  // Five rows are one title row and two rows for each side, current over previous. Six columns are
  // two label columns and four values, so ShowHistory writes its 4 by 4 block from cell (1, 2).
  // The spans below merge the label cells to match.
  history_ = new QTableWidget(5, 6, this);
  history_->horizontalHeader()->hide();
  history_->verticalHeader()->hide();
  history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  history_->setFocusPolicy(Qt::NoFocus);
  history_->setSelectionMode(QAbstractItemView::NoSelection);
  history_->setItemDelegate(new CQvHistoryDelegate(screen_, history_));
  history_->setSpan(0, 0, 1, 2);
  history_->setSpan(1, 0, 2, 1);
  history_->setSpan(3, 0, 2, 1);
  // Each cell gets an item now, the ones covered by a span included, because the later code calls
  // item(r, c)->setText without testing for null.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) history_->setItem(r, c, new QTableWidgetItem);
  // As large as its texts (two-line titles), never cut.
  history_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  history_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  history_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  history_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The transfer history beside the position setting, so that the whole
  // face fits a 1280 x 800 screen's work area without scrolling.
  auto* posRow = new QHBoxLayout;
  posRow->addWidget(gbPos, 1);
  posRow->addWidget(history_, 0, Qt::AlignTop);
  mid->addLayout(posRow);

  gbTestMove_ = new QGroupBox(MsgText(1641), this);
  auto* mg = new QHBoxLayout(gbTestMove_);
  mg->addWidget(new QLabel(MsgText(1659), gbTestMove_));
  lPosNow_ = new QLabel(gbTestMove_);
  mg->addWidget(lPosNow_);
  moveRow_ = mg;
  btnBackward_ = new QToolButton(gbTestMove_);
  btnBackward_->setObjectName(QStringLiteral("imgBackward"));
  btnForward_ = new QToolButton(gbTestMove_);
  btnForward_->setObjectName(QStringLiteral("imgForward"));
  btnForward_->setText(MsgText(kMsgForward));
  for (bool fwd : {false, true}) {
    QToolButton* b = fwd ? btnForward_ : btnBackward_;
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(QvLedIcon(false));
    mg->addWidget(b);
    connect(b, &QToolButton::pressed, this, [this, fwd] {
      held_ = true;
      steps_->ButtonDown(fwd);
    });
    connect(b, &QToolButton::released, this, [this] {
      // MoveTick may have ended the move already when it found neither button down; the test keeps
      // a late release from calling ButtonUp a second time.
      if (!held_) return;
      held_ = false;
      steps_->ButtonUp();
    });
  }
  btnSaveCtl_ = new QToolButton(gbTestMove_);
  btnSaveCtl_->setObjectName(QStringLiteral("btnSaveCtl"));
  btnSaveCtl_->setText(MsgText(1642));
  connect(btnSaveCtl_, &QToolButton::clicked, this, [this] { SaveToCtl(); });
  mg->addWidget(btnSaveCtl_);
  gbTestMove_->setVisible(screen_.Online);
  mid->addWidget(gbTestMove_);

  mid->addStretch();

  auto* status = new QHBoxLayout;
  for (QLabel*& p : panel_) {
    p = new QLabel(this);
    // p is a reference into panel_, so the assignment fills the array slot and the pointer
    // difference gives its index: StatusPanel0 for the load text, 1 for the range hint, 2 for the
    // alarm.
    p->setObjectName(QStringLiteral("StatusPanel%1").arg(&p - panel_));
    p->setFrameShape(QFrame::Panel);
    p->setAutoFillBackground(true);
    status->addWidget(p, 1);
  }
  gauge_ = new QProgressBar(this);
  gauge_->hide();
  status->addWidget(gauge_);
  top->addLayout(status);
}

// The captions carry the unit, so this runs at the start and again on each change of unit. The
// history columns are fitted at the end because the new titles may need another width.
void TEditPntQVForm::ShowCaptions() {
  const int u = screen_.Unit;
  const int fmt[3] = {1626, 1627, 1628};
  for (int side = 0; side < kQvSides; ++side) {
    for (int tag = kQvTagAcc; tag <= kQvTagDcl; ++tag)
      caption_[side][tag - 1]->setText(FormatMsg(MsgText(fmt[tag - 1]), {QuantityName(tag), UnitText(u, tag)}));
    pushCaption_[side]->setText(MsgText(923) + UnitText(u, kQvTagPush));
    pushNote_[side]->setVisible(u == kQvPhys);
  }
  history_->item(0, 0)->setText(QString::fromUtf16(kHistTitle));
  for (int tag = kQvTagAcc; tag <= kQvTagDcl; ++tag)
    history_->item(0, tag + 1)->setText(QuantityName(tag) + u'\n' + UnitText(u, tag));
  history_->item(0, 5)->setText(MsgText(1630) + u'\n' + MsgText(1636));
  history_->item(1, 0)->setText(MsgText(1637));
  history_->item(3, 0)->setText(MsgText(1638));
  for (int r : {1, 3}) history_->item(r, 1)->setText(QString::fromUtf16(kHistCurrent));
  for (int r : {2, 4}) history_->item(r, 1)->setText(QString::fromUtf16(kHistPrevious));
  FitHistory();
}

// ---- Display ---------------------------------------------------------------------------------

void TEditPntQVForm::ShowRecords() {
  for (int side = 0; side < kQvSides; ++side) {
    const std::array<QString, 4> t = screen_.SideTexts(side);
    for (int i = 0; i < 4; ++i) edit_[side][i]->setText(t[i]);
    const QSignalBlocker block(pushBox_[side]);
    pushBox_[side]->setChecked(screen_.Ticked[side]);
    pushPanel_[side]->setVisible(screen_.Ticked[side]);
  }
  const bool pushing = screen_.Ticked[0] || screen_.Ticked[1];
  for (int f = 0; f < 3; ++f) ePos_[f]->setText(screen_.PosText(f));
  // A pushing side makes the position at its end read-only: backward for the return (side 0),
  // forward for the outward run (side 1). The push position field shows while either side pushes,
  // and the note by the forward field while the return does.
  SetGrey(ePos_[kQvPosBackward], screen_.Ticked[0]);
  SetGrey(ePos_[kQvPosForward], screen_.Ticked[1]);
  posPanel_->SetFieldVisible(kQvPosPush, pushing);
  lPosForwardNote_->setVisible(screen_.Ticked[0]);
  ShowPicture();
  ShowCycleTimes();
}

void TEditPntQVForm::FitFrame() {
  // Many layout requests may arrive in a row; the flag folds them into one fit. It is cleared
  // before the fit runs, so that a layout change caused by the fit can queue the next one.
  if (fitQueued_) return;
  fitQueued_ = true;
  // Once the form's own layout has taken it too.
  QTimer::singleShot(0, this, [this] {
    fitQueued_ = false;
    FitFrameToAsked(this);
  });
}

void TEditPntQVForm::ShowPicture() {
  const SQvPicture pic = QvPicture(screen_.Ctl, screen_.Ticked[1], screen_.Ticked[0]);
  posPanel_->SetPicture(pic);
  // In the manual-operation box the button of the left end comes first.
  QToolButton* first = pic.ForwardButtonFirst ? btnForward_ : btnBackward_;
  QToolButton* second = pic.ForwardButtonFirst ? btnBackward_ : btnForward_;
  // The buttons are moved only when their order is wrong. With second at index 2 and first at
  // index 3, first is taken out and put in at 2, which pushes second to 3; the label, the position
  // and the save button keep their places.
  if (moveRow_->indexOf(first) > moveRow_->indexOf(second)) {
    const int at = moveRow_->indexOf(second);
    moveRow_->removeWidget(first);
    moveRow_->insertWidget(at, first);
  }
}

void TEditPntQVForm::ShowCycleTimes() {
  IQvTuning* lib = CycleLib();
  const std::array<int32_t, 2> dist = screen_.CalcDistance();
  for (int side = 0; side < kQvSides; ++side) {
    // A time is shown only for a side that does not push, has its values set and has a library to
    // compute with; otherwise the whole panel is hidden.
    const bool shown = lib && !screen_.Ticked[side] && screen_.SideSet(side);
    cyclePanel_[side]->setVisible(shown);
    if (!shown) continue;
    SQvCycle c;
    // The calculation takes the physical values whichever unit is on display, so switching the
    // unit does not change the time. A TimeMs of 1234 reads 1.234s.
    const bool ok = screen_.CalcCycleTime(lib, screen_.Scr[kQvPhys][side], dist[side], &c) == 0;
    cycleVal_[side]->setText(ok ? QString::asprintf("%.3lfs", c.TimeMs / 1000.0) : QString());
    // A failed calculation leaves an empty cycle here, so no earlier curve remains for
    // VelocityClicked to hand out. The move comes after TimeMs has been read for the label.
    cycle_[side] = ok ? std::move(c) : SQvCycle{};
    // The hook receives a pointer to the member and not to the local c, so it still points to a
    // live object after this method returns. False marks a refresh; a click on the picture passes
    // true.
    if (waveHook_) waveHook_(SQvWave{axis_, side, screen_.Unit, screen_.Ctl.Maxv, &cycle_[side]}, false);
  }
}

// Nothing is computed here: the hook gets the cycle that ShowCycleTimes stored last. A pushing
// side has no such curve and is turned away.
void TEditPntQVForm::VelocityClicked(int side) {
  if (!CycleLib() || !screen_.TuningUsable || screen_.Ticked[side] || !waveHook_) return;
  waveHook_(SQvWave{axis_, side, screen_.Unit, screen_.Ctl.Maxv, &cycle_[side]}, true);
}

// This is the bit that CQvActWriter::ClearLoadsPending writes back as zero. A file's screen has no
// axis to ask and reports false.
bool TEditPntQVForm::LoadsPending() const {
  return screen_.Online && (uint32_t(StoreMapItem(axis_, mi::SPIO)) & kSpioLoadsPending) != 0;
}

void TEditPntQVForm::AskLoadsOnEntry() {
  // An open dialog or a request already queued ends it here. OpenLoadDialog makes its own checks
  // when the queued call runs, so an entry or a transfer begun in between drops the request.
  if (!screen_.TuningUsable || !LoadsPending() || loadDlg_ || loadAsked_) return;
  // Once the event that entered the field has been handled (a click's
  // focus and its press come in one event and ask once).
  loadAsked_ = true;
  QTimer::singleShot(0, this, [this] {
    loadAsked_ = false;
    OpenLoadDialog();
  });
}

// Returns the open dialog if there is one, a new one otherwise, and null when tuning is not
// usable, an entry is open, a transfer runs or no writer can be had. Callers must expect null.
TSetLoadCrrier_QVForm* TEditPntQVForm::OpenLoadDialog() {
  if (loadDlg_) return loadDlg_;
  if (!screen_.TuningUsable || !lib_ || entry_ || steps_->StepXfer() != 0) return nullptr;
  SQvLoadDlgArgs a;
  a.Axis = axis_;
  a.Unit = screen_.Unit;
  a.Distance = screen_.StrokeDistance();
  a.Scrv = screen_.Ctl.Scrv;
  a.SMotion = screen_.Ctl.SMotion;
  a.Maxv = screen_.Ctl.Maxv;
  a.Maxa = screen_.Ctl.Maxa;
  IQvLoadWriter* writer = testWriter_;
  std::unique_ptr<CQvActWriter> own;
  if (!writer && rav_) {
    // The dialog's constructor needs a writer, while the writer's jobs need the dialog as owner.
    // The writer is therefore built with a null owner and gets the dialog through SetOwner before
    // a user can start a write.
    own = std::make_unique<CQvActWriter>(axis_, *rav_, nullptr, loadDeadlineMs_);
    writer = own.get();
  }
  if (!writer) return nullptr;
  auto* dlg = new TSetLoadCrrier_QVForm(this, *lib_, *writer, *ask_, a);
  if (own) own->SetOwner(dlg);  // its jobs go with the dialog
  // The form takes the writer over because the dialog goes on using it after this method has
  // returned.
  loadWriter_ = std::move(own);
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  dlg->setModal(true);
  // open() returns at once, so the outcome arrives here. Accepted loads can move the limits, which
  // is why these are renewed before the values and the history are drawn again; a cancelled dialog
  // changes nothing on the form.
  connect(dlg, &QDialog::finished, this, [this](int result) {
    if (result != QDialog::Accepted) return;
    screen_.UpdateLimits(lib_);
    ShowRecords();
    ShowHistory();
  });
  loadDlg_ = dlg;
  dlg->open();
  return dlg;
}

void TEditPntQVForm::ShowHistory() {
  const auto t = screen_.HistoryTexts(CycleLib());
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) history_->item(r + 1, c + 2)->setText(t[r][c]);
  FitHistory();
}

void TEditPntQVForm::FitHistory() {
  history_->resizeColumnsToContents();
  history_->resizeRowsToContents();
  // Eight pixels more than the measured width keep the texts off the grid lines. updateGeometry
  // then makes the layout ask again for the size, which follows the contents under a fixed policy.
  for (int c = 0; c < history_->columnCount(); ++c)
    history_->setColumnWidth(c, history_->columnWidth(c) + 8);
  history_->updateGeometry();
}

void TEditPntQVForm::ShowHints(QLineEdit* e) {
  int tag = 0, field = 0;
  if (!FieldOf(e, &tag, &field)) return;
  int32_t lo = 0, hi = 0;
  const SInptLmt& f = screen_.FmtOf(tag);
  // A position's range comes from PosRange and can differ from field to field, while the other
  // quantities have the fixed limits of their format.
  if (tag == kQvTagPos) {
    screen_.PosRange(field, &lo, &hi);
  } else {
    lo = f.min;
    hi = f.max;
  }
  QString a, b;
  IntDecToText(lo, f.decimals, u'.', &a);
  IntDecToText(hi, f.decimals, u'.', &b);
  panel_[1]->setText(u' ' + FormatMsg(MsgText(kMsgRange), {a, b}));
  if (screen_.TuningUsable && lib_) {
    // The load text belongs to a side. Speed and push fields carry it as their field number, and
    // the backward and forward positions map to sides 0 and 1; the push position takes whichever
    // side is ticked, 1 if the outward run pushes and otherwise 0.
    const int side = tag != kQvTagPos ? field : field == kQvPosPush ? (screen_.Ticked[1] ? 1 : 0) : field;
    panel_[0]->setText(QvLoadStatusText(*lib_, side));
  }
}

void TEditPntQVForm::ShowStatus() {
  if (!screen_.Online) return;
  QString pos;
  IntDecToText(int32_t(StoreMapItem(axis_, mi::PNOW)), kQvPosDecimals, u'.', &pos);
  lPosNow_->setText(pos + QStringLiteral("mm"));
  // Until homing is complete the backward button carries the home caption and the forward button
  // is hidden.
  const bool home = IsHomeCmplt(axis_) != 0;
  btnBackward_->setText(MsgText(home ? kMsgBackward : kMsgHome));
  btnForward_->setVisible(home);
  const int almc = int(StoreMapItem(axis_, mi::ALMC) & 0xFFFF);
  QString text;
  if (almc != 0) {
    text = QStringLiteral(" %1:%2").arg(MsgText(118), QString::asprintf("%03X", almc));
  }
  panel_[2]->setText(text);
  QPalette p = panel_[2]->palette();
  // Codes 1 to 127 show black on yellow and codes from 128 up white on red: 127 reads 07F in
  // yellow, 128 reads 080 in red. Zero clears the text and returns the panel to the button colour.
  p.setColor(QPalette::Window, almc > 127 ? QColor(Qt::red) : almc > 0 ? QColor(Qt::yellow) : palette().color(QPalette::Button));
  p.setColor(QPalette::WindowText, almc > 127 ? QColor(Qt::white) : QColor(Qt::black));
  panel_[2]->setPalette(p);
}

// Derives the state of the controls from Online, Untransferred, TuningUsable and the ticks, then
// repaints the records. Call it after a change to any of these; it also undoes DisableCtrls.
void TEditPntQVForm::SetEnblCtrls() {
  const bool on = screen_.Online;
  const bool untx = screen_.Untransferred;
  tbtnRfrsh_->setEnabled(on);
  btnChngUnit_->setEnabled(true);
  tbtnPrint_->setEnabled(report_ != nullptr);
  // The transfer is offered while something is left to transfer (a file's
  // screen: always); the tool bar's button follows the box's.
  btnSaveCtl_->setEnabled(!on || untx);
  tbtnSaveCtl_->setEnabled(btnSaveCtl_->isEnabled());
  // Online, the two ways of saving exclude each other: with changes left to transfer the file
  // button is off and the transfer is on, and after the transfer it is the other way round. A
  // file's screen offers both.
  tbtnSaveFile_->setEnabled(!on || !untx);
  btnLoad_->setEnabled(screen_.TuningUsable);
  for (QToolButton* b : velPic_) b->setEnabled(screen_.TuningUsable);
  btnTestMove_->setEnabled(on && !untx);
  btnBackward_->setEnabled(on);
  btnForward_->setEnabled(on);
  for (QToolButton* b : {btnBackward_, btnForward_}) b->setIcon(QvLedIcon(on && !untx));
  for (QLineEdit* e : ePos_) e->setEnabled(true);
  for (int side = 0; side < kQvSides; ++side) {
    for (QLineEdit* e : edit_[side]) e->setEnabled(true);
    // A ticked side locks the other side's box, so the user cannot make both sides push. To change
    // sides, the first box has to be unticked.
    pushBox_[side]->setEnabled(!screen_.Ticked[1 - side]);
  }
  ShowRecords();
  // Sent after the buttons are set, because CanSaveCtl reads the tool button's state.
  emit canSaveCtlChanged(CanSaveCtl());
}

// Locks the commands and the entries but leaves the stop button and the two move buttons as they
// are, so that a stop stays within reach.
void TEditPntQVForm::DisableCtrls() {
  for (QToolButton* b :
       {tbtnSaveFile_, tbtnSaveCtl_, btnSaveCtl_, tbtnRfrsh_, tbtnPrint_, btnChngUnit_, btnLoad_, btnTestMove_})
    b->setEnabled(false);
  for (QLineEdit* e : ePos_) e->setEnabled(false);
  for (int side = 0; side < kQvSides; ++side) {
    for (QLineEdit* e : edit_[side]) e->setEnabled(false);
    pushBox_[side]->setEnabled(false);
  }
  emit canSaveCtlChanged(false);
}

bool TEditPntQVForm::CanSaveCtl() const { return tbtnSaveCtl_->isEnabled(); }

void TEditPntQVForm::DataChanged() {
  ShowRecords();
  ShowHistory();
  // With loads still to confirm the stop button takes the focus, so that
  // entering a field does not bring up the load dialog at once.
  if (screen_.TuningUsable && LoadsPending()) {
    bitbtnStop_->setFocus();
    return;
  }
  edit_[1][0]->setFocus();
  // If the field had the focus already, setFocus brings no FocusIn event, so the text to compare
  // with and the hints are renewed here by hand.
  remembered_ = edit_[1][0]->text();
  ShowHints(edit_[1][0]);
}

void TEditPntQVForm::FocusField(int code) {
  // The code packs both numbers as tag * 8 + field: 17 means tag 2, field 1. A pair that names no
  // field is ignored, since Field returns null for it.
  const int tag = code / 8, field = code % 8;
  if (QLineEdit* e = Field(tag, field)) e->setFocus();
}

QLineEdit* TEditPntQVForm::Field(int tag, int field) const {
  if (tag == kQvTagPos) return field >= 0 && field < 3 ? ePos_[field] : nullptr;
  if (tag < kQvTagAcc || tag > kQvTagPush || field < 0 || field >= kQvSides) return nullptr;
  return edit_[field][tag - 1];
}

// Returns false for null and for an edit that MakeEdit did not tag, and leaves the outputs
// untouched then.
bool TEditPntQVForm::FieldOf(const QLineEdit* e, int* tag, int* field) const {
  if (!e || !e->property("qvTag").isValid()) return false;
  *tag = e->property("qvTag").toInt();
  *field = e->property("qvField").toInt();
  return true;
}

// ---- Entries -----------------------------------------------------------------------------------

bool TEditPntQVForm::eventFilter(QObject* obj, QEvent* ev) {
  // The scrolling part's layout has taken a change of what it shows.
  if (obj == body_ && ev->type() == QEvent::LayoutRequest) FitFrame();
  auto* e = qobject_cast<QLineEdit*>(obj);
  int tag = 0, field = 0;
  if (!e || !FieldOf(e, &tag, &field)) return QWidget::eventFilter(obj, ev);
  switch (ev->type()) {
    case QEvent::FocusIn:
      if (!entry_) {
        // remembered_ is the text that Commit compares with and that Escape restores. It is not
        // taken during an entry, as the focus bouncing back would otherwise turn half-typed text
        // into the text to restore.
        remembered_ = e->text();
        // Only the user moving into the field enters it: the focus that
        // comes back as a dialog goes or the window is activated again
        // does not.
        switch (static_cast<QFocusEvent*>(ev)->reason()) {
          case Qt::MouseFocusReason:
          case Qt::TabFocusReason:
          case Qt::BacktabFocusReason:
          case Qt::ShortcutFocusReason: AskLoadsOnEntry(); break;
          default: break;
        }
      }
      ShowHints(e);
      break;
    case QEvent::MouseButtonPress:
      // A click into the field that has the focus already enters it again,
      // though no focus comes in.
      if (!entry_ && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) AskLoadsOnEntry();
      break;
    case QEvent::FocusOut:
      // The entry keeps the focus until it is committed or given up; the
      // focus goes back once this handler has returned.
      if (entry_ && e == entryEdit_ && !closing_) QTimer::singleShot(0, e, [e] { e->setFocus(); });
      // The range hint goes with the focus, but stays during an entry because the focus is about
      // to come back.
      if (!entry_) panel_[1]->clear();
      break;
    case QEvent::KeyPress:
      // Returning true drops the key before the line edit sees it, so a greyed field cannot begin
      // an entry.
      if (e->isReadOnly()) return true;
      switch (QvEntryKey(e, *static_cast<QKeyEvent*>(ev), screen_.FmtOf(tag), &entry_, &entryEdit_)) {
        case QvKeyAct::Commit: Commit(e); return true;
        // False lets the key through, so after an accepted entry Tab moves on to the next field.
        case QvKeyAct::Tab: return !Commit(e);  // a refused entry keeps the focus
        case QvKeyAct::Escape:
          e->setText(remembered_);
          entry_ = false;
          e->setAlignment(Qt::AlignRight);
          return true;
        case QvKeyAct::Pass: return false;
        case QvKeyAct::Eaten: return true;
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(obj, ev);
}

// Runs an entry through the range check, the warning on recommended values and the store, in that
// order. A refusal at any of these puts the remembered text back and returns false, which holds
// the focus for Tab. An unchanged text returns true without being checked or stored.
bool TEditPntQVForm::Commit(QLineEdit* e) {
  int tag = 0, field = 0;
  FieldOf(e, &tag, &field);
  // The entry is ended before a message box can open. Otherwise the focus leaving for the box
  // would make the FocusOut branch queue it straight back to the field.
  entry_ = false;
  e->setAlignment(Qt::AlignRight);
  if (e->text().trimmed() == remembered_.trimmed()) return true;
  const int errAxis = screen_.Online ? axis_ : -1;
  int32_t value = 0;
  QString shown;
  bool empty = false;
  if (const int code = screen_.ChkEntry(tag, field, e->text(), &value, &shown, &empty)) {
    ask_->ErrBox(code, errAxis, -1);
    e->setText(remembered_);
    return false;
  }
  // An accepted value is shown in the form ChkEntry gives it, and the steps below read that text
  // back from the field. An empty entry is left as it is.
  if (!empty) e->setText(shown);
  // The warning concerns speeds and push on a connected axis, not positions, and the user's
  // setting can switch it off. Cancel is the default button, so a hasty Enter does not accept the
  // value.
  if (screen_.Online && tag != kQvTagPos && !(EnvSetting.Flg0.Load() & kFlg0NoInputWarn)) {
    std::optional<int32_t> minv;
    if ((StoreMapItem(axis_, mi::SUP2) >> kSup2MinvBit) & 1u) minv = int32_t(StoreMapItem(axis_, mi::MINV));
    if (screen_.AboveRecommended(tag, field, e->text(), minv)) {
      if (ask_->Box(MsgTextErr(kAlmRecommended), kMbOkCancel | kMbIconWarning | kMbDefButton2) != kIdOk) {
        e->setText(remembered_);
        return false;
      }
      remembered_ = e->text();
    }
  }
  if (const int rc = screen_.StoreEntry(tag, field, e->text()); rc != 0) {
    // A positive code has a message to show; a negative one refuses the entry silently.
    if (rc > 0) ask_->ErrBox(rc, errAxis, -1);
    e->setText(remembered_);
    return false;
  }
  SetEnblCtrls();
  return true;
}

void TEditPntQVForm::PushClicked(int side, bool on) {
  // If SetPush refuses, the box already shows the user's click. SetEnblCtrls repaints it from the
  // record and so puts the tick back as it was.
  if (!screen_.SetPush(side, on)) ask_->ErrBox(kErrInputData, screen_.Online ? axis_ : -1, -1);
  SetEnblCtrls();
}

void TEditPntQVForm::SwitchUnit() {
  // Unit is 0 or 1, and this flips it. The captions, the records and the history each hold
  // unit-dependent text, so the three are redrawn.
  screen_.Unit = 1 - screen_.Unit;
  ShowCaptions();
  for (int side : {0, 1})
    if (screen_.Ticked[side]) {
      screen_.AdjustPush(side);
      // One side is enough, since the boxes do not let the user tick both.
      break;
    }
  ShowRecords();
  ShowHistory();
}

// ---- Commands ---------------------------------------------------------------------------------

void TEditPntQVForm::SaveToCtl() {
  // An open entry is not in screen_ yet, so a transfer now would send the old value.
  if (entry_) return;
  steps_->SaveToCtl();
}

void TEditPntQVForm::Refresh() { steps_->Refresh(); }

int TEditPntQVForm::ReadFilePnt(const QString& path) {
  // A failed read returns before the path, the title and the display are touched.
  if (const int rc = ReadQvFile(screen_, path)) return rc;
  path_ = path;
  setWindowTitle(path);
  lblFileCut_->setVisible(screen_.FileCut);
  ShowRecords();
  ShowHistory();
  SetEnblCtrls();
  return 0;
}

void TEditPntQVForm::SetReport(IPntReport* report) {
  report_ = report;
  // Printing needs a report and no transfer under way, so setting a report in the middle of one
  // does not enable the button.
  tbtnPrint_->setEnabled(report_ != nullptr && steps_->StepXfer() == 0);
}

int TEditPntQVForm::Print() {
  if (!report_ || entry_ || steps_->StepXfer() != 0) return -1;
  return PrintQvTable(screen_, *report_, screen_.Online ? axis_ : -1, model_, windowTitle());
}

// Returns 0 only when the file has been written. closeEvent relies on this: any other result, a
// dismissed dialog included, keeps the window open.
int TEditPntQVForm::SaveFile() {
  if (!fileUi_ || entry_ || steps_->StepXfer() != 0) return -1;
  std::vector<int> rows;
  QString filter;
  int index = 1;
  // An axis can be saved as its own model only, while a file may be saved as any model in the
  // table that has points.
  if (screen_.Online) {
    rows = {model_};
  } else {
    for (int r = 0; r < kCntlrModelUndef; ++r)
      if (CntlrModelTbl[r].MaxPnt != 0) rows.push_back(r);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    filter += PntFilterEntry(rows[i]);
    // The dialog counts filters from 1, so a match at rows[2] gives 3. Without a match the first
    // filter stays selected.
    if (rows[i] == model_) index = int(i) + 1;
  }
  const SCntlrModel* own = CntlrModelRow(model_);
  const QString ext = own ? PntStr(own->ExtPnt) : QString();
  const QString name = screen_.Online ? AxisFileStem(axis_) : QFileInfo(path_).completeBaseName();
  QString path;
  int chosen = 0;
  if (fileUi_->SaveDialog(filter, index, fileUi_->FolderDat(), name, ext, &path, &chosen) != 0) return -1;
  // Offline, the chosen filter decides the model and so the extension of the path. The bounds test
  // guards rows against an index outside the list.
  if (!screen_.Online && chosen >= 1 && chosen <= int(rows.size()))
    if (const SCntlrModel* m = CntlrModelRow(rows[size_t(chosen - 1)])) path = PntWithExt(path, PntStr(m->ExtPnt));
  const uint32_t id = screen_.Online ? GetCntlrId(axis_) : 0;
  const int rc = SaveQvFile(screen_, path, axis_, id, fileUi_->Now());
  // This code is a message number and not an error code, so it goes to Box with its text instead
  // of to ErrBox.
  if (rc == kMsgNoModel) {
    ask_->Box(MsgText(kMsgNoModel), kMbIconWarning);
    return -1;
  }
  if (rc != 0) {
    ask_->ErrBox(rc, -1, -1);
    return -1;
  }
  bool backup = false;
  // From here the form goes by the model of the file just written, which offline may differ from
  // the one it was opened with.
  model_ = QvModelOfPath(path, &backup);
  fileUi_->SetFolderDat(PntFolderOfPath(path));
  fileUi_->AddFileHis(path);
  if (!screen_.Online) {
    path_ = path;
    setWindowTitle(path);
  }
  ShowHistory();
  return 0;
}

// Closes without asking and so refuses with -1 whenever there is something to lose or to finish: a
// transfer, an open entry or a modified record. closing_ is set first, so that the focus is not
// sent back to a field while the window goes.
int TEditPntQVForm::CloseIfIdle() {
  if (steps_->StepXfer() != 0 || entry_ || screen_.Modified) return -1;
  closing_ = true;
  CloseFrameOf(this);
  return 0;
}

void TEditPntQVForm::closeEvent(QCloseEvent* ev) {
  if (entry_ || steps_->StepXfer() != 0 || steps_->AxisXfer >= 0) {
    ev->ignore();
    return;
  }
  // A close during motion only stops the axis; the window stays, and the user has to close it
  // again once the motion has ended.
  if (screen_.Online && steps_->MotionRuns()) {
    steps_->Stop();
    ev->ignore();
    return;
  }
  const bool connected = screen_.Online && IsAxisCnct(axis_);
  // Without a connection there is nothing to transfer to, so the pending transfer is dropped and
  // Modified alone decides whether to ask about saving to a file.
  if (screen_.Online && !connected) screen_.Untransferred = false;
  if (!screen_.Modified && (!screen_.Untransferred || !screen_.Online)) {
    closing_ = true;
    ev->accept();
    return;
  }
  const unsigned flags = kMbYesNoCancel | kMbIconWarning;
  if (connected && screen_.Untransferred) {
    const int a = ask_->BoxAxisPnt(kMsgChanged, kMsgSendQ, axis_, -1, flags);
    if (a == kIdYes) {
      // The transfer runs on in timer steps after this handler returns. The window therefore stays
      // open on Yes, and IsCloseReq tells the steps that a close was asked for.
      steps_->IsCloseReq = true;
      SaveToCtl();
    }
    // Yes and Cancel both keep the window for now; No lets it close and gives up the changes.
    if (a != kIdNo) {
      ev->ignore();
      return;
    }
  } else if (!connected || !screen_.Online) {
    const int a = ask_->BoxAxisPnt(kMsgChanged, kMsgSaveQ, screen_.Online ? axis_ : -1, -1, flags);
    // Yes closes only if the file was really written, so a cancelled or failed save does not lose
    // the data.
    if (a == kIdCancel || (a == kIdYes && SaveFile() != 0)) {
      ev->ignore();
      return;
    }
  }
  closing_ = true;
  ev->accept();
}

void TEditPntQVForm::CloseWindow() {
  closing_ = true;
  // With both flags cleared closeEvent has nothing to ask about. The close itself waits for the
  // event loop, so that the call that led here can return before the frame goes.
  screen_.Modified = screen_.Untransferred = false;
  QTimer::singleShot(0, this, [this] { CloseFrameOf(this); });
}

// ---- Timers --------------------------------------------------------------------------------------

void TEditPntQVForm::StartOnline() {
  if (!screen_.Online) return;
  ShowStatus();
  steps_->StartOnline();
}

void TEditPntQVForm::SetXferTimer(bool on) {
  // The armed state is recorded even when timersDriven_ keeps the real timer out of play, so
  // whoever drives the ticks can tell whether one is due.
  xferArmed_ = on;
  if (timersDriven_) return;
  on ? tmReadWrite_->start() : tmReadWrite_->stop();
}

void TEditPntQVForm::SetMoveTimer(bool on) {
  moveArmed_ = on;
  if (timersDriven_) return;
  on ? tmMove_->start() : tmMove_->stop();
}

void TEditPntQVForm::XferTick() {
  // Disarmed before the step runs, so that an arming made inside XferTimer stands even if that
  // call returns false.
  SetXferTimer(false);
  if (steps_->XferTimer()) SetXferTimer(true);
}

void TEditPntQVForm::MoveTick() {
  SetMoveTimer(false);
  // The position, home and alarm displays are renewed on each motion tick, before the next step is
  // taken.
  ShowStatus();
  // A release that never came (focus lost while held): the move stops.
  if (held_ && !btnBackward_->isDown() && !btnForward_->isDown()) {
    held_ = false;
    steps_->ButtonUp();
  }
  // The check for a lost release comes before this call, so the stop is already known when the
  // motion steps run.
  if (steps_->MoveTimer()) SetMoveTimer(true);
}

void TEditPntQVForm::ShowGauge(int max) {
  // A Qt progress bar with the range 0 to 0 shows a busy animation, so a max of 0 or less becomes
  // a range of 0 to 1.
  gauge_->setRange(0, std::max(1, max));
  gauge_->setValue(0);
  gauge_->show();
}

void TEditPntQVForm::SetGauge(int pos) { gauge_->setValue(pos); }

void TEditPntQVForm::HideGauge() { gauge_->hide(); }

}  // namespace tavi

#include "moc_EditPntQVForm.cpp"
