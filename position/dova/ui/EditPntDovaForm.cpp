/*
 * Puts the position table of a small controller into an editing window and connects its grid,
 * buttons and menus to the table's rules and the transfer and motion steps. The constructor gives
 * the axis to the table, builds the steps on that table, sets up the columns and the view, and
 * then lays the window out for an axis or for a file. Afterwards the pattern decides which
 * columns, menus and buttons apply, and reading a file repeats the column setup because it can
 * bring another pattern. SetEnblCtrls restores the controls that the two disabling methods switch
 * off for a transfer or a movement.
 */
#include "position/dova/ui/EditPntDovaForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "data/AxisText.h"
#include "position/PntMotionRules.h"

namespace tavi {

namespace {

constexpr int kMsgChngSpd = 925;

}  // namespace

// The cast to uint32_t makes the shift fill with zeros, so a value with its top bit set still
// gives a row of 0 to 65535. For example, 0x00030002 means model row 3 and column set 2. The axis
// moves into table_, so the body asks the table for it.
TEditPntDovaForm::TEditPntDovaForm(QWidget* owner, int32_t model, std::unique_ptr<IPntAxis> axis, int pattern,
                                   IPntFileUi* fileUi)
    : CPntFormBase(owner, "EditPntDovaForm", fileUi), table_(int(uint32_t(model) >> 16), pattern, std::move(axis)) {
  table_.ColSet = model & 0xFF;
  // The speed-change button of pattern 1 follows the motion buttons.
  sbChngSpd = NewTextTool(pMove, "sbChngSpd", MsgText(kMsgChngSpd));
  sbChngSpd->setCheckable(true);
  moveButtons_->addWidget(sbChngSpd);

  // The row menu: numbered tables only (patterns 6 and -1).
  QAction* ins = GridMenu->addAction(MsgText(169));
  QAction* del = GridMenu->addAction(MsgText(170));
  QAction* clr = GridMenu->addAction(MsgText(171));
  GridMenu->addSeparator();
  Divide = GridMenu->addAction(MsgText(173));
  Divide->setObjectName(QStringLiteral("Divide"));
  connect(ins, &QAction::triggered, this, &TEditPntDovaForm::InsertClick);
  connect(del, &QAction::triggered, this, &TEditPntDovaForm::DeleteClick);
  connect(clr, &QAction::triggered, this, &TEditPntDovaForm::ClearClick);
  connect(Divide, &QAction::triggered, this, &TEditPntDovaForm::tbDivideClick);
  connect(PosGrid, &CEditGrid::rowMenuRequested, this, [this, ins, del](const QPoint& at) {
    // Named patterns have a fixed set of positions and get no row menu. Insert and delete need a
    // selection of one row; clear and divide are not restricted here.
    if (!DovaIsNumbered(table_.PioPattern)) return;
    ins->setEnabled(PosGrid->SelOneRow());
    del->setEnabled(PosGrid->SelOneRow());
    GridMenu->popup(at);
  });

  // The window serves the steps in two roles, as the common editor and as this editor. table_ is
  // declared before steps_, so it is destroyed after them.
  steps_ = std::make_unique<CDovaSteps>(table_, static_cast<IPntEditUi&>(*this), static_cast<IDovaEditUi&>(*this),
                                        *ask_);
  Attach(&table_, steps_.get());
  connect(sbChngSpd, &QToolButton::clicked, this, [this] { steps_->sbChngSpdClick(); });

  setWindowTitle(table_.HasAxis() ? AxisCaptionText(table_.AxisEdit, 54) : MsgText(54));
  SetCaptionsCommon();
  sbChngSpd->setToolTip(MsgText(kMsgChngSpd));
  // The columns and both navigation orders have to be in the grid before a view is chosen.
  InitPosGridCols();
  ApplyPatternView();

  const bool onAxis = LayoutForAxis();
  // The button needs an axis and pattern 1. An unknown pattern shows the speed-change columns but
  // not this button.
  const bool chngSpd = onAxis && table_.PioPattern == 1;
  sbChngSpd->setVisible(chngSpd);
  sbChngSpd->setEnabled(chngSpd);
  status_.LenDecPos = 2;
  status_.IsAxisInvalid = table_.IsAxisInvalid;
  if (onAxis) {
    LayoutPulseTrain(true);  // small controllers speak the register protocol only
    // An axis that reports no positions, with MAXP 0 or below, leaves nothing to edit, so the grid
    // is hidden.
    if (table_.QntPnt < 1) {
      pBottom->hide();
      PosGrid->hide();
    }
    status_.Force();
  } else {
    ShowInputRange(PosGrid->Col(), PosGrid->Row());
  }
  SetEnblCtrls();
  resize(760, onAxis ? 520 : 360);
}

// Runs while table_ and steps_ still exist, since members are destroyed after the destructor's
// body.
TEditPntDovaForm::~TEditPntDovaForm() { Teardown(); }

// ---- Grid ----------------------------------------------------------------------------------------

void TEditPntDovaForm::InitPosGridCols() {
  std::vector<SGridCol> cols(kQntPntColDova);
  for (int c = 0; c < kQntPntColDova; ++c) {
    const SPntGridCol& g = PntGridColTblDova[c];
    SGridCol& col = cols[c];
    col.header = g.Unit < 0 ? MsgText(g.Title) : FormatMsg(MsgText(199), {MsgText(g.Title), MsgText(g.Unit)});
    int w = 0;
    // A title may span several lines, so its widest line counts, not its whole length.
    for (const QString& line : col.header.split(u'\n')) w = std::max(w, int(WidthTextHalf(line)));
    // The column also has to hold its longest number: 4 digits, 2 decimals, a sign and a decimal
    // point need 8 characters.
    col.widthChr = std::max(w, g.Digits + g.Decimals + (g.Min < 0 ? 1 : 0) + (g.Decimals > 0 ? 1 : 0));
    col.compact = c == kDvName || DovaColInCompact(c);
    col.full = true;
    col.leftAlign = c == kDvCmnt;
    col.headerOneLine = c == kDvName || c == kDvCmnt;
  }
  // Numbers replace the names here, so column 0 gets another title and a fixed width.
  if (DovaIsNumbered(table_.PioPattern)) {
    cols[kDvName].header = MsgText(102);
    cols[kDvName].widthChr = 5;
  }
  PosGrid->Setup(this, std::move(cols), DovaViewOrder(false), DovaViewOrder(true));
  PosGrid->ShowCell(kDvPos, 0);
}

// The view follows the pattern: full in patterns 1 and -1, else compact.
void TEditPntDovaForm::ApplyPatternView() {
  if (DovaUsesSpeedChange(table_.PioPattern))
    PosGrid->SetViewFull();
  else
    PosGrid->SetViewCompact();
}

// Besides the name column, this locks the columns that UpdateColumnLimits marked because the axis
// lacks their record item.
bool TEditPntDovaForm::IsReadOnly(int col) const {
  return col <= kDvName || col >= kQntPntColDova || table_.InptLmtCol[col].ReadOnly != 0;
}

bool TEditPntDovaForm::FilterKey(int col, int row, const QString& text, QChar* key) {
  (void)row;
  if (col <= kDvName || col >= kQntPntColDova) return false;
  const QString dp = EnvSetting.DecimalPoint;
  // The user's decimal sign is turned into a point through the pointer, so the caller receives the
  // point as well and the cell text has one form for parsing.
  if (!dp.isEmpty() && *key == dp[0]) *key = u'.';
  // This is a copy, so the switch to free text below holds for this key only and leaves the
  // column's limits alone.
  SInptLmt lim = table_.InptLmtCol[col].Inpt();
  // A minus sign anywhere in the position, push-width and speed-change
  // position columns (the check of the cell judges it).
  if (*key == u'-' && (col == kDvPos || col == kDvPushW || col == kDvChgPos)) lim.kind = kInptText;
  return FilterKeyNumInpt(text, *key, lim) == 0;
}

// The compact view hides columns 8 and 9, so a cursor standing there moves to the comment, the
// next column still shown.
int TEditPntDovaForm::ViewCursorCol(bool full, int col) const {
  return !full && (col == kDvChgPos || col == kDvChgVel) ? kDvCmnt : col;
}

void TEditPntDovaForm::ShowInputRange(int col, int row) {
  // A file's table gets its text even while the grid is not visible yet, as when the constructor
  // calls this. With an axis, a hidden grid clears the panel.
  StatusPanel[2]->setText(PosGrid->isVisible() || !table_.HasAxis() ? table_.InputRangeText(col, row) : QString());
}

// A refused cell is always shown: the full view when its column is hidden.
void TEditPntDovaForm::ShowRefusedCell(int pnt, int col) {
  // -1 stands for no cell, as the searches for a refused cell report it.
  if (pnt < 0 || col < 0) return;
  if (!PosGrid->IsColVisible(col)) PosGrid->SetViewFull();
  PosGrid->ShowCell(col, pnt);
  PosGrid->setFocus();
}

// ---- Files and printing ------------------------------------------------------------------------------

int TEditPntDovaForm::ReadFilePnt(const QString& path, bool extended) {
  const int rc = ReadDovaFileIntoTable(table_, path, extended);
  // After a failed read the title, the path and the columns stay as they were.
  if (rc != 0) return rc;
  filePath_ = path;
  ShowFileCut();
  // The file may have changed the pattern, and with it the title and width of column 0 and the
  // choice of view, so both are set up again.
  InitPosGridCols();
  ApplyPatternView();
  ShowInputRange(PosGrid->Col(), PosGrid->Row());
  ShowChangeFlag();
  setWindowTitle(path);
  return 0;
}

void TEditPntDovaForm::tbSaveFileClick() {
  if (!fileUi_ || steps_->StepXfer() != 0) return;
  // The cell being edited is committed first, so its text reaches the file; if the commit is
  // refused, nothing is saved.
  if (PosGrid->IsEditingCell() && PosGrid->CommitCurrent() != 0) return;
  SaveDone(SaveDovaTable(table_, *fileUi_, *ask_, SaveName()));
}

void TEditPntDovaForm::SetReport(IDovaReport* report) {
  report_ = report;
  // The print button is shown only while there is a report to print with; SetEnblCtrls then
  // decides whether it can be used.
  SetToolVisible(ToolBar, tbPrint, report != nullptr);
  SetEnblCtrls();
}

void TEditPntDovaForm::bPrintClick() {
  // Unlike saving, printing does not commit an open cell but simply does nothing until the edit
  // has ended.
  if (!report_ || PosGrid->IsEditingCell() || steps_->StepXfer() != 0) return;
  int badPnt = -1, badCol = -1;
  PrintDovaTable(table_, *report_, *ask_, windowTitle(), &badPnt, &badCol);
  // badPnt is still -1 when no cell was refused, and the cursor then stays where it is.
  if (badPnt >= 0) ShowRefusedCell(badPnt, badCol);
}


// ---- Transfers and motion ---------------------------------------------------------------------------------

void TEditPntDovaForm::StartOnline() {
  if (!table_.HasAxis()) return;
  StatusPanel[3]->setText(MsgText(187));
  steps_->StartOnline();
}

bool TEditPntDovaForm::IsChngSpdDown() const { return sbChngSpd->isChecked(); }
void TEditPntDovaForm::SetChngSpdDown(bool down) { sbChngSpd->setChecked(down); }

// ---- Control states ----------------------------------------------------------------------------------------

void TEditPntDovaForm::SetEnblCtrls() {
  // c stands for a live connection and n for a table with rows. Motion buttons need c, file and
  // clipboard buttons n, and those that work on a position of the axis need both.
  const bool c = table_.IsOnline && table_.HasAxis() && table_.Axis()->IsConnected();
  const bool n = table_.QntPnt > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbStop, sbServo, sbHome, sbAlarm, tbMonitor})
    w->setEnabled(c);
  for (QWidget* w : std::initializer_list<QWidget*>{sbGetPos, sbPlay, sbStep, tbRfrsh}) w->setEnabled(c && n);
  for (QWidget* w : std::initializer_list<QWidget*>{tbSaveFile, tbCut, tbCopy, tbPaste}) w->setEnabled(n);
  tbPrint->setEnabled(n && report_);
  // A table without an axis needs only rows here, while an online one also needs its connection.
  tbSaveCtl->setEnabled(n && (!table_.IsOnline || c));
  sbChngSpd->setEnabled(table_.PioPattern == 1 && c && n);
  // Takes back what DisableCtrlsXfer and DisableCtrlsMove did to the grid.
  PosGrid->setEnabled(true);
  PosGrid->SetReadOnlyLook(false);
  RaiseButton(Btn::Play);
  RaiseButton(Btn::Step);
  FocusGrid();
  SetCanSaveCtl();
}

