/*
 * Edits one press program, either online on an axis or out of a program file. The values live in
 * edit_: grids, check boxes and combo boxes write into it and are repainted from it, while xfer_
 * moves the program to and from the controller in timer steps and reports back through the
 * IPrgXferUi methods. Red marks and FlgChg record what differs from the stored program, and
 * closing, refreshing and sending depend on them. Changes made by code to the grids run under
 * syncing_, so they are not taken for the user's moves. A close that waits for a write is
 * remembered in closeReq_.
 */
#include "press/prg/ui/ProgramSrvPrssForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "alarm/DspMsgErr.h"
#include "axis/TeachMode.h"
#include "common/DecimalKey.h"
#include "common/ErrCodes.h"
#include "common/Layout.h"
#include "common/MarkedCell.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/dialogs/InputBoxLmtStrLenForm.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "data/files/DataFileHdr.h"
#include "platform/CodePage.h"
#include "press/PrssEditOpen.h"
#include "press/prg/PrgEditFile.h"
#include "press/prg/ui/DspPrgLinkForm.h"
#include "press/prg/ui/StgCtlSrvPrss.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"

namespace tavi {

namespace {
constexpr int kLabelPad = 12;        // a grid cell's margins around its text
constexpr int kColSpacing = 2;       // between the panels of a column
constexpr int kMsgChanged = 183;      // "変更あり"
constexpr int kMsgBusy = 215;        // "ﾃﾞｰﾀ送受信中です。"
constexpr int kMsgLost = 188;         // data not transferred will be lost; proceed?
constexpr int kMsgSaveFile = 108;
constexpr int kMsgSaveCtl = 109;
constexpr int kMsgPrint = 110;
constexpr int kMsgMoving = 216;
constexpr int kMsgStopFirst = 217;
constexpr int kMsgAskSend = 414;
constexpr int kMsgAskSave = 415;
constexpr int kMsgNoAxis = 1211;      // "選択可能な軸がありません。"
constexpr int kMsgMode = 1345;
constexpr int kMsgCmnt = 1355;
constexpr int kMsgChk[4] = {1357, 1358, 1360, 1361};
constexpr int kMsgPress = 1359;
constexpr int kMsgJudge = 1362;
constexpr int kMsgJdgKind = 1383;
constexpr int kMsgJdgPos = 1384;
constexpr int kMsgJdgDist = 1385;
constexpr int kMsgRtn = 1386;
constexpr int kMsgYes = 1387;
constexpr int kMsgNone = 1388;
constexpr int kMsgGain = 1390;
constexpr int kMsgLink = 1391;
constexpr int kMsgAdcIndiv = 1415;    // "個別設定加減速度あり"
constexpr int kMsgHiddenChg = 1416;   // "非表示項目変更あり"
constexpr int kMsgCmntPart = 1417;    // ' "%ls"'
constexpr int kMsgAskAll = 1418;
constexpr int kMsgRefresh = 1419;
constexpr int kMsgDspChng = 1420;
constexpr int kMsgLinkList = 1482;
constexpr int kMsgDspAdc = 1487;
constexpr int kMsgPrgCaption = 1544;  // " Prg.%02d"
constexpr int kMsgPrgChanged = 1522;
constexpr int kMsgPosNow = 1542;
constexpr int kMsgNoPrint = 411 + 1677;  // slice 1: an undefined program cannot be printed
constexpr int kMsgCnct = 158 + 1677;     // slice 1: check the connection
constexpr int kErrNotTeach = 292;
constexpr uint16_t kPpstRunning = 1u << 1;
constexpr int kSlctPrssPrg = 24;

// The open online editors by axis and program. File editors are not entered, so Find does not
// return them, not even after they wrote to an axis.
TProgramSrvPrssForm* gEditors[16][kQntPrssPrgMax] = {};

// The static lives inside the function so that it exists at its first use, whichever caller comes
// first. SaveToFile treats an empty reader as a failed backup.
PrgBackupReader& BackupReader() {
  static PrgBackupReader r;
  return r;
}

const QColor kRed(255, 0, 0);

QColor StgColour(uint8_t c) {
  return c == kStgRed ? CStgCtlSrvPrss::kRed : c == kStgSilver ? CStgCtlSrvPrss::kSilver : QColor(Qt::black);
}

// Labels, buttons and input boxes take their text colour from different palette roles, so three
// are set. The "red" property is the state IsRed reads back, so a colour set without it would not
// count as a mark.
void PaintRed(QWidget* w, bool red) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, red ? kRed : QApplication::palette().color(QPalette::WindowText));
  p.setColor(QPalette::ButtonText, red ? kRed : QApplication::palette().color(QPalette::ButtonText));
  p.setColor(QPalette::Text, red ? kRed : QApplication::palette().color(QPalette::Text));
  w->setPalette(p);
  w->setProperty("red", red);
}

bool IsRed(QWidget* w) { return w->property("red").toBool(); }

}  // namespace

void SetPrgBackupReader(PrgBackupReader reader) { BackupReader() = std::move(reader); }

// Numbers outside the table give null, so a caller may pass an axis of -1.
TProgramSrvPrssForm* TProgramSrvPrssForm::Find(int axis, int program) {
  return axis >= 0 && axis < 16 && program >= 0 && program < kQntPrssPrgMax ? gEditors[axis][program] : nullptr;
}

// Without an axis the editor counts as a file editor whatever online says, and a negative program
// becomes 0. An online editor indexes gEditors with both numbers, so they must lie within its
// bounds.
TProgramSrvPrssForm::TProgramSrvPrssForm(QWidget* owner, bool online, int program, int axis)
    : QWidget(owner), online_(online && axis >= 0), noPrg_(std::max(program, 0)) {
  setAttribute(Qt::WA_DeleteOnClose);
  if (owner) setFont(owner->font());
  edit_ = std::make_unique<CPrgEdit>(online_);
  xfer_ = std::make_unique<CPrgEditXfer>(*edit_, static_cast<IPrgXferUi&>(*this), online_ ? axis : -1);
  cntPrg_ = online_ ? PrssPrgCount(axis) : kQntPrssPrgMax;
  // Until a program has been read the editor holds an undefined one, and the texts made from it
  // are cleared so that the grids start empty.
  edit_->Prg.ModePrss = -1;
  edit_->PrgRecToCells();
  for (QString(&row)[kQntPrgRow] : edit_->Text)
    for (QString& t : row) t.clear();
  Build();
  InitCtrlText();
  edit_->DspMode = 0;
  ApplyDspMode();
  timer_ = new QTimer(this);
  // Single shot: the next 20 ms begin when Tick has returned and asked for more, so a slow step
  // does not pile up further ones.
  timer_->setSingleShot(true);
  timer_->setInterval(20);
  connect(timer_, &QTimer::timeout, this, [this] { ArmStepTimer(xfer_->Tick()); });
  timerComm_ = new QTimer(this);
  timerComm_->setInterval(1000);
  connect(timerComm_, &QTimer::timeout, this, [this] {
    if (!xfer_->CommWatchTick()) timerComm_->stop();
  });
  // A close asked for during a write is done once the box has gone.
  progress_.SetOnClosed([this] {
    // FlgChg still set means that changes were not written, so the window stays open although the
    // transfer has ended.
    if (closeReq_ && xfer_->Idle() && !edit_->FlgChg) {
      closeReq_ = false;
      CloseFrameOf(this);
    }
  });
  if (online_) {
    PrssEditOpened(axis);
    gEditors[axis][noPrg_] = this;
  }
  Caption();
  EnableCtrlMode();
}

TProgramSrvPrssForm::~TProgramSrvPrssForm() {
  // Stopped first, so that no transfer step runs while the editor is being taken apart.
  timer_->stop();
  const int axis = Axis();
  if (online_ && axis >= 0) {
    // The slot is emptied before the search below, which would otherwise find this editor itself
    // and leave the axis's link window open after the last editor.
    gEditors[axis][noPrg_] = nullptr;
    PrssEditClosed(axis);
    const bool other = std::any_of(std::begin(gEditors[axis]), std::end(gEditors[axis]), [](auto* f) { return f; });
    if (!other) {
      if (TDspPrgLinkForm* l = TDspPrgLinkForm::OfAxis(axis)) l->Frame()->close();
    }
  }
  // The link window of a file editor goes with it. Its frame is deleted, which takes the window
  // along.
  if (linkForm_) delete linkForm_->Frame();
  xfer_->Shutdown();
  delete stg_;
  stg_ = nullptr;
}

