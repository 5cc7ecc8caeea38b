/*
 * Edits the parameters of one controller, read from a connected axis or from a file, in a tab per
 * region table plus a tab for the user parameter list. D holds the values and decides what the
 * grids contain, so each constructor fills it before LayoutForm builds the widgets. Keys reach
 * GridKeyPress through the event filter and change only the text of a cell; CheckCell then parses
 * and checks that text, and Store writes the value into D and redraws the cell. Online windows
 * also claim their axis, start a read through seq_ and give everything back in FormClose.
 */
#include "parameter/ui/EditParaModbusForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "common/dialogs/InputBinForm.h"
#include "common/dialogs/InputDlg.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/DataFileHdr.h"
#include "parameter/ParaChk.h"
#include "parameter/ui/ParaClose.h"
#include "parameter/ParaText.h"

namespace tavi {

// An online window enters itself here in its constructor and FormClose takes it out; a file window
// is not entered. QPointer also turns null by itself when the window is deleted.
QPointer<TEditParaModbusForm> EditParaModbusForm[16];

namespace {

constexpr int kTblRows = kParaTblRows;  // the parameter list
constexpr int kModbusColNo = 0, kModbusColName = 1, kModbusColVal = 2;
constexpr int kModbusMsgCaption = 101;  // "ﾊﾟﾗﾒｰﾀ"
constexpr int kModbusMsgUser = 416;     // "ﾕｰｻﾞ"
constexpr int kMsgEditCaption = 55;     // "ﾊﾟﾗﾒｰﾀ編集"
constexpr int kMsgAdvice = 1956;
constexpr int kMsgNotTaken = 2004;      // "本機能をｻﾎﾟｰﾄしていないｺﾝﾄﾛｰﾗです。"
constexpr int kRowsWithEcwt = 184;
const QColor kModbusColorGrey(0x80, 0x80, 0x80);
const QColor kModbusColorRed(0xFF, 0x00, 0x00);

// The static inside the function is built on first use, so the services can be set from any
// start-up code without depending on the order of global objects.
SEditParaModbusEnv& EnvRef() {
  static SEditParaModbusEnv env;
  return env;
}

// The key filter limits of a region cell in the radix of the tool bar's box.
SInptLmt SysLimits(int radix) {
  // These limits only steer which keys are accepted; the finished text is parsed in CheckCell.
  // Eight digits cover a 32-bit value in hexadecimal, and eleven characters cover the longest
  // signed one, -2147483648.
  SInptLmt l;
  l.max = 1;
  l.min = radix == kSysRadixUnsigned ? 0 : -1;
  l.digits = radix == kSysRadixHex ? 8 : 11;
  l.kind = radix == kSysRadixHex ? 1 : 0;
  return l;
}

// An item may have no name, so the pointer is tested here and the callers can use the result as
// plain text.
QString ItemNameText(const SParaItemVal& e) { return e.Name ? *e.Name : QString(); }

}  // namespace

// Replaces all services at once. LayoutForm asks for the printer when it makes the tool bar, so a
// window built before this call keeps the tool bar of the former services.
void SetEditParaModbusEnv(SEditParaModbusEnv env) { EnvRef() = std::move(env); }
const SEditParaModbusEnv& EditParaModbusEnv() { return EnvRef(); }

// ---- Construction ----------------------------------------------------------------------------------------

TEditParaModbusForm::TEditParaModbusForm(QWidget* owner, bool sysMode, int axis) : CParaFormBase(owner) {
  // BuildOnline has to precede LayoutForm, because row counts, captions and tab visibility are
  // taken from D. The axis is marked as open here and released in FormClose.
  Init();
  D.BuildOnline(axis, sysMode);
  SetParaEditOpen(axis, 1);
  if (axis >= 0 && axis < 16) EditParaModbusForm[axis] = this;
  setWindowTitle(AxisCaptionText(axis, kModbusMsgCaption));
  LayoutForm();
  // The grids and buttons are locked before the read starts, so nothing can be typed over values
  // that are still to arrive.
  EnableToolBar(false);
  // Nothing can be shown without the read: the window gives up.
  if (seq_.StartRead() != 0) openRc_ = -1;
  if (openRc_ == 0) Timer1->start();
}

TEditParaModbusForm::TEditParaModbusForm(QWidget* owner, const QString& path, bool sysMode) : CParaFormBase(owner) {
  Init();
  // When the file is refused the constructor leaves before LayoutForm, so the grids and the tool
  // bar do not exist. Code that can run on such a window, the destructor included, must not touch
  // them.
  openRc_ = D.OpenFile(path, sysMode);
  if (openRc_ != 0) return;
  SetCaptionFile();
  pressFile_ = IsExtParaPrss(path);
  LayoutForm();
  lblFileCut->setVisible(D.FileCut);
  EnableToolBar(true);
}

TEditParaModbusForm::~TEditParaModbusForm() {
  // A window deleted without being closed (a read that could not start, the
  // program ending) still leaves its axis free.
  if (!formClosed_) FormClose(false);
}

void TEditParaModbusForm::Init() {
  // Qt deletes the window after an accepted close, so a caller must not keep using its plain
  // pointer once the window may have closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("EditParaModbusForm"));
  connect(Timer1, &QTimer::timeout, this, &TEditParaModbusForm::Timer1Timer);
}

void TEditParaModbusForm::SetCaptionFile() {
  // A parameter set number outside the name table would read past its end; such a file shows its
  // path alone.
  const bool known = D.ParaSet >= 0 && D.ParaSet < kQntParaDefSet;
  setWindowTitle(known ? D.Path + QStringLiteral(" [") + QString::fromUtf16(ParaDefSetName[D.ParaSet]) + u']'
                       : D.Path);
}

void TEditParaModbusForm::LayoutForm() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  // This comes before the connections because they need its buttons and radix box. The box starts
  // at hexadecimal.
  MakeToolBar(EnvRef().printer != nullptr, kSysRadixHex, D.SysMode);
  connect(tbSaveFile, &QToolButton::clicked, this, &TEditParaModbusForm::tbSaveFileClick);
  connect(tbSaveCtl, &QToolButton::clicked, this, &TEditParaModbusForm::tbSaveCtlClick);
  connect(tbPrint, &QToolButton::clicked, this, &TEditParaModbusForm::tbPrintClick);
  // A new radix rewrites the cells from the values in D, so text still being typed is dropped
  // rather than read in the wrong radix.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { DisplayAll(); });
  lay->addWidget(ToolBar1);
  // A file cut short says so above its parameters.
  lblFileCut = NewNoticeLine(this, DataFileCutItemsText(), "lblFileCut");
  lay->addWidget(lblFileCut);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { color: #0000FF; }"));
  // All grids are built in both modes and the tabs that do not apply are only hidden. The other
  // methods can therefore loop over Grids without asking for the mode.
  for (int t = 0; t < kQntGrid; ++t) {
    TabSheet[t] = new QWidget(PageControl1);
    TabSheet[t]->setObjectName(QStringLiteral("TabSheet%1").arg(t + 1));
    auto* tl = new QVBoxLayout(TabSheet[t]);
    tl->setContentsMargins(0, 0, 0, 0);
    BuildGrid(t);
    tl->addWidget(Grids[t]);
    QString caption;
    if (t < kQntInfoTbl) {
      const uint16_t fmt = static_cast<uint16_t>(D.Set.Format[t]);
      // The format word is shown as four hexadecimal digits: 0x1a becomes "(001A)". The
      // upper-casing applies to this bracket only, not to the message text before it.
      caption = MsgText(InfoAreaTbl[t].MsgNo) + QStringLiteral("(%1)").arg(fmt, 4, 16, QChar(u'0')).toUpper();
    } else {
      caption = MsgText(kModbusMsgUser);
    }
    PageControl1->addTab(TabSheet[t], caption);
    // System mode shows the region tabs, user mode only the parameter list.
    PageControl1->setTabVisible(t, D.SysMode ? t < kQntInfoTbl : t == kTblRows);
  }
  PageControl1->setCurrentIndex(D.SysMode ? 0 : kTblRows);

  // The box is a child of the viewport, so the cell rectangle from visualItemRect can be used as
  // its geometry without conversion.
  comboBoxParaSelect = new QComboBox(Grids[kTblRows]->viewport());
  comboBoxParaSelect->setObjectName(QStringLiteral("comboBoxParaSelect"));
  comboBoxParaSelect->hide();
  comboBoxParaSelect->installEventFilter(this);
  // The activated signal comes only from a choice by the user. Refilling the box in GridSelectCell
  // therefore never stores a value, which currentIndexChanged could cause.
  connect(comboBoxParaSelect, &QComboBox::activated, this, &TEditParaModbusForm::comboBoxParaSelectSelect);

  SplitterParaInfo = new QSplitter(Qt::Vertical, this);
  SplitterParaInfo->setObjectName(QStringLiteral("SplitterParaInfo"));
  SplitterParaInfo->addWidget(PageControl1);
  panelParaInfo = new QWidget(SplitterParaInfo);
  panelParaInfo->setObjectName(QStringLiteral("panelParaInfo"));
  auto* pl = new QHBoxLayout(panelParaInfo);
  pl->setContentsMargins(2, 2, 2, 2);
  Image1 = new QLabel(panelParaInfo);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Image1->setAlignment(Qt::AlignTop);
  RichEditParaInfo = new QTextEdit(panelParaInfo);
  RichEditParaInfo->setObjectName(QStringLiteral("RichEditParaInfo"));
  RichEditParaInfo->setReadOnly(true);
  pl->addWidget(Image1);
  pl->addWidget(RichEditParaInfo, 1);
  SplitterParaInfo->addWidget(panelParaInfo);
  // Extra height goes to the grids; the help pane keeps its own height when the window grows.
  SplitterParaInfo->setStretchFactor(0, 1);
  SplitterParaInfo->setStretchFactor(1, 0);
  panelParaInfo->setVisible(!D.SysMode && D.HasHelp());
  lay->addWidget(SplitterParaInfo, 1);

  MakeStatusPanel()->addWidget(CGauge);
  Panel1->setFixedHeight(CGauge->sizeHint().height() + 4);
  lay->addWidget(Panel1);

  MakeBinMenu();
  connect(MenuInputBin, &QAction::triggered, this, &TEditParaModbusForm::MenuInputBinClick);

  setProperty("canSaveCtl", false);
  setProperty("canPrint", false);
  // The font is set after the grids are filled, since SetFontForm measures the texts of the number
  // and name columns, and it also needs the choice box and the splitter.
  SetFontForm(parentWidget() ? parentWidget()->font() : QApplication::font());
  DisplayAll();
  if (!D.SysMode) {
    Grids[kTblRows]->setCurrentCell(0, kModbusColVal);
    ShowHelp(0);
  } else {
    Grids[0]->setCurrentCell(0, kModbusColVal);
  }
}

void TEditParaModbusForm::BuildGrid(int t) {
  auto* g = new QTableWidget(TabSheet[t]);
  Grids[t] = g;
  g->setObjectName(QStringLiteral("StringGrid%1").arg(t + 1));
  int rows = 0;
  if (t < kQntInfoTbl) {
    // A region grid has one row for each item of each record: 6 columns and 4 records give 24
    // rows.
    rows = D.Set.Cols[t] * D.Set.Rows[t];
  } else {
    const SCntlrModel* m = CntlrModelRow(D.ModelRow);
    // Without a model row the list takes the full table length; the clamp below keeps a model's
    // count within that same length.
    rows = m ? m->QntUserPara : kQntParaRow;
    if (D.ModelRow == 15) {
      int tbl = -1, col = -1;
      // On this model row the list is lengthened only if the ECWT item exists and has a register
      // in this controller. The maximum below means that the model's own count is never reduced.
      const bool ecwt = FindParaItem("ECWT", &tbl, &col) && D.Rec(tbl, ParaSetElemIdx(tbl, col, 0, D.Set)) &&
                        D.Rec(tbl, ParaSetElemIdx(tbl, col, 0, D.Set))->Reg != 0;
      if (ecwt) rows = std::max(rows, kRowsWithEcwt);
    }
    rows = std::clamp(rows, 0, kQntParaRow);
  }
  SetupGrid(g, {MsgText(t < kQntInfoTbl ? 347 : 102), MsgText(103), MsgText(104)});
  g->setRowCount(rows);
  const QBrush fixed = palette().button();
  for (int r = 0; r < rows; ++r) {
    const int idx = IdxOfGridRow(t, r);
    const SParaItemVal* e = D.Rec(t, idx);
    const SRowCells cells = MakeRowCells(fixed);
    QTableWidgetItem* no = cells.no;
    QTableWidgetItem* name = cells.name;
    if (t < kQntInfoTbl && e) {
      // An item without a register shows dashes; register 0x900 shows as "0900".
      no->setText(e->Reg ? QStringLiteral("%1").arg(e->Reg, 4, 16, QChar(u'0')).toUpper() : QStringLiteral("----"));
      // Items are stored record after record. With 6 columns, index 13 belongs to record 2, shown
      // as 3 because the display counts from one. The lower bound of 1 avoids a division by zero.
      const int rec = idx / std::max(1, D.Set.Cols[t]);
      const QString mnem = QString::fromUtf16(e->Mnem ? e->Mnem : u"");
      // A table with a single record needs no record number; its mnemonic is padded to four
      // characters so that the names line up.
      name->setText(D.Set.Rows[t] <= 1 ? QStringLiteral("[%1] %2").arg(mnem, -4).arg(ItemNameText(*e))
                                       : QStringLiteral("[%1%2] %3(%4)").arg(mnem).arg(rec + 1).arg(ItemNameText(*e)).arg(rec + 1));
    } else if (e) {
      no->setText(QString::number(r + 1));
      name->setText(ItemNameText(*e));
    }
    PlaceRowCells(g, r, cells);
  }
  // Both objects are watched because the key presses are handled on the grid itself, while the
  // viewport reports its own size changes, which move the choice box.
  g->installEventFilter(this);
  g->viewport()->installEventFilter(this);
  connect(g, &QTableWidget::currentCellChanged, this, [this, t](int row, int col, int prevRow, int) {
    if (row >= 0 && col != kModbusColVal) {
      Grids[t]->setCurrentCell(row, kModbusColVal);
      return;
    }
    GridSelectCell(t, row, prevRow);
  });
  connect(g, &QTableWidget::cellDoubleClicked, this, [this, t](int row, int col) {
    if (t != kTblRows || col != kModbusColVal) return;
    const int idx = IdxOfGridRow(t, row);
    // Address rows are edited in a dialog. The test for IsEditable also guarantees that the item
    // has a record, which OpenAddressDialog relies on.
    if (IsEditable(t, idx) && D.Def(idx).Radix == 4) OpenAddressDialog(row, QString());
  });
  if (t < kQntInfoTbl) {
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
      const QModelIndex i = g->indexAt(pos);
      if (!i.isValid()) return;
      // MenuInputBinClick works on the current row, so the clicked row has to become current
      // before the menu opens.
      g->setCurrentCell(i.row(), kModbusColVal);
      PopupMenu1->exec(g->viewport()->mapToGlobal(pos));
    });
  }
  connect(g->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceChoiceBox(); });
}

