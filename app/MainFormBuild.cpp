// The main window's construction: its actions, menus, tool bars and panels.
#include "app/MainForm.h"
#include "app/MainFormParts.h"
#include "app/MainteWindows.h"
#include "app/MonitWindows.h"
#include "app/ParaEditors.h"
#include "app/QuietScrollStyle.h"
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
#include "frequency/core/FranaFns.h"
#include "data/RegImage.h"
#include "platform/Clock.h"
#include "platform/Folders.h"


namespace tavi {

namespace {

// A small picture for a tool button: a glyph in a rounded frame.
QIcon GlyphIcon(const QString& glyph, const QColor& colour) {
  // A new pixmap has undefined contents, so it is filled with transparency before the frame and
  // glyph are painted.
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(140), 1.2));
  p.setBrush(colour.lighter(170));
  // The frame runs from 1.5 to 22.5, so the 1.2 pixel pen reaches from 0.9 to 23.1 and is not cut
  // off at the edge of the 24 pixel picture.
  p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  QFont f(QString::fromLatin1(mainform::kFontFamily));
  // A single character gets 14 pixels and longer text 10, so that two letters fit the frame: "P"
  // is drawn at 14, "Pr" at 10. The arrows and signs used by BuildToolBars count as one character.
  f.setPixelSize(glyph.size() > 1 ? 10 : 14);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour.darker(200));
  p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
  return QIcon(pm);
}

}  // namespace

// The window owns the new action, and acts_ only indexes it by name for Act(). A second action of
// the same name is still created and returned, but Act() goes on giving the first.
QAction* TMainForm::NewAct(const char* name) {
  auto* a = new QAction(this);
  a->setObjectName(QString::fromLatin1(name));
  // The first of a name is the one a search of the children finds.
  if (!acts_.contains(a->objectName())) acts_.insert(a->objectName(), a);
  return a;
}

// A null parentMenu puts the menu on the menu bar, otherwise it becomes a submenu. The menu and
// the action that opens it get the same name, and the action is the one indexed, so
// Act("MenuFile") returns the menu's entry and not the menu.
QMenu* TMainForm::NewMenu(const char* name, QMenu* parentMenu) {
  QMenu* m = parentMenu ? parentMenu->addMenu(QString()) : menuBar()->addMenu(QString());
  m->setObjectName(QString::fromLatin1(name));
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  if (!acts_.contains(m->objectName())) acts_.insert(m->objectName(), m->menuAction());
  return m;
}

// Tries the index first and searches the window's children when the name is missing there or its
// pointer is null. An unknown name gives null. The builders below use the result unchecked, so the
// names they pass must already have an action.
QAction* TMainForm::Act(const QString& name) const {
  const auto it = acts_.constFind(name);
  if (it != acts_.cend() && *it) return *it;
  return findChild<QAction*>(name);
}

// Has to run before BuildMenus and BuildToolBars, which fetch these actions by name. The caption
// table decides which actions exist; the handlers are connected only after the loop has made them
// all.
void TMainForm::BuildActions() {
  for (const mainform::NameMsg& c : mainform::kCaptions) {
    const QString name = QString::fromLatin1(c.name);
    // These names belong to menus and to the tree's popup entries, which BuildMenus creates. An
    // action made here would take the name in acts_ first, and Act() would then return it in place
    // of the real entry. So "FileNew1" gets an action here, while "MenuFile" and "FileHis" do not.
    if (name.startsWith(QLatin1String("Menu")) || name == QLatin1String("FileHis")) continue;
    NewAct(c.name);
  }
  auto on = [this](const char* name, auto fn) {
    connect(Act(QString::fromLatin1(name)), &QAction::triggered, this, fn);
  };
  on("FileExit1", [this] { close(); });
  // MdiArea_ is created in BuildPanels and read only when the action fires, so the handlers can be
  // connected before it exists. With no active child window the action does nothing.
  on("FileClose1", [this] {
    if (QMdiSubWindow* w = MdiArea_->activeSubWindow()) w->close();
  });
  on("ReConnect", [this] { ReConnectExecute(); });
  on("SetNumber", [this] { SetNumberExecute(); });
  // FileHost() is evaluated each time the action fires, not while the window is being built. The
  // handlers below that use it work the same way.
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
  on("WindowCascade1", [this] {
    MdiArea_->cascadeSubWindows();
    KeepArrangedSizes(MdiArea_);
  });
  // The orientation passed is the opposite of the one in the action's name, here and in the next
  // handler. Changing the arguments to match the names would swap the two layouts.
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
    // The list is a copy in creation order, so windows can leave the area while the loop runs.
    // Walking it backwards closes the newest window first.
    const auto list = MdiArea_->subWindowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->close();
  });
  on("MoniComm", [this] { MoniCommExecute(); });
  on("DispTreeView", [this] { DispTreeViewExecute(); });

  // A checkable action flips its state before it emits triggered, so the handler already finds the
  // new state when it runs.
  Act(QStringLiteral("DispTreeView"))->setCheckable(true);
  FontGroup = new QActionGroup(this);
  // Checking one font action unchecks the one before it, so at most one of them is marked at a
  // time.
  FontGroup->setExclusive(true);
  for (const mainform::NameMsg& f : mainform::kFontActs) {
    QAction* a = Act(QString::fromLatin1(f.name));
    a->setCheckable(true);
    FontGroup->addAction(a);
    // All font actions share one handler, and the captured pointer tells it which of them was
    // chosen.
    connect(a, &QAction::triggered, this, [this, a] { SetFontLargestExecute(a); });
  }

  // Nothing to do for the inspection actions; they stay hidden.
  dlgState_[0].filter = QStringLiteral("すべてのファイル(*.*)|*.*");
}