// ---- Building ------------------------------------------------------------------------

void TProgramSrvPrssForm::Build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* bar = new QToolBar(this);
  const auto tool = [&](const char* name, int msg, auto fn) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(MsgText(msg));
    b->setToolTip(MsgText(msg));
    bar->addWidget(b);
    connect(b, &QToolButton::clicked, this, fn);
    return b;
  };
  tbSaveFile_ = tool("tbSaveFile", kMsgSaveFile, [this] { tbSaveFileClick(); });
  tbSaveCtl_ = tool("tbSaveCtl", kMsgSaveCtl, [this] { tbSaveCtlClick(); });
  tbRefresh_ = tool("tbRefresh", kMsgRefresh, [this] { tbRefreshClick(); });
  QAction* refreshAct = bar->actions().constLast();  // a tool bar's widget hides through its action
  tbPrint_ = tool("tbPrint", kMsgPrint, [this] { tbPrintClick(); });
  bar->addSeparator();
  tool("spbDspChng", kMsgDspChng, [this] { spbClickDspChng(); });
  tool("spbDspLinkPrg", kMsgLinkList, [this] { spbDspLinkPrgClick(); });
  // Refresh reads the program from the axis again, which a file editor has no axis for at its
  // start.
  refreshAct->setVisible(online_);
  lay->addWidget(bar);
  // A file cut short says so above the program.
  lblFileCut_ = NewNoticeLine(this, DataFileCutText(), "lblFileCut");
  lay->addWidget(lblFileCut_);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(4, 2, 4, 2);
  lay->addLayout(body, 1);
  // Left: the diagram and the options.
  // The columns stand close so that the tallest view fits a small screen.
  auto* left = new QVBoxLayout;
  left->setSpacing(kColSpacing);
  pnlStage_ = new QFrame(this);
  pnlStage_->setObjectName(QStringLiteral("pnlStageCtl"));
  const QFontMetrics fm(font());
  pnlStage_->setFixedSize(fm.horizontalAdvance(QLatin1Char('W')) * 26, fm.height() * 16);
  left->addWidget(pnlStage_);
  pnlOption_ = new QWidget(this);
  pnlOption_->setObjectName(QStringLiteral("pnlPrgOption"));
  auto* opt = new QGridLayout(pnlOption_);
  opt->setContentsMargins(0, 0, 0, 0);
  opt->setVerticalSpacing(kColSpacing);
  const auto combo = [&](int row, QLabel*& label, QComboBox*& box, const char* name) {
    label = new QLabel(pnlOption_);
    box = new QComboBox(pnlOption_);
    box->setObjectName(QString::fromLatin1(name));
    opt->addWidget(label, row, 0);
    opt->addWidget(box, row, 1);
    box->installEventFilter(this);
  };
  combo(0, lblRtn_, cmbRtn_, "cmbSlctRtnAlrm");
  combo(1, lblLink_, cmbLink_, "cmbNoPrgLink");
  combo(2, lblGain_, cmbGain_, "cmbGainSet");
  left->addWidget(pnlOption_);
  left->addStretch(1);
  body->addLayout(left);

  // Right: mode, comment and the grids in three columns.
  auto* right = new QVBoxLayout;
  auto* head = new QHBoxLayout;
  lblMode_ = new QLabel(this);
  cmbMode_ = new QComboBox(this);
  cmbMode_->setObjectName(QStringLiteral("cmbSlctModePrss"));
  cmbMode_->installEventFilter(this);
  btnComment_ = new QPushButton(this);
  btnComment_->setObjectName(QStringLiteral("btnComment"));
  lblChngMsg_ = new QLabel(this);
  lblChngMsg_->setObjectName(QStringLiteral("lblChngMsg"));
  {
    QPalette p = lblChngMsg_->palette();
    p.setColor(QPalette::WindowText, QColor(0xFF, 0x7F, 0x00));
    lblChngMsg_->setPalette(p);
  }
  head->addWidget(lblMode_);
  head->addWidget(cmbMode_);
  head->addWidget(btnComment_);
  head->addWidget(lblChngMsg_);
  head->addStretch(1);
  right->addLayout(head);
  auto* cols = new QHBoxLayout;
  auto* col1 = new QVBoxLayout;
  col2_ = new QVBoxLayout;
  col3_ = new QVBoxLayout;
  for (QVBoxLayout* c : {col1, col2_, col3_}) c->setSpacing(kColSpacing);
  cols->addLayout(col1);
  cols->addLayout(col2_);
  cols->addLayout(col3_);
  cols->addStretch(1);
  right->addLayout(cols);
  right->addStretch(1);
  body->addLayout(right, 1);

  static const char* kGridNames[kQntPrgGrid] = {"sgPosHome", "sgApproach", "sgExplore", "sgPress",
                                                "sgDepress", "sgReturn",   "sgJudge",   "sgSetTime"};
  for (int g = 0; g < kQntPrgGrid; ++g) {
    auto* v = new QTableWidget(PrgGridRows[g], 2, this);
    v->setObjectName(QString::fromLatin1(kGridNames[g]));
    v->setProperty("grid", g);
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    // Qt's own cell editor is off. Typing goes through the event filter to KeyDown and KeyChar,
    // which write into edit_->Text, and the grid shows the result.
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    PaintMarkedCells(v);
    for (int r = 0; r < PrgGridRows[g]; ++r) {
      auto* l = new QTableWidgetItem;
      // The label cells in column 0 cannot be selected, and the handler below sends a cursor that
      // lands there back to column 1.
      l->setFlags(Qt::ItemIsEnabled);
      v->setItem(r, 0, l);
      auto* c = new QTableWidgetItem;
      c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      v->setItem(r, 1, c);
    }
    // Keys and focus changes arrive at the table, mouse and wheel events at its viewport, so both
    // need the filter. GridOf maps either one to the grid's number.
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this);
    connect(v, &QTableWidget::currentCellChanged, this, [this, g](int row, int col, int prevRow, int) {
      // ShowPrg, MoveTo and KeyDown move the cursor themselves under syncing_. Without this test
      // such a move would come back here and commit a cell a second time.
      if (syncing_) return;
      if (col != 1) {
        // The blocker keeps this correction from calling the handler again. The row of the
        // original move is still handled below.
        const QSignalBlocker b(grids_[size_t(g)]);
        grids_[size_t(g)]->setCurrentCell(std::max(row, 0), 1);
      }
      if (row < 0 || row == prevRow) return;
      MoveTo(g, row);
    });
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
      const int row = grids_[size_t(g)]->rowAt(pos.y());
      // Below the last row rowAt gives -1, which PrepareContextMenu refuses, so no menu opens
      // there.
      if (PrepareContextMenu(g, row)) popup_->popup(grids_[size_t(g)]->viewport()->mapToGlobal(pos));
    });
    grids_[size_t(g)] = v;
  }
  const auto checkBox = [&](int s, const char* name) {
    auto* c = new QCheckBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->installEventFilter(this);
    // clicked comes from the user and not from setChecked, so ShowPrg can set the boxes without
    // marking a change.
    connect(c, &QCheckBox::clicked, this, [this, s] { StageClick(s); });
    chk_[size_t(s)] = c;
    return c;
  };
  col1->addWidget(grids_[0]);
  col1->addWidget(checkBox(0, "cbApproach"));
  col1->addWidget(grids_[1]);
  col1->addWidget(checkBox(1, "cbExplore"));
  col1->addWidget(grids_[2]);
  col1->addStretch(1);
  lblPress_ = new QLabel(this);
  col2_->addWidget(lblPress_);
  col2_->addWidget(grids_[3]);
  auto* judgeHead = new QHBoxLayout;
  auto* lblJudge = new QLabel(MsgText(kMsgJudge), this);
  judgeHead->addWidget(lblJudge);
  rgJudge_ = new QWidget(this);
  rgJudge_->setObjectName(QStringLiteral("rgJudgeType"));
  auto* rg = new QHBoxLayout(rgJudge_);
  rg->setContentsMargins(0, 0, 0, 0);
  auto* grp = new QButtonGroup(rgJudge_);
  for (int i = 0; i < 2; ++i) {
    rbJdg_[i] = new QRadioButton(rgJudge_);
    rbJdg_[i]->installEventFilter(this);
    grp->addButton(rbJdg_[i], i);
    rg->addWidget(rbJdg_[i]);
  }
  connect(grp, &QButtonGroup::idClicked, this, [this](int id) {
    edit_->JdgDist = id == 1;
    // Marked at the first difference from the stored flag. Switching back does not take the mark
    // away.
    if (!IsRed(rgJudge_) && edit_->JdgDist != bool(edit_->Prg.FlgPrg & kPrgFlgJdgDist)) Changed(rgJudge_, 6, 9);
    // The kind of judgement decides limits and row labels, so both are renewed at once.
    edit_->SetLmtCell();
    Relabel();
  });
  judgeHead->addWidget(rgJudge_);
  col2_->addLayout(judgeHead);
  col2_->addWidget(grids_[6]);
  pnlDr_ = new QWidget(this);
  auto* dr = new QVBoxLayout(pnlDr_);
  dr->setContentsMargins(0, 0, 0, 0);
  dr->setSpacing(kColSpacing);
  dr->addWidget(checkBox(2, "cbDepress"));
  dr->addWidget(grids_[4]);
  dr->addWidget(checkBox(3, "cbReturn"));
  dr->addWidget(grids_[5]);
  col3_->addWidget(pnlDr_);
  setTimeBox_ = new QWidget(this);
  auto* st = new QVBoxLayout(setTimeBox_);
  st->setContentsMargins(0, 0, 0, 0);
  st->setSpacing(kColSpacing);
  st->addWidget(grids_[7]);
  btnChgDspAdc_ = new QPushButton(setTimeBox_);
  btnChgDspAdc_->setObjectName(QStringLiteral("btnChgDspAdc"));
  btnChgDspAdc_->setCheckable(true);
  connect(btnChgDspAdc_, &QPushButton::clicked, this, [this](bool on) { btnChgDspAdcClick(on); });
  st->addWidget(btnChgDspAdc_);
  col3_->addWidget(setTimeBox_);
  col3_->addStretch(1);
  col2_->addStretch(1);

  status_ = new QStatusBar(this);
  for (size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(status_);
    // Panel 2 takes the spare width, as it shows the range text of the current cell. Panel 1 holds
    // the change notice and panel 3 the default.
    status_->addWidget(panels_[i], i == 2 ? 1 : 0);
  }
  lay->addWidget(status_);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupGridMenu"));
  QAction* pos = popup_->addAction(MsgText(kMsgPosNow));
  pos->setObjectName(QStringLiteral("MenuPosPresent"));
  connect(pos, &QAction::triggered, this, [this] { MenuPosPresentClick(); });

  connect(cmbMode_, &QComboBox::activated, this, [this](int i) {
    // Picking the item that was already chosen changes nothing. This matters because activated is
    // sent for a repeated choice as well.
    if (i != idxModeEnter_) ChooseModeItem(i);
  });
  connect(cmbGain_, &QComboBox::activated, this, [this](int i) {
    // The stored gain is two bits of FlgPrg, matching the four items 0 to 3, so the index can be
    // compared with it directly.
    edit_->Gain = i;
    OptionChanged(cmbGain_, lblGain_, 5, i, int((edit_->Prg.FlgPrg >> kPrgFlgGainShift) & 3u));
  });
  connect(cmbLink_, &QComboBox::activated, this, [this](int i) {
    // Item 0 means no link and gives -1, item 4 gives program 3. The stored link is therefore
    // raised by 1 for the comparison with the index.
    edit_->Link = i - 1;
    OptionChanged(cmbLink_, lblLink_, 6, i, edit_->Prg.NoPrgLink + 1);
  });
  connect(cmbRtn_, &QComboBox::activated, this, [this](int i) {
    // Item 1 sets NoRtrn, and its stored form is bit 1 of FlgPrg, so 0 and 1 compare directly with
    // the index.
    edit_->NoRtrn = i == 1;
    OptionChanged(cmbRtn_, lblRtn_, 7, i, int((edit_->Prg.FlgPrg >> 1) & 1u));
  });
  connect(btnComment_, &QPushButton::clicked, this, [this] { btnCommentClick(); });

  // The diagram is made once its panel has its size.
  stg_ = new CStgCtlSrvPrss(pnlStage_);
}

