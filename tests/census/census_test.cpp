// A census of the windows: the main window started as the program starts
// it (from the program's folder beside the tool libraries, a new user's
// settings in the user's folder: the port device alone) against the
// simulator program on a pseudo-terminal, once per kind of controller the
// README offers, on a 1280 x 800 screen (census_main.cpp) at the program's
// default font. Every action of the main window is triggered as the menu
// does, with the window the action before opened still open, and so is
// every entry of the tree's pop-up menu; each dialog on the way is answered
// as a user answers it to get to the window (the axes chosen, the code the
// action asks typed, the warning accepted), and the buttons of the opened
// windows that open further windows are clicked. Each window or dialog
// must stand in the table below, and is checked: in front of what was
// open, a child of the work area where it should be one and wholly inside
// the area the maximised main window leaves it, every command within sight
// (or inside a part of the window that scrolls) on every page of its tabs,
// each chart's plot, axes and legend in sight, at least the size its form
// asks (less only where it fills the area), a dialog no larger than the
// screen, no message number in place of a text (message boxes included) or
// empty caption, no button or action that does nothing, no command hidden
// behind a tool bar's overflow, no frame left without its window, no
// password asked where a new user is asked none. Every window the table
// gives a kind must open in it, every action the kind offers must be
// offered, and the buttons the table names must be seen enabled. In three
// kinds the maker's engineer then switches maker mode on and goes through
// what that offers. A changed position table asks before it closes, and
// each answer does what it says.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QContextMenuEvent>

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <typeinfo>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/StallWatch.h"
#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "frequency/tool/FranaForms.h"
#include "chart/CustomChart.h"
#include "position/PntCols.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/PntDialogs.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "parameter/ui/InitForm.h"
#include "parameter/ui/PioCustomForm.h"
#include "monitor/ui/CalcCycleTimeWaveForm.h"
#include "app/SrvBufHooks.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/SimProgram.h"
#include "tests/scan/ScanLine.h"
#include "tests/support/ChartInSight.h"

