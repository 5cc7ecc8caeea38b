#include "position/dova/ui/EditPntDovaForm.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/RadioGroup.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"
#include "data/AxisText.h"
#include "data/RegMap.h"
#include "platform/Clock.h"
#include "position/PntMotionRules.h"
#include "position/PntTable.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/PntWidgets.h"

namespace tavi {

namespace {

constexpr int kTimer1Ms = 100;
constexpr int kTimer2Ms = 10;
constexpr int kMsgChanged = 183;
constexpr int kMsgChngSpd = 925;

}  // namespace

TEditPntDovaForm::TEditPntDovaForm(QWidget* owner, int32_t model, std::unique_ptr<IPntAxis> axis, int pattern,
                                   IPntFileUi* fileUi)
    : QWidget(owner), table_(int(uint32_t(model) >> 16), pattern, std::move(axis)), ask_(&ProgramPntAsk()), fileUi_(fileUi) {
  setObjectName(QStringLiteral("EditPntDovaForm"));
  setAttribute(Qt::WA_DeleteOnClose, true);
  setProperty("helpContext", 10);
  table_.ColSet = model & 0xFF;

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

  // The row menu: numbered tables only (patterns 6 and -1).
  GridMenu = new QMenu(this);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));
  QAction* ins = GridMenu->addAction(MsgText(169));
  QAction* del = GridMenu->addAction(MsgText(170));
  QAction* clr = GridMenu->addAction(MsgText(171));
  connect(ins, &QAction::triggered, this, &TEditPntDovaForm::InsertClick);
  connect(del, &QAction::triggered, this, &TEditPntDovaForm::DeleteClick);
  connect(clr, &QAction::triggered, this, &TEditPntDovaForm::ClearClick);
  connect(PosGrid, &CEditGrid::rowMenuRequested, this, [this, ins, del](const QPoint& at) {
    if (!DovaIsNumbered(table_.PioPattern)) return;
    ins->setEnabled(PosGrid->SelOneRow());
    del->setEnabled(PosGrid->SelOneRow());
    GridMenu->popup(at);
  });

  timers_ = std::make_unique<CPntFormTimers>(this, kTimer1Ms, kTimer2Ms, [this] { Timer1Timer(); },
                                              [this] { Timer2Timer(); });
  Timer1 = timers_->Timer(1);
  Timer2 = timers_->Timer(2);
  steps_ = std::make_unique<CDovaSteps>(table_, static_cast<IDovaEditUi&>(*this), *ask_);
  WireMotionButtons();
  table_.SetChangeHook([this](int first, int last) {
    PosGrid->RowsChanged(first, last);
    ShowChangeFlag();
  });

  SetCaptions();
  InitPosGridCols();
  ApplyPatternView();

  const bool onAxis = table_.HasAxis();
  pServo->setVisible(onAxis);
  pJogBase->setVisible(onAxis);
  SetToolVisible(ToolBar, tbMonitor, onAxis);
  SetToolVisible(ToolBar, tbRfrsh, onAxis);
  const bool chngSpd = onAxis && table_.PioPattern == 1;
  sbChngSpd->setVisible(chngSpd);
  sbChngSpd->setEnabled(chngSpd);
  status_.LenDecPos = 2;
  status_.IsAxisInvalid = table_.IsAxisInvalid;
  if (onAxis) {
    if (table_.QntPnt < 1) {
      pBottom->hide();
      PosGrid->hide();
    }
    if (table_.IsAxisInvalid) {
      pStat->setText(QStringLiteral("---"));
      pnlEMG->setText(MsgText(1202));
    }
    status_.Force();
  } else {
    ShowInputRange(PosGrid->Col(), PosGrid->Row());
  }
  SetEnblCtrls();
  resize(760, onAxis ? 520 : 360);
}

TEditPntDovaForm::~TEditPntDovaForm() {
  steps_->Shutdown();
  table_.SetChangeHook(nullptr);
  delete PosGrid;
  PosGrid = nullptr;
}