// Also runs again after a file is read and after a file editor's write, since the modes offered
// can change with the axis and the link items with cntPrg_. It leaves no mode selected, so ShowPrg
// has to follow to select the program's values.
void TProgramSrvPrssForm::InitCtrlText() {
  lblMode_->setText(MsgText(kMsgMode));
  btnComment_->setText(MsgText(kMsgCmnt));
  lblGain_->setText(MsgText(kMsgGain));
  lblLink_->setText(MsgText(kMsgLink));
  lblRtn_->setText(MsgText(kMsgRtn));
  lblPress_->setText(MsgText(kMsgPress));
  for (int s = 0; s < 4; ++s) chk_[size_t(s)]->setText(MsgText(kMsgChk[s]));
  rbJdg_[0]->setText(MsgText(kMsgJdgPos));
  rbJdg_[1]->setText(MsgText(kMsgJdgDist));
  rgJudge_->setToolTip(MsgText(kMsgJdgKind));
  btnChgDspAdc_->setText(MsgText(kMsgDspAdc));
  const QSignalBlocker b0(cmbMode_), b1(cmbGain_), b2(cmbLink_), b3(cmbRtn_);
  // modeOfItem_ translates items to modes. An item number is not a mode, so both directions go
  // through this list.
  cntMode_ = PrgModeList(edit_->Axis(), online_, modeOfItem_);
  cmbMode_->clear();
  for (int i = 0; i < cntMode_; ++i) cmbMode_->addItem(PrssModeListText(modeOfItem_[i]));
  cmbMode_->setCurrentIndex(-1);
  cmbGain_->clear();
  for (int i = 0; i < 4; ++i) cmbGain_->addItem(QString::number(i));
  cmbLink_->clear();
  cmbLink_->addItem(MsgText(kMsgNone));
  for (int i = 0; i < cntPrg_; ++i) cmbLink_->addItem(QString::number(i));
  cmbRtn_->clear();
  cmbRtn_->addItem(MsgText(kMsgYes));
  cmbRtn_->addItem(MsgText(kMsgNone));
  Relabel();
}

void TProgramSrvPrssForm::Relabel() {
  for (int g = 0; g < kQntPrgGrid; ++g) {
    QTableWidget* v = grids_[size_t(g)];
    // Wide enough for the label of every row, shown in this view or not.
    const QFontMetrics fm(v->font());
    int w = 0;
    for (int r = 0; r < PrgGridRows[g]; ++r) {
      // An undefined program has mode -1, and its labels are taken from mode 0.
      const QString label = PrgCellLabel(g, r, std::max(edit_->ModePrss, 0), edit_->JdgDist);
      v->item(r, 0)->setText(label);
      w = std::max(w, fm.horizontalAdvance(label));
    }
    labelW_[size_t(g)] = w + kLabelPad;
  }
  FitGrids();
}

// Each grid as wide as its labels and the widest value. Depress and
// return share their label column with the grid they stand under: the
// press in the simple view, the set times in the detailed ones.
void TProgramSrvPrssForm::FitGrids() {
  std::array<int, kQntPrgGrid> label = labelW_;
  // The grid that sets the common label width depends on the view, so FitGrids has to run again
  // after each change of DspMode.
  const int lead = edit_->DspMode == 0 ? kGrdPress : kGrdSetTime;
  const int shared = std::max({label[size_t(lead)], label[kGrdDepress], label[kGrdReturn]});
  for (int g : {lead, int(kGrdDepress), int(kGrdReturn)}) label[size_t(g)] = shared;
  for (int g = 0; g < kQntPrgGrid; ++g) {
    QTableWidget* v = grids_[size_t(g)];
    v->setColumnWidth(0, label[size_t(g)]);
    const int value = QFontMetrics(v->font()).horizontalAdvance(QStringLiteral("-99999.999")) + kLabelPad;
    // The fixed width covers both columns and the frame on either side, since the horizontal
    // scroll bar is off and a narrower grid would cut its values.
    v->setFixedWidth(v->columnWidth(0) + value + 2 * v->frameWidth());
    v->setColumnWidth(1, value);
  }
}

