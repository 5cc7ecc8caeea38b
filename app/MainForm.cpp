/*
 * The main window's life and its central actions. The constructor builds the widgets, reads the
 * settings and installs the callbacks through which other windows reach it; the first show then
 * opens the settings dialog if needed, scans for axes and starts the timers. Poll holds state
 * shared by the timers, the tree and the reconnect action, while EnvSetting and Hooks() carry
 * settings and optional windows. Actions on an axis first check which windows are open for it, and
 * closing or reconnecting goes through the communication link. The destructor takes the installed
 * parts down and saves the settings.
 */
#include "app/MainForm.h"
#include "app/MainFormParts.h"
#include "app/MainteWindows.h"
#include "app/MonitWindows.h"
#include "app/ParaEditors.h"
#include "app/PrintWindows.h"
#include "app/ValueMonitWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <time.h>

#include "app/AboutBox.h"
#include "app/AppHooks.h"
#include "app/AlarmWindows.h"
#include "app/AxisTree.h"
#include "app/ActionRules.h"
#include "app/AxisWindows.h"
#include "app/BackupPrint.h"
#include "app/FileActions.h"
#include "app/FranaWindows.h"
#include "app/MaintActions.h"
#include "app/PollTimers.h"
#include "app/PntWindows.h"
#include "app/SmplTuneHooks.h"
#include "app/QvWindows.h"
#include "app/PressRunWindows.h"
#include "app/PrssMonitViewWindows.h"
#include "app/PressWindows.h"
#include "app/WindowOpeners.h"
#include "link/AxisReq.h"
#include "parameter/ui/PIOSlctForm.h"
#include "parameter/ui/SelectParaForm.h"
#include "app/CommCtl.h"
#include "app/SetApplForm.h"
#include "app/TuningWindows.h"
#include "app/SoftRst.h"
#include "app/LoadCellActions.h"
#include "app/maintact/MaintActs.h"
#include "app/TextSafe.h"
#include "common/DialogFocus.h"
#include "common/DialogFrame.h"
#include "common/EnvSetting.h"
#include "common/FileHistoryMenu.h"
#include "common/Folders.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "axis/AxisNoChange.h"
#include "axis/SetNameAxisForm.h"
#include "axis/SetNoAxisForm.h"
#include "axis/SlctAxis.h"
#include "common/dialogs/SetLogCommForm.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "alarm/DspMsgErr.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "frequency/core/CfgFrana.h"
#include "frequency/core/FranaFns.h"
#include "data/RegImage.h"
#include "platform/Clock.h"
#include "platform/Folders.h"