void TEditParaModbusForm::SetFontForm(const QFont& font) {
  setFont(font);
  // The widgets exist only after LayoutForm; before that, only the font of the window itself is
  // set.
  if (!ComboBox1) return;
  QFont small = font;
  small.setPointSize(10);
  ComboBox1->setFont(small);
  QFont box = font;
  if (box.pointSize() > 1) box.setPointSize(box.pointSize() - 1);
  comboBoxParaSelect->setFont(box);
  const QFontMetrics fm(font);
  const int w = fm.horizontalAdvance(u'W');
  // The choice box lies over a cell, so a row must be at least as high as the box wants to be.
  const int rowH = std::max(comboBoxParaSelect->sizeHint().height(), fm.height() + 4);
  int widest = 0;
  for (QTableWidget* g : Grids) {
    g->setFont(font);
    g->verticalHeader()->setDefaultSectionSize(rowH);
    int total = 0;
    for (int c = 0; c < 2; ++c) {
      // The widest text in half-width columns times "W"; never narrower
      // than the text as the font draws it.
      int32_t half = WidthTextHalf(g->horizontalHeaderItem(c)->text());
      int drawn = fm.horizontalAdvance(g->horizontalHeaderItem(c)->text());
      for (int r = 0; r < g->rowCount(); ++r) {
        half = std::max(half, WidthTextHalf(g->item(r, c)->text()));
        drawn = std::max(drawn, fm.horizontalAdvance(g->item(r, c)->text()));
      }
      // With "W" 10 pixels wide, a text of 12 half-width columns asks for 120; if the font draws
      // it 130 wide, 138 wins and the column becomes 142.
      const int width = std::max(half * w, drawn + 8) + 4;
      g->setColumnWidth(c, width);
      total += width;
    }
    g->setColumnWidth(kModbusColVal, 15 * w + 4);
    total += 15 * w + 4;
    widest = std::max(widest, total);
  }
  const int infoH = 6 * fm.height() + 10;
  panelParaInfo->setMinimumHeight(0);
  SplitterParaInfo->setSizes({500, infoH});
  preferred_ = QSize(widest + 3 + 30, 500);
  updateGeometry();
  // A window of its own takes the size itself; in the work area its frame
  // takes it, within the area and no smaller than the user made it.
  if (FrameOf(this) == this)
    resize(preferred_);
  else
    FitFrameToAsked(this);
  PlaceChoiceBox();
}

