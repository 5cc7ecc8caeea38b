/*
 * Shows press programs as a stack of grids, one grid per item group and one column per program,
 * and edits, transfers, saves and prints them. The grids are views on a single CPrssPrgTbl: the
 * models read its cells, the delegate paints them, and edits write into it and refresh the views.
 * Typed keys go through eventFilter, KeyDown and KeyChar straight into the cell, and
 * CommitPrssCell checks the text before the cursor leaves. CPrssPrgXfer does the transfers, ticked
 * by a timer here and reporting back through IPrssXferUi. An online window is bound to one axis;
 * an offline one has axis -1 and asks for an axis when it sends.
 */
#include "press/ui/PrgrmTblSrvPrssForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "alarm/DspMsgErr.h"
#include "common/DecimalKey.h"
#include "common/Layout.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "common/dialogs/InputBoxLmtStrLenForm.h"
#include "common/dialogs/InputGridDlgForm.h"
#include "axis/TeachMode.h"
#include "data/AxisData.h"
#include "data/files/DataFileHdr.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/AxisText.h"
#include "data/files/RecConv.h"
#include "platform/CodePage.h"
#include "press/PrssEditOpen.h"
#include "press/PrssPrgFile.h"

namespace tavi {

namespace {
// A static inside a function is built at its first use, so setting a runner does not depend on the
// order in which source files initialise their globals.
PrssDlgRunner& DlgRunner() {
  static PrssDlgRunner r;
  return r;
}
constexpr int kMsgChanged = 183;     // "変更あり"
constexpr int kMsgBusy = 215;        // "ﾃﾞｰﾀ送受信中です。"
constexpr int kMsgRange = 185;       // "入力範囲：%ls～%ls"
constexpr int kMsgInit = 1414;       // "初期値:%ls"
constexpr int kMsgLost = 188;        // data not transferred will be lost; proceed?
constexpr int kMsgCaption = 1430;    // "ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑ一括編集"
constexpr int kMsgRefresh = 1419;    // "ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑ読出し"
constexpr int kMsgCmnt = 1355;       // "Prgｺﾒﾝﾄ"
constexpr int kMsgMoving = 216;      // "動作中です。"
constexpr int kMsgStopFirst = 217;   // "先に軸移動を停止させて下さい。"
constexpr int kMsgAskSend = 414;     // "ｺﾝﾄﾛｰﾗへ転送しますか?"
constexpr int kMsgAskSave = 415;     // "ﾌｧｲﾙに保存しますか?"
constexpr int kMsgPrgChanged = 1522; // "ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑが変更されています。"
constexpr int kMsgAskSetAll = 2099;  // set all accelerations of program %d to " %ls "?
constexpr int kMsgSetAllRange = 2100;
constexpr int kMsgPasteOver = 2101;  // the target is not an empty program; paste?
constexpr int kMsgSaveFile = 108;    // "名前を付けてﾌｧｲﾙに保存"
constexpr int kMsgSaveCtl = 109;     // "ｺﾝﾄﾛｰﾗへ転送"
constexpr int kMsgPrint = 110;       // "印刷"
constexpr int kMsgMenuCopy = 1524;
constexpr int kMsgMenuPaste = 1525;
constexpr int kMsgMenuSetAll = 1526;
constexpr int kMsgMenuPosNow = 1542;
constexpr int kErrNotTeach = 292;
constexpr uint16_t kPpstRunning = 1u << 1;  // a press program runs

IPrssTblEnv*& EnvPtr() {
  static IPrssTblEnv* env = nullptr;
  return env;
}
}  // namespace

// Stores the bare pointer without taking ownership, so env has to outlive its use. Set it before a
// window is built: the constructor decides by it whether the print button shows.
void SetPrssTblEnv(IPrssTblEnv* env) { EnvPtr() = env; }
IPrssTblEnv* PrssTblEnv() { return EnvPtr(); }

void SetPrssDlgRunner(PrssDlgRunner runner) { DlgRunner() = std::move(runner); }
// Without a runner set the dialog is executed modally.
int RunPrssDlg(QDialog& dlg) { return DlgRunner() ? DlgRunner()(dlg) : dlg.exec(); }

// ---- Model and delegate --------------------------------------------------------------

CPrssGrpModel::CPrssGrpModel(TPrgrmTblSrvPrssForm& form, int group, QObject* parent)
    : QAbstractTableModel(parent), form_(form), group_(group) {}

// PrssGrpRows includes the header row, so the model has one row less: a value of 5 gives rows 0 to
// 3. A valid parent has no children because the table is flat.
int CPrssGrpModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : PrssGrpRows[group_] - 1;
}
int CPrssGrpModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : form_.table_->Count();
}
// Cell rows are counted with the header as row 0, hence the + 1: model row 0 is cell row 1.
int CPrssGrpModel::Item(int row) const { return PrssItemOfCell(group_, row + 1); }

QVariant CPrssGrpModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return form_.table_->Cell[index.column()][Item(index.row())];
}

// Columns are headed by their program number, rows by the label of the item they hold.
QVariant CPrssGrpModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal) return QString::number(section);
  return MsgText(PrssItemTbl[Item(section)].LabelMsg);
}