namespace tavi {

// Set at the start of the constructor, before the installers run, and null again by itself once
// the window is destroyed.
QPointer<TMainForm> MainForm;

// ---- Construction -----------------------------------------------------------

TMainForm::TMainForm(const MainFormOptions& options, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setProperty("helpContext", mainform::kHelpContextWindow);
  MainForm = this;
  // The keyboard stays with the program's windows across its dialogs.
  KeepFocusAfterDialogs(this);
  // Its dialogs without the buttons they do not ask for.
  KeepDialogFramesPlain(this);
  // Needed early: the converter check, the settings location and the tool libraries below all use
  // this folder.
  programFolder_ = options.programFolder.isEmpty() ? ProgramFolder() : options.programFolder;
  CheckCnvParaTool();

  // Later steps look up actions, menus and panels by name, so these four calls come before them.
  BuildActions();
  BuildMenus();
  BuildToolBars();
  BuildPanels();

  // Shift and Ctrl held at start, or the command-line switch.
  FlgUseExeFolder = options.useExeFolder ? 1 : 0;

  // Records, locks and settings.
  InitAxisDataLocks();
  // The records are cleared before StartUpSettings fills them; clearing afterwards would lose the
  // settings just read.
  ClearEnvSetting();
  ClearAxisGlobals();
  ClearAllAxisData();
  ClearGwDat();
  InstallDataAdapters();
  InstallFileHost();
  SetEnvDispAccess({&GetDispPntCur, &SetDispPntCur, &SetDispPnt});

  // Stays 1 until SetWindowStateFirst has applied a window state once.
  FlgWndStateFirst = 1;
  FlgErrEnvFile = 0;
  CntNewFile = 0;

  // Settings and history live in the settings folder, or beside the
  // program when the user asked for it or the folder cannot be had.
  const QString folderSetting = GetFolderSetting();
  // What the user alone should read (the stored passwords among it) is
  // made so where an older run or another tool left it wider.
  // The frequency tool's settings and history lie in the same folder.
  const QStringList narrowed =
      NarrowSettingFolder({QString::fromLatin1(kEnvFileName), QString::fromLatin1(kHisFileName),
                           QString::fromLatin1(kCfgFranaName), QString::fromLatin1(kHisFranaName)});
  SetEnvLocation({folderSetting, programFolder_, FlgUseExeFolder != 0});
  // Reads the location set in the line above, so the history file follows the same choice of
  // folder as the settings.
  const QString hisFolder = EnvFolder(EnvLocation());
  pFileHis = std::make_unique<TFileHistory>(
      10, QDir(hisFolder).filePath(QString::fromLatin1(kHisFileName)), findChild<QMenu*>(QStringLiteral("FileHis")),
      [this](const QString& path) { return OpenFileAuto(path); });

  FolderDat = GetFolderSpecial(1);
  if (FolderDat.isEmpty()) FolderDat = programFolder_;
  HideGauge();

  EnvSetting.DecimalPoint = QLocale::system().decimalPoint();
  Act(QStringLiteral("HelpHelp"))->setVisible(true);
  for (const mainform::NameMsg& h : mainform::kHelpContexts)
    if (auto* m = findChild<QMenu*>(QString::fromLatin1(h.name))) m->setProperty("helpContext", h.msg);

  EnvNotices notices;
  // The failure is only noted here. FormShowSteps acts on it once the window is visible, by
  // opening the settings dialog.
  if (StartUpSettings(&notices) != 0) FlgErrEnvFile = 1;
  for (int n : notices) ShowMsgBox(MsgTextAbs(n), kMbIconStop);
  if (!narrowed.isEmpty()) AddLogCommLines(narrowed);

  // New-style file dialogs whatever the file said.
  if (IsOsVistaOrLater())
    EnvSetting.Flg0 |= kFlg0NewFileDialogs;
  else
    EnvSetting.Flg0 &= ~uint32_t(kFlg0NewFileDialogs);

  QFont f(QString::fromLatin1(mainform::kFontFamily));
  // A stored size of zero or less becomes 12; SetFontForm below also replaces sizes that have no
  // font action.
  f.setPointSize(EnvSetting.Font > 0 ? EnvSetting.Font : 12);
  setFont(f);

  if (Hooks().readFileCfgFrana) Hooks().readFileCfgFrana();
  LoadToolLibs();

  // Runs before the DispTreeView action takes its check mark from the panel's visibility further
  // down.
  if (!mainform::Flg0Bit(kFlg0TreeView)) sbCloseTreeClick();
  SetFontForm();

  const bool modbus = EnvSetting.Prt == 1;
  // The maker flag keeps the log pane open; otherwise it is docked and then closed, so it already
  // has its place when it is opened later.
  if (mainform::Flg0Bit(kFlg0Maker)) {
    EnvSetting.EnbInitFnc = 1;
    EnvSetting.ModeMaker = 1;
    DockLog(modbus);
  } else {
    DockLog(modbus);
    sbCloseCommClick();
  }

  // The system's timer period range (1 ms to 1000 s, as the timers allow).
  timespec res{};
  // Whole milliseconds, and at least 1: a clock resolution of 4000000 ns gives 4, while 1 ns or a
  // failed query gives 1.
  EnvSetting.TimerResolution[0] = clock_getres(CLOCK_MONOTONIC, &res) == 0 && res.tv_nsec > 1000000
                                      ? uint32_t(res.tv_nsec / 1000000)
                                      : 1u;
  EnvSetting.TimerResolution[1] = 1000000u;

  Act(QStringLiteral("DispTreeView"))->setChecked(Panel1->isVisibleTo(this));
  {
    // These are callbacks and not values, so the tree sees the settings and open windows as they
    // are at each question.
    SAxisTreeEnv env;
    env.modbus = [] { return EnvSetting.Prt == 1; };
    env.axisMax = [] { return int(EnvSetting.Axis); };
    env.flg0 = [] { return uint32_t(EnvSetting.Flg0); };
    env.paraEditOpen = [](int a) { return IsParaEditOpen(a) != 0; };
    env.paraModbusOpen = [](int a) { return AxisWins().IsOpen(AxisWinKind::EditParaModbus, a); };
    env.mainteOpen = [](int a) { return AxisWins().IsOpen(AxisWinKind::MainteInfo, a); };
    env.pntEditOpen = [](int a) { return IsPntEditOpen(a) != 0; };
    env.statusOpen = [](int a) { return IsAxisMonitOpen(a) != 0; };
    env.toolWindowOpen = [this] { return ToolWindowOpen(); };
    env.tuningOpen = [] { return IsTuningWindowOpen(); };
    env.nowMs = [] { return TimeGetMs(); };
    env.showGauge = [this](int total) { ShowGauge(total); };
    tree_ = std::make_unique<TAxisTree>(TreeView1, std::move(env));
    tree_->captionOf = [this](int axis) { return TextNodeAxis(axis); };
  }
  InstallPoll();
  InstallBackupActions();
  CreateReportPrinter();
  InstallPntWindows(*this);
  InstallTuningWindows(*this);
  InstallQvWindows(*this);
  InstallPressWindows(*this);
  InstallPressRunWindows(*this);
  InstallPrssMonitViewWindows(*this);
  InstallParaEditors(this);
  InstallMaintDialogs();
  InstallMonitWindows(*this);
  InstallValueMonitWindows(*this);
  InstallAlarmWindows(*this);
  InstallMainteWindows(*this);
  {
    // Windows that exist already; the others say they are not available.
    Openers().Register(WinKind::SelectPara, [](const WinOpenArgs& a) {
      // The kind goes in as the starting choice and comes back in value. rc is 0 when the dialog
      // was accepted and 2 otherwise; the pattern dialog below answers the same way.
      WinOpenResult r;
      uint8_t kind = uint8_t(a.value);
      r.rc = (new TSelectParaForm(a.owner, &kind))->ShowModal() == 1 ? 0 : 2;
      r.value = kind;
      return r;
    });
    Openers().Register(WinKind::PIOSlct, [](const WinOpenArgs& a) {
      WinOpenResult r;
      // A new file starts from pattern 0.
      uint16_t pattern = a.value < 0 ? 0 : uint16_t(a.value);
      r.rc = (new TPIOSlctForm(a.owner, int(a.model), -1, &pattern))->ShowModal() == 1 ? 0 : 2;
      r.value = pattern;
      return r;
    });
  }
  {
    SSlctWinQuery q;
    q.mainteInfoOpen = [](int a) { return AxisWins().IsOpen(AxisWinKind::MainteInfo, a); };
    q.errorListOpen = [](int a) { return AxisWins().IsOpen(AxisWinKind::Error, a); };
    q.velCurOpen = [](int a) { return AxisWins().IsOpen(AxisWinKind::MonitVelCur, a); };
    SetSlctWinQuery(std::move(q));
    SSoftRstHost rst;
    rst.owner = this;
    rst.closeFormAxis = [this](int axis) { return CloseFormAxis(axis); };
    rst.showGauge = [this](int maximum) { ShowGauge(maximum); };
    SetSoftRstHost(std::move(rst));
    SLoadCellHost lc;
    // The callbacks capture this window, so the destructor takes this host back before anything
    // else.
    lc.owner = this;
    lc.closeFormAxis = [this](int axis) { return CloseFormAxis(axis); };
    lc.holdPoll = [this](int32_t mask) {
      if (Poll) Poll->MaskPollHold = mask;
    };
    SetLoadCellHost(std::move(lc));
    SMaintActHost ma;
    ma.owner = this;
    // The guarded pointer makes a call that comes after the window is gone do nothing.
    ma.chgActPending = [self = QPointer<TMainForm>(this)](int axis) {
      if (self && self->Poll) self->Poll->ChgActAxisMask |= int32_t(1) << axis;
    };
    SetMaintActHost(std::move(ma));
  }
  // The timers stay off until FormShowSteps has finished the first connection.
  EnableTimers(false);

  resize(888, 587 + menuBar()->sizeHint().height() + ToolBar2->sizeHint().height() + 24);
  // The tree takes a fifth of the width, as it does once it lists axes.
  Splitter1->setSizes({888 / 5, 888 - 888 / 5});
  if (const QScreen* scr = QGuiApplication::primaryScreen())
    move(scr->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() {
  // The load-cell callbacks point into this window, so they go first, while the window is still
  // whole.
  SetLoadCellHost({});
  RemovePoll();
  RemoveBackupActions();
  libRavEriZevi->Free();
  // The table holds entry points of the library, so it is emptied before the library is unloaded;
  // otherwise it would point at code no longer loaded.
  FranaFns() = FranaFnTbl{};
  libFrana->Free();
  // The tree's visibility and the font size are written back into the settings before
  // SaveSettingsAtExit stores them.
  if (Act(QStringLiteral("DispTreeView"))->isChecked())
    EnvSetting.Flg0 |= kFlg0TreeView;
  else
    EnvSetting.Flg0 &= ~uint32_t(kFlg0TreeView);
  EnvSetting.Font = WindowFontSize();
  EnvNotices notices;
  (void)SaveSettingsAtExit(&notices);
  if (Hooks().wrtFileCfgFrana) Hooks().wrtFileCfgFrana();
  DeleteReportPrinter();
  DeleteAxisDataLocks();
  pFileHis.reset();  // writes the history file
  RemoveDataAdapters();
  RemoveFileHost();
  SetEnvDispAccess({});
}

void TMainForm::LoadToolLibs() {
  // The load results are not used. Usable() decides which tool actions are shown, so a missing
  // library only hides its tool and the program starts all the same.
  libRavEriZevi = std::make_unique<ToolLib>(kRavEriZeviDesc);
  libFrana = std::make_unique<ToolLib>(kFranaDesc);
  (void)libRavEriZevi->Load(programFolder_);
  (void)libFrana->Load(programFolder_);
  Act(QStringLiteral("ParaRavEriZevi"))->setVisible(libRavEriZevi->Usable());
  Act(QStringLiteral("ParaFrana"))->setVisible(libFrana->Usable());
  BindSmplTune(*libRavEriZevi, programFolder_);
  // The frequency tool computes through the library's entry points.
  FranaFns() = FranaFnTbl{};
  // With an unusable library the table stays empty, as reset above.
  if (libFrana->Usable()) BindFranaFns([this](const char* name) { return libFrana->Entry(name); }, &FranaFns());
  // The submenu disappears only when both tools are missing, since it would then have no entry to
  // offer.
  Act(QStringLiteral("MenuParaTool"))->setVisible(libRavEriZevi->Usable() || libFrana->Usable());
}

// ---- Fonts and captions -------------------------------------------------------

void TMainForm::SetFontForm() {
  // Only the five sizes of the font actions; anything else becomes 12.
  const int size = WindowFontSize();
  QAction* checked = nullptr;
  for (const mainform::NameMsg& f : mainform::kFontActs) {
    QAction* a = Act(QString::fromLatin1(f.name));
    // In this table msg is a point size and not a message number. SetFontLargestExecute reads it
    // back from the action's data.
    a->setData(f.msg);  // the action's size
    if (f.msg == size) checked = a;
  }
  // No action matches, for example at size 13: the window takes 12 points and the medium action
  // gets the check mark.
  if (!checked) {
    checked = Act(QStringLiteral("SetFontMedium"));
    QFont f = font();
    f.setPointSize(12);
    setFont(f);
  }
  checked->setChecked(true);
  SetCaptionForm();

  Panel2->setFixedHeight(sbCloseTree->height() + 2);
  Panel4->setFixedHeight(sbClrLog->height() + 2);
  Panel5->setFixedWidth(sbCloseTree->width() + 2);
  Panel6->setFixedWidth(Panel5->width());

  const QFontMetrics fm(font());
  // Twenty widths of the letter W plus 24: with a W of 12 pixels this gives 264. The property
  // keeps the value for use outside this method.
  const int panel3Width = 20 * fm.horizontalAdvance(u'W') + 24;
  Panel3->setProperty("designWidth", panel3Width);
  if (Splitter2->orientation() == Qt::Horizontal) {
    // Before the first layout the splitter may still be narrow, so at least 888 is assumed. At
    // width 640 the parts become 624 and 264, which the splitter then scales to its real width.
    const int total = qMax(Splitter2->width(), 888);
    Splitter2->setSizes({qMax(total - panel3Width, 100), panel3Width});
  }

  const QFontMetrics cfm(cbSlctMode->font());
  int widest = 0;
  // Measured after SetCaptionForm has filled the list and set its font, since the longest text in
  // that font decides the width.
  for (int i = 0; i < cbSlctMode->count(); ++i) widest = qMax(widest, cfm.horizontalAdvance(cbSlctMode->itemText(i)));
  cbSlctMode->setFixedWidth(widest + 30);
  Panel7->setFixedWidth(QFontMetrics(Panel7->font()).horizontalAdvance(Panel7->text()) + 24);
  ToolBar1->setFixedWidth(Panel7->width() + cbSlctMode->width() + 10);

  // Log header: clear, pause, dock right, dock bottom, settings; the close
  // button at the far right.
  sbMoniCommR->setChecked(true);

  for (const mainform::NameMsg& f : mainform::kFontActs) Act(QString::fromLatin1(f.name))->setData(f.msg);
  Timer1->setInterval(500);
  Timer2->setInterval(500);

  findChild<QMenu*>(QStringLiteral("MenuInspct"))->menuAction()->setVisible(false);
  for (const char* n : {"InspctCtl", "SetIO", "DovaIoDsp"}) {
    Act(QString::fromLatin1(n))->setEnabled(false);
    Act(QString::fromLatin1(n))->setVisible(false);
  }
  Act(QStringLiteral("SrchDatInspctCtl"))->setEnabled(false);
  for (const char* n : {"FileSave1", "FileSaveAs1"}) {
    Act(QString::fromLatin1(n))->setEnabled(false);
    Act(QString::fromLatin1(n))->setVisible(false);
  }
}

void TMainForm::SetCaptionForm() {
  QFont wf = font();
  wf.setFamily(QString::fromLatin1(mainform::kFontFamily));
  setFont(wf);
  TreeView1->setFont(wf);
  Memo1->setFont(wf);
  QFont cf = wf;
  cf.setPointSize(10);
  cbSlctMode->setFont(cf);
  Panel7->setFont(cf);

  setWindowTitle(TitleTextPlain(MsgText(0)));

  for (const mainform::NameMsg& c : mainform::kCaptions) {
    const QString name = QString::fromLatin1(c.name);
    // A name may belong to a menu or an action. Menus are looked up first, and a name found in
    // neither is passed over.
    if (QMenu* m = findChild<QMenu*>(name)) {
      m->setTitle(MsgText(c.msg));
      continue;
    }
    if (QAction* a = Act(name)) a->setText(MsgText(c.msg));
  }
  for (const mainform::ToolDef& t : mainform::kTools) {
    if (!t.name) continue;
    QAction* a = Act(QString::fromLatin1(t.action));
    const QString hint = MsgText(t.hint);
    a->setToolTip(hint);
    // The status tip arrives in event(), which shows it in the free panel of the status bar.
    a->setStatusTip(hint);
  }
  sbCloseTree->setToolTip(MsgText(66));
  sbCloseComm->setToolTip(MsgText(66));
  sbClrLog->setToolTip(MsgText(67));
  sbPauseLog->setToolTip(MsgText(68));
  sbMoniCommR->setToolTip(MsgText(425));
  sbMoniCommB->setToolTip(MsgText(426));
  sbSetLog->setToolTip(MsgText(1049));
  Panel7->setText(MsgText(509));

  // Clearing and refilling the list changes its current index. With signals blocked, no slot takes
  // this for a choice by the user.
  const QSignalBlocker block(cbSlctMode);
  cbSlctMode->clear();
  for (const SManuMode& m : ManuModeTbl) cbSlctMode->addItem(MsgText(m.MsgNo));
  cbSlctMode->setCurrentIndex(0);
}

void TMainForm::SetFontLargestExecute(QAction* sender) {
  bool known = false;
  for (const mainform::NameMsg& f : mainform::kFontActs)
    if (Act(QString::fromLatin1(f.name)) == sender) known = true;
  // Only the font actions carry a size in their data; for another sender toInt() could give 0 as
  // the font size.
  if (!known) return;
  QFont f = font();
  f.setPointSize(sender->data().toInt());
  setFont(f);
  TreeView1->setFont(f);
  Memo1->setFont(f);
  emit WindowFontChanged(f);
  sender->setChecked(true);
  // The mode label stays at 10 points whatever size was chosen for the window.
  QFont cf = Panel7->font();
  cf.setPointSize(10);
  Panel7->setFont(cf);
}

// ---- Show, close and window state ---------------------------------------------

void TMainForm::SetWindowStateFirst(Qt::WindowStates state) {
  // Only the first call has an effect, so a later reconnect does not undo the window state the
  // user has chosen since.
  if (!FlgWndStateFirst) return;
  setWindowState(state);
  FlgWndStateFirst = 0;
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events also come later, for example when the window is shown again after being hidden;
  // the start steps must run once.
  if (shownOnce_) return;
  shownOnce_ = true;
  // After the window has appeared, so that the settings dialog and the
  // connection scan stand over it.
  QTimer::singleShot(0, this, [this] { FormShowSteps(); });
}

void TMainForm::FormShowSteps() {
  if (FlgErrEnvFile) Act(QStringLiteral("SettingAppl"))->trigger();
  // Tested a second time on purpose: accepting the settings dialog clears the flag, so a flag
  // still set means there are no usable settings, and the program closes.
  if (FlgErrEnvFile) {
    close();
    return;
  }
  // The scan runs before the timers start, so no timer tick of this window falls into the first
  // connection.
  Act(QStringLiteral("ReConnect"))->trigger();
  EnableTimers(true);
}

bool TMainForm::FormCloseQuery() {
  ICommCtl& link = CommCtl();
  // The abort is requested before the thread is stopped, so that a transfer under way can give up
  // instead of being waited for.
  link.SetAbort(1);
  if (link.ThreadExists()) StopCommThread(link);
  return true;  // closing is always allowed
}

void TMainForm::EndWithoutAsking() {
  // Set first, so that a close event arriving from now on is accepted at once, without stopping
  // the link a second time.
  closing_ = true;
  EnableTimers(false);
  FormCloseQuery();
  // Ends every event loop at once (quit() would ask the windows to close).
  QCoreApplication::exit(0);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The tuning window's parameter write must end first.
  if (!closing_ && IsTuningWindowWriting()) {
    // While the tuning window writes, the close request is dropped and not postponed; the user has
    // to close again.
    event->ignore();
    return;
  }
  // A further close event during closing is accepted without repeating the steps below.
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  EnableTimers(false);
  FormCloseQuery();
  // Child windows are asked to close too; their own rules apply, but the
  // program ends in any case.
  for (QMdiSubWindow* w : MdiArea_->subWindowList()) w->close();
  event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

// Status-bar panels: the rate 23 "W" wide, the port 12 (or as wide as a
// device path needs).
void TMainForm::FormResize() {
  const int w = QFontMetrics(StatusBar->font()).horizontalAdvance(u'W');
  StatusPanels[2]->setFixedWidth(23 * w);
  // One W of space is added to a long port name. The width depends on the text, so ShowStatusBar
  // calls this method after changing it.
  StatusPanels[1]->setFixedWidth(qMax(12 * w, QFontMetrics(StatusBar->font()).horizontalAdvance(StatusPanels[1]->text()) + w));
}

void TMainForm::EnableTimers(bool on) {
  for (QTimer* t : {Timer1, Timer2, Timer3}) {
    if (on)
      t->start();
    else
      t->stop();
  }
}

// Hints (of the actions, and what a child window tells about an entry it
// did not take) show in the status bar's free panel.
bool TMainForm::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    if (StatusPanels[0]) StatusPanels[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
    // Handled here completely; the base class would show the tip as a temporary message over the
    // panels.
    return true;
  }
  return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel4 && event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    Panel4MouseUp(me->button(), me->modifiers());
  } else if (watched == ToolBar2 && event->type() == QEvent::MouseButtonPress) {
    // The access-code gesture on the tool bar's free area.
    auto* me = static_cast<QMouseEvent*>(event);
    const bool modbus = EnvSetting.Prt == 1;
    if (MdiArea_->subWindowList().isEmpty() && me->modifiers().testFlag(Qt::ControlModifier) &&
        me->button() == (modbus ? Qt::RightButton : Qt::LeftButton))
      RunAccessDialog(this);
  }
  // The gestures are only observed: the event goes on to the base class and the watched widget
  // still gets its normal click.
  return QMainWindow::eventFilter(watched, event);
}

// ---- Window actions --------------------------------------------------------------

void TMainForm::WindowTile(Qt::Orientation orientation) {
  // Minimised windows are left out and take no share of the area.
  QList<QMdiSubWindow*> list;
  for (QMdiSubWindow* w : MdiArea_->subWindowList())
    if (!w->isMinimized()) list << w;
  if (list.isEmpty()) return;
  const QRect area = MdiArea_->viewport()->rect();
  const int n = int(list.size());
  for (int i = 0; i < n; ++i) {
    // A maximised window must return to its normal state first, or the geometry set below would
    // not show.
    list[i]->showNormal();
    if (orientation == Qt::Vertical) {
      // Vertical puts the windows one above the other, otherwise they stand side by side. The
      // division drops the remainder: three windows in a width of 1000 get 333 each and one pixel
      // stays free.
      const int h = area.height() / n;
      list[i]->setGeometry(0, i * h, area.width(), h);
    } else {
      const int w = area.width() / n;
      list[i]->setGeometry(i * w, 0, w, area.height());
    }
  }
  KeepArrangedSizes(MdiArea_);
}

void TMainForm::WindowArrangeAll() {
  // Minimised windows lined up along the bottom edge.
  const QRect area = MdiArea_->viewport()->rect();
  int x = 0;
  for (QMdiSubWindow* w : MdiArea_->subWindowList()) {
    if (!w->isMinimized()) continue;
    const QSize s = w->size();
    // QRect::bottom() is the last row inside the area, hence the + 1: in a height of 500 a window
    // 30 high goes to 499 - 30 + 1 = 470.
    w->move(x, area.bottom() - s.height() + 1);
    x += s.width();
  }
}

void TMainForm::RebuildWindowMenu() {
  // The child windows, by their captions as written.
  for (QAction* a : MenuWindow->actions())
    if (a->property("childWindow").isValid()) {
      // The loop runs over the list returned by actions(), so removing an entry from the menu does
      // not disturb it. The property separates window entries from the fixed ones.
      MenuWindow->removeAction(a);
      a->deleteLater();
    }
  int i = 1;
  for (QMdiSubWindow* w : MdiArea_->subWindowList()) {
    auto* a = new QAction(QStringLiteral("&%1 ").arg(i++) + MenuTextPlain(TitleTextShown(w->windowTitle())), MenuWindow);
    a->setProperty("childWindow", true);
    a->setCheckable(true);
    a->setChecked(w == MdiArea_->activeSubWindow());
    // The window may close while its entry still exists; the guarded pointer then makes the entry
    // do nothing.
    connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
      if (w) MdiArea_->setActiveSubWindow(w);
    });
    MenuWindow->addAction(a);
  }
}