// ---- Tool bar and closing ---------------------------------------------------------------------------------

void TEditParaModbusForm::EnableToolBar(bool on) {
  // Remembered because PlaceChoiceBox sets the enabled state of the choice box anew at each
  // selection and must not unlock it while the tool bar is off.
  tbEnabled_ = on;
  if (!tbSaveFile) return;
  // A window on a file that IsExtParaPrss recognises can neither save to a file nor print.
  tbSaveFile->setEnabled(on && !pressFile_);
  tbPrint->setEnabled(on && !pressFile_ && EnvRef().printer);
  // An online window can write only while its axis is connected; a file window is not tied to an
  // axis, so this condition does not hold it back.
  tbSaveCtl->setEnabled(on && (!D.Online || IsAxisCnct(D.Axis)));
  ComboBox1->setEnabled(on);
  comboBoxParaSelect->setEnabled(on);
  for (QTableWidget* g : Grids) {
    g->setEnabled(on);
    QPalette p = g->palette();
    p.setBrush(QPalette::Base, on ? palette().base() : palette().button());
    g->setPalette(p);
  }
  setProperty("canSaveCtl", tbSaveCtl->isEnabled());
  setProperty("canPrint", tbPrint->isEnabled() && tbPrint->isVisible());
}

bool TEditParaModbusForm::AnyEditing() const {
  return std::any_of(std::begin(Editing), std::end(Editing), [](bool e) { return e; });
}

