/*
 * Edits the parameters of one axis or one file in a three-column grid, as user parameters or as
 * raw system parameters. Online, the constructor marks the axis as being edited and starts a read
 * through seq_; offline, ReadFilePara supplies the model and values. ValUser or ValRaw holds the
 * accepted values, while a cell's text may be an unfinished entry, which FlgEditing marks. Typed
 * keys pass through GridKeyPress to CommitCell, which parses and checks the entry before it stores
 * the value and its change flag. Saving to a file and printing first run ParseAll, and FormClose
 * releases the axis.
 */
#include "parameter/ui/EditParaForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QTableWidget>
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
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/files/DataFileHdr.h"
#include "data/files/OldParaFile.h"
#include "link/AsciiSeq.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/OldParaRules.h"
#include "parameter/ui/ParaClose.h"
#include "parameter/ParaDefTbl.h"
#include "parameter/ParaText.h"

namespace tavi {

// One slot per axis, filled by the constructor of an online window and emptied by FormClose.
// Offline windows are not entered here.
QPointer<TEditParaForm> EditParaForm[16];

namespace {

constexpr int kColNo = 0, kColName = 1, kColVal = 2;
constexpr int kMsgUserCaption = 105;  // "ﾕｰｻﾞﾊﾟﾗﾒｰﾀ"
constexpr int kMsgSysCaption = 106;   // "ｼｽﾃﾑﾊﾟﾗﾒｰﾀ"
// The model an offline window starts with, until ReadFilePara replaces it with the model of the
// file.
constexpr int kOfflineModel = 2;
const QColor kColorGrey(0x80, 0x80, 0x80);
const QColor kColorRed(0xFF, 0x00, 0x00);

}  // namespace

// ---- Construction ----------------------------------------------------------------------------------

TEditParaForm::TEditParaForm(QWidget* owner, bool online, bool sysView, int axis) : CParaFormBase(owner) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("EditParaForm"));
  FlgSysPara = sysView;
  // An axis outside the range makes the window offline, with NoAxis -1. Code that indexes by
  // NoAxis must therefore test FlgOnline first.
  FlgOnline = online && axis >= 0 && axis < kQntAxis;
  NoAxis = FlgOnline ? axis : -1;
  connect(Timer1, &QTimer::timeout, this, &TEditParaForm::Timer1Timer);
  if (FlgOnline) {
    SetParaEditOpen(NoAxis, 1);
    EditParaForm[NoAxis] = this;
    // The model is limited to the range this window handles; a negative one, for example, becomes
    // 0.
    ModelIdx = std::clamp(GetAxisModel(NoAxis), 0, int(kLastOldParaModel));
    setWindowTitle(AxisCaptionText(NoAxis, FlgSysPara ? kMsgSysCaption : kMsgUserCaption));
  } else {
    ModelIdx = kOfflineModel;
  }
  // Must come before LayoutForm, because the grid built there takes its rows and names from
  // ModelIdx and NoParaSet.
  SetDefs();
  LayoutForm();
  if (FlgOnline) {
    // Nothing can be shown without the read: the window gives up.
    if (seq_.StartRead(NoAxis, ModelIdx) != 0) openRc_ = -1;
    // The timer runs only when the read has started; otherwise openRc_ stays -1 as the sign of
    // failure.
    if (openRc_ == 0) Timer1->start();
  } else {
    EnableControls(true);
  }
}

TEditParaForm::~TEditParaForm() {
  // A window deleted without being closed still leaves its axis free.
  if (!formClosed_) FormClose(false);
}

void TEditParaForm::SetDefs() {
  NoParaSet = AsciiModelParaSet(ModelIdx);
}

// A model without a table row gives 0 rows. The user count is clamped to kQntParaDspVal because
// the row also indexes ValUser and FlgChgUser.
int TEditParaForm::RowCount() const {
  const SCntlrModel* m = CntlrModelRow(ModelIdx);
  if (!m) return 0;
  return FlgSysPara ? OldParaCount(ModelIdx) : std::clamp(int(m->QntUserPara), 0, int(kQntParaDspVal));
}

