/*
 * Builds and runs the editor window for a table of position rows, which may belong to a connected
 * axis, to an axis without a connection or to a file only. The form owns the table and serves as
 * the host of the grid, so cell texts, read-only columns and key checks asked for by the grid are
 * answered from the table here. Transfers and motion are left to a separate step object, which
 * works on the same table and calls back into the form to disable, mark and release controls.
 * SetEnblCtrls derives the resting state of the controls from connection, row count and the tuning
 * window; the Disable and Lock methods cut it down while something runs. The column setup must be
 * repeated whenever the column set or the row labels change.
 */
#include "position/ui/EditPntForm.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/Layout.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/RadioGroup.h"
#include "common/TextUtil.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "platform/Clock.h"
#include "position/PntDivide.h"
#include "position/PntFileOps.h"
#include "position/PntMotionRules.h"
#include "position/ui/PntDialogs.h"
#include "position/ui/PntWidgets.h"

namespace tavi {

// ---- Creation ---------------------------------------------------------------------------------

TEditPntForm::TEditPntForm(QWidget* owner, int32_t model, std::unique_ptr<IPntAxis> axis, IPntFileUi* fileUi)
    : CPntFormBase(owner, "EditPntForm", fileUi), table_(model & 0xFF, int(uint32_t(model) >> 16), std::move(axis)) {
  // Comes first because the captions, the connections and the panel set-up below use the buttons
  // and the program panel it creates.
  BuildExtraParts();

  // The actions start without text; SetCaptionsEditPnt fills it in, so the captions can be set
  // again without rebuilding the menu.
  auto act = [this](const char* name) {
    auto* a = GridMenu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  Insert = act("Insert");
  Delete = act("Delete");
  Clear = act("Clear");
  GridMenu->addSeparator();
  Divide = act("Divide");
  GridMenu->addSeparator();
  SetAccFromVel = act("SetAccFromVel");
  SetAccVelFromDistnc = act("SetAccVelFromDistnc");
  GridMenu->addSeparator();
  JudgeRiskOvershoot = act("JudgeRiskOvershoot");
  // The simple-tuning operations are offered with the tuning panel only.
  for (QAction* a : {SetAccFromVel, SetAccVelFromDistnc, JudgeRiskOvershoot}) a->setVisible(false);
  connect(Insert, &QAction::triggered, this, &TEditPntForm::InsertClick);
  connect(Delete, &QAction::triggered, this, &TEditPntForm::DeleteClick);
  connect(Clear, &QAction::triggered, this, &TEditPntForm::ClearClick);
  connect(Divide, &QAction::triggered, this, &TEditPntForm::tbDivideClick);
  // Insert and Delete work on a single row, so their state is taken from the selection each time
  // the menu opens. The other actions are left as they are.
  connect(PosGrid, &CEditGrid::rowMenuRequested, this, [this](const QPoint& at) {
    Insert->setEnabled(PosGrid->SelOneRow());
    Delete->setEnabled(PosGrid->SelOneRow());
    GridMenu->popup(at);
  });

  // Holds references to the table and to this form, so it must not outlive either. It has to exist
  // before Attach hands it to the common part; the click handlers below look steps_ up only when
  // they run.
  steps_ = std::make_unique<CPntEditSteps>(table_, static_cast<IPntEditUi&>(*this), *ask_);
  Attach(&table_, steps_.get());
  connect(sbMoveAll, &QToolButton::clicked, this, [this] { steps_->sbMoveAllClick(); });
  prg_->SetStart([this] { steps_->sbProgClick(); });
  // The order of the tests matters: HasAxis is asked before the axis is dereferenced, so a form
  // opened on a file simply reports offline.
  prg_->SetOnline([this] { return table_.IsOnline && table_.HasAxis() && table_.Axis()->IsConnected(); });
  prg_->SetFileUi(fileUi_);

  SetCaptionsEditPnt();
  InitPosGridCols();
  SetViewFull();

  const bool onAxis = LayoutForAxis();
  // The wide view is the starting point, and a cleared flag bit switches to the compact one.
  if (!(uint32_t(EnvSetting.Flg0) & kFlg0PosViewNormal)) SetViewCompact();
  status_.LenDecPos = table_.LenDecPos;
  status_.IsAxisInvalid = table_.IsAxisInvalid;
  if (onAxis) {
    LayoutPulseTrain(table_.Prt() == 1);
    // Must precede the row count test below: the two-row layout sets QntPnt to 2, so its grid is
    // kept even if the table came with no rows.
    if (table_.IsLayoutQV) LayoutTwoEnd();
    if (table_.QntPnt < 1) {
      pBottom->hide();
      PosGrid->hide();
    }
    // The program panel is offered only with a live axis that has rows to refer to. It stays
    // hidden otherwise, and the places that store the typed program test that visibility first.
    if (table_.IsOnline && table_.QntPnt > 0) {
      prg_->Setup(table_.AxisEdit, table_.QntPnt);
      pProg->show();
    }
    status_.Force();
    Timer2->start();
  } else {
    ShowInputRange(PosGrid->Col(), PosGrid->Row());
  }
  // Runs after the layouts because it reads the row count they may have changed; FitSize follows,
  // since it measures the parts that are shown by then.
  SetEnblCtrls();
  FitSize();
}

// isVisibleTo(this) tells whether the panel would show if the form did, so the program is still
// stored when the window itself is already hidden. This has to happen before Teardown.
TEditPntForm::~TEditPntForm() {
  // The typed program stays with the axis.
  if (table_.IsOnline && pProg->isVisibleTo(this)) prg_->ToMotion();
  Teardown();
}

// The parts of this editor beside the common ones: the view and division
// buttons, the multi-axis move button and the simple program.
void TEditPntForm::BuildExtraParts() {
  tbModeChange = NewTool(ToolBar, "tbModeChange", QStyle::SP_FileDialogListView);
  tbDivide = NewTool(ToolBar, "tbDivide", QStyle::SP_CustomBase);
  // Replaces the icon NewTool was asked for, so the style value passed above has no lasting
  // effect.
  tbDivide->setIcon(ClipIcon(ClipPic::Divide));
  ToolBar->insertWidget(monitorAct_, tbModeChange);
  ToolBar->addSeparator();
  ToolBar->addWidget(tbDivide);
  connect(tbModeChange, &QToolButton::clicked, this, &TEditPntForm::tbModeChangeClick);
  connect(tbDivide, &QToolButton::clicked, this, &TEditPntForm::tbDivideClick);

  sbMoveAll = NewTool(pMove, "sbMoveAll", QStyle::SP_MediaSeekForward);
  moveButtons_->insertWidget(0, sbMoveAll);

  // prg_ and pProg are the same widget, the first with the panel's own type for its methods. It
  // starts hidden until the constructor finds an online axis with rows.
  prg_ = new CPrgPanel(pJogBase, ask_);
  pProg = prg_;
  pProg->hide();
  jogLines_->addWidget(pProg, 0, Qt::AlignLeft);
}

// Also sets the window title, so calling it after a file has been read replaces the path shown
// there with the axis caption or the general one.
void TEditPntForm::SetCaptionsEditPnt() {
  setWindowTitle(table_.HasAxis() ? AxisCaptionText(table_.AxisEdit, 54) : MsgText(54));
  SetCaptionsCommon();
  Insert->setText(MsgText(169));
  Delete->setText(MsgText(170));
  Clear->setText(MsgText(171));
  Divide->setText(MsgText(173));
  SetAccFromVel->setText(MsgText(1168));
  SetAccVelFromDistnc->setText(MsgText(1169));
  JudgeRiskOvershoot->setText(MsgText(1179));
  const std::pair<QWidget*, int> hints[] = {
      {tbModeChange, 151}, {sbMoveAll, 155}, {tbDivide, 172},
  };
  for (const auto& [w, msg] : hints) w->setToolTip(MsgText(msg));
}

// ---- Grid ------------------------------------------------------------------------------------

void TEditPntForm::InitPosGridCols() {
  // Headers, widths and view membership all come from the table's present column set, which is why
  // this runs again after a file has been read.
  const PntColSet& set = table_.Cols();
  std::vector<SGridCol> cols(kQntPntCol);
  for (int c = 0; c < kQntPntCol; ++c) {
    SGridCol& g = cols[c];
    g.header = PntColHeader(set, table_.ColSet, c);
    g.widthChr = PntColWidthChr(set, table_.ColSet, c);
    g.compact = IsColCompact(set, c);
    g.full = IsColFull(set, c);
    g.compactWide = c >= 1 && c <= kColVib;
    g.leftAlign = c == kColCmnt;
    g.headerOneLine = c == kColNo || c == kColCmnt;
  }
  // The two-row layout changes what the column set gives: column 0 shows labels instead of
  // numbers, and the push column takes the place of the comment in the compact view. ViewCursorCol
  // relies on the comment being hidden there.
  if (table_.IsLayoutQV) {
    cols[kColNo].header = MsgText(893).trimmed();
    int w = 0;
    // Column 0 is as wide as the longest label plus one half-width character: labels of 7 and 9
    // give 10. The labels must therefore be set before this runs.
    for (const QString& l : rowLabel_) w = std::max(w, int(WidthTextHalf(l)));
    cols[kColNo].widthChr = w + 1;
    cols[kColVel].header = FormatMsg(MsgText(199), {MsgText(322), MsgText(set[kColVel].Unit)});
    cols[kColPush].compact = true;
    cols[kColPush].compactWide = false;
    cols[kColPush].widthChr = 2;
    cols[kColCmnt].compact = false;
  }
  // Remembered before Setup, which shows the full view, so that rebuilding the columns does not
  // change the view the user had chosen.
  const bool full = PosGrid->IsViewFull();
  auto order = [&](bool f) {
    std::vector<int> o;
    for (int c = 1; c < kQntPntCol; ++c)
      if (f ? cols[c].full : cols[c].compact) o.push_back(c);
    return o;
  };
  PosGrid->Setup(this, std::move(cols), order(false), order(true));
  if (!full) PosGrid->SetViewCompact();
  // ShowCell moves the cursor without committing, so text left from the former columns is not
  // checked against the new ones.
  PosGrid->ShowCell(kColPos, 0);
}

// The two labels exist only on the form, not in the table. The row test keeps the index inside
// rowLabel_; other cells come from the table.
const QString& TEditPntForm::Text(int col, int row) const {
  if (col == kColNo && table_.IsLayoutQV && row >= 0 && row < 2) return rowLabel_[row];
  return table_.Cell(col, row);
}

// A column outside the table counts as read-only, which also keeps the index into InptLmtCol in
// range.
bool TEditPntForm::IsReadOnly(int col) const {
  return col < 0 || col >= kQntPntCol || table_.InptLmtCol[col].ReadOnly != 0;
}

// Checks one character against the limits of its column; the row number column accepts nothing.
// The character may be changed through key, so the caller must go on with the changed one.
bool TEditPntForm::FilterKey(int col, int row, const QString& text, QChar* key) {
  if (col <= kColNo || col >= kQntPntCol) return false;
  const QString dp = EnvSetting.DecimalPoint;
  // Cell texts use a full stop whatever the setting: with a comma as decimal point, typing 1,5
  // gives 1.5. The limit check below then sees only that form.
  if (!dp.isEmpty() && *key == dp[0]) *key = u'.';
  // A copy, so that relaxing its kind for a minus sign affects this one character and not the
  // column's limits.
  SInptLmt lim = table_.InptLmtCol[col].Inpt();
  // A minus sign for a band (its sign is the push direction) or for an
  // incremental distance passes even where the limits are not negative.
  if (*key == u'-' && (col == kColBand || (col == kColPos && table_.Cell(kColInc, row) == u"1")))
    lim.kind = kInptText;
  return FilterKeyNumInpt(text, *key, lim) == 0;
}

// The full view keeps the column. In the compact view a column beyond kColAcc goes to the comment,
// and where the two-row layout hides the comment, on to the position column. The order of the two
// tests makes that second step possible.
int TEditPntForm::ViewCursorCol(bool full, int col) const {
  if (full) return col;
  if (col > kColAcc) col = kColCmnt;
  if (table_.IsLayoutQV && col == kColCmnt) col = kColPos;
  return col;
}

void TEditPntForm::ShowRefusedCell(int pnt, int col) {
  // Negative values mean that no cell was refused, so callers may pass their results on untested.
  if (pnt < 0 || col < 0) return;
  // The view has to change before ShowCell, since the cursor must land on a column that is shown.
  // Columns from kColDcl on get the full view even if the compact one shows them.
  if (col >= kColDcl || !PosGrid->IsColVisible(col)) SetViewFull();
  PosGrid->ShowCell(col, pnt);
  PosGrid->setFocus();
}

// ---- Views ------------------------------------------------------------------------------------

void TEditPntForm::SetViewFull() { PosGrid->SetViewFull(); }

void TEditPntForm::SetViewCompact() { PosGrid->SetViewCompact(); }

void TEditPntForm::tbModeChangeClick() {
  if (PosGrid->IsViewFull())
    SetViewCompact();
  else
    SetViewFull();
}

// ---- Rows --------------------------------------------------------------------------------------

void TEditPntForm::tbCopyClick() { CopyRows(false); }
void TEditPntForm::tbCutClick() { CopyRows(true); }
void TEditPntForm::tbPasteClick() { PasteRows(); }

void TEditPntForm::tbDivideClick() { DivideRows(0); }

// ---- Files and printing -------------------------------------------------------------------------

int TEditPntForm::ReadFilePnt(const QString& path, bool extended) {
  const int rc = ReadPntFileIntoTable(table_, path, extended);
  if (rc != 0) return rc;
  filePath_ = path;
  ShowFileCut();
  // The file may bring another column set. The rebuild also puts the cursor on the position column
  // of row 0, so the input range is shown after it, for the new cell.
  InitPosGridCols();
  ShowInputRange(PosGrid->Col(), PosGrid->Row());
  ShowChangeFlag();
  setWindowTitle(path);
  FitSize();
  return 0;
}

void TEditPntForm::tbSaveFileClick() {
  // Nothing is saved while a transfer step is under way, because the table may be changing.
  if (!fileUi_ || steps_->StepXfer() != 0) return;
  // What is being typed belongs to the table that is saved.
  if (PosGrid->IsEditingCell() && PosGrid->CommitCurrent() != 0) return;
  // The file carries the program shown for the axis.
  if (table_.IsOnline && pProg->isVisibleTo(this)) {
    // Two stages: the panel's entries go to the axis motion data first and are copied from there
    // into the table's program block. Without motion data for the axis the block keeps what it
    // had.
    prg_->ToMotion();
    if (const SAxisMotion* m = AxisMotionOf(table_.AxisEdit)) {
      std::copy(std::begin(m->PrgStep), std::end(m->PrgStep), std::begin(table_.PrgBlk.PrgStep));
      std::copy(std::begin(m->StpTime), std::end(m->StpTime), std::begin(table_.PrgBlk.StpTime));
      table_.PrgBlk.QntRpt = m->QntRptPrg;
    }
  }
  SaveDone(SavePntTable(table_, *fileUi_, *ask_, SaveName()));
}

// The report object is only pointed to, so it must stay alive as long as printing is possible.
// Null hides the print button.
void TEditPntForm::SetReport(IPntReport* report) {
  report_ = report;
  tbPrint->setEnabled(report != nullptr);
  SetToolVisible(ToolBar, tbPrint, report != nullptr);
}

void TEditPntForm::bPrintClick() {
  // Unlike saving, printing does not commit a cell being edited; it does nothing until the edit
  // has ended.
  if (!report_ || PosGrid->IsEditingCell() || steps_->StepXfer() != 0) return;
  // Both start at -1, so a row that is still negative after the call means there is no cell to
  // show.
  int badPnt = -1, badCol = -1;
  PrintPntTable(table_, *report_, *ask_, windowTitle(), &badPnt, &badCol);
  if (badPnt >= 0) ShowRefusedCell(badPnt, badCol);
}

// ---- Axis layouts and the status panel ---------------------------------------------------------------

void TEditPntForm::LayoutTwoEnd() {
  pulseTrain_ = false;
  // The form and the status object each hold this flag, and the two have to be set together.
  IsAlmTextStat = true;
  status_.IsAlmTextStat = true;
  ToolBar->hide();
  ToolBar1->hide();
  sbGetPos->hide();
  sbMoveAll->hide();
  PosGrid->setEnabled(false);
  PosGrid->SetPlainSelection(true);
  // Fixed at two whatever the table held; the labels, the grid height and the later row count
  // tests in the constructor build on it.
  table_.QntPnt = 2;
  lJvel->setText(MsgText(322));
  Label1->setText(MsgText(322));
  rowLabel_[0] = FormatMsg(QStringLiteral("%s(%d)"), {MsgText(1633), 0});
  rowLabel_[1] = FormatMsg(QStringLiteral("%s(%d)"), {MsgText(1634), 1});
  // Comes after the labels, because the width of column 0 is measured from them.
  InitPosGridCols();
  LayoutStatusPanel();
  SetViewCompact();
  StatusPanel[2]->clear();
  // The grid as high as its two rows.
  PosGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PosGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Header, two rows and the frame at top and bottom: a header of 40, rows of 20 and a frame of 1
  // give 82 pixels. With the scroll bars off, a smaller height would cut off a row.
  PosGrid->setFixedHeight(PosGrid->horizontalHeader()->height() + 2 * PosGrid->verticalHeader()->defaultSectionSize() +
                          2 * PosGrid->frameWidth());
}

// Protocol value 1 has its own display path. For the others the axis readings are gathered into
// one structure, from which status_ works out what ApplyStatus then shows.
void TEditPntForm::DspStat() {
  if (!table_.HasAxis()) return;
  const IPntAxis& a = *table_.Axis();
  if (table_.Prt() == 1) {
    DspStatModbus();
  } else {
    SPntStatAscii in;
    in.curPos = a.CurPosVal();
    in.rplyStat = a.RplyStat();
    in.almCode = a.AlmCode();
    in.errRplyCode = a.ErrRplyCode();
    in.errRplyPending = a.ErrRplyPending();
    ApplyStatus(status_.DspStatAscii(in));
  }
}

// The typed program is stored before the fonts change and the panel is laid out again. The base
// class goes first so that Relayout works with the new font.
void TEditPntForm::SetFontForm(const QFont& font) {
  if (table_.IsOnline && pProg->isVisibleTo(this)) prg_->ToMotion();
  CPntFormBase::SetFontForm(font);
  prg_->Relayout();
}

void TEditPntForm::FitSize() {
  // Wide enough for the full view of the grid, up to a screenful.
  int w = PosGrid->verticalHeader()->width() + PosGrid->verticalScrollBar()->sizeHint().width() +
          2 * PosGrid->frameWidth() + 4;
  // A hidden column reports -1, which the lower bound of 0 keeps from narrowing the sum.
  for (int c = 1; c < kQntPntCol; ++c) w += std::max(0, PosGrid->ColWidthPx(c, PosGrid->IsViewFull()));
  w = std::max({w, pPanel->sizeHint().width(), table_.HasAxis() ? pJogBase->sizeHint().width() : 0});
  // Height is reserved for 1 to 16 rows: an empty table counts as 1 and one of 64 as 16, the rest
  // being reached by scrolling.
  const int rows = std::min(std::max(table_.QntPnt, 1), 16);
  int h = pPanel->sizeHint().height() + (lblFileCut->isVisibleTo(this) ? lblFileCut->sizeHint().height() : 0) +
          PosGrid->horizontalHeader()->height() +
          rows * PosGrid->verticalHeader()->defaultSectionSize() + pBottom->sizeHint().height() + 8;
  if (table_.HasAxis()) h += pJogBase->sizeHint().height();
  // Caps the first size at 1200 by 800 pixels; being a resize and not a maximum, it leaves the
  // user free to enlarge the window.
  resize(std::min(w, 1200), std::min(h, 800));
}

// ---- Transfers and motion ----------------------------------------------------------------------------

void TEditPntForm::SetAsk(IPntAsk* ask) {
  // The base class settles ask_ first, and the panel is given that member rather than the
  // argument, so both use the same object.
  CPntFormBase::SetAsk(ask);
  prg_->SetAsk(ask_);
}

void TEditPntForm::StartOnline() {
  if (!table_.HasAxis()) return;
  steps_->StartOnline();
}

// ---- The simple program --------------------------------------------------------------------------

void TEditPntForm::ClearPrgWait() {
  // The two-row layout keeps the plain selection that LayoutTwoEnd turned on, so neither this nor
  // SetPrgWait touches it.
  if (!table_.IsLayoutQV) PosGrid->SetPlainSelection(false);
}

void TEditPntForm::SetPrgWait() {
  if (!table_.IsLayoutQV) PosGrid->SetPlainSelection(true);
}

void TEditPntForm::ProgToMotion() { prg_->ToMotion(); }

void TEditPntForm::DisableCtrlsProg() {
  // A running program locks what a single move locks and also Play and Step. Stop is in neither
  // list, so it stays usable.
  DisableCtrlsMove();
  for (QWidget* w : std::initializer_list<QWidget*>{sbPlay, sbStep}) w->setEnabled(false);
  RaiseButton(Btn::Play);
  RaiseButton(Btn::Step);
  prg_->SetRunning(true);
}

void TEditPntForm::ShowRemCount(bool endless) { prg_->ShowRemCount(endless); }
void TEditPntForm::SetPrgCursor(int idx) { prg_->SetCursor(idx); }
void TEditPntForm::SetPrgBlink(bool off) { prg_->SetBlinkOff(off); }
int TEditPntForm::PrgCursor() const { return prg_->Cursor(); }

// ---- Control states ----------------------------------------------------------------------------------

// ---- Simple tuning -------------------------------------------------------------------------------

void TEditPntForm::AttachTunePanel(QWidget* widget, IPntTunePanel* panel) {
  // The cast holds only while the form's top layout is a vertical box. The panel goes directly
  // above the grid, at the grid's present index.
  auto* top = static_cast<QVBoxLayout*>(layout());
  // The panel is wider than the grid's window on a small screen: it
  // scrolls sideways rather than widen the window beyond the screen.
  top->insertWidget(top->indexOf(PosGrid), PutInSideScrollingRow(widget));
  // Stays null on a form without tuning, which is why each use tests it.
  tune_ = panel;
}

void TEditPntForm::SetActuatorSetting(const std::array<uint32_t, 6>& words) {
  if (tune_) tune_->SetActuatorSetting(words);
}

void TEditPntForm::SetEnblSaveCtl(bool on) {
  tbSaveCtl->setEnabled(on);
  tbSaveCtl->update();
}

// Besides the range text, this keeps the tuning panel on the row of the cursor.
void TEditPntForm::ShowInputRange(int col, int row) {
  CPntFormBase::ShowInputRange(col, row);
  if (tune_) tune_->UpdatePanelByRow(row);
}

bool TEditPntForm::event(QEvent* e) {
  // The tuning panel is told first, and the event still goes to the base class, so normal handling
  // is not cut short.
  if (e->type() == QEvent::WindowActivate && tune_) tune_->Activated();
  if (e->type() == QEvent::FontChange && tune_) tune_->FontChanged();
  return CPntFormBase::event(e);
}

// Sets the resting state from three conditions: c, a connected axis; r, at least one row; t, this
// axis not being held by the tuning window. It is also the way back from the Disable methods.
void TEditPntForm::SetEnblCtrls() {
  const bool c = table_.IsOnline && table_.HasAxis() && table_.Axis()->IsConnected();
  // False only if the tuning window reports this very axis: 3 against AxisEdit 3 locks, 3 against
  // 2 does not. A negative AxisEdit, meaning no axis, is exempt even if the callback returns the
  // same value.
  const bool t = !env_.tuneWindowAxis || env_.tuneWindowAxis() != table_.AxisEdit || table_.AxisEdit < 0;
  const bool r = table_.QntPnt > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbStop, sbServo, sbHome, sbAlarm})
    w->setEnabled(c && t);
  sbGetPos->setEnabled(c && r);
  for (QWidget* w : std::initializer_list<QWidget*>{sbPlay, sbStep, sbMoveAll, tbRfrsh}) w->setEnabled(c && r && t);
  // An offline table needs no connection here, an online one does; both need rows.
  tbSaveCtl->setEnabled((!table_.IsOnline || c) && r && t);
  for (QWidget* w : std::initializer_list<QWidget*>{tbSaveFile, tbCut, tbCopy, tbPaste, tbDivide, tbModeChange})
    w->setEnabled(r);
  tbPrint->setEnabled(r && report_);
  tbMonitor->setEnabled(c);
  PosGrid->setEnabled(!table_.IsLayoutQV);
  PosGrid->SetReadOnlyLook(table_.IsLayoutQV);
  RaiseButton(Btn::Play);
  RaiseButton(Btn::Step);
  prg_->SetRunning(false);
  prg_->setEnabled(table_.IsOnline && c && r);
  prg_->sbProg->setEnabled(t);
  ClearPrgWait();
  for (QToolButton* j : {sbJogF, sbJogB}) j->update();
  // A disabled widget cannot take the keyboard focus, so this follows the lines that set the state
  // of the grid.
  FocusGrid();
  // Must come after the enabling above, because it overrides the state of tbSaveCtl: with t false
  // that button was just turned off, and an open tool window turns it on again.
  if (!t) LockCtrlsTool();
  SetCanSaveCtl();
  if (tune_) tune_->UpdatePanelByRow(PosGrid->Row());
}