void TEditParaModbusForm::CloseWindow() { CloseFrameOf(this); }

int TEditParaModbusForm::CloseIfIdle() {
  // Typing, a changed value or a running transfer each keep the window open. Setting closing_
  // first lets closeEvent pass without asking anything.
  if (AnyEditing() || D.Modified || !seq_.Idle()) return -1;
  closing_ = true;
  CloseWindow();
  return 0;
}

void TEditParaModbusForm::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    // A close during typing only commits the cell and moves on one row if the text was accepted.
    // The window stays open so the result can be seen, and closing has to be asked for again.
    if (AnyEditing()) {
      for (int t = 0; t < kQntGrid; ++t)
        if (Editing[t] && CheckCell(t, Grids[t]->currentRow()) && Grids[t]->currentRow() + 1 < Grids[t]->rowCount())
          Grids[t]->setCurrentCell(Grids[t]->currentRow() + 1, kModbusColVal);
      event->ignore();
      return;
    }
    if (!seq_.Idle()) {
      event->ignore();
      return;
    }
    if (D.Modified && !AskCloseChanged(this, D.Online && IsAxisCnct(D.Axis), D.Axis, [this](bool toCntlr) {
          // The flag is set before the save starts because the save may already finish inside the
          // call.
          FlgCloseAfterSave = true;
          if (toCntlr)
            tbSaveCtlClick();
          else
            tbSaveFileClick();
          // If the save neither started a transfer nor closed the window, for example because it
          // was given up, the flag is dropped so that it does not linger for a later save.
          if (seq_.Idle() && !closing_) FlgCloseAfterSave = false;
        })) {
      event->ignore();
      return;
    }
  }
  closing_ = true;
  ClearTell();
  event->accept();
  FormClose(true);
}

