/*
 * Builds and runs the window shared by the position editors, standing between a table of points
 * and the steps that move the axis and transfer data. The constructor makes the widgets, the
 * derived editor then hands over its table and steps through Attach, and Teardown has to run while
 * those two still live. Edits go from the grid through Commit and SetText into the table, whose
 * change hook repaints rows and the change mark. Buttons, timers and jog events go on to the
 * steps, which act back on the window through IPntEditUi. The steps' IsCloseReq lets a close wait
 * for a save or transfer.
 */
#include "position/ui/PntFormBase.h"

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
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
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
#include "common/Layout.h"
#include "common/ErrCodes.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "common/TextUtil.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegMap.h"
#include "data/files/DataFileHdr.h"
#include "platform/Clock.h"
#include "position/PntDivide.h"
#include "position/PntFileOps.h"
#include "position/PntMotionRules.h"
#include "position/PntTable.h"
#include "position/ui/PntDialogs.h"

namespace tavi {

namespace {

// Timer1 paces the transfer steps, Timer2 the status display and motion steps, so a motion step
// waits a tenth of the time a transfer step does.
constexpr int kTimer1Ms = 100;
constexpr int kTimer2Ms = 10;
// Used twice, for the change mark itself and for the width of its field, so the two cannot drift
// apart.
constexpr int kMsgChanged = 183;

// One runner for the whole program, empty at start, which makes RunPntDlg fall back to exec().
PntDlgRunner g_dlgRunner;

// Holds no state and only forwards to the program's box functions, so a single object can serve
// every window.
class CProgramPntAsk final : public IPntAsk {
 public:
  int Box(const QString& text, unsigned flags) override { return ShowMsgBox(text, flags); }
  int BoxAxisPnt(int n, int m, int axis, int pnt, unsigned flags) override {
    return ShowMsgBoxAxisPnt(n, m, axis, pnt, flags);
  }
  int ErrBox(int code, int axis, int pnt) override { return DspMsgErr(code, axis, pnt); }
};

}  // namespace

// Takes effect for every editor from the next dialog on; an empty runner brings exec() back.
void SetPntDlgRunner(PntDlgRunner runner) { g_dlgRunner = std::move(runner); }

// The runner's answer has to follow QDialog's result codes, since DivideRows compares it with
// QDialog::Accepted.
int RunPntDlg(QDialog& dlg) { return g_dlgRunner ? g_dlgRunner(dlg) : dlg.exec(); }

// Built on first use and kept until the program ends, so the pointer each window stores in ask_
// stays valid for the window's whole life.
IPntAsk& ProgramPntAsk() {
  static CProgramPntAsk ask;
  return ask;
}

// ---- Creation ---------------------------------------------------------------------------------

CPntFormBase::CPntFormBase(QWidget* owner, const char* name, IPntFileUi* fileUi)
    : QWidget(owner), ask_(&ProgramPntAsk()), fileUi_(fileUi) {
  setObjectName(QString::fromLatin1(name));
  // Qt deletes the window after an accepted close, so a pointer to the editor must not be used
  // once CloseWindow has run and control is back in the event loop.
  setAttribute(Qt::WA_DeleteOnClose, true);
  setProperty("helpContext", 10);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  BuildTopBar();
  BuildMotionArea();
  // The grid reads its rows through this window's host functions, and those use tableBase_
  // unchecked. It must not be asked for rows before Attach has set the table.
  PosGrid = new CEditGrid(this);
  PosGrid->setObjectName(QStringLiteral("PosGrid"));
  BuildBottomBar();
  // A file cut short says so above the table.
  lblFileCut = NewNoticeLine(this, DataFileCutText(), "lblFileCut");
  // The order of these calls is the order from top to bottom. Only the grid gets a stretch factor,
  // so it takes the spare height.
  top->addWidget(pPanel);
  top->addWidget(lblFileCut);
  top->addWidget(pJogBase);
  top->addWidget(PosGrid, 1);
  top->addWidget(pBottom);

  GridMenu = new QMenu(this);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));

  // timers_ holds the arming state. Timer1 and Timer2 are plain pointers to its timers; arm them
  // through SetTimer1 and SetTimer2, or Timer1Armed and Timer2Armed may no longer tell the truth.
  timers_ = std::make_unique<CPntFormTimers>(this, kTimer1Ms, kTimer2Ms, [this] { Timer1Timer(); },
                                              [this] { Timer2Timer(); });
  Timer1 = timers_->Timer(1);
  Timer2 = timers_->Timer(2);
}

// Does not call Teardown: the derived editor has to, at the start of its own destructor.
CPntFormBase::~CPntFormBase() = default;