// The system view prefers the model's own raw table and falls back to the common set. ParaDefOf
// counts parameters from 1, hence row + 1.
const SParaDef& TEditParaForm::Def(int row) const {
  const SCntlrModel* m = CntlrModelRow(ModelIdx);
  if (FlgSysPara && m && m->RawParaDef && row >= 0 && row < kQntRawPara) return m->RawParaDef[row];
  return ParaDefOf(FlgSysPara ? kParaSetUnknown : NoParaSet, row + 1);
}

bool TEditParaForm::Reserved(int row) const { return Def(row).Rsv != 0; }

void TEditParaForm::LayoutForm() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  // Creates the buttons and ComboBox1, so it has to precede the connects below.
  MakeToolBar(EditParaModbusEnv().oldPrinter != nullptr, kOldSysHex, FlgSysPara);
  connect(tbSaveFile, &QToolButton::clicked, this, &TEditParaForm::tbSaveFileClick);
  connect(tbSaveCtl, &QToolButton::clicked, this, &TEditParaForm::tbSaveCtlClick);
  connect(tbPrint, &QToolButton::clicked, this, &TEditParaForm::tbPrintClick);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TEditParaForm::ComboBox1Change);
  lay->addWidget(ToolBar1);
  // A file cut short says so above its parameters.
  lblFileCut = NewNoticeLine(this, DataFileCutText(), "lblFileCut");
  lay->addWidget(lblFileCut);

  Grid_ = new QTableWidget(this);
  Grid_->setObjectName(QStringLiteral("Grid"));
  SetupGrid(Grid_, {MsgText(102), MsgText(103), MsgText(104)});
  Grid_->installEventFilter(this);
  connect(Grid_, &QTableWidget::currentCellChanged, this, [this](int row, int col, int prevRow, int) {
    if (row >= 0 && col != kColVal) {
      Grid_->setCurrentCell(row, kColVal);
      return;
    }
    SelectCell(row, prevRow);
  });
  MakeBinMenu();
  connect(MenuInputBin, &QAction::triggered, this, &TEditParaForm::MenuInputBinClick);
  Grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position comes in viewport coordinates, which is why indexAt and the viewport's
  // mapToGlobal fit it. The clicked row is made current first because MenuInputBinClick works on
  // the current row.
  connect(Grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex i = Grid_->indexAt(pos);
    if (!FlgSysPara || !i.isValid()) return;
    Grid_->setCurrentCell(i.row(), kColVal);
    PopupMenu1->exec(Grid_->viewport()->mapToGlobal(pos));
  });
  lay->addWidget(Grid_, 1);

  QHBoxLayout* pl = MakeStatusPanel();
  stRW = new QLabel(Panel1);
  stRW->setObjectName(QStringLiteral("stRW"));
  stRW->setAlignment(Qt::AlignCenter);
  pl->addWidget(stRW, 1);
  pl->addWidget(CGauge, 1);
  lay->addWidget(Panel1);

  // The grid is filled before the font is set, since SetFontForm measures the name texts to size
  // their column.
  BuildGrid();
  SetFontForm(parentWidget() ? parentWidget()->font() : QApplication::font());
}

