#include "app/MainForm.h"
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
#include "parameter/PIOSlctForm.h"
#include "parameter/SelectParaForm.h"
#include "app/CommCtl.h"
#include "app/SetApplForm.h"
#include "app/TuningWindows.h"
#include "app/SoftRst.h"
#include "app/LoadCellActions.h"
#include "app/maintact/MaintActs.h"
#include "app/TextSafe.h"
#include "common/EnvSetting.h"
#include "common/FileHistoryMenu.h"
#include "common/Folders.h"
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
#include "frequency/core/FranaFns.h"
#include "data/RegImage.h"
#include "platform/Clock.h"
#include "platform/Folders.h"

namespace tavi {

QPointer<TMainForm> MainForm;

namespace {

// The window's monospace font with the Japanese half-width forms.
const char kFontFamily[] = "Noto Sans Mono CJK JP";

// Captions of the actions and menus by name (message numbers).
struct NameMsg {
  const char* name;
  int msg;
};
const NameMsg kCaptions[] = {
    {"MenuFile", 1}, {"MenuPnt", 2}, {"MenuPara", 3}, {"MenuMoni", 4}, {"MenuSetting", 5},
    {"MenuWindow", 6}, {"MenuHelp", 7}, {"MenuPrg", 10}, {"FileNew1", 11}, {"FileOpen1", 12},
    {"FileClose1", 13}, {"FileSave1", 14}, {"FileSaveAs1", 15}, {"FileHis", 16}, {"MenuFileLoad", 9},
    {"FileLoadPnt", 2}, {"FileLoadPara", 8}, {"MenuFileBackup", 18}, {"FileBackupD", 20},
    {"FileBackupU", 21}, {"FileBackupPrint", 73}, {"FileExit1", 19}, {"PntEdit", 23}, {"PntLoad", 9},
    {"PntPrint", 22}, {"ParaEdit", 24}, {"ParaLoad", 9}, {"ParaPrint", 22}, {"MoniStat", 25},
    {"MoniComm", 26}, {"MoniDat", 27}, {"MoniErr", 28}, {"MoniVelCur", 29}, {"MoniAnalog", 30},
    {"SettingAppl", 31}, {"MenuSettingCtl", 32}, {"ReConnect", 33}, {"Discnct", 74}, {"SetNumber", 34},
    {"InitCtl", 35}, {"InitPos", 625}, {"SoftReset", 36}, {"WindowCascade1", 37},
    {"WindowTileHorizontal1", 38}, {"WindowTileVertical1", 39}, {"WindowMinimizeAll1", 41},
    {"WindowArrangeAll1", 40}, {"WindowNormalizeAll", 42}, {"WindowCloseAll", 1204},
    {"MenuWindowFont", 43}, {"SetFontLargest", 44}, {"SetFontLarger", 45}, {"SetFontMedium", 46},
    {"SetFontSmaller", 47}, {"SetFontSmallest", 48}, {"DispTreeView", 49}, {"HelpHelp", 7},
    {"HelpAbout1", 51}, {"MenuParaTool", 1051}, {"ParaRavEriZevi", 1052}, {"ParaFrana", 1058},
    {"MoniSrvBuf", 1000}, {"SetRtc", 1001}, {"ClbLoadCell", 1055}, {"FileBackupOpenPara", 55},
    {"FileBackupOpenPnt", 54}, {"FileBackupAllD", 967}, {"FileBackupAllU", 970}, {"MoniMainte", 1142},
    {"ChangeAct", 1143}, {"ParaSaveShipArea", 834}, {"ReplaceFAN", 1141}, {"ClrPairingID", 1240},
    {"InitPrgrm", 1543}, {"InvldLC", 1512}, {"PrgEdit", 24}, {"PrgMonit", 1537},
    {"FileBackupOpenPrg", 1536}, {"FileLoadPrg", 10}, {"MoniGw", 1550}, {"ParaIoCstm", 1560},
    {"MonitFb", 1570}, {"MenuEdtNameAxis", 1254}, {"MenuEdtPrgrmTbl", 1538}, {"MenuEdtPrgrm", 1536},
    {"MenuEdtCmnt", 1539}, {"MenuCopyPrgrm", 1540}, {"MenuDelPrgrm", 1541}, {"MenuInspct", 550},
    {"InspctCtl", 551}, {"SrchDatInspctCtl", 552}, {"BackupInspct", 768}, {"WrtParaInspct", 717},
    {"CreateFolder", 772}, {"MakeShipPara", 782}, {"EditInfoProduct", 881}, {"SetIO", 974},
    {"DovaIoDsp", 942}, {"ParaCf01CnvParaTool", 1229},
};

// Tool buttons: name, action, hint message (0: the action's caption).
struct ToolDef {
  const char* name;
  const char* action;
  int hint;
};
const ToolDef kTools[] = {
    {"tbNew", "FileNew1", 52},       {"tbOpen", "FileOpen1", 53},    {nullptr, nullptr, 0},
    {"ToolButton2", "InspctCtl", 617}, {"tbPnt", "PntEdit", 54},     {"tbPrg", "PrgEdit", 1515},
    {"tbPara", "ParaEdit", 55},      {"tbMoni", "MoniStat", 56},     {"tbPrgMoni", "PrgMonit", 1516},
    {"tbErr", "MoniErr", 57},        {"tbVelCur", "MoniVelCur", 58}, {nullptr, nullptr, 0},
    {"tbConnect", "ReConnect", 59},  {"tbDiscnct", "Discnct", 74},   {nullptr, nullptr, 0},
    {"tbBackupD", "FileBackupD", 61}, {"tbBackupU", "FileBackupU", 62}, {nullptr, nullptr, 0},
    {"tbCascade", "WindowCascade1", 63}, {"tbTileH", "WindowTileHorizontal1", 64},
    {"tbTileV", "WindowTileVertical1", 65},
};

// Help context numbers of the menus and the window.
const NameMsg kHelpContexts[] = {
    {"MenuFile", 105}, {"MenuPnt", 106}, {"MenuPara", 107}, {"MenuMoni", 108},
    {"MenuSetting", 109}, {"MenuWindow", 110}, {"MenuHelp", 111},
};
constexpr int kHelpContextWindow = 1;

// Font actions and their sizes.
const NameMsg kFontActs[] = {
    {"SetFontLargest", 16}, {"SetFontLarger", 14}, {"SetFontMedium", 12},
    {"SetFontSmaller", 10}, {"SetFontSmallest", 8},
};

// A small picture for a tool button: a glyph in a rounded frame.
QIcon GlyphIcon(const QString& glyph, const QColor& colour) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(140), 1.2));
  p.setBrush(colour.lighter(170));
  p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  QFont f(QString::fromLatin1(kFontFamily));
  f.setPixelSize(glyph.size() > 1 ? 10 : 14);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour.darker(200));
  p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
  return QIcon(pm);
}