void TMainForm::HelpHelpExecute() {
  const QString path = QDir(programFolder_).filePath(QString::fromLatin1(kHelpFile));
  // Without the help file the action does nothing and shows no message.
  if (QFileInfo(path).isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TMainForm::HelpAbout1Execute() {
  TAboutBox box(this);
  box.exec();
}

QString TMainForm::CnvParaToolPath() const {
  return QDir(programFolder_).filePath(QString::fromLatin1(kCnvParaToolName));
}

// Looked up once at start. ActionList1Update uses the stored answer and does not touch the disk at
// each update, and the start of the tool checks the file again.
void TMainForm::CheckCnvParaTool() { cnvToolPresent_ = QFileInfo(CnvParaToolPath()).isFile(); }

void TMainForm::Cf01CnvParaToolExecute() {
  // Started directly, never through a shell, and only when it is a program.
  const QString path = CnvParaToolPath();
  const QFileInfo fi(path);
  if (!fi.isFile() || !fi.isExecutable() || !QProcess::startDetached(path, {}, fi.absolutePath())) {
    ShowMsgBox(MsgTextAbs(1743) + u'\n' + MsgText(1229) + u'\n' + path, kMbIconWarning);
  }
}

// ---- Settings -----------------------------------------------------------------------

void TMainForm::SettingApplExecute() {
  // A connected press axis with bit 1 of PPST set keeps the settings dialog from opening. v starts
  // at 0, so an axis whose register cannot be read does not block it.
  for (int axis = 0; axis < kQntAxis; ++axis) {
    if (!IsAxisCnct(axis) || !IsSrvPrssAxis(axis)) continue;
    uint16_t v = 0;
    GetMapItemVal(axis, mi::PPST.Area, mi::PPST.Item, 0, &v);
    if (v & 0x2) {
      ShowMsgBoxAxisPnt(216, 217, axis, -1, kMbIconWarning);
      return;
    }
  }
  auto* dlg = new TSetApplForm(this, FlgWndStateFirst != 0);
  SetApplForm = dlg;
  const int r = dlg->exec();
  delete dlg;
  if (r == QDialog::Accepted) {
    // FormShowSteps tests this flag right after the dialog and closes the program if it is still
    // set.
    FlgErrEnvFile = 0;
    ConfirmSettings();
  }
}

// ---- MANU operation mode -------------------------------------------------------------

void TMainForm::cbSlctModeClick(int n) {
  // Also ends the call that may follow when a refusal below puts the old index back, since that
  // index equals the stored mode.
  if (n == EnvSetting.ModeManu) return;
  const int r = ShowMsgBox(MsgText(510), kMbYesNo | kMbIconWarning | kMbDefButton2);
  if (r != kIdYes) {
    cbSlctMode->setCurrentIndex(EnvSetting.ModeManu);
    return;
  }
  // Modes 2 and 3 are refused while an axis is being moved from the PC; the box then returns to
  // the mode still in force.
  if (n == 2 || n == 3) {
    const int axis = FindAxisPcMotion();
    if (axis >= 0) {
      ShowMsgBoxAxisPnt(216, 217, axis, -1, kMbIconWarning);
      cbSlctMode->setCurrentIndex(EnvSetting.ModeManu);
      return;
    }
  }
  // Stored only after the question and the motion check, so a refusal leaves both the setting and
  // the axes as they were.
  EnvSetting.ModeManu = n;
  for (int axis = 0; axis <= mainform::AxisMax(); ++axis)
    if (IsAxisCnct(axis)) SetManuOprMode(axis, n);
  // A second pass, so that the hook runs for the first axis only after each connected axis has
  // been given its new mode.
  if ((n == 2 || n == 3) && Hooks().monitorModeChosen)
    for (int axis = 0; axis <= mainform::AxisMax(); ++axis)
      if (IsAxisCnct(axis)) Hooks().monitorModeChosen(axis);
}

void TMainForm::SlctModeManu() {
  TSlctModeManuForm dlg(this, EnvSetting.ModeManu);
  if (dlg.exec() == QDialog::Accepted) {
    EnvSetting.ModeManu = dlg.ModeManu();
    cbSlctMode->setCurrentIndex(EnvSetting.ModeManu);
    for (int axis = 0; axis <= mainform::AxisMax(); ++axis)
      if (IsAxisCnct(axis)) SetManuOprMode(axis, EnvSetting.ModeManu);
  } else {
    // Declining the choice of mode ends the program, so it does not go on without one.
    close();
  }
}

void TMainForm::Panel4MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  bool any = false;
  for (int axis = 0; axis <= mainform::AxisMax(); ++axis) any = any || IsAxisCnct(axis);
  if (!any || !MdiArea_->subWindowList().isEmpty() || button != Qt::LeftButton) return;
  if (!mods.testFlag(Qt::ControlModifier) || !mods.testFlag(Qt::AltModifier)) return;
  if (!mainform::Flg0Bit(kFlg0Maker) || !Hooks().rawCommandWindow) return;
  // The timers rest until the hook returns, so their polling does not mix with the commands sent
  // by hand.
  EnableTimers(false);
  directOpen_ = true;
  Hooks().rawCommandWindow(this);
  directOpen_ = false;
  EnableTimers(true);
}

// ---- Axis windows and the tree ---------------------------------------------------------

int TMainForm::CloseFormAxis(int axis) {
  CloseFormAxisEnv env;
  env.isPcMotionActive = Hooks().isPcMotionActive;
  env.srvBufAxisMask = Hooks().srvBufAxisMask;
  env.msgBoxAxisPnt = [](int n, int m, int a, int p, unsigned flags) { return ShowMsgBoxAxisPnt(n, m, a, p, flags); };
  // The qualified name is needed: inside the class CloseFormAxis means this method, which would
  // call itself.
  return tavi::CloseFormAxis(axis, AxisWins(), env);
}

void TMainForm::BuildTreeAxis() {
  tree_->BuildTreeAxis();
  if (TreeView1->topLevelItemCount() > 0 && Panel1->isVisibleTo(this)) {
    // The tree gets a fifth of the window and the rest keeps the sum: at width 1000, sizes of 100
    // and 900 become 200 and 800.
    const int w = width() / 5;
    const QList<int> sizes = Splitter1->sizes();
    if (sizes.size() == 2) Splitter1->setSizes({w, qMax(sizes[0] + sizes[1] - w, 1)});
  }
}

// The tuning window, the frequency tool or a servo monitor is open: the
// parameters are in use.
bool TMainForm::ToolWindowOpen() const {
  return AxisWins().AnyOpen(AxisWinKind::MonitSrvBuf) || IsFranaOpen() || IsTuningWindowOpen();
}

void TMainForm::ShowModeManu(int mode) { cbSlctMode->setCurrentIndex(mode); }

void TMainForm::UpdateNodeAxis(int axis, int force) { tree_->UpdateNodeAxis(axis, force); }

void TMainForm::UpdateNodeAxisAll(int force) { tree_->UpdateNodeAxisAll(force); }

// A double click on a child node opens the window of its kind for the axis.
void TMainForm::TreeView1DblClick(QTreeWidgetItem* item) {
  // The window opens only if it can share the axis with those already open. The position and
  // parameter editors exclude each other, and a visible gauge holds back the press windows. Most
  // refusals are silent.
  int axis = -1, tag = -1, program = -1;
  if (!tree_->Locate(item, &axis, &tag, &program)) return;
  if (axis < 0 || axis > mainform::AxisMax()) return;
  const int32_t bit = int32_t(1u << axis);
  const bool press = EnvSetting.Prt == 1 && IsSrvPrssAxis(axis);
  const bool paraOpen = IsParaEditOpen(axis) != 0;
  const bool mainteOpen = AxisWins().IsOpen(AxisWinKind::MainteInfo, axis);
  // A program node is settled here, before the masks and tags that apply to the other nodes.
  if (program >= 0) {
    if (paraOpen || IsGaugeVisible()) return;
    if (Hooks().showPrgEdit)
      Hooks().showPrgEdit(axis, program);
    else
      ShowWinNotAvailable();
    return;
  }
  // An axis with its bit in one of these masks takes no further opening, so a repeated double
  // click is ignored.
  if ((Poll->MaskOpenParaModbus | Poll->MaskOpenPntDova | Poll->MaskOpenMonitAxis) & bit) return;
  const SAxisOpeners& open = Hooks().axisOpeners;
  // Windows of later parts of the program plug in through the hooks.
  auto call = [axis](const std::function<void(int)>& f) {
    if (f)
      f(axis);
    else
      ShowWinNotAvailable();
  };
  IFileHost& host = FileHost();
  switch (tag) {
    case kTagPnt:
      // A press axis has no position editor here; its program nodes below this one are opened
      // instead.
      if (paraOpen || mainteOpen || press) return;
      if (const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis)); row && row->Family == 2)
        host.ShowEditPntDova(axis);
      else
        ShowEditPnt(host, axis);
      break;
    case kTagPara: {
      // The tools use the parameters of the axis, so no parameter editor opens beside them,
      // whichever axis they work on.
      if (IsPntEditOpen(axis) || ToolWindowOpen()) return;
      if ((press && IsAxisMonitOpen(axis)) || mainteOpen) return;
      ShowEditPara(host, axis);
      break;
    }
    case kTagStat:
      // A press axis gets its control window in place of the axis monitor, and only while its
      // parameters are not being edited.
      if (!press)
        ShowMonitAxis(host, axis);
      else if (!paraOpen && !IsGaugeVisible())
        call(open.showSrvPrssCtrl);
      break;
    case kTagErr: ShowErrorList(host, axis); break;
    case kTagVelCur: ShowMonitVelCur(host, axis); break;
    case kTagMainte:
      if (!paraOpen && !IsPntEditOpen(axis)) call(open.showMainteInfo);
      break;
    case kTagFb:
      if (HasFbNetwork(axis)) call(open.showMonitFb);
      break;
    default: break;
  }
}