void TEditPntForm::DisableCtrlsXfer() {
  // The strictest set: Stop, the monitor button and the program panel go too, unlike during a
  // move. The view button is left out, so the view can still be switched.
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbGetPos, sbPlay, sbStep, sbStop, sbMoveAll,
                                                    sbServo, sbHome, sbAlarm, tbSaveFile, tbSaveCtl, tbRfrsh,
                                                    tbPrint, tbCut, tbCopy, tbPaste, tbMonitor, tbDivide, PosGrid,
                                                    prg_})
    w->setEnabled(false);
  RaiseButton(Btn::Play);
  RaiseButton(Btn::Step);
  PosGrid->SetReadOnlyLook(true);
  SetCanSaveCtl();
}

void TEditPntForm::DisableCtrlsMove() {
  // Stop, Play, Step and the monitor button are deliberately absent, as they must stay usable
  // during a move; DisableCtrlsProg adds Play and Step for a program.
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbGetPos, sbMoveAll, sbServo, sbHome, sbAlarm,
                                                    tbSaveFile, tbSaveCtl, tbRfrsh, tbPrint, tbCut, tbCopy, tbPaste,
                                                    tbDivide, PosGrid})
    w->setEnabled(false);
  PosGrid->SetReadOnlyLook(true);
  SetCanSaveCtl();
}

void TEditPntForm::LockCtrlsTool() {
  for (QWidget* w : std::initializer_list<QWidget*>{tbRfrsh, sbJogB, sbJogF, sbMoveAll, sbStep, sbPlay, sbStop,
                                                    sbServo, sbHome, sbAlarm, prg_->sbProg})
    w->setEnabled(false);
  // Without a callback the button is off. SetCanSaveCtl follows each change of this button here,
  // as in the other state methods.
  tbSaveCtl->setEnabled(env_.toolWindowOpen && env_.toolWindowOpen());
  SetCanSaveCtl();
}

void TEditPntForm::UnlockCtrlsTool() {
  // The same widgets as in LockCtrlsTool, including tbSaveCtl, which is set separately there. A
  // widget added to one list belongs in the other, or it would stay locked.
  for (QWidget* w : std::initializer_list<QWidget*>{tbSaveCtl, tbRfrsh, sbJogB, sbJogF, sbMoveAll, sbStep, sbPlay,
                                                    sbStop, sbServo, sbHome, sbAlarm, prg_->sbProg})
    w->setEnabled(true);
  SetCanSaveCtl();
}

}  // namespace tavi

#include "moc_EditPntForm.cpp"