// Call it once, after the derived editor has made its table and steps: a second call would connect
// every button twice. Both pointers are stored but not deleted here, so the editor keeps their
// ownership.
void CPntFormBase::Attach(CPntTableBase* table, CPntStepsBase* steps) {
  tableBase_ = table;
  stepsBase_ = steps;
  // The hook uses PosGrid, which is why Teardown clears it before the grid is deleted.
  table->SetChangeHook([this](int first, int last) {
    PosGrid->RowsChanged(first, last);
    ShowChangeFlag();
  });

  // Jog buttons act on press and release (left button), wherever the
  // release happens; their filter also sees what may lose a release.
  for (QToolButton* b : {sbJogF, sbJogB}) b->installEventFilter(this);
  // Jogging and inching exclude each other, and the window starts in jog mode. setChecked does not
  // emit clicked, so the matching state of rgInch has to be set by hand.
  cbJog->setChecked(true);
  cbInch->setChecked(false);
  rgInch->setEnabled(false);
  // Set before valueChanged is connected, so the label needs its first text here. The slider
  // starts at 3, which reads kJogSpdTbl[2].
  pJvel->setText(QString::number(kJogSpdTbl[tbrJvel->value() - 1]));
  // clicked fires for the user's clicks but not for setChecked, so cbJogClick and cbInchClick can
  // set each other's box without calling each other in a loop.
  connect(cbJog, &QCheckBox::clicked, this, &CPntFormBase::cbJogClick);
  connect(cbInch, &QCheckBox::clicked, this, &CPntFormBase::cbInchClick);
  connect(tbrJvel, &QSlider::valueChanged, this, &CPntFormBase::tbrJvelChange);
  connect(tbrMvel, &QSlider::valueChanged, this, &CPntFormBase::tbrMvelChange);
  // sbPlay and sbStep stay down while their run goes on.
  for (QToolButton* b : {sbPlay, sbStep}) b->setCheckable(true);
  // The group lets only one of the two be down. It also refuses to raise the checked one, which
  // RaiseButton has to work around.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  group->addButton(sbPlay);
  group->addButton(sbStep);
  // The flag tells the two runs apart: true for sbPlay, false for sbStep.
  connect(sbPlay, &QToolButton::clicked, this, [this] { stepsBase_->sbPlayClick(true); });
  connect(sbStep, &QToolButton::clicked, this, [this] { stepsBase_->sbPlayClick(false); });
  connect(sbStop, &QToolButton::clicked, this, &CPntFormBase::sbStopClick);
  connect(sbGetPos, &QToolButton::clicked, this, [this] { stepsBase_->sbGetPosClick(); });
  connect(sbServo, &QToolButton::clicked, this, [this] { stepsBase_->sbServoClick(); });
  connect(sbHome, &QToolButton::clicked, this, [this] { stepsBase_->sbHomeClick(); });
  connect(sbAlarm, &QToolButton::clicked, this, [this] { stepsBase_->sbAlarmClick(); });
  // The focus leaving the window may take a jog's release with it.
  // The application outlives the editor: Teardown cuts this off before the
  // editor's widgets go (their destruction moves the focus too).
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Acts when the focus goes from a child of the editor to another window or to nothing. A move
    // between two of the editor's own widgets leaves the jog running.
    if (old && isAncestorOf(old) && (!now || !isAncestorOf(now))) stepsBase_->JogLost();
  });
}

// Hides the line when no table is attached yet.
void CPntFormBase::ShowFileCut() { lblFileCut->setVisible(tableBase_ && tableBase_->FileCut); }

// The order matters. The focus watch goes first because deleting widgets moves the focus and would
// call the steps. The steps shut down while table and grid still exist, then the hook is cut
// because it uses the grid.
void CPntFormBase::Teardown() {
  disconnect(focusWatch_);
  stepsBase_->Shutdown();
  tableBase_->SetChangeHook(nullptr);
  // Left to its parent, the grid would die in QWidget's destructor, when the host functions it
  // reads through are already gone.
  delete PosGrid;
  PosGrid = nullptr;
}