QToolButton* NewSpeedButton(const char* name, QWidget* parent, QStyle::StandardPixmap pix) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoRaise(true);
  b->setIcon(parent->style()->standardIcon(pix));
  b->setIconSize(QSize(12, 12));
  b->setFixedSize(16, 16);
  return b;
}

QFrame* NewPanel(const char* name, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  return f;
}

int AxisMax() {
  const int a = EnvSetting.Axis;
  return a < 0 ? -1 : (a > 15 ? 15 : a);
}

bool Flg0Bit(uint32_t mask) { return (uint32_t(EnvSetting.Flg0) & mask) != 0; }

}  // namespace

// ---- Construction -----------------------------------------------------------

TMainForm::TMainForm(const MainFormOptions& options, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setProperty("helpContext", kHelpContextWindow);
  MainForm = this;
  programFolder_ = options.programFolder.isEmpty() ? ProgramFolder() : options.programFolder;
  CheckCnvParaTool();

  BuildActions();
  BuildMenus();
  BuildToolBars();
  BuildPanels();

  // Shift and Ctrl held at start, or the command-line switch.
  FlgUseExeFolder = options.useExeFolder ? 1 : 0;

  // Records, locks and settings.
  InitAxisDataLocks();
  ClearEnvSetting();
  ClearAxisGlobals();
  ClearAllAxisData();
  ClearGwDat();
  InstallDataAdapters();
  InstallFileHost();
  SetEnvDispAccess({&GetDispPntCur, &SetDispPntCur, &SetDispPnt});

  FlgWndStateFirst = 1;
  FlgErrEnvFile = 0;
  CntNewFile = 0;

  // Settings and history live in the settings folder, or beside the
  // program when the user asked for it or the folder cannot be had.
  const QString folderSetting = GetFolderSetting();
  SetEnvLocation({folderSetting, programFolder_, FlgUseExeFolder != 0});
  const QString hisFolder = EnvFolder(EnvLocation());
  pFileHis = std::make_unique<TFileHistory>(
      10, QDir(hisFolder).filePath(QString::fromLatin1(kHisFileName)), findChild<QMenu*>(QStringLiteral("FileHis")),
      [this](const QString& path) { return OpenFileAuto(path); });

  FolderDat = GetFolderSpecial(1);
  if (FolderDat.isEmpty()) FolderDat = programFolder_;
  HideGauge();

  EnvSetting.DecimalPoint = QLocale::system().decimalPoint();
  Act(QStringLiteral("HelpHelp"))->setVisible(true);
  for (const NameMsg& h : kHelpContexts)
    if (auto* m = findChild<QMenu*>(QString::fromLatin1(h.name))) m->setProperty("helpContext", h.msg);

  EnvNotices notices;
  if (StartUpSettings(&notices) != 0) FlgErrEnvFile = 1;
  for (int n : notices) ShowMsgBox(MsgTextAbs(n), kMbIconStop);

  // New-style file dialogs whatever the file said.
  if (IsOsVistaOrLater())
    EnvSetting.Flg0 |= kFlg0NewFileDialogs;
  else
    EnvSetting.Flg0 &= ~uint32_t(kFlg0NewFileDialogs);

  QFont f(QString::fromLatin1(kFontFamily));
  f.setPointSize(EnvSetting.Font > 0 ? EnvSetting.Font : 12);
  setFont(f);

  if (Hooks().readFileCfgFrana) Hooks().readFileCfgFrana();
  LoadToolLibs();

  if (!Flg0Bit(kFlg0TreeView)) sbCloseTreeClick();
  SetFontForm();

  const bool modbus = EnvSetting.Prt == 1;
  if (Flg0Bit(kFlg0Maker)) {
    EnvSetting.EnbInitFnc = 1;
    EnvSetting.ModeMaker = 1;
    DockLog(modbus);
  } else {
    DockLog(modbus);
    sbCloseCommClick();
  }

  // The system's timer period range (1 ms to 1000 s, as the timers allow).
  timespec res{};
  EnvSetting.TimerResolution[0] = clock_getres(CLOCK_MONOTONIC, &res) == 0 && res.tv_nsec > 1000000
                                      ? uint32_t(res.tv_nsec / 1000000)
                                      : 1u;
  EnvSetting.TimerResolution[1] = 1000000u;

  Act(QStringLiteral("DispTreeView"))->setChecked(Panel1->isVisibleTo(this));
  {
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
    lc.owner = this;
    lc.closeFormAxis = [this](int axis) { return CloseFormAxis(axis); };
    lc.holdPoll = [this](int32_t mask) {
      if (Poll) Poll->MaskPollHold = mask;
    };
    SetLoadCellHost(std::move(lc));
    SMaintActHost ma;
    ma.owner = this;
    ma.chgActPending = [self = QPointer<TMainForm>(this)](int axis) {
      if (self && self->Poll) self->Poll->ChgActAxisMask |= int32_t(1) << axis;
    };
    SetMaintActHost(std::move(ma));
  }
  EnableTimers(false);

  resize(888, 587 + menuBar()->sizeHint().height() + ToolBar2->sizeHint().height() + 24);
  // The tree takes a fifth of the width, as it does once it lists axes.
  Splitter1->setSizes({888 / 5, 888 - 888 / 5});
  if (const QScreen* scr = QGuiApplication::primaryScreen())
    move(scr->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() {
  SetLoadCellHost({});
  RemovePoll();
  RemoveBackupActions();
  libRavEriZevi->Free();
  FranaFns() = FranaFnTbl{};
  libFrana->Free();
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

QAction* TMainForm::NewAct(const char* name) {
  auto* a = new QAction(this);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

QMenu* TMainForm::NewMenu(const char* name, QMenu* parentMenu) {
  QMenu* m = parentMenu ? parentMenu->addMenu(QString()) : menuBar()->addMenu(QString());
  m->setObjectName(QString::fromLatin1(name));
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  return m;
}

QAction* TMainForm::Act(const QString& name) const { return findChild<QAction*>(name); }

void TMainForm::BuildActions() {
  for (const NameMsg& c : kCaptions) {
    const QString name = QString::fromLatin1(c.name);
    if (name.startsWith(QLatin1String("Menu")) || name == QLatin1String("FileHis")) continue;
    NewAct(c.name);
  }
  auto on = [this](const char* name, auto fn) {
    connect(Act(QString::fromLatin1(name)), &QAction::triggered, this, fn);
  };
  on("FileExit1", [this] { close(); });
  on("FileClose1", [this] {
    if (QMdiSubWindow* w = MdiArea_->activeSubWindow()) w->close();
  });
  on("ReConnect", [this] { ReConnectExecute(); });
  on("SetNumber", [this] { SetNumberExecute(); });
  on("FileNew1", [this] { FileNew1Execute(FileHost()); });
  on("FileOpen1", [this] { FileOpen1Execute(FileHost()); });
  on("FileLoadPnt", [this] { FileLoadPntExecute(FileHost()); });
  on("FileLoadPara", [this] { FileLoadParaExecute(FileHost()); });
  on("FileBackupOpenPara", [this] { FileBackupOpenParaExecute(FileHost()); });
  on("FileBackupOpenPnt", [this] { FileBackupOpenPntExecute(FileHost()); });
  on("FileBackupPrint", [this] { FileBackupPrintExecute(FileHost()); });
  on("PntEdit", [this] { PntEditExecute(FileHost()); });
  on("ParaEdit", [this] { ParaEditExecute(FileHost()); });
  on("MoniStat", [this] { MoniStatExecute(FileHost()); });
  on("MoniErr", [this] { MoniErrExecute(FileHost()); });
  on("MoniVelCur", [this] { MoniVelCurExecute(FileHost()); });
  on("MoniAnalog", [this] { MoniAnalogExecute(FileHost()); });
  on("MoniDat", [this] { MoniDatExecute(FileHost()); });
  on("InitCtl", [this] { InitCtlExecute(FileHost()); });
  on("InitPos", [this] { InitPosExecute(*this); });
  on("InitPrgrm", [this] { InitPrgrmExecute(this); });
  on("ParaSaveShipArea", [this] { ParaSaveShipAreaExecute(FileHost(), [this] { EnableTimers(true); }); });
  on("SetIO", [this] { SetIOExecute(FileHost()); });
  on("DovaIoDsp", [this] { DovaIoDspExecute(FileHost()); });
  on("ParaIoCstm", [this] { ParaIoCstmExecute(FileHost()); });
  on("PntLoad", [this] { ForwardToChild(int(ChildCommand::PntLoad)); });
  on("PntPrint", [this] { ForwardToChild(int(ChildCommand::PntPrint)); });
  on("ParaLoad", [this] { ForwardToChild(int(ChildCommand::ParaLoad)); });
  on("ParaPrint", [this] { ForwardToChild(int(ChildCommand::ParaPrint)); });
  on("SoftReset", [this] { SoftResetExecute(this); });
  on("ClbLoadCell", [this] { ClbLoadCellExecute(this); });
  on("InvldLC", [this] { InvldLCExecute(this); });
  on("ChangeAct", [] { ChangeActExecute(); });
  on("ReplaceFAN", [] { ReplaceFANExecute(); });
  on("ClrPairingID", [] { ClrPairingIDExecute(); });
  on("Discnct", [this] { DiscnctExecute(); });
  on("SettingAppl", [this] { SettingApplExecute(); });
  on("HelpHelp", [this] { HelpHelpExecute(); });
  on("HelpAbout1", [this] { HelpAbout1Execute(); });
  on("ParaCf01CnvParaTool", [this] { Cf01CnvParaToolExecute(); });
  on("ParaFrana", [this] { ParaFranaExecute(*this); });
  on("WindowCascade1", [this] { MdiArea_->cascadeSubWindows(); });
  on("WindowTileHorizontal1", [this] { WindowTile(Qt::Vertical); });
  on("WindowTileVertical1", [this] { WindowTile(Qt::Horizontal); });
  on("WindowMinimizeAll1", [this] {
    const auto list = MdiArea_->subWindowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->showMinimized();
  });
  on("WindowArrangeAll1", [this] { WindowArrangeAll(); });
  on("WindowNormalizeAll", [this] {
    for (QMdiSubWindow* w : MdiArea_->subWindowList()) w->showNormal();
  });
  on("WindowCloseAll", [this] {
    const auto list = MdiArea_->subWindowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->close();
  });
  on("MoniComm", [this] { MoniCommExecute(); });
  on("DispTreeView", [this] { DispTreeViewExecute(); });

  Act(QStringLiteral("DispTreeView"))->setCheckable(true);
  FontGroup = new QActionGroup(this);
  FontGroup->setExclusive(true);
  for (const NameMsg& f : kFontActs) {
    QAction* a = Act(QString::fromLatin1(f.name));
    a->setCheckable(true);
    FontGroup->addAction(a);
    connect(a, &QAction::triggered, this, [this, a] { SetFontLargestExecute(a); });
  }

  // Nothing to do for the inspection actions; they stay hidden.
  dlgState_[0].filter = QStringLiteral("すべてのファイル(*.*)|*.*");
}

void TMainForm::BuildMenus() {
  auto add = [this](QMenu* m, const char* name) { m->addAction(Act(QString::fromLatin1(name))); };

  QMenu* file = NewMenu("MenuFile", nullptr);
  add(file, "FileNew1");
  add(file, "FileOpen1");
  add(file, "FileClose1");
  add(file, "FileSave1");
  add(file, "FileSaveAs1");
  file->addSeparator();
  QMenu* load = NewMenu("MenuFileLoad", file);
  add(load, "FileLoadPnt");
  add(load, "FileLoadPara");
  add(load, "FileLoadPrg");
  QMenu* backup = NewMenu("MenuFileBackup", file);
  add(backup, "FileBackupD");
  add(backup, "FileBackupU");
  backup->addSeparator();
  add(backup, "FileBackupAllD");
  add(backup, "FileBackupAllU");
  backup->addSeparator();
  add(backup, "FileBackupOpenPnt");
  add(backup, "FileBackupOpenPara");
  add(backup, "FileBackupOpenPrg");
  add(backup, "FileBackupPrint");
  file->addSeparator();
  NewMenu("FileHis", file);
  file->addSeparator();
  add(file, "FileExit1");

  QMenu* inspct = NewMenu("MenuInspct", nullptr);
  for (const char* n : {"InspctCtl", "SrchDatInspctCtl", "BackupInspct", "WrtParaInspct", "CreateFolder",
                        "MakeShipPara"})
    add(inspct, n);

  QMenu* pnt = NewMenu("MenuPnt", nullptr);
  add(pnt, "PntEdit");
  add(pnt, "PntLoad");
  add(pnt, "PntPrint");

  QMenu* prg = NewMenu("MenuPrg", nullptr);
  add(prg, "PrgEdit");
  add(prg, "PrgMonit");

  QMenu* para = NewMenu("MenuPara", nullptr);
  add(para, "ParaEdit");
  add(para, "ParaLoad");
  add(para, "ParaPrint");
  para->addSeparator();
  add(para, "ParaIoCstm");
  add(para, "SetIO");
  add(para, "DovaIoDsp");
  QMenu* tool = NewMenu("MenuParaTool", para);
  add(tool, "ParaRavEriZevi");
  add(tool, "ParaFrana");
  add(para, "ParaCf01CnvParaTool");
  connect(para, &QMenu::aboutToShow, this, [this] {
    CheckCnvParaTool();
    ActionList1Update();
  });

  QMenu* moni = NewMenu("MenuMoni", nullptr);
  // The manufacturing information editor stands beside the maintenance
  // information (its accelerator is taken in the controller settings).
  for (const char* n : {"MoniStat", "MoniVelCur", "MoniErr", "MoniSrvBuf", "MoniMainte", "EditInfoProduct", "MoniGw",
                        "MonitFb", "MoniAnalog", "MoniDat", "MoniComm"})
    add(moni, n);

  QMenu* setting = NewMenu("MenuSetting", nullptr);
  add(setting, "SettingAppl");
  QMenu* ctl = NewMenu("MenuSettingCtl", setting);
  for (const char* n : {"SetNumber", "InitCtl", "InitPos", "InitPrgrm", "SoftReset", "SetRtc", "ClbLoadCell",
                        "InvldLC", "ChangeAct", "ReplaceFAN", "ClrPairingID", "ParaSaveShipArea"})
    add(ctl, n);
  setting->addSeparator();
  add(setting, "ReConnect");
  add(setting, "Discnct");

  MenuWindow = NewMenu("MenuWindow", nullptr);
  for (const char* n : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "WindowMinimizeAll1",
                        "WindowArrangeAll1", "WindowNormalizeAll", "WindowCloseAll"})
    add(MenuWindow, n);
  MenuWindow->addSeparator();
  QMenu* font = NewMenu("MenuWindowFont", MenuWindow);
  for (const NameMsg& f : kFontActs) add(font, f.name);
  add(MenuWindow, "DispTreeView");
  MenuWindow->addSeparator();  // the child windows follow (RebuildWindowMenu)
  connect(MenuWindow, &QMenu::aboutToShow, this, [this] { RebuildWindowMenu(); });

  QMenu* help = NewMenu("MenuHelp", nullptr);
  add(help, "HelpHelp");
  add(help, "HelpAbout1");

  pmTreeView = new QMenu(this);
  pmTreeView->setObjectName(QStringLiteral("pmTreeView"));
  for (const char* n :
       {"MenuEdtNameAxis", "MenuEdtPrgrmTbl", "MenuEdtPrgrm", "MenuEdtCmnt", "MenuCopyPrgrm", "MenuDelPrgrm"})
    pmTreeView->addAction(NewAct(n));
  connect(Act(QStringLiteral("MenuEdtNameAxis")), &QAction::triggered, this, [this] { EditNameAxisExecute(); });

  // Menus keep the application's font; only the window's panels follow the
  // font actions.
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  menuBar()->setFont(QApplication::font());
}

void TMainForm::BuildToolBars() {
  ToolBar2 = addToolBar(QString());
  ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
  ToolBar2->setMovable(false);
  ToolBar2->setFloatable(false);
  ToolBar2->setIconSize(QSize(24, 24));
  ToolBar2->setFont(QApplication::font());
  ToolBar2->installEventFilter(this);
  for (const ToolDef& t : kTools) {
    if (!t.name) {
      ToolBar2->addSeparator();
      continue;
    }
    QAction* a = Act(QString::fromLatin1(t.action));
    ToolBar2->addAction(a);
    if (QWidget* w = ToolBar2->widgetForAction(a)) w->setObjectName(QString::fromLatin1(t.name));
    if (QString::fromLatin1(t.name) == QLatin1String("tbDiscnct")) {
      sbPauseCnct = new QToolButton(ToolBar2);
      sbPauseCnct->setObjectName(QStringLiteral("sbPauseCnct"));
      sbPauseCnct->setCheckable(true);
      QAction* pa = ToolBar2->addWidget(sbPauseCnct);
      pa->setVisible(false);  // kept for its state only
    }
  }
  ToolBar2->addSeparator();
  ToolBar1 = NewPanel("ToolBar1", ToolBar2);
  auto* lay = new QHBoxLayout(ToolBar1);
  lay->setContentsMargins(2, 0, 2, 0);
  lay->setSpacing(4);
  Panel7 = new QLabel(ToolBar1);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  Panel7->setTextFormat(Qt::PlainText);
  Panel7->setAlignment(Qt::AlignCenter);
  cbSlctMode = new QComboBox(ToolBar1);
  cbSlctMode->setObjectName(QStringLiteral("cbSlctMode"));
  lay->addWidget(Panel7);
  lay->addWidget(cbSlctMode);
  ToolBar2->addWidget(ToolBar1);
  // The MANU mode controls appear once a connection finds an axis they apply to.
  Panel7->setVisible(false);
  cbSlctMode->setVisible(false);
  connect(cbSlctMode, &QComboBox::activated, this, [this](int i) { cbSlctModeClick(i); });

  const QColor blue(70, 110, 190), green(60, 150, 80), orange(210, 130, 40), grey(120, 120, 120);
  auto icon = [this](const char* act, const QIcon& ic) { Act(QString::fromLatin1(act))->setIcon(ic); };
  QStyle* s = style();
  icon("FileNew1", s->standardIcon(QStyle::SP_FileIcon));
  icon("FileOpen1", s->standardIcon(QStyle::SP_DialogOpenButton));
  icon("InspctCtl", GlyphIcon(QStringLiteral("I"), grey));
  icon("PntEdit", GlyphIcon(QStringLiteral("P"), blue));
  icon("PrgEdit", GlyphIcon(QStringLiteral("Pr"), blue));
  icon("ParaEdit", GlyphIcon(QStringLiteral("Pa"), blue));
  icon("MoniStat", GlyphIcon(QStringLiteral("S"), green));
  icon("PrgMonit", GlyphIcon(QStringLiteral("Pm"), green));
  icon("MoniErr", GlyphIcon(QStringLiteral("!"), QColor(200, 60, 60)));
  icon("MoniVelCur", GlyphIcon(QStringLiteral("V"), green));
  icon("ReConnect", s->standardIcon(QStyle::SP_BrowserReload));
  icon("Discnct", s->standardIcon(QStyle::SP_BrowserStop));
  icon("FileBackupD", GlyphIcon(QStringLiteral("\u2193"), orange));
  icon("FileBackupU", GlyphIcon(QStringLiteral("\u2191"), orange));
  icon("WindowCascade1", GlyphIcon(QStringLiteral("\u29C9"), grey));
  icon("WindowTileHorizontal1", GlyphIcon(QStringLiteral("\u2630"), grey));
  icon("WindowTileVertical1", GlyphIcon(QStringLiteral("\u2016"), grey));
}

void TMainForm::BuildPanels() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("Central"));
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  Splitter1 = new QSplitter(Qt::Horizontal, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);

  // Axis tree with its header.
  Panel1 = NewPanel("Panel1", Splitter1);
  auto* p1 = new QVBoxLayout(Panel1);
  p1->setContentsMargins(0, 0, 0, 0);
  p1->setSpacing(0);
  Panel2 = NewPanel("Panel2", Panel1);
  Panel2->setFrameShape(QFrame::StyledPanel);
  auto* p2 = new QHBoxLayout(Panel2);
  p2->setContentsMargins(0, 0, 0, 0);
  p2->addStretch();
  Panel5 = NewPanel("Panel5", Panel2);
  sbCloseTree = NewSpeedButton("sbCloseTree", Panel5, QStyle::SP_TitleBarCloseButton);
  sbCloseTree->move(1, 1);
  p2->addWidget(Panel5);
  TreeView1 = new QTreeWidget(Panel1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  // Long node texts scroll sideways instead of being cut short.
  TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TreeView1->header()->setStretchLastSection(false);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { TreeView1DblClick(item); });
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { TreeView1ContextPopup(pos); });
  p1->addWidget(Panel2);
  p1->addWidget(TreeView1);
  connect(sbCloseTree, &QToolButton::clicked, this, [this] { sbCloseTreeClick(); });

  // Child windows and the communication log, the log at the right or below.
  Splitter2 = new QSplitter(Qt::Horizontal, Splitter1);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->setChildrenCollapsible(false);
  MdiArea_ = new QMdiArea(Splitter2);
  MdiArea_->setObjectName(QStringLiteral("MdiArea"));
  MdiArea_->setBackground(palette().brush(QPalette::Dark));
  MdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  Panel3 = NewPanel("Panel3", Splitter2);
  auto* p3 = new QVBoxLayout(Panel3);
  p3->setContentsMargins(0, 0, 0, 0);
  p3->setSpacing(0);
  Panel4 = NewPanel("Panel4", Panel3);
  Panel4->setFrameShape(QFrame::StyledPanel);
  Panel4->installEventFilter(this);
  sbClrLog = NewSpeedButton("sbClrLog", Panel4, QStyle::SP_DialogResetButton);
  sbPauseLog = NewSpeedButton("sbPauseLog", Panel4, QStyle::SP_MediaPause);
  sbPauseLog->setCheckable(true);
  sbMoniCommR = NewSpeedButton("sbMoniCommR", Panel4, QStyle::SP_ArrowRight);
  sbMoniCommB = NewSpeedButton("sbMoniCommB", Panel4, QStyle::SP_ArrowDown);
  sbMoniCommR->setCheckable(true);
  sbMoniCommB->setCheckable(true);
  sbMoniCommR->setAutoExclusive(true);
  sbMoniCommB->setAutoExclusive(true);
  sbSetLog = NewSpeedButton("sbSetLog", Panel4, QStyle::SP_FileDialogDetailedView);
  Panel6 = NewPanel("Panel6", Panel4);
  sbCloseComm = NewSpeedButton("sbCloseComm", Panel6, QStyle::SP_TitleBarCloseButton);
  sbCloseComm->move(1, 1);
  auto* p4 = new QHBoxLayout(Panel4);
  p4->setContentsMargins(1, 1, 0, 0);
  p4->setSpacing(0);
  p4->addWidget(sbClrLog);
  p4->addWidget(sbPauseLog);
  p4->addSpacing(10);
  p4->addWidget(sbMoniCommR);
  p4->addWidget(sbMoniCommB);
  p4->addSpacing(10);
  p4->addWidget(sbSetLog);
  p4->addStretch();
  p4->addWidget(Panel6);
  Memo1 = new QPlainTextEdit(Panel3);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  p3->addWidget(Panel4);
  p3->addWidget(Memo1);
  connect(sbClrLog, &QToolButton::clicked, this, [this] { sbClrLogClick(); });
  connect(sbMoniCommR, &QToolButton::clicked, this, [this] { sbMoniCommRClick(); });
  connect(sbMoniCommB, &QToolButton::clicked, this, [this] { sbMoniCommBClick(); });
  connect(sbCloseComm, &QToolButton::clicked, this, [this] { sbCloseCommClick(); });
  connect(sbSetLog, &QToolButton::clicked, this, [this] { sbSetLogClick(); });

  Splitter1->addWidget(Panel1);
  Splitter1->addWidget(Splitter2);
  Splitter1->setStretchFactor(1, 1);
  Splitter2->setStretchFactor(0, 1);
  v->addWidget(Splitter1, 1);

  // Bottom strip: progress gauge and status bar with three panels.
  pnlBottom = NewPanel("pnlBottom", central);
  auto* pb = new QHBoxLayout(pnlBottom);
  pb->setContentsMargins(0, 0, 0, 0);
  pb->setSpacing(2);
  CGauge = new QProgressBar(pnlBottom);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->setTextVisible(false);
  CGauge->setFixedWidth(160);
  StatusBar = new QStatusBar(pnlBottom);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  for (size_t i = 0; i < StatusPanels.size(); ++i) {
    auto* l = new QLabel(StatusBar);
    l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    l->setTextFormat(Qt::PlainText);
    StatusPanels[i] = l;
  }
  StatusBar->addWidget(StatusPanels[0], 1);
  StatusBar->addPermanentWidget(StatusPanels[1]);
  StatusBar->addPermanentWidget(StatusPanels[2]);
  pb->addWidget(CGauge);
  pb->addWidget(StatusBar, 1);
  v->addWidget(pnlBottom);
  setCentralWidget(central);
  // Hints of the actions show in the status bar's free panel.
  setStatusBar(nullptr);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer3 = new QTimer(this);
  Timer3->setObjectName(QStringLiteral("Timer3"));
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
  IdleUpdate = new QTimer(this);
  IdleUpdate->setInterval(200);
  connect(IdleUpdate, &QTimer::timeout, this, [this] { ActionList1Update(); });
  IdleUpdate->start();
  connect(MdiArea_, &QMdiArea::subWindowActivated, this, [this] { ActionList1Update(); });
}