// The tree's context menu: the axis name on an axis node, the press
// program operations on a press axis's program nodes.
void TMainForm::TreeView1ContextPopup(const QPoint& pos) {
  if (EnvSetting.Prt != 1) return;
  QTreeWidgetItem* item = TreeView1->itemAt(pos);
  if (!item) return;
  TreeView1->setCurrentItem(item);
  // The depth below the root decides the offer: an axis node its name, a position node of a press
  // axis the program table, a program node the program itself. The root and other nodes leave
  // these flags false and no menu appears.
  bool offerName = false, offerTbl = false, offerPrg = false, offerOps = false;
  QTreeWidgetItem* root = TreeView1->topLevelItem(0);
  const auto& nodes = tree_->AxisOfNode();
  auto axisAt = [&](QTreeWidgetItem* axisNode) {
    // The position among the root's children is looked up in the tree's own axis list, since node
    // order and axis number may differ. An index outside 0 to 15 gives -1.
    const int k = root ? root->indexOfChild(axisNode) : -1;
    return k >= 0 && k < 16 ? nodes[size_t(k)] : -1;
  };
  auto pressFree = [this](int axis) {
    return IsSrvPrssAxis(axis) && !IsParaEditOpen(axis) && !IsGaugeVisible();
  };
  if (item->parent() == root) {
    const int axis = axisAt(item);
    if (axis >= 0 && axis <= mainform::AxisMax()) {
      PopupAxis = axis;
      offerName = true;
    }
  } else if (item->parent() && item->parent()->parent() == root) {
    const int axis = axisAt(item->parent());
    if (axis >= 0 && axis <= mainform::AxisMax() && TAxisTree::TagOf(item) == kTagPnt && pressFree(axis)) {
      PopupAxis = axis;
      offerTbl = true;
    }
  } else if (item->parent() && item->parent()->parent() && item->parent()->parent()->parent() == root) {
    const int axis = axisAt(item->parent()->parent());
    if (axis >= 0 && axis <= mainform::AxisMax() && TAxisTree::TagOf(item->parent()) == kTagPnt && pressFree(axis)) {
      PopupAxis = axis;
      // The row below the position node serves as the program number, so the nodes must stay in
      // program order without gaps.
      PopupPrgNo = item->parent()->indexOfChild(item);
      offerPrg = true;
      int32_t pmcp = 0;
      GetMapItemLong(axis, mi::PMCP.Area, mi::PMCP.Item, PopupPrgNo, &pmcp);
      // The upper half of the register decides: 0x00030000 gives 3 and offers comment, copy and
      // delete, while 0xFFFF0000 gives 65535 and does not.
      offerOps = (uint32_t(pmcp) >> 16) < 10;
    }
  }
  // Each action is set on every popup, shown or hidden, so nothing remains from the node clicked
  // before.
  Act(QStringLiteral("MenuEdtNameAxis"))->setVisible(offerName);
  Act(QStringLiteral("MenuEdtPrgrmTbl"))->setVisible(offerTbl);
  Act(QStringLiteral("MenuEdtPrgrm"))->setVisible(offerPrg);
  for (const char* n : {"MenuEdtCmnt", "MenuCopyPrgrm", "MenuDelPrgrm"}) Act(QString::fromLatin1(n))->setVisible(offerOps);
  if (!offerName && !offerTbl && !offerPrg) return;
  pmTreeView->popup(TreeView1->viewport()->mapToGlobal(pos));
}

