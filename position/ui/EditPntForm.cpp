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

namespace {

constexpr int kTimer1Ms = 100;
constexpr int kTimer2Ms = 10;

PntDlgRunner g_dlgRunner;

class CProgramPntAsk final : public IPntAsk {
 public:
  int Box(const QString& text, unsigned flags) override { return ShowMsgBox(text, flags); }
  int BoxAxisPnt(int n, int m, int axis, int pnt, unsigned flags) override {
    return ShowMsgBoxAxisPnt(n, m, axis, pnt, flags);
  }
  int ErrBox(int code, int axis, int pnt) override { return DspMsgErr(code, axis, pnt); }
};

}  // namespace

void SetPntDlgRunner(PntDlgRunner runner) { g_dlgRunner = std::move(runner); }

int RunPntDlg(QDialog& dlg) { return g_dlgRunner ? g_dlgRunner(dlg) : dlg.exec(); }

IPntAsk& ProgramPntAsk() {
  static CProgramPntAsk ask;
  return ask;
}

// ---- Creation ---------------------------------------------------------------------------------

TEditPntForm::TEditPntForm(QWidget* owner, int32_t model, std::unique_ptr<IPntAxis> axis, IPntFileUi* fileUi)
    : QWidget(owner),
      table_(model & 0xFF, int(uint32_t(model) >> 16), std::move(axis)),
      ask_(&ProgramPntAsk()),
      fileUi_(fileUi) {
  setObjectName(QStringLiteral("EditPntForm"));
  setAttribute(Qt::WA_DeleteOnClose, true);
  setProperty("helpContext", 10);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  BuildTopBar();
  BuildMotionArea();
  PosGrid = new CEditGrid(this);
  PosGrid->setObjectName(QStringLiteral("PosGrid"));
  BuildBottomBar();
  top->addWidget(pPanel);
  top->addWidget(pJogBase);
  top->addWidget(PosGrid, 1);
  top->addWidget(pBottom);

  GridMenu = new QMenu(this);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));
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
  connect(PosGrid, &CEditGrid::rowMenuRequested, this, [this](const QPoint& at) {
    Insert->setEnabled(PosGrid->SelOneRow());
    Delete->setEnabled(PosGrid->SelOneRow());
    GridMenu->popup(at);
  });

  timers_ = std::make_unique<CPntFormTimers>(this, kTimer1Ms, kTimer2Ms, [this] { Timer1Timer(); },
                                              [this] { Timer2Timer(); });
  Timer1 = timers_->Timer(1);
  Timer2 = timers_->Timer(2);
  steps_ = std::make_unique<CPntEditSteps>(table_, static_cast<IPntEditUi&>(*this), *ask_);
  WireMotionButtons();
  prg_->SetStart([this] { steps_->sbProgClick(); });
  prg_->SetOnline([this] { return table_.IsOnline && table_.HasAxis() && table_.Axis()->IsConnected(); });
  prg_->SetFileUi(fileUi_);

  table_.SetChangeHook([this](int first, int last) {
    PosGrid->RowsChanged(first, last);
    ShowChangeFlag();
  });

  SetCaptionsEditPnt();
  InitPosGridCols();
  SetViewFull();
  LayoutStatusPanel();

  const bool onAxis = table_.HasAxis();
  pServo->setVisible(onAxis);
  pJogBase->setVisible(onAxis);
  SetToolVisible(ToolBar, tbMonitor, onAxis);
  SetToolVisible(ToolBar, tbRfrsh, onAxis);
  if (!(uint32_t(EnvSetting.Flg0) & kFlg0PosViewNormal)) SetViewCompact();
  status_.LenDecPos = table_.LenDecPos;
  status_.IsAxisInvalid = table_.IsAxisInvalid;
  if (onAxis) {
    LayoutPulseTrain();
    if (table_.IsLayoutQV) LayoutTwoEnd();
    if (table_.QntPnt < 1) {
      pBottom->hide();
      PosGrid->hide();
    }
    if (table_.IsOnline && table_.QntPnt > 0) {
      prg_->Setup(table_.AxisEdit, table_.QntPnt);
      pProg->show();
    }
    status_.Force();
    Timer2->start();
  } else {
    ShowInputRange(PosGrid->Col(), PosGrid->Row());
  }
  SetEnblCtrls();
  FitSize();
}

TEditPntForm::~TEditPntForm() {
  // The typed program stays with the axis.
  if (table_.IsOnline && pProg->isVisibleTo(this)) prg_->ToMotion();
  // A transfer gives up its busy bit, a motion still running is stopped.
  steps_->Shutdown();
  table_.SetChangeHook(nullptr);
  // The grid reads the table through this window: it goes first.
  delete PosGrid;
  PosGrid = nullptr;
}