void TEditParaForm::BuildGrid() {
  const int rows = RowCount();
  // With the signals blocked, SelectCell cannot run on rows whose cells are not there yet.
  Grid_->blockSignals(true);
  Grid_->setRowCount(rows);
  const QBrush fixed = palette().button();
  for (int r = 0; r < rows; ++r) {
    const SParaDef& d = Def(r);
    const SRowCells cells = MakeRowCells(fixed);
    QTableWidgetItem* no = cells.no;
    QTableWidgetItem* name = cells.name;
    cells.val->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (FlgSysPara) {
      // System parameters are numbered from 0 in hex, user parameters from 1 in decimal: row 10
      // shows as 0A in one view and as 11 in the other.
      no->setText(QString::asprintf("%02X", unsigned(r)));
      const QString mnem = d.MnemNo >= 0 && d.MnemNo < kQntSysParaMnem ? QString::fromUtf16(SysParaMnemonic[d.MnemNo])
                                                                      : QString();
      // The width of -4 pads the mnemonic on the right, so a two-letter one still fills four
      // places between the brackets.
      name->setText(QStringLiteral("[%1] %2").arg(mnem, -4).arg(ParaNameText(d)));
    } else {
      no->setText(QString::number(r + 1));
      name->setText(ParaNameText(d));
    }
    PlaceRowCells(Grid_, r, cells);
  }
  Grid_->blockSignals(false);
  DisplayAll();
  if (rows > 0) Grid_->setCurrentCell(0, kColVal);
  // Set here as well, because setCurrentCell sends no signal when that cell is already the current
  // one.
  TextCellOrg = rows > 0 ? Grid_->item(0, kColVal)->text() : QString();
}

void TEditParaForm::SetFontForm(const QFont& font) {
  setFont(font);
  if (!Grid_) return;
  QFont small = font;
  small.setPointSize(10);
  ComboBox1->setFont(small);
  Grid_->setFont(font);
  const QFontMetrics fm(font);
  const int w = fm.horizontalAdvance(u'W');
  Grid_->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
  Grid_->setColumnWidth(kColNo, std::max(2 * w + 4, fm.horizontalAdvance(MsgText(102)) + 8));
  int32_t half = WidthTextHalf(MsgText(103));
  int drawn = fm.horizontalAdvance(MsgText(103));
  for (int r = 0; r < Grid_->rowCount(); ++r) {
    half = std::max(half, WidthTextHalf(Grid_->item(r, kColName)->text()));
    drawn = std::max(drawn, fm.horizontalAdvance(Grid_->item(r, kColName)->text()));
  }
  // Takes the larger of the half-width count and the width really drawn. Example: 20 half widths
  // at w = 9 give 180, but a drawn width of 190 gives 198, so the column becomes 202.
  Grid_->setColumnWidth(kColName, std::max(int(half) * w, drawn + 8) + 4);
  Grid_->setColumnWidth(kColVal, (FlgSysPara ? 12 : 10) * w + 4);
  Panel1->setFixedHeight(std::max(fm.height() + 4, CGauge->sizeHint().height()));
  int width = 0;
  for (int c = 0; c < 3; ++c) width += Grid_->columnWidth(c);
  // The columns plus the frame and a margin of 44 pixels; the height of 500 does not depend on the
  // number of rows.
  preferred_ = QSize(width + 4 * Grid_->lineWidth() + 24 + 20, 500);
  updateGeometry();
  // In the work area its frame takes the size, within the area and no
  // smaller than the user made it.
  FitFrameToAsked(this);
}

// ---- Display ------------------------------------------------------------------------------------------

QString TEditParaForm::ValueText(int row) const {
  if (FlgSysPara) return OldSysValText(ComboBox1 ? ComboBox1->currentIndex() : kOldSysHex, ValRaw[row]);
  return OldUserValText(Def(row), ValUser[row]).trimmed();
}

// The limits protect the two flag arrays, which have different sizes; a row outside them counts as
// unchanged.
bool TEditParaForm::Changed(int row) const {
  if (row < 0) return false;
  return FlgSysPara ? row < kQntRawPara && FlgChgRaw[row] : row < kQntParaDspVal && FlgChgUser[row];
}

// Sees accepted values only. An entry still being typed is not counted, so callers test FlgEditing
// as well.
bool TEditParaForm::AnyChanged() const {
  for (int r = 0; r < RowCount(); ++r)
    if (Changed(r)) return true;
  return false;
}

void TEditParaForm::ClearChanged() {
  std::fill(std::begin(FlgChgRaw), std::end(FlgChgRaw), 0);
  std::fill(std::begin(FlgChgUser), std::end(FlgChgUser), 0);
}