// Repaints without touching the cursor. The test avoids building indexes into an empty grid.
void CPrssGrpModel::Refresh() {
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
// Needed when the number of programs may have changed. A reset drops the view's current cell,
// which TableRead then sets again.
void CPrssGrpModel::Reset() {
  beginResetModel();
  endResetModel();
}

CPrssCellDelegate::CPrssCellDelegate(TPrgrmTblSrvPrssForm& form, int group, QObject* parent)
    : QStyledItemDelegate(parent), form_(form), group_(group) {}

// Paints the whole cell itself and does not call the base class, so background, text and focus
// frame are all drawn here. Inactive cells take the button colour and changed ones red text.
void CPrssCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const {
  const CPrssPrgTbl& t = *form_.table_;
  const int prg = index.column();
  const int item = PrssItemOfCell(group_, index.row() + 1);
  const QPalette& pal = opt.palette;
  const bool active = t.IsPrssCellActive(prg, item);
  const QColor bg = active ? pal.color(QPalette::Base) : pal.color(QPalette::Button);
  p->fillRect(opt.rect, bg);
  QColor fg = pal.color(QPalette::Text);
  bool draw = true;
  if (t.Mode[prg] == -1 && item != kPiMode)
    draw = false;  // an empty program shows nothing but its mode
  else if (t.Chg[prg][item])
    fg = Qt::red;
  if (draw) {
    const uint8_t kind = PrssItemTbl[item].Kind;
    const Qt::Alignment h = item == kPiCmnt ? Qt::AlignLeft : kind == kPrssKindChoice ? Qt::AlignHCenter : Qt::AlignRight;
    p->setPen(fg);
    p->setFont(opt.font);
    p->drawText(opt.rect.adjusted(2, 2, -2, -2), int(h | Qt::AlignBottom) | Qt::TextSingleLine,
                index.data().toString());
  }
  if (opt.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect f;
    // Copies just the QStyleOption part, since opt is of a different derived type; the fields of
    // the focus option follow by hand.
    f.QStyleOption::operator=(opt);
    f.rect = opt.rect.adjusted(1, 1, -1, -1);
    f.backgroundColor = bg;
    QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, p);
  }
}

// ---- Window -------------------------------------------------------------------------

TPrgrmTblSrvPrssForm::TPrgrmTblSrvPrssForm(QWidget* owner, bool online, int axis)
    : QWidget(owner), axis_(online ? axis : -1), online_(online) {
  setAttribute(Qt::WA_DeleteOnClose, true);
  // The table comes first: the transfer object gets a reference to it, and the models made in
  // Build ask it for their column count.
  table_ = std::make_unique<CPrssPrgTbl>(online_, online_ ? PrssPrgCount(axis_) : kQntPrssPrgMax);
  xfer_ = std::make_unique<CPrssPrgXfer>(*table_, static_cast<IPrssXferUi&>(*this), axis_);
  if (owner) SetFontAllCtrl(this, owner->font());
  Build();
  LayOut();
  timer_ = new QTimer(this);
  // Rearmed through ArmStepTimer as long as StepTimerTick returns true, so ticks do not overlap.
  timer_->setSingleShot(true);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, [this] { ArmStepTimer(StepTimerTick()); });
  timerComm_ = new QTimer(this);
  timerComm_->setSingleShot(true);
  timerComm_->setInterval(1000);
  connect(timerComm_, &QTimer::timeout, this, [this] {
    if (CommWatchTick()) timerComm_->start();
  });
  refreshAct_->setVisible(online_);
  printAct_->setVisible(PrssTblEnv() != nullptr);
  if (online_) {
    // Paired with PrssEditClosed in the destructor; both run for online windows only.
    PrssEditOpened(axis_);
    setWindowTitle(AxisCaptionText(axis_, kMsgCaption));
  } else {
    table_->SetAllLmt();
  }
  // Puts the edit record of each grid on its first item, with program 0's text as the one Escape
  // restores.
  for (int g = 0; g < kQntPrssGrp; ++g) {
    edit_[size_t(g)].item = PrssItemOfCell(g, 1);
    edit_[size_t(g)].startText = table_->Cell[0][edit_[size_t(g)].item];
  }
}

TPrgrmTblSrvPrssForm::~TPrgrmTblSrvPrssForm() {
  // Shut down while the table and the widgets given to the transfer object still exist; the
  // members go after this body and the child widgets later still.
  xfer_->Shutdown();
  if (online_) PrssEditClosed(axis_);
}

void TPrgrmTblSrvPrssForm::Build() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  toolBar_ = new QToolBar(this);
  tbRefresh_ = new QToolButton(toolBar_);
  tbRefresh_->setObjectName(QStringLiteral("tbRefresh"));
  tbRefresh_->setText(MsgText(kMsgRefresh));
  tbRefresh_->setToolTip(MsgText(kMsgRefresh));
  connect(tbRefresh_, &QToolButton::clicked, this, [this] { tbRefreshClick(); });
  const auto button = [this](const char* name, int msg, auto fn) {
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(MsgText(msg));
    b->setToolTip(MsgText(msg));
    connect(b, &QToolButton::clicked, this, fn);
    return b;
  };
  tbSaveFile_ = button("tbSaveFile", kMsgSaveFile, [this] { tbSaveFileClick(); });
  toolBar_->addWidget(tbSaveFile_);
  tbSaveCtl_ = button("tbSaveCtl", kMsgSaveCtl, [this] { tbSaveCtlClick(); });
  saveCtlAct_ = toolBar_->addWidget(tbSaveCtl_);
  // Inside a tool bar a widget is shown or hidden through the action that addWidget returns, so
  // the actions are kept.
  refreshAct_ = toolBar_->addWidget(tbRefresh_);
  tbPrint_ = button("tbPrint", kMsgPrint, [this] { tbPrintClick(); });
  printAct_ = toolBar_->addWidget(tbPrint_);
  lay->addWidget(toolBar_);
  // A file cut short says so above its programs.
  lblFileCut_ = NewNoticeLine(this, DataFileCutText(), "lblFileCut");
  lay->addWidget(lblFileCut_);
  BuildMenu();
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox"));
  scroll_->setWidgetResizable(true);
  auto* box = new QWidget(scroll_);
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(0, 15, 0, 0);
  inner->setSpacing(3);
  for (int g = 0; g < kQntPrssGrp; ++g) {
    auto* label = new QLabel(MsgText(PrssGrpMsg[g]), box);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setContentsMargins(3, g ? 22 : 0, 0, 0);
    labels_[size_t(g)] = label;
    inner->addWidget(label);
    auto* view = new QTableView(box);
    view->setObjectName(QStringLiteral("sgProgGrid%1").arg(g));
    view->setProperty("group", g);
    auto* model = new CPrssGrpModel(*this, g, view);
    models_[size_t(g)] = model;
    view->setModel(model);
    view->setItemDelegate(new CPrssCellDelegate(*this, g, view));
    // Qt's own cell editors stay off because eventFilter handles the typing.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // LayOut makes a grid tall enough for its rows, and vertical scrolling is left to the
    // surrounding scroll area.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // KeyDown handles Tab itself, as it has to commit the cell before moving.
    view->setTabKeyNavigation(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Both objects need the filter: keys and focus changes are handled at the view, the wheel at
    // its viewport.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) { ContextPopup(g, pos); });
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, g](const QModelIndex& cur) { SelectCell(g, cur); });
    connect(view, &QTableView::doubleClicked, this, [this, g](const QModelIndex& idx) { DblClick(g, idx); });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
      // Setting the other bars fires this same signal again. The flag stops that recursion while
      // the grids are brought to one column position.
      if (syncing_) return;
      syncing_ = true;
      for (QTableView* other : grids_) other->horizontalScrollBar()->setValue(v);
      syncing_ = false;
    });
    grids_[size_t(g)] = view;
    inner->addWidget(view);
  }
  inner->addStretch(1);
  scroll_->setWidget(box);
  lay->addWidget(scroll_, 1);
  status_ = new QStatusBar(this);
  status_->setSizeGripEnabled(false);
  for (size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(status_);
    panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    status_->addWidget(panels_[i]);
  }
  lay->addWidget(status_);
}