void TEditPntForm::BuildTopBar() {
  pPanel = NewFrame(this, "pPanel");
  auto* row = new QHBoxLayout(pPanel);
  row->setContentsMargins(2, 2, 2, 2);
  ToolBar = new QToolBar(pPanel);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(20, 20));
  tbSaveFile = NewTool(ToolBar, "tbSaveFile", QStyle::SP_DialogSaveButton);
  tbSaveCtl = NewTool(ToolBar, "tbSaveCtl", QStyle::SP_ArrowDown);
  tbRfrsh = NewTool(ToolBar, "tbRfrsh", QStyle::SP_BrowserReload);
  tbPrint = NewTool(ToolBar, "tbPrint", QStyle::SP_FileDialogDetailedView);
  tbCut = NewTool(ToolBar, "tbCut", QStyle::SP_CustomBase);
  tbCut->setIcon(ClipIcon(ClipPic::Cut));
  tbCopy = NewTool(ToolBar, "tbCopy", QStyle::SP_CustomBase);
  tbCopy->setIcon(ClipIcon(ClipPic::Copy));
  tbPaste = NewTool(ToolBar, "tbPaste", QStyle::SP_CustomBase);
  tbPaste->setIcon(ClipIcon(ClipPic::Paste));
  tbModeChange = NewTool(ToolBar, "tbModeChange", QStyle::SP_FileDialogListView);
  tbMonitor = NewTool(ToolBar, "tbMonitor", QStyle::SP_ComputerIcon);
  tbDivide = NewTool(ToolBar, "tbDivide", QStyle::SP_CustomBase);
  tbDivide->setIcon(ClipIcon(ClipPic::Divide));
  for (QToolButton* b : {tbSaveFile, tbSaveCtl, tbRfrsh, tbPrint}) ToolBar->addWidget(b);
  ToolBar->addSeparator();
  for (QToolButton* b : {tbCut, tbCopy, tbPaste}) ToolBar->addWidget(b);
  ToolBar->addSeparator();
  for (QToolButton* b : {tbModeChange, tbMonitor}) ToolBar->addWidget(b);
  ToolBar->addSeparator();
  ToolBar->addWidget(tbDivide);
  // Printing comes with the report printer: until then its button stays
  // hidden.
  tbPrint->setEnabled(false);
  SetToolVisible(ToolBar, tbPrint, false);
  connect(tbSaveFile, &QToolButton::clicked, this, &TEditPntForm::tbSaveFileClick);
  connect(tbSaveCtl, &QToolButton::clicked, this, &TEditPntForm::bSaveCtClick);
  connect(tbRfrsh, &QToolButton::clicked, this, &TEditPntForm::tbRfrshClick);
  connect(tbCut, &QToolButton::clicked, this, &TEditPntForm::tbCutClick);
  connect(tbCopy, &QToolButton::clicked, this, &TEditPntForm::tbCopyClick);
  connect(tbPaste, &QToolButton::clicked, this, &TEditPntForm::tbPasteClick);
  connect(tbModeChange, &QToolButton::clicked, this, &TEditPntForm::tbModeChangeClick);
  connect(tbDivide, &QToolButton::clicked, this, &TEditPntForm::tbDivideClick);
  connect(tbPrint, &QToolButton::clicked, this, &TEditPntForm::bPrintClick);

  ToolBar1 = new QToolBar(pPanel);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  tbMonitor2 = NewTool(ToolBar1, "tbMonitor2", QStyle::SP_ComputerIcon);
  tbStop = NewTool(ToolBar1, "tbStop", QStyle::SP_MediaStop);
  ToolBar1->addWidget(tbMonitor2);
  ToolBar1->addSeparator();
  ToolBar1->addWidget(tbStop);
  connect(tbStop, &QToolButton::clicked, this, &TEditPntForm::sbStopClick);
  ToolBar1->hide();
  ToolBar1->setEnabled(false);

  pServo = NewFrame(pPanel, "pServo");
  auto* sv = new QHBoxLayout(pServo);
  sv->setContentsMargins(4, 0, 4, 0);
  Label4 = NewLabel(pServo, "Label4");
  pPnow = NewPanel(pServo, "pPnow");
  pPnow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label5 = NewLabel(pServo, "Label5");
  pStat = NewPanel(pServo, "pStat");
  pnlEMG = NewPanel(pServo, "pnlEMG");
  for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(pPnow), static_cast<QWidget*>(Label5),
                     static_cast<QWidget*>(pStat), static_cast<QWidget*>(pnlEMG)})
    sv->addWidget(w);

  row->addWidget(ToolBar);
  row->addWidget(ToolBar1);
  row->addStretch();
  row->addWidget(pServo);
}