void TMainForm::LoadToolLibs() {
  libRavEriZevi = std::make_unique<ToolLib>(kRavEriZeviDesc);
  libFrana = std::make_unique<ToolLib>(kFranaDesc);
  (void)libRavEriZevi->Load(programFolder_);
  (void)libFrana->Load(programFolder_);
  Act(QStringLiteral("ParaRavEriZevi"))->setVisible(libRavEriZevi->Usable());
  Act(QStringLiteral("ParaFrana"))->setVisible(libFrana->Usable());
  BindSmplTune(*libRavEriZevi, programFolder_);
  // The frequency tool computes through the library's entry points.
  FranaFns() = FranaFnTbl{};
  if (libFrana->Usable()) BindFranaFns([this](const char* name) { return libFrana->Entry(name); }, &FranaFns());
  Act(QStringLiteral("MenuParaTool"))->setVisible(libRavEriZevi->Usable() || libFrana->Usable());
}

// ---- Fonts and captions -------------------------------------------------------

void TMainForm::SetFontForm() {
  // Only the five sizes of the font actions; anything else becomes 12.
  const int size = WindowFontSize();
  QAction* checked = nullptr;
  for (const NameMsg& f : kFontActs) {
    QAction* a = Act(QString::fromLatin1(f.name));
    a->setData(f.msg);  // the action's size
    if (f.msg == size) checked = a;
  }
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
  const int panel3Width = 20 * fm.horizontalAdvance(u'W') + 24;
  Panel3->setProperty("designWidth", panel3Width);
  if (Splitter2->orientation() == Qt::Horizontal) {
    const int total = qMax(Splitter2->width(), 888);
    Splitter2->setSizes({qMax(total - panel3Width, 100), panel3Width});
  }

  const QFontMetrics cfm(cbSlctMode->font());
  int widest = 0;
  for (int i = 0; i < cbSlctMode->count(); ++i) widest = qMax(widest, cfm.horizontalAdvance(cbSlctMode->itemText(i)));
  cbSlctMode->setFixedWidth(widest + 30);
  Panel7->setFixedWidth(QFontMetrics(Panel7->font()).horizontalAdvance(Panel7->text()) + 24);
  ToolBar1->setFixedWidth(Panel7->width() + cbSlctMode->width() + 10);

  // Log header: clear, pause, dock right, dock bottom, settings; the close
  // button at the far right.
  sbMoniCommR->setChecked(true);

  for (const NameMsg& f : kFontActs) Act(QString::fromLatin1(f.name))->setData(f.msg);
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
  wf.setFamily(QString::fromLatin1(kFontFamily));
  setFont(wf);
  TreeView1->setFont(wf);
  Memo1->setFont(wf);
  QFont cf = wf;
  cf.setPointSize(10);
  cbSlctMode->setFont(cf);
  Panel7->setFont(cf);

  setWindowTitle(TitleTextPlain(MsgText(0)));

  for (const NameMsg& c : kCaptions) {
    const QString name = QString::fromLatin1(c.name);
    if (QMenu* m = findChild<QMenu*>(name)) {
      m->setTitle(MsgText(c.msg));
      continue;
    }
    if (QAction* a = Act(name)) a->setText(MsgText(c.msg));
  }
  for (const ToolDef& t : kTools) {
    if (!t.name) continue;
    QAction* a = Act(QString::fromLatin1(t.action));
    const QString hint = MsgText(t.hint);
    a->setToolTip(hint);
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

  const QSignalBlocker block(cbSlctMode);
  cbSlctMode->clear();
  for (const SManuMode& m : ManuModeTbl) cbSlctMode->addItem(MsgText(m.MsgNo));
  cbSlctMode->setCurrentIndex(0);
}

void TMainForm::SetFontLargestExecute(QAction* sender) {
  bool known = false;
  for (const NameMsg& f : kFontActs)
    if (Act(QString::fromLatin1(f.name)) == sender) known = true;
  if (!known) return;
  QFont f = font();
  f.setPointSize(sender->data().toInt());
  setFont(f);
  TreeView1->setFont(f);
  Memo1->setFont(f);
  emit WindowFontChanged(f);
  sender->setChecked(true);
  QFont cf = Panel7->font();
  cf.setPointSize(10);
  Panel7->setFont(cf);
}

// ---- Show, close and window state ---------------------------------------------

void TMainForm::SetWindowStateFirst(Qt::WindowStates state) {
  if (!FlgWndStateFirst) return;
  setWindowState(state);
  FlgWndStateFirst = 0;
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // After the window has appeared, so that the settings dialog and the
  // connection scan stand over it.
  QTimer::singleShot(0, this, [this] { FormShowSteps(); });
}

void TMainForm::FormShowSteps() {
  if (FlgErrEnvFile) Act(QStringLiteral("SettingAppl"))->trigger();
  if (FlgErrEnvFile) {
    close();
    return;
  }
  Act(QStringLiteral("ReConnect"))->trigger();
  EnableTimers(true);
}

bool TMainForm::FormCloseQuery() {
  ICommCtl& link = CommCtl();
  link.SetAbort(1);
  if (link.ThreadExists()) StopCommThread(link);
  return true;  // closing is always allowed
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The tuning window's parameter write must end first.
  if (!closing_ && IsTuningWindowWriting()) {
    event->ignore();
    return;
  }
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
  return QMainWindow::eventFilter(watched, event);
}

// ---- Window actions --------------------------------------------------------------

void TMainForm::WindowTile(Qt::Orientation orientation) {
  QList<QMdiSubWindow*> list;
  for (QMdiSubWindow* w : MdiArea_->subWindowList())
    if (!w->isMinimized()) list << w;
  if (list.isEmpty()) return;
  const QRect area = MdiArea_->viewport()->rect();
  const int n = int(list.size());
  for (int i = 0; i < n; ++i) {
    list[i]->showNormal();
    if (orientation == Qt::Vertical) {
      const int h = area.height() / n;
      list[i]->setGeometry(0, i * h, area.width(), h);
    } else {
      const int w = area.width() / n;
      list[i]->setGeometry(i * w, 0, w, area.height());
    }
  }
}

void TMainForm::WindowArrangeAll() {
  // Minimised windows lined up along the bottom edge.
  const QRect area = MdiArea_->viewport()->rect();
  int x = 0;
  for (QMdiSubWindow* w : MdiArea_->subWindowList()) {
    if (!w->isMinimized()) continue;
    const QSize s = w->size();
    w->move(x, area.bottom() - s.height() + 1);
    x += s.width();
  }
}

void TMainForm::RebuildWindowMenu() {
  // The child windows, by their captions as written.
  for (QAction* a : MenuWindow->actions())
    if (a->property("childWindow").isValid()) {
      MenuWindow->removeAction(a);
      a->deleteLater();
    }
  int i = 1;
  for (QMdiSubWindow* w : MdiArea_->subWindowList()) {
    auto* a = new QAction(QStringLiteral("&%1 ").arg(i++) + MenuTextPlain(TitleTextShown(w->windowTitle())), MenuWindow);
    a->setProperty("childWindow", true);
    a->setCheckable(true);
    a->setChecked(w == MdiArea_->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
      if (w) MdiArea_->setActiveSubWindow(w);
    });
    MenuWindow->addAction(a);
  }
}