namespace tavi::test {
namespace {

// ---- The kinds of controller --------------------------------------------------------------
//
// The kinds the README offers (its table of the simulator's options), one
// simulator program each, with the simulator's own defaults beside the
// options the README names.
enum KindBit : unsigned {
  kTwo = 1u << 0,        // none: two register controllers
  kSixteen = 1u << 1,    // --axes 16
  kAscii = 1u << 2,      // --protocol ascii: the old protocol
  kAsciiOld = 1u << 3,   // --protocol ascii --old-model 0: its oldest model row
  kSmall = 1u << 4,      // --type AE28: a small position controller
  kQv = 1u << 5,         // --type EC00: the second family's simple position screen
  kQvCycle = 1u << 6,    // --type EC00 --actuator 0,2,300: that screen with its cycle times
  kAxes = 1u << 7,       // --axes 3 --type AC3E --ship-area --free-io-pattern: I/O customisation
  kPress = 1u << 8,      // --press: servo presses with a load cell
  kPressPair = 1u << 9,  // --press --type AA06: two-axis press boards
  kGw = 1u << 10,        // --gateway --type AC35: a gateway unit measuring the drive currents
  kFb = 1u << 11,        // --fieldbus: a field-bus board
  kPlant = 1u << 12,     // --type AE30 --plant 14.2: a resonance for the frequency tool
  kAll = (1u << 13) - 1,
  kRoadOnly = 1u << 13,  // a window reached only in a road of its own, below (no kind of the census)
  // Groups.
  kOld = kAscii | kAsciiOld,                 // the old protocol
  kModbus = kAll & ~kOld,                    // register controllers
  kPresses = kPress | kPressPair,            // servo presses
  kQvs = kQv | kQvCycle,                     // the second family
  kStandard = kModbus & ~kSmall & ~kQvs,     // the standard position editor's controllers
  kNoPress = kModbus & ~kPresses,            // register controllers that are no press
};

// The kinds whose round the maker's engineer continues in maker mode: the
// maker functions of the register protocol (a plain axis and a servo press:
// the initialisation of positions and of press programs) and of the old
// protocol.
const unsigned kMakerKinds = kTwo | kAscii | kPress;

// ---- The table of windows ------------------------------------------------------------------
//
// One line per window or dialog the user can reach from the main window
// (its actions, its tree's pop-up menu, and the buttons of the windows
// these open): its class, whether it is a child of the work area (else a
// modal dialog), and the kinds in which the census must see it open. A new
// window joins with one line.
enum class Shape { Child, Modal };
struct WinRow {
  const char* cls;
  Shape shape;
  unsigned kinds;
};
const WinRow kWindows[] = {
    {"tavi::TEditPntForm", Shape::Child, kAll},                  // positions: edit (a new table in every kind)
    {"tavi::TEditPntDovaForm", Shape::Child, kSmall},            // small controllers' positions
    {"tavi::TEditPntQVForm", Shape::Child, kQvs},                // second family's screen
    {"tavi::TCalcCycleTimeWaveForm", Shape::Child, kQvCycle},    // its velocity profile
    {"tavi::TSetLoadCrrier_QVForm", Shape::Modal, kQvCycle},     // its carrier loads
    {"tavi::TEditParaModbusForm", Shape::Child, kModbus},        // parameters
    {"tavi::TEditParaForm", Shape::Child, kOld},                 // parameters, old protocol
    {"tavi::TMonitAxisForm", Shape::Child, kAll & ~kPresses},    // axis status (no press axis)
    {"tavi::TErrorForm", Shape::Child, kAll},                    // alarm list
    {"tavi::TMonitVelCurForm", Shape::Child, kAll & ~kAsciiOld},  // velocity and current (model row 3 on)
    {"tavi::TMonitADForm", Shape::Child, kMakerKinds},           // analog data (maker mode)
    {"tavi::TMonitDatGwForm", Shape::Child, kGw},                // gateway data
    {"tavi::TMonitFBForm", Shape::Child, kFb},                   // field-bus data
    {"tavi::TMonitNetworkForm", Shape::Child, kPress},           // network, from the press run window
    {"tavi::TMonitSrvBufForm", Shape::Child, kGw | kAxes | kPlant},  // servo monitor (SUP2 bit 1, no press)
    {"tavi::TMainteInfoForm", Shape::Child, kModbus},            // maintenance information
    {"tavi::TSrvPrssCtrlForm", Shape::Child, kPresses},          // press run and monitor
    {"tavi::TDspMonitSrvPrsForm", Shape::Child, kPress},         // press monitor viewer (File > Open)
    {"tavi::TSetMonitPrssForm", Shape::Modal, kPress},           // its monitor settings
    {"tavi::TTestDOForm", Shape::Modal, kModbus & ~kPresses},    // output test, from the axis status
    {"tavi::TPrgrmTblSrvPrssForm", Shape::Child, kPresses},      // press program table
    {"tavi::TProgramSrvPrssForm", Shape::Child, kPresses},       // one press program
    {"tavi::TDspPrgLinkForm", Shape::Child, kPresses},           // press program link chains
    {"tavi::TEditPrgTreeViewForm", Shape::Modal, kPresses},      // program comment, copy, deletion
    {"tavi::TProgressBarForm", Shape::Modal, kPresses},          // reading press programs
    {"tavi::TWaitForm", Shape::Modal, kPress},                   // waiting for the press monitor's setup
    {"tavi::TVozAzuTuningForm", Shape::Child, kAll},             // off-board tuning (offline where no axis serves)
    {"tavi::TSlctAxisRavEriZeviForm", Shape::Modal, kAll},       // its axis choice
    {"tavi::TFranaMainForm", Shape::Child, kGw | kPresses | kQvs | kAxes | kPlant},  // frequency tool
    {"tavi::TFranaSlctDatForm", Shape::Modal, kAll},             // its data source
    {"tavi::TInfoRegForm", Shape::Modal, kMakerKinds & ~kOld},   // register information (maker mode)
    {"tavi::TDirectForm", Shape::Modal, kMakerKinds & kOld},     // direct register monitor (maker mode)
    {"tavi::TInitForm", Shape::Modal, kMakerKinds & kOld},       // initialisation, old protocol
    {"tavi::TInitParaForm", Shape::Modal, kMakerKinds & ~kOld},  // parameter reset
    {"tavi::TInitPrgrmForm", Shape::Modal, kMakerKinds & kPresses},  // press program clearing
    {"tavi::TInitPosForm", Shape::Modal, kMakerKinds & ~kOld & ~kPresses},  // clearing all positions
    {"tavi::TSaveShipParaAreaForm", Shape::Modal, kRoadOnly},    // shipping area (ShipAreaRoad)
    {"tavi::TSetApplForm", Shape::Modal, kAll},                  // application settings
    {"tavi::TSetRtcForm", Shape::Modal, kTwo | kSixteen | kQvs | kAxes | kPress | kFb | kPlant},  // controller clock
    {"tavi::TSetNoAxisForm", Shape::Modal, kRoadOnly},           // axis numbers, one axis on the line (AxisNumberRoad)
    {"tavi::TSetNameAxisForm", Shape::Modal, kModbus},           // axis name (tree pop-up)
    {"tavi::TSoftRstForm", Shape::Modal, kAll & ~kAsciiOld},     // software reset (model row 3 on)
    {"tavi::TClbLoadCellForm", Shape::Modal, kPresses},          // load-cell calibration
    {"tavi::TInvalidLCForm", Shape::Modal, kPresses},            // load-cell invalidation
    {"tavi::TEditInfoProductForm", Shape::Modal, kModbus},       // manufacturing information
    {"tavi::TPioCustomForm", Shape::Modal, kAxes},               // I/O customisation
    {"tavi::TSetIOForm", Shape::Modal, kSmall},                  // small controllers' I/O settings
    {"tavi::TDovaIoDspForm", Shape::Modal, kSmall},              // their display
    {"tavi::TPIOSlctForm", Shape::Modal, kSmall},                // their operation pattern
    {"tavi::TSelectParaForm", Shape::Modal, kMakerKinds},        // parameter kind (maker mode)
    {"tavi::TSlctPosFrmtForm", Shape::Modal, kAll},              // format of a new position table
    {"tavi::TSetPrintForm", Shape::Modal, kAll},                 // print settings
    {"tavi::TPasswordForm", Shape::Modal, kAll},                 // access code (the actuator change asks it)
    {"tavi::TBackupForm", Shape::Modal, kAll},                   // backup and restore of one axis
    {"tavi::TDispResultForm", Shape::Modal, kAll},               // all-axes backup table
    {"tavi::TSelectForm", Shape::Modal, kAll},                   // axis choice
    {"tavi::TSlctNoPrgrmForm", Shape::Modal, kPresses},          // press program number
    {"tavi::TLowSpeedWarnForm", Shape::Modal, kModbus},          // warning before a recording
    {"tavi::TAboutBox", Shape::Modal, kAll},                     // version information
    {"QFileDialog", Shape::Modal, kAll},                         // open and save
};

const WinRow* RowOf(const QString& cls) {
  for (const WinRow& r : kWindows)
    if (cls == QLatin1String(r.cls)) return &r;
  return nullptr;
}

// Actions the census does not trigger, and why.
const std::set<QString> kNotTriggered = {
    "FileExit1",   // ends the program
    "ReConnect",   // a new scan: the scan tests
    "Discnct",     // ends the connection
    "HelpHelp",    // the desktop's help viewer
    "MoniComm",    // shows and hides the log panel
    "DispTreeView",  // shows and hides the tree
    "WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "WindowMinimizeAll1",
    "WindowArrangeAll1", "WindowNormalizeAll", "WindowCloseAll",  // arrange what is open
    "SetFontLargest", "SetFontLarger", "SetFontMedium", "SetFontSmaller", "SetFontSmallest",
    // The tree's pop-up menu, reached through the tree (TreePopups).
    "MenuEdtNameAxis", "MenuEdtPrgrmTbl", "MenuEdtPrgrm", "MenuEdtCmnt", "MenuCopyPrgrm", "MenuDelPrgrm",
};

// The buttons of a window that open further windows, clicked one after the
// other while the window stands open.
struct FollowUp {
  const char* cls;
  unsigned kinds;  // where the window has these buttons
  std::vector<const char*> buttons;
};
const FollowUp kFollowUps[] = {
    {"tavi::TSrvPrssCtrlForm", kPresses, {"tbNetwork", "tbEdtPrgrm"}},
    {"tavi::TSrvPrssCtrlForm", kPress, {"tbSetMonit"}},  // with its press monitor
    {"tavi::TProgramSrvPrssForm", kAll, {"spbDspLinkPrg"}},
    {"tavi::TMonitAxisForm", kModbus, {"TestDO"}},
    {"tavi::TEditPntQVForm", kQvCycle, {"imgVTOutward", "imgVTReturn", "btnLoad"}},
    {"tavi::TEditPntForm", kAll, {"tbPrint", "tbSaveCtl"}},
    {"tavi::TEditPntDovaForm", kAll, {"tbSaveCtl"}},
};

// ---- What each kind offers ------------------------------------------------------------------
//
// The actions each kind offers with no window open, and on what: in the
// main window's menus to a new user (kinds) and, in the kinds with a
// maker's round, once maker mode and the initialisation rights are on
// (maker); in the tree's pop-up menu on an axis node, the programs node
// and a program node. An action left out depends on the window in front
// (the transfer and print commands forwarded to an editor, the window
// arrangement) or on what no README kind has (the paired encoder ID, the
// conversion tool's program, the inspection menu).
enum class At { Menu, TreeAxis, TreePrograms, TreeProgram };
struct ActRow {
  const char* name;
  unsigned kinds;
  unsigned maker;
  At at;
  const char* rule;
};
const ActRow kActions[] = {
    {"FileNew1", kAll, 0, At::Menu, "no condition"},
    {"FileOpen1", kAll, 0, At::Menu, "no condition"},
    {"HelpAbout1", kAll, 0, At::Menu, "no condition"},
    {"FileBackupOpenPnt", kAll, 0, At::Menu, "no condition"},
    {"FileBackupOpenPara", kAll, 0, At::Menu, "no condition"},
    {"FileBackupOpenPrg", kAll, 0, At::Menu, "no condition"},
    {"SettingAppl", kAll, 0, At::Menu, "while no window is open"},
    {"PntEdit", kAll, 0, At::Menu, "an axis connected"},
    {"ParaEdit", kAll, 0, At::Menu, "an axis connected, no tool window open"},
    {"ParaIoCstm", kAll, 0, At::Menu, "as the parameter editor"},
    {"FileLoadPara", kAll, 0, At::Menu, "an axis connected"},
    {"FileBackupD", kAll, 0, At::Menu, "an axis connected"},
    {"FileBackupU", kAll, 0, At::Menu, "an axis connected"},
    {"FileBackupAllD", kAll, 0, At::Menu, "an axis connected"},
    {"FileBackupAllU", kAll, 0, At::Menu, "an axis connected"},
    {"MoniStat", kAll, 0, At::Menu, "an axis connected"},
    {"MoniErr", kAll, 0, At::Menu, "an axis connected"},
    {"MoniVelCur", kAll, 0, At::Menu, "an axis connected"},
    {"MonitFb", kAll, 0, At::Menu, "an axis connected"},
    {"MoniMainte", kAll, 0, At::Menu, "an axis connected"},
    {"MoniSrvBuf", kAll, 0, At::Menu, "an axis connected, no parameter editor or tool window open"},
    {"SetNumber", kAll, 0, At::Menu, "an axis connected"},
    {"SoftReset", kAll, 0, At::Menu, "an axis connected"},
    {"SetRtc", kAll, 0, At::Menu, "an axis connected, no window open"},
    {"ClbLoadCell", kAll, 0, At::Menu, "an axis connected, no window open"},
    {"ChangeAct", kAll, 0, At::Menu, "an axis connected, no window open"},
    {"ParaRavEriZevi", kAll, 0, At::Menu, "the tuning library loaded, no tool window or parameter editor open"},
    {"ParaFrana", kAll, 0, At::Menu, "the analysis library loaded, no tool window or parameter editor open"},
    {"FileLoadPnt", kAll & ~kPresses, 0, At::Menu, "an axis that is no servo press connected"},
    {"FileLoadPrg", kPresses, 0, At::Menu, "a servo-press axis connected"},
    {"PrgEdit", kPresses, 0, At::Menu, "a servo-press axis connected"},
    {"PrgMonit", kPresses, 0, At::Menu, "a servo-press axis connected"},
    {"SetIO", kSmall, 0, At::Menu, "every connected axis a small position controller"},
    {"DovaIoDsp", kSmall, 0, At::Menu, "every connected axis a small position controller"},
    {"ReplaceFAN", kModbus, 0, At::Menu, "an axis whose map has the maintenance region and its fan item"},
    {"InvldLC", kPresses, 0, At::Menu, "an axis that reports a load cell to invalidate (SUP2 bit 21)"},
    {"MoniGw", kGw, 0, At::Menu, "a gateway unit that reports its data"},
    {"MoniDat", 0, kMakerKinds, At::Menu, "maker mode, an axis connected"},
    {"MoniAnalog", 0, kMakerKinds, At::Menu, "maker mode, an axis connected"},
    {"EditInfoProduct", 0, kMakerKinds & ~kOld, At::Menu, "maker mode, the register protocol"},
    {"InitCtl", 0, kMakerKinds, At::Menu, "the initialisation rights, an axis connected"},
    {"InitPos", 0, kMakerKinds & ~kOld & ~kPresses, At::Menu,
     "the initialisation rights, an axis that is no servo press (register protocol)"},
    {"InitPrgrm", 0, kMakerKinds & kPresses, At::Menu, "the initialisation rights, a servo-press axis"},
    {"MenuEdtNameAxis", kModbus, 0, At::TreeAxis, "the axis name on every axis node (register protocol)"},
    {"MenuEdtPrgrmTbl", kPresses, 0, At::TreePrograms, "the program table on a press axis's programs node"},
    {"MenuEdtPrgrm", kPresses, 0, At::TreeProgram, "the program on a program node"},
    {"MenuEdtCmnt", kPresses, 0, At::TreeProgram, "comment, copy and deletion of a program with a press mode"},
    {"MenuCopyPrgrm", kPresses, 0, At::TreeProgram, "comment, copy and deletion of a program with a press mode"},
    {"MenuDelPrgrm", kPresses, 0, At::TreeProgram, "comment, copy and deletion of a program with a press mode"},
};
const ActRow* ActRowOf(const QString& name, At at) {
  for (const ActRow& r : kActions)
    if (r.at == at && name == QLatin1String(r.name)) return &r;
  return nullptr;
}

// Buttons of the windows that must be seen enabled, in the kinds named,
// while their window stands open.
struct BtnRow {
  const char* cls;
  const char* button;
  unsigned kinds;
  const char* rule;
};
const BtnRow kButtons[] = {
    {"tavi::TSetApplForm", "btnSetFileSav_MonitSrvBuf", kAll, "the settings dialog open"},
    {"tavi::TSetApplForm", "btSlctDspNameAxis", kAll, "the settings dialog open"},
    {"tavi::TSetApplForm", "btChngPass", kAll, "the settings dialog open"},
    {"tavi::TSetApplForm", "BitBtn1", kAll, "the settings dialog open"},
    {"tavi::TSetApplForm", "BitBtn2", kAll, "the settings dialog open"},
};

// Findings whose mending is under way elsewhere, by kind, each with the
// behaviour it stands for; the census reports them without failing until
// the mend lands, and fails once a line no longer finds its finding.
// Keys: "action NAME", "tree NAME", "button CLASS NAME", "window CLASS",
// "password ROAD".
struct Awaited {
  const char* key;
  unsigned kinds;
  const char* behaviour;
};
const std::vector<Awaited> kAwaitingFix = {};

// ---- Checks ---------------------------------------------------------------------------------

// QObject::isSignalConnected is protected; a member pointer taken through
// a derived class reaches it.
struct SignalPeek : QObject {
  using QObject::isSignalConnected;
};
bool Connected(const QObject* o, const QMetaMethod& signal) {
  bool (QObject::*fn)(const QMetaMethod&) const = &SignalPeek::isSignalConnected;
  return (o->*fn)(signal);
}

bool ButtonDoesSomething(const QAbstractButton* b) {
  if (b->group()) return true;
  if (qobject_cast<const QDialogButtonBox*>(b->parentWidget())) return true;
  if (auto* tb = qobject_cast<const QToolButton*>(b)) {
    if (tb->menu() || tb->defaultAction()) return true;
  }
  // Check boxes and radio buttons may be read when something else acts.
  if (b->isCheckable() && !qobject_cast<const QPushButton*>(b) && !qobject_cast<const QToolButton*>(b)) return true;
  for (const QMetaMethod& m : {QMetaMethod::fromSignal(&QAbstractButton::clicked),
                               QMetaMethod::fromSignal(&QAbstractButton::pressed),
                               QMetaMethod::fromSignal(&QAbstractButton::released),
                               QMetaMethod::fromSignal(&QAbstractButton::toggled)})
    if (Connected(b, m)) return true;
  return false;
}

bool ActionDoesSomething(const QAction* a) {
  return a->menu() || a->isSeparator() || Connected(a, QMetaMethod::fromSignal(&QAction::triggered)) ||
         Connected(a, QMetaMethod::fromSignal(&QAction::toggled));
}

// Windows known to open taller than the screen; each is being mended on
// its own and leaves this list then.
const std::set<QString> kKnownTall = {};

// The window's own class, also where it declares no meta-object.
QString ClassOf(const QObject* o) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status);
  const QString cls = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(o->metaObject()->className());
  std::free(name);
  return cls;
}