void TEditPntForm::BuildMotionArea() {
  pJogBase = NewFrame(this, "pJogBase");
  auto* row = new QHBoxLayout;
  row->setContentsMargins(2, 2, 2, 2);

  pJog = NewFrame(pJogBase, "pJog");
  pJog->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* jog = new QHBoxLayout(pJog);
  auto* jogButtons = new QVBoxLayout;
  sbJogB = NewTextTool(pJog, "sbJogB", QString());
  sbJogF = NewTextTool(pJog, "sbJogF", QString());
  sbGetPos = NewTextTool(pJog, "sbGetPos", QString());
  for (QToolButton* b : {sbJogB, sbJogF, sbGetPos}) {
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    jogButtons->addWidget(b);
  }
  gbJog = new QGroupBox(pJog);
  gbJog->setObjectName(QStringLiteral("gbJog"));
  auto* gj = new QGridLayout(gbJog);
  cbJog = new QCheckBox(gbJog);
  cbJog->setObjectName(QStringLiteral("cbJog"));
  lJvel = NewLabel(gbJog, "lJvel");
  pJvel = NewPanel(gbJog, "pJvel");
  lJunit = NewLabel(gbJog, "lJunit");
  tbrJvel = new QSlider(Qt::Horizontal, gbJog);
  tbrJvel->setObjectName(QStringLiteral("tbrJvel"));
  tbrJvel->setRange(1, kQntJogSpd);
  tbrJvel->setValue(3);
  tbrJvel->setPageStep(1);
  lSlow = NewLabel(gbJog, "lSlow");
  lFast = NewLabel(gbJog, "lFast");
  gj->addWidget(cbJog, 0, 0, 1, 3);
  gj->addWidget(lJvel, 1, 0);
  gj->addWidget(pJvel, 1, 1);
  gj->addWidget(lJunit, 1, 2);
  gj->addWidget(tbrJvel, 2, 0, 1, 3);
  gj->addWidget(lSlow, 3, 0);
  gj->addWidget(lFast, 3, 2, Qt::AlignRight);
  auto* inch = new QVBoxLayout;
  cbInch = new QCheckBox(pJog);
  cbInch->setObjectName(QStringLiteral("cbInch"));
  rgInch = new CRadioGroup(pJog);
  rgInch->setObjectName(QStringLiteral("rgInch"));
  rgInch->SetItems({QStringLiteral("0.03mm"), QStringLiteral("0.10mm"), QStringLiteral("0.50mm")});
  rgInch->SetItemIndex(0);
  rgInch->setMinimumSize(6 * WidthW(this), 4 * fontMetrics().height() + 10);
  inch->addWidget(cbInch);
  inch->addWidget(rgInch);
  jog->addLayout(jogButtons);
  jog->addWidget(gbJog);
  jog->addLayout(inch);

  pMove = NewFrame(pJogBase, "pMove");
  pMove->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* mv = new QGridLayout(pMove);
  Label3 = NewLabel(pMove, "Label3");
  Label1 = NewLabel(pMove, "Label1");
  pMvel = NewPanel(pMove, "pMvel");
  pMvel->setText(QStringLiteral("100"));
  Label2 = NewLabel(pMove, "Label2");
  tbrMvel = new QSlider(Qt::Horizontal, pMove);
  tbrMvel->setObjectName(QStringLiteral("tbrMvel"));
  tbrMvel->setRange(1, 10);
  tbrMvel->setValue(10);
  sbMoveAll = NewTool(pMove, "sbMoveAll", QStyle::SP_MediaSeekForward);
  sbStep = NewTool(pMove, "sbStep", QStyle::SP_MediaSkipForward);
  sbPlay = NewTool(pMove, "sbPlay", QStyle::SP_MediaPlay);
  sbStop = NewTool(pMove, "sbStop", QStyle::SP_MediaStop);
  lPosVel = NewLabel(pMove, "lPosVel");
  lPosVel->hide();
  mv->addWidget(Label3, 0, 0, 1, 4);
  mv->addWidget(Label1, 1, 0);
  mv->addWidget(pMvel, 1, 1);
  mv->addWidget(Label2, 1, 2);
  mv->addWidget(tbrMvel, 2, 0, 1, 4);
  auto* mvButtons = new QHBoxLayout;
  for (QToolButton* b : {sbMoveAll, sbStep, sbPlay, sbStop}) mvButtons->addWidget(b);
  mv->addLayout(mvButtons, 3, 0, 1, 4);

  pSV_HM = NewFrame(pJogBase, "pSV_HM");
  pSV_HM->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* svhm = new QVBoxLayout(pSV_HM);
  sbServo = NewTextTool(pSV_HM, "sbServo", QString());
  sbHome = NewTextTool(pSV_HM, "sbHome", QString());
  sbAlarm = NewTextTool(pSV_HM, "sbAlarm", QString());
  for (QToolButton* b : {sbServo, sbHome, sbAlarm}) {
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    svhm->addWidget(b);
  }
  sbServo->setIcon(GlyphIcon(PntGlyph::ServoOff));
  sbHome->setIcon(GlyphIcon(PntGlyph::HomeOff));
  sbAlarm->setIcon(GlyphIcon(PntGlyph::AlarmOff));

  prg_ = new CPrgPanel(pJogBase, ask_);
  pProg = prg_;
  pProg->hide();

  row->addWidget(pJog);
  row->addWidget(pMove);
  row->addWidget(pSV_HM);
  row->addStretch();
  auto* lines = new QVBoxLayout;
  lines->setContentsMargins(0, 0, 0, 0);
  lines->addLayout(row);
  lines->addWidget(pProg, 0, Qt::AlignLeft);
  pJogBase->setLayout(lines);
}

void TEditPntForm::BuildBottomBar() {
  pBottom = NewFrame(this, "pBottom");
  auto* row = new QHBoxLayout(pBottom);
  row->setContentsMargins(0, 0, 0, 0);
  StatusBar = new QStatusBar(pBottom);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    StatusPanel[i] = NewLabel(StatusBar, "StatusPanel");
    StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar->addWidget(StatusPanel[i]);
  }
  StatusPanel[0]->hide();  // panel 0 is empty and has no width
  CGauge = new QProgressBar(pBottom);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->setTextVisible(false);
  CGauge->hide();
  row->addWidget(StatusBar, 1);
  row->addWidget(CGauge);
}

void TEditPntForm::SetCaptionsEditPnt() {
  setWindowTitle(table_.HasAxis() ? AxisCaptionText(table_.AxisEdit, 54) : MsgText(54));
  Label4->setText(MsgText(131));
  Label5->setText(MsgText(132));
  pPnow->clear();
  pStat->setText(QStringLiteral("00"));
  sbJogB->setText(MsgText(133));
  sbJogF->setText(MsgText(134));
  sbGetPos->setText(MsgText(135));
  cbJog->setText(MsgText(136));
  lJvel->setText(MsgText(137));
  pJvel->setText(QStringLiteral("30"));
  lJunit->setText(MsgText(138));
  lSlow->setText(MsgText(139));
  lFast->setText(MsgText(140));
  cbInch->setText(MsgText(141));
  Label3->setText(MsgText(142));
  Label1->setText(MsgText(137));
  Label2->setText(MsgText(143));
  sbServo->setText(MsgText(144));
  sbHome->setText(MsgText(145));
  sbAlarm->setText(MsgText(146));
  Insert->setText(MsgText(169));
  Delete->setText(MsgText(170));
  Clear->setText(MsgText(171));
  Divide->setText(MsgText(173));
  SetAccFromVel->setText(MsgText(1168));
  SetAccVelFromDistnc->setText(MsgText(1169));
  JudgeRiskOvershoot->setText(MsgText(1179));
  const std::pair<QWidget*, int> hints[] = {
      {tbSaveFile, 108}, {tbSaveCtl, 109}, {tbPrint, 110},  {tbCopy, 148},    {tbCut, 149},     {tbPaste, 150},
      {tbModeChange, 151}, {tbMonitor, 56}, {tbMonitor2, 56}, {tbStop, 154},  {sbPlay, 152},    {sbStep, 153},
      {sbStop, 154},     {sbMoveAll, 155}, {tbrMvel, 156},   {sbJogF, 157},   {sbJogB, 158},    {sbGetPos, 159},
      {tbrJvel, 160},    {cbJog, 161},     {rgInch, 162},    {cbInch, 163},   {sbAlarm, 166},   {sbHome, 167},
      {sbServo, 168},    {tbDivide, 172},  {tbRfrsh, 174},
  };
  for (const auto& [w, msg] : hints) w->setToolTip(MsgText(msg));
}