void CPntFormBase::BuildTopBar() {
  pPanel = NewFrame(this, "pPanel");
  topRow_ = new QHBoxLayout(pPanel);
  topRow_->setContentsMargins(2, 2, 2, 2);
  ToolBar = new QToolBar(pPanel);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(20, 20));
  tbSaveFile = NewTool(ToolBar, "tbSaveFile", QStyle::SP_DialogSaveButton);
  tbSaveCtl = NewTool(ToolBar, "tbSaveCtl", QStyle::SP_ArrowDown);
  tbRfrsh = NewTool(ToolBar, "tbRfrsh", QStyle::SP_BrowserReload);
  tbPrint = NewTool(ToolBar, "tbPrint", QStyle::SP_FileDialogDetailedView);
  // SP_CustomBase only fills the argument; the real picture is set on the next line, here and for
  // the two buttons after it.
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
  // A widget added to a tool bar is shown and hidden through the action addWidget returns, not
  // through the widget itself. This one is kept for the editors.
  monitorAct_ = ToolBar->addWidget(tbMonitor);
  // Printing comes with the report printer: until then its button stays
  // hidden.
  tbPrint->setEnabled(false);
  SetToolVisible(ToolBar, tbPrint, false);
  connect(tbSaveFile, &QToolButton::clicked, this, &CPntFormBase::tbSaveFileClick);
  connect(tbSaveCtl, &QToolButton::clicked, this, &CPntFormBase::bSaveCtClick);
  connect(tbRfrsh, &QToolButton::clicked, this, &CPntFormBase::tbRfrshClick);
  connect(tbCut, &QToolButton::clicked, this, [this] { CopyRows(true); });
  connect(tbCopy, &QToolButton::clicked, this, [this] { CopyRows(false); });
  connect(tbPaste, &QToolButton::clicked, this, [this] { PasteRows(); });
  connect(tbPrint, &QToolButton::clicked, this, &CPntFormBase::bPrintClick);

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

  topRow_->addWidget(ToolBar);
  ToolBar1 = new QToolBar(pPanel);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  tbMonitor2 = NewTool(ToolBar1, "tbMonitor2", QStyle::SP_ComputerIcon);
  tbStop = NewTool(ToolBar1, "tbStop", QStyle::SP_MediaStop);
  ToolBar1->addWidget(tbMonitor2);
  ToolBar1->addSeparator();
  ToolBar1->addWidget(tbStop);
  // Runs the same stop as sbStop, which is hidden together with the move panel when ToolBar1 is in
  // use.
  connect(tbStop, &QToolButton::clicked, this, &CPntFormBase::sbStopClick);
  for (QToolButton* b : {tbMonitor, tbMonitor2}) connect(b, &QToolButton::clicked, this, &CPntFormBase::tbMonitortClick);
  // Starts hidden and disabled; LayoutPulseTrain swaps it in for ToolBar.
  ToolBar1->hide();
  ToolBar1->setEnabled(false);
  topRow_->addWidget(ToolBar1);
  // The stretch keeps the status panel at the right edge when the window is widened.
  topRow_->addStretch();
  topRow_->addWidget(pServo);
}

void CPntFormBase::BuildMotionArea() {
  pJogBase = NewFrame(this, "pJogBase");
  // Made without a parent, because it becomes the first line of jogLines_ at the end of this
  // function.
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
  // The range is set before the value so that the value is checked against the right limits.
  // Positions count from 1 while kJogSpdTbl counts from 0, so each reader subtracts one.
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
  // The order is part of the contract with the steps: InchItem hands them the index alone, 0 for
  // 0.03mm up to 2 for 0.50mm.
  rgInch->SetItems({QStringLiteral("0.03mm"), QStringLiteral("0.10mm"), QStringLiteral("0.50mm")});
  rgInch->SetItemIndex(0);
  // Has to follow SetItems, since it measures the buttons of the choices.
  FitInchGroup();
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
  // Ten positions shown in tens: position 10 matches the "100" already put into pMvel.
  tbrMvel->setRange(1, 10);
  tbrMvel->setValue(10);
  sbStep = NewTool(pMove, "sbStep", QStyle::SP_MediaSkipForward);
  sbPlay = NewTool(pMove, "sbPlay", QStyle::SP_MediaPlay);
  sbStop = NewTool(pMove, "sbStop", QStyle::SP_MediaStop);
  // Created hidden and not placed in any layout here.
  lPosVel = NewLabel(pMove, "lPosVel");
  lPosVel->hide();
  mv->addWidget(Label3, 0, 0, 1, 4);
  mv->addWidget(Label1, 1, 0);
  mv->addWidget(pMvel, 1, 1);
  mv->addWidget(Label2, 1, 2);
  mv->addWidget(tbrMvel, 2, 0, 1, 4);
  moveButtons_ = new QHBoxLayout;
  for (QToolButton* b : {sbStep, sbPlay, sbStop}) moveButtons_->addWidget(b);
  mv->addLayout(moveButtons_, 3, 0, 1, 4);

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

  row->addWidget(pJog);
  row->addWidget(pMove);
  row->addWidget(pSV_HM);
  row->addStretch();
  // An outer vertical layout around the row, so that an editor can add further lines below the
  // panels.
  jogLines_ = new QVBoxLayout;
  jogLines_->setContentsMargins(0, 0, 0, 0);
  jogLines_->addLayout(row);
  pJogBase->setLayout(jogLines_);
}

