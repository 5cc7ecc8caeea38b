/*
 * Drives the real main window, its menus, tool bar, log, child windows and About box, in a
 * temporary home folder. A typical test writes a settings file, builds the window with NewMain,
 * works it through actions and widgets found by object name, and reads the settings back. The
 * constructor reads the settings and the end of the window writes them, so the file has to be
 * prepared before NewMain and checked after w.reset(). A modal dialog holds up the call that opens
 * it, so its handler is armed beforehand. The application settings and the axis tables are
 * process-wide and outlive a window, which is why tests set the values they depend on and several
 * clear them at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AboutBox.h"
#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/MainForm.h"
#include "app/QuietScrollStyle.h"
#include "frequency/tool/FranaForms.h"
#include "app/SetApplForm.h"
#include "app/TextSafe.h"
#include "app/WindowOpeners.h"
#include "common/MdiChild.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "frequency/core/CfgFrana.h"
#include "frequency/core/FranaFns.h"
#include "tests/app/AppTestUtil.h"
#include "tests/support/HostileFiles.h"

namespace tavi {
namespace {

using test::FakeLink;
using test::OnNextModal;
using test::SettingsText;
using test::TempHome;
using test::WaitFor;

const QString kStubs = QStringLiteral(TAVI_STUB_DIR);

// Builds the window without showing it; the constructor alone already reads the settings and looks
// for the libraries. An empty programFolder means the one of the temporary home. The home must
// outlive the window, which may write its settings there while it is destroyed, so callers declare
// the home first.
std::unique_ptr<TMainForm> NewMain(const TempHome& home, const QString& programFolder = {}) {
  MainFormOptions opt;
  opt.programFolder = programFolder.isEmpty() ? home.programFolder : programFolder;
  return std::make_unique<TMainForm>(opt);
}

// Finds a dialog's button by object name at whatever depth it sits; the result is null when the
// dialog has no push button of that name.
QPushButton* Button(QDialog* d, const char* name) { return d->findChild<QPushButton*>(QString::fromLatin1(name)); }

// ---- First start -------------------------------------------------------------

TEST(MainFormStart, CancelOnFirstStartEndsWithoutSettingsFile) {
  // No settings are written here, so the window finds no file and has to ask for the connection
  // values when it is shown.
  TempHome home;
  auto w = NewMain(home);
  EXPECT_TRUE(w->IsErrEnvFile());
  bool commOnly = false;
  bool otherRowsHidden = false;
  // Armed before show(), because the dialog runs inside the window's start. What it shows is
  // copied into locals, as the dialog is gone by the time the test goes on.
  OnNextModal([&](QDialog* d) {
    auto* dlg = qobject_cast<TSetApplForm*>(d);
    // An ASSERT in the lambda leaves only the lambda. The two flags start as false and are checked
    // outside, so a dialog of another type, or none, still fails the test.
    ASSERT_NE(dlg, nullptr);
    commOnly = dlg->IsCommOnly();
    // isVisible() is true only while the dialog itself is on the screen, so the rows have to be
    // looked at in here and not after the dialog has closed.
    otherRowsHidden = !d->findChild<QWidget*>("cbUnitPosNow")->isVisible() &&
                      d->findChild<QWidget*>("cbPort")->isVisible() && d->findChild<QWidget*>("cbBaud")->isVisible() &&
                      d->findChild<QWidget*>("cbNoAxis")->isVisible() && !Button(d, "btChngPass")->isVisible();
    EXPECT_EQ(d->windowTitle(), MsgText(275));
    Button(d, "BitBtn2")->click();
  });
  w->show();
  ASSERT_TRUE(WaitFor([&] { return !w->isVisible(); }));
  EXPECT_TRUE(commOnly);
  EXPECT_TRUE(otherRowsHidden);
  // The window is destroyed before the files are looked for, because its end is a moment at which
  // settings get written; checking earlier could miss a file.
  w.reset();
  EXPECT_FALSE(QFileInfo::exists(home.SettingsFile()));
  EXPECT_FALSE(QFileInfo::exists(home.programFolder + "/Tavi.env"));
}

TEST(MainFormStart, OkOnFirstStartThenCloseWritesSettings) {
  TempHome home;
  auto w = NewMain(home);
  OnNextModal([&](QDialog* d) {
    // Last axis 7 instead of 15.
    d->findChild<QComboBox*>("cbNoAxis")->setCurrentIndex(7);
    Button(d, "BitBtn1")->click();
  });
  w->show();
  // The connect step follows and the timers run.
  ASSERT_TRUE(WaitFor([&] { return w->findChild<QTimer*>("Timer1")->isActive(); }));
  // The accepted dialog clears the error state that the missing file had set in the constructor.
  EXPECT_FALSE(w->IsErrEnvFile());
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->IsWndStateFirst());  // the first connection set the window state
  w->close();
  w.reset();
  const QString text = home.ReadSettings();
  // Port and baud rate are what the dialog offered, since the handler changed only the axis box.
  // Its entries count from 0, so index 7 is last axis 7 and is written as "Axis:7". The comparison
  // also fixes the order of the first lines and their CR LF ends.
  EXPECT_TRUE(text.startsWith("Port:COM1\r\nBaud:230400\r\nAxis:7\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("Font:12\r\n"));
}

TEST(MainFormStart, ReadableSettingsNeedNoDialog) {
  TempHome home;
  home.WriteSettings(SettingsText({{"Font:", "16"}, {"Axis:", "3"}}));
  auto w = NewMain(home);
  EXPECT_FALSE(w->IsErrEnvFile());
  w->show();
  ASSERT_TRUE(WaitFor([&] { return w->findChild<QTimer*>("Timer1")->isActive(); }));
  // By the time Timer1 runs the start is over, so a settings dialog would have to be open by now
  // if one had been asked for.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(EnvSetting.Axis, 3);
}

TEST(MainFormStart, SettingsAndHistoryThatAreFifosAreNotWaitedOn) {
  TempHome home;
  // WriteSettings is not called, so the folder has to be made by hand before FIFOs can be placed
  // in it.
  QDir().mkpath(QFileInfo(home.SettingsFile()).absolutePath());
  // Opening a FIFO for reading normally blocks until a writer turns up, so a plain open of either
  // path would hang the constructor. The watchdog must exist before NewMain; if it has fired, the
  // program was waiting.
  test::FifoWatchdog fifos({home.SettingsFile(), QFileInfo(home.SettingsFile()).absolutePath() + "/Tavi.his"}, 3000);
  auto w = NewMain(home);
  EXPECT_FALSE(fifos.Fired());
  EXPECT_TRUE(w->IsErrEnvFile());  // taken as a settings file that cannot be read
}

// ---- Names, captions, fonts ----------------------------------------------------

// The texts of the given messages, in order.
std::vector<QString> Msgs(std::initializer_list<int> nums) {
  std::vector<QString> v;
  for (int n : nums) v.push_back(MsgText(n));
  return v;
}

TEST(MainFormLayout, MenuBarAndToolBarShowTheirTextsInOrder) {
  TempHome home;
  home.WriteSettings(SettingsText());
  auto w = NewMain(home);
  w->show();
  ASSERT_TRUE(WaitFor([&] { return w->findChild<QTimer*>("Timer1")->isActive(); }));
  // Visibility is set by the rules of this update, so it has to run before the menus and the tool
  // bar are read.
  w->ActionList1Update();  // as the idle update does

  // The menu bar: the menus' titles as the user reads them, left to right;
  // without a press axis no press-program menu.
  std::vector<QString> titles;
  // Hidden entries are left out instead of being compared, so the list is what the user sees. A
  // menu that wrongly appears or vanishes changes its length and fails the comparison.
  for (QAction* a : w->menuBar()->actions())
    if (a->isVisible()) titles.push_back(a->text());
  EXPECT_EQ(titles, Msgs({1, 2, 3, 4, 5, 6, 7}));
  // The file menu's entries, separators as empty texts.
  std::vector<QString> file;
  for (QAction* a : w->menuBar()->actions().first()->menu()->actions())
    if (a->isVisible()) file.push_back(a->text());
  EXPECT_EQ(file, (std::vector<QString>{MsgText(11), MsgText(12), MsgText(13), QString(), MsgText(9), MsgText(18),
                                        QString(), MsgText(16), QString(), MsgText(19)}));

  // The tool bar: each button with a picture and its hint, left to right
  // ("|" a separator); without a press axis no press-program buttons.
  auto* bar = w->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  std::vector<QString> hints;
  // Walks the bar's actions in their order on the screen, turning separators into "|", so that
  // wrong grouping fails as well as wrong order.
  for (QAction* a : bar->actions()) {
    if (!a->isVisible()) continue;
    if (a->isSeparator()) {
      hints.push_back(QStringLiteral("|"));
      continue;
    }
    auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    if (!b) continue;  // the operation-mode panel
    EXPECT_TRUE(b->isVisible()) << a->toolTip().toStdString();
    EXPECT_FALSE(b->icon().isNull()) << a->toolTip().toStdString();
    hints.push_back(a->toolTip());
  }
  const QString sep = QStringLiteral("|");
  // The groups hold 2, 5, 2, 2 and 3 buttons, and a separator follows each of them, the last one
  // included. That gives 14 hints and 5 bars, 19 entries in all.
  std::vector<QString> want = Msgs({52, 53});
  want.push_back(sep);
  for (const QString& h : Msgs({54, 55, 56, 57, 58})) want.push_back(h);
  want.push_back(sep);
  for (const QString& h : Msgs({59, 74})) want.push_back(h);
  want.push_back(sep);
  for (const QString& h : Msgs({61, 62})) want.push_back(h);
  want.push_back(sep);
  for (const QString& h : Msgs({63, 64, 65})) want.push_back(h);
  want.push_back(sep);
  EXPECT_EQ(hints, want);
}

TEST(MainFormLayout, ControlsCarryTheirTexts) {
  TempHome home;
  auto w = NewMain(home);

  struct {
    const char* name;
    int msg;
  } const captions[] = {{"FileNew1", 11},  {"FileOpen1", 12},     {"FileExit1", 19},   {"ReConnect", 33},
                        {"Discnct", 74},   {"SettingAppl", 31},   {"WindowCloseAll", 1204},
                        {"HelpAbout1", 51}, {"ParaRavEriZevi", 1052}, {"ParaFrana", 1058},
                        {"MenuEdtNameAxis", 1254}, {"ParaCf01CnvParaTool", 1229}};
  // The texts are compared with the message table and not with literals, so a reworded message
  // does not break the test while a caption wired to the wrong number does.
  for (const auto& c : captions) EXPECT_EQ(w->Act(c.name)->text(), MsgText(c.msg)) << c.name;
  for (const char* m : {"MenuFile", "MenuPnt", "MenuPara", "MenuMoni", "MenuSetting", "MenuWindow", "MenuHelp"})
    ASSERT_NE(w->findChild<QMenu*>(m), nullptr) << m;
  EXPECT_EQ(w->findChild<QMenu*>("MenuFile")->title(), MsgText(1));
  EXPECT_EQ(w->findChild<QMenu*>("MenuParaTool")->title(), MsgText(1051));
  EXPECT_EQ(w->findChild<QMenu*>("MenuFile")->property("helpContext").toInt(), 105);
  EXPECT_EQ(w->windowTitle(), MsgText(0));
  EXPECT_EQ(w->Act("ReConnect")->toolTip(), MsgText(59));
  EXPECT_EQ(w->findChild<QToolButton*>("sbSetLog")->toolTip(), MsgText(1049));
  EXPECT_EQ(w->findChild<QLabel*>("Panel7")->text(), MsgText(509));
  auto* cb = w->findChild<QComboBox*>("cbSlctMode");
  ASSERT_EQ(cb->count(), 4);
  // The four modes take consecutive messages: entry 0 shows 503 and entry 3 shows 506.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cb->itemText(i), MsgText(503 + i));
  EXPECT_EQ(cb->font().pointSize(), 10);
  // Hidden from the start: the inspection menu, its actions, the save actions.
  EXPECT_FALSE(w->findChild<QMenu*>("MenuInspct")->menuAction()->isVisible());
  // QAction::isVisible() reports the action's own flag, so it can be checked although the window
  // has not been shown.
  for (const char* n : {"InspctCtl", "SetIO", "DovaIoDsp", "FileSave1", "FileSaveAs1"})
    EXPECT_FALSE(w->Act(n)->isVisible()) << n;
}

TEST(MainFormLayout, FontSizeFromSettings) {
  // Sizes that are offered are taken as they are (8, 16). A size that is not offered gives the
  // medium 12: "11" does, and so does "0", although 8 would be nearer to it.
  struct {
    const char* font;
    int size;
    const char* checked;
  } const cases[] = {{"8", 8, "SetFontSmallest"}, {"11", 12, "SetFontMedium"}, {"16", 16, "SetFontLargest"},
                     {"0", 12, "SetFontMedium"}};
  for (const auto& c : cases) {
    // The size is read by the constructor, so each case needs a home and a window of its own.
    TempHome home;
    home.WriteSettings(SettingsText({{"Font:", c.font}}));
    auto w = NewMain(home);
    EXPECT_EQ(w->WindowFontSize(), c.size) << c.font;
    EXPECT_TRUE(w->Act(c.checked)->isChecked()) << c.font;
    EXPECT_EQ(w->font().family(), "Noto Sans Mono CJK JP");
    EXPECT_EQ(w->findChild<QTreeWidget*>("TreeView1")->font().pointSize(), c.size);
  }
}

TEST(MainFormLayout, FontActionsChangeTheWindowFontAndReachTheFile) {
  TempHome home;
  home.WriteSettings(SettingsText());
  auto w = NewMain(home);
  int signalled = 0;
  // The lambda writes to a local declared after the window, so the window must be gone before the
  // local is; the w.reset() below sees to that.
  QObject::connect(w.get(), &TMainForm::WindowFontChanged, [&](const QFont& f) { signalled = f.pointSize(); });
  w->Act("SetFontLarger")->trigger();
  EXPECT_EQ(w->WindowFontSize(), 14);
  EXPECT_EQ(signalled, 14);
  EXPECT_TRUE(w->Act("SetFontLarger")->isChecked());
  EXPECT_FALSE(w->Act("SetFontMedium")->isChecked());
  EXPECT_EQ(w->findChild<QPlainTextEdit*>("Memo1")->font().pointSize(), 14);
  // The panel label keeps its fixed size of 10 while the log and the window font follow the
  // action.
  EXPECT_EQ(w->findChild<QLabel*>("Panel7")->font().pointSize(), 10);
  // close() is not called here: destroying the window is enough for the new size to reach the
  // file.
  w.reset();
  EXPECT_TRUE(home.ReadSettings().contains("Font:14\r\n"));
}

TEST(MainFormLayout, TreeAndLogPanelsFollowTheSettings) {
  // Rows one and two differ only in the last digit of Flg0 and in the tree, rows one and three
  // only in the first digit and in the log. The lowest bit therefore shows the tree and the
  // highest one the log. Prt decides only on which side the log is docked.
  struct {
    const char* flg0;
    const char* prt;
    bool tree;
    bool log;
    Qt::Orientation dock;
  } const cases[] = {
      {"00000401", "00000001", true, false, Qt::Vertical},
      {"00000400", "00000001", false, false, Qt::Vertical},
      {"80000401", "00000001", true, true, Qt::Vertical},    // maker mode, Modbus: log below
      {"80000401", "00000000", true, true, Qt::Horizontal},  // maker mode, ASCII: log at the right
  };
  for (const auto& c : cases) {
    TempHome home;
    home.WriteSettings(SettingsText({{"Flg0:", c.flg0}, {"Prt :", c.prt}}));
    auto w = NewMain(home);
    w->show();
    auto* p1 = w->findChild<QWidget*>("Panel1");
    auto* p3 = w->findChild<QWidget*>("Panel3");
    // isVisibleTo() asks whether the panel would show if the window did, so the answer does not
    // depend on how far the window's start has got.
    EXPECT_EQ(p1->isVisibleTo(w.get()), c.tree) << c.flg0;
    EXPECT_EQ(w->Act("DispTreeView")->isChecked(), c.tree);
    EXPECT_EQ(p3->isVisibleTo(w.get()), c.log) << c.flg0;
    EXPECT_EQ(w->findChild<QSplitter*>("Splitter2")->orientation(), c.dock) << c.flg0 << c.prt;
    EXPECT_EQ(EnvSetting.ModeMaker != 0, c.log);
    // The tree's visibility reaches the file at exit.
    w->findChild<QToolButton*>("sbCloseTree")->click();
    // In the second row the tree is already hidden, so this also proves that the close button does
    // not work as a toggle.
    EXPECT_FALSE(w->Act("DispTreeView")->isChecked());
    w->close();
    w.reset();
    // Only the last digit may change: "80000401" has to come back as "80000400". Replacing the
    // digit by "0" is right for these cases because it holds no bit other than the tree's.
    EXPECT_TRUE(home.ReadSettings().contains(QStringLiteral("Flg0:%1\r\n").arg(QString(c.flg0).left(7) + "0")))
        << home.ReadSettings().toStdString();
  }
}

TEST(MainFormLayout, LogPanelButtons) {
  TempHome home;
  // The first digit switches the log panel on from the start; with the default settings its
  // buttons would act on a hidden panel.
  home.WriteSettings(SettingsText({{"Flg0:", "80000401"}}));
  auto w = NewMain(home);
  w->show();
  auto* p3 = w->findChild<QWidget*>("Panel3");
  auto* memo = w->findChild<QPlainTextEdit*>("Memo1");
  memo->setPlainText("line");
  w->findChild<QToolButton*>("sbClrLog")->click();
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  // The splitter's orientation is the direction in which its parts are laid out, so Horizontal
  // means the log stands beside the windows and Vertical that it lies below them.
  w->findChild<QToolButton*>("sbMoniCommR")->click();
  EXPECT_EQ(w->findChild<QSplitter*>("Splitter2")->orientation(), Qt::Horizontal);
  w->findChild<QToolButton*>("sbMoniCommB")->click();
  EXPECT_EQ(w->findChild<QSplitter*>("Splitter2")->orientation(), Qt::Vertical);
  EXPECT_TRUE(p3->isVisible());
  w->findChild<QToolButton*>("sbCloseComm")->click();
  EXPECT_FALSE(p3->isVisible());
  // The menu action has to bring back the panel that its own close button has just hidden, so the
  // two must share one state.
  w->Act("MoniComm")->trigger();
  EXPECT_TRUE(p3->isVisible());
}

// The main window with its communication log shown and a limit of 2,000
// lines.
class MainFormLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The limit is stored in thousands of lines, so 2 stands for 2,000. The first digit of Flg0
    // shows the log panel.
    home.WriteSettings(SettingsText({{"Flg0:", "80000401"}, {"ClrLogComm:", "00000002"}}));
    w = NewMain(home);
    w->show();
    memo = w->findChild<QPlainTextEdit*>("Memo1");
  }
  // Declared before the window on purpose: members are destroyed in reverse order, so the home
  // still exists when the window writes its settings.
  TempHome home;
  std::unique_ptr<TMainForm> w;
  QPlainTextEdit* memo = nullptr;
};

TEST_F(MainFormLog, LogLimitClearsAtOnceAndPauseStopsIt) {
  for (int i = 0; i < 2001; ++i) w->AddLogComm(QStringLiteral("  >%1\r\n").arg(i));
  EXPECT_EQ(memo->blockCount(), 2001);
  // The line was handed over as "  >2000\r\n"; leading blanks and the line end are taken off
  // before it is stored, as otherwise each line would be followed by an empty one.
  EXPECT_EQ(memo->document()->lastBlock().text(), QStringLiteral(">2000"));
  w->AddLogComm(QStringLiteral("next"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("next"));
  w->findChild<QToolButton*>("sbPauseLog")->click();
  // While paused, lines are dropped. The log keeps what it had, so a user can read it in peace.
  w->AddLogComm(QStringLiteral("paused"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("next"));
}

// The lines the link hands over in one batch leave the log as the same
// lines added one by one would: across the limit's clear, with empty lines,
// and with a line that holds a line break of its own.
TEST_F(MainFormLog, LogLinesInOneBatchLeaveTheLogAsOneByOne) {
  // In the second case 1998 lines grow to 2001 with x0, x1 and x2; x3 then finds the log over its
  // limit and clears it, so only x3 and x4 remain. In the third case "q\nr" counts as two blocks,
  // which a batch that counted its entries instead of its blocks would get wrong.
  const struct {
    const char* name;
    int before;  // lines in the log first
    QStringList batch;
  } cases[] = {
      {"into an empty log, empty lines among them", 0, {QStringLiteral(""), QStringLiteral("  a\r\n"), QStringLiteral(" "), QStringLiteral("b")}},
      {"across the limit", 1998, {QStringLiteral("x0"), QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3"), QStringLiteral("x4")}},
      {"a line that breaks in two", 3, {QStringLiteral("p"), QStringLiteral("q\nr"), QStringLiteral("s")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the log back to the same starting content before each of the two ways, so that a
    // difference can come only from how the batch was added.
    auto fill = [&] {
      memo->clear();
      for (int i = 0; i < c.before; ++i) w->AddLogComm(QStringLiteral("line %1").arg(i));
    };
    fill();
    for (const QString& l : c.batch) w->AddLogComm(l);
    // The one-by-one result is the reference. It is computed and not written down, so this test
    // goes on holding if the trimming or the limit's rule changes for both ways alike.
    const QString oneByOne = memo->toPlainText();
    const int blocks = memo->blockCount();
    fill();
    w->AddLogCommLines(c.batch);
    EXPECT_EQ(memo->toPlainText(), oneByOne);
    // The block count is compared too, because the plain text of an empty log and that of a log
    // holding one empty line are both empty strings.
    EXPECT_EQ(memo->blockCount(), blocks);
  }
  w->findChild<QToolButton*>("sbPauseLog")->click();
  const QString before = memo->toPlainText();
  // The batch entry point has to respect the pause by itself, as the link hands its lines over
  // through it.
  w->AddLogCommLines({QStringLiteral("paused")});
  EXPECT_EQ(memo->toPlainText(), before);
}

// The log's scroll bars, painted again at every hand-over, are put in
// place from their last painting while they are the same, and a changed
// vertical bar is painted in pieces (a fill as long as the bar is split over
// Qt's thread pool); they look as the window's style paints them at once:
// with nothing to scroll, at the top, in between and at the end, docked at
// the side and at the bottom, and drawn at twice the scale (then at once).
TEST_F(MainFormLog, ScrollBarsLookAsPaintedAtOnce) {
  // Without this check the comparison below could pass for the wrong reason: a bar that did not
  // carry the special style would be compared with itself.
  for (QScrollBar* bar : {memo->verticalScrollBar(), memo->horizontalScrollBar()})
    ASSERT_NE(dynamic_cast<TQuietScrollStyle*>(bar->style()), nullptr);
  // Paints the bar with its own style, then takes that style off so that the bar falls back on the
  // ordinary one, paints it again and compares the pictures pixel by pixel.
  auto looksTheSame = [&](QScrollBar* bar) {
    auto render = [&](qreal scale) {
      // At scale 2 a bar of 16 by 400 gives an image of 32 by 800 pixels; the device pixel ratio
      // keeps the logical size equal. A new QImage holds undefined pixels, so it is filled first,
      // or two equal paintings could compare as different.
      QImage image(bar->size() * scale, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(scale);
      image.fill(Qt::transparent);
      bar->render(&image);
      return image;
    };
    QStyle* own = bar->style();
    // Twice: painted afresh, then from the last painting.
    const QImage fresh = bar->grab().toImage(), again = bar->grab().toImage(), twice = render(2);
    bar->setStyle(nullptr);
    const QImage once = bar->grab().toImage(), onceTwice = render(2);
    // setStyle() does not take ownership, so the style is still there and can be put back. It must
    // be, or later calls would compare the ordinary style with itself.
    bar->setStyle(own);
    return fresh == once && again == once && twice == onceTwice;
  };
  for (const char* dock : {"sbMoniCommR", "sbMoniCommB"}) {
    SCOPED_TRACE(dock);
    // Docking at the other side changes the length of both bars, so a picture kept from the
    // earlier shape no longer fits.
    w->findChild<QToolButton*>(dock)->click();
    memo->clear();
    QCoreApplication::processEvents();
    QScrollBar* bar = memo->verticalScrollBar();
    ASSERT_GT(bar->height(), 64);
    EXPECT_TRUE(looksTheSame(bar));
    EXPECT_TRUE(looksTheSame(memo->horizontalScrollBar()));
    QStringList lines;
    // Each line is repeated one to seven times, so widths differ and the horizontal bar gets
    // something to scroll. 1,500 lines stay below the limit of 2,000; more could clear the log and
    // leave the vertical bar without its range.
    for (int i = 0; i < 1500; ++i) lines << QStringLiteral("Tx: 01 03 00 %1 ").arg(i).repeated(i % 7 + 1);
    w->AddLogCommLines(lines);
    // The ranges of the bars follow the new text only once pending events have been handled;
    // maximum() read before that could still be the old one.
    QCoreApplication::processEvents();
    ASSERT_GT(bar->maximum(), 1000);
    // The values include both ends and neighbours such as 0 and 1. With more than a thousand
    // steps, one step hardly moves the slider, so this is where reusing the last painting for a
    // changed bar would be easiest to miss.
    for (int v : {0, 1, 37, bar->maximum() / 3, bar->maximum() / 2, bar->maximum() - 1, bar->maximum()}) {
      bar->setValue(v);
      EXPECT_TRUE(looksTheSame(bar)) << v;
    }
    QScrollBar* across = memo->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    for (int v : {0, across->maximum() / 2, across->maximum()}) {
      across->setValue(v);
      EXPECT_TRUE(looksTheSame(across)) << v;
    }
  }
}

// ---- Tool libraries -------------------------------------------------------------

TEST(MainFormTools, LibraryActionsHiddenByTheRules) {
  // Rows two and three refuse one library each, which shows that one library's fate does not touch
  // the other's action. Variants that are too new, incomplete or without a usable version are
  // treated like a missing one.
  struct {
    const char* rav;    // variant folder of each library, "" none
    const char* frana;
    bool ravVisible;
    bool franaVisible;
  } const cases[] = {
      {"good", "good", true, true},
      {"good", "toonew", true, false},
      {"toonew", "good", false, true},
      {"verfail", "incomplete", false, false},
      {"incomplete", "", false, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    TempHome home;
    const QString folder = home.tmp.path() + "/libs";
    QDir().mkpath(folder);
    // An empty variant name makes no link, so the library is simply missing from the folder. The
    // links carry the real file names because the program looks for those.
    if (*c.rav) QFile::link(kStubs + '/' + c.rav + "/libRavEriZevi.so", folder + "/libRavEriZevi.so");
    if (*c.frana) QFile::link(kStubs + '/' + c.frana + "/libFrana.so", folder + "/libFrana.so");
    auto w = NewMain(home, folder);
    EXPECT_EQ(w->Act("ParaRavEriZevi")->isVisible(), c.ravVisible) << c.rav << "/" << c.frana;
    EXPECT_EQ(w->Act("ParaFrana")->isVisible(), c.franaVisible) << c.rav << "/" << c.frana;
    // The submenu must vanish when neither tool is offered, or the user would open an empty menu.
    EXPECT_EQ(w->findChild<QMenu*>("MenuParaTool")->menuAction()->isVisible(), c.ravVisible || c.franaVisible);
  }
}

// The program's own analysis library offers the frequency tool, whose
// window is not built yet.
TEST(MainFormTools, OwnAnalysisLibraryOffersTheTool) {
  TempHome home;
  const QString folder = home.tmp.path() + "/own";
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::link(QStringLiteral(TAVI_FRANA_LIB), folder + "/libFrana.so"));
  {
    // The window's lifetime is what this block is for: the library's functions are complete while
    // it lives and must be gone once it has been destroyed, which is checked after the block.
    auto w = NewMain(home, folder);
    EXPECT_TRUE(w->Act("ParaFrana")->isVisible());
    ASSERT_TRUE(FranaFns().Complete());
    // One byte per part of the number: 0x01000000 reads as 1, 0, 0, 0 and appears in the About box
    // as V1.0.0.0.
    EXPECT_EQ(FranaFns().GetVerDll(), 0x01000000u);
    {
      TAboutBox box(w.get());
      EXPECT_TRUE(box.findChild<QPlainTextEdit*>("memoVerDll")->toPlainText().contains("libFrana.so:\tV1.0.0.0"));
    }
    // Brings the action's enabled state up to date; triggering a disabled QAction does nothing,
    // and the dialog would not come.
    w->ActionList1Update();
    // The action shows the tool's data-source dialog.
    bool shown = false;
    // Queued before the trigger because the trigger does not return while the dialog is open. The
    // shot fires inside the dialog's own event loop, notes that it was seen and dismisses it.
    QTimer::singleShot(0, [&] {
      if (auto* dlg = qobject_cast<TFranaSlctDatForm*>(QApplication::activeModalWidget())) {
        shown = true;
        dlg->reject();
      }
    });
    w->Act("ParaFrana")->trigger();
    EXPECT_TRUE(shown);
  }
  EXPECT_FALSE(FranaFns().Complete());
}

// The parameter menu opened as a click on it opens it, and closed again.
void OpenParaMenu(TMainForm& w) {
  // Goes through popup(), which sends the menu's aboutToShow signal as a click would and, unlike
  // exec(), returns at once. The function returns void because the ASSERT below needs that.
  QMenu* menu = w.findChild<QMenu*>(QStringLiteral("MenuPara"));
  ASSERT_NE(menu, nullptr);
  menu->popup(QPoint(10, 10));
  QApplication::processEvents();
  menu->hide();
}

TEST(MainFormTools, ConversionToolStartsOnlyAsAProgram) {
  TempHome home;
  auto& boxes = home.boxes;
  auto w = NewMain(home);
  const QString tool = home.programFolder + "/" + kCnvParaToolName;
  w->ActionList1Update();
  EXPECT_FALSE(w->Act("ParaCf01CnvParaTool")->isVisible());  // no such file
  // A file that is not a program is offered but not started: a message names it.
  {
    // A file newly made by QFile has no execute permission, which is the case wanted first. The
    // script leaves a "<tool>.ran" file beside itself, so that a start can be seen from outside.
    // The block closes the file, so its content is on disk before anything tries to run it.
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\ntouch \"$0.ran\"\n");
  }
  // The tool was missing when the window was built, and only opening the menu makes the program
  // look again.
  OpenParaMenu(*w);
  EXPECT_TRUE(w->Act("ParaCf01CnvParaTool")->isVisible());
  w->Act("ParaCf01CnvParaTool")->trigger();
  // Exactly one box, which names the file; together with the absent ".ran" file it shows that the
  // start was refused and not merely reported late.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.Shown(tool));
  EXPECT_FALSE(QFileInfo::exists(tool + ".ran"));
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  w->Act("ParaCf01CnvParaTool")->trigger();
  // Still one box, the earlier one: with the execute permission set the start raises no message.
  // The program runs by itself, so its mark has to be waited for.
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(tool + ".ran"); }));
}

// The idle update of the actions (five times a second) never looks for the
// tool's file: it is looked for when the program starts and when the
// parameter menu opens.
TEST(MainFormTools, ConversionToolIsLookedForWhenTheMenuOpens) {
  TempHome home;
  const QString tool = home.programFolder + "/" + kCnvParaToolName;
  {
    QFile f(tool);
    // An empty file will do, since the action is shown whenever the file exists and what it holds
    // matters only on starting it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  auto w = NewMain(home);
  w->ActionList1Update();
  EXPECT_TRUE(w->Act("ParaCf01CnvParaTool")->isVisible());  // there at the start
  ASSERT_TRUE(QFile::remove(tool));
  // The condition cannot come true, so this just lets the event loop run for half a second, long
  // enough for about two idle updates. The action staying visible although the file is gone proves
  // that they did not look.
  WaitFor([] { return false; }, 500);  // idle updates
  EXPECT_TRUE(w->Act("ParaCf01CnvParaTool")->isVisible());
  OpenParaMenu(*w);
  EXPECT_FALSE(w->Act("ParaCf01CnvParaTool")->isVisible());
  // The same wait the other way round: the idle updates must keep the answer found by the menu and
  // not fall back to the one from the start.
  WaitFor([] { return false; }, 500);
  EXPECT_FALSE(w->Act("ParaCf01CnvParaTool")->isVisible());
}

TEST(MainFormTools, HelpWithoutItsFileDoesNothing) {
  TempHome home;
  auto& boxes = home.boxes;
  auto w = NewMain(home);
  w->Act("HelpHelp")->trigger();
  // The absence is passed over in silence: not even a message box may come.
  EXPECT_TRUE(boxes.boxes.empty());
}

// ---- Close and disconnect --------------------------------------------------------

// The close waits for the thread, which drains for a while once asked to
// end, and stops waiting once it has ended: it looks at the ended thread a
// few times at most, not on every tick of its deadline.
TEST(MainFormClose, ClosingStopsTheThreadAsItEndsAndWritesSettings) {
  TempHome home;
  home.WriteSettings(SettingsText());
  FakeLink link(150);
  // The link is installed before the window is built and declared before it, so the window,
  // destroyed first, does not outlive it.
  SetCommCtl(&link);
  auto w = NewMain(home);
  w->show();
  ASSERT_TRUE(WaitFor([&] { return w->findChild<QTimer*>("Timer1")->isActive(); }));
  link.Start();
  w->Act("SetFontSmallest")->trigger();
  w->close();
  // The link counts how often its state is asked for after its thread has ended. Zero would mean
  // the window left before the end. A large count would mean it kept asking until its deadline, so
  // the limit leaves room for a few looks and no more.
  EXPECT_GT(link.LooksAfterEnd(), 0) << "the close did not wait for the thread";
  EXPECT_LE(link.LooksAfterEnd(), 5) << "the close went on waiting after the thread had ended";
  EXPECT_FALSE(link.ThreadExists());
  // On closing, the abort flag stays set, while a disconnect clears it again so that a new
  // connection can be made.
  EXPECT_EQ(link.IsAbort(), 1);
  EXPECT_FALSE(w->isVisible());
  w.reset();
  EXPECT_TRUE(home.ReadSettings().contains("Font:8\r\n"));
}

TEST(MainFormClose, DisconnectEndsTheThreadAndEveryAxis) {
  TempHome home;
  home.WriteSettings(SettingsText());
  auto& boxes = home.boxes;
  FakeLink link(50);
  SetCommCtl(&link);
  auto w = NewMain(home);
  // Axes 0 and 2 with a gap between them, so a loop that stopped at the first unconnected axis
  // would leave axis 2 behind.
  SetAxisCnct(0, 1);
  SetAxisCnct(2, 1);
  link.Start();
  // First the refusal: answering No must leave the thread and the axes as they are, with nothing
  // half undone.
  boxes.answer = kIdNo;
  w->DiscnctExecute();
  EXPECT_TRUE(link.ThreadExists());
  EXPECT_EQ(IsAxisCnct(2), 1);
  boxes.answer = kIdYes;
  // A gauge left over from an interrupted transfer has to go with the connection, so one is shown
  // beforehand.
  w->ShowGauge(10);
  w->DiscnctExecute();
  EXPECT_TRUE(boxes.Shown(MsgText(1990)));
  EXPECT_FALSE(link.ThreadExists());
  EXPECT_EQ(link.IsAbort(), 0);  // cleared again once the thread ended
  EXPECT_EQ(IsAxisCnct(0), 0);
  EXPECT_EQ(IsAxisCnct(2), 0);
  // An axis that was connected is now marked as having lost its link; axis 1, which was not
  // connected, must not be marked. That is how the two can still be told apart.
  EXPECT_EQ(IsAxisCommErr(0), 1);
  EXPECT_EQ(IsAxisCommErr(1), 0);
  EXPECT_EQ(QntAxisCnct, 0);
  EXPECT_FALSE(w->IsGaugeVisible());
}

// ---- File dialogs ----------------------------------------------------------------

TEST(MainFormFiles, SharedDialogsKeepWhatCallersLeave) {
  TempHome home;
  auto w = NewMain(home);
  QStringList seenFilters;
  QString seenSuffix, seenDir;
  // Takes the place of running the dialog: it notes how the dialog was set up and answers as if
  // the user had cancelled. It refers to locals of this test and is therefore taken out again at
  // the end.
  SetFileDlgRunner([&](QFileDialog& d) {
    seenFilters = d.nameFilters();
    seenSuffix = d.defaultSuffix();
    seenDir = d.directory().absolutePath();
    return int(QDialog::Rejected);
  });
  w->PrepFileDlg(0, home.tmp.path(), ".prg", "Prg(*.prg)|*.prg|All|*.*|", 1, "");
  QString path = "unchanged";
  // Cancelling gives -1 and leaves the caller's path untouched, so a caller may pass in a path it
  // still needs.
  EXPECT_EQ(w->ExecFileDlg(0, &path), -1);
  EXPECT_EQ(path, "unchanged");
  // The filter text holds pairs of name and pattern parted by "|". "Prg(*.prg)" already shows its
  // pattern and is kept, while "All" with "*.*" becomes "All (*.*)".
  EXPECT_EQ(seenFilters, (QStringList{"Prg(*.prg)", "All (*.*)"}));
  EXPECT_EQ(seenSuffix, "prg");
  EXPECT_EQ(seenDir, QDir(home.tmp.path()).absolutePath());
  // Folder "0": the folder of the previous call; extension "0": none.
  w->PrepFileDlg(0, "0", "0", "0", -1, "0");
  w->ExecFileDlg(0, &path);
  // "0" as the folder means keep, while "0" as the extension means none: the folder is still the
  // first call's, but the suffix is empty.
  EXPECT_EQ(seenDir, QDir(home.tmp.path()).absolutePath());
  EXPECT_EQ(seenSuffix, "");
  // The save dialog is a component of its own.
  EXPECT_TRUE(w->FileDlgStateOf(1).filter.isEmpty());

  const QString chosen = home.tmp.path() + "/a.prg";
  // This runner picks a file and accepts, as a user would. The result is then 0 and the path is
  // filled in.
  SetFileDlgRunner([&](QFileDialog& d) {
    d.selectFile(chosen);
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(w->ExecFileDlg(1, &path), 0);
  EXPECT_EQ(path, chosen);
  SetFileDlgRunner({});
}

// ---- Window menu, texts from controllers ---------------------------------------------

TEST(MainFormWindows, AxisNumberNeedsExactlyOneConnectedAxis) {
  TempHome home;
  auto w = NewMain(home);
  // The connection flags are process-wide and may still be set from an earlier test, so all 16
  // axes are cleared first.
  for (int a = 0; a < 16; ++a) SetAxisCnct(a, 0);
  w->Act("SetNumber")->trigger();  // none connected: 282
  SetAxisCnct(2, 1);
  SetAxisCnct(5, 1);
  w->Act("SetNumber")->trigger();  // several: 281
  // Two refusals and nothing else: each trigger must end in its own message without opening a
  // dialog for the number.
  ASSERT_EQ(home.boxes.boxes.size(), 2u);
  EXPECT_TRUE(home.boxes.boxes[0].text.contains(QStringLiteral("有効軸無しｴﾗｰ")));
  EXPECT_TRUE(home.boxes.boxes[1].text.contains(QStringLiteral("複数軸検出ｴﾗｰ")));
  // Put back, because the flags would otherwise make later tests see connected axes.
  SetAxisCnct(2, 0);
  SetAxisCnct(5, 0);
}

TEST(MainFormWindows, TransferAndPrintGoToTheActiveEditorsOwnButtons) {
  TempHome home;
  auto w = NewMain(home);
  // A bare widget is enough as an editor: the main window knows a child by its properties and its
  // transfer button by the object name, not by its class.
  auto* editor = new QWidget;
  editor->setProperty(kPropChildKind, int(ChildKind::EditPnt));
  editor->setProperty(kPropCanSaveCtl, true);
  auto* save = new QToolButton(editor);
  save->setObjectName("tbSaveCtl");
  int clicks = 0;
  QObject::connect(save, &QToolButton::clicked, [&] { ++clicks; });
  QMdiSubWindow* sub = w->MdiArea()->addSubWindow(editor);
  sub->show();
  // The rules look at the active child window, so it is made active before the action states are
  // worked out.
  w->MdiArea()->setActiveSubWindow(sub);
  w->ActionList1Update();
  EXPECT_TRUE(w->Act("PntLoad")->isEnabled());
  EXPECT_FALSE(w->Act("ParaLoad")->isEnabled());
  w->Act("PntLoad")->trigger();
  w->Act("ParaLoad")->trigger();  // not a parameter editor: nothing
  // One click, from PntLoad. ParaLoad is disabled for a point editor, so its trigger must not
  // reach the same button.
  EXPECT_EQ(clicks, 1);
  // Changing the property does not by itself change the action; the next update reads it.
  editor->setProperty(kPropCanSaveCtl, false);
  w->ActionList1Update();
  EXPECT_FALSE(w->Act("PntLoad")->isEnabled());
}

TEST(MainFormWindows, ActionsByNameAreTheOnesASearchOfTheWindowFinds) {
  TempHome home;
  auto w = NewMain(home);
  // A child window with an action of the same name as one of the window's.
  auto* child = new QWidget;
  auto* childsOwn = new QAction(child);
  childsOwn->setObjectName("PntLoad");
  QMdiSubWindow* sub = w->MdiArea()->addSubWindow(child);
  sub->show();
  int named = 0;
  for (QAction* a : w->findChildren<QAction*>()) {
    if (a->objectName().isEmpty()) continue;
    ++named;
    // A full search of the window is the reference, so Act() may use a quicker way but has to give
    // the same action for each name.
    EXPECT_EQ(w->Act(a->objectName()), w->findChild<QAction*>(a->objectName())) << a->objectName().toStdString();
  }
  EXPECT_GT(named, 90);  // the menus' actions among them
  EXPECT_NE(w->Act("PntLoad"), childsOwn);
  // A menu is reached by its own name too, through the action that stands for it in the bar.
  EXPECT_EQ(w->Act("MenuPrg"), w->findChild<QMenu*>("MenuPrg")->menuAction());
  EXPECT_EQ(w->Act("NoSuchAction"), nullptr);
  // One made later elsewhere is still found.
  auto* later = new QAction(child);
  later->setObjectName("LaterAction");
  // A table filled once when the window is built would not hold this action, so an unknown name
  // has to lead to a fresh search before the answer is null.
  EXPECT_EQ(w->Act("LaterAction"), later);
  // The action states are set on the window's own actions.
  w->MdiArea()->setActiveSubWindow(sub);
  w->ActionList1Update();
  EXPECT_FALSE(w->Act("ReConnect")->isEnabled());
  sub->close();
  // The frame made by addSubWindow is deleted on close, and the deletion comes through the event
  // loop; until then it would still count as an open window and keep the connect action disabled.
  EXPECT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty(); }));
  w->ActionList1Update();
  EXPECT_TRUE(w->Act("ReConnect")->isEnabled());
}

TEST(MainFormWindows, WindowMenuShowsChildTitlesAsWritten) {
  TempHome home;
  auto w = NewMain(home);
  auto* child = new QWidget;
  // The title holds what Qt would treat specially: "&" marks a shortcut letter in menus, "[*]" is
  // the placeholder for a modified window, and "<b>" looks like markup. Text from a controller can
  // hold such characters and must appear as written.
  child->setWindowTitle(TitleTextPlain("Axis&1[*]<b>"));
  QMdiSubWindow* sub = w->MdiArea()->addSubWindow(child);
  sub->show();
  EXPECT_EQ(TitleTextShown(sub->windowTitle()), "Axis&1[*]<b>");
  auto* menu = w->findChild<QMenu*>("MenuWindow");
  // The window entries are made when the menu is about to open, so the signal is sent by hand in
  // place of a click.
  emit menu->aboutToShow();
  QStringList entries;
  for (QAction* a : menu->actions())
    if (a->property("childWindow").isValid()) entries << a->text();
  ASSERT_EQ(entries.size(), 1);
  // The leading "&1" makes the number the shortcut key. The title's own "&" is doubled, or the
  // menu would swallow it and underline the "1" after it.
  EXPECT_EQ(entries[0], "&1 Axis&&1[*]<b>");
  // A child window disables the connect and settings actions.
  w->ActionList1Update();
  EXPECT_FALSE(w->Act("ReConnect")->isEnabled());
  EXPECT_FALSE(w->Act("SettingAppl")->isEnabled());
  EXPECT_TRUE(w->Act("WindowCloseAll")->isEnabled());
  w->Act("WindowCloseAll")->trigger();
  EXPECT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty(); }));
}

// The Window menu's tile and cascade: each frame keeps the size the
// arrangement gave it as the size the user gave it, wholly inside the work
// area; a window that asks less afterwards does not make it smaller.
TEST(MainFormWindows, ArrangedFramesKeepTheirSizesAsTheUsers) {
  for (const char* arrange : {"WindowTileHorizontal1", "WindowTileVertical1", "WindowCascade1"}) {
    SCOPED_TRACE(arrange);
    TempHome home;
    auto w = NewMain(home);
    w->resize(1280, 800);
    w->show();
    std::vector<QWidget*> parts;
    std::vector<QMdiSubWindow*> subs;
    for (int i = 0; i < 2; ++i) {
      auto* form = new QWidget;
      auto* lay = new QVBoxLayout(form);
      lay->setContentsMargins(0, 0, 0, 0);
      parts.push_back(new QWidget(form));
      // The two parts ask for minimum widths of 300 and 350, so the frames start out with
      // different needs.
      parts.back()->setMinimumSize(300 + 50 * i, 200);
      lay->addWidget(parts.back());
      subs.push_back(OpenMdiChild(w->MdiArea(), form));
    }
    w->Act(QString::fromLatin1(arrange))->trigger();
    QCoreApplication::processEvents();
    std::vector<QSize> arranged;
    for (QMdiSubWindow* sub : subs) {
      arranged.push_back(sub->size());
      EXPECT_TRUE(w->MdiArea()->viewport()->rect().contains(sub->geometry()));
    }
    for (size_t i = 0; i < subs.size(); ++i) {
      // Now each part asks for much less, 150 by 100. A frame whose size came merely from its
      // content would shrink in the following call; an arranged one counts as sized by the user
      // and must not.
      parts[i]->setMinimumSize(150, 100);
      FitFrameToAsked(subs[i]->widget());
      // Sizes are compared as text such as "640x380", so that a failure shows readable numbers.
      const auto text = [](QSize z) { return std::to_string(z.width()) + "x" + std::to_string(z.height()); };
      EXPECT_EQ(text(subs[i]->size()), text(arranged[i])) << "frame " << i;
    }
    for (QMdiSubWindow* sub : subs) delete sub;
  }
}

TEST(MainFormWindows, RegisteredAxisWindowsCloseWithTheirAxis) {
  TempHome home;
  auto w = NewMain(home);
  // Adds a child window and registers it for an axis. The QPointer it returns turns null once the
  // frame has been deleted, so the tests can watch a window go without touching freed memory. The
  // check, if given, says whether the window may be closed.
  auto addChild = [&](AxisWinKind kind, int axis, std::function<bool()> check = {}) {
    auto* child = new QWidget;
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = w->MdiArea()->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    RegisterAxisWindow(child, kind, axis, 0, std::move(check));
    return QPointer<QMdiSubWindow>(sub);
  };
  auto alarms = addChild(AxisWinKind::Error, 4);
  auto other = addChild(AxisWinKind::Error, 5);
  EXPECT_EQ(w->CloseFormAxis(4), 0);
  // The frame is deleted through the event loop, so its going is waited for. The registry must
  // forget axis 4 with it and keep axis 5.
  EXPECT_TRUE(WaitFor([&] { return alarms.isNull(); }));
  EXPECT_FALSE(AxisWins().IsOpen(AxisWinKind::Error, 4));
  EXPECT_TRUE(AxisWins().IsOpen(AxisWinKind::Error, 5));
  EXPECT_FALSE(other.isNull());
  // An editor holding unsent data refuses; the connect action stops there.
  auto& boxes = home.boxes;
  // A check that returns false plays an editor with unsent data.
  auto editor = addChild(AxisWinKind::EditPnt, 5, [] { return false; });
  w->ReConnectExecute();
  EXPECT_FALSE(editor.isNull());
  EXPECT_TRUE(boxes.Shown(MsgText(412)));
  EXPECT_FALSE(other.isNull());  // closing stopped at the editor
  ASSERT_FALSE(editor.isNull());
  // Closed directly and not through the axis registry, so the refusing check does not stand in the
  // way. The registry must nevertheless notice that the windows are gone.
  editor->close();
  other->close();
  EXPECT_TRUE(WaitFor([&] { return editor.isNull() && other.isNull(); }));
  EXPECT_FALSE(AxisWins().IsOpen(AxisWinKind::EditPnt, 5));
  EXPECT_FALSE(AxisWins().IsOpen(AxisWinKind::Error, 5));
}

TEST(MainFormWindows, ManuModeComboAsksBeforeSwitching) {
  TempHome home;
  auto& boxes = home.boxes;
  auto w = NewMain(home);
  auto* cb = w->findChild<QComboBox*>("cbSlctMode");
  // Set by hand because the mode is process-wide and an earlier test may have left another one.
  EnvSetting.ModeManu = 0;
  emit cb->activated(0);  // the mode in force: nothing asked
  EXPECT_TRUE(boxes.boxes.empty());
  boxes.answer = kIdNo;
  // setCurrentIndex() does not send activated(), which Qt keeps for choices made by the user, so
  // the test does both steps: it moves the box and then reports the choice.
  cb->setCurrentIndex(1);
  emit cb->activated(1);
  EXPECT_TRUE(boxes.Shown(MsgText(510)));
  // After a No the box has to go back to the mode in force, or it would show a mode that was not
  // taken.
  EXPECT_EQ(cb->currentIndex(), 0);
  EXPECT_EQ(EnvSetting.ModeManu, 0);
  boxes.answer = kIdYes;
  cb->setCurrentIndex(1);
  emit cb->activated(1);
  EXPECT_EQ(EnvSetting.ModeManu, 1);
}

TEST(MainFormWindows, TreeNodeCaptionIsPlainAndMarksAbsoluteEncoders) {
  TempHome home;
  auto w = NewMain(home);
  EnvSetting.Prt = 0;
  // With the same PCB word 0x100004, model 1 shows no mark and model 3 does. With 0x4 model 3
  // loses it as well, so the mark depends on the bit 0x100000 and on a model that has the word.
  SetAxisModel(1, 1);
  SetPcbType(1, 0x100004);
  const QString plain = w->TextNodeAxis(1);
  // Only the first five characters are compared, the part that carries the axis number; what
  // follows depends on texts left empty in this call.
  EXPECT_TRUE(plain.startsWith(FormatMsg(MsgText(83), {1, QString(), QString()}).left(5)));
  EXPECT_FALSE(plain.contains(MsgText(97)));  // rows 0..2 have no PCB word
  SetAxisModel(1, 3);
  EXPECT_TRUE(w->TextNodeAxis(1).contains(MsgText(97)));
  SetPcbType(1, 0x4);
  EXPECT_FALSE(w->TextNodeAxis(1).contains(MsgText(97)));
  ClearAllAxisData();
}

// The texts a dialog shows: its caption, labels and buttons.
QStringList ShownTexts(QDialog* d) {
  // Has to be called while the dialog is open, since labels and buttons that are not visible at
  // that moment are left out.
  QStringList out{d->windowTitle()};
  for (QLabel* l : d->findChildren<QLabel*>())
    if (l->isVisible()) out << l->text();
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
    if (b->isVisible()) out << b->text();
  return out;
}

// Settings > application settings and Help > version, opened from the main
// window's menus: every text is a text, none a message number.
TEST(MainFormTexts, SettingsAndVersionDialogsShowTextsNotNumbers) {
  TempHome home;
  home.WriteSettings(SettingsText());
  auto w = NewMain(home);
  w->show();
  ASSERT_TRUE(WaitFor([&] { return w->findChild<QTimer*>("Timer1")->isActive(); }));
  w->ActionList1Update();
  struct Case {
    const char* action;
    std::vector<int> messages;
  };
  for (const Case& c : {Case{"SettingAppl", {1286, 1287}}, Case{"HelpAbout1", {82}}}) {
    QStringList shown;
    test::OnNextModal([&](QDialog* d) {
      // The texts are collected and the dialog dismissed in the handler; the checks follow
      // outside, where a failure ends the test itself. An empty list afterwards means that no
      // dialog came.
      shown = ShownTexts(d);
      d->reject();
    });
    ASSERT_TRUE(w->Act(QString::fromLatin1(c.action))->isEnabled()) << c.action;
    w->Act(QString::fromLatin1(c.action))->trigger();
    ASSERT_FALSE(shown.isEmpty()) << c.action;
    for (const QString& t : shown) EXPECT_FALSE(t.contains(QStringLiteral("[#"))) << c.action << ": " << t.toStdString();
    for (int m : c.messages) {
      // Checked apart from the dialog: if the table lacked the message, both sides would hold the
      // same "[#" text and the next comparison would pass.
      EXPECT_FALSE(MsgText(m).startsWith(QStringLiteral("[#"))) << m;
      EXPECT_TRUE(shown.contains(MsgText(m))) << c.action << " shows message " << m;
    }
  }
  EXPECT_EQ(MsgText(82), QStringLiteral("Morvek"));
}

// Settings found readable by others (an older run, another tool, a copy)
// are made the user's alone at start, and the log says so once.
TEST(MainFormStart, WideSettingsFolderAndFileAreNarrowed) {
  TempHome home;
  home.WriteSettings(SettingsText());
  const QString file = home.SettingsFile();
  const QString folder = QFileInfo(file).absolutePath();
  const QString maker = QFileInfo(folder).absolutePath();
  // These flags make mode 0644, readable by group and others, which is the state the window has to
  // correct.
  const QFile::Permissions wide = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(file, wide));
  // The frequency tool's settings and history beside them.
  const QStringList frana = {QDir(folder).filePath(QString::fromLatin1(kCfgFranaName)),
                             QDir(folder).filePath(QString::fromLatin1(kHisFranaName))};
  for (const QString& f : frana) {
    QFile out(f);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\r\n");
    out.close();
    ASSERT_TRUE(QFile::setPermissions(f, wide));
  }
  for (const QString& f : {folder, maker})
    ASSERT_TRUE(QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                             QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
  // Reads the mode from the system, with the file type bits cut off. A path that cannot be read
  // gives 0, which matches none of the expected modes, so a missing file fails.
  const auto mode = [](const QString& p) {
    struct stat st {};
    return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
  };
  {
    auto w = NewMain(home);
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(maker), 0700u);
    // The log can be read before the window is shown, because the narrowing happens in the
    // constructor.
    const QString log = w->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
    EXPECT_EQ(log.count(file + QStringLiteral(": 0644 -> 0600")), 1) << log.toStdString();
    EXPECT_EQ(log.count(folder + QStringLiteral(": 0755 -> 0700")), 1) << log.toStdString();
    for (const QString& f : frana) {
      EXPECT_EQ(mode(f), 0600u) << f.toStdString();
      EXPECT_EQ(log.count(f + QStringLiteral(": 0644 -> 0600")), 1) << log.toStdString();
    }
  }
  // Narrow already: nothing to say.
  auto again = NewMain(home);
  // "-> 0" is common to the log lines for files and folders alike, so its absence shows that the
  // second start changed nothing.
  EXPECT_FALSE(again->findChild<QPlainTextEdit*>("Memo1")->toPlainText().contains(QStringLiteral("-> 0")));
}

// ---- About box --------------------------------------------------------------------

TEST(AboutBox, GridRowsAndLibraryLines) {
  TempHome home;
  // Libraries of this variant are refused as tools, yet the About box still has to name their
  // versions, so that a user can see why a tool is missing.
  auto w = NewMain(home, kStubs + "/toonew");
  EnvSetting.Axis = 3;
  EnvSetting.Prt = 1;
  SetAxisCnct(1, 1);
  SetCntlrId(1, 0xAD10002Au);
  SetAxisModel(1, 2);  // model 4 or below: number and ID only
  {
    TAboutBox box(w.get());
    auto* grid = box.findChild<QTableWidget*>("VerGrid");
    // Axis holds the last axis number, so 3 means axes 0 to 3; with the heading row that makes 5
    // rows, and axis n stands in row n + 1.
    ASSERT_EQ(grid->rowCount(), 5);
    ASSERT_EQ(grid->columnCount(), 11);
    EXPECT_EQ(grid->item(0, 0)->text(), MsgText(91));
    EXPECT_EQ(grid->item(2, 0)->text(), "1");
    // The ID is shown as eight hexadecimal digits with an "h" behind them.
    EXPECT_EQ(grid->item(2, 1)->text(), "AD10002Ah");
    EXPECT_EQ(grid->item(2, 2)->text(), "");
    EXPECT_EQ(grid->item(3, 1)->text(), "");  // not connected: only its number
    auto* memo = box.findChild<QPlainTextEdit*>("memoVerDll");
    EXPECT_FALSE(memo->isHidden());
    EXPECT_TRUE(memo->toPlainText().contains("V8.0.0.0"));
    EXPECT_TRUE(memo->toPlainText().contains("V6.0.0.0"));
    EXPECT_EQ(box.windowTitle(), MsgText(80));
    EXPECT_EQ(box.findChild<QLabel*>("Version")->text(), "V12.00.00.00-J");
    EXPECT_EQ(box.findChild<QLabel*>("Date")->text(), "[2017.03.31]");
    EXPECT_EQ(box.findChild<QLabel*>("ProductName")->textFormat(), Qt::PlainText);
  }
  ClearAllAxisData();
  ClearAxisGlobals();
  // A second window over the plain program folder, where no library is found; the memo is then
  // hidden instead of standing empty.
  auto w2 = NewMain(home);
  TAboutBox none(w2.get());
  EXPECT_TRUE(none.findChild<QPlainTextEdit*>("memoVerDll")->isHidden());
}

TEST(AboutBox, ControllerTextIsReadAsPlainText) {
  // Each word gives four characters, highest byte first: 0x3C623E41 is "<b>A". In the second word
  // the line feed becomes a blank. The zero byte that opens the third word ends the text, so the
  // bytes after it are not read, and the blanks left at the end are dropped.
  const int32_t words[] = {0x3C623E41, 0x0A422020, 0x00434343};  // "<b>A" LF "B  " then a zero byte
  EXPECT_EQ(TAboutBox::WordsText(words, 3), "<b>A B");
  const int32_t empty[] = {0};
  EXPECT_EQ(TAboutBox::WordsText(empty, 1), "");
}

TEST(AboutBox, MakerGestureNeedsCtrlAltAndNoChildWindow) {
  TempHome home;
  auto w = NewMain(home);
  // These settings are process-wide, so they are given known values before the gesture is tried.
  EnvSetting.ModeMaker = 0;
  EnvSetting.Prt = 0;
  EnvSetting.EnbInitFnc = 0;
  TAboutBox box(w.get());
  auto* logo = box.findChild<QToolButton*>("sbMorvek");
  auto press = [&](Qt::KeyboardModifiers m) {
    // The event is built by hand so that it carries exactly the modifier keys wanted; sendEvent()
    // delivers it before it returns, so the result can be checked at once.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, m);
    QApplication::sendEvent(logo, &e);
  };
  press(Qt::ControlModifier);
  EXPECT_EQ(EnvSetting.ModeMaker, 0);
  // With both keys held but a child window open the gesture must still do nothing, so this press
  // differs from the successful one only in the window.
  auto* sub = w->MdiArea()->addSubWindow(new QWidget);
  sub->show();
  press(Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(EnvSetting.ModeMaker, 0);
  sub->close();
  // close() alone leaves the deletion to the event loop; deleting the frame here makes sure no
  // child window is left at the next press.
  delete sub;
  press(Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(EnvSetting.ModeMaker, 1);
  // Entering the mode also grants the initialisation function, the same setting that the first
  // lines of this test switched off.
  EXPECT_EQ(EnvSetting.EnbInitFnc, 1);
}

}  // namespace
}  // namespace tavi