// A message number shown in place of its text.
bool Placeholder(const QString& text) { return text.contains(QLatin1String("[#")); }

// Whether a command stands wholly in sight: inside every widget that holds
// it up to the top-level window, or up to `area` (the work area's
// viewport) for a child; a part of the window that scrolls by itself (a
// scroll area, a list) brings what it holds into sight.
bool InSight(const QWidget* w, const QWidget* area) {
  QRect r = w->rect();
  for (const QWidget* p = w; p != area && !p->isWindow(); p = p->parentWidget()) {
    const QWidget* up = p->parentWidget();
    if (!up) break;
    if (auto* sa = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
        sa && sa->viewport() == up && up != area)
      return true;
    r = r.translated(p->pos()).intersected(up->rect());
  }
  return r.size() == w->size();
}

// Each chart's plot, axes (labels and titles) and legend lie in sight.
void ChartProblems(QWidget* form, const QWidget* area, std::vector<std::string>* out) {
  for (CChartCanvas* c : form->findChildren<CChartCanvas*>()) {
    if (!c->isVisibleTo(form) || c->width() <= 0 || c->height() <= 0) continue;
    for (const QString& p : ChartPartsOutOfSight(c, area)) out->push_back(p.toStdString());
  }
}

// What is wrong with a shown window; `area` is the work area's viewport
// for a child (null for a dialog).
std::vector<std::string> Problems(QWidget* form, QWidget* frame, const QSize& screen, const QWidget* area = nullptr) {
  std::vector<std::string> out;
  auto say = [&](const QString& s) { out.push_back(s.toStdString()); };
  if (form->windowTitle().isEmpty()) say(QStringLiteral("no caption"));
  if (Placeholder(form->windowTitle())) say(QStringLiteral("caption ") + form->windowTitle());
  if ((frame->width() > screen.width() || frame->height() > screen.height()) &&
      !kKnownTall.count(ClassOf(form)))
    say(QStringLiteral("frame %1 x %2 beyond %3 x %4")
            .arg(frame->width())
            .arg(frame->height())
            .arg(screen.width())
            .arg(screen.height()));
  // A child stands wholly inside the work area, its title bar, its bottom
  // edge (a status bar) and every command in sight. The area's own scroll
  // bars do not count as a way to them: a user does not look for a
  // window's half beyond the area's edge, and a maximised child has none.
  const QSize room = area ? area->size() : QSize();
  if (area && !QRect(QPoint(0, 0), room).contains(frame->geometry()))
    say(QStringLiteral("frame at %1,%2 %3 x %4 (at least %5 x %6) outside the work area's %7 x %8")
            .arg(frame->x())
            .arg(frame->y())
            .arg(frame->width())
            .arg(frame->height())
            .arg(frame->minimumSizeHint().width())
            .arg(frame->minimumSizeHint().height())
            .arg(room.width())
            .arg(room.height()));
  // The size the form asked before its frame took it in, at least its
  // layout's minimum; a child may be smaller only where its frame fills the
  // work area.
  QSize asked = form->property("tavi_askedSize").toSize().expandedTo(form->minimumSizeHint());
  const bool fillsW = area && frame->width() >= room.width();
  const bool fillsH = area && frame->height() >= room.height();
  if (frame != form && !asked.isEmpty() &&
      ((form->width() < asked.width() && !fillsW) || (form->height() < asked.height() && !fillsH)))
    say(QStringLiteral("opened at %1 x %2, asks %3 x %4")
            .arg(form->width())
            .arg(form->height())
            .arg(asked.width())
            .arg(asked.height()));
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(form) || w->objectName().startsWith(QLatin1String("qt_")) ||
        QLatin1String(w->metaObject()->className()) == QLatin1String("QTableCornerButton"))
      continue;
    const QString where = QStringLiteral("%1 '%2'").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    if (auto* l = qobject_cast<QLabel*>(w); l && Placeholder(l->text())) say(where + " text " + l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w); g && Placeholder(g->title())) say(where + " title " + g->title());
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStringList bad;
      for (int i = 0; i < c->count(); ++i)
        if (Placeholder(c->itemText(i))) bad << c->itemText(i);
      if (!bad.isEmpty()) say(where + QStringLiteral(" items %1 (of %2), first %3").arg(bad.size()).arg(c->count()).arg(bad.first()));
    }
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i)
        if (Placeholder(t->tabText(i)) || (t->isTabVisible(i) && t->tabText(i).isEmpty()))
          say(where + " tab " + t->tabText(i));
    if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) && !InSight(w, area))
      say(where + " cut off by the window's edge");
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (Placeholder(b->text()) || Placeholder(b->toolTip())) say(where + " text " + b->text());
      auto* tb = qobject_cast<QToolButton*>(b);
      if (b->text().isEmpty() && b->icon().isNull() && !(tb && tb->arrowType() != Qt::NoArrow))
        say(where + " without caption or picture");
      if (b->isEnabled() && !ButtonDoesSomething(b)) say(where + " connected to nothing");
    }
    // Every command of a tool bar within reach: no overflow button shown.
    if (auto* bar = qobject_cast<QToolBar*>(w)) {
      for (QToolButton* ext : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        if (ext->isVisible()) say(where + " hides commands behind its overflow");
    }
  }
  ChartProblems(form, area, &out);
  for (QAction* a : form->findChildren<QAction*>()) {
    // Actions without a text are Qt's own (edit fields, widgets in tool bars).
    if (!a->isVisible() || !a->isEnabled() || a->text().isEmpty() || a->objectName().startsWith(QLatin1String("qt_")))
      continue;
    if (Placeholder(a->text())) say(QStringLiteral("action text ") + a->text());
    if (!ActionDoesSomething(a)) say(QStringLiteral("action '%1' (%2) connected to nothing").arg(a->objectName(), a->text()));
  }
  return out;
}

struct Kind {
  const char* name;
  unsigned bit;
  std::vector<const char*> simArgs;  // as the README's table gives them
  bool ascii;
  int axes;  // the axes the simulator answers as
  // A file the user opens where an open dialog offers its kind (File >
  // Open), below the test fixtures; empty: every open dialog is cancelled.
  const char* openFile = "";
  // After the new user's round, the maker's engineer switches maker mode on
  // (the version box's logo, and under the register protocol the tool bar's
  // access code for the initialisation) and goes through what that offers.
  bool maker = false;
};

// As the README offers them.
const Kind kTwoKind{"TwoAxes", kTwo, {}, false, 2, "", true};
const Kind kSixteenKind{"SixteenAxes", kSixteen, {"--axes", "16"}, false, 16};
const Kind kAsciiKind{"Ascii", kAscii, {"--protocol", "ascii"}, true, 2, "", true};
const Kind kAsciiOldKind{"AsciiOldModel", kAsciiOld, {"--protocol", "ascii", "--old-model", "0"}, true, 2};
const Kind kSmallKind{"Small", kSmall, {"--type", "AE28"}, false, 2};
const Kind kQvKind{"SecondFamily", kQv, {"--type", "EC00"}, false, 2};
const Kind kQvCycleKind{"SecondFamilyCycleTimes", kQvCycle, {"--type", "EC00", "--actuator", "0,2,300"}, false, 2};
const Kind kAxesKind{"ThreeAxes", kAxes, {"--axes", "3", "--type", "AC3E", "--ship-area", "--free-io-pattern"}, false, 3};
const Kind kPressKind{"Press", kPress, {"--press"}, false, 2, "pressmonit/golden.psmks", true};
const Kind kPressPairKind{"PressPair", kPressPair, {"--press", "--type", "AA06"}, false, 2};
const Kind kGwKind{"Gateway", kGw, {"--gateway", "--type", "AC35"}, false, 2};
const Kind kFbKind{"FieldBus", kFb, {"--fieldbus"}, false, 2};
const Kind kPlantKind{"Plant", kPlant, {"--type", "AE30", "--plant", "14.2"}, false, 2};