void TEditParaModbusForm::FormClose(bool refreshTree) {
  // Marks the clean-up as done, so the destructor does not repeat it after a normal close.
  formClosed_ = true;
  Timer1->stop();
  // A file window never claimed an axis and has nothing more to give back.
  if (!D.Online) return;
  const int a = D.Axis;
  SetParaEditOpen(a, 0);
  if (a >= 0 && a < 16) EditParaModbusForm[a] = nullptr;
  seq_.Release();
  // Clears only the bit of this axis: for axis 3 the mask loses 0x8 and the bits of the other axes
  // stay.
  EnvSetting.ParaWrtAxisMask &= ~int32_t(1u << a);
  if (refreshTree && EnvRef().refreshAxisNode) EnvRef().refreshAxisNode(a);
}

void TEditParaModbusForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeInfoPane();
  PlaceChoiceBox();
}

void TEditParaModbusForm::ResizeInfoPane() {
  if (!panelParaInfo || !panelParaInfo->isVisible()) return;
  const int textH = QFontMetrics(font()).height();
  const QList<int> sizes = SplitterParaInfo->sizes();
  // Steps in only when the grids have less than two text lines left; otherwise the split chosen by
  // the user is kept.
  if (sizes.size() < 2 || sizes[0] >= 2 * textH) return;
  // The help pane gets what remains. With a height of 200, a tool bar of 30, text lines of 15 and
  // a status panel of 20, that is 120; a very low window gives 0 instead of a negative size.
  const int info = std::max(0, height() - ToolBar1->height() - 2 * textH - Panel1->height());
  SplitterParaInfo->setSizes({2 * textH, info});
}

// ---- Display -------------------------------------------------------------------------------------------------

int TEditParaModbusForm::IdxOfGridRow(int tbl, int row) const { return row; }

// Returns -1 for an item that has no row, such as one beyond the length of the list; Store then
// keeps the value and skips the display.
int TEditParaModbusForm::GridRowOf(int tbl, int idx) const {
  if (tbl < 0 || tbl >= kQntGrid || idx < 0 || idx >= Grids[tbl]->rowCount()) return -1;
  return idx;
}

int TEditParaModbusForm::TblOfGrid(const QObject* o) const {
  for (int t = 0; t < kQntGrid; ++t)
    if (Grids[t] && (o == Grids[t] || o == Grids[t]->viewport())) return t;
  return -1;
}

QString TEditParaModbusForm::ValueText(int tbl, int idx) const {
  const SParaItemVal* e = D.Rec(tbl, idx);
  if (!e) return QString();
  if (tbl < kQntInfoTbl) return ParaSysValToText(ComboBox1->currentIndex(), e->Val);
  const SParaDef& d = D.Def(idx);
  // A reserved item is recognised by the address of the shared name, not by comparing text, so its
  // Name must point to that very string.
  if (d.Rsv || e->Name == &ParaRsvName()) return QString();
  return ParaValToText(d, e->Val);
}

// An item without a record counts as not editable, so callers that got true may use the record.
bool TEditParaModbusForm::IsEditable(int tbl, int idx) const {
  const SParaItemVal* e = D.Rec(tbl, idx);
  if (!e || !e->Writable) return false;
  return tbl != kTblRows || e->Name != &ParaRsvName();
}