void CPntFormBase::BuildBottomBar() {
  pBottom = NewFrame(this, "pBottom");
  auto* row = new QHBoxLayout(pBottom);
  row->setContentsMargins(0, 0, 0, 0);
  StatusBar = new QStatusBar(pBottom);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  // Field 1 carries the change mark, 2 the input range of the current cell and 3 the transfer
  // text.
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

// Run this before LayoutPulseTrain. That function copies two of the hints set here and may change
// the text of Label4, which a later call would put back to message 131.
void CPntFormBase::SetCaptionsCommon() {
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
  // The twin buttons of the two tool bars share a message: 56 for both monitor buttons, 154 for
  // both stop buttons.
  const std::pair<QWidget*, int> hints[] = {
      {tbSaveFile, 108}, {tbSaveCtl, 109}, {tbPrint, 110}, {tbCopy, 148},  {tbCut, 149},    {tbPaste, 150},
      {tbMonitor, 56},   {tbMonitor2, 56},  {tbStop, 154},  {sbPlay, 152},    {sbStep, 153},  {sbStop, 154},  {tbrMvel, 156},  {sbJogF, 157},
      {sbJogB, 158},     {sbGetPos, 159},  {tbrJvel, 160}, {cbJog, 161},   {rgInch, 162},   {cbInch, 163},
      {sbAlarm, 166},    {sbHome, 167},    {sbServo, 168}, {tbRfrsh, 174},
  };
  for (const auto& [w, msg] : hints) w->setToolTip(MsgText(msg));
}

// Derives the widths from the current font, so it has to run again after each font change. With w
// at 8, pPnow gets 11 * 8 + 4 = 92 pixels and pStat, without alarm text, 4 * 8 + 4 = 36.
void CPntFormBase::LayoutStatusPanel() {
  const int w = WidthW(this);
  pPnow->setFixedWidth(11 * w + 4);
  // With alarm text on, the field is sized for the widest error category, so no category's text
  // changes the layout.
  const int statW = IsAlmTextStat ? GetWidthMaxErrCtgry(fontMetrics()) + 6 * w + 4 : 4 * w + 4;
  pStat->setFixedWidth(statW);
  // Takes the wider of the two messages, so the field keeps its width whichever is shown.
  pnlEMG->setFixedWidth(std::max(fontMetrics().horizontalAdvance(MsgText(546)),
                                 fontMetrics().horizontalAdvance(MsgText(545))) +
                        10);
  StatusPanel[1]->setFixedWidth(WidthTextHalf(MsgText(kMsgChanged)) * w + 4);
  StatusPanel[2]->setMinimumWidth(40 * w + 4);
  StatusPanel[3]->setFixedWidth(15 * w + 4);
  // These fixed texts stand in for the status of an axis that is not valid.
  if (tableBase_ && tableBase_->IsAxisInvalid) {
    pStat->setText(QStringLiteral("---"));
    pnlEMG->setText(MsgText(1202));
  }
  ToolBar1->hide();
  ToolBar1->setEnabled(false);
}

// A missing table counts as one without an axis. SetToolVisible is used for the tool buttons
// because their visibility belongs to the tool bar's actions.
bool CPntFormBase::LayoutForAxis() {
  LayoutStatusPanel();
  const bool onAxis = tableBase_ && tableBase_->HasAxis();
  pServo->setVisible(onAxis);
  pJogBase->setVisible(onAxis);
  SetToolVisible(ToolBar, tbMonitor, onAxis);
  SetToolVisible(ToolBar, tbRfrsh, onAxis);
  return onAxis;
}

void CPntFormBase::FitInchGroup() {
  // Wide enough for its widest choice ("0.50mm") beside its button.
  int widest = 0;
  // The size hints follow the font, which is why SetFontForm calls this again after setFont.
  for (int i = 0; i < rgInch->Count(); ++i) widest = std::max(widest, rgInch->Button(i)->sizeHint().width());
  // A minimum, not a fixed size. The height is four text lines plus 10: with a font 16 pixels
  // high, 4 * 16 + 10 = 74.
  rgInch->setMinimumSize(CRadioGroup::kButtonLeft + widest + 8, 4 * fontMetrics().height() + 10);
}

// setFont sends a FontChange only if the font really differs, and changeEvent then does the layout
// as well. The explicit calls make sure it is done in either case, and doing it twice gives the
// same widths.
void CPntFormBase::SetFontForm(const QFont& font) {
  setFont(font);
  FitInchGroup();
  LayoutStatusPanel();
  if (pulseTrain_) LayoutPulseTrain(true);  // hidden by the status panel's layout
  status_.Force();
}

void CPntFormBase::LayoutPulseTrain(bool registerPrt) {
  const CPntTableBase* t = tableBase_;
  // HasAxis is tested before Axis() is used. The shift isolates one bit: a SUPT of 0x0400 gives 1
  // and goes on, 0x03FF gives 0 and leaves the window as it is.
  if (!registerPrt || !t || !t->HasAxis() || !((t->Axis()->Item(mi::SUPT) >> 10) & 1u)) return;
  // Remembered because LayoutStatusPanel hides ToolBar1 each time; the font paths read this flag
  // to apply the layout again.
  pulseTrain_ = true;
  IsPulseDsp = (uint32_t(EnvSetting.Flg0) & kFlg0UnitPulse) != 0;
  // The status display gets the same choice as the label, so the number and its unit agree.
  status_.IsPulseDsp = IsPulseDsp;
  Label4->setText(MsgText(IsPulseDsp ? 534 : 131));
  // With ToolBar hidden CanSaveCtl answers false, whatever the state of tbSaveCtl.
  ToolBar->hide();
  ToolBar->setEnabled(false);
  ToolBar1->show();
  ToolBar1->setEnabled(true);
  sbGetPos->hide();
  pMove->hide();
  tbMonitor2->setToolTip(tbMonitor->toolTip());
  tbStop->setToolTip(sbStop->toolTip());
  setWindowTitle(AxisCaptionText(t->AxisEdit, 535));
}

// ---- Grid ------------------------------------------------------------------------------------

int CPntFormBase::RowCount() const { return tableBase_->QntPnt; }

const QString& CPntFormBase::Text(int col, int row) const { return tableBase_->Cell(col, row); }

void CPntFormBase::SetText(int col, int row, const QString& text) { tableBase_->SetCell(col, row, text); }

bool CPntFormBase::IsMarked(int row) const {
  // The bounds protect the FlgChgPnt array; a row outside it, such as -1, simply counts as
  // unmarked.
  return row >= 0 && row < kQntPntMax && tableBase_->FlgChgPnt[row] != 0;
}

int CPntFormBase::Commit(int col, int row, QString* textOrg) {
  // Zero means the text was accepted; DivideRows gives up on any other result. ask_ is read at
  // each call, so a change through SetAsk works from the next commit on.
  return tableBase_->CommitPosCell(col, row, textOrg, *ask_);
}

// The grid keeps its own original text for the current cell. After a command has changed the table
// under the cursor, that copy is stale and has to be taken from the table again.
void CPntFormBase::RefreshCurrentOrg() {
  PosGrid->SetTextCellOrg(tableBase_->Cell(PosGrid->Col(), PosGrid->Row()));
  PosGrid->viewport()->update();
}

void CPntFormBase::ShowInputRange(int col, int row) {
  StatusPanel[2]->setText(tableBase_->InputRangeText(col, row));
}

void CPntFormBase::ShowChangeFlag() {
  StatusPanel[1]->setText(tableBase_->IsChgPnt ? MsgText(kMsgChanged) : QString());
}

bool CPntFormBase::IsChgData() const { return tableBase_->IsChgPnt; }

// ---- Rows --------------------------------------------------------------------------------------

void CPntFormBase::CopyRows(bool cut) {
  if (RowCmdBusy()) return;
  // The buffer is not a member of the window, so copied rows outlive the editor they came from.
  // The selection's first and last row are passed on together with the cut flag.
  GridCopyBuf() = tableBase_->CopyPntRows(PosGrid->SelTop(), PosGrid->SelBottom(), cut);
  RefreshCurrentOrg();
}

void CPntFormBase::PasteRows() {
  if (RowCmdBusy()) return;
  // Only the top of the selection counts as the target; the bottom is not passed on.
  tableBase_->PastePntRows(PosGrid->SelTop(), GridCopyBuf());
  RefreshCurrentOrg();
}

void CPntFormBase::InsertClick() {
  CPntTableBase& t = *tableBase_;
  if (RowCmdBusy() || !PosGrid->SelOneRow() || t.QntPnt < 1) return;
  // Asks only if the last row holds data: with 64 points that is row 63. No is the default button,
  // and any answer but Yes leaves the table alone.
  if (!t.IsPntRowEmpty(t.QntPnt - 1) && ask_->Box(MsgText(349), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  t.InsertPntRow(PosGrid->Row());
  RefreshCurrentOrg();
}

void CPntFormBase::DeleteClick() {
  // Needs exactly one selected row, then asks every time, whatever the row holds.
  if (RowCmdBusy() || !PosGrid->SelOneRow() || tableBase_->QntPnt < 1) return;
  if (ask_->Box(MsgText(350), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  tableBase_->DeletePntRow(PosGrid->Row());
  RefreshCurrentOrg();
}

// Works on the whole selection and, unlike DeleteClick, asks no question.
void CPntFormBase::ClearClick() {
  if (RowCmdBusy()) return;
  tableBase_->ClearPntRows(PosGrid->SelTop(), PosGrid->SelBottom());
  RefreshCurrentOrg();
}

void CPntFormBase::DivideRows(int keepCmnt) {
  CPntTableBase& t = *tableBase_;
  if (DivPosForm || t.QntPnt < 1) return;
  // Other row commands refuse while a cell is edited. This one commits the cell first, so the
  // division works on the new value, and stops if the commit is refused.
  if (PosGrid->IsEditingCell() && PosGrid->CommitCurrent() != 0) return;
  // Starts from the settings of the last division but replaces their range with the current
  // selection.
  SDivPos d = DivPosLast();
  d.PntStart = PosGrid->SelTop();
  d.PntEnd = PosGrid->SelBottom();
  {
    // The dialog writes into d through the pointer. The block ends its life before the rows are
    // divided, so it is gone when ApplyDivision or the error box asks something. The third
    // argument is the last row's index, not the count.
    TDivPosForm dlg(this, &d, t.QntPnt - 1, 0);
    if (RunPntDlg(dlg) != QDialog::Accepted) return;
  }
  // Stored only after the dialog was accepted, so a cancelled one leaves the remembered settings
  // as they were.
  SetDivPosLast(d);
  int badPnt = -1, badCol = -1;
  // -2 is the result for which badPnt and badCol name a refused cell. The cursor goes there before
  // the error box opens, so the user sees which cell is meant.
  if (ApplyDivision(t, d, *ask_, &badPnt, &badCol, keepCmnt) == -2) {
    ShowRefusedCell(badPnt, badCol);
    ask_->ErrBox(kErrInputData, t.AxisEdit, badPnt);
  }
  RefreshCurrentOrg();
}

// ---- Files ---------------------------------------------------------------------------------------

QString CPntFormBase::SaveName() const {
  // Tried in order: axis, file, title. completeBaseName cuts only the last suffix, so
  // "line.v2.dat" offers "line.v2".
  if (tableBase_->HasAxis()) return AxisFileStem(tableBase_->AxisEdit);
  if (!filePath_.isEmpty()) return QFileInfo(filePath_).completeBaseName();
  return windowTitle();
}

void CPntFormBase::SaveDone(const SPntSaveResult& r) {
  if (r.badPnt >= 0) ShowRefusedCell(r.badPnt, r.badCol);
  // A failed or cancelled save also drops a waiting close. If the request stayed set, a later
  // successful save would close the window unasked.
  if (r.rc != 0) {
    stepsBase_->IsCloseReq = false;
    return;
  }
  filePath_ = r.path;
  // May be null, hence the test of m before its column set is compared.
  const SCntlrModel* m = CntlrModelRow(tableBase_->ModelIdxFile);
  // An axis editor keeps its own caption. Otherwise the path becomes the title only if the file
  // model's column set is the one the table uses.
  if (!tableBase_->HasAxis() && m && m->PntColSet == tableBase_->ColSet) setWindowTitle(r.path);
  ShowChangeFlag();
  PosGrid->viewport()->update();
  if (stepsBase_->IsCloseReq) {
    // Cleared before closing so the request is used once.
    stepsBase_->IsCloseReq = false;
    CloseWindow();
  }
}

// ---- Closing ------------------------------------------------------------------------------------

void CPntFormBase::CloseWindow() {
  // Has to be set before the frame closes, because closeEvent reads it to accept without asking.
  forceClose_ = true;
  CloseFrameOf(this);
}

int CPntFormBase::CloseIfIdle() {
  // AxisXfer is negative when no axis transfer runs, so 0 already counts as busy. The caller gets
  // -1 and no box appears.
  if (stepsBase_->StepXfer() != 0 || stepsBase_->AxisXfer >= 0 || PosGrid->IsEditingCell() || tableBase_->IsChgPnt)
    return -1;
  CloseWindow();
  return 0;
}

void CPntFormBase::closeEvent(QCloseEvent* e) {
  // A held jog ends whatever the answer (the release may never come).
  stepsBase_->JogLost();
  if (forceClose_) {
    e->accept();
    return;
  }
  const CPntTableBase& t = *tableBase_;
  // The facts are collected once and passed on with the actions as callbacks, which keeps the
  // rules of closing apart from the widgets.
  SPntCloseFacts f;
  f.lockClose = LockClose();
  f.editing = PosGrid->IsEditingCell();
  f.xferRuns = stepsBase_->StepXfer() != 0 || stepsBase_->AxisXfer >= 0;
  // Motion counts only while the table is online.
  f.motionRuns = t.IsOnline && stepsBase_->MotionRuns();
  f.changed = t.IsChgPnt;
  f.axisConnected = t.HasAxis() && t.Axis()->IsConnected();
  SPntCloseActs acts;
  acts.stop = [this] { sbStopClick(); };
  acts.commit = [this] { PosGrid->CommitCurrent(); };
  // The save closes the window once the file is written.
  acts.saveAndClose = [this] {
    stepsBase_->IsCloseReq = true;
    // Runs from the event loop, after this close event has returned; otherwise SaveDone could
    // close the window again from inside its own closeEvent. With this as context, the call is
    // dropped if the window is deleted first.
    QTimer::singleShot(0, this, &CPntFormBase::tbSaveFileClick);
  };
  // The write closes the window when it completes; a write refused now
  // leaves the request for a later one.
  acts.xferAndClose = [this] {
    bSaveCtClick();
    stepsBase_->IsCloseReq = true;
  };
  PntCloseEvent(e, f, *ask_, t.AxisEdit, acts);
}

void CPntFormBase::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Font changes can arrive while the constructor is still building; the panel test skips the
  // layout until the status fields exist.
  if (e->type() == QEvent::FontChange && StatusPanel[1]) {
    LayoutStatusPanel();
    if (pulseTrain_) LayoutPulseTrain(true);
  }
  // A jog's release may be lost to another window, a box or a disabled
  // window: the jog ends with the focus.
  if (!stepsBase_) return;
  // Both events are sent on gain as well as on loss, so the current state is checked and only the
  // loss ends a jog.
  if ((e->type() == QEvent::ActivationChange && !isActiveWindow()) ||
      (e->type() == QEvent::EnabledChange && !isEnabled()))
    stepsBase_->JogLost();
}

void CPntFormBase::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // The window can be hidden before Attach, when there are no steps to tell.
  if (stepsBase_) stepsBase_->JogLost();
}

// ---- Status ---------------------------------------------------------------------------------------

void CPntFormBase::DspStatModbus() {
  if (!tableBase_->HasAxis()) return;
  const IPntAxis& a = *tableBase_->Axis();
  SPntStatModbus in;
  // Registers are read as raw unsigned words while positions can be negative: 0xFFFFFFFF becomes
  // -1 here.
  in.pnow = static_cast<int32_t>(a.Item(mi::PNOW));
  in.pnwp = static_cast<int32_t>(a.Item(mi::PNWP));
  in.stat = a.Item(mi::STAT);
  in.dss1 = a.Item(mi::DSS1);
  in.almc = a.Item(mi::ALMC);
  in.dsse = a.Item(mi::DSSE);
  ApplyStatus(status_.DspStatModbus(in, TimeGetMs()));
}

// Each field is optional: an empty one leaves its widget as it is, so an unchanged status costs no
// repaint.
void CPntFormBase::ApplyStatus(const SPntStatOut& out) {
  if (out.pnow) pPnow->setText(*out.pnow);
  if (out.servo) sbServo->setIcon(GlyphIcon(*out.servo));
  // Has three cases: empty keeps the colour, true makes the text red, false gives it the window's
  // normal button text colour again.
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

// ---- Transfers and motion ----------------------------------------------------------------------------

void CPntFormBase::SetAsk(IPntAsk* ask) {
  // Null restores the program's own boxes. The steps get the same object, so questions from the
  // window and from the steps end up in one place. Needs Attach to have run.
  ask_ = ask ? ask : &ProgramPntAsk();
  stepsBase_->SetAsk(*ask_);
}

void CPntFormBase::SetEnv(SPntEditEnv env) {
  // Copied before the original is moved into the steps; the other way round the window would keep
  // an emptied environment.
  env_ = env;
  stepsBase_->SetEnv(std::move(env));
  // The environment may change what is usable, so the editor works out its control states again.
  SetEnblCtrls();
}

void CPntFormBase::tbMonitortClick() {
  // openMonitor may be empty, in which case the button does nothing.
  if (env_.openMonitor && tableBase_->HasAxis()) env_.openMonitor(tableBase_->AxisEdit);
}

int CPntFormBase::GetStepMove() const { return stepsBase_->GetStepMove(); }

void CPntFormBase::Timer1Timer() {
  timers_->Fired(1);
  // Goes on ticking only if the steps answer true. On false the timer is not switched off here, so
  // an arming done by the steps during the tick stands.
  if (stepsBase_->Timer1Timer()) SetTimer1(true);
}

void CPntFormBase::Timer2Timer() {
  timers_->Fired(2);
  // Same rule as in Timer1Timer, for the status and motion steps.
  if (stepsBase_->Timer2Timer()) SetTimer2(true);
}

bool CPntFormBase::Timer1Armed() const { return timers_->Armed(1); }
bool CPntFormBase::Timer2Armed() const { return timers_->Armed(2); }
void CPntFormBase::SetTimersDriven(bool driven) { timers_->SetDriven(driven); }
void CPntFormBase::SetTimer1(bool on) { timers_->Set(1, on); }
void CPntFormBase::SetTimer2(bool on) { timers_->Set(2, on); }

void CPntFormBase::tbRfrshClick() { stepsBase_->tbRfrshClick(); }
void CPntFormBase::bSaveCtClick() { stepsBase_->bSaveCtClick(); }
void CPntFormBase::sbStopClick() { stepsBase_->sbStopClick(); }

// Jog buttons act on press and release of the left button; whatever may
// swallow the release ends the jog.
bool CPntFormBase::eventFilter(QObject* watched, QEvent* e) {
  auto* b = qobject_cast<QToolButton*>(watched);
  if (b && (b == sbJogF || b == sbJogB)) {
    // jogHeld_ is passed by address so that the helper can keep track of the pressed button
    // between events. JogDown's flag is true for sbJogF and false for sbJogB.
    switch (JogButtonEvent(b, e, &jogHeld_)) {
      case JogEvt::Down: stepsBase_->JogDown(b == sbJogF); break;
      case JogEvt::Up: stepsBase_->JogUp(); break;
      case JogEvt::Lost: stepsBase_->JogLost(); break;
      case JogEvt::None: break;
    }
  }
  // The base filter returns false, so the event still reaches the button, which draws itself
  // pressed and released as usual.
  return QWidget::eventFilter(watched, e);
}

// The remembered button alone is not enough: it must still be down.
bool CPntFormBase::IsJogButtonDown() const { return jogHeld_ && jogHeld_->isDown(); }

void CPntFormBase::EnableJogSpeed(bool on) {
  // The casts give the list one element type, since labels and a slider are mixed.
  for (QWidget* w : {static_cast<QWidget*>(lJvel), static_cast<QWidget*>(lJunit), static_cast<QWidget*>(tbrJvel),
                     static_cast<QWidget*>(lSlow), static_cast<QWidget*>(lFast)})
    w->setEnabled(on);
}

// Keeps exactly one of the two modes on: unchecking cbJog checks cbInch and enables its choices,
// and checking it does the reverse.
void CPntFormBase::cbJogClick() {
  EnableJogSpeed(cbJog->isChecked());
  cbInch->setChecked(!cbJog->isChecked());
  rgInch->setEnabled(cbInch->isChecked());
  FocusGrid();
}

// Mirror image of cbJogClick; here cbJog follows cbInch.
void CPntFormBase::cbInchClick() {
  rgInch->setEnabled(cbInch->isChecked());
  cbJog->setChecked(!cbInch->isChecked());
  EnableJogSpeed(cbJog->isChecked());
  FocusGrid();
}

void CPntFormBase::tbrJvelChange() {
  // Guards the table index on the next line. setValue emits valueChanged and so runs this function
  // once more with 1, after which the outer call goes on with 1 too.
  if (tbrJvel->value() < 1 || tbrJvel->value() > kQntJogSpd) tbrJvel->setValue(1);
  pJvel->setText(QString::number(kJogSpdTbl[tbrJvel->value() - 1]));
  FocusGrid();
}

void CPntFormBase::tbrMvelChange() {
  // Position 7 shows "70".
  pMvel->setText(QString::number(tbrMvel->value() * 10));
  FocusGrid();
}

bool CPntFormBase::IsJogMode() const { return cbJog->isChecked(); }
int CPntFormBase::JogSpeedPos() const { return tbrJvel->value(); }
int CPntFormBase::InchItem() const { return rgInch->ItemIndex(); }
int CPntFormBase::OverridePos() const { return tbrMvel->value(); }
// Handed out beside OverridePos so the steps can relate the position to the full scale without
// knowing the slider.
int CPntFormBase::OverrideMax() const { return tbrMvel->maximum(); }
bool CPntFormBase::IsPlayDown() const { return sbPlay->isChecked(); }
QString CPntFormBase::PnowText() const { return pPnow->text(); }

void CPntFormBase::SetCursor(int col, int pnt) {
  // ShowCell moves the cursor first; the refresh then takes the original text of the new cell, not
  // the old one.
  PosGrid->ShowCell(col, pnt);
  RefreshCurrentOrg();
}

void CPntFormBase::SelectTargetRow(int pnt) {
  PosGrid->SelectRow(pnt);
  ClearPrgWait();
}

void CPntFormBase::RaiseButton(Btn b) {
  switch (b) {
    case Btn::Jog:
      // setDown changes only the look and emits no clicked. Clearing jogHeld_ makes
      // IsJogButtonDown answer false from here on.
      for (QToolButton* j : {sbJogF, sbJogB}) j->setDown(false);
      jogHeld_ = nullptr;
      break;
    case Btn::Play:
    case Btn::Step: {
      QButtonGroup* g = sbPlay->group();
      // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
      // for the moment of the change and restored right after.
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

void CPntFormBase::SetXferText(const QString& text) {
  StatusPanel[3]->setText(text);
  // Paints at once instead of waiting for the event loop, so the text is visible even if the work
  // that follows keeps the loop busy.
  StatusBar->repaint();
}

void CPntFormBase::ShowGauge(int max) { ShowGaugeBar(CGauge, max); }
void CPntFormBase::SetGauge(int pos) { SetGaugeBar(CGauge, pos); }
void CPntFormBase::HideGauge() { HideGaugeBar(CGauge); }

// The whole table may have changed, so the input range and the grid's original text are taken
// again for the cell under the cursor.
void CPntFormBase::TableRead() {
  ShowInputRange(PosGrid->Col(), PosGrid->Row());
  RefreshCurrentOrg();
  FocusGrid();
}

void CPntFormBase::FocusGrid() {
  // A window in the background or a disabled one must not pull the focus to itself, for instance
  // when a transfer finishes while the user works elsewhere.
  if (isVisible() && isEnabled() && PosGrid->isVisible() && PosGrid->isEnabled() && IsFrameInFront(this))
    PosGrid->setFocus();
}

// ---- Control states ----------------------------------------------------------------------------------

void CPntFormBase::SetCanSaveCtl() {
  // Call it after any change to the visibility or enabling of the tool bar or its transfer button.
  // The last answer is kept, starting at false, so the signal goes out only on a real change.
  const bool on = CanSaveCtl();
  if (on == canSaveCtl_) return;
  canSaveCtl_ = on;
  emit canSaveCtlChanged(on);
}

bool CPntFormBase::CanSaveCtl() const {
  // isVisibleTo asks whether the part would show if its parent did, so the answer does not depend
  // on the window itself being on screen.
  return ToolBar->isVisibleTo(this) && tbSaveCtl->isVisibleTo(ToolBar) && tbSaveCtl->isEnabled();
}

}  // namespace tavi

#include "moc_PntFormBase.cpp"