void TProgramSrvPrssForm::Caption() {
  // An undefined program shows an empty comment in the caption, whatever edit_->Cmnt still holds.
  const QString cmnt = edit_->ModePrss < 0 ? QString() : edit_->Cmnt;
  const QString part = FormatMsg(MsgText(kMsgCmntPart), {cmnt});
  if (online_)
    setWindowTitle(AxisCaptionText(Axis(), -1) + FormatMsg(MsgText(kMsgPrgCaption), {noPrg_}) + part);
  else
    setWindowTitle(nameFile_ + part);
}

// ---- Views ----------------------------------------------------------------------------

void TProgramSrvPrssForm::ApplyDspMode() {
  // Mode 0 is the simple view, 1 the detailed one and 2 the detailed one with btnChgDspAdc_
  // pressed. Mode 0 hides the options and the set times.
  const int m = edit_->DspMode;
  pnlOption_->setVisible(m != 0);
  setTimeBox_->setVisible(m != 0);
  for (int g = 0; g < kQntPrgGrid; ++g) {
    QTableWidget* v = grids_[size_t(g)];
    // The grids have no scroll bars, so each must be exactly as high as its shown rows plus the
    // frame. Hidden rows add nothing.
    int h = 2 * v->frameWidth();
    for (int r = 0; r < PrgGridRows[g]; ++r) {
      const bool shown = edit_->IsRowDsp(g, r);
      v->setRowHidden(r, !shown);
      if (shown) h += v->rowHeight(r);
    }
    v->setFixedHeight(h);
  }
  FitGrids();
  // The simple view stacks depress and return under the press.
  col2_->removeWidget(pnlDr_);
  col3_->removeWidget(pnlDr_);
  // The panel may stand in either column, so it was taken out of both. Counting back by one puts
  // it before the stretch that ends the column, which keeps it directly under the judgement grid.
  if (m == 0)
    col2_->insertWidget(col2_->count() - 1, pnlDr_);
  else
    col3_->insertWidget(0, pnlDr_);
  if (m == 0) {
    lblChngMsg_->setText(MsgText(kMsgHiddenChg));
    lblChngMsg_->setVisible(online_ && edit_->IsHideItemChg());
  } else if (m == 1) {
    lblChngMsg_->setText(MsgText(kMsgAdcIndiv));
    // In this view row 2 of the set times stands for several values at once. Its text is made anew
    // from them, and the notice tells when they were set individually.
    const bool indiv = edit_->IsAdcIndiv();
    lblChngMsg_->setVisible(indiv && edit_->ModePrss >= 0);
    edit_->Text[kGrdSetTime][2] = edit_->CombinedText();
    RefreshGrid(kGrdSetTime);
  } else {
    lblChngMsg_->setVisible(false);
  }
  // The frame takes the size the view asks (unless maximised; it takes it
  // once restored), no smaller than the user made it, within the work area.
  FitFrameToAsked(this);
}

void TProgramSrvPrssForm::spbClickDspChng() {
  // A half-typed cell blocks the switch, because its row could be hidden before the value has been
  // checked.
  if (AnyTyping()) return;
  if (edit_->DspMode != 0) {
    edit_->DspMode = 0;
    QWidget* f = focusWidget();
    // These widgets vanish in the simple view. Focus goes to the first grid beforehand, so that
    // the keys keep a visible target.
    if (f == grids_[kGrdSetTime] || f == cmbGain_ || f == cmbLink_ || f == cmbRtn_) {
      grids_[0]->setFocus();
      grids_[0]->setCurrentCell(0, 1);
    }
    // Cursors on rows the simple view hides go to row 0 while the rows are still there. MoveTo
    // commits the cell it leaves.
    for (int g = 1; g <= 5; ++g) {
      const int row = edit_->Edit[g].Row;
      if (!edit_->IsRowDsp(g, row)) MoveTo(g, 0);
    }
  } else {
    SetDspModeDetail();
  }
  ApplyDspMode();
}

void TProgramSrvPrssForm::SetDspModeDetail() {
  // The button keeps its state while the simple view is shown, so coming back restores the
  // detailed view last used.
  edit_->DspMode = btnChgDspAdc_->isChecked() ? 2 : 1;
  for (int g = 0; g < kQntPrgGrid; ++g) {
    if (!edit_->IsRowDsp(g, edit_->Edit[g].Row)) MoveTo(g, 0);
  }
}

void TProgramSrvPrssForm::btnChgDspAdcClick(bool checked) {
  btnChgDspAdc_->setChecked(checked);
  SetDspModeDetail();
  ApplyDspMode();
}

// ---- Showing the program -------------------------------------------------------------

void TProgramSrvPrssForm::RefreshGrid(int g) {
  QTableWidget* v = grids_[size_t(g)];
  for (int r = 0; r < PrgGridRows[g]; ++r) {
    QTableWidgetItem* it = v->item(r, 1);
    it->setText(edit_->Text[g][r]);
    // The cell's own flag in Chg decides the colour, so a repaint keeps the marks until
    // ClearChgMark takes them away.
    const QColor fg = edit_->Chg[g][r] ? kRed : palette().color(QPalette::Text);
    it->setForeground(fg);
    v->item(r, 0)->setForeground(palette().color(QPalette::Text));
  }
}

void TProgramSrvPrssForm::RefreshAll() {
  for (int g = 0; g < kQntPrgGrid; ++g) RefreshGrid(g);
  panels_[1]->setText(edit_->FlgChg ? MsgText(kMsgChanged) : QString());
}

void TProgramSrvPrssForm::ShowPrg() {
  // The cursor moves below would otherwise reach MoveTo and commit cells of the program being
  // shown.
  syncing_ = true;
  {
    const QSignalBlocker b0(cmbMode_), b1(cmbGain_), b2(cmbLink_), b3(cmbRtn_);
    const int* begin = modeOfItem_;
    const int* end = modeOfItem_ + cntMode_;
    // A mode the list does not offer leaves the box empty, while edit_->ModePrss keeps its value.
    const int* at = std::find(begin, end, edit_->ModePrss);
    cmbMode_->setCurrentIndex(at == end ? -1 : int(at - begin));
    cmbGain_->setCurrentIndex(edit_->Gain);
    // The link -1 falls on item 0. A link beyond the list shows the last item and leaves
    // edit_->Link as it is.
    cmbLink_->setCurrentIndex(std::clamp(edit_->Link + 1, 0, cmbLink_->count() - 1));
    cmbRtn_->setCurrentIndex(edit_->NoRtrn ? 1 : 0);
  }
  rbJdg_[edit_->JdgDist ? 1 : 0]->setChecked(true);
  for (int s = 0; s < 4; ++s) chk_[size_t(s)]->setChecked(edit_->Stage[s]);
  Relabel();
  Caption();
  for (int g = 0; g < kQntPrgGrid; ++g) {
    // A grid with no row shown in this view gets row 0, the others keep the row held in edit_.
    const int row = edit_->FirstShownRow(g) < 0 ? 0 : std::max(edit_->Edit[g].Row, 0);
    grids_[size_t(g)]->setCurrentCell(row, 1);
  }
  syncing_ = false;
  EnableCtrlMode();
  ApplyDspMode();
  RefreshAll();
}