// Arranges the actions made by BuildActions and creates the menus around them. The order of the
// calls is the order on screen. An action can stand in a menu and on the tool bar at once, because
// both only refer to the same object.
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
  // The history submenu gets no entries here. It is made through NewMenu so that Act("FileHis")
  // can find it, which is why BuildActions leaves the name out.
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
  // Brings the entries up to date as the menu opens, instead of leaving them as the last
  // IdleUpdate tick set them, which can be 200 ms ago. CheckCnvParaTool runs before the general
  // update.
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

  // Kept in a member because RebuildWindowMenu works on this menu again after it has been built.
  MenuWindow = NewMenu("MenuWindow", nullptr);
  for (const char* n : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "WindowMinimizeAll1",
                        "WindowArrangeAll1", "WindowNormalizeAll", "WindowCloseAll"})
    add(MenuWindow, n);
  MenuWindow->addSeparator();
  QMenu* font = NewMenu("MenuWindowFont", MenuWindow);
  for (const mainform::NameMsg& f : mainform::kFontActs) add(font, f.name);
  add(MenuWindow, "DispTreeView");
  MenuWindow->addSeparator();  // the child windows follow (RebuildWindowMenu)
  // Child windows come and go while the program runs, so their part of the menu is renewed at each
  // opening and not only once here.
  connect(MenuWindow, &QMenu::aboutToShow, this, [this] { RebuildWindowMenu(); });

  QMenu* help = NewMenu("MenuHelp", nullptr);
  add(help, "HelpHelp");
  add(help, "HelpAbout1");

  // This popup belongs to the tree's context menu. It is created directly because NewMenu would
  // place it on the menu bar when given no parent menu.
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