// An action the test expects offered is waited for up to the program's
// own stall limit.
constexpr int kOffered = static_cast<int>(CStallWatch::kDefaultLimitMs);

// The main window's action-state ticks since this was made. The main window
// sets its actions' states on a timer; a state it has not taken by the
// second tick after a change is the one it gives.
struct MenuTicks {
  explicit MenuTicks(QObject& main) {
    if (auto* t = main.findChild<QTimer*>(QStringLiteral("IdleUpdate")))
      c = QObject::connect(t, &QTimer::timeout, t, [this] { ++n; });
  }
  ~MenuTicks() { QObject::disconnect(c); }
  MenuTicks(const MenuTicks&) = delete;
  MenuTicks& operator=(const MenuTicks&) = delete;
  int n = 0;
  QMetaObject::Connection c;
};

// What one trigger of an action or click of a button brought up.
struct Opened {
  QString cls;
  Shape shape;
  std::vector<std::string> problems;
  QString via;  // the action, then the buttons clicked in the windows it opened
  bool road = false;  // a dialog on the way to another window
};

class Census : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    const Kind& k = GetParam();
    ClearEnvSetting();  // as a new process has it: no run rights
    QStringList args;
    for (const char* a : k.simArgs) args << QString::fromLatin1(a);
    ASSERT_TRUE(sim.Start(args)) << "the simulator did not start";
    ResetForScan();
    CommUnit().SetCnctChk(0);
    CommUnit().SetLine(nullptr);  // the real serial line
    // A new user's settings, as scripts/run.sh writes them: the port
    // device alone, everything else the program's defaults (no maker mode,
    // the default passwords, every axis number probed).
    home.WriteSettings(QStringLiteral("PortDev:%1\r\n").arg(sim.link) + ExtraSettings());
    home.boxes.answer = kIdNo;  // no question goes on by itself
    const ScanMark atStart = manu.Mark();
    w = StartProgramAsEntry();
    ASSERT_TRUE(WaitScanFound(*w, manu, atStart, k.axes, [this] { return AxisNodes(); }, 30000, &sim.late, !k.ascii))
        << "not every axis connected: " << AxisNodes() << " of " << k.axes << " axes in the tree, the operation "
        << "mode question " << (manu.answered ? "answered" : "not answered") << ", "
        << (QApplication::activeModalWidget() ? ClassOf(QApplication::activeModalWidget()).toStdString()
                                              : std::string("no dialog"))
        << " open";
    // The screen the census is made for, and the main window on it as the
    // program leaves it after the connection scan: maximised. A display
    // server without a window manager (the screenshot script's) keeps the
    // window where it stood: there the census does what the manager would.
    const QScreen* scr = w->screen();
    ASSERT_EQ(scr->size(), Screen()) << "the census runs on a 1280 x 800 screen";
    ASSERT_TRUE(w->isMaximized()) << "the program maximises its window after the connection scan";
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->setGeometry(scr->availableGeometry());
    ASSERT_TRUE(WaitFor([&] { return w->frameGeometry() == scr->availableGeometry(); }, 3000))
        << "the main window stands at " << w->frameGeometry().width() << " x " << w->frameGeometry().height();
  }
  void TearDown() override { EndMainWindow(w); }
  // Settings lines beyond a new user's (a road the README names a line for).
  virtual QString ExtraSettings() const { return {}; }
  int AxisNodes() {
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItem(0);
    return root ? root->childCount() : 0;
  }
  // A window fits a 1280 x 800 screen.
  static QSize Screen() { return QSize(1280, 800); }

  // Whether a dialog stands on the way to another window (else it is the
  // window sought, and is closed).
  // An open dialog that offers the kind's file.
  static bool OpensKindFile(const QDialog* d, const Kind& k) {
    auto* f = qobject_cast<const QFileDialog*>(d);
    if (!f || f->acceptMode() != QFileDialog::AcceptOpen || !*k.openFile) return false;
    const QString ext = QLatin1String("*.") + QFileInfo(QString::fromLatin1(k.openFile)).suffix();
    for (const QString& filter : f->nameFilters())
      if (filter.contains(ext)) return true;
    return false;
  }
  static void OpenKindFile(QFileDialog* f, const Kind& k) {
    const QString path = QStringLiteral(TAVI_CENSUS_FIXTURES "/") + QLatin1String(k.openFile);
    const QString ext = QLatin1String("*.") + QFileInfo(path).suffix();
    for (const QString& filter : f->nameFilters())
      if (filter.contains(ext)) f->selectNameFilter(filter);
    f->setDirectory(QFileInfo(path).absolutePath());
    if (auto* name = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      name->setText(QFileInfo(path).fileName());
    else
      f->selectFile(path);
    static_cast<QDialog*>(f)->accept();  // as its Open button does
  }
  static bool OnTheWay(const QDialog* d) {
    static const std::set<QString> kOnTheWay = {
        "tavi::TSelectForm",    "tavi::TSlctPosFrmtForm",  "tavi::TFranaSlctDatForm", "tavi::TSlctAxisRavEriZeviForm",
        "tavi::TPasswordForm",  "tavi::TSelectParaForm",   "tavi::TSlctNoPrgrmForm",  "tavi::TLowSpeedWarnForm",
        "tavi::TPIOSlctForm"};
    return kOnTheWay.count(ClassOf(d)) != 0;
  }
  // A dialog that shows the progress of a read or a wait of its own.
  static bool Waits(const QDialog* d) {
    const QString cls = ClassOf(d);
    return cls == QLatin1String("tavi::TProgressBarForm") || cls == QLatin1String("tavi::TWaitForm");
  }
  // The access code asked on a road (the action that led to the
  // question and the windows it opened, "/"-separated): the service
  // actions' fixed codes and the tool bar's gesture; -1 where they ask a
  // new user none (the user passwords are still the default).
  static int CodeOfRoad(const QString& road) {
    static const std::map<QString, int> kCodes = {
        {"ChangeAct", kCodeChangeActMain},   {"ReplaceFAN", kCodeFanPairing},
        {"ClrPairingID", kCodeFanPairing},   {"EditInfoProduct", kCodeInfoProduct},
        {"ToolBar2", -2},  // the access dialog of the initialisation rights
    };
    const QString first = road.section(u'/', 0, 0).section(u' ', 0, 0);
    const auto it = kCodes.find(first);
    if (it == kCodes.end()) return -1;
    if (it->second == -2) return EnvSetting.Prt == 1 ? kCodeInitModbus : kCodeInitAscii;
    return it->second;
  }
  // The first line of the message a road ends with once the controller
  // has answered (the actuator change's "data updated", register protocol);
  // empty where the road's windows come on their own.
  static QString EndingOfRoad(const QString& road) {
    if (road.section(u'/', 0, 0) != QLatin1String("ChangeAct") || EnvSetting.Prt != 1) return {};
    return MsgText(1188).section(u'\n', 0, 0);
  }
  // A dialog on the way to a window answered as the user answers it to get
  // there: the axes chosen, the first choice taken, the warning accepted,
  // the code the road asks for typed (road: the action that led there).
  // False when it cannot be answered so.
  static bool GoOn(QDialog* d, const QString& road = {}) {
    auto click = [d](const char* name) {
      auto* b = d->findChild<QAbstractButton*>(QString::fromLatin1(name));
      if (!b || !b->isEnabled() || !b->isVisible()) return false;
      b->click();
      return true;
    };
    const QString cls = ClassOf(d);
    if (cls == QLatin1String("tavi::TSelectForm")) {
      if (!click("bSelectAll")) {
        if (auto* l = d->findChild<QListWidget*>(QStringLiteral("ListBox1")); l && l->count() > 0)
          l->setCurrentRow(0);
        click("bSelectOne");
      }
      return click("bOK");
    }
    if (auto* f = qobject_cast<TSlctPosFrmtForm*>(d)) {
      f->Button1->click();
      return true;
    }
    if (auto* f = qobject_cast<TFranaSlctDatForm*>(d)) {
      if (f->rbCtl->isEnabled()) f->rbCtl->click();
      if (!f->btnOk->isEnabled()) return false;
      f->btnOk->click();
      return true;
    }
    if (cls == QLatin1String("tavi::TSlctAxisRavEriZeviForm")) {
      click("rbOnLine");
      return click("btnOk");
    }
    if (auto* f = qobject_cast<TPasswordForm*>(d)) {
      // The code the road asks for, typed; where none is asked, the
      // user tries the stored password (a new user's is the default).
      const int use = CodeOfRoad(road);
      QString code = use >= 0 ? EnvSetting.AccessCode[use] : QString(EnvSetting.SysPass);
      if (use >= 0 && code.size() != 4) code = AccessCodeDefault(use);
      f->Edit->clear();
      f->Edit->setFocus();
      QTest::keyClicks(f->Edit, code);
      f->bbOk->click();
      return !f->isVisible();
    }
    if (cls == QLatin1String("tavi::TSelectParaForm")) return click("Button1");
    if (cls == QLatin1String("tavi::TPIOSlctForm")) return click("btOk");
    if (cls == QLatin1String("tavi::TSlctNoPrgrmForm")) return click("btnOk");
    if (cls == QLatin1String("tavi::TLowSpeedWarnForm")) return click("btnYes");
    return false;
  }

  // Runs act (an action's trigger, a button's click) as the user meets it:
  // every message box is answered the way that goes on (Yes, OK), every
  // dialog on the way to a window too; the windows the act opens are
  // recorded with what is wrong with them, and so are those their buttons
  // open in turn (kFollowUps) while they stand open. A new window must
  // come up in front of what is open. The windows opened stay open in
  // *opened (the caller closes them).
  std::vector<Opened> Run(const std::function<void()>& act, const QString& via,
                          std::vector<QPointer<QMdiSubWindow>>* opened, int depth = 0) {
    std::vector<Opened> got;
    QMdiArea* area = w->MdiArea();
    const auto childrenBefore = area->subWindowList();
    std::set<QWidget*> topBefore;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible()) topBefore.insert(t);
    SetMsgBoxHook([&](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      if (Placeholder(r.text) || Placeholder(r.caption))
        got.push_back({QStringLiteral("message box"), Shape::Modal,
                       {("placeholder in " + r.caption + ": " + r.text).toStdString()}, via});
      switch (r.flags & 0xFu) {
        case kMbYesNoCancel:
        case kMbYesNo: return int(kIdYes);
        case 5: return 2;  // retry or cancel: cancel
        case 2: return 3;  // abort, retry or ignore: abort
        default: return int(kIdOk);
      }
    });
    QTimer watch;
    std::map<QDialog*, int> seen;  // dialog, ticks since it came
    std::set<QDialog*> judged;     // looked at once it came
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      const int ticks = ++seen[d];
      // A tick after it came it is shown and in front; a loaded machine may
      // take some ticks more to hand it the focus (half a second at most).
      const bool judge = !judged.count(d) && ticks >= 2 && (QApplication::activeWindow() == d || ticks >= 25);
      if (!judged.count(d) && !judge) return;
      if (judge) {
        judged.insert(d);
        std::vector<std::string> p = Problems(d, d, Screen());
        if (qobject_cast<TPasswordForm*>(d) && CodeOfRoad(via) < 0)
          p.push_back("asks a password on a road that asks a new user none");
        NoteButtons(d);
        if (QApplication::activeWindow() != d)
          p.push_back("not in front: the active window is " +
                      (QApplication::activeWindow() ? ClassOf(QApplication::activeWindow()).toStdString()
                                                    : std::string("none")));
        got.push_back({ClassOf(d), Shape::Modal, p, via});
        Shot(ClassOf(d), d);
        if (Waits(d)) {
          got.back().road = true;
          return;
        }
        if (OpensKindFile(d, GetParam())) {
          got.back().road = true;
          auto* f = static_cast<QFileDialog*>(d);
          QTimer::singleShot(0, f, [f, k = GetParam()] { OpenKindFile(f, k); });
          return;
        }
        if (OnTheWay(d)) {
          got.back().road = true;
          // Answered once this tick is over: the answer may run a dialog
          // of its own, which this watch must see.
          QTimer::singleShot(0, d, [d, via] { GoOn(d, via); });
          return;
        }
      }
      // A dialog on the way gets its time; one that only waits for the
      // controller is waited for as the user waits, and so is one whose
      // buttons come once it has read its controller.
      if (ticks < 2 || (ticks < 50 && OnTheWay(d)) || (ticks < 750 && Waits(d))) return;
      if (ticks < 150 && !ExpectedButtonsEnabled(d)) return;
      NoteButtons(d);
      // The window sought: closed as its close button does; one that
      // refuses while it works is ended after a while.
      if (ticks < 150)
        d->reject();
      else
        d->done(QDialog::Rejected);
    });
    watch.start(20);
    const size_t boxesBefore = boxes.size();
    act();
    // Deferred openings (timers, posted steps, a read before the window):
    // waited for while something still comes, and on a road that ends in a
    // message of its own after the controller answers, until that message
    // came, as the user waits for it.
    const QString ending = EndingOfRoad(via);
    auto ended = [&] {
      return ending.isEmpty() || std::any_of(boxes.begin() + std::ptrdiff_t(boxesBefore), boxes.end(),
                                             [&](const QString& t) { return t.contains(ending); });
    };
    for (int round = 0; round < 75; ++round) {
      const size_t dialogs = seen.size();
      const qsizetype children = area->subWindowList().size();
      WaitFor([] { return false; }, 200);
      if (seen.size() == dialogs && area->subWindowList().size() == children && !QApplication::activeModalWidget() &&
          ended())
        break;
    }
    std::vector<QMdiSubWindow*> fresh;
    for (QMdiSubWindow* s : area->subWindowList())
      if (!childrenBefore.contains(s) && s->widget() && s->isVisible()) fresh.push_back(s);
    for (QMdiSubWindow* s : fresh) {
      std::vector<std::string> p = Problems(s->widget(), s, Screen(), area->viewport());
      const auto stack = area->subWindowList(QMdiArea::StackingOrder);
      const bool front = area->activeSubWindow() == s && !stack.isEmpty() && stack.last() == s;
      if (!front && (fresh.size() == 1 || !std::count(fresh.begin(), fresh.end(), area->activeSubWindow())))
        p.push_back("not in front: the active child is " +
                    (area->activeSubWindow() && area->activeSubWindow()->widget()
                         ? ClassOf(area->activeSubWindow()->widget()).toStdString()
                         : std::string("none")));
      // Every page of its tabs, in turn.
      for (QTabWidget* t : s->widget()->findChildren<QTabWidget*>()) {
        if (!t->isVisibleTo(s->widget())) continue;
        const int was = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
          if (i == was || !t->isTabEnabled(i) || !t->isTabVisible(i)) continue;
          t->setCurrentIndex(i);
          // The page laid out as it shows: what its switch posted.
          QApplication::sendPostedEvents();
          QApplication::processEvents();
          for (const std::string& q : Problems(s->widget(), s, Screen(), area->viewport()))
            p.push_back("page " + t->tabText(i).toStdString() + ": " + q);
        }
        t->setCurrentIndex(was);
      }
      got.push_back({ClassOf(s->widget()), Shape::Child, p, via});
      NoteButtons(s->widget());
      Shot(ClassOf(s->widget()));
      opened->push_back(s);
    }
    watch.stop();
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      return int(kIdNo);
    });
    for (QMdiSubWindow* s : fresh) {
      if (depth > 0 || !s) continue;
      const QString cls = ClassOf(s->widget());
      for (const FollowUp& f : kFollowUps) {
        if (cls != QLatin1String(f.cls) || !(f.kinds & GetParam().bit)) continue;
        for (const char* name : f.buttons) {
          if (!s || !s->widget()) break;
          auto* b = s->widget()->findChild<QAbstractButton*>(QString::fromLatin1(name));
          // A window that reads its controller first offers its buttons after.
          if (b) WaitFor([&] { return !s || (b->isVisibleTo(s->widget()) && b->isEnabled()); }, 10000);
          if (!s) break;
          if (!b || !b->isEnabled() || !b->isVisibleTo(s->widget())) {
            got.push_back({cls, Shape::Child, {std::string("no button ") + name + " to click"}, via});
            continue;
          }
          area->setActiveSubWindow(s);
          std::vector<QPointer<QMdiSubWindow>> more;
          for (Opened& o : Run([b] { b->click(); }, via + "/" + QLatin1String(name), &more, depth + 1))
            got.push_back(std::move(o));
          CloseAll(&more);
        }
      }
    }
    // A window that closed itself took its frame with it.
    for (QMdiSubWindow* s : area->subWindowList())
      if (s->isVisible() && (!s->widget() || s->widget()->isHidden()))
        got.push_back({QStringLiteral("an empty frame"), Shape::Child,
                       {("'" + s->windowTitle() + "' stays open without its window").toStdString()}, via});
    for (QWidget* t : QApplication::topLevelWidgets()) {
      if (!t->isVisible() || topBefore.count(t) || t == w.get() || qobject_cast<QMenu*>(t)) continue;
      got.push_back({ClassOf(t), Shape::Modal, {std::string("a window of its own outside the work area")}, via});
      t->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return got;
  }

  // Closes the windows as their frames' close buttons do; a question
  // asked is answered No, and a window that still stays goes anyway.
  void CloseAll(std::vector<QPointer<QMdiSubWindow>>* subs) {
    QTimer watch;  // a dialog the closing brings goes as its close button does
    QObject::connect(&watch, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    watch.start(20);
    for (auto it = subs->rbegin(); it != subs->rend(); ++it) {
      QMdiSubWindow* s = *it;
      if (!s) continue;
      if (s->widget()) NoteButtons(s->widget());  // what it offers once it has read its controller
      s->setAttribute(Qt::WA_DeleteOnClose);
      s->close();
      if (*it && !(*it)->isHidden()) delete s;
    }
    subs->clear();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Checks what one run opened against the table (with TAVI_CENSUS_LIST
  // set, it lists it, and the message boxes shown so far).
  void Check(const std::vector<Opened>& got) {
    if (qEnvironmentVariableIsSet("TAVI_CENSUS_LIST")) {
      for (const Opened& o : got) std::printf("  %s -> %s\n", qPrintable(o.via), qPrintable(o.cls));
      for (const QString& b : boxes) std::printf("  box: %s\n", qPrintable(QString(b).replace(u'\n', u' ')));
    }
    boxes.clear();
    for (const Opened& o : got) {
      opened.insert(o.cls);
      if (o.cls == QLatin1String("message box") || o.cls == QLatin1String("an empty frame")) {
        for (const std::string& p : o.problems) ADD_FAILURE() << o.via.toStdString() << ": " << p;
        continue;
      }
      const WinRow* row = RowOf(o.cls);
      if (!row) {
        ADD_FAILURE() << o.via.toStdString() << " opened " << o.cls.toStdString()
                      << ", which the census does not list";
        continue;
      }
      EXPECT_EQ(int(o.shape), int(row->shape))
          << o.via.toStdString() << ": " << o.cls.toStdString()
          << (row->shape == Shape::Child ? " belongs in the work area" : " is a modal dialog");
      for (const std::string& p : o.problems) {
        const std::string text = o.via.toStdString() + ": " + o.cls.toStdString() + ": " + p;
        if (p.rfind("asks a password", 0) == 0)
          Finding(QStringLiteral("password ") + o.via.section(u'/', 0, 0).section(u' ', 0, 0), text);
        else
          ADD_FAILURE() << text;
      }
    }
  }

  // Triggers each action while the window the action before opened still
  // stands open (the new one comes in front of it); an action that opens
  // nothing so is tried again alone, as a user does who is told to close
  // the other windows first. An action this kind offers (in the
  // maker's round: offer to the maker's engineer) must be offered once no
  // window stands in its way.
  void ActionRound(const std::vector<QAction*>& acts, bool makerRound) {
    std::vector<QPointer<QMdiSubWindow>> behind;
    for (QAction* a : acts) {
      const QString name = a->objectName();
      // An action offered only while no window is open.
      if (a->isVisible() && !a->isEnabled() && Open(behind)) {
        CloseAll(&behind);
        // The menu's states follow on the main window's next state tick
        // after the windows closed; a busy machine runs it late.
        MenuTicks ticks(*w);
        WaitFor([&] { return a->isEnabled() || ticks.n >= 2; }, CStallWatch::kDefaultLimitMs);
      }
      if (!a->isEnabled() || !a->isVisible()) {
        if (qEnvironmentVariableIsSet("TAVI_CENSUS_LIST"))
          std::printf("  %s %s\n", qPrintable(name), a->isVisible() ? "disabled" : "hidden");
        if (const ActRow* r = ActRowOf(name, At::Menu);
            r && ((makerRound ? r->kinds | r->maker : r->kinds) & GetParam().bit))
          Finding(QStringLiteral("action ") + name, name.toStdString() +
                                                        (a->isVisible() ? " stays disabled" : " stays hidden") +
                                                        "; it is offered with " + r->rule);
        continue;
      }
      triggered.insert(name);
      if (qEnvironmentVariableIsSet("TAVI_CENSUS_LIST")) std::printf("  %s\n", qPrintable(name));
      SCOPED_TRACE(name.toStdString());
      std::vector<QPointer<QMdiSubWindow>> now;
      std::vector<Opened> got = Run([a] { a->trigger(); }, name, &now);
      const bool anything = std::any_of(got.begin(), got.end(), [](const Opened& o) {
        return o.cls != QLatin1String("message box") && o.cls != QLatin1String("an empty frame") && !o.road;
      });
      if (!anything && Open(behind)) {
        CloseAll(&now);
        CloseAll(&behind);
        if (!a->isEnabled() || !a->isVisible()) continue;
        got = Run([a] { a->trigger(); }, name, &now);
      }
      Check(got);
      if (std::any_of(got.begin(), got.end(), [](const Opened& o) { return o.shape == Shape::Child; }))
        childActs.insert(name);
      if (Open(now)) {
        CloseAll(&behind);
        behind = now;
      }
    }
    CloseAll(&behind);
  }

  // Each window again over the axis's position editor, where the kind has
  // one: the user works in the editor and opens the next window from the
  // menu, which comes in front of the editor.
  void OverTheEditor(const std::vector<QAction*>& acts) {
    QAction* pntEdit = w->Act(QStringLiteral("PntEdit"));
    std::vector<QPointer<QMdiSubWindow>> editor;
    if (pntEdit && pntEdit->isEnabled() && pntEdit->isVisible())
      Run([pntEdit] { pntEdit->trigger(); }, "PntEdit", &editor);
    if (Open(editor)) {
      for (QAction* a : acts) {
        const QString name = a->objectName();
        if (!childActs.count(name) || name == QLatin1String("PntEdit") || !a->isEnabled() || !a->isVisible())
          continue;
        SCOPED_TRACE(name.toStdString() + " over the position editor");
        std::vector<QPointer<QMdiSubWindow>> now;
        Check(Run([a] { a->trigger(); }, name + QStringLiteral(" over the position editor"), &now));
        CloseAll(&now);
        if (!Open(editor)) break;
      }
    }
    CloseAll(&editor);
  }

  // The tree's pop-up menu on each axis node and, on a press axis, on the
  // program table's node and a program's node: what is offered there
  // is offered, and each entry opens its window.
  void TreePopups() {
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    std::vector<std::pair<QTreeWidgetItem*, At>> nodes;
    if (QTreeWidgetItem* root = tree->topLevelItem(0)) {
      for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* axis = root->child(i);
        nodes.push_back({axis, At::TreeAxis});
        for (int j = 0; j < axis->childCount(); ++j)
          if (axis->child(j)->childCount() > 0) {
            nodes.push_back({axis->child(j), At::TreePrograms});
            nodes.push_back({axis->child(j)->child(0), At::TreeProgram});
          }
      }
    }
    for (const auto& [node, at] : nodes) {
      auto popup = [&, node = node]() -> QMenu* {
        tree->scrollToItem(node);
        const QPoint p = tree->visualItemRect(node).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, tree->viewport()->mapToGlobal(p));
        QApplication::sendEvent(tree->viewport(), &e);
        for (QWidget* t : QApplication::topLevelWidgets())
          if (auto* m = qobject_cast<QMenu*>(t); m && m->isVisible()) return m;
        return nullptr;
      };
      QStringList names;
      if (QMenu* menu = popup()) {
        for (QAction* a : menu->actions())
          if (a->isVisible() && a->isEnabled() && !a->isSeparator()) names << a->objectName();
        menu->hide();
      }
      for (const ActRow& r : kActions)
        if (r.at == at && (r.kinds & GetParam().bit) && !names.contains(QLatin1String(r.name)))
          Finding(QStringLiteral("tree %1").arg(QLatin1String(r.name)),
                  "the tree's menu on " + node->text(0).toStdString() + " does not offer " + r.name + "; " + r.rule);
      for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        std::vector<QPointer<QMdiSubWindow>> now;
        Check(Run(
            [&] {
              if (QMenu* m = popup()) {
                QAction* a = w->Act(name);
                m->hide();
                if (a) a->trigger();
              }
            },
            QStringLiteral("tree: ") + node->text(0) + QStringLiteral(": ") + name, &now));
        CloseAll(&now);
      }
    }
  }

  // The maker's engineer's gestures: Ctrl and Alt held on the version box's
  // logo (maker mode; under the old protocol the initialisation rights as
  // well), and under the register protocol Ctrl and the right button on the
  // tool bar's free part, which asks for the initialisation code.
  void EnterMakerMode() {
    bool clicked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || ClassOf(d) != QLatin1String("tavi::TAboutBox")) return;
      if (auto* logo = d->findChild<QAbstractButton*>(QStringLiteral("sbMorvek"))) {
        QTest::mouseClick(logo, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
        clicked = true;
      }
      d->reject();
    });
    watch.start(20);
    w->Act(QStringLiteral("HelpAbout1"))->trigger();
    watch.stop();
    ASSERT_TRUE(clicked) << "no logo in the version box";
    if (!GetParam().ascii) {
      auto* bar = w->findChild<QToolBar*>(QStringLiteral("ToolBar2"));
      ASSERT_NE(bar, nullptr);
      QPoint at(-1, bar->height() / 2);
      for (int x = bar->width() - 2; x > 0 && at.x() < 0; --x)
        if (!bar->childAt(x, at.y())) at.setX(x);
      ASSERT_GE(at.x(), 0) << "the tool bar has no free part";
      std::vector<QPointer<QMdiSubWindow>> none;
      Check(Run([bar, at] { QTest::mouseClick(bar, Qt::RightButton, Qt::ControlModifier, at); },
                QStringLiteral("ToolBar2"), &none));
      CloseAll(&none);
    }
    EXPECT_TRUE(WaitFor([&] { return w->Act(QStringLiteral("InitCtl"))->isVisible(); }, kOffered))
        << "the gestures did not offer the initialisation";
  }

  // A finding: a failure, unless the table of what awaits its fix names it
  // for this kind.
  void Finding(const QString& key, const std::string& text) {
    for (const Awaited& r : kAwaitingFix)
      if ((r.kinds & GetParam().bit) && key == QLatin1String(r.key)) {
        awaited.insert(key);
        std::printf("awaiting its fix (%s): %s\n", r.behaviour, text.c_str());
        return;
      }
    ADD_FAILURE() << text;
  }
  // A line of that table that no longer finds what it names goes.
  void CheckAwaited() {
    for (const Awaited& r : kAwaitingFix)
      if ((r.kinds & GetParam().bit) && !awaited.count(QLatin1String(r.key)))
        ADD_FAILURE() << r.key << " (" << r.behaviour << ") is no longer found in this kind: take its line out of kAwaitingFix";
  }

  // Notes which buttons of a window were seen enabled.
  void NoteButtons(QWidget* form) {
    const QString cls = ClassOf(form);
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
      if (b->objectName().isEmpty() || b->objectName().startsWith(QLatin1String("qt_")) || !b->isVisibleTo(form))
        continue;
      bool& seen = buttons[cls + u' ' + b->objectName()];
      seen = seen || b->isEnabled();
    }
  }
  // Whether the buttons enabled in a dialog by the table are enabled now.
  bool ExpectedButtonsEnabled(const QDialog* d) const {
    const QString cls = ClassOf(d);
    for (const BtnRow& r : kButtons) {
      if (!(r.kinds & GetParam().bit) || cls != QLatin1String(r.cls)) continue;
      auto* b = d->findChild<QAbstractButton*>(QString::fromLatin1(r.button));
      if (b && !b->isEnabled()) return false;
    }
    return true;
  }
  // The action, offered, opens the window through the dialogs on its way,
  // and the window is checked as in the census.
  void OpensFrom(const char* action, const char* cls) {
    QAction* act = w->Act(QString::fromLatin1(action));
    ASSERT_NE(act, nullptr);
    ASSERT_TRUE(WaitFor([act] { return act->isVisible() && act->isEnabled(); }, kOffered)) << action << " not offered";
    std::vector<QPointer<QMdiSubWindow>> now;
    Check(Run([act] { act->trigger(); }, QString::fromLatin1(action), &now));
    CloseAll(&now);
    EXPECT_TRUE(opened.count(QString::fromLatin1(cls))) << cls << " did not open";
  }
  static bool Open(const std::vector<QPointer<QMdiSubWindow>>& subs) {
    return std::any_of(subs.begin(), subs.end(), [](const auto& p) { return !p.isNull(); });
  }

  // With TAVI_SHOTS_DIR set, the main window as it shows a child just
  // opened, or a dialog as it comes (docs/screenshots/census.sh):
  // census-<kind>-<class>.png, the first of each.
  void Shot(QString cls, QWidget* dialog = nullptr) const {
    const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
    if (dir.isEmpty()) return;
    cls.remove(QStringLiteral("tavi::"));
    const QString name = QDir(dir).filePath(QStringLiteral("census-%1-%2.png").arg(QLatin1String(GetParam().name), cls));
    if (QFile::exists(name)) return;
    (dialog ? dialog : static_cast<QWidget*>(w.get()))->grab().save(name);
  }

  SimProgram sim;
  TempHome home;
  ManuChoiceAnswerer manu;
  std::unique_ptr<TMainForm> w;
  std::vector<QString> boxes;       // every message box's text
  std::set<QString> opened;         // every window seen
  std::set<QString> triggered;      // every action triggered
  std::set<QString> childActs;      // the actions that opened a child
  std::map<QString, bool> buttons;  // "class button": seen enabled
  std::set<QString> awaited;        // the findings that await their fix
};