void TProgramSrvPrssForm::EnableCtrlMode() {
  // Modes -1 (undefined) and 0 (invalid) switch the inputs off, and the diagram turns silver with
  // them.
  const bool on = edit_->ModePrss >= 1;
  const QColor base = on ? QApplication::palette().color(QPalette::Base) : QApplication::palette().color(QPalette::Button);
  for (int g = 0; g < kQntPrgGrid; ++g) {
    QTableWidget* v = grids_[size_t(g)];
    v->setEnabled(edit_->GridEnabled(g));
    QPalette p = v->palette();
    p.setColor(QPalette::Base, edit_->GridEnabled(g) ? base : QApplication::palette().color(QPalette::Button));
    v->setPalette(p);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{rgJudge_, lblPress_, cmbGain_, cmbLink_, cmbRtn_}) w->setEnabled(on);
  for (QCheckBox* c : chk_) c->setEnabled(on);
  // An invalid program can still get a comment.
  btnComment_->setEnabled(edit_->ModePrss >= 0);
  const QColor c = on ? QColor(Qt::black) : CStgCtlSrvPrss::kSilver;
  // Press, stop, origin, wait and judgement have no check box, so the mode alone decides their
  // colour.
  for (int i : {3, 8, 0, 7, 6}) stg_->DrawLbl(i, c);
  for (int i : {3, 8, 7}) stg_->DrawShape(i, c);
  stg_->DrawLineOrg(c);
  for (int s = 0; s < 4; ++s) {
    // Check boxes 0 and 1 belong to diagram stages 1 and 2, boxes 2 and 3 to stages 4 and 5. Stage
    // 3 is the press, which has no box and is skipped.
    const int idx = s < 2 ? s + 1 : s + 2;
    const QColor sc = on && edit_->Stage[s] ? QColor(Qt::black) : CStgCtlSrvPrss::kSilver;
    stg_->DrawLbl(idx, sc);
    stg_->DrawShape(idx, sc);
  }
}

void TProgramSrvPrssForm::StageClick(int s) {
  QCheckBox* c = chk_[size_t(s)];
  edit_->Stage[s] = c->isChecked();
  static const uint32_t kBits[4] = {kPrgFlgAprch, kPrgFlgExpl, kPrgFlgDprs, kPrgFlgRtrn};
  static const int kGrids[4] = {kGrdApproach, kGrdExplore, kGrdDepress, kGrdReturn};
  // The first difference from the stored flag sets the mark, which stays even when the box is
  // clicked back. Row 9 of the stage's grid carries it in Chg.
  if (!IsRed(c) && c->isChecked() != bool(edit_->Prg.FlgPrg & kBits[s])) Changed(c, kGrids[s], 9);
  EnableCtrlMode();
}

// Inputs outside the grids keep their marks in Chg as well. In grid 0 row 5 stands for the gain, 6
// for the link, 7 for the return alarm box, 8 for the mode and 9 for the comment, so a new input
// needs a place of its own.
void TProgramSrvPrssForm::Changed(QWidget* red, int markG, int markRow) {
  edit_->Chg[markG][markRow] = true;
  edit_->FlgChg = true;
  panels_[1]->setText(MsgText(kMsgChanged));
  if (red) PaintRed(red, true);
}

void TProgramSrvPrssForm::OptionChanged(QComboBox* box, QLabel* label, int markRow, int index, int stored) {
  // A box already red is left alone, so choosing the stored item again does not remove the mark.
  if (!IsRed(box) && index != stored) {
    Changed(box, 0, markRow);
    PaintRed(label, true);
  }
}

void TProgramSrvPrssForm::ClearChgMark() {
  // The marks in edit_ go first, because RefreshAll repaints the cells and the change notice from
  // them.
  edit_->ClearChgMark();
  for (QWidget* w : std::initializer_list<QWidget*>{btnComment_, lblMode_, cmbMode_, lblGain_, cmbGain_, lblLink_,
                                                    cmbLink_, lblRtn_, cmbRtn_, rgJudge_})
    PaintRed(w, false);
  for (QCheckBox* c : chk_) PaintRed(c, false);
  RefreshAll();
}

void TProgramSrvPrssForm::ChooseModeItem(int index) {
  if (index < 0 || index >= cntMode_) return;
  {
    const QSignalBlocker b(cmbMode_);
    cmbMode_->setCurrentIndex(index);
  }
  // Taken before ModeChanged, which gives the program a mode. A blank program is filled anew by
  // the choice, while one with a mode goes through an ordinary change.
  const bool blank = prgBlank_ || edit_->ModePrss < 0;
  ModeChanged(blank);
  prgBlank_ = false;
  // Remembered as the new starting point, so picking the same item again without leaving the box
  // does nothing.
  idxModeEnter_ = index;
}

void TProgramSrvPrssForm::ModeChanged(bool blank) {
  const int idx = cmbMode_->currentIndex();
  const int mode = idx >= 0 ? modeOfItem_[idx] : -1;
  // ChooseMode changes the program in edit_ and tells whether this counts as a change. The widgets
  // follow afterwards, so they show the new mode's labels and rows.
  const bool mark = edit_->ChooseMode(mode, blank);
  if (blank) {
    edit_->Cmnt.clear();
    ShowPrg();
  }
  Relabel();
  EnableCtrlMode();
  if (mark && !IsRed(cmbMode_)) {
    Changed(cmbMode_, 0, 8);
    PaintRed(lblMode_, true);
  }
  ApplyDspMode();
  RefreshAll();
}

void TProgramSrvPrssForm::btnCommentClick() {
  TInputBoxLmtStrLenForm dlg(this, 64, EncodeText(edit_->Cmnt), MsgText(kMsgCmnt), font());
  if (RunPrssDlg(dlg) != QDialog::Accepted) return;
  const QString text = dlg.Text();
  // Compared as encoded bytes, the form the comment is stored in. Texts that encode alike are no
  // change and set no mark.
  if (EncodeText(text) == EncodeText(edit_->Cmnt)) return;
  // At most 64 bytes, cut at a character boundary.
  SetPrssCmnt(&edit_->Prg, text);
  // Read back from the record, so that the caption shows the comment as it was cut and not as it
  // was typed.
  edit_->Cmnt = PrssCmntText(edit_->Prg);
  Caption();
  Changed(btnComment_, 0, 9);
}

// ---- Cells ----------------------------------------------------------------------------

int TProgramSrvPrssForm::GridOf(QObject* o) const {
  for (int g = 0; g < kQntPrgGrid; ++g)
    if (o == grids_[size_t(g)] || o == grids_[size_t(g)]->viewport()) return g;
  return -1;
}

bool TProgramSrvPrssForm::AnyTyping() const {
  return std::any_of(std::begin(edit_->Edit), std::end(edit_->Edit), [](const SEdit& e) { return e.FlgEdit; });
}

void TProgramSrvPrssForm::ShowRange(int g, int row) {
  panels_[2]->setText(edit_->RangeText(g, row));
  panels_[3]->setText(edit_->DfltText(g, row));
}

// A grid number of -1 stands for the judgement buttons. The table of drawing steps comes from
// StgFocusDraw. Within the set times it depends on the row, which is why a row change there
// highlights again.
void TProgramSrvPrssForm::Highlight(int g, bool enter) {
  SStgDraw d[8];
  const int n = StgFocusDraw(g, enter, edit_->Stage[2], edit_->Edit[kGrdSetTime].Row, d);
  for (int i = 0; i < n; ++i) {
    const QColor c = StgColour(d[i].Colour);
    switch (d[i].Op) {
      case kStgOpLbl: stg_->DrawLbl(d[i].Index, c); break;
      case kStgOpShape: stg_->DrawShape(d[i].Index, c); break;
      case kStgOpJudge: stg_->DrawJudge(c); break;
      default: stg_->DrawLineOrg(c); break;
    }
  }
}

int TProgramSrvPrssForm::Commit(int g) {
  // The row comes from Edit[g], so a caller has to commit before it changes that row. The question
  // is passed in as a callback, so edit_ decides whether to ask and this form shows the box.
  const int code = edit_->CommitCell(g, edit_->Edit[g].Row, [this] {
    return ShowMsgBox(MsgText(kMsgAskAll), kMbOkCancel | kMbIconQuestion) == kIdOk;
  });
  if (g == kGrdSetTime && edit_->Edit[g].Row == 2 && code == 0 && edit_->FlgChg) lblChngMsg_->setVisible(edit_->IsAdcIndiv() && edit_->DspMode == 1);
  // Repainted before the error box, so the grid behind it already shows the cell as the commit
  // left it.
  RefreshAll();
  if (code != 0) {
    PrgErrBox(code, Axis(), noPrg_);
    grids_[size_t(g)]->setFocus();
  }
  return code;
}