// Fills the bar from the kTools table, then adds the panel with the mode selector at the end, and
// last gives the actions their icons. It needs the actions from BuildActions.
void TMainForm::BuildToolBars() {
  ToolBar2 = addToolBar(QString());
  ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
  ToolBar2->setMovable(false);
  ToolBar2->setFloatable(false);
  ToolBar2->setIconSize(QSize(24, 24));
  ToolBar2->setFont(QApplication::font());
  // Lets the window's eventFilter see the bar's events before the bar handles them. BuildPanels
  // does the same for Panel4.
  ToolBar2->installEventFilter(this);
  for (const mainform::ToolDef& t : mainform::kTools) {
    // A row without a name stands for a separator, and its action field is not read.
    if (!t.name) {
      ToolBar2->addSeparator();
      continue;
    }
    QAction* a = Act(QString::fromLatin1(t.action));
    ToolBar2->addAction(a);
    // The button and its action carry different names: the button takes the name from the table
    // row, the action keeps its own. Searching for a button therefore needs t.name, and Act()
    // needs t.action.
    if (QWidget* w = ToolBar2->widgetForAction(a)) w->setObjectName(QString::fromLatin1(t.name));
    if (QString::fromLatin1(t.name) == QLatin1String("tbDiscnct")) {
      sbPauseCnct = new QToolButton(ToolBar2);
      sbPauseCnct->setObjectName(QStringLiteral("sbPauseCnct"));
      sbPauseCnct->setCheckable(true);
      // The visibility of a widget placed directly in a tool bar is governed by the action
      // addWidget returns, so the button is hidden through pa and not by a call on the button
      // itself.
      QAction* pa = ToolBar2->addWidget(sbPauseCnct);
      pa->setVisible(false);  // kept for its state only
    }
  }
  ToolBar2->addSeparator();
  ToolBar1 = mainform::NewPanel("ToolBar1", ToolBar2);
  auto* lay = new QHBoxLayout(ToolBar1);
  lay->setContentsMargins(2, 0, 2, 0);
  lay->setSpacing(4);
  Panel7 = new QLabel(ToolBar1);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  // Plain text keeps the label from reading a caption with angle brackets as markup. The status
  // panels are set the same way.
  Panel7->setTextFormat(Qt::PlainText);
  Panel7->setAlignment(Qt::AlignCenter);
  cbSlctMode = new QComboBox(ToolBar1);
  cbSlctMode->setObjectName(QStringLiteral("cbSlctMode"));
  lay->addWidget(Panel7);
  lay->addWidget(cbSlctMode);
  ToolBar2->addWidget(ToolBar1);
  // The MANU mode controls appear once a connection finds an axis they apply to.
  Panel7->setVisible(false);
  // The label and the box lie in ToolBar1's own layout and not directly in the tool bar, so they
  // can be hidden by their own setVisible. The layout then gives up their space.
  cbSlctMode->setVisible(false);
  // The activated signal comes only from a choice by the user. Filling the box or setting its
  // index from code does not call cbSlctModeClick.
  connect(cbSlctMode, &QComboBox::activated, this, [this](int i) { cbSlctModeClick(i); });

  const QColor blue(70, 110, 190), green(60, 150, 80), orange(210, 130, 40), grey(120, 120, 120);
  // The icon is set on the action and not on a button, so menu entries and tool buttons of that
  // action share it. The lookup is not checked for null, so a name used here must be in the
  // caption table.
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

// Builds the central widget from the outside in. Splitter1 holds the tree panel and Splitter2,
// which holds the child window area and the log panel; the bottom strip lies below them. Widgets
// belong to their Qt parents, and the members only point to them. The timers are created last, and
// one of them starts at once.
void TMainForm::BuildPanels() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("Central"));
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  Splitter1 = new QSplitter(Qt::Horizontal, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  // Dragging the handle cannot squeeze a pane down to nothing. A pane disappears only when code
  // hides it.
  Splitter1->setChildrenCollapsible(false);

  // Axis tree with its header.
  Panel1 = mainform::NewPanel("Panel1", Splitter1);
  auto* p1 = new QVBoxLayout(Panel1);
  p1->setContentsMargins(0, 0, 0, 0);
  p1->setSpacing(0);
  Panel2 = mainform::NewPanel("Panel2", Panel1);
  Panel2->setFrameShape(QFrame::StyledPanel);
  auto* p2 = new QHBoxLayout(Panel2);
  p2->setContentsMargins(0, 0, 0, 0);
  p2->addStretch();
  Panel5 = mainform::NewPanel("Panel5", Panel2);
  sbCloseTree = mainform::NewSpeedButton("sbCloseTree", Panel5, QStyle::SP_TitleBarCloseButton);
  // Panel5 gets no layout here, so the button is placed by hand, one pixel in from the corner.
  // sbCloseComm in Panel6 is placed the same way.
  sbCloseTree->move(1, 1);
  p2->addWidget(Panel5);
  TreeView1 = new QTreeWidget(Panel1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  // Long node texts scroll sideways instead of being cut short.
  TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The tree's only column is also its last one, and stretching the last section would override
  // ResizeToContents. The column would then follow the width of the view and not the length of the
  // texts.
  TreeView1->header()->setStretchLastSection(false);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With this policy the tree sends customContextMenuRequested in place of opening a menu itself.
  // The position it passes is in coordinates of the viewport, which is what itemAt() expects; for
  // the screen it must be mapped through the viewport.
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

  Panel3 = mainform::NewPanel("Panel3", Splitter2);
  auto* p3 = new QVBoxLayout(Panel3);
  p3->setContentsMargins(0, 0, 0, 0);
  p3->setSpacing(0);
  Panel4 = mainform::NewPanel("Panel4", Panel3);
  Panel4->setFrameShape(QFrame::StyledPanel);
  Panel4->installEventFilter(this);
  sbClrLog = mainform::NewSpeedButton("sbClrLog", Panel4, QStyle::SP_DialogResetButton);
  sbPauseLog = mainform::NewSpeedButton("sbPauseLog", Panel4, QStyle::SP_MediaPause);
  // No click handler is connected to this button below, so pressing it only changes its checked
  // state.
  sbPauseLog->setCheckable(true);
  sbMoniCommR = mainform::NewSpeedButton("sbMoniCommR", Panel4, QStyle::SP_ArrowRight);
  sbMoniCommB = mainform::NewSpeedButton("sbMoniCommB", Panel4, QStyle::SP_ArrowDown);
  sbMoniCommR->setCheckable(true);
  sbMoniCommB->setCheckable(true);
  // Auto-exclusive buttons under one parent form a group, so pressing one of the two arrows
  // releases the other. sbPauseLog has the same parent but is not set auto-exclusive here, so it
  // switches independently of them.
  sbMoniCommR->setAutoExclusive(true);
  sbMoniCommB->setAutoExclusive(true);
  sbSetLog = mainform::NewSpeedButton("sbSetLog", Panel4, QStyle::SP_FileDialogDetailedView);
  Panel6 = mainform::NewPanel("Panel6", Panel4);
  sbCloseComm = mainform::NewSpeedButton("sbCloseComm", Panel6, QStyle::SP_TitleBarCloseButton);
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
  // With both bars shown at all times, the visible text area keeps its size when lines get longer
  // or more numerous.
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  PaintScrollBarsQuietly(Memo1);
  p3->addWidget(Panel4);
  p3->addWidget(Memo1);
  connect(sbClrLog, &QToolButton::clicked, this, [this] { sbClrLogClick(); });
  connect(sbMoniCommR, &QToolButton::clicked, this, [this] { sbMoniCommRClick(); });
  connect(sbMoniCommB, &QToolButton::clicked, this, [this] { sbMoniCommBClick(); });
  connect(sbCloseComm, &QToolButton::clicked, this, [this] { sbCloseCommClick(); });
  connect(sbSetLog, &QToolButton::clicked, this, [this] { sbSetLogClick(); });

  // The order of these two calls fixes the pane indices that setStretchFactor uses: Panel1 is 0
  // and Splitter2 is 1.
  Splitter1->addWidget(Panel1);
  Splitter1->addWidget(Splitter2);
  // Only pane 1 gets a stretch factor, so extra width from enlarging the window goes to Splitter2
  // and the tree keeps its width.
  Splitter1->setStretchFactor(1, 1);
  // Here the index follows from the order of creation. MdiArea_ was made first as a child of
  // Splitter2 and is pane 0, so it takes the extra space and the log keeps its size.
  Splitter2->setStretchFactor(0, 1);
  v->addWidget(Splitter1, 1);

  // Bottom strip: progress gauge and status bar with three panels.
  pnlBottom = mainform::NewPanel("pnlBottom", central);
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
  // The loop fills the whole array, while the calls below place indices 0 to 2, so StatusPanels
  // needs at least three elements.
  for (size_t i = 0; i < StatusPanels.size(); ++i) {
    auto* l = new QLabel(StatusBar);
    l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    l->setTextFormat(Qt::PlainText);
    StatusPanels[i] = l;
  }
  // Panel 0 takes the spare width and is covered while the bar shows a temporary message. The two
  // permanent panels stay visible at the right.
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
  // This sets the interval without starting the timer. Timer2 and Timer3 get no interval here, and
  // one started with the default of 0 would fire on each pass of the event loop, so set their
  // interval before starting them.
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
  IdleUpdate = new QTimer(this);
  IdleUpdate->setObjectName(QStringLiteral("IdleUpdate"));
  // Changes that send no signal to the window reach the actions at the next tick, after at most
  // about 200 ms. ActionList1Update runs five times a second in the interface thread, so it has to
  // stay quick.
  IdleUpdate->setInterval(200);
  connect(IdleUpdate, &QTimer::timeout, this, [this] { ActionList1Update(); });
  // The first tick needs the event loop, so the update cannot run before this method has finished.
  IdleUpdate->start();
  // Updates at once when another child window becomes active, without waiting for the timer. The
  // signal also comes with a null window when none is active any more, and the handler ignores the
  // argument, so that case is covered too.
  connect(MdiArea_, &QMdiArea::subWindowActivated, this, [this] { ActionList1Update(); });
}


}  // namespace tavi