// Sizes from the width W and height H of "W": rows H + 4, data columns
// wide enough for the widest number, the label column for the widest label.
void TPrgrmTblSrvPrssForm::LayOut() {
  const QFontMetrics fm(font());
  const int W = fm.horizontalAdvance(QLatin1Char('W')), H = fm.height();
  int widest = 0;
  for (int i = 2; i < kQntPrssItem; ++i) {
    const SPrssItemDef& d = PrssItemTbl[i];
    // Characters for digits, decimals, the point and the sign: Digits 3, Decimals 2 and a negative
    // Min give 3 + 2 + 1 + 1 = 7.
    widest = std::max(widest, d.Digits + d.Decimals + (d.Decimals ? 1 : 0) + (d.Min < 0 ? 1 : 0));
  }
  int label = 0;
  for (const SPrssItemDef& d : PrssItemTbl) label = std::max(label, WidthTextHalf(MsgText(d.LabelMsg)));
  for (int g = 0; g < kQntPrssGrp; ++g) {
    QTableView* v = grids_[size_t(g)];
    v->horizontalHeader()->setDefaultSectionSize(W * widest + 4);
    v->horizontalHeader()->setFixedHeight(H + 4);
    v->verticalHeader()->setDefaultSectionSize(H + 4);
    v->verticalHeader()->setFixedWidth(W * (label + 2) + 4);  // and the header's own padding
    const int rows = PrssGrpRows[g];
    // Header and rows with one pixel between them, plus 22. With H 16 and 5 rows this is 20 * 5 +
    // 4 + 22 = 126.
    v->setFixedHeight((H + 4) * rows + rows - 1 + 22);
  }
  panels_[0]->setFixedWidth(0);
  panels_[1]->setFixedWidth(W * WidthTextHalf(MsgText(kMsgChanged)) + 4);
  panels_[2]->setFixedWidth(W * 40 + 4);
  panels_[3]->setFixedWidth(W * 15 + 4);
}

QString TPrgrmTblSrvPrssForm::StatusText(int panel) const { return panels_[size_t(panel)]->text(); }

void TPrgrmTblSrvPrssForm::RefreshAll() {
  for (CPrssGrpModel* m : models_) m->Refresh();
  ShowStatus();
}

void TPrgrmTblSrvPrssForm::ShowStatus() { panels_[1]->setText(table_->AnyChg ? MsgText(kMsgChanged) : QString()); }

// Shows the limits and the initial value of a numeric cell and clears both panels for other cells.
// The bounds are tested before the table is asked, so callers may pass program -1 for an empty
// table.
void TPrgrmTblSrvPrssForm::ShowPrssItemRange(int prg, int item) {
  if (prg < 0 || prg >= table_->Count() || item >= kQntPrssItem || !table_->IsPrssCellActive(prg, item) ||
      PrssItemTbl[item].Kind != kPrssKindNumber) {
    panels_[2]->clear();
    panels_[3]->clear();
    return;
  }
  // The limits are kept per program and item, so two programs can show different ranges for the
  // same item.
  const SPrssItemLmt& l = table_->Lmt[prg][item];
  panels_[2]->setText(FormatMsg(MsgText(kMsgRange), {PrssNumText(l.Min, l.Decimals), PrssNumText(l.Max, l.Decimals)}));
  panels_[3]->setText(FormatMsg(MsgText(kMsgInit), {PrssNumText(table_->Init[prg][item], l.Decimals)}));
}

// The column in the focused grid, or in the first grid when none has the focus; -1 when that grid
// has no current cell.
int TPrgrmTblSrvPrssForm::CurPrg() const {
  for (size_t g = 0; g < grids_.size(); ++g)
    if (grids_[g]->hasFocus()) return grids_[g]->currentIndex().column();
  return grids_[0]->currentIndex().column();
}

// Like CurPrg for the item, except that a missing current row counts as row 0.
int TPrgrmTblSrvPrssForm::CurItem() const {
  for (size_t g = 0; g < grids_.size(); ++g)
    if (grids_[g]->hasFocus()) return models_[g]->Item(std::max(0, grids_[g]->currentIndex().row()));
  return models_[0]->Item(std::max(0, grids_[0]->currentIndex().row()));
}