void TMainForm::EditNameAxisExecute() {
  // PopupAxis comes from the last context menu; below 0 no axis has been chosen yet.
  if (PopupAxis < 0) return;
  ExecSetNameAxisForm(this, PopupAxis);
  UpdateNodeAxis(PopupAxis, 1);
}

// Axis numbering works on one controller alone on the line.
void TMainForm::SetNumberExecute() {
  int axis = -1;
  // A code other than 0 says why numbering is impossible and is shown as an error; axis is used
  // only after a 0.
  if (const int code = FindAxisForNumbering(mainform::AxisMax(), &axis)) {
    DspMsgErr(code, -1, -1);
    return;
  }
  {
    // The inner block destroys the dialog before the nodes are updated. The callback lets the
    // dialog have the tree rebuilt while it is open.
    TSetNoAxisForm dlg(this, axis, [this] { BuildTreeAxis(); });
    dlg.exec();
  }
  UpdateNodeAxisAll(0);
}

int TMainForm::SoftRstCntlr(int axis) { return tavi::SoftRstCntlr(axis); }

QString TMainForm::TextNodeAxis(int axis) const {
  uint32_t pcb = 0;
  bool typeOk = true;
  if (EnvSetting.Prt == 1) {
    int32_t v = 0;
    GetMapItemLong(axis, mi::PCB.Area, mi::PCB.Item, 0, &v);
    pcb = uint32_t(v);
    typeOk = GetCntlrModelCode(axis) == 0xAD10;
  } else {
    // With the other protocol the board type is asked only from model 3 up; older models count as
    // 0 and get no extra text.
    pcb = GetAxisModel(axis) >= 3 ? uint32_t(GetPcbType(axis)) : 0u;
  }
  // Both bits must be set: 0x100004 adds the text, 0x4 alone does not. With Modbus the model code
  // must be 0xAD10 as well.
  const bool abs = typeOk && (pcb & 0x4u) && (pcb & 0x100000u);
  return FormatMsg(MsgText(83), {axis, AxisCntlrTypeName(axis), abs ? MsgText(97) : QString()});
}