void TMainForm::HelpHelpExecute() {
  const QString path = QDir(programFolder_).filePath(QString::fromLatin1(kHelpFile));
  if (QFileInfo(path).isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TMainForm::HelpAbout1Execute() {
  TAboutBox box(this);
  box.exec();
}

QString TMainForm::CnvParaToolPath() const {
  return QDir(programFolder_).filePath(QString::fromLatin1(kCnvParaToolName));
}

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
    FlgErrEnvFile = 0;
    ConfirmSettings();
  }
}

// ---- MANU operation mode -------------------------------------------------------------

void TMainForm::cbSlctModeClick(int n) {
  if (n == EnvSetting.ModeManu) return;
  const int r = ShowMsgBox(MsgText(510), kMbYesNo | kMbIconWarning | kMbDefButton2);
  if (r != kIdYes) {
    cbSlctMode->setCurrentIndex(EnvSetting.ModeManu);
    return;
  }
  if (n == 2 || n == 3) {
    const int axis = FindAxisPcMotion();
    if (axis >= 0) {
      ShowMsgBoxAxisPnt(216, 217, axis, -1, kMbIconWarning);
      cbSlctMode->setCurrentIndex(EnvSetting.ModeManu);
      return;
    }
  }
  EnvSetting.ModeManu = n;
  for (int axis = 0; axis <= AxisMax(); ++axis)
    if (IsAxisCnct(axis)) SetManuOprMode(axis, n);
  if ((n == 2 || n == 3) && Hooks().monitorModeChosen)
    for (int axis = 0; axis <= AxisMax(); ++axis)
      if (IsAxisCnct(axis)) Hooks().monitorModeChosen(axis);
}