void TProgramSrvPrssForm::MoveTo(int g, int row) {
  SEdit& e = edit_->Edit[g];
  if (row == e.Row && !e.FlgEdit) return;
  // Must come before the new row is stored, since Commit works on e.Row and would otherwise check
  // the cell the cursor goes to.
  if (e.Row != row) Commit(g);
  e.Row = row;
  // The text on entry. FocusOut compares with it to see whether the cell has to be committed.
  e.TextOld = edit_->Text[g][row];
  syncing_ = true;
  grids_[size_t(g)]->setCurrentCell(row, 1);
  syncing_ = false;
  if (g == kGrdSetTime && grids_[size_t(g)]->hasFocus()) Highlight(g, true);
  ShowRange(g, row);
}

bool TProgramSrvPrssForm::KeyChar(int g, QChar c) {
  SEdit& e = edit_->Edit[g];
  QString& cell = edit_->Text[g][e.Row];
  if (c.unicode() == 8) {
    // Backspace shortens a value being typed. On a finished value it does nothing, but the key
    // still counts as used.
    if (e.FlgEdit) cell.chop(1);
    RefreshGrid(g);
    return true;
  }
  const QChar sep = DecimalPointKey();
  // The key for the decimal point may be another character. Texts hold '.', so it is replaced
  // before the check.
  if (c == sep) c = u'.';
  const SPrssItemLmt& l = edit_->Lmt[g][e.Row];
  SInptLmt lim;
  lim.max = l.Max;
  lim.min = l.Min;
  lim.digits = l.Digits;
  lim.decimals = l.Decimals;
  // The first character is checked against an empty text, because it replaces the old value
  // instead of extending it. A refused character is swallowed and leaves the cell as it was.
  if (FilterKeyNumInpt(e.FlgEdit ? cell : QString(), c, lim) != 0) return true;
  if (!e.FlgEdit) {
    cell.clear();
    e.FlgEdit = true;
  }
  cell += c;
  RefreshGrid(g);
  return true;
}

bool TProgramSrvPrssForm::KeyDown(int g, QKeyEvent* k) {
  PrgKey key = kKeyOther;
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = kKeyEnter; break;
    case Qt::Key_Escape: key = kKeyEsc; break;
    case Qt::Key_PageUp: key = kKeyPgUp; break;
    case Qt::Key_PageDown: key = kKeyPgDn; break;
    case Qt::Key_Home: key = kKeyHome; break;
    case Qt::Key_End: key = kKeyEnd; break;
    case Qt::Key_Left: key = kKeyLeft; break;
    case Qt::Key_Up: key = kKeyUp; break;
    case Qt::Key_Right: key = kKeyRight; break;
    case Qt::Key_Down: key = kKeyDown; break;
    case Qt::Key_Delete: key = kKeyDelete; break;
    case Qt::Key_Backspace: return KeyChar(g, QChar(8));
    case Qt::Key_Tab:
    // Not handled here, so Qt moves the focus, and the FocusOut that follows commits the cell.
    case Qt::Key_Backtab: return false;
    default: break;
  }
  if (key == kKeyOther) {
    const QString text = k->text();
    if (text.size() == 1 && text.at(0).isPrint()) return KeyChar(g, text.at(0));
    return false;
  }
  int code = 0;
  bool eat = false;
  const int before = edit_->Edit[g].Row;
  // edit_ works out the new row and does any commit on the way. It reports an error through code
  // and through eat whether the key is used up.
  const int to = edit_->KeyDown(g, key, &code, &eat, [this] {
    return ShowMsgBox(MsgText(kMsgAskAll), kMbOkCancel | kMbIconQuestion) == kIdOk;
  });
  RefreshAll();
  if (code != 0) {
    PrgErrBox(code, Axis(), noPrg_);
    grids_[size_t(g)]->setFocus();
  }
  // edit_ has already changed the row, so the grid's cursor is brought after it under syncing_,
  // which avoids another MoveTo.
  if (to != before) {
    syncing_ = true;
    grids_[size_t(g)]->setCurrentCell(to, 1);
    syncing_ = false;
    if (g == kGrdSetTime) Highlight(g, true);
    ShowRange(g, to);
  }
  if (g == kGrdSetTime && code == 0 && edit_->DspMode == 1) lblChngMsg_->setVisible(edit_->IsAdcIndiv());
  // True keeps the key from the table. Delete is used up in any case, other keys when edit_ says
  // so.
  return eat || key == kKeyDelete;
}

bool TProgramSrvPrssForm::eventFilter(QObject* o, QEvent* e) {
  const int g = GridOf(o);
  if (g >= 0) {
    QTableWidget* v = grids_[size_t(g)];
    switch (e->type()) {
      case QEvent::Wheel: return true;  // a wheel never scrolls a grid
      case QEvent::KeyPress:
        if (o == v) return KeyDown(g, static_cast<QKeyEvent*>(e));
        break;
      case QEvent::FocusIn:
        if (o == v) {
          Highlight(g, true);
          // Shows the range and notes the text as it is now, so that leaving without a change
          // commits nothing.
          ShowRange(g, edit_->Edit[g].Row);
          edit_->Edit[g].TextOld = edit_->Text[g][edit_->Edit[g].Row];
        }
        break;
      case QEvent::FocusOut:
        if (o == v) {
          Highlight(g, false);
          panels_[2]->clear();
          panels_[3]->clear();
          // An untouched cell is not committed again. FlgEdit is tested too, since typing the old
          // value anew gives an equal text but leaves the typing state open.
          if (edit_->Text[g][edit_->Edit[g].Row] != edit_->Edit[g].TextOld || edit_->Edit[g].FlgEdit) Commit(g);
        }
        break;
      case QEvent::MouseButtonPress:
        // The cell being typed into commits before the click.
        for (int h = 0; h < kQntPrgGrid; ++h)
          if (edit_->Edit[h].FlgEdit) Commit(h);
        // The event goes on to the grid afterwards, so the click then moves the cursor as usual.
        break;
      default: break;
    }
    return QWidget::eventFilter(o, e);
  }
  if (o == cmbMode_) {
    if (e->type() == QEvent::FocusIn) {
      // The item at entry is what a later choice is compared with. With no item the program is
      // blank, and ChooseModeItem then fills it anew.
      idxModeEnter_ = cmbMode_->currentIndex();
      prgBlank_ = idxModeEnter_ < 0;
    } else if (e->type() == QEvent::FocusOut) {
      prgBlank_ = false;
    }
  }
  if ((o == rbJdg_[0] || o == rbJdg_[1]) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
    Highlight(-1, e->type() == QEvent::FocusIn);
  for (int s = 0; s < 4; ++s) {
    if (o != chk_[size_t(s)]) continue;
    // The same shift as in EnableCtrlMode: box 2 is diagram stage 4.
    const int idx = s < 2 ? s + 1 : s + 2;
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
      // A stage that is switched off stays silver even with the focus on its box. Otherwise it
      // turns red on entry and black on leaving.
      const bool lit = chk_[size_t(s)]->isEnabled() && chk_[size_t(s)]->isChecked();
      const QColor c = !lit ? CStgCtlSrvPrss::kSilver : e->type() == QEvent::FocusIn ? CStgCtlSrvPrss::kRed : QColor(Qt::black);
      stg_->DrawLbl(idx, c);
      stg_->DrawShape(idx, c);
    }
  }
  return QWidget::eventFilter(o, e);
}

bool TProgramSrvPrssForm::PrepareContextMenu(int g, int row) {
  // The present position can be taken just into a position row of an online editor. Which rows
  // hold positions depends on the mode and the kind of judgement.
  if (!online_ || g < 0 || row < 0 || !IsPrgPosRow(g, row, std::max(edit_->ModePrss, 0), edit_->JdgDist) ||
      !edit_->GridEnabled(g))
    return false;
  // Kept for MenuPosPresentClick, which runs after the menu has closed and has no position of its
  // own.
  gridPopup_ = g;
  rowPopup_ = row;
  grids_[size_t(g)]->setFocus();
  MoveTo(g, row);
  return true;
}

void TProgramSrvPrssForm::MenuPosPresentClick() {
  if (!online_ || Axis() < 0) return;
  const int32_t pos = MakeStorePrssAxis(Axis())->Long(mi::PNOW);
  const int g = gridPopup_;
  edit_->Text[g][rowPopup_] = PrssNumText(pos, 3);
  // The value goes through Commit like a typed one, so it is checked and marked in the same way.
  edit_->Edit[g].Row = rowPopup_;
  Commit(g);
}