// ---- Grid ------------------------------------------------------------------------------------

void TEditPntForm::InitPosGridCols() {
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
  if (table_.IsLayoutQV) {
    cols[kColNo].header = MsgText(893).trimmed();
    int w = 0;
    for (const QString& l : rowLabel_) w = std::max(w, int(WidthTextHalf(l)));
    cols[kColNo].widthChr = w + 1;
    cols[kColVel].header = FormatMsg(MsgText(199), {MsgText(322), MsgText(set[kColVel].Unit)});
    cols[kColPush].compact = true;
    cols[kColPush].compactWide = false;
    cols[kColPush].widthChr = 2;
    cols[kColCmnt].compact = false;
  }
  const bool full = PosGrid->IsViewFull();
  auto order = [&](bool f) {
    std::vector<int> o;
    for (int c = 1; c < kQntPntCol; ++c)
      if (f ? cols[c].full : cols[c].compact) o.push_back(c);
    return o;
  };
  PosGrid->Setup(this, std::move(cols), order(false), order(true));
  if (!full) PosGrid->SetViewCompact();
  PosGrid->ShowCell(kColPos, 0);
}

int TEditPntForm::RowCount() const { return table_.QntPnt; }

const QString& TEditPntForm::Text(int col, int row) const {
  if (col == kColNo && table_.IsLayoutQV && row >= 0 && row < 2) return rowLabel_[row];
  return table_.Cell(col, row);
}

void TEditPntForm::SetText(int col, int row, const QString& text) { table_.SetCell(col, row, text); }

bool TEditPntForm::IsReadOnly(int col) const {
  return col < 0 || col >= kQntPntCol || table_.InptLmtCol[col].ReadOnly != 0;
}

bool TEditPntForm::IsMarked(int row) const {
  return row >= 0 && row < kQntPntMax && table_.FlgChgPnt[row] != 0;
}

int TEditPntForm::Commit(int col, int row, QString* textOrg) {
  return table_.CommitPosCell(col, row, textOrg, *ask_);
}

bool TEditPntForm::FilterKey(int col, int row, const QString& text, QChar* key) {
  if (col <= kColNo || col >= kQntPntCol) return false;
  const QString dp = EnvSetting.DecimalPoint;
  if (!dp.isEmpty() && *key == dp[0]) *key = u'.';
  SInptLmt lim = table_.InptLmtCol[col].Inpt();
  // A minus sign for a band (its sign is the push direction) or for an
  // incremental distance passes even where the limits are not negative.
  if (*key == u'-' && (col == kColBand || (col == kColPos && table_.Cell(kColInc, row) == u"1")))
    lim.kind = kInptText;
  return FilterKeyNumInpt(text, *key, lim) == 0;
}

void TEditPntForm::CellSelected(int col, int row) { ShowInputRange(col, row); }

int TEditPntForm::ViewCursorCol(bool full, int col) const {
  if (full) return col;
  if (col > kColAcc) col = kColCmnt;
  if (table_.IsLayoutQV && col == kColCmnt) col = kColPos;
  return col;
}

void TEditPntForm::RefreshCurrentOrg() {
  PosGrid->SetTextCellOrg(table_.Cell(PosGrid->Col(), PosGrid->Row()));
  PosGrid->viewport()->update();
}

void TEditPntForm::ShowInputRange(int col, int row) {
  StatusPanel[2]->setText(table_.InputRangeText(col, row));
}

void TEditPntForm::ShowChangeFlag() { StatusPanel[1]->setText(table_.IsChgPnt ? MsgText(183) : QString()); }