// Every window of the table can be reached in some kind the census runs, or
// in a road of its own.
TEST(CensusTable, EveryWindowHasAKindThatOpensIt) {
  for (const WinRow& r : kWindows) EXPECT_NE(r.kinds & (kAll | kRoadOnly), 0u) << r.cls;
}

TEST_P(Census, EveryActionOpensAListedWindowFitForUse) {
  // The main window's own actions first: each does something.
  for (QAction* a : w->findChildren<QAction*>()) {
    if (a->objectName().isEmpty() || a->objectName().startsWith(QLatin1String("qt_"))) continue;
    if (a->isEnabled() && a->isVisible()) {
      EXPECT_TRUE(ActionDoesSomething(a)) << a->objectName().toStdString();
    }
  }
  // Accelerators are unique within each menu.
  for (QMenu* m : w->findChildren<QMenu*>()) {
    std::map<QChar, QString> keys;
    for (QAction* a : m->actions()) {
      const qsizetype amp = a->text().indexOf(u'&');
      if (amp < 0 || amp + 1 >= a->text().size() || !a->isVisible()) continue;
      const QChar key = a->text().at(amp + 1).toUpper();
      EXPECT_FALSE(keys.count(key)) << m->title().toStdString() << ": " << a->text().toStdString() << " and "
                                    << keys[key].toStdString();
      keys[key] = a->text();
    }
  }
  // Every action the table names is the main window's.
  for (const ActRow& r : kActions) {
    if (r.at == At::Menu) {
      EXPECT_NE(w->Act(QString::fromLatin1(r.name)), nullptr) << r.name;
    }
  }

  std::vector<QAction*> acts;
  for (QAction* a : w->findChildren<QAction*>())
    if (!a->objectName().isEmpty() && !kNotTriggered.count(a->objectName()) && !a->menu()) acts.push_back(a);

  // As the new user: every action, then each again over the position
  // editor, then the tree's pop-up menu.
  ActionRound(acts, false);
  OverTheEditor(acts);
  TreePopups();

  // The maker's engineer, in the kinds whose maker functions the census
  // reaches: maker mode from the version box's logo, the initialisation
  // rights from the tool bar's access code (the old protocol's logo gives
  // both); then every action the new user was not offered, and the
  // parameter editor, which now asks for the parameter kind first.
  if (GetParam().maker) {
    SCOPED_TRACE("maker mode");
    EnterMakerMode();
    std::vector<QAction*> more;
    for (QAction* a : acts)
      if (!triggered.count(a->objectName()) || a->objectName() == QLatin1String("ParaEdit")) more.push_back(a);
    ActionRound(more, true);
  }

  // Every window the table gives this kind opened.
  for (const WinRow& r : kWindows) {
    if (r.kinds & GetParam().bit && !opened.count(QLatin1String(r.cls)))
      Finding(QStringLiteral("window %1").arg(QLatin1String(r.cls)), std::string(r.cls) + " never opened in this kind");
  }
  // Every button the table names was seen enabled.
  for (const BtnRow& r : kButtons) {
    if (!(r.kinds & GetParam().bit)) continue;
    const QString key = QStringLiteral("%1 %2").arg(QLatin1String(r.cls), QLatin1String(r.button));
    const auto it = buttons.find(key);
    if (it == buttons.end())
      Finding(QStringLiteral("button ") + key, key.toStdString() + " never seen (" + r.rule + ")");
    else if (!it->second)
      Finding(QStringLiteral("button ") + key,
              key.toStdString() + " stays disabled; it is enabled with " + r.rule);
  }
  CheckAwaited();
  if (qEnvironmentVariableIsSet("TAVI_CENSUS_LIST")) {
    std::string all;
    for (const QString& c : opened) all += c.toStdString() + " ";
    std::printf("opened: %s\n", all.c_str());
    for (const auto& [key, enabled] : buttons)
      if (!enabled) std::printf("never enabled: %s\n", qPrintable(key));
  }
}