void TEditParaForm::DisplayCell(int row) {
  QTableWidgetItem* it = Grid_->item(row, kColVal);
  if (!it) return;
  it->setText(ValueText(row));
  // Grey for a reserved row wins over red for a changed one.
  it->setForeground(Reserved(row) ? kColorGrey : Changed(row) ? kColorRed : palette().color(QPalette::Text));
}

void TEditParaForm::DisplayAll() {
  for (int r = 0; r < Grid_->rowCount(); ++r) DisplayCell(r);
  // Every cell has just been overwritten from the stored values, so an unfinished entry is gone
  // and the text to go back to is taken afresh.
  FlgEditing = false;
  const int cur = Grid_->currentRow();
  if (cur >= 0) TextCellOrg = Grid_->item(cur, kColVal)->text();
}

void TEditParaForm::ComboBox1Change() {
  if (FlgEditing) CommitCell();
  DisplayAll();
  Grid_->setFocus();
}

// ---- Editing ------------------------------------------------------------------------------------------

bool TEditParaForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid_ && event->type() == QEvent::KeyPress) return GridKeyPress(static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up here and false when the table should handle it.
bool TEditParaForm::GridKeyPress(QKeyEvent* k) {
  const int row = Grid_->currentRow();
  if (row < 0) return false;
  QTableWidgetItem* cell = Grid_->item(row, kColVal);
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (CommitCell() && row + 1 < Grid_->rowCount()) Grid_->setCurrentCell(row + 1, kColVal);
      return true;
    case Qt::Key_Escape:
      if (FlgEditing) {
        // With the former text back in place, CommitCell finds nothing changed and just redraws
        // the cell, so no change flag is set.
        cell->setText(TextCellOrg);
        CommitCell();
      }
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      // While an entry is open these keys are swallowed; otherwise the table moves as usual.
      return FlgEditing;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
      // A refused entry also swallows the arrow key, so the cursor stays on the row that has to be
      // corrected.
      if (!(k->modifiers() & Qt::ShiftModifier) && FlgEditing && !CommitCell()) return true;
      return false;
    case Qt::Key_Delete:
      if (!FlgEditing && !Reserved(row)) StartTyping(QString());
      return true;
    case Qt::Key_Backspace:
      if (FlgEditing) {
        QString s = cell->text();
        s.chop(1);
        cell->setText(s);
      }
      return true;
    default:
      break;
  }
  const QString text = k->text();
  if (text.isEmpty() || !text[0].isPrint()) return false;
  if (Reserved(row)) return true;
  QChar c = text[0];
  // The system's decimal sign is turned into a point before the filter sees it, so where a comma
  // is used, typing 1,5 enters 1.5.
  if (c == QLocale::system().decimalPoint().at(0)) c = u'.';
  const SInptLmt lim = FlgSysPara ? OldSysInptLmt(ComboBox1->currentIndex()) : OldUserInptLmt(Def(row));
  // The first key typed replaces the old value, since the entry starts from an empty text; later
  // keys are appended to the cell.
  const QString now = FlgEditing ? cell->text() : QString();
  if (FilterKeyNumInpt(now, c, lim) != 0) return true;
  StartTyping(now + c);
  return true;
}

void TEditParaForm::StartTyping(const QString& text) {
  FlgEditing = true;
  QTableWidgetItem* cell = Grid_->item(Grid_->currentRow(), kColVal);
  cell->setText(text);
  // Typing shows in the normal text colour, even on a row that was red; DisplayCell restores the
  // right colour at the end of the entry.
  cell->setForeground(palette().color(QPalette::Text));
}

int TEditParaForm::ParseCell(int row, int32_t* value) const {
  const QString text = Grid_->item(row, kColVal)->text().trimmed();
  return FlgSysPara ? OldSysTextToVal(ComboBox1->currentIndex(), text, value)
                    : OldUserTextToVal(Def(row), text, value);
}