// ---- Transfers ------------------------------------------------------------------------

void TProgramSrvPrssForm::StartOnline() {
  // A file editor has nothing to read from a controller. With driven_ set no timer starts, and the
  // ticks have to come through StepTimerTick and CommWatchTick.
  if (!online_) return;
  if (xfer_->StartRead(noPrg_)) ArmStepTimer(true);
  if (!driven_) timerComm_->start();
}

bool TProgramSrvPrssForm::StepTimerTick() {
  const bool on = xfer_->Tick();
  ArmStepTimer(on);
  return on;
}

bool TProgramSrvPrssForm::CommWatchTick() { return xfer_->CommWatchTick(); }

void TProgramSrvPrssForm::ArmStepTimer(bool on) {
  // Stopping works even with driven_ set, while starting is left to the outside caller then.
  if (!on) {
    timer_->stop();
    return;
  }
  if (!driven_) timer_->start();
}

bool TProgramSrvPrssForm::RefreshEnabled() const { return tbRefresh_->isEnabled(); }
bool TProgramSrvPrssForm::SaveCtlEnabled() const { return tbSaveCtl_->isEnabled(); }

void TProgramSrvPrssForm::tbRefreshClick() {
  // A running or disabled transfer and an axis without connection refuse the read quietly. The
  // read would replace the changes, so the box asks first, with No as its default.
  if (!online_ || !IsAxisCnct(Axis()) || !xfer_->Idle() || xfer_->XferDisabled()) return;
  if (edit_->FlgChg &&
      ShowMsgBox(MsgText(kMsgLost), kMbYesNo | kMbDefButton2 | kMbIconWarning) != kIdYes)
    return;
  if (xfer_->StartRead(noPrg_)) ArmStepTimer(true);
}

void TProgramSrvPrssForm::tbSaveCtlClick() {
  // An online editor without changes has nothing to send, while a file editor may write an
  // unchanged program to an axis. Each refusal in this method clears closeReq_, otherwise a close
  // asked for now would take effect after some later write.
  if (AnyTyping() || !xfer_->Idle() || xfer_->XferDisabled() || (online_ && !edit_->FlgChg)) {
    closeReq_ = false;
    return;
  }
  const unsigned stopFlags = kMbOk | kMbIconWarning;
  // Motion is looked for on the axes as a whole first, then the running bit of this editor's own
  // axis is tested. A write waits until both are over.
  if (const int moving = FindAxisPcMotion(); moving >= 0) {
    ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, moving, -1, stopFlags);
    closeReq_ = false;
    return;
  }
  uint16_t ppst = 0;
  if (online_ && GetMapItemVal(Axis(), mi::PPST.Area, mi::PPST.Item, 0, &ppst) == 0 && (ppst & kPpstRunning)) {
    ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, Axis(), -1, stopFlags);
    closeReq_ = false;
    return;
  }
  int axis = online_ ? Axis() : -1;
  int prg = noPrg_;
  if (!online_) {
    // The lowest bit set in the mask wins: with bits 2 and 3 set the program goes to axis 2. An
    // empty mask leaves -1 and ends the write.
    const int32_t mask = PrssTblEnv() ? PrssTblEnv()->SelectXferAxes(this) : 0;
    for (int a = 0; a < kQntAxis && axis < 0; ++a)
      if (mask & (int32_t(1) << a)) axis = a;
    if (axis < 0 || !IsSrvPrssAxis(axis)) {
      closeReq_ = false;
      return;
    }
    // The dialog takes its range from the chosen axis and not from the file, so the program number
    // has to exist there.
    int32_t value = 0;
    TSlctNoPrgrmForm dlg(this, PrssPrgCount(axis), &value, true);
    if (RunPrssDlg(dlg) != QDialog::Accepted || value < 0) {
      closeReq_ = false;
      return;
    }
    prg = value;
  }
  if (!IsAxisCnct(axis)) {
    ShowMsgBox(MsgTextAbs(kMsgCnct), kMbOk | kMbIconStop);
    closeReq_ = false;
    return;
  }
  // A refused switch to teach mode ends the write with an error box. The question comes after the
  // connection test, as the mode belongs to the connected axis.
  if (!IsModeTeach(axis) && AskSwitchToTeachMode(axis) == -1) {
    DspMsgErr(kErrNotTeach, axis, -1);
    closeReq_ = false;
    return;
  }
  if (fileCut_ && ShowMsgBox(DataFileCutAskText(), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) {
    closeReq_ = false;
    return;
  }
  // A file editor has the axis's information read first, through the third argument. On success
  // closeReq_ stays as it is, so a waiting close can follow the write.
  if (!xfer_->StartWrite(axis, prg, !online_)) {
    closeReq_ = false;
    return;
  }
  ArmStepTimer(true);
}

void TProgramSrvPrssForm::tbSaveFileClick() { SaveToFile(); }

bool TProgramSrvPrssForm::SaveToFile() {
  if (AnyTyping() || !xfer_->Idle()) return false;
  int bg = 0, br = 0;
  // The first conversion is a check, made before a file is asked for. The record is put back
  // afterwards, so cancelling a dialog leaves edit_->Prg unchanged. The real conversion follows
  // once the target is known.
  SPrssPrg probe = edit_->Prg;
  if (edit_->CellsToPrgRec(&bg, &br) != 0) {
    ShowCell(bg, br);
    PrgErrBox(kErrInputData, -1, noPrg_);
    return false;
  }
  edit_->Prg = probe;
  IPrssTblEnv* env = PrssTblEnv();
  QString path;
  const QString name = online_ ? AxisFileStem(Axis()) : QFileInfo(nameFile_).completeBaseName();
  if (!env || env->SaveDialog(name, &path) != 0) return false;
  std::vector<uint16_t> words(kQntPrgFileWord);
  int32_t count = 0;
  int target = noPrg_;
  // The other programs of the file have to come from somewhere: from the chosen file if it exists,
  // else from the file being edited, else, online, from the axis.
  const QString from = QFileInfo::exists(path) ? path : (online_ ? QString() : nameFile_);
  if (!from.isEmpty()) {
    if (ReadPrgFileWords(from, words.data(), &count) != 0) return false;
    // Proposes the editor's own number, limited to the file: program 40 in a file of 32 programs
    // proposes 31.
    int32_t value = std::min(noPrg_, count - 1);
    TSlctNoPrgrmForm dlg(this, count, &value, true);
    if (RunPrssDlg(dlg) != QDialog::Accepted || value < 0) return false;
    target = value;
  } else {
    // For a connected axis the backup has to succeed before the words are taken. Without a
    // connection the data already held for the axis is used.
    if (IsAxisCnct(Axis()) && (!BackupReader() || !BackupReader()(this, Axis()))) return false;
    count = AxisPrgFileWords(Axis(), words.data());
    count = std::max<int32_t>(count, cntPrg_);
  }
  // Fills edit_->Prg from the cells, which SavePrgFileWords then puts in at target.
  if (edit_->CellsToPrgRec() != 0) return false;
  const int axis = Axis();
  const uint32_t id = axis >= 0 ? GetCntlrId(axis) : 0;
  if (const int rc = SavePrgFileWords(path, words.data(), count, edit_->Prg, target, axis, id); rc != 0) {
    // A negative result ends the save without a box, a positive one is shown as an error code.
    if (rc > 0) DspMsgErr(rc, -1, -1);
    return false;
  }
  if (!online_) {
    nameFile_ = path;
    Caption();
  }
  env->FileSaved(path);
  // An online editor keeps its marks, because its changes are in the file but still not on the
  // controller.
  if (!online_) ClearChgMark();
  return true;
}

void TProgramSrvPrssForm::tbPrintClick() {
  IPrssTblEnv* env = PrssTblEnv();
  if (!env || AnyTyping() || !xfer_->Idle()) return;
  if (edit_->ModePrss < 0) {
    ShowMsgBox(MsgTextAbs(kMsgNoPrint), kMbOk | kMbIconStop);
    return;
  }
  if (!env->PrintSettings(this)) return;
  if (edit_->CellsToPrgRec() != 0) return;
  // The print call takes a full table of programs. The rest are set to undefined, and the range
  // given covers this program alone.
  std::vector<SPrssPrg> recs(kQntPrssPrgMax);
  for (SPrssPrg& r : recs) r.ModePrss = -1;
  recs[size_t(noPrg_)] = edit_->Prg;
  env->PrintPrograms(Axis(), noPrg_, noPrg_, recs.data(), nameFile_);
}