void TMainForm::SlctModeManu() {
  TSlctModeManuForm dlg(this, EnvSetting.ModeManu);
  if (dlg.exec() == QDialog::Accepted) {
    EnvSetting.ModeManu = dlg.ModeManu();
    cbSlctMode->setCurrentIndex(EnvSetting.ModeManu);
    for (int axis = 0; axis <= AxisMax(); ++axis)
      if (IsAxisCnct(axis)) SetManuOprMode(axis, EnvSetting.ModeManu);
  } else {
    close();
  }
}

void TMainForm::Panel4MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  bool any = false;
  for (int axis = 0; axis <= AxisMax(); ++axis) any = any || IsAxisCnct(axis);
  if (!any || !MdiArea_->subWindowList().isEmpty() || button != Qt::LeftButton) return;
  if (!mods.testFlag(Qt::ControlModifier) || !mods.testFlag(Qt::AltModifier)) return;
  if (!Flg0Bit(kFlg0Maker) || !Hooks().rawCommandWindow) return;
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
  return tavi::CloseFormAxis(axis, AxisWins(), env);
}

void TMainForm::BuildTreeAxis() {
  tree_->BuildTreeAxis();
  if (TreeView1->topLevelItemCount() > 0 && Panel1->isVisibleTo(this)) {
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
  int axis = -1, tag = -1, program = -1;
  if (!tree_->Locate(item, &axis, &tag, &program)) return;
  if (axis < 0 || axis > AxisMax()) return;
  const int32_t bit = int32_t(1u << axis);
  const bool press = EnvSetting.Prt == 1 && IsSrvPrssAxis(axis);
  const bool paraOpen = IsParaEditOpen(axis) != 0;
  const bool mainteOpen = AxisWins().IsOpen(AxisWinKind::MainteInfo, axis);
  if (program >= 0) {
    if (paraOpen || IsGaugeVisible()) return;
    if (Hooks().showPrgEdit)
      Hooks().showPrgEdit(axis, program);
    else
      ShowWinNotAvailable();
    return;
  }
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
      if (paraOpen || mainteOpen || press) return;
      if (const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis)); row && row->Family == 2)
        host.ShowEditPntDova(axis);
      else
        ShowEditPnt(host, axis);
      break;
    case kTagPara: {
      if (IsPntEditOpen(axis) || ToolWindowOpen()) return;
      if ((press && IsAxisMonitOpen(axis)) || mainteOpen) return;
      ShowEditPara(host, axis);
      break;
    }
    case kTagStat:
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
  bool offerName = false, offerTbl = false, offerPrg = false, offerOps = false;
  QTreeWidgetItem* root = TreeView1->topLevelItem(0);
  const auto& nodes = tree_->AxisOfNode();
  auto axisAt = [&](QTreeWidgetItem* axisNode) {
    const int k = root ? root->indexOfChild(axisNode) : -1;
    return k >= 0 && k < 16 ? nodes[size_t(k)] : -1;
  };
  auto pressFree = [this](int axis) {
    return IsSrvPrssAxis(axis) && !IsParaEditOpen(axis) && !IsGaugeVisible();
  };
  if (item->parent() == root) {
    const int axis = axisAt(item);
    if (axis >= 0 && axis <= AxisMax()) {
      PopupAxis = axis;
      offerName = true;
    }
  } else if (item->parent() && item->parent()->parent() == root) {
    const int axis = axisAt(item->parent());
    if (axis >= 0 && axis <= AxisMax() && TAxisTree::TagOf(item) == kTagPnt && pressFree(axis)) {
      PopupAxis = axis;
      offerTbl = true;
    }
  } else if (item->parent() && item->parent()->parent() && item->parent()->parent()->parent() == root) {
    const int axis = axisAt(item->parent()->parent());
    if (axis >= 0 && axis <= AxisMax() && TAxisTree::TagOf(item->parent()) == kTagPnt && pressFree(axis)) {
      PopupAxis = axis;
      PopupPrgNo = item->parent()->indexOfChild(item);
      offerPrg = true;
      int32_t pmcp = 0;
      GetMapItemLong(axis, mi::PMCP.Area, mi::PMCP.Item, PopupPrgNo, &pmcp);
      offerOps = (uint32_t(pmcp) >> 16) < 10;
    }
  }
  Act(QStringLiteral("MenuEdtNameAxis"))->setVisible(offerName);
  Act(QStringLiteral("MenuEdtPrgrmTbl"))->setVisible(offerTbl);
  Act(QStringLiteral("MenuEdtPrgrm"))->setVisible(offerPrg);
  for (const char* n : {"MenuEdtCmnt", "MenuCopyPrgrm", "MenuDelPrgrm"}) Act(QString::fromLatin1(n))->setVisible(offerOps);
  if (!offerName && !offerTbl && !offerPrg) return;
  pmTreeView->popup(TreeView1->viewport()->mapToGlobal(pos));
}