// Ends the entry in the current row and returns false only if it was refused. The editing flag is
// cleared first, so it is off on every way out.
bool TEditParaForm::CommitCell() {
  FlgEditing = false;
  const int row = Grid_->currentRow();
  if (row < 0) return true;
  QTableWidgetItem* cell = Grid_->item(row, kColVal);
  // An unchanged text is not parsed and sets no change flag, so a value that was merely visited
  // does not turn red.
  if (cell->text().trimmed() == TextCellOrg.trimmed()) {
    DisplayCell(row);
    return true;
  }
  int32_t v = 0;
  int rc = ParseCell(row, &v);
  if (rc == 0) {
    SOldParaCtx ctx;
    ctx.Model = ModelIdx;
    ctx.Raw = ValRaw;
    // Set only online, for models from 3 up and when ChkAsciiFwVer9 returns nonzero; the short
    // circuit keeps NoAxis -1 away from that call.
    ctx.PioPatternLimited = FlgOnline && ModelIdx >= 3 && ChkAsciiFwVer9(NoAxis) != 0;
    rc = OldParaLimitChk(FlgSysPara, Def(row), row + 1, v, ctx);
  }
  if (rc != 0) {
    // A refused entry changes nothing: the former text and value stay.
    cell->setText(TextCellOrg);
    DisplayCell(row);
    DspMsgErr(rc, -1, -1);
    return false;
  }
  if (FlgSysPara) {
    ValRaw[row] = v;
    FlgChgRaw[row] = 1;
  } else {
    ValUser[row] = v;
    FlgChgUser[row] = 1;
  }
  DisplayCell(row);
  // Takes the text as DisplayCell formatted it, which may differ from what was typed, so that the
  // next comparison starts from the displayed form.
  TextCellOrg = cell->text();
  return true;
}

void TEditParaForm::SelectCell(int row, int prevRow) {
  if (FlgEditing && prevRow >= 0 && prevRow != row) {
    // CommitCell works on the current row, so the cursor goes back to the row being left and then
    // forward again. The blocked signals keep these two moves from calling SelectCell again. The
    // result is ignored: after a refusal the old text is already back, and the move goes ahead.
    const QSignalBlocker block(Grid_);
    Grid_->setCurrentCell(prevRow, kColVal);
    const bool ok = CommitCell();
    Grid_->setCurrentCell(row, kColVal);
    (void)ok;
  }
  FlgEditing = false;
  if (row >= 0) TextCellOrg = Grid_->item(row, kColVal)->text();
}

// Reads the whole grid back into the values and returns 0, the error of the first bad cell, or -1
// when an open entry was refused. CommitCell has already reported that last case, so callers show
// a message only for results above 0.
int TEditParaForm::ParseAll() {
  if (FlgEditing && !CommitCell()) return -1;
  for (int r = 0; r < Grid_->rowCount(); ++r) {
    // Reserved user rows are skipped and keep their stored value; in the system view they are
    // parsed like the others.
    if (Reserved(r) && !FlgSysPara) continue;
    int32_t v = 0;
    if (const int rc = ParseCell(r, &v)) {
      Grid_->setCurrentCell(r, kColVal);
      Grid_->setFocus();
      return rc;
    }
    (FlgSysPara ? ValRaw : ValUser)[r] = v;
  }
  // The raw values are what a file stores, so the user view has to convert its values before they
  // can be written.
  if (!FlgSysPara) UserToRawPara(ModelIdx, ValUser, GetDispPntCur() == 0, ValRaw);
  return 0;
}

void TEditParaForm::MenuInputBinClick() {
  if (!FlgSysPara || !seq_.Idle()) return;
  const int row = Grid_->currentRow();
  if (row < 0) return;
  if (FlgEditing && !CommitCell()) return;
  int32_t v = ValRaw[row];
  const int32_t before = v;
  TInputBinForm dlg(this, Reserved(row), -1, 4, &v, [](int, int) { return QString(); });
  // A reserved parameter can be opened in the dialog, but its result is dropped, as is an
  // unchanged value.
  if (dlg.exec() != QDialog::Accepted || v == before || Reserved(row)) return;
  ValRaw[row] = v;
  FlgChgRaw[row] = 1;
  DisplayCell(row);
  if (row == Grid_->currentRow()) TextCellOrg = Grid_->item(row, kColVal)->text();
}