void TEditPntDovaForm::BuildTopBar() {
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
  tbMonitor = NewTool(ToolBar, "tbMonitor", QStyle::SP_ComputerIcon);
  for (QToolButton* b : {tbSaveFile, tbSaveCtl, tbRfrsh, tbPrint}) ToolBar->addWidget(b);
  ToolBar->addSeparator();
  for (QToolButton* b : {tbCut, tbCopy, tbPaste}) ToolBar->addWidget(b);
  ToolBar->addSeparator();
  ToolBar->addWidget(tbMonitor);
  SetToolVisible(ToolBar, tbPrint, false);
  connect(tbSaveFile, &QToolButton::clicked, this, &TEditPntDovaForm::tbSaveFileClick);
  connect(tbSaveCtl, &QToolButton::clicked, this, &TEditPntDovaForm::bSaveCtClick);
  connect(tbRfrsh, &QToolButton::clicked, this, &TEditPntDovaForm::tbRfrshClick);
  connect(tbPrint, &QToolButton::clicked, this, &TEditPntDovaForm::bPrintClick);
  connect(tbCut, &QToolButton::clicked, this, [this] { CopyRows(true); });
  connect(tbCopy, &QToolButton::clicked, this, [this] { CopyRows(false); });
  connect(tbPaste, &QToolButton::clicked, this, [this] { PasteRows(); });

  pServo = NewFrame(pPanel, "pServo");
  auto* sv = new QHBoxLayout(pServo);
  sv->setContentsMargins(4, 0, 4, 0);
  auto* l4 = NewLabel(pServo, "Label4");
  l4->setText(MsgText(131));
  pPnow = NewPanel(pServo, "pPnow");
  pPnow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pPnow->setFixedWidth(11 * WidthW(this) + 4);
  auto* l5 = NewLabel(pServo, "Label5");
  l5->setText(MsgText(132));
  pStat = NewPanel(pServo, "pStat");
  pStat->setFixedWidth(4 * WidthW(this) + 4);
  pnlEMG = NewPanel(pServo, "pnlEMG");
  pnlEMG->setFixedWidth(
      std::max(fontMetrics().horizontalAdvance(MsgText(546)), fontMetrics().horizontalAdvance(MsgText(545))) + 10);
  for (QWidget* w : std::initializer_list<QWidget*>{l4, pPnow, l5, pStat, pnlEMG}) sv->addWidget(w);
  row->addWidget(ToolBar);
  row->addStretch();
  row->addWidget(pServo);
}