void TMainForm::EditNameAxisExecute() {
  if (PopupAxis < 0) return;
  ExecSetNameAxisForm(this, PopupAxis);
  UpdateNodeAxis(PopupAxis, 1);
}

// Axis numbering works on one controller alone on the line.
void TMainForm::SetNumberExecute() {
  int axis = -1;
  if (const int code = FindAxisForNumbering(AxisMax(), &axis)) {
    DspMsgErr(code, -1, -1);
    return;
  }
  {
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
    pcb = GetAxisModel(axis) >= 3 ? uint32_t(GetPcbType(axis)) : 0u;
  }
  const bool abs = typeOk && (pcb & 0x4u) && (pcb & 0x100000u);
  return FormatMsg(MsgText(83), {axis, AxisCntlrTypeName(axis), abs ? MsgText(97) : QString()});
}

// ---- Log panel, tree panel ----------------------------------------------------------------

void TMainForm::DockLog(bool bottom) {
  Splitter2->setOrientation(bottom ? Qt::Vertical : Qt::Horizontal);
  (bottom ? sbMoniCommB : sbMoniCommR)->setChecked(true);
  const int design = Panel3->property("designWidth").toInt();
  if (bottom) {
    const int h = qMax(Splitter2->height(), 400);
    Splitter2->setSizes({h * 3 / 4, h / 4});
  } else if (design > 0) {
    const int total = qMax(Splitter2->width(), 888);
    Splitter2->setSizes({qMax(total - design, 100), design});
  }
}