// Closing an editor with a change asks the question its kind asks (in the
// kinds whose position editors differ), in a real box whose buttons are
// clicked: Cancel keeps the window; Yes saves
// (a new table offers the file dialog, which cancelled keeps the window;
// a connected axis's table is written and the window then closes); No
// closes without saving.
class EditorClose : public Census {};

TEST_P(EditorClose, AChangedEditorAsksBeforeClosing) {
  SetMsgBoxHook({});  // the boxes as the user meets them
  QMessageBox::StandardButton answer = QMessageBox::Cancel;
  std::vector<QString> asked;
  int fileDialogs = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* m = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(m)) {
      asked.push_back(box->text());
      // A box that follows the answer (the write's own confirmation) is
      // taken as offered; any other goes away as its close button does.
      QAbstractButton* b = box->button(answer);
      if (!b && answer == QMessageBox::Yes) b = box->button(QMessageBox::Ok);
      if (b)
        b->click();
      else
        box->reject();
    } else if (auto* fmt = qobject_cast<TSlctPosFrmtForm*>(m)) {
      fmt->Button1->click();
    } else if (auto* d = qobject_cast<QDialog*>(m)) {
      if (qobject_cast<QFileDialog*>(d)) ++fileDialogs;
      d->reject();
    }
  });
  watch.start(20);
  auto editor = [&] {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
      if (auto* f = qobject_cast<TEditPntForm*>(s->widget())) return f;
    return static_cast<TEditPntForm*>(nullptr);
  };
  auto change = [&](TEditPntForm* f) {
    f->Grid()->SelectCell(kColPos, 0);
    QTest::keyClicks(f->Grid(), QStringLiteral("12.3"));
    QTest::keyClick(f->Grid(), Qt::Key_Return);
    return f->IsChgData();
  };
  // Closes the editor's frame with the answer; whether it went.
  auto closeWith = [&](TEditPntForm* f, QMessageBox::StandardButton a) {
    answer = a;
    asked.clear();
    QPointer<QWidget> frame = f->parentWidget();
    frame->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !frame || frame->isHidden();
  };

  // A new table.
  w->Act(QStringLiteral("FileNew1"))->trigger();
  TEditPntForm* f = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (f = editor()) != nullptr; }, 5000));
  ASSERT_TRUE(change(f));
  EXPECT_FALSE(closeWith(f, QMessageBox::Cancel));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].contains(MsgText(412)) && asked[0].contains(MsgText(415))) << asked[0].toStdString();
  EXPECT_FALSE(closeWith(f, QMessageBox::Yes));
  EXPECT_TRUE(WaitFor([&] { return fileDialogs == 1; }, 3000)) << "Yes offers the file dialog";
  EXPECT_TRUE(f->isVisible()) << "the cancelled save closed the window";
  EXPECT_TRUE(closeWith(f, QMessageBox::No));
  EXPECT_EQ(asked.size(), 1u);

  // The table of the connected axis, where the kind has one.
  if (!w->Act(QStringLiteral("PntEdit"))->isEnabled() || !w->Act(QStringLiteral("PntEdit"))->isVisible()) return;
  w->Act(QStringLiteral("PntEdit"))->trigger();
  if (!WaitFor([&] { return (f = editor()) != nullptr; }, 3000)) return;  // another kind of window
  ASSERT_TRUE(WaitFor([&] { return f->StepXfer() == 0 && f->Grid()->isEnabled(); }, 15000));
  ASSERT_TRUE(change(f));
  EXPECT_FALSE(closeWith(f, QMessageBox::Cancel));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].contains(MsgText(412)) && asked[0].contains(MsgText(414))) << asked[0].toStdString();
  QPointer<TEditPntForm> online = f;
  EXPECT_FALSE(closeWith(f, QMessageBox::Yes));
  EXPECT_TRUE(WaitFor([&] { return !online; }, 15000)) << "the window stays after its write";
  watch.stop();
}