// ---- Connect and disconnect ------------------------------------------------------------------

void TMainForm::ReConnectExecute() {
  Poll->ClearChkEnbl();
  // The scan hook may keep the event loop running, so the action could be triggered again during
  // it; that second call ends here.
  if (scanning_) return;

  for (int axis = 0; axis < kQntAxis; ++axis)
    if (CloseFormAxis(axis) != 0) return;
  // A copy of the list is closed from its end, so windows leaving the area do not disturb the
  // loop.
  const auto children = MdiArea_->subWindowList();
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->close();
  // A window that would not close (its user kept its data) stops the
  // action before anything happens on the line.
  for (QMdiSubWindow* sub : MdiArea_->subWindowList())
    if (sub->isVisible()) return;
  if (IsGaugeVisible()) HideGauge();

  EnvSetting.AccrcyUpTimrPC = mainform::Flg0Bit(kFlg0NoTimerAccuracy) ? 1 : 0;
  EnvSetting.MthodAcqDatMonit = EnvSetting.IndexMthodAcqDatMonit;
  // The scan works with the value 1. Afterwards the configured index plus one applies, so index 2
  // gives 3.
  EnvSetting.TimeExtendJdgRcvCmplt = uint8_t(1);
  // The scan may change the protocol; the old value comes back below when it finds no axis.
  const int prtBefore = EnvSetting.Prt;

  ICommCtl& link = CommCtl();
  link.SetCnctChk(1);
  scanning_ = true;
  // The connection scan: it opens the configured port, finds the axes and
  // marks them connected; its dialog maximises this window when it closes.
  if (Hooks().connectionScan)
    Hooks().connectionScan(this);
  else
    SetWindowStateFirst(Qt::WindowMaximized);
  scanning_ = false;
  EnvSetting.TimeExtendJdgRcvCmplt = uint8_t(EnvSetting.IndexTimeExtendJdgRcvCmplt + 1);
  link.SetCnctChk(0);

  if (EnvSetting.Prt == 1) {
    for (int axis = 0; axis < kQntAxis; ++axis) {
      if (!IsAxisCnct(axis)) continue;
      const uint16_t type = GetCntlrModelCode(axis);
      const int model = GetAxisModel(axis);
      if (type == 0xAC08 || type == 0xAE08 || model == 5 || model == 7) continue;
      uint16_t spts = 0;
      int32_t fpio = 0;
      GetMapItemVal(axis, mi::SPTS.Area, mi::SPTS.Item, 0, &spts);
      GetMapItemLong(axis, mi::FPIO.Area, mi::FPIO.Item, 0, &fpio);
      // Marks the axis when bit 7 of SPTS is set and bit 22 of FPIO is clear. Values that cannot
      // be read stay 0 and leave it unmarked. One marked axis is enough to set the ask flag below.
      if ((spts & 0x80) && !(uint32_t(fpio) & (1u << 22))) Poll->MaskChkEnbl |= 1 << axis;
    }
    if (Poll->MaskChkEnbl) Poll->FlgAskChkEnbl = 1;
  }

  // Manual motions start afresh.
  ClearAllAxisMotion();

  BuildTreeAxis();
  ShowStatusBar();

  bool any = false;
  bool manu = false;
  for (int axis = 0; axis <= mainform::AxisMax(); ++axis) {
    if (!IsAxisCnct(axis)) continue;
    any = true;
    const int model = GetAxisModel(axis);
    // Models 5 and 7 have no part in the manual mode, so the mode box appears only if another
    // model is connected, and only with Modbus.
    if (model != 5 && model != 7) manu = true;
  }
  if (!any) {
    EnvSetting.Prt = prtBefore;
    return;
  }
  manu = manu && EnvSetting.Prt == 1;
  Panel7->setVisible(manu);
  cbSlctMode->setVisible(manu);
  Poll->FlgSlctModeManu = manu ? 1 : 0;
}