void TMainForm::sbClrLogClick() { Memo1->clear(); }

void TMainForm::AddLogComm(const QString& text) {
  if (sbPauseLog->isChecked()) return;
  if (LogNeedsClear(Memo1->blockCount(), EnvSetting.ClrLogComm, Flg0Bit(kFlg0LogNoClear))) Memo1->clear();
  Memo1->appendPlainText(CleanLogLine(text));
}

void TMainForm::AddLogCommLines(const QStringList& lines) {
  if (sbPauseLog->isChecked()) return;
  QStringList clean;
  clean.reserve(lines.size());
  for (const QString& l : lines) {
    clean.append(CleanLogLine(l));
    // A line that makes blocks of its own is counted by the memo itself.
    if (LogLineBreaks(clean.back())) {
      for (const QString& one : lines) AddLogComm(one);
      return;
    }
  }
  // Where the limit would clear the memo before a line, and the lines that
  // are then left: an empty line adds nothing to an empty memo.
  const bool noClear = Flg0Bit(kFlg0LogNoClear);
  int blocks = Memo1->blockCount();
  bool empty = Memo1->document()->isEmpty();
  bool clear = false;
  QStringList kept;
  for (const QString& line : clean) {
    if (LogNeedsClear(blocks, EnvSetting.ClrLogComm, noClear)) {
      clear = true;
      kept.clear();
      blocks = 1;
      empty = true;
    }
    if (empty && line.isEmpty()) continue;
    if (!empty) ++blocks;
    empty = false;
    kept.append(line);
  }
  if (clear) Memo1->clear();
  if (!kept.isEmpty()) Memo1->appendPlainText(kept.join(u'\n'));
}