void TEditPntDovaForm::BuildMotionArea() {
  pJogBase = NewFrame(this, "pJogBase");
  auto* row = new QHBoxLayout(pJogBase);
  row->setContentsMargins(2, 2, 2, 2);

  auto* pJog = NewFrame(pJogBase, "pJog");
  pJog->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* jog = new QGridLayout(pJog);
  sbJogB = NewTextTool(pJog, "sbJogB", MsgText(133));
  sbJogF = NewTextTool(pJog, "sbJogF", MsgText(134));
  sbGetPos = NewTextTool(pJog, "sbGetPos", MsgText(135));
  cbJog = new QCheckBox(MsgText(136), pJog);
  cbJog->setObjectName(QStringLiteral("cbJog"));
  tbrJvel = new QSlider(Qt::Horizontal, pJog);
  tbrJvel->setObjectName(QStringLiteral("tbrJvel"));
  tbrJvel->setRange(1, kQntJogSpd);
  tbrJvel->setValue(3);
  pJvel = NewPanel(pJog, "pJvel");
  cbInch = new QCheckBox(MsgText(141), pJog);
  cbInch->setObjectName(QStringLiteral("cbInch"));
  rgInch = new CRadioGroup(pJog);
  rgInch->setObjectName(QStringLiteral("rgInch"));
  rgInch->SetItems({QStringLiteral("0.03mm"), QStringLiteral("0.10mm"), QStringLiteral("0.50mm")});
  rgInch->SetItemIndex(0);
  rgInch->setMinimumSize(6 * WidthW(this), 4 * fontMetrics().height() + 10);
  jog->addWidget(sbJogB, 0, 0);
  jog->addWidget(sbJogF, 1, 0);
  jog->addWidget(sbGetPos, 2, 0);
  jog->addWidget(cbJog, 0, 1);
  jog->addWidget(pJvel, 1, 1);
  jog->addWidget(tbrJvel, 2, 1);
  jog->addWidget(cbInch, 0, 2);
  jog->addWidget(rgInch, 1, 2, 2, 1);

  auto* pMove = NewFrame(pJogBase, "pMove");
  pMove->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* mv = new QGridLayout(pMove);
  auto* l3 = NewLabel(pMove, "Label3");
  l3->setText(MsgText(142));
  pMvel = NewPanel(pMove, "pMvel");
  pMvel->setText(QStringLiteral("100"));
  tbrMvel = new QSlider(Qt::Horizontal, pMove);
  tbrMvel->setObjectName(QStringLiteral("tbrMvel"));
  tbrMvel->setRange(1, 10);
  tbrMvel->setValue(10);
  sbStep = NewTool(pMove, "sbStep", QStyle::SP_MediaSkipForward);
  sbPlay = NewTool(pMove, "sbPlay", QStyle::SP_MediaPlay);
  sbStop = NewTool(pMove, "sbStop", QStyle::SP_MediaStop);
  sbChngSpd = NewTextTool(pMove, "sbChngSpd", MsgText(kMsgChngSpd));
  sbChngSpd->setCheckable(true);
  mv->addWidget(l3, 0, 0);
  mv->addWidget(pMvel, 0, 1);
  mv->addWidget(tbrMvel, 1, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  for (QToolButton* b : {sbStep, sbPlay, sbStop, sbChngSpd}) buttons->addWidget(b);
  mv->addLayout(buttons, 2, 0, 1, 2);

  auto* pSV_HM = NewFrame(pJogBase, "pSV_HM");
  pSV_HM->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* svhm = new QVBoxLayout(pSV_HM);
  sbServo = NewTextTool(pSV_HM, "sbServo", MsgText(144));
  sbHome = NewTextTool(pSV_HM, "sbHome", MsgText(145));
  sbAlarm = NewTextTool(pSV_HM, "sbAlarm", MsgText(146));
  for (QToolButton* b : {sbServo, sbHome, sbAlarm}) {
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    svhm->addWidget(b);
  }
  sbServo->setIcon(GlyphIcon(PntGlyph::ServoOff));
  sbHome->setIcon(GlyphIcon(PntGlyph::HomeOff));
  sbAlarm->setIcon(GlyphIcon(PntGlyph::AlarmOff));
  row->addWidget(pJog);
  row->addWidget(pMove);
  row->addWidget(pSV_HM);
  row->addStretch();
}

void TEditPntDovaForm::BuildBottomBar() {
  pBottom = NewFrame(this, "pBottom");
  auto* row = new QHBoxLayout(pBottom);
  row->setContentsMargins(0, 0, 0, 0);
  StatusBar = new QStatusBar(pBottom);
  StatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    StatusPanel[i] = NewLabel(StatusBar, "StatusPanel");
    StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar->addWidget(StatusPanel[i]);
  }
  StatusPanel[0]->hide();
  StatusPanel[2]->setMinimumWidth(40 * WidthW(this) + 4);
  CGauge = new QProgressBar(pBottom);
  CGauge->setTextVisible(false);
  CGauge->hide();
  row->addWidget(StatusBar, 1);
  row->addWidget(CGauge);
}

void TEditPntDovaForm::SetCaptions() {
  setWindowTitle(table_.HasAxis() ? AxisCaptionText(table_.AxisEdit, 54) : MsgText(54));
  const std::pair<QWidget*, int> hints[] = {
      {tbSaveFile, 108}, {tbSaveCtl, 109}, {tbPrint, 110}, {tbCopy, 148},  {tbCut, 149},    {tbPaste, 150},
      {tbMonitor, 56},   {sbPlay, 152},    {sbStep, 153},  {sbStop, 154},  {tbrMvel, 156},  {sbJogF, 157},
      {sbJogB, 158},     {sbGetPos, 159},  {tbrJvel, 160}, {cbJog, 161},   {rgInch, 162},   {cbInch, 163},
      {sbAlarm, 166},    {sbHome, 167},    {sbServo, 168}, {tbRfrsh, 174}, {sbChngSpd, kMsgChngSpd},
  };
  for (const auto& [w, msg] : hints) w->setToolTip(MsgText(msg));
}

// ---- Grid ----------------------------------------------------------------------------------------