void TEditParaModbusForm::DisplayCell(int tbl, int row) {
  QTableWidgetItem* it = Grids[tbl]->item(row, kModbusColVal);
  if (!it) return;
  const int idx = IdxOfGridRow(tbl, row);
  const SParaItemVal* e = D.Rec(tbl, idx);
  it->setText(ValueText(tbl, idx));
  const bool choice = tbl == kTblRows && D.Def(idx).SlctCnt > 0;
  it->setTextAlignment((choice ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
  QColor c = palette().color(QPalette::Text);
  // Grey comes before red: a row that cannot be edited stays grey even if its value is marked as
  // changed.
  if (!IsEditable(tbl, idx))
    c = kModbusColorGrey;
  else if (e && e->Changed)
    c = kModbusColorRed;
  it->setForeground(c);
}

void TEditParaModbusForm::DisplayAll() {
  for (int t = 0; t < kQntGrid; ++t) {
    if (!Grids[t]) continue;
    for (int r = 0; r < Grids[t]->rowCount(); ++r) DisplayCell(t, r);
    Editing[t] = false;
    const int cur = Grids[t]->currentRow();
    // The comparison text has to follow the new display. After a change from hexadecimal to
    // decimal, 255 reads differently, and CheckCell would take the untouched cell for an edited
    // one.
    if (cur >= 0) TextBefore[t] = Grids[t]->item(cur, kModbusColVal)->text();
  }
  if (Grids[kTblRows] && Grids[kTblRows]->currentRow() >= 0)
    GridSelectCell(kTblRows, Grids[kTblRows]->currentRow(), Grids[kTblRows]->currentRow());
}

// ---- Editing -------------------------------------------------------------------------------------------------

bool TEditParaModbusForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == comboBoxParaSelect && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const bool altUpDown = (k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down);
    // These keys return to the grid. Nothing has to be committed, since a choice is stored as soon
    // as it is made; swallowing Alt with an arrow also keeps the box from opening its list.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape || altUpDown) {
      Grids[kTblRows]->setFocus();
      return true;
    }
    return false;
  }
  const int t = TblOfGrid(watched);
  if (t < 0) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && watched == Grids[t]) return GridKeyPress(t, static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::Resize) PlaceChoiceBox();
  return QWidget::eventFilter(watched, event);
}

// True means the key is used up, false passes it on to the grid. The text grows in the cell
// itself, one accepted key at a time.
bool TEditParaModbusForm::GridKeyPress(int t, QKeyEvent* k) {
  QTableWidget* g = Grids[t];
  const int row = g->currentRow();
  if (row < 0) return false;
  const int idx = IdxOfGridRow(t, row);
  const bool editable = IsEditable(t, idx);
  const bool choiceRow = t == kTblRows && D.Def(idx).SlctCnt > 0;
  QTableWidgetItem* cell = g->item(row, kModbusColVal);
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The cursor moves down only if the text was accepted; after a refusal it stays on the cell.
      if (CheckCell(t, row) && row + 1 < g->rowCount()) g->setCurrentCell(row + 1, kModbusColVal);
      return true;
    case Qt::Key_Escape:
      if (Editing[t]) {
        RestoreCell(t, row);
        Editing[t] = false;
      }
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return Editing[t];
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
      // The cell is committed before the grid moves. CheckCell clears Editing, so GridSelectCell
      // does not check the same text a second time.
      if (!(k->modifiers() & Qt::ShiftModifier) && Editing[t]) CheckCell(t, row);
      return false;
    case Qt::Key_Delete:
      if (!Editing[t] && editable && !choiceRow) StartTyping(t, QString());
      if (!editable) TellNotTaken(t, row);
      return true;
    case Qt::Key_Backspace:
      // Works only on text already being typed; a stored value is not shortened by accident.
      if (Editing[t]) {
        QString s = cell->text();
        s.chop(1);
        cell->setText(s);
      }
      return true;
    case Qt::Key_F2:
    case Qt::Key_F4:
    case Qt::Key_Space:
      if (editable && choiceRow && comboBoxParaSelect->isVisible()) comboBoxParaSelect->showPopup();
      return true;
    default:
      break;
  }
  const QString text = k->text();
  if (text.isEmpty() || !text[0].isPrint()) return false;
  if (!editable) {
    TellNotTaken(t, row);
    return true;
  }
  if (comboBoxParaSelect->isVisible() || choiceRow) return true;
  QChar c = text[0];
  if (t == kTblRows && D.Def(idx).Radix == 4) {
    if (c.isDigit()) OpenAddressDialog(row, QString(c));
    return true;
  }
  // The text always carries a point, whatever the system's decimal sign: with a comma as that
  // sign, the keys 1,5 give "1.5".
  if (c == QLocale::system().decimalPoint().at(0)) c = u'.';
  const SInptLmt lim = t == kTblRows ? ParaInptLmt(D.Def(idx)) : SysLimits(ComboBox1->currentIndex());
  // The first key replaces the old value instead of extending it: typing 5 on a cell showing 120
  // gives "5", and a following 0 gives "50".
  const QString now = Editing[t] ? cell->text() : QString();
  if (FilterKeyNumInpt(now, c, lim) != 0) return true;
  StartTyping(t, now + c);
  return true;
}

// A row this controller does not take drops every key; the status line of
// the window the editor sits in says so, until a key is taken or the
// editor closes.
void TEditParaModbusForm::TellNotTaken(int t, int row) {
  const QTableWidget* g = Grids[t];
  const QString name = g->item(row, kModbusColName)->text();
  const QString where = t == kTblRows ? QStringLiteral("No.%1 %2").arg(g->item(row, kModbusColNo)->text(), name) : name;
  // The event lives on the stack, which is allowed because sendEvent returns only after it is
  // handled; a posted event would have to be allocated.
  QStatusTipEvent tip(where + QStringLiteral(" : ") + MsgText(kMsgNotTaken));
  QCoreApplication::sendEvent(window(), &tip);
  told_ = true;
}