const auto kKindName = [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); };

// ---- The old protocol's initialisation, as its user runs it ---------------------------------
//
// The maker's engineer switches maker mode on, which offers the initialise
// command; the user picks the axis, waits for the values, types them,
// initialises and closes the dialog. The run shows its completion box and
// nothing else, the main window's alarm check included.
class AsciiInitRoad : public Census {};

TEST_P(AsciiInitRoad, ShowsOnlyItsCompletion) {
  ASSERT_NO_FATAL_FAILURE(EnterMakerMode());
  QAction* act = w->Act(QStringLiteral("InitCtl"));
  ASSERT_TRUE(WaitFor([act] { return act->isEnabled() && act->isVisible(); }, kOffered));
  home.boxes.boxes.clear();
  home.boxes.answer = kIdOk;
  enum { Choose, Reading, Typed, Running, Done } step = Choose;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TInitForm*>(QApplication::activeModalWidget());
    if (!d) return;
    auto* cb = d->findChild<QComboBox*>(QStringLiteral("cbNoAxis"));
    auto* grid = d->findChild<QTableWidget*>(QStringLiteral("Grid"));
    auto* init = d->findChild<QPushButton*>(QStringLiteral("bbInit"));
    switch (step) {
      case Choose:
        cb->setCurrentIndex(cb->findText(QStringLiteral("0")));
        step = Reading;
        return;
      case Reading: {
        if (d->Busy() || !grid->isEnabled()) return;
        const char* values[] = {"100", "10.0", "3000", "23", "0.30", "50", "00000001", "3E8"};
        for (int r = 0; r < grid->rowCount() && r < 8; ++r)
          if (QTableWidgetItem* it = grid->item(r, 2)) it->setText(QString::fromLatin1(values[r]));
        step = Typed;
        return;
      }
      case Typed:
        step = Running;
        QTimer::singleShot(0, init, [init] { init->click(); });
        return;
      case Running:
        if (d->Busy() || !init->isEnabled()) return;
        step = Done;
        QTimer::singleShot(0, d, [d] { d->findChild<QPushButton*>(QStringLiteral("bbClose"))->click(); });
        return;
      case Done:
        return;
    }
  });
  watch.start(50);
  act->trigger();
  EXPECT_TRUE(WaitFor([&] { return step == Done && !QApplication::activeModalWidget(); }, 60000)) << int(step);
  watch.stop();
  WaitFor([] { return false; }, 1500);  // the main window's alarm check runs on
  std::vector<std::string> shown;
  for (const MsgBoxRequest& b : home.boxes.boxes) shown.push_back(b.text.toStdString());
  EXPECT_EQ(shown, std::vector<std::string>{MsgText(360).toStdString()});
}