void TMainForm::ShowStatusBar() {
  const bool connected = QntAxisCnct > 0;
  // A device path takes the place of the numbered port name when one is set.
  const QString port = EnvSetting.PortDev.isEmpty() ? FormatMsg(MsgText(445), {int(EnvSetting.Port)})
                                                    : EnvSetting.PortDev;
  StatusPanels[1]->setText(MsgText(111) + (connected ? port : QString()));
  // A device path is longer than a COM name: the panel grows to show it.
  FormResize();
  // The index is held within 0 to 6, so a damaged setting cannot read beyond the speed table.
  StatusPanels[2]->setText(
      MsgText(112) +
      (connected ? QString::number(BaudRateTbl[qBound(0, int(EnvSetting.Baud), 6)]) + MsgText(113) : QString()));
}

void TMainForm::DiscnctExecute() {
  if (ShowMsgBox(MsgText(1990), kMbYesNo | kMbIconQuestion) != kIdYes) return;
  if (IsGaugeVisible()) HideGauge();
  // The connected axes are marked with a communication error before the link is aborted, and lose
  // their connected state only after the thread has been stopped.
  for (int axis = 0; axis <= mainform::AxisMax(); ++axis)
    if (IsAxisCnct(axis)) SetAxisCommErr(axis, 1);
  ICommCtl& link = CommCtl();
  link.SetAbort(1);
  if (link.ThreadExists()) StopCommThread(link);
  // Taken back after the stop, because ReConnectExecute does not clear it and the next connection
  // would start with the abort still set.
  if (link.IsAbort()) link.SetAbort(0);
  for (int axis = 0; axis <= mainform::AxisMax(); ++axis) SetAxisCnct(axis, 0);
  // Axis nodes of axes no longer connected leave the tree.
  UpdateNodeAxisAll(0);
  ShowStatusBar();
}