void TEditParaModbusForm::ClearTell() {
  // Clears the status line only if this window wrote to it, so messages from elsewhere are left
  // alone.
  if (!told_) return;
  told_ = false;
  QStatusTipEvent tip{QString()};
  QCoreApplication::sendEvent(window(), &tip);
}

void TEditParaModbusForm::StartTyping(int t, const QString& text) {
  ClearTell();
  // Only the cell text changes from here on; D keeps the old value until CheckCell accepts the new
  // one, which is what makes Escape possible.
  Editing[t] = true;
  QTableWidgetItem* cell = Grids[t]->item(Grids[t]->currentRow(), kModbusColVal);
  cell->setText(text);
  cell->setForeground(palette().color(QPalette::Text));
}

void TEditParaModbusForm::RestoreCell(int t, int row) {
  if (QTableWidgetItem* it = Grids[t]->item(row, kModbusColVal)) it->setText(TextBefore[t]);
  // D still holds the former value when an entry is refused or cancelled, so the redraw brings
  // back both its text and its colour.
  DisplayCell(t, row);
}

// True means the value was stored or there was nothing to store; false means it was refused and
// the former text is back. Editing is cleared first, so events handled while a message is open do
// not start another check.
bool TEditParaModbusForm::CheckCell(int t, int row) {
  Editing[t] = false;
  if (row < 0 || row >= Grids[t]->rowCount()) return true;
  const QString text = Grids[t]->item(row, kModbusColVal)->text();
  // An unchanged text is not parsed or stored, so passing over a cell does not mark it as changed.
  if (text == TextBefore[t]) return true;
  const int idx = IdxOfGridRow(t, row);
  int32_t v = 0;
  int rc = 0, info = 0;
  CTableItemSrc fileItems(D.Set);
  CAxisItemSrc axisItems(D.Axis);
  SParaChkCtx ctx;
  ctx.Family = D.Family;
  ctx.ParaSet = D.ParaSet;
  ctx.ModelRow = D.ModelRow;
  ctx.CntlrId = D.CntlrId;
  ctx.Axis = D.Axis;
  ctx.Online = D.Online;
  ctx.NoInputWarn = (EnvSetting.Flg0 & kFlg0NoInputWarn) != 0;
  // The checks look up other parameters on the axis when online and in the window's own tables
  // otherwise. The context points to objects local to this call and must not be kept.
  ctx.Items = D.Online ? static_cast<const IParaItemSrc*>(&axisItems) : &fileItems;
  if (t < kQntInfoTbl)
    rc = ParaSysTextToVal(ComboBox1->currentIndex(), text, &v);
  else
    rc = ParaEntryChk(ctx, D.Def(idx), idx, text, &v, &info);
  // A positive code is an error to be shown by number. A negative one refuses the entry, with a
  // message only if the check supplied one.
  if (rc > 0) {
    RestoreCell(t, row);
    DspMsgErr(rc, -1, -1);
    return false;
  }
  if (rc < 0) {
    RestoreCell(t, row);
    if (info > 0) ShowMsgBox(MsgText(info), kMbIconInformation);
    return false;
  }
  if (t == kTblRows && D.Online) {
    // Asked only online and only after the entry check passed. Two of the results leave the
    // decision to the user, with Cancel as the default button; other non-zero results refuse the
    // value.
    const int adv = ParaAdviceChk(ctx, idx, v);
    if (adv == kParaAdviceSpeed || adv == kParaAdviceAcc) {
      if (ShowMsgBox(MsgText(kMsgAdvice), kMbOkCancel | kMbIconWarning | kMbDefButton2) != kIdOk) {
        RestoreCell(t, row);
        return false;
      }
    } else if (adv != 0) {
      RestoreCell(t, row);
      DspMsgErr(adv, -1, -1);
      return false;
    }
  }
  Store(t, idx, v);
  return true;
}

void TEditParaModbusForm::Store(int t, int idx, int32_t v) {
  SParaItemVal* e = D.Rec(t, idx);
  if (!e) return;
  e->Val = v;
  D.Mark(t, idx);
  const int row = GridRowOf(t, idx);
  if (row < 0) return;
  DisplayCell(t, row);
  // The display may format the value differently from what was typed. Taking the displayed text as
  // the new comparison text keeps the next Enter from treating the cell as edited again.
  if (row == Grids[t]->currentRow()) TextBefore[t] = Grids[t]->item(row, kModbusColVal)->text();
}