void TEditPntForm::ShowRefusedCell(int pnt, int col) {
  if (pnt < 0 || col < 0) return;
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

void TEditPntForm::CopyRows(bool cut) {
  if (PosGrid->IsEditingCell()) return;
  GridCopyBuf() = table_.CopyPntRows(PosGrid->SelTop(), PosGrid->SelBottom(), cut);
  RefreshCurrentOrg();
}

void TEditPntForm::PasteRows() {
  if (PosGrid->IsEditingCell()) return;
  table_.PastePntRows(PosGrid->SelTop(), GridCopyBuf());
  RefreshCurrentOrg();
}

void TEditPntForm::tbCopyClick() { CopyRows(false); }
void TEditPntForm::tbCutClick() { CopyRows(true); }
void TEditPntForm::tbPasteClick() { PasteRows(); }

void TEditPntForm::InsertClick() {
  if (PosGrid->IsEditingCell() || !PosGrid->SelOneRow() || table_.QntPnt < 1) return;
  if (!table_.IsPntRowEmpty(table_.QntPnt - 1) &&
      ask_->Box(MsgText(349), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  table_.InsertPntRow(PosGrid->Row());
  RefreshCurrentOrg();
}

void TEditPntForm::DeleteClick() {
  if (PosGrid->IsEditingCell() || !PosGrid->SelOneRow() || table_.QntPnt < 1) return;
  if (ask_->Box(MsgText(350), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  table_.DeletePntRow(PosGrid->Row());
  RefreshCurrentOrg();
}

void TEditPntForm::ClearClick() {
  if (PosGrid->IsEditingCell()) return;
  table_.ClearPntRows(PosGrid->SelTop(), PosGrid->SelBottom());
  RefreshCurrentOrg();
}

void TEditPntForm::tbDivideClick() {
  if (DivPosForm || table_.QntPnt < 1) return;
  if (PosGrid->IsEditingCell() && PosGrid->CommitCurrent() != 0) return;
  SDivPos d = DivPosLast();
  d.PntStart = PosGrid->SelTop();
  d.PntEnd = PosGrid->SelBottom();
  {
    TDivPosForm dlg(this, &d, table_.QntPnt - 1, 0);
    if (RunPntDlg(dlg) != QDialog::Accepted) return;
  }
  SetDivPosLast(d);
  int badPnt = -1, badCol = -1;
  if (ApplyDivision(table_, d, *ask_, &badPnt, &badCol) == -2) {
    ShowRefusedCell(badPnt, badCol);
    ask_->ErrBox(kErrInputData, table_.AxisEdit, badPnt);
  }
  RefreshCurrentOrg();
}

// ---- Files and printing -------------------------------------------------------------------------

int TEditPntForm::ReadFilePnt(const QString& path, bool extended) {
  const int rc = ReadPntFileIntoTable(table_, path, extended);
  if (rc != 0) return rc;
  filePath_ = path;
  InitPosGridCols();
  ShowInputRange(PosGrid->Col(), PosGrid->Row());
  ShowChangeFlag();
  setWindowTitle(path);
  FitSize();
  return 0;
}

QString TEditPntForm::SaveName() const {
  if (table_.HasAxis()) return AxisFileStem(table_.AxisEdit);
  if (!filePath_.isEmpty()) return QFileInfo(filePath_).completeBaseName();
  return windowTitle();
}

void TEditPntForm::tbSaveFileClick() {
  if (!fileUi_ || steps_->StepXfer != 0) return;
  // What is being typed belongs to the table that is saved.
  if (PosGrid->IsEditingCell() && PosGrid->CommitCurrent() != 0) return;
  // The file carries the program shown for the axis.
  if (table_.IsOnline && pProg->isVisibleTo(this)) {
    prg_->ToMotion();
    if (const SAxisMotion* m = AxisMotionOf(table_.AxisEdit)) {
      std::copy(std::begin(m->PrgStep), std::end(m->PrgStep), std::begin(table_.PrgBlk.PrgStep));
      std::copy(std::begin(m->StpTime), std::end(m->StpTime), std::begin(table_.PrgBlk.StpTime));
      table_.PrgBlk.QntRpt = m->QntRptPrg;
    }
  }
  const SPntSaveResult r = SavePntTable(table_, *fileUi_, *ask_, SaveName());
  if (r.badPnt >= 0) ShowRefusedCell(r.badPnt, r.badCol);
  if (r.rc != 0) {
    steps_->IsCloseReq = false;
    return;
  }
  filePath_ = r.path;
  const SCntlrModel* m = CntlrModelRow(table_.ModelIdxFile);
  if (!table_.HasAxis() && m && m->PntColSet == table_.ColSet) setWindowTitle(r.path);
  ShowChangeFlag();
  PosGrid->viewport()->update();
  if (steps_->IsCloseReq) {
    steps_->IsCloseReq = false;
    CloseWindow();
  }
}

void TEditPntForm::SetReport(IPntReport* report) {
  report_ = report;
  tbPrint->setEnabled(report != nullptr);
  SetToolVisible(ToolBar, tbPrint, report != nullptr);
}

void TEditPntForm::bPrintClick() {
  if (!report_ || PosGrid->IsEditingCell() || steps_->StepXfer != 0) return;
  int badPnt = -1, badCol = -1;
  PrintPntTable(table_, *report_, *ask_, windowTitle(), &badPnt, &badCol);
  if (badPnt >= 0) ShowRefusedCell(badPnt, badCol);
}

// ---- Closing ------------------------------------------------------------------------------------

void TEditPntForm::CloseWindow() {
  forceClose_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TEditPntForm::closeEvent(QCloseEvent* e) {
  // A held jog ends whatever the answer (the release may never come).
  steps_->JogLost();
  if (forceClose_) {
    e->accept();
    return;
  }
  SPntCloseFacts f;
  f.lockClose = IsLockClose;
  f.editing = PosGrid->IsEditingCell();
  f.xferRuns = steps_->StepXfer != 0 || steps_->AxisXfer >= 0;
  f.motionRuns = table_.IsOnline && steps_->MotionRuns();
  f.changed = table_.IsChgPnt;
  f.axisConnected = table_.HasAxis() && table_.Axis()->IsConnected();
  SPntCloseActs acts;
  acts.stop = [this] { sbStopClick(); };
  acts.commit = [this] { PosGrid->CommitCurrent(); };
  // The save closes the window once the file is written.
  acts.saveAndClose = [this] {
    steps_->IsCloseReq = true;
    QTimer::singleShot(0, this, &TEditPntForm::tbSaveFileClick);
  };
  // The write closes the window when it completes; a write refused now
  // leaves the request for a later one.
  acts.xferAndClose = [this] {
    bSaveCtClick();
    steps_->IsCloseReq = true;
  };
  PntCloseEvent(e, f, *ask_, table_.AxisEdit, acts);
}

// ---- Axis layouts and the status panel ---------------------------------------------------------------

void TEditPntForm::LayoutStatusPanel() {
  const int w = WidthW(this);
  pPnow->setFixedWidth(11 * w + 4);
  const int statW = IsAlmTextStat ? GetWidthMaxErrCtgry(fontMetrics()) + 6 * w + 4 : 4 * w + 4;
  pStat->setFixedWidth(statW);
  pnlEMG->setFixedWidth(std::max(fontMetrics().horizontalAdvance(MsgText(546)),
                                 fontMetrics().horizontalAdvance(MsgText(545))) +
                        10);
  StatusPanel[1]->setFixedWidth(WidthTextHalf(MsgText(183)) * w + 4);
  StatusPanel[2]->setMinimumWidth(40 * w + 4);
  StatusPanel[3]->setFixedWidth(15 * w + 4);
  ToolBar1->hide();
  ToolBar1->setEnabled(false);
  if (table_.IsAxisInvalid) {
    pStat->setText(QStringLiteral("---"));
    pnlEMG->setText(MsgText(1202));
  }
}

void TEditPntForm::LayoutPulseTrain() {
  if (table_.Prt() != 1 || !table_.HasAxis() || !((table_.Axis()->Item(mi::SUPT) >> 10) & 1u)) return;
  IsPulseDsp = (uint32_t(EnvSetting.Flg0) & kFlg0UnitPulse) != 0;
  status_.IsPulseDsp = IsPulseDsp;
  Label4->setText(MsgText(IsPulseDsp ? 534 : 131));
  ToolBar->hide();
  ToolBar->setEnabled(false);
  ToolBar1->show();
  ToolBar1->setEnabled(true);
  sbGetPos->hide();
  pMove->hide();
  tbMonitor2->setToolTip(tbMonitor->toolTip());
  tbStop->setToolTip(sbStop->toolTip());
  setWindowTitle(AxisCaptionText(table_.AxisEdit, 535));
}

void TEditPntForm::LayoutTwoEnd() {
  IsAlmTextStat = true;
  status_.IsAlmTextStat = true;
  ToolBar->hide();
  ToolBar1->hide();
  sbGetPos->hide();
  sbMoveAll->hide();
  PosGrid->setEnabled(false);
  PosGrid->SetPlainSelection(true);
  table_.QntPnt = 2;
  lJvel->setText(MsgText(322));
  Label1->setText(MsgText(322));
  rowLabel_[0] = FormatMsg(QStringLiteral("%s(%d)"), {MsgText(1633), 0});
  rowLabel_[1] = FormatMsg(QStringLiteral("%s(%d)"), {MsgText(1634), 1});
  InitPosGridCols();
  LayoutStatusPanel();
  SetViewCompact();
  StatusPanel[2]->clear();
  // The grid as high as its two rows.
  PosGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PosGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PosGrid->setFixedHeight(PosGrid->horizontalHeader()->height() + 2 * PosGrid->verticalHeader()->defaultSectionSize() +
                          2 * PosGrid->frameWidth());
}

void TEditPntForm::DspStat() {
  if (!table_.HasAxis()) return;
  const IPntAxis& a = *table_.Axis();
  if (table_.Prt() == 1) {
    SPntStatModbus in;
    in.pnow = static_cast<int32_t>(a.Item(mi::PNOW));
    in.pnwp = static_cast<int32_t>(a.Item(mi::PNWP));
    in.stat = a.Item(mi::STAT);
    in.dss1 = a.Item(mi::DSS1);
    in.almc = a.Item(mi::ALMC);
    in.dsse = a.Item(mi::DSSE);
    ApplyStatus(status_.DspStatModbus(in, TimeGetMs()));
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

void TEditPntForm::ApplyStatus(const SPntStatOut& out) {
  if (out.pnow) pPnow->setText(*out.pnow);
  if (out.servo) sbServo->setIcon(GlyphIcon(*out.servo));
  if (out.servoRed) {
    QPalette pal = sbServo->palette();
    pal.setColor(QPalette::ButtonText, *out.servoRed ? QColor(Qt::red) : palette().buttonText().color());
    sbServo->setPalette(pal);
  }
  if (out.home) sbHome->setIcon(GlyphIcon(*out.home));
  if (out.alarm) sbAlarm->setIcon(GlyphIcon(*out.alarm));
  if (out.stat) SetLook(pStat, *out.stat);
  if (out.emg) SetLook(pnlEMG, *out.emg);
}

void TEditPntForm::SetFontForm(const QFont& font) {
  if (table_.IsOnline && pProg->isVisibleTo(this)) prg_->ToMotion();
  setFont(font);
  LayoutStatusPanel();
  prg_->Relayout();
  status_.Force();
}

void TEditPntForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::FontChange && StatusPanel[1]) LayoutStatusPanel();
  // A jog's release may be lost to another window, a box or a disabled
  // window: the jog ends with the focus.
  if ((e->type() == QEvent::ActivationChange && !isActiveWindow()) ||
      (e->type() == QEvent::EnabledChange && !isEnabled()))
    steps_->JogLost();
}

void TEditPntForm::FitSize() {
  // Wide enough for the full view of the grid, up to a screenful.
  int w = PosGrid->verticalHeader()->width() + PosGrid->verticalScrollBar()->sizeHint().width() +
          2 * PosGrid->frameWidth() + 4;
  for (int c = 1; c < kQntPntCol; ++c) w += std::max(0, PosGrid->ColWidthPx(c, PosGrid->IsViewFull()));
  w = std::max({w, pPanel->sizeHint().width(), table_.HasAxis() ? pJogBase->sizeHint().width() : 0});
  const int rows = std::min(std::max(table_.QntPnt, 1), 16);
  int h = pPanel->sizeHint().height() + PosGrid->horizontalHeader()->height() +
          rows * PosGrid->verticalHeader()->defaultSectionSize() + pBottom->sizeHint().height() + 8;
  if (table_.HasAxis()) h += pJogBase->sizeHint().height();
  resize(std::min(w, 1200), std::min(h, 800));
}


// ---- Transfers and motion ----------------------------------------------------------------------------

void TEditPntForm::SetAsk(IPntAsk* ask) {
  ask_ = ask ? ask : &ProgramPntAsk();
  steps_->SetAsk(*ask_);
  prg_->SetAsk(ask_);
}

void TEditPntForm::SetEnv(SPntEditEnv env) {
  env_ = env;
  steps_->SetEnv(std::move(env));
  SetEnblCtrls();
}

void TEditPntForm::StartOnline() {
  if (!table_.HasAxis()) return;
  steps_->StartOnline();
}

void TEditPntForm::Timer1Timer() {
  timers_->Fired(1);
  if (steps_->Timer1Timer()) SetTimer1(true);
}

void TEditPntForm::Timer2Timer() {
  timers_->Fired(2);
  if (steps_->Timer2Timer()) SetTimer2(true);
}

bool TEditPntForm::Timer1Armed() const { return timers_->Armed(1); }
bool TEditPntForm::Timer2Armed() const { return timers_->Armed(2); }

void TEditPntForm::SetTimersDriven(bool driven) { timers_->SetDriven(driven); }

void TEditPntForm::tbRfrshClick() { steps_->tbRfrshClick(); }
void TEditPntForm::bSaveCtClick() { steps_->bSaveCtClick(); }
void TEditPntForm::sbStopClick() { steps_->sbStopClick(); }

void TEditPntForm::WireMotionButtons() {
  // Jog buttons act on press and release (left button), wherever the
  // release happens; their filter also sees what may lose a release.
  for (QToolButton* b : {sbJogF, sbJogB}) b->installEventFilter(this);
  cbJog->setChecked(true);
  cbInch->setChecked(false);
  rgInch->setEnabled(false);
  pJvel->setText(QString::number(kJogSpdTbl[tbrJvel->value() - 1]));
  connect(cbJog, &QCheckBox::clicked, this, &TEditPntForm::cbJogClick);
  connect(cbInch, &QCheckBox::clicked, this, &TEditPntForm::cbInchClick);
  connect(tbrJvel, &QSlider::valueChanged, this, &TEditPntForm::tbrJvelChange);
  connect(tbrMvel, &QSlider::valueChanged, this, &TEditPntForm::tbrMvelChange);
  // sbPlay and sbStep stay down while their run goes on.
  for (QToolButton* b : {sbPlay, sbStep}) b->setCheckable(true);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  group->addButton(sbPlay);
  group->addButton(sbStep);
  connect(sbPlay, &QToolButton::clicked, this, [this] { steps_->sbPlayClick(true); });
  connect(sbStep, &QToolButton::clicked, this, [this] { steps_->sbPlayClick(false); });
  connect(sbStop, &QToolButton::clicked, this, &TEditPntForm::sbStopClick);
  connect(sbGetPos, &QToolButton::clicked, this, [this] { steps_->sbGetPosClick(); });
  connect(sbServo, &QToolButton::clicked, this, [this] { steps_->sbServoClick(); });
  connect(sbHome, &QToolButton::clicked, this, [this] { steps_->sbHomeClick(); });
  connect(sbAlarm, &QToolButton::clicked, this, [this] { steps_->sbAlarmClick(); });
  connect(sbMoveAll, &QToolButton::clicked, this, [this] { steps_->sbMoveAllClick(); });
  // The focus leaving the window may take a jog's release with it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (old && isAncestorOf(old) && (!now || !isAncestorOf(now))) steps_->JogLost();
  });
}

bool TEditPntForm::eventFilter(QObject* watched, QEvent* e) {
  auto* b = qobject_cast<QToolButton*>(watched);
  if (b && (b == sbJogF || b == sbJogB)) {
    switch (JogButtonEvent(b, e, &jogHeld_)) {
      case JogEvt::Down: steps_->JogDown(b == sbJogF); break;
      case JogEvt::Up: steps_->JogUp(); break;
      case JogEvt::Lost: steps_->JogLost(); break;
      case JogEvt::None: break;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TEditPntForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  steps_->JogLost();
}

bool TEditPntForm::IsJogButtonDown() const { return jogHeld_ && jogHeld_->isDown(); }

void TEditPntForm::cbJogClick() {
  const bool jog = cbJog->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(lJvel), static_cast<QWidget*>(lJunit), static_cast<QWidget*>(tbrJvel),
                     static_cast<QWidget*>(lSlow), static_cast<QWidget*>(lFast)})
    w->setEnabled(jog);
  cbInch->setChecked(!jog);
  rgInch->setEnabled(cbInch->isChecked());
  FocusGrid();
}

void TEditPntForm::cbInchClick() {
  rgInch->setEnabled(cbInch->isChecked());
  cbJog->setChecked(!cbInch->isChecked());
  const bool jog = cbJog->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(lJvel), static_cast<QWidget*>(lJunit), static_cast<QWidget*>(tbrJvel),
                     static_cast<QWidget*>(lSlow), static_cast<QWidget*>(lFast)})
    w->setEnabled(jog);
  FocusGrid();
}

void TEditPntForm::tbrJvelChange() {
  if (tbrJvel->value() < 1 || tbrJvel->value() > kQntJogSpd) tbrJvel->setValue(1);
  pJvel->setText(QString::number(kJogSpdTbl[tbrJvel->value() - 1]));
  FocusGrid();
}

void TEditPntForm::tbrMvelChange() {
  pMvel->setText(QString::number(tbrMvel->value() * 10));
  FocusGrid();
}

bool TEditPntForm::IsJogMode() const { return cbJog->isChecked(); }
int TEditPntForm::JogSpeedPos() const { return tbrJvel->value(); }
int TEditPntForm::InchItem() const { return rgInch->ItemIndex(); }
int TEditPntForm::OverridePos() const { return tbrMvel->value(); }
int TEditPntForm::OverrideMax() const { return tbrMvel->maximum(); }
bool TEditPntForm::IsPlayDown() const { return sbPlay->isChecked(); }
bool TEditPntForm::IsEditingCell() const { return PosGrid->IsEditingCell(); }
int TEditPntForm::CursorPnt() const { return PosGrid->Row(); }
QString TEditPntForm::PnowText() const { return pPnow->text(); }

void TEditPntForm::SetCursor(int col, int pnt) {
  PosGrid->ShowCell(col, pnt);
  RefreshCurrentOrg();
}

void TEditPntForm::SelectTargetRow(int pnt) {
  PosGrid->SelectRow(pnt);
  ClearPrgWait();
}

// ---- The simple program --------------------------------------------------------------------------

void TEditPntForm::ClearPrgWait() {
  if (!table_.IsLayoutQV) PosGrid->SetPlainSelection(false);
}

void TEditPntForm::SetPrgWait() {
  if (!table_.IsLayoutQV) PosGrid->SetPlainSelection(true);
}

void TEditPntForm::ProgToMotion() { prg_->ToMotion(); }

void TEditPntForm::DisableCtrlsProg() {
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

void TEditPntForm::RaiseButton(Btn b) {
  switch (b) {
    case Btn::Jog:
      for (QToolButton* j : {sbJogF, sbJogB}) j->setDown(false);
      jogHeld_ = nullptr;
      break;
    case Btn::Play:
    case Btn::Step: {
      QButtonGroup* g = sbPlay->group();
      if (g) g->setExclusive(false);
      (b == Btn::Play ? sbPlay : sbStep)->setChecked(false);
      if (g) g->setExclusive(true);
      break;
    }
    case Btn::Stop:
      sbStop->setDown(false);
      break;
  }
}

void TEditPntForm::SetTimer1(bool on) { timers_->Set(1, on); }
void TEditPntForm::SetTimer2(bool on) { timers_->Set(2, on); }

void TEditPntForm::SetXferText(const QString& text) {
  StatusPanel[3]->setText(text);
  StatusBar->repaint();
}

void TEditPntForm::ShowGauge(int max) { ShowGaugeBar(CGauge, max); }
void TEditPntForm::SetGauge(int pos) { SetGaugeBar(CGauge, pos); }
void TEditPntForm::HideGauge() { HideGaugeBar(CGauge); }

void TEditPntForm::TableRead() {
  ShowInputRange(PosGrid->Col(), PosGrid->Row());
  RefreshCurrentOrg();
  FocusGrid();
}

void TEditPntForm::FocusGrid() {
  if (isVisible() && isEnabled() && PosGrid->isVisible() && PosGrid->isEnabled()) PosGrid->setFocus();
}

// ---- Control states ----------------------------------------------------------------------------------

void TEditPntForm::SetCanSaveCtl() {
  const bool on = CanSaveCtl();
  if (on == canSaveCtl_) return;
  canSaveCtl_ = on;
  emit canSaveCtlChanged(on);
}

bool TEditPntForm::CanSaveCtl() const {
  return ToolBar->isVisibleTo(this) && tbSaveCtl->isVisibleTo(ToolBar) && tbSaveCtl->isEnabled();
}

void TEditPntForm::SetEnblCtrls() {
  const bool c = table_.IsOnline && table_.HasAxis() && table_.Axis()->IsConnected();
  const bool t = !env_.tuneWindowAxis || env_.tuneWindowAxis() != table_.AxisEdit || table_.AxisEdit < 0;
  const bool r = table_.QntPnt > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbStop, sbServo, sbHome, sbAlarm})
    w->setEnabled(c && t);
  sbGetPos->setEnabled(c && r);
  for (QWidget* w : std::initializer_list<QWidget*>{sbPlay, sbStep, sbMoveAll, tbRfrsh}) w->setEnabled(c && r && t);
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
  FocusGrid();
  if (!t) LockCtrlsTool();
  SetCanSaveCtl();
}

void TEditPntForm::DisableCtrlsXfer() {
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
  tbSaveCtl->setEnabled(env_.toolWindowOpen && env_.toolWindowOpen());
  SetCanSaveCtl();
}

void TEditPntForm::UnlockCtrlsTool() {
  for (QWidget* w : std::initializer_list<QWidget*>{tbSaveCtl, tbRfrsh, sbJogB, sbJogF, sbMoveAll, sbStep, sbPlay,
                                                    sbStop, sbServo, sbHome, sbAlarm, prg_->sbProg})
    w->setEnabled(true);
  SetCanSaveCtl();
}

int TEditPntForm::CloseIfIdle() {
  if (steps_->StepXfer != 0 || steps_->AxisXfer >= 0 || PosGrid->IsEditingCell() || table_.IsChgPnt) return -1;
  CloseWindow();
  return 0;
}

}  // namespace tavi