void TEditParaForm::tbPrintClick() {
  IParaOldPrinter* p = EditParaModbusEnv().oldPrinter;
  if (!p || FlgEditing || !seq_.Idle()) return;
  if (p->SetPrint(this) != 1) return;
  // The values as they stand in the grid; nothing is printed while a cell
  // does not parse.
  if (const int rc = ParseAll()) {
    if (rc > 0) DspMsgErr(rc, -1, -1);
    return;
  }
  p->SetFontSize(9);
  const int count = Grid_->rowCount();
  if (FlgSysPara) {
    p->PrintSysParams(NoAxis, ModelIdx, count, ValRaw, windowTitle(), ComboBox1->currentIndex());
  } else {
    p->PrintUserParams(NoAxis, ModelIdx, count, ValUser, windowTitle());
  }
}

// ---- Files --------------------------------------------------------------------------------------------

int TEditParaForm::ReadFilePara(const QString& path) {
  SOldParaFile file;
  if (const int rc = ReadOldParaFile(path, &file)) return rc;
  // The whole file was read: only now does the window take it.
  ModelIdx = file.Model;
  FileCut = file.Cut;
  if (lblFileCut) lblFileCut->setVisible(FileCut);
  std::copy(std::begin(file.Raw), std::end(file.Raw), ValRaw);
  // The file's values pass through the kAxisFile slot: model and raw parameters go in first, then
  // DeriveAsciiParaVals works out the display values that are copied to ValUser.
  SetAxisModel(kAxisFile, ModelIdx);
  for (int i = 0; i < kQntRawPara; ++i) SetRawPara(kAxisFile, i, ValRaw[i]);
  DeriveAsciiParaVals(kAxisFile);
  for (int i = 0; i < kQntParaDspVal; ++i) ValUser[i] = GetParaDspVal(kAxisFile, i);
  Path_ = path;
  setWindowTitle(path);
  // The definitions must match the new model before BuildGrid asks for rows and names, and the
  // flags are cleared before it colours the cells. SetFontForm then fits the columns to the new
  // names.
  SetDefs();
  ClearChanged();
  BuildGrid();
  SetFontForm(font());
  return 0;
}

void TEditParaForm::tbSaveFileClick() {
  if (!seq_.Idle() || FlgEditing) {
    if (FlgEditing && !CommitCell()) return;
    if (!seq_.Idle()) return;
  }
  if (const int rc = ParseAll()) {
    // Nothing is written while a cell does not parse.
    if (rc > 0) DspMsgErr(rc, -1, -1);
    // Each failure or cancel from here on drops the close request, so that a later ordinary save
    // does not close the window.
    FlgCloseReq = false;
    return;
  }
  const SCntlrModel* m = CntlrModelRow(ModelIdx);
  QString ext = m && m->ExtPara ? QString::fromUtf16(m->ExtPara) : QString();
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  QString filter;
  int index = 0;
  MakeFilterParaFile(ModelIdx, false, &filter, &index);
  // Online the suggested name is built from the axis number, offline from the name of the file
  // that was opened.
  const QString name = FlgOnline ? FormatMsg(MsgText(459), {NoAxis}) : QFileInfo(Path_).completeBaseName();
  const SEditParaModbusEnv& env = EditParaModbusEnv();
  QString path;
  const QString folder = env.folderDat ? env.folderDat() : QString();
  if (!env.saveDialog || env.saveDialog(this, folder, ext, filter, index, name, &path) != 0 || path.isEmpty()) {
    FlgCloseReq = false;
    return;
  }
  if (env.setFolderDat) env.setFolderDat(QFileInfo(path).absolutePath() + u'/');
  const QDateTime when = env.now ? env.now() : QDateTime::currentDateTime();
  if (const int rc = WriteOldParaFile(path, ModelIdx, ValRaw, FlgOnline ? NoAxis : -1, when)) {
    FlgCloseReq = false;
    DspMsgErr(rc, -1, -1);
    return;
  }
  if (env.addFileHis) env.addFileHis(path);
  // Offline the written file becomes the window's document and the red marks go. Online the marks
  // stay, because writing a file leaves the controller as it was.
  if (!FlgOnline) {
    Path_ = path;
    setWindowTitle(path);
    ClearChanged();
    DisplayAll();
  }
  if (FlgCloseReq) {
    FlgCloseReq = false;
    // Makes closeEvent skip its questions, which matters online, where changed flags are still set
    // after the save.
    closing_ = true;
    CloseWindow();
  }
}