void TEditParaModbusForm::GridSelectCell(int t, int row, int prevRow) {
  // Must run before TextBefore is overwritten below, because the row being left is compared with,
  // and restored from, its own former text.
  if (Editing[t] && prevRow >= 0 && prevRow != row) CheckCell(t, prevRow);
  Editing[t] = false;
  if (row < 0) return;
  TextBefore[t] = Grids[t]->item(row, kModbusColVal)->text();
  if (t != kTblRows) return;
  const int idx = IdxOfGridRow(t, row);
  const SParaDef& d = D.Def(idx);
  comboBoxParaSelect->blockSignals(true);
  comboBoxParaSelect->clear();
  for (int i = 0; i < d.SlctCnt; ++i) comboBoxParaSelect->addItem(ParaChoiceText(d, i));
  const SParaItemVal* e = D.Rec(t, idx);
  // A value outside the choices, such as 5 with three choices, leaves the box blank; the value
  // itself stays as it is until the user picks one.
  comboBoxParaSelect->setCurrentIndex(e && e->Val >= 0 && e->Val < d.SlctCnt ? e->Val : -1);
  comboBoxParaSelect->blockSignals(false);
  ShowHelp(idx);
  PlaceChoiceBox();
}

void TEditParaModbusForm::PlaceChoiceBox() {
  // BuildGrid connects the scroll bar and the event filter before the box is created, so this can
  // be called too early.
  if (!comboBoxParaSelect) return;
  QTableWidget* g = Grids[kTblRows];
  const int row = g->currentRow();
  const int idx = IdxOfGridRow(kTblRows, row);
  const bool choice = row >= 0 && !D.Def(idx).Rsv && D.Def(idx).SlctCnt > 0 && D.Rec(kTblRows, idx) &&
                      D.Rec(kTblRows, idx)->Name != &ParaRsvName();
  const QRect r = choice ? g->visualItemRect(g->item(row, kModbusColVal)) : QRect();
  // The box is hidden when its cell is scrolled out of sight or is narrower than it is high.
  const bool visible = choice && g->viewport()->rect().intersects(r) && r.width() >= r.height();
  if (visible) comboBoxParaSelect->setGeometry(r);
  comboBoxParaSelect->setVisible(visible);
  comboBoxParaSelect->setEnabled(tbEnabled_ && IsEditable(kTblRows, idx));
}

void TEditParaModbusForm::comboBoxParaSelectSelect(int index) {
  const int row = Grids[kTblRows]->currentRow();
  const int idx = IdxOfGridRow(kTblRows, row);
  if (row < 0 || index < 0 || !IsEditable(kTblRows, idx)) return;
  // The position in the list is itself the parameter value: the third entry stores 2.
  Store(kTblRows, idx, index);
  Grids[kTblRows]->setFocus();
}

void TEditParaModbusForm::ShowHelp(int idx) {
  if (!RichEditParaInfo) return;
  QString text = ParaHelpText(D.Def(idx));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  RichEditParaInfo->setPlainText(text);
}

void TEditParaModbusForm::OpenAddressDialog(int row, const QString& firstKey) {
  const int idx = IdxOfGridRow(kTblRows, row);
  QTableWidgetItem* cell = Grids[kTblRows]->item(row, kModbusColVal);
  QString addr = cell->text();
  const QString before = addr;
  TInputDlg dlg(this, &addr, firstKey, ItemNameText(*D.Rec(kTblRows, idx)), MsgText(kMsgEditCaption));
  if (dlg.exec() != QDialog::Accepted || addr == before) return;
  cell->setText(addr);
  // The address takes the same path as typed text, so the same checks apply and a refused one is
  // replaced by the former text. The row has to be the current one, since TextBefore belongs to
  // it.
  CheckCell(kTblRows, row);
}

void TEditParaModbusForm::MenuInputBinClick() {
  const int t = PageControl1->currentIndex();
  if (t < 0 || t >= kQntInfoTbl) return;
  const int row = Grids[t]->currentRow();
  const int idx = IdxOfGridRow(t, row);
  const SParaItemVal* e = D.Rec(t, idx);
  if (!e) return;
  int32_t v = 0;
  const int radix = ComboBox1->currentIndex();
  const QString text = Grids[t]->item(row, kModbusColVal)->text();
  // Starts from the text in the cell, which may be newer than the stored value; text that cannot
  // be read falls back to the stored value.
  if (ParaSysTextToVal(radix == kSysRadixHex ? kSysRadixHex : radix, text, &v) != 0) v = e->Val;
  int group = e->BitGrp == 0xFF ? -1 : e->BitGrp;
  if (D.Online) {
    int32_t mvpt = 0;
    CAxisItemSrc(D.Axis).Get({0, 2}, &mvpt);
    // Bit 11 of this item selects the alternative bit names: with 0x0800 set, group 8 becomes 9
    // and group 32 becomes 33, while other groups stay.
    if ((mvpt >> 11) & 1) group = group == 8 ? 9 : group == 32 ? 33 : group;
  }
  const int32_t before = v;
  TInputBinForm dlg(this, !IsEditable(t, idx), group, 4, &v,
                    [](int g, int b) { return QString::fromUtf16(RegBitName(g, b)); });
  // A row that cannot be edited can still be viewed in the dialog, so the permission is tested
  // again before storing. Confirming without a change stores nothing.
  if (dlg.exec() == QDialog::Accepted && v != before && IsEditable(t, idx)) Store(t, idx, v);
}

}  // namespace tavi

#include "moc_EditParaModbusForm.cpp"