int TProgramSrvPrssForm::ReadFilePrg(const QString& path, int prg) {
  SPrssPrg rec{};
  int32_t count = 0;
  bool cut = false;
  // A failed read returns before the editor is touched, so the program shown before stays
  // complete.
  if (const int rc = ReadPrgOfFile(path, prg, &rec, &count, &cut); rc != 0) return rc;
  fileCut_ = cut;
  lblFileCut_->setVisible(cut);
  cntPrg_ = count;
  noPrg_ = prg;
  nameFile_ = path;
  edit_->Prg = rec;
  edit_->PrgRecToCells();
  for (SEdit& e : edit_->Edit) e.Row = 0;
  // Comes after cntPrg_ is set, as the link box gets one item for each program, and before
  // PrgRead, which selects among these items.
  InitCtrlText();
  PrgRead();
  return 0;
}

void TProgramSrvPrssForm::spbDspLinkPrgClick() {
  SPrgLinkDat links[kQntPrssPrgMax];
  const int axis = Axis();
  int32_t count = cntPrg_;
  if (online_) {
    for (int p = 0; p < cntPrg_; ++p) {
      // Both words start at 0, which PrgLinkOfWords takes as an invalid program without a link.
      int32_t pmcp = 0, prtm = 0;
      GetMapItemLong(axis, mi::PMCP.Area, mi::PMCP.Item, p, &pmcp);
      GetMapItemLong(axis, mi::PRTM.Area, mi::PRTM.Item, p, &prtm);
      links[p] = PrgLinkOfWords(uint32_t(pmcp), uint32_t(prtm));
    }
  } else if (ReadPrgLinksOfFile(nameFile_, links, &count) != 0) {
    return;
  }
  // An axis has one link window shared by its editors, found through OfAxis. A file editor keeps
  // its own in linkForm_. An open window is refreshed instead of opened twice.
  TDspPrgLinkForm* form = axis >= 0 ? TDspPrgLinkForm::OfAxis(axis) : linkForm_.data();
  if (form) {
    form->SetPrgLinkDat(links);
    form->UpdatePrgLink(noPrg_, nameFile_);
  } else {
    // An axis's window belongs to the top window, so it outlives this editor while others of the
    // axis are open. A file's window belongs to its editor.
    form = new TDspPrgLinkForm(axis >= 0 ? window() : this, links, axis, noPrg_, nameFile_, count);
    if (axis < 0) linkForm_ = form;
  }
  form->ShowIn(this);
}

TDspPrgLinkForm* TProgramSrvPrssForm::LinkForm() const {
  return Axis() >= 0 ? TDspPrgLinkForm::OfAxis(Axis()) : linkForm_.data();
}

// IPrgXferUi.

void TProgramSrvPrssForm::StartProgress(const QString& caption, int max) { progress_.Start(caption, max); }
void TProgramSrvPrssForm::SetProgress(int pos) { progress_.Set(pos); }
void TProgramSrvPrssForm::EndProgress() { progress_.End(); }

void TProgramSrvPrssForm::DisableXfer() {
  tbRefresh_->setEnabled(false);
  tbSaveCtl_->setEnabled(false);
}

void TProgramSrvPrssForm::PrgRead() {
  // ShowPrg fills the widgets first, then the cursors go to row 0 and TextOld takes the new texts.
  // Old texts left there would make the next FocusOut commit a cell nobody changed.
  ShowPrg();
  for (int g = 0; g < kQntPrgGrid; ++g) {
    edit_->Edit[g].Row = 0;
    edit_->Edit[g].TextOld = edit_->Text[g][0];
    syncing_ = true;
    grids_[size_t(g)]->setCurrentCell(0, 1);
    syncing_ = false;
  }
  // A grid that is switched off cannot take the focus, so an undefined or invalid program leaves
  // it where it is.
  if (grids_[0]->isEnabled()) {
    grids_[0]->setFocus();
    ShowRange(0, 0);
  } else if (edit_->ModePrss >= 0) {
    prgBlank_ = false;
  }
  ClearChgMark();
  ApplyDspMode();
}

void TProgramSrvPrssForm::ShowCell(int g, int row) {
  // MoveTo comes before the focus, so the FocusIn handler shows the range of the refused cell and
  // not of the row left behind.
  MoveTo(g, row);
  grids_[size_t(g)]->setFocus();
}

void TProgramSrvPrssForm::PrgErrBox(int code, int axis, int prg) { DspMsgErrPrg(code, axis, prg); }
void TProgramSrvPrssForm::ErrBox(int code, int axis) { DspMsgErr(code, axis, -1); }
void TProgramSrvPrssForm::BusyBox() { ShowMsgBox(MsgText(kMsgBusy), kMbIconWarning); }

void TProgramSrvPrssForm::Written() {
  ClearChgMark();
  if (online_) Caption();
  if (!online_) InitCtrlText(), ShowPrg();  // the axis's modes and programs from now on
  // With driven_ set the close follows here directly. Otherwise it waits until the progress box
  // has closed, in the handler set by the constructor.
  if (closeReq_ && driven_) {
    closeReq_ = false;
    CloseFrameOf(this);
  }
}

// A write the checks refused: a close waiting for it is given up, so a
// later write does not close the window unasked.
void TProgramSrvPrssForm::WriteRefused() { closeReq_ = false; }

// ---- Closing --------------------------------------------------------------------------

int TProgramSrvPrssForm::CloseIfIdle() {
  // For a close without questions: a transfer, unsent changes or a cell being typed make it return
  // -1 and leave the window open.
  if (!xfer_->Idle() || edit_->FlgChg || AnyTyping()) return -1;
  closeReq_ = false;
  CloseFrameOf(this);
  return 0;
}

// Returns 0 when the window may close and -1 when it has to stay, for now or because the user
// chose so.
int TProgramSrvPrssForm::FormCloseQuery() {
  for (int g = 0; g < kQntPrgGrid; ++g) {
    if (edit_->Edit[g].FlgEdit) {
      // The first close request ends the typing and goes no further, so the user sees the checked
      // value. The next one asks about the changes.
      Commit(g);
      return -1;
    }
  }
  if (!xfer_->Idle()) return -1;
  if (!edit_->FlgChg) return 0;
  const unsigned flags = kMbYesNoCancel | kMbIconWarning;
  if (online_ && IsAxisCnct(Axis())) {
    const int r = ShowMsgBoxAxisPrg(kMsgPrgChanged, kMsgAskSend, Axis(), noPrg_, flags);
    if (r == kIdNo) return 0;
    if (r == kIdYes) {
      // The write runs on in timer steps after this call returns, so the close is refused now and
      // made up for when the write has finished. The request is set first, because tbSaveCtlClick
      // clears it when it cannot start.
      closeReq_ = true;
      tbSaveCtlClick();
    }
    return -1;
  }
  // A connected axis was handled above. Here the changes can just go to a file, and the question
  // names the file or, for an axis without connection, the axis.
  const int r = Axis() < 0 ? ShowMsgBoxTextPrg(kMsgPrgChanged, kMsgAskSave, QFileInfo(nameFile_).fileName(), noPrg_, flags)
                           : ShowMsgBoxAxisPrg(kMsgPrgChanged, kMsgAskSave, Axis(), noPrg_, flags);
  if (r == kIdNo) return 0;
  // Saved: nothing is left to ask and the window goes.
  return r == kIdYes && SaveToFile() ? 0 : -1;
}

void TProgramSrvPrssForm::closeEvent(QCloseEvent* e) {
  if (FormCloseQuery() != 0) {
    e->ignore();
    return;
  }
  // The changes are saved or given up by now. Clearing the flag keeps a second close request from
  // asking again.
  edit_->FlgChg = false;
  e->accept();
}

QString TProgramSrvPrssForm::StatusText(int panel) const {
  // A panel number outside the status line gives an empty text.
  return panel >= 0 && panel < int(panels_.size()) ? panels_[size_t(panel)]->text() : QString();
}

}  // namespace tavi

#include "moc_ProgramSrvPrssForm.cpp"