void TMainForm::sbMoniCommRClick() { DockLog(false); }

void TMainForm::sbMoniCommBClick() {
  sbCloseCommClick();
  DockLog(true);
  MoniCommExecute();
}

void TMainForm::MoniCommExecute() { Panel3->setVisible(true); }

void TMainForm::sbCloseCommClick() { Panel3->setVisible(false); }

void TMainForm::DispTreeViewExecute() {
  // The action toggles its own check mark when triggered.
  Panel1->setVisible(Act(QStringLiteral("DispTreeView"))->isChecked());
}

void TMainForm::sbCloseTreeClick() {
  Panel1->setVisible(false);
  Act(QStringLiteral("DispTreeView"))->setChecked(false);
}

void TMainForm::sbSetLogClick() {
  TSetLogCommForm dlg(this, EnvSetting.ClrLogComm, Flg0Bit(kFlg0LogNoClear));
  if (dlg.exec() == QDialog::Accepted) {
    EnvSetting.ClrLogComm = dlg.ClrLogComm();
    if (dlg.NotClrLog())
      EnvSetting.Flg0 |= kFlg0LogNoClear;
    else
      EnvSetting.Flg0 &= ~uint32_t(kFlg0LogNoClear);
  }
}

// ---- Gauge -----------------------------------------------------------------------------------

void TMainForm::ShowGauge(int maximum) {
  CGauge->setFont(StatusBar->font());
  CGauge->setVisible(true);
  CGauge->setMaximum(qMax(maximum, 0));
  CGauge->setValue(0);
}

void TMainForm::HideGauge() {
  CGauge->setValue(0);
  CGauge->setVisible(false);
}

void TMainForm::SetGaugeProgress(int position) { CGauge->setValue(position); }

bool TMainForm::IsGaugeVisible() const { return CGauge->isVisibleTo(const_cast<TMainForm*>(this)); }

// ---- Connect and disconnect ------------------------------------------------------------------

void TMainForm::ReConnectExecute() {
  Poll->ClearChkEnbl();
  if (scanning_) return;

  for (int axis = 0; axis < kQntAxis; ++axis)
    if (CloseFormAxis(axis) != 0) return;
  const auto children = MdiArea_->subWindowList();
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->close();
  if (IsGaugeVisible()) HideGauge();

  EnvSetting.AccrcyUpTimrPC = Flg0Bit(kFlg0NoTimerAccuracy) ? 1 : 0;
  EnvSetting.MthodAcqDatMonit = EnvSetting.IndexMthodAcqDatMonit;
  EnvSetting.TimeExtendJdgRcvCmplt = uint8_t(1);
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
  for (int axis = 0; axis <= AxisMax(); ++axis) {
    if (!IsAxisCnct(axis)) continue;
    any = true;
    const int model = GetAxisModel(axis);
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
  const QString port = EnvSetting.PortDev.isEmpty() ? FormatMsg(MsgText(445), {int(EnvSetting.Port)})
                                                    : EnvSetting.PortDev;
  StatusPanels[1]->setText(MsgText(111) + (connected ? port : QString()));
  // A device path is longer than a COM name: the panel grows to show it.
  FormResize();
  StatusPanels[2]->setText(
      MsgText(112) +
      (connected ? QString::number(BaudRateTbl[qBound(0, int(EnvSetting.Baud), 6)]) + MsgText(113) : QString()));
}

void TMainForm::DiscnctExecute() {
  if (ShowMsgBox(MsgText(1990), kMbYesNo | kMbIconQuestion) != kIdYes) return;
  if (IsGaugeVisible()) HideGauge();
  for (int axis = 0; axis <= AxisMax(); ++axis)
    if (IsAxisCnct(axis)) SetAxisCommErr(axis, 1);
  ICommCtl& link = CommCtl();
  link.SetAbort(1);
  if (link.ThreadExists()) StopCommThread(link);
  if (link.IsAbort()) link.SetAbort(0);
  for (int axis = 0; axis <= AxisMax(); ++axis) SetAxisCnct(axis, 0);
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
  const QString name = ForwardButtonName(ChildKind(child->property(kPropChildKind).toInt()), ChildCommand(command));
  if (name.isEmpty()) return;
  if (auto* b = child->findChild<QAbstractButton*>(name)) b->click();
}

void TMainForm::ActionList1Update() {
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
  Act(QStringLiteral("FileClose1"))->setEnabled(MdiArea_->activeSubWindow() != nullptr);
}

}  // namespace tavi
