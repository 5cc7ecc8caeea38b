// A census of the windows: the main window started as the program starts
// it (its own program folder, the settings in the user's folder) against
// the simulator program on a pseudo-terminal, once per controller kind, on
// a 1280 x 800 screen (census_main.cpp) at the program's default font.
// Every action of the main window is triggered as the menu does; each
// window or dialog it opens must stand in the table below, and is checked:
// a child of the work area where it should be one and wholly inside the
// area the maximised main window leaves it, every command within sight
// (or inside a part of the window that scrolls), at least the size its
// form asks (less only where it fills the area), a dialog no larger than
// the screen, no placeholder or empty caption, no button or action that
// does nothing, no command hidden behind a tool bar's overflow. A changed
// position table asks before it closes, and each answer does what it says.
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
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <typeinfo>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "position/PntCols.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/PntDialogs.h"
#include "app/SrvBufHooks.h"
#include "tests/app/AppTestUtil.h"
#include "tests/scan/ScanLine.h"

namespace tavi::test {
namespace {

// ---- The table of windows ------------------------------------------------------------------
//
// One line per window or dialog an action of the main window can open: its
// class, and whether it is a child of the work area (else a modal dialog).
// A new window joins with one line.
enum class Shape { Child, Modal };
struct WinRow {
  const char* cls;
  Shape shape;
};
const WinRow kWindows[] = {
    {"tavi::TEditPntForm", Shape::Child},          // positions: edit
    {"tavi::TEditPntDovaForm", Shape::Child},      // small controllers' positions
    {"tavi::TEditPntQVForm", Shape::Child},        // second family's screen
    {"tavi::TEditParaModbusForm", Shape::Child},   // parameters, register controllers
    {"tavi::TEditParaForm", Shape::Child},         // parameters, old protocol
    {"tavi::TMonitAxisForm", Shape::Child},        // status monitor
    {"tavi::TErrorForm", Shape::Child},            // alarm list
    {"tavi::TMonitVelCurForm", Shape::Child},      // velocity and current
    {"tavi::TMonitADForm", Shape::Child},          // analog data
    {"tavi::TMonitDatGwForm", Shape::Child},       // gateway data
    {"tavi::TMonitFBForm", Shape::Child},          // field-bus data
    {"tavi::TMonitSrvBufForm", Shape::Child},      // servo monitor
    {"tavi::TMainteInfoForm", Shape::Child},       // maintenance information
    {"tavi::TSrvPrssCtrlForm", Shape::Child},      // press run and monitor
    {"tavi::TPrgrmTblSrvPrssForm", Shape::Child},  // press program table
    {"tavi::TProgramSrvPrssForm", Shape::Child},   // one press program
    {"tavi::TDspPrgLinkForm", Shape::Child},       // press program link chains
    {"tavi::TVozAzuTuningForm", Shape::Child},     // off-board tuning
    {"tavi::TInfoRegForm", Shape::Modal},          // register information
    {"tavi::TDirectForm", Shape::Modal},           // direct register monitor (old protocol)
    {"tavi::TInitForm", Shape::Modal},             // initialisation, old protocol
    {"tavi::TInitParaForm", Shape::Modal},         // parameter reset
    {"tavi::TInitPrgrmForm", Shape::Modal},        // press program clearing
    {"tavi::TSaveShipParaAreaForm", Shape::Modal}, // shipping area
    {"tavi::TSetApplForm", Shape::Modal},          // application settings
    {"tavi::TSetRtcForm", Shape::Modal},           // controller clock
    {"tavi::TSetNoAxisForm", Shape::Modal},        // axis numbers
    {"tavi::TInitPosForm", Shape::Modal},          // clearing all positions
    {"tavi::TSoftRstForm", Shape::Modal},          // software reset
    {"tavi::TClbLoadCellForm", Shape::Modal},      // load-cell calibration
    {"tavi::TInvalidLCForm", Shape::Modal},        // load-cell invalidation
    {"tavi::TEditInfoProductForm", Shape::Modal},  // manufacturing information
    {"tavi::TPioCustomForm", Shape::Modal},        // I/O customisation
    {"tavi::TSetIOForm", Shape::Modal},            // small controllers' I/O settings
    {"tavi::TDovaIoDspForm", Shape::Modal},        // their display
    {"tavi::TSelectParaForm", Shape::Modal},       // parameter kind
    {"tavi::TSlctPosFrmtForm", Shape::Modal},      // format of a new position table
    {"tavi::TPasswordForm", Shape::Modal},         // password entry
    {"tavi::TAccessCodeForm", Shape::Modal},       // access code entry
    {"tavi::TSetPrintForm", Shape::Modal},         // print settings
    {"tavi::TBackupForm", Shape::Modal},           // backup and restore of one axis
    {"tavi::TDispResultForm", Shape::Modal},       // all-axes backup table
    {"tavi::TSelectForm", Shape::Modal},           // axis choice
    {"tavi::TSlctNoPrgrmForm", Shape::Modal},      // press program number
    {"tavi::TLowSpeedWarnForm", Shape::Modal},     // warning before a recording
    {"tavi::TWaitForm", Shape::Modal},             // waiting for the controller
    {"tavi::TAboutBox", Shape::Modal},             // version information
    {"tavi::TFranaSlctForm", Shape::Modal},        // frequency tool's data source
    {"QFileDialog", Shape::Modal},                 // open and save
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
};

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

// Messages the message table has no text for yet; every other placeholder
// fails the census.
const QStringList kMissingTexts = {QStringLiteral("[#82]"), QStringLiteral("[#1286]"), QStringLiteral("[#1287]")};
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

bool Placeholder(QString text) {
  for (const QString& m : kMissingTexts) text.remove(m);
  return text.contains(QLatin1String("[#"));
}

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
  for (QAction* a : form->findChildren<QAction*>()) {
    // Actions without a text are Qt's own (edit fields, widgets in tool bars).
    if (!a->isVisible() || !a->isEnabled() || a->text().isEmpty() || a->objectName().startsWith(QLatin1String("qt_")))
      continue;
    if (Placeholder(a->text())) say(QStringLiteral("action text ") + a->text());
    if (!ActionDoesSomething(a)) say(QStringLiteral("action '%1' (%2) connected to nothing").arg(a->objectName(), a->text()));
  }
  return out;
}

// ---- The simulator program -----------------------------------------------------------------

struct SimProgram {
  QProcess proc;
  QString link;
  bool Start(const QStringList& args) {
    link = QStringLiteral("/tmp/tavi-census-%1").arg(::getpid());
    QFile::remove(link);
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(QStringLiteral(TAVI_SIM_EXE), QStringList{QStringLiteral("--link"), link} + args);
    if (!proc.waitForStarted(5000)) return false;
    return WaitFor([&] { return QFile::exists(link); }, 5000);
  }
  ~SimProgram() {
    if (proc.state() != QProcess::NotRunning) {
      proc.terminate();
      if (!proc.waitForFinished(3000)) proc.kill();
      proc.waitForFinished(1000);
    }
    QFile::remove(link);
  }
};

struct Kind {
  const char* name;
  std::vector<const char*> simArgs;
  bool ascii;
};

const Kind kKinds[] = {
    {"FieldBus", {"--axes", "1", "--fieldbus"}, false},
    {"Gateway", {"--axes", "1", "--gateway", "--type", "AC35"}, false},
    {"Ascii", {"--axes", "1", "--protocol", "ascii"}, true},
    {"Press", {"--axes", "1", "--press"}, false},
};

// What one trigger of an action brought up.
struct Opened {
  QString cls;
  Shape shape;
  std::vector<std::string> problems;
};

class Census : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    const Kind& k = GetParam();
    QStringList args;
    for (const char* a : k.simArgs) args << QString::fromLatin1(a);
    ASSERT_TRUE(sim.Start(args)) << "the simulator did not start";
    ResetForScan();
    CommUnit().SetCnctChk(0);
    CommUnit().SetLine(nullptr);  // the real serial line
    home.WriteSettings(SettingsText({{"Baud:", "115200"},
                                     {"Axis:", "1"},
                                     {"Prt :", k.ascii ? "00000000" : "00000001"},
                                     {"Flg0:", "80000401"}}) +
                       QStringLiteral("PortDev:%1\r\nEnbSaveShipArea:1\r\n").arg(sim.link));
    home.boxes.answer = kIdNo;  // no question goes on by itself
    // As the program's entry does.
    InstallLink();
    InstallScanHooks();
    InstallSrvBufHooks();
    w = std::make_unique<TMainForm>(MainFormOptions{});
    InstallSrvBufWindows(*w);
    w->show();
    ASSERT_TRUE(WaitFor([&] { return AxisNodes() >= 1 && (k.ascii || manu.answered >= 1); }, 30000))
        << "no axis connected";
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
  void TearDown() override {
    if (w) {
      for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) delete s;
      w->close();
    }
    w.reset();
  }
  int AxisNodes() {
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItem(0);
    return root ? root->childCount() : 0;
  }
  // A window fits a 1280 x 800 screen.
  static QSize Screen() { return QSize(1280, 800); }

  // Triggers the action; records and closes every modal dialog it runs and
  // every child window or top-level window it leaves open.
  std::vector<Opened> Trigger(QAction* act) {
    std::vector<Opened> got;
    const auto childrenBefore = w->MdiArea()->subWindowList();
    std::set<QWidget*> topBefore;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible()) topBefore.insert(t);
    QTimer watch;
    std::map<QDialog*, int> seen;  // dialog, ticks since it came
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      if (!seen.count(d))
        got.push_back({ClassOf(d), Shape::Modal, Problems(d, d, Screen())});
      // Cancelled as a user would; a dialog that refuses while it works
      // is ended after a while.
      if (++seen[d] < 150)
        d->reject();
      else
        d->done(QDialog::Rejected);
    });
    watch.start(20);
    act->trigger();
    WaitFor([] { return false; }, 300);  // deferred openings (timers, posted steps)
    watch.stop();
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) {
      if (childrenBefore.contains(s) || !s->widget()) continue;
      got.push_back({ClassOf(s->widget()), Shape::Child,
                     Problems(s->widget(), s, Screen(), w->MdiArea()->viewport())});
      Shot(ClassOf(s->widget()));
      s->setAttribute(Qt::WA_DeleteOnClose);
      s->close();
      if (!s->isHidden()) delete s;  // a question refused the close: go anyway
    }
    for (QWidget* t : QApplication::topLevelWidgets()) {
      if (!t->isVisible() || topBefore.count(t) || t == w.get() || qobject_cast<QMenu*>(t)) continue;
      got.push_back({ClassOf(t), Shape::Modal,
                     {std::string("a window of its own outside the work area")}});
      t->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return got;
  }

  // With TAVI_SHOTS_DIR set, the main window as it shows a child just
  // opened (docs/screenshots/census.sh): census-<kind>-<class>.png.
  void Shot(QString cls) const {
    const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
    if (dir.isEmpty()) return;
    cls.remove(QStringLiteral("tavi::"));
    const QString name = QStringLiteral("census-%1-%2.png").arg(QLatin1String(GetParam().name), cls);
    w->grab().save(QDir(dir).filePath(name));
  }

  SimProgram sim;
  TempHome home;
  ManuChoiceAnswerer manu;
  std::unique_ptr<TMainForm> w;
};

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

  int opened = 0;
  std::vector<QAction*> acts;
  for (QAction* a : w->findChildren<QAction*>())
    if (!a->objectName().isEmpty() && !kNotTriggered.count(a->objectName()) && !a->menu()) acts.push_back(a);
  for (QAction* a : acts) {
    // Windows left by an earlier action (none should be) do not count.
    if (!a->isEnabled() || !a->isVisible()) continue;
    SCOPED_TRACE(a->objectName().toStdString());
    for (const Opened& o : Trigger(a)) {
      ++opened;
      const WinRow* row = RowOf(o.cls);
      if (!row) {
        ADD_FAILURE() << a->objectName().toStdString() << " opened " << o.cls.toStdString()
                      << ", which the census does not list";
        continue;
      }
      EXPECT_EQ(int(o.shape), int(row->shape)) << o.cls.toStdString() << (row->shape == Shape::Child
                                                                             ? " belongs in the work area"
                                                                             : " is a modal dialog");
      for (const std::string& p : o.problems) ADD_FAILURE() << o.cls.toStdString() << ": " << p;
    }
  }
  EXPECT_GT(opened, 5) << "the actions opened next to nothing: is the axis connected?";
}

// Closing an editor with a change asks the question its kind asks, in a
// real box whose buttons are clicked: Cancel keeps the window; Yes saves
// (a new table offers the file dialog, which cancelled keeps the window;
// a connected axis's table is written and the window then closes); No
// closes without saving.
TEST_P(Census, AChangedEditorAsksBeforeClosing) {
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

INSTANTIATE_TEST_SUITE_P(Kinds, Census, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavi::test