// ---- Controls and closing ------------------------------------------------------------------------------

void TEditParaForm::EnableControls(bool on) {
  tbSaveFile->setEnabled(on);
  // An online window can save to the controller only while its axis is connected; offline the
  // connection is not asked about.
  tbSaveCtl->setEnabled(on && (!FlgOnline || IsAxisCnct(NoAxis)));
  ComboBox1->setEnabled(on);
  Grid_->setEnabled(on);
  QPalette p = Grid_->palette();
  p.setBrush(QPalette::Base, on ? palette().base() : palette().button());
  Grid_->setPalette(p);
  setProperty("canSaveCtl", tbSaveCtl->isEnabled());
  tbPrint->setEnabled(on && EditParaModbusEnv().oldPrinter);
  setProperty("canPrint", tbPrint->isEnabled());
}

void TEditParaForm::CloseWindow() { CloseFrameOf(this); }

// Closes without asking the user anything: returns -1 and leaves the window open if a transfer
// runs, an entry is open or a change is unsaved.
int TEditParaForm::CloseIfIdle() {
  if (!seq_.Idle() || FlgEditing || AnyChanged()) return -1;
  closing_ = true;
  CloseWindow();
  return 0;
}

void TEditParaForm::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    // The first attempt to close during an entry acts like the Enter key and leaves the window
    // open; closing has to be asked for again.
    if (FlgEditing) {
      const int row = Grid_->currentRow();
      if (CommitCell() && row + 1 < Grid_->rowCount()) Grid_->setCurrentCell(row + 1, kColVal);
      event->ignore();
      return;
    }
    if (!seq_.Idle()) {
      event->ignore();
      return;
    }
    if (AnyChanged() && !AskCloseChanged(this, FlgOnline && IsAxisCnct(NoAxis), NoAxis, [this](bool toCntlr) {
          FlgCloseReq = true;
          if (toCntlr)
            tbSaveCtlClick();
          else
            tbSaveFileClick();
          // A save that is still running keeps the request, so the window can close when it ends.
          // If nothing runs and the window is not closing, the save failed or was cancelled, and
          // the request is dropped.
          if (seq_.Idle() && !closing_) FlgCloseReq = false;
        })) {
      event->ignore();
      return;
    }
  }
  closing_ = true;
  event->accept();
  FormClose(true);
}

// Runs from closeEvent, or from the destructor if the window was never closed. The flag prevents a
// second run, which could otherwise free an axis that a newer window has since opened.
void TEditParaForm::FormClose(bool refreshTree) {
  formClosed_ = true;
  Timer1->stop();
  seq_.Release();
  if (!FlgOnline) return;
  SetParaEditOpen(NoAxis, 0);
  // The slot is emptied only if it still points to this window, so another window entered for the
  // same axis keeps its place.
  if (EditParaForm[NoAxis] == this) EditParaForm[NoAxis] = nullptr;
  const auto& refresh = EditParaModbusEnv().refreshAxisNode;
  if (refreshTree && refresh) refresh(NoAxis);
}

}  // namespace tavi

#include "moc_EditParaForm.cpp"