void TEditPntDovaForm::InitPosGridCols() {
  std::vector<SGridCol> cols(kQntPntColDova);
  for (int c = 0; c < kQntPntColDova; ++c) {
    const SPntGridCol& g = PntGridColTblDova[c];
    SGridCol& col = cols[c];
    col.header = g.Unit < 0 ? MsgText(g.Title) : FormatMsg(MsgText(199), {MsgText(g.Title), MsgText(g.Unit)});
    int w = 0;
    for (const QString& line : col.header.split(u'\n')) w = std::max(w, int(WidthTextHalf(line)));
    col.widthChr = std::max(w, g.Digits + g.Decimals + (g.Min < 0 ? 1 : 0) + (g.Decimals > 0 ? 1 : 0));
    col.compact = c == kDvName || DovaColInCompact(c);
    col.full = true;
    col.leftAlign = c == kDvCmnt;
    col.headerOneLine = c == kDvName || c == kDvCmnt;
  }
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

bool TEditPntDovaForm::IsReadOnly(int col) const {
  return col <= kDvName || col >= kQntPntColDova || table_.InptLmtCol[col].ReadOnly != 0;
}

bool TEditPntDovaForm::IsMarked(int row) const { return row >= 0 && row < kQntPntMax && table_.FlgChgPnt[row] != 0; }

bool TEditPntDovaForm::FilterKey(int col, int row, const QString& text, QChar* key) {
  (void)row;
  if (col <= kDvName || col >= kQntPntColDova) return false;
  const QString dp = EnvSetting.DecimalPoint;
  if (!dp.isEmpty() && *key == dp[0]) *key = u'.';
  SInptLmt lim = table_.InptLmtCol[col].Inpt();
  // A minus sign anywhere in the position, push-width and speed-change
  // position columns (the check of the cell judges it).
  if (*key == u'-' && (col == kDvPos || col == kDvPushW || col == kDvChgPos)) lim.kind = kInptText;
  return FilterKeyNumInpt(text, *key, lim) == 0;
}

int TEditPntDovaForm::ViewCursorCol(bool full, int col) const {
  return !full && (col == kDvChgPos || col == kDvChgVel) ? kDvCmnt : col;
}

void TEditPntDovaForm::RefreshCurrentOrg() {
  PosGrid->SetTextCellOrg(table_.Cell(PosGrid->Col(), PosGrid->Row()));
  PosGrid->viewport()->update();
}

void TEditPntDovaForm::ShowInputRange(int col, int row) {
  StatusPanel[2]->setText(PosGrid->isVisible() || !table_.HasAxis() ? table_.InputRangeText(col, row) : QString());
}

void TEditPntDovaForm::ShowChangeFlag() { StatusPanel[1]->setText(table_.IsChgPnt ? MsgText(kMsgChanged) : QString()); }

// A refused cell is always shown: the full view when its column is hidden.
void TEditPntDovaForm::ShowRefusedCell(int pnt, int col) {
  if (pnt < 0 || col < 0) return;
  if (!PosGrid->IsColVisible(col)) PosGrid->SetViewFull();
  PosGrid->ShowCell(col, pnt);
  PosGrid->setFocus();
}

void TEditPntDovaForm::CopyRows(bool cut) {
  if (PosGrid->IsEditingCell()) return;
  GridCopyBuf() = table_.CopyPntRows(PosGrid->SelTop(), PosGrid->SelBottom(), cut);
  RefreshCurrentOrg();
}

void TEditPntDovaForm::PasteRows() {
  if (PosGrid->IsEditingCell()) return;
  table_.PastePntRows(PosGrid->SelTop(), GridCopyBuf());
  RefreshCurrentOrg();
}

void TEditPntDovaForm::InsertClick() {
  if (PosGrid->IsEditingCell() || !PosGrid->SelOneRow() || table_.QntPnt < 1) return;
  if (!table_.IsPntRowEmpty(table_.QntPnt - 1) &&
      ask_->Box(MsgText(349), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  table_.InsertPntRow(PosGrid->Row());
  RefreshCurrentOrg();
}

void TEditPntDovaForm::DeleteClick() {
  if (PosGrid->IsEditingCell() || !PosGrid->SelOneRow() || table_.QntPnt < 1) return;
  if (ask_->Box(MsgText(350), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  table_.DeletePntRow(PosGrid->Row());
  RefreshCurrentOrg();
}

void TEditPntDovaForm::ClearClick() {
  if (PosGrid->IsEditingCell()) return;
  table_.ClearPntRows(PosGrid->SelTop(), PosGrid->SelBottom());
  RefreshCurrentOrg();
}

// ---- Files and printing ------------------------------------------------------------------------------

int TEditPntDovaForm::ReadFilePnt(const QString& path, bool extended) {
  const int rc = ReadDovaFileIntoTable(table_, path, extended);
  if (rc != 0) return rc;
  filePath_ = path;
  InitPosGridCols();
  ApplyPatternView();
  ShowInputRange(PosGrid->Col(), PosGrid->Row());
  ShowChangeFlag();
  setWindowTitle(path);
  return 0;
}

QString TEditPntDovaForm::SaveName() const {
  if (table_.HasAxis()) return AxisFileStem(table_.AxisEdit);
  if (!filePath_.isEmpty()) return QFileInfo(filePath_).completeBaseName();
  return windowTitle();
}

void TEditPntDovaForm::tbSaveFileClick() {
  if (!fileUi_ || steps_->StepXfer != 0) return;
  if (PosGrid->IsEditingCell() && PosGrid->CommitCurrent() != 0) return;
  const SPntSaveResult r = SaveDovaTable(table_, *fileUi_, *ask_, SaveName());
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

void TEditPntDovaForm::SetReport(IDovaReport* report) {
  report_ = report;
  SetToolVisible(ToolBar, tbPrint, report != nullptr);
  SetEnblCtrls();
}

void TEditPntDovaForm::bPrintClick() {
  if (!report_ || PosGrid->IsEditingCell() || steps_->StepXfer != 0) return;
  int badPnt = -1, badCol = -1;
  PrintDovaTable(table_, *report_, *ask_, windowTitle(), &badPnt, &badCol);
  if (badPnt >= 0) ShowRefusedCell(badPnt, badCol);
}

// ---- Closing ------------------------------------------------------------------------------------------

void TEditPntDovaForm::CloseWindow() {
  forceClose_ = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TEditPntDovaForm::closeEvent(QCloseEvent* e) {
  steps_->JogLost();
  if (forceClose_) {
    e->accept();
    return;
  }
  SPntCloseFacts f;
  f.editing = PosGrid->IsEditingCell();
  f.xferRuns = steps_->StepXfer != 0 || steps_->AxisXfer >= 0;
  f.motionRuns = table_.IsOnline && steps_->MotionRuns();
  f.changed = table_.IsChgPnt;
  f.axisConnected = table_.HasAxis() && table_.Axis()->IsConnected();
  SPntCloseActs acts;
  acts.stop = [this] { sbStopClick(); };
  acts.commit = [this] { PosGrid->CommitCurrent(); };
  acts.saveAndClose = [this] {
    steps_->IsCloseReq = true;
    QTimer::singleShot(0, this, &TEditPntDovaForm::tbSaveFileClick);
  };
  acts.xferAndClose = [this] {
    bSaveCtClick();
    steps_->IsCloseReq = true;
  };
  PntCloseEvent(e, f, *ask_, table_.AxisEdit, acts);
}

// ---- Status ---------------------------------------------------------------------------------------------

void TEditPntDovaForm::DspStat() {
  if (!table_.HasAxis()) return;
  const IPntAxis& a = *table_.Axis();
  SPntStatModbus in;
  in.pnow = static_cast<int32_t>(a.Item(mi::PNOW));
  in.pnwp = static_cast<int32_t>(a.Item(mi::PNWP));
  in.stat = a.Item(mi::STAT);
  in.dss1 = a.Item(mi::DSS1);
  in.almc = a.Item(mi::ALMC);
  in.dsse = a.Item(mi::DSSE);
  ApplyStatus(status_.DspStatModbus(in, TimeGetMs()));
}

void TEditPntDovaForm::ApplyStatus(const SPntStatOut& out) {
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

void TEditPntDovaForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if ((e->type() == QEvent::ActivationChange && !isActiveWindow()) ||
      (e->type() == QEvent::EnabledChange && !isEnabled()))
    steps_->JogLost();
}

void TEditPntDovaForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  steps_->JogLost();
}

// ---- Transfers and motion ---------------------------------------------------------------------------------

void TEditPntDovaForm::SetAsk(IPntAsk* ask) {
  ask_ = ask ? ask : &ProgramPntAsk();
  steps_->SetAsk(*ask_);
}

void TEditPntDovaForm::SetEnv(SPntEditEnv env) {
  env_ = env;
  steps_->SetEnv(std::move(env));
  SetEnblCtrls();
}

void TEditPntDovaForm::StartOnline() {
  if (!table_.HasAxis()) return;
  StatusPanel[3]->setText(MsgText(187));
  steps_->StartOnline();
}

void TEditPntDovaForm::Timer1Timer() {
  timers_->Fired(1);
  if (steps_->Timer1Timer()) SetTimer1(true);
}

void TEditPntDovaForm::Timer2Timer() {
  timers_->Fired(2);
  if (steps_->Timer2Timer()) SetTimer2(true);
}

bool TEditPntDovaForm::Timer1Armed() const { return timers_->Armed(1); }
bool TEditPntDovaForm::Timer2Armed() const { return timers_->Armed(2); }
void TEditPntDovaForm::SetTimersDriven(bool driven) { timers_->SetDriven(driven); }
void TEditPntDovaForm::SetTimer1(bool on) { timers_->Set(1, on); }
void TEditPntDovaForm::SetTimer2(bool on) { timers_->Set(2, on); }

void TEditPntDovaForm::WireMotionButtons() {
  for (QToolButton* b : {sbJogF, sbJogB}) b->installEventFilter(this);
  cbJog->setChecked(true);
  rgInch->setEnabled(false);
  pJvel->setText(QString::number(kJogSpdTbl[tbrJvel->value() - 1]));
  connect(cbJog, &QCheckBox::clicked, this, [this] {
    cbInch->setChecked(!cbJog->isChecked());
    rgInch->setEnabled(cbInch->isChecked());
    tbrJvel->setEnabled(cbJog->isChecked());
  });
  connect(cbInch, &QCheckBox::clicked, this, [this] {
    cbJog->setChecked(!cbInch->isChecked());
    rgInch->setEnabled(cbInch->isChecked());
    tbrJvel->setEnabled(cbJog->isChecked());
  });
  connect(tbrJvel, &QSlider::valueChanged, this,
          [this](int v) { pJvel->setText(QString::number(kJogSpdTbl[std::clamp(v, 1, kQntJogSpd) - 1])); });
  connect(tbrMvel, &QSlider::valueChanged, this, [this](int v) { pMvel->setText(QString::number(v * 10)); });
  for (QToolButton* b : {sbPlay, sbStep}) b->setCheckable(true);
  auto* group = new QButtonGroup(this);
  group->addButton(sbPlay);
  group->addButton(sbStep);
  connect(sbPlay, &QToolButton::clicked, this, [this] { steps_->sbPlayClick(true); });
  connect(sbStep, &QToolButton::clicked, this, [this] { steps_->sbPlayClick(false); });
  connect(sbStop, &QToolButton::clicked, this, &TEditPntDovaForm::sbStopClick);
  connect(sbGetPos, &QToolButton::clicked, this, [this] { steps_->sbGetPosClick(); });
  connect(sbServo, &QToolButton::clicked, this, [this] { steps_->sbServoClick(); });
  connect(sbHome, &QToolButton::clicked, this, [this] { steps_->sbHomeClick(); });
  connect(sbAlarm, &QToolButton::clicked, this, [this] { steps_->sbAlarmClick(); });
  connect(sbChngSpd, &QToolButton::clicked, this, [this] { steps_->sbChngSpdClick(); });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (old && isAncestorOf(old) && (!now || !isAncestorOf(now))) steps_->JogLost();
  });
}

// Jog buttons act on press and release of the left button; whatever may
// swallow the release ends the jog.
bool TEditPntDovaForm::eventFilter(QObject* watched, QEvent* e) {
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

bool TEditPntDovaForm::IsJogButtonDown() const { return jogHeld_ && jogHeld_->isDown(); }
bool TEditPntDovaForm::IsJogMode() const { return cbJog->isChecked(); }
int TEditPntDovaForm::JogSpeedPos() const { return tbrJvel->value(); }
int TEditPntDovaForm::InchItem() const { return rgInch->ItemIndex(); }
int TEditPntDovaForm::OverridePos() const { return tbrMvel->value(); }
int TEditPntDovaForm::OverrideMax() const { return tbrMvel->maximum(); }
bool TEditPntDovaForm::IsPlayDown() const { return sbPlay->isChecked(); }
bool TEditPntDovaForm::IsChngSpdDown() const { return sbChngSpd->isChecked(); }
void TEditPntDovaForm::SetChngSpdDown(bool down) { sbChngSpd->setChecked(down); }
QString TEditPntDovaForm::PnowText() const { return pPnow->text(); }

void TEditPntDovaForm::SetCursor(int col, int pnt) {
  PosGrid->ShowCell(col, pnt);
  RefreshCurrentOrg();
}

void TEditPntDovaForm::RaiseButton(Btn b) {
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

void TEditPntDovaForm::SetXferText(const QString& text) { StatusPanel[3]->setText(text); }

void TEditPntDovaForm::ShowGauge(int max) { ShowGaugeBar(CGauge, max); }
void TEditPntDovaForm::SetGauge(int pos) { SetGaugeBar(CGauge, pos); }
void TEditPntDovaForm::HideGauge() { HideGaugeBar(CGauge); }

void TEditPntDovaForm::TableRead() {
  ShowInputRange(PosGrid->Col(), PosGrid->Row());
  RefreshCurrentOrg();
  FocusGrid();
}

void TEditPntDovaForm::FocusGrid() {
  if (isVisible() && isEnabled() && PosGrid->isVisible() && PosGrid->isEnabled()) PosGrid->setFocus();
}

// ---- Control states ----------------------------------------------------------------------------------------

void TEditPntDovaForm::SetCanSaveCtl() {
  const bool on = CanSaveCtl();
  if (on == canSaveCtl_) return;
  canSaveCtl_ = on;
  emit canSaveCtlChanged(on);
}

bool TEditPntDovaForm::CanSaveCtl() const {
  return ToolBar->isVisibleTo(this) && tbSaveCtl->isVisibleTo(ToolBar) && tbSaveCtl->isEnabled();
}

void TEditPntDovaForm::SetEnblCtrls() {
  const bool c = table_.IsOnline && table_.HasAxis() && table_.Axis()->IsConnected();
  const bool n = table_.QntPnt > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbStop, sbServo, sbHome, sbAlarm, tbMonitor})
    w->setEnabled(c);
  for (QWidget* w : std::initializer_list<QWidget*>{sbGetPos, sbPlay, sbStep, tbRfrsh}) w->setEnabled(c && n);
  for (QWidget* w : std::initializer_list<QWidget*>{tbSaveFile, tbCut, tbCopy, tbPaste}) w->setEnabled(n);
  tbPrint->setEnabled(n && report_);
  tbSaveCtl->setEnabled(n && (!table_.IsOnline || c));
  sbChngSpd->setEnabled(table_.PioPattern == 1 && c && n);
  PosGrid->setEnabled(true);
  PosGrid->SetReadOnlyLook(false);
  RaiseButton(Btn::Play);
  RaiseButton(Btn::Step);
  FocusGrid();
  SetCanSaveCtl();
}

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

void TEditPntDovaForm::DisableCtrlsMove() {
  for (QWidget* w : std::initializer_list<QWidget*>{sbJogB, sbJogF, sbGetPos, sbServo, sbHome, sbAlarm, tbSaveFile,
                                                    tbSaveCtl, tbRfrsh, tbPrint, tbCut, tbCopy, tbPaste, PosGrid})
    w->setEnabled(false);
  PosGrid->SetReadOnlyLook(true);
  SetCanSaveCtl();
}

int TEditPntDovaForm::CloseIfIdle() {
  if (steps_->StepXfer != 0 || steps_->AxisXfer >= 0 || PosGrid->IsEditingCell() || table_.IsChgPnt) return -1;
  CloseWindow();
  return 0;
}

}  // namespace tavi