// During a transfer even stop, monitor and the speed-change button are off, and Play and Step are
// raised.
void TEditPntDovaForm::DisableCtrlsXfer() {
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbGetPos, sbPlay, sbStep, sbStop, sbServo, sbHome,
                                                    sbAlarm, tbSaveFile, tbSaveCtl, tbRfrsh, tbPrint, tbCut, tbCopy,
                                                    tbPaste, tbMonitor, sbChngSpd, PosGrid})
    w->setEnabled(false);
  RaiseButton(Btn::Play);
  RaiseButton(Btn::Step);
  PosGrid->SetReadOnlyLook(true);
  SetCanSaveCtl();
}

// Stop, Play, Step, the monitor and the speed-change button are left out on purpose of this list:
// they keep their state during a movement, so it can still be stopped. Play and Step are not
// raised either.
void TEditPntDovaForm::DisableCtrlsMove() {
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbGetPos, sbServo, sbHome, sbAlarm, tbSaveFile,
                                                    tbSaveCtl, tbRfrsh, tbPrint, tbCut, tbCopy, tbPaste, PosGrid})
    w->setEnabled(false);
  PosGrid->SetReadOnlyLook(true);
  SetCanSaveCtl();
}

}  // namespace tavi

#include "moc_EditPntDovaForm.cpp"