// ---- The simulator's kinds reach the windows that need them ---------------------------------
//
// Through the user's road: the main window's action and its axis choice,
// the second-family screen's picture.
class IoCustomRoad : public Census {};
class CycleChartRoad : public Census {};

// A CT44 controller with a shipping-parameter area offers the I/O
// customisation; it opens with the controller's assignment read: 8
// positions, CSTR on input port 3, *STP on input port 4.
TEST_P(IoCustomRoad, OpensFromItsActionWithTheControllersAssignment) {
  QAction* act = w->Act(QStringLiteral("ParaIoCstm"));
  ASSERT_TRUE(act && act->isEnabled() && act->isVisible());
  bool chose = false, read = false;
  QString points, port3, port4;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    if (ClassOf(d) == QLatin1String("tavi::TSelectForm") && !chose) {
      chose = true;
      QTimer::singleShot(0, d, [d] { GoOn(d); });
      return;
    }
    if (!qobject_cast<TPioCustomForm*>(d) || read) return;
    for (QRadioButton* r : d->findChildren<QRadioButton*>())
      if (r->isChecked()) points = r->text();
    if (points.isEmpty()) return;  // still reading
    QGroupBox* in = nullptr;
    for (QGroupBox* g : d->findChildren<QGroupBox*>())
      if (g->title() == MsgText(223)) in = g;
    if (!in) return;
    std::vector<QComboBox*> boxes;
    for (QComboBox* c : in->findChildren<QComboBox*>()) boxes.push_back(c);
    std::sort(boxes.begin(), boxes.end(), [](QComboBox* a, QComboBox* b) { return a->y() < b->y(); });
    if (boxes.size() < 5) return;
    port3 = boxes[3]->currentText();
    port4 = boxes[4]->currentText();
    read = true;
    Shot(QStringLiteral("TPioCustomForm-read"), d);
    d->reject();
  });
  watch.start(20);
  act->trigger();
  EXPECT_TRUE(WaitFor([&] { return read && !QApplication::activeModalWidget(); }, 15000));
  watch.stop();
  EXPECT_TRUE(chose) << "three axes offer it: the axis choice comes first";
  EXPECT_EQ(points, MsgText(1563));
  EXPECT_TRUE(port3.contains(QLatin1String("CSTR"))) << port3.toStdString();
  EXPECT_TRUE(port4.contains(QLatin1String("*STP"))) << port4.toStdString();
  EXPECT_FALSE(home.boxes.Shown(MsgText(1211))) << "no axis offered";
}

// A second-family controller with an actuator setting: its screen offers
// the cycle times, and a click on the outward velocity picture opens the
// velocity-time chart as a window of the work area, in front; it goes
// with the screen, frame and all.
TEST_P(CycleChartRoad, OpensFromTheSecondFamilysPictureInFront) {
  std::vector<QPointer<QMdiSubWindow>> opened;
  QAction* act = w->Act(QStringLiteral("PntEdit"));
  ASSERT_TRUE(act && act->isEnabled());
  // The axis choice: the first axis.
  QTimer choose;
  QObject::connect(&choose, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || ClassOf(d) != QLatin1String("tavi::TSelectForm")) return;
    auto* list = d->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    auto* one = d->findChild<QAbstractButton*>(QStringLiteral("bSelectOne"));
    auto* ok = d->findChild<QAbstractButton*>(QStringLiteral("bOK"));
    if (!list || !one || !ok || list->count() == 0) return;
    choose.stop();
    list->setCurrentRow(0);
    one->click();
    ok->click();
  });
  choose.start(20);
  act->trigger();
  choose.stop();
  TEditPntQVForm* screen = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (screen = w->findChild<TEditPntQVForm*>()) != nullptr; }, 5000));
  auto* pic = screen->findChild<QToolButton*>(QStringLiteral("imgVTOutward"));
  ASSERT_NE(pic, nullptr);
  ASSERT_TRUE(WaitFor([&] { return pic->isVisibleTo(screen) && pic->isEnabled(); }, 10000))
      << "the outward velocity picture stays greyed";
  QTest::mouseClick(pic, Qt::LeftButton);
  QMdiSubWindow* sub = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        sub = w->MdiArea()->activeSubWindow();
        return sub && qobject_cast<TCalcCycleTimeWaveForm*>(sub->widget());
      },
      3000))
      << "no velocity-time chart in front";
  EXPECT_TRUE(sub->windowTitle().contains(MsgText(1668))) << sub->windowTitle().toStdString();
  EXPECT_TRUE(QRect(QPoint(0, 0), w->MdiArea()->viewport()->size()).contains(sub->geometry()));
  // Closing the screen takes the chart's frame with it.
  QPointer<QMdiSubWindow> chart = sub;
  QPointer<QWidget> frame = screen->parentWidget();
  frame->close();
  EXPECT_TRUE(WaitFor([&] { return !chart && !frame; }, 3000)) << "a frame stays open";
}

// ---- Windows a census kind does not reach ------------------------------------------------------
//
// The shipping-area save, which the settings line the README names offers
// (no dialog sets it): from its action, through the axis choice, its dialog
// opens fit for use.
class ShipAreaRoad : public Census {
 protected:
  QString ExtraSettings() const override { return QStringLiteral("EnbSaveShipArea:1\r\n"); }
};

TEST_P(ShipAreaRoad, OpensFromItsAction) { OpensFrom("ParaSaveShipArea", "tavi::TSaveShipParaAreaForm"); }

// The axis number is set with one controller on the line; with more, the
// action asks the user to disconnect the others (every README kind has
// more): the simulator's default controller alone.
class AxisNumberRoad : public Census {};
const Kind kOneAxisKind{"OneAxis", kRoadOnly, {"--axes", "1"}, false, 1};

TEST_P(AxisNumberRoad, OpensWithOneAxisOnTheLine) { OpensFrom("SetNumber", "tavi::TSetNoAxisForm"); }

INSTANTIATE_TEST_SUITE_P(SimKinds, ShipAreaRoad, ::testing::Values(kAxesKind), kKindName);
INSTANTIATE_TEST_SUITE_P(SimKinds, AxisNumberRoad, ::testing::Values(kOneAxisKind), kKindName);
INSTANTIATE_TEST_SUITE_P(SimKinds, EditorClose,
                         ::testing::Values(kTwoKind, kAsciiKind, kSmallKind, kQvKind, kPressKind), kKindName);
INSTANTIATE_TEST_SUITE_P(SimKinds, IoCustomRoad, ::testing::Values(kAxesKind), kKindName);
INSTANTIATE_TEST_SUITE_P(SimKinds, CycleChartRoad, ::testing::Values(kQvCycleKind), kKindName);
INSTANTIATE_TEST_SUITE_P(SimKinds, AsciiInitRoad, ::testing::Values(kAsciiKind), kKindName);

// One suite per kind, each its own process under CTest: the kinds run side
// by side.
INSTANTIATE_TEST_SUITE_P(TwoAxes, Census, ::testing::Values(kTwoKind), kKindName);
INSTANTIATE_TEST_SUITE_P(SixteenAxes, Census, ::testing::Values(kSixteenKind), kKindName);
INSTANTIATE_TEST_SUITE_P(Ascii, Census, ::testing::Values(kAsciiKind), kKindName);
INSTANTIATE_TEST_SUITE_P(AsciiOldModel, Census, ::testing::Values(kAsciiOldKind), kKindName);
INSTANTIATE_TEST_SUITE_P(Small, Census, ::testing::Values(kSmallKind), kKindName);
INSTANTIATE_TEST_SUITE_P(SecondFamily, Census, ::testing::Values(kQvKind), kKindName);
INSTANTIATE_TEST_SUITE_P(SecondFamilyCycleTimes, Census, ::testing::Values(kQvCycleKind), kKindName);
INSTANTIATE_TEST_SUITE_P(ThreeAxes, Census, ::testing::Values(kAxesKind), kKindName);
INSTANTIATE_TEST_SUITE_P(Press, Census, ::testing::Values(kPressKind), kKindName);
INSTANTIATE_TEST_SUITE_P(PressPair, Census, ::testing::Values(kPressPairKind), kKindName);
INSTANTIATE_TEST_SUITE_P(Gateway, Census, ::testing::Values(kGwKind), kKindName);
INSTANTIATE_TEST_SUITE_P(FieldBus, Census, ::testing::Values(kFbKind), kKindName);
INSTANTIATE_TEST_SUITE_P(Plant, Census, ::testing::Values(kPlantKind), kKindName);

}  // namespace
}  // namespace tavi::test