// ---- Action state -----------------------------------------------------------------------------

QWidget* TMainForm::ActiveChild() const {
  QMdiSubWindow* sub = MdiArea_->activeSubWindow();
  return sub ? sub->widget() : nullptr;
}

// Transfer and print commands of the menus go to the active editor, as a
// click on its own tool button.
void TMainForm::ForwardToChild(int command) {
  QWidget* child = ActiveChild();
  if (!child) return;
  // The window's kind and the command together name the button to press. A pair without a button
  // gives an empty name and is ignored.
  const QString name = ForwardButtonName(ChildKind(child->property(kPropChildKind).toInt()), ChildCommand(command));
  if (name.isEmpty()) return;
  // click() does nothing on a disabled button, so the editor's own rules also hold for the menu
  // command.
  if (auto* b = child->findChild<QAbstractButton*>(name)) b->click();
}

void TMainForm::ActionList1Update() {
  // The facts about the windows are gathered first and the action states computed from them in one
  // step. Without an active child the kind and the two abilities keep their defaults.
  ActionWinFacts f;
  f.anyChild = !MdiArea_->subWindowList().isEmpty();
  if (QWidget* child = ActiveChild()) {
    f.activeKind = ChildKind(child->property(kPropChildKind).toInt());
    f.activeCanSaveCtl = child->property(kPropCanSaveCtl).toBool();
    f.activeCanPrint = child->property(kPropCanPrint).toBool();
  }
  f.gaugeVisible = IsGaugeVisible();
  f.franaOpen = IsFranaOpen();
  f.tuningOpen = IsTuningWindowOpen();
  f.cnvToolPresent = cnvToolPresent_;
  ApplyActionStates(ComputeActionStates(GatherActionInputs(f)), [this](const QString& n) { return Act(n); });
  // Set after the general rules, so this line has the last word on the close action.
  Act(QStringLiteral("FileClose1"))->setEnabled(MdiArea_->activeSubWindow() != nullptr);
}

}  // namespace tavi

#include "moc_MainForm.cpp"