// ---- Transfers ----------------------------------------------------------------------

void TPrgrmTblSrvPrssForm::ArmStepTimer(bool on) {
  if (on && !driven_) timer_->start();
}

void TPrgrmTblSrvPrssForm::ShowProgram(int prg) {
  if (prg >= 0 && prg < table_->Count()) ShowCell(prg, kPiMode);
}

// Starts the first read and the one-second watch on the connection. An offline window does
// neither.
void TPrgrmTblSrvPrssForm::StartOnline() {
  if (!online_) return;
  ArmStepTimer(xfer_->StartRead());
  if (!driven_) timerComm_->start();
}

void TPrgrmTblSrvPrssForm::tbRefreshClick() {
  if (!xfer_->Idle() || !IsAxisCnct(axis_)) return;
  // A refresh replaces the table, so pending changes need a Yes; the second button is the default,
  // so a plain Enter declines.
  if (table_->AnyChg &&
      ShowMsgBox(MsgText(kMsgLost), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  ArmStepTimer(xfer_->StartRead());
}

bool TPrgrmTblSrvPrssForm::StepTimerTick() {
  const bool on = xfer_->Tick();
  // A close turned into a write: the window goes once the programs are
  // written (a failed write keeps it, with its changes).
  if (!on && closeAfter_ && xfer_->Idle()) {
    closeAfter_ = false;
    if (!table_->AnyChg) CloseFrameOf(this);
  }
  return on;
}
// Once this returns false the timer is not started again and the watch is over. The grids are
// redrawn at that point.
bool TPrgrmTblSrvPrssForm::CommWatchTick() {
  const bool on = xfer_->CommWatchTick();
  if (!on) RefreshAll();
  return on;
}

// Text still being typed is committed first, so that the transfer takes what is on the screen. A
// refused cell stops the write before it starts.
bool TPrgrmTblSrvPrssForm::SaveCtl(int axis) {
  for (int g = 0; g < kQntPrssGrp; ++g)
    if (edit_[size_t(g)].typing && CommitPrssCell(g) != 0) return false;
  if (!xfer_->StartWrite(axis)) return false;
  ArmStepTimer(true);
  return true;
}

int TPrgrmTblSrvPrssForm::ReadFilePrg(const QString& path) {
  bool cut = false;
  // Path, cut mark and views change only after a successful load; on an error the window keeps its
  // old path and its cut notice.
  if (const int rc = LoadPrssTblFile(table_.get(), path, &cut); rc != 0) return rc;
  path_ = path;
  fileCut_ = cut;
  lblFileCut_->setVisible(cut);
  for (CPrssGrpModel* m : models_) m->Reset();
  TableRead();
  return 0;
}

// Returns -1 while a transfer runs, otherwise the result of the save, with 0 for success.
int TPrgrmTblSrvPrssForm::SaveFilePrg(const QString& path, const QDateTime* when) {
  if (!xfer_->Idle()) return -1;
  const uint32_t id = online_ ? GetCntlrId(axis_) : 0;
  const int rc = SavePrssTblFile(*table_, path, axis_, id, when);
  if (rc != 0) return rc;
  path_ = path;
  // For an offline window the file is the home of the data, so the change marks go. Online they
  // stay, because the controller does not have the changes yet.
  if (!online_) {
    setWindowTitle(path);
    table_->ClearPrssCellChg();
    RefreshAll();
  }
  return 0;
}

// Closes without asking, hence only when nothing would be lost: no transfer, no changes and no
// half-typed cell. Otherwise it returns -1 and the window stays.
int TPrgrmTblSrvPrssForm::CloseIfIdle() {
  if (!xfer_->Idle() || table_->AnyChg || AnyTyping()) return -1;
  closeAfter_ = false;
  CloseFrameOf(this);
  return 0;
}

bool TPrgrmTblSrvPrssForm::AnyTyping() const {
  return std::any_of(edit_.begin(), edit_.end(), [](const SEdit& e) { return e.typing; });
}

void TPrgrmTblSrvPrssForm::closeEvent(QCloseEvent* e) {
  if (FormCloseQuery() != 0) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

// 0 lets the window close. A changed table asks whether to transfer (an
// online window whose axis answers) or to save to a file; Yes starts that
// and closes the window once it has succeeded.
int TPrgrmTblSrvPrssForm::FormCloseQuery() {
  for (int g = 0; g < kQntPrssGrp; ++g) {
    // A close during typing just ends the entry: the cell is committed, the cursor moves right and
    // the window stays. The user has to close again.
    if (!edit_[size_t(g)].typing) continue;
    if (CommitPrssCell(g) == 0) MovePrssCell(g, Qt::Key_Right);
    return -1;
  }
  if (!xfer_->Idle()) return -1;
  if (!table_->AnyChg) return 0;
  const unsigned flags = kMbYesNoCancel | kMbIconWarning;
  if (online_ && IsAxisCnct(axis_)) {
    const int r = ShowMsgBoxAxisPnt(kMsgPrgChanged, kMsgAskSend, axis_, -1, flags);
    if (r == kIdNo) return 0;
    if (r == kIdYes) {
      // The write runs over many timer ticks, so this call still returns -1 and StepTimerTick
      // closes the window later. The flag is set before the click because the write starts inside
      // it.
      closeAfter_ = true;
      tbSaveCtlClick();
      // Still idle means that no write was started, and without this reset a later, unrelated
      // write would close the window.
      if (xfer_->Idle()) closeAfter_ = false;  // refused or cancelled
    }
    return -1;
  }
  // Reached offline, and also online when the axis is not connected, where a file is the remaining
  // place for the changes.
  const int r = online_ ? ShowMsgBoxAxisPnt(kMsgPrgChanged, kMsgAskSave, axis_, -1, flags)
                        : ShowMsgBoxTextPrg(kMsgPrgChanged, kMsgAskSave, path_, -1, flags);
  if (r == kIdNo) return 0;
  // Saved: nothing is left to ask and the window goes.
  if (r == kIdYes && SaveToFile()) {
    // An online window keeps its marks in SaveFilePrg, so they are cleared here.
    table_->ClearPrssCellChg();
    return 0;
  }
  return -1;
}

// ---- Tool buttons -------------------------------------------------------------------

// Every program's cells convert to a record; else the refused cell is shown.
bool TPrgrmTblSrvPrssForm::AllCellsReadable() {
  for (int p = 0; p < table_->Count(); ++p) {
    SPrssPrg rec;
    int bad = -1;
    // bad receives the item that did not convert, so that the cursor can be put on it.
    if (table_->CellsToRec(p, &rec, &bad) != 0) {
      ShowCell(p, bad);
      PrgErrBox(kErrInputData, -1, p);
      return false;
    }
  }
  return true;
}

// The cursor cells of a program rewritten by a command start anew.
void TPrgrmTblSrvPrssForm::RestartTexts(int prg) {
  for (SEdit& e : edit_)
    if (e.prg == prg) e.startText = table_->Cell[e.prg][e.item];
  RefreshAll();
}

// Sends the table to a controller. The plain state checks come first, then motion, axis,
// connection and teach mode, and the final confirmation last, so nobody confirms a transfer that
// one of these would stop. An online window needs a change to send; an offline one can send its
// file unchanged.
void TPrgrmTblSrvPrssForm::tbSaveCtlClick() {
  if (AnyTyping() || !xfer_->Idle() || xfer_->XferDisabled() || (online_ && !table_->AnyChg)) return;
  const unsigned stopFlags = kMbOk | kMbIconWarning;
  if (const int moving = FindAxisPcMotion(); moving >= 0) {
    ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, moving, -1, stopFlags);
    return;
  }
  uint16_t ppst = 0;
  if (online_ && GetMapItemVal(axis_, mi::PPST.Area, mi::PPST.Item, 0, &ppst) == 0 && (ppst & kPpstRunning)) {
    ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, axis_, -1, stopFlags);
    return;
  }
  int axis = online_ ? axis_ : -1;
  if (!online_) {
    const int32_t mask = PrssTblEnv() ? PrssTblEnv()->SelectXferAxes(this) : 0;
    // Takes the lowest axis in the mask: 6 has bits 1 and 2 set and gives axis 1. A mask of 0,
    // from a cancelled choice or without an environment, leaves -1 and ends the command.
    for (int a = 0; a < kQntAxis && axis < 0; ++a)
      if (mask & (int32_t(1) << a)) axis = a;
    if (axis < 0) return;
  }
  if (!IsAxisCnct(axis)) return;
  // Asked only when the axis is not in teach mode yet; -1 from the question ends the command with
  // an error message.
  if (!IsModeTeach(axis) && AskSwitchToTeachMode(axis) == -1) {
    DspMsgErr(kErrNotTeach, axis, -1);
    return;
  }
  if (!AllCellsReadable()) return;
  // Programs from a file that was cut short need an extra Yes, and the default button is No.
  if (fileCut_ && ShowMsgBox(DataFileCutAskText(), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  if (ShowMsgBox(MsgText(kMsgAskSend), kMbOkCancel | kMbIconQuestion) != kIdOk) return;
  SaveCtl(axis);
}

void TPrgrmTblSrvPrssForm::tbSaveFileClick() { SaveToFile(); }

// True only once the file is written, which FormCloseQuery relies on to let the window go.
// Half-typed, empty or unreadable cells stop it before the file dialog opens.
bool TPrgrmTblSrvPrssForm::SaveToFile() {
  if (AnyTyping()) return false;
  // An empty cell of a defined program would be saved as 0: show it.
  int prg = -1, item = -1;
  if (FindPrssEmptyCell(*table_, &prg, &item)) {
    ShowCell(prg, item);
    PrgErrBox(kErrInputData, -1, prg);
    return false;
  }
  if (!xfer_->Idle()) return false;
  if (!AllCellsReadable()) return false;
  IPrssTblEnv* env = PrssTblEnv();
  QString path;
  // The suggested name comes from the axis online and from the loaded file, without folder and
  // extension, offline.
  const QString name = online_ ? AxisFileStem(axis_) : QFileInfo(path_).completeBaseName();
  if (!env || env->SaveDialog(name, &path) != 0) return false;
  if (const int rc = SaveFilePrg(path); rc != 0) {
    DspMsgErr(rc, -1, -1);
    return false;
  }
  env->FileSaved(path);
  return true;
}

void TPrgrmTblSrvPrssForm::tbPrintClick() {
  IPrssTblEnv* env = PrssTblEnv();
  if (!env || AnyTyping() || !xfer_->Idle() || table_->Count() <= 0) return;
  int first = 0, last = table_->Count() - 1;
  if (!env->PrintRange(this, &first, &last, table_->Count())) return;
  // The range may be entered backwards: 9 to 3 prints 3 to 9.
  if (first > last) std::swap(first, last);
  if (!env->PrintSettings(this)) return;
  SPrssPrg recs[kQntPrssPrgMax];
  std::memset(recs, 0, sizeof recs);
  for (int p = 0; p < kQntPrssPrgMax; ++p) {
    // The printout shows the cells as edited; a program whose cells do not convert falls back to
    // its stored record. Places past the table's count are marked with mode -1, like an empty
    // program.
    if (p >= table_->Count() || table_->CellsToRec(p, &recs[p]) != 0) recs[p] = table_->Rec[p];
    if (p >= table_->Count()) recs[p].ModePrss = -1;
  }
  env->PrintPrograms(online_ ? axis_ : -1, first, last, recs, path_);
}

// ---- Context menu -------------------------------------------------------------------

void TPrgrmTblSrvPrssForm::BuildMenu() {
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupGridMenu"));
  const auto add = [this](const char* name, int msg, auto fn) {
    QAction* a = popup_->addAction(MsgText(msg));
    // MenuAction finds the entries by these names, so a name changed here has to be changed there
    // too.
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, fn);
  };
  add("MenuPrgCopy", kMsgMenuCopy, [this] { MenuPrgCopyClick(); });
  add("MenuPrgPaste", kMsgMenuPaste, [this] { MenuPrgPasteClick(); });
  popup_->addSeparator();
  add("MenuGetPosNow", kMsgMenuPosNow, [this] { MenuGetPosNowClick(); });
  add("MenuSetAllADC", kMsgMenuSetAll, [this] { MenuSetAllADCClick(); });
}

// Gives null for an unknown name, and PrepareContextMenu uses the result unchecked.
QAction* TPrgrmTblSrvPrssForm::MenuAction(const char* name) const {
  return popup_->findChild<QAction*>(QString::fromLatin1(name));
}

// Remembers the clicked cell, shows the entries that suit it and moves the cursor there. It
// returns false for a place outside the data, and then no menu opens.
bool TPrgrmTblSrvPrssForm::PrepareContextMenu(int group, int row, int prg) {
  if (prg < 0 || prg >= table_->Count() || row < 0 || row >= PrssGrpRows[group] - 1) return false;
  // The menu handlers run later and without arguments; these three fields tell them which cell was
  // meant.
  ctxGroup_ = group;
  ctxPrg_ = prg;
  ctxItem_ = models_[size_t(group)]->Item(row);
  MenuAction("MenuGetPosNow")->setVisible(online_ && IsPrssPosItem(ctxItem_));
  MenuAction("MenuSetAllADC")->setVisible(IsPrssAdcItem(ctxItem_) && table_->IsPrssCellActive(prg, ctxItem_));
  MenuAction("MenuPrgPaste")->setEnabled(clip_.Available());
  QTableView* v = grids_[size_t(group)];
  // Moving the cursor runs SelectCell, which commits text still being typed in this grid.
  v->setCurrentIndex(models_[size_t(group)]->index(row, prg));
  v->setFocus();
  return true;
}

void TPrgrmTblSrvPrssForm::ContextPopup(int g, const QPoint& pos) {
  QTableView* v = grids_[size_t(g)];
  const QModelIndex idx = v->indexAt(pos);
  if (!idx.isValid() || !PrepareContextMenu(g, idx.row(), idx.column())) return;
  popup_->popup(v->viewport()->mapToGlobal(pos));
}

void TPrgrmTblSrvPrssForm::MenuGetPosNowClick() {
  if (!online_ || !IsPrssPosItem(ctxItem_)) return;
  const int32_t pos = MakeStorePrssAxis(axis_)->Long(mi::PNOW);
  // A nonzero code means that the position was not accepted for this cell; it goes to the error
  // box with the program number.
  if (const int code = TakePrssPosNow(*table_, ctxPrg_, ctxItem_, pos); code != 0) {
    RefreshAll();
    PrgErrBox(code, axis_, ctxPrg_);
    return;
  }
  SEdit& e = edit_[size_t(ctxGroup_)];
  // If the cursor is on this cell, the new text becomes its start text; otherwise Escape in a
  // later entry would bring back the old position.
  if (e.prg == ctxPrg_ && e.item == ctxItem_) e.startText = table_->Cell[ctxPrg_][ctxItem_];
  RefreshAll();
}

void TPrgrmTblSrvPrssForm::MenuSetAllADCClick() {
  QString text;
  // The clicked cell supplies the value for the whole program. The check hands back the text that
  // the question shows and that is then set.
  if (!ChkPrssSetAllAdc(*table_, ctxPrg_, table_->Cell[ctxPrg_][ctxItem_], &text)) {
    ShowMsgBox(MsgTextAbs(kMsgSetAllRange), kMbOk | kMbIconStop);
    return;
  }
  if (ShowMsgBox(FormatMsg(MsgTextAbs(kMsgAskSetAll), {ctxPrg_, text}), kMbYesNo | kMbIconQuestion) != kIdYes) return;
  SetPrssSetAllAdc(*table_, ctxPrg_, text);
  RestartTexts(ctxPrg_);
}

void TPrgrmTblSrvPrssForm::MenuPrgCopyClick() { clip_.Copy(*table_, ctxPrg_); }

void TPrgrmTblSrvPrssForm::MenuPrgPasteClick() {
  if (!clip_.Available()) return;
  // An empty program, mode -1, is filled without a question; a defined one needs a Yes.
  if (table_->Mode[ctxPrg_] != -1 && ShowMsgBox(MsgTextAbs(kMsgPasteOver), kMbYesNo | kMbIconQuestion) != kIdYes) return;
  clip_.Paste(*table_, ctxPrg_);
  RestartTexts(ctxPrg_);
}

// IPrssXferUi.

void TPrgrmTblSrvPrssForm::StartProgress(const QString& caption, int max) { progress_.Start(caption, max); }
void TPrgrmTblSrvPrssForm::SetProgress(int pos) { progress_.Set(pos); }
void TPrgrmTblSrvPrssForm::EndProgress() { progress_.End(); }

void TPrgrmTblSrvPrssForm::DisableXfer() {
  tbRefresh_->setEnabled(false);
  tbSaveCtl_->setEnabled(false);
}

// Called when the table has new contents. It resets the models and puts each grid back on program
// 0 and its first item, dropping unfinished typing.
void TPrgrmTblSrvPrssForm::TableRead() {
  for (CPrssGrpModel* m : models_) m->Reset();
  for (int g = 0; g < kQntPrssGrp; ++g) {
    QTableView* v = grids_[size_t(g)];
    SEdit& e = edit_[size_t(g)];
    e = SEdit{};
    e.item = models_[size_t(g)]->Item(0);
    if (table_->Count() > 0) {
      // Blocks currentChanged, so SelectCell does not run in the middle of the reset; its fields
      // are set by hand here.
      QSignalBlocker block(v->selectionModel());
      v->setCurrentIndex(models_[size_t(g)]->index(0, 0));
      e.startText = table_->Cell[0][e.item];
    }
  }
  ShowPrssItemRange(table_->Count() > 0 ? 0 : -1, edit_[0].item);
  RefreshAll();
}

// Finds grid and row from the item's definition, whose Row counts the header, so model row is Row
// - 1. It then brings that grid into view with the focus on it.
void TPrgrmTblSrvPrssForm::ShowCell(int prg, int item) {
  const SPrssItemDef& d = PrssItemTbl[item];
  QTableView* v = grids_[size_t(d.Group)];
  v->setCurrentIndex(models_[size_t(d.Group)]->index(d.Row - 1, prg));
  v->setFocus();
  scroll_->ensureWidgetVisible(v);
}

void TPrgrmTblSrvPrssForm::PrgErrBox(int code, int axis, int prg) { DspMsgErrPrg(code, axis, prg); }
void TPrgrmTblSrvPrssForm::ErrBox(int code, int axis) { DspMsgErr(code, axis, -1); }
void TPrgrmTblSrvPrssForm::BusyBox() { ShowMsgBox(MsgText(kMsgBusy), kMbIconWarning); }
void TPrgrmTblSrvPrssForm::ChangesCleared() { RefreshAll(); }

// ---- Editing ------------------------------------------------------------------------

int TPrgrmTblSrvPrssForm::GroupOf(QObject* o) const {
  // The viewport counts as its grid; -1 marks an object that is neither.
  for (size_t g = 0; g < grids_.size(); ++g)
    if (o == grids_[g] || o == grids_[g]->viewport()) return int(g);
  return -1;
}

bool TPrgrmTblSrvPrssForm::eventFilter(QObject* o, QEvent* e) {
  const int g = GroupOf(o);
  if (g < 0) return QWidget::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::KeyPress:
      if (o == grids_[size_t(g)]) return KeyDown(g, static_cast<QKeyEvent*>(e));
      break;
    case QEvent::Wheel:
      if (o == grids_[size_t(g)]->viewport()) {
        QScrollBar* sb = scroll_->verticalScrollBar();
        // The wheel moves the whole form instead of the grid, by 16 per event: a negative delta
        // scrolls down, others up.
        sb->setValue(sb->value() + (static_cast<QWheelEvent*>(e)->angleDelta().y() < 0 ? 16 : -16));
        return true;
      }
      break;
    case QEvent::FocusOut:
      // Leaving a grid ends its entry, so that no half-typed text stays behind.
      if (o == grids_[size_t(g)] && edit_[size_t(g)].typing) CommitPrssCell(g);
      break;
    case QEvent::FocusIn:
      if (o == grids_[size_t(g)]) {
        // Scrolls so that the group's heading is visible too and not just its cells.
        scroll_->ensureWidgetVisible(labels_[size_t(g)], 0, 3);
        ShowPrssItemRange(edit_[size_t(g)].prg, edit_[size_t(g)].item);
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(o, e);
}

// Turns keys into editing and movement. Moving keys commit first and move only if the text was
// accepted, so a refused value keeps the cursor on its cell. True means that the key is used up;
// false leaves it to the grid.
bool TPrgrmTblSrvPrssForm::KeyDown(int g, QKeyEvent* k) {
  SEdit& e = edit_[size_t(g)];
  const int key = k->key();
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (CommitPrssCell(g) == 0) MovePrssCell(g, key == Qt::Key_Tab ? Qt::Key_Right : Qt::Key_Left);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (CommitPrssCell(g) == 0) MovePrssCell(g, Qt::Key_Down);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (CommitPrssCell(g) == 0) MovePrssCell(g, key);
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      // While typing these keys are swallowed, since the grid would move the cursor; otherwise the
      // grid handles them.
      return e.typing;
    case Qt::Key_Escape:
      if (e.typing) {
        // Typing changes the table's cell directly, so undoing it means writing the start text
        // back.
        table_->Cell[e.prg][e.item] = e.startText;
        e.typing = false;
        models_[size_t(g)]->Refresh();
      }
      return true;
    case Qt::Key_Backspace:
      // Backspace is passed on as character 8 and goes through the same filter as the digits.
      return KeyChar(g, QChar(8));
    default: break;
  }
  const QString text = k->text();
  if (text.size() == 1 && text.at(0).isPrint()) return KeyChar(g, text.at(0));
  return false;
}

// Applies one character to the current cell. It returns true for refused characters and cells as
// well, so that the grid does not use them for its own keyboard search.
bool TPrgrmTblSrvPrssForm::KeyChar(int g, QChar c) {
  SEdit& e = edit_[size_t(g)];
  const QModelIndex cur = grids_[size_t(g)]->currentIndex();
  if (!cur.isValid()) return true;
  const int prg = cur.column(), item = models_[size_t(g)]->Item(cur.row());
  if (PrssItemTbl[item].Kind != kPrssKindNumber || !table_->IsPrssCellActive(prg, item)) return true;
  if (c == u'"') return true;
  const QChar sep = DecimalPointKey();
  // The cell text uses a point whatever the decimal key of the system is.
  if (c == sep) c = u'.';
  QString& cell = table_->Cell[prg][item];
  const SPrssItemLmt& l = table_->Lmt[prg][item];
  SInptLmt lim;
  lim.max = l.Max;
  lim.min = l.Min;
  lim.digits = l.Digits;
  lim.decimals = l.Decimals;
  // The first key replaces the old value, so the filter is given an empty text then. On a cell
  // showing 12.5, an accepted 3 leaves 3, and an accepted 4 after it makes 34.
  if (FilterKeyNumInpt(e.typing ? cell : QString(), c, lim) != 0) return true;
  if (!e.typing) {
    cell.clear();
    e.typing = true;
  }
  if (c.unicode() == 8)
    cell.chop(1);
  else
    cell += c;
  models_[size_t(g)]->Refresh();
  return true;
}

// Checks the cell the edit record points at and returns 0 when the cursor may move on, -1 when the
// value was refused. It also runs when nothing was typed.
int TPrgrmTblSrvPrssForm::CommitPrssCell(int g) {
  SEdit& e = edit_[size_t(g)];
  // Cleared before the check: the error box can take the focus from the grid, and the focus-out
  // handler would otherwise commit the same cell a second time.
  e.typing = false;
  if (e.prg < 0 || e.prg >= table_->Count()) return 0;
  const int code = table_->CommitPrssCell(e.prg, e.item, e.startText);
  if (code != 0) {
    models_[size_t(g)]->Refresh();
    PrgErrBox(code, axis_, e.prg);
    // Brings the user back to the grid after the message, with the cell still current.
    grids_[size_t(g)]->setFocus();
    return -1;
  }
  // The accepted text is read back from the table and becomes what Escape restores from now on.
  e.startText = table_->Cell[e.prg][e.item];
  RefreshAll();
  return 0;
}

// Left and right stop at the first and last program. Up and down run on into the neighbouring
// group and stop at the outer ends of the first and last one.
void TPrgrmTblSrvPrssForm::MovePrssCell(int g, int key) {
  QTableView* v = grids_[size_t(g)];
  const QModelIndex cur = v->currentIndex();
  int row = cur.row(), col = cur.column(), to = g;
  const int rows = PrssGrpRows[g] - 1;
  switch (key) {
    case Qt::Key_Left: col = std::max(col - 1, 0); break;
    case Qt::Key_Right: col = std::min(col + 1, table_->Count() - 1); break;
    case Qt::Key_Up:
      if (row > 0) {
        --row;
      } else if (g > 0) {
        to = g - 1;
        // The last data row of the group above: a PrssGrpRows of 5 has rows 0 to 3, and 5 - 2 = 3.
        row = PrssGrpRows[to] - 2;
      }
      break;
    case Qt::Key_Down:
      if (row < rows - 1) {
        ++row;
      } else if (g < kQntPrssGrp - 1) {
        to = g + 1;
        row = 0;
      }
      break;
    default: return;
  }
  QTableView* dst = grids_[size_t(to)];
  // The cell is set before the focus, because the focus-in handler shows the range of the cell
  // that SelectCell has just recorded.
  dst->setCurrentIndex(models_[size_t(to)]->index(row, col));
  if (to != g) {
    dst->setFocus();
    scroll_->ensureWidgetVisible(dst);
  }
}

void TPrgrmTblSrvPrssForm::SelectCell(int g, const QModelIndex& cur) {
  SEdit& e = edit_[size_t(g)];
  // The edit record still points at the old cell here, so the commit has to come before prg and
  // item change.
  if (e.typing) CommitPrssCell(g);
  if (!cur.isValid()) return;
  e.prg = cur.column();
  e.item = models_[size_t(g)]->Item(cur.row());
  e.startText = table_->Cell[e.prg][e.item];
  ShowPrssItemRange(e.prg, e.item);
}

// Opens the dialog that suits the item, or flips a switch item at once; numeric cells are left to
// the keyboard. Unless a dialog was cancelled or nothing changed, the cursor text, grids and range
// panels follow.
void TPrgrmTblSrvPrssForm::DblClick(int g, const QModelIndex& idx) {
  if (!idx.isValid()) return;
  const int prg = idx.column(), item = models_[size_t(g)]->Item(idx.row());
  if (!table_->IsPrssCellActive(prg, item)) return;
  CPrssPrgTbl& t = *table_;
  bool changed = false;
  switch (item) {
    case kPiCmnt: {
      const char* p = reinterpret_cast<const char*>(t.Rec[prg].Cmnt);
      TInputBoxLmtStrLenForm dlg(this, 64, QByteArray(p, qsizetype(strnlen(p, 64))), MsgText(kMsgCmnt), font());
      if (RunPrssDlg(dlg) == QDialog::Accepted) changed = t.SetComment(prg, dlg.Text());
      break;
    }
    case kPiMode:
    case kPiLink:
    case kPiGain: {
      // The link is shifted by one for the list: no link, -1, is choice 0 and program 4 is choice
      // 5. ChooseLink gets the value shifted back.
      int32_t choice = item == kPiMode ? t.Mode[prg] : item == kPiLink ? t.Link[prg] + 1 : t.Gain[prg];
      TInputGridDlgForm dlg(this, t.Count(), &choice, item, prg);
      if (RunPrssDlg(dlg) != QDialog::Accepted) return;
      changed = item == kPiMode ? t.ChooseMode(prg, choice)
                : item == kPiLink ? t.ChooseLink(prg, choice - 1)
                                  : t.ChooseGain(prg, choice);
      break;
    }
    case kPiNoRtrn:
    case kPiJdgKind:
    case kPiAprchOn:
    case kPiExplOn:
    case kPiDprsOn:
    case kPiRtrnOn: {
      // On an error checked names the item that was refused, and the cursor goes there after the
      // message.
      int checked = -1;
      const int code = t.Toggle(prg, item, &checked);
      changed = true;
      if (code != 0) {
        RefreshAll();
        PrgErrBox(code, -1, prg);
        ShowCell(prg, checked);
        return;
      }
      break;
    }
    default: return;
  }
  if (!changed) return;
  // The cell was rewritten without typing, so its start text is renewed here.
  edit_[size_t(g)].startText = t.Cell[prg][item];
  RefreshAll();
  ShowPrssItemRange(prg, item);
}

}  // namespace tavi

#include "moc_PrgrmTblSrvPrssForm.cpp"
