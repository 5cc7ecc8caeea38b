/*
 * Checks application helpers without a main window or a real serial port: start switches and Qt's
 * button texts, file dialog state and filters, port listing, text escaping, closing an axis's
 * windows and stopping the communication thread. The groups are independent of each other, and
 * small substitutes take the place of the outside world. FakeDevTree builds device folders in a
 * temporary directory, WinFixture registers windows whose callbacks record what was done to them,
 * and FakeLink plays the thread to be stopped. The window tests open their windows first, call
 * CloseFormAxis, then read the recorded flags and boxes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include "app/AxisWindows.h"
#include "app/CommCtl.h"
#include "app/FileDlgCore.h"
#include "app/SerialPorts.h"
#include "app/StartOptions.h"
#include "app/TextSafe.h"
#include "tests/app/FakeLink.h"

namespace tavi {
namespace {

// A Japanese desktop sees Qt's own buttons in Japanese; a language Qt has
// no texts for keeps them as they are.
TEST(StartOptions, QtButtonsSpeakTheDesktopsLanguage) {
  // Builds a new box on each call, so the text reflects the translators installed at that moment.
  auto yesText = [] {
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
  };
  const QString plain = yesText();
  EXPECT_EQ(InstallQtTexts(*QCoreApplication::instance(), QLocale(QLocale::Swahili)), nullptr);
  EXPECT_EQ(yesText(), plain);
  // The translator is installed in the running application, which the other tests share. It is
  // therefore removed and deleted below, and the last check proves that the plain text is back.
  QTranslator* ja = InstallQtTexts(*QCoreApplication::instance(), QLocale(QLocale::Japanese, QLocale::Japan));
  ASSERT_NE(ja, nullptr) << "Qt's translations are not installed (scripts/deps.sh)";
  EXPECT_TRUE(yesText().startsWith(QStringLiteral("はい"))) << yesText().toStdString();
  QCoreApplication::removeTranslator(ja);
  delete ja;
  EXPECT_EQ(yesText(), plain);
}

TEST(StartOptions, ProgramFolderFromSwitchOrKeys) {
  EXPECT_FALSE(ParseStartArgs({"tavi"}).useProgramFolder);
  EXPECT_TRUE(ParseStartArgs({"tavi", "--use-program-folder"}).useProgramFolder);
  // The program's own name never counts as a switch.
  EXPECT_FALSE(ParseStartArgs({"--use-program-folder"}).useProgramFolder);
  // The switch must match as a whole: a form with a value appended is not taken, and unknown
  // arguments are passed over without an error.
  EXPECT_FALSE(ParseStartArgs({"tavi", "--use-program-folder=1", "x"}).useProgramFolder);

  EXPECT_TRUE(ModifiersAskProgramFolder(Qt::ShiftModifier | Qt::ControlModifier));
  // Shift and Ctrl are both required, but a further key held with them does no harm.
  EXPECT_TRUE(ModifiersAskProgramFolder(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
  EXPECT_FALSE(ModifiersAskProgramFolder(Qt::ShiftModifier));
  EXPECT_FALSE(ModifiersAskProgramFolder(Qt::ControlModifier));
  EXPECT_FALSE(ModifiersAskProgramFolder(Qt::NoModifier));
}

TEST(FileDlgCore, PreparationKeepsWhatIsNotGiven) {
  FileDlgState s;
  PrepFileDlgState(&s, "/data", ".prg", "A|*.a|", 2, "x.prg");
  EXPECT_EQ(s.folder, "/data");
  EXPECT_EQ(s.defaultExt, ".prg");
  EXPECT_EQ(s.filterIndex, 2);
  // "0" keeps folder, filter and name, but clears the default extension;
  // a negative index keeps the index.
  PrepFileDlgState(&s, "0", "0", "0", -1, "0");
  EXPECT_EQ(s.folder, "/data");
  EXPECT_EQ(s.defaultExt, "");
  EXPECT_EQ(s.filter, "A|*.a|");
  EXPECT_EQ(s.filterIndex, 2);
  EXPECT_EQ(s.fileName, "x.prg");
  // An empty text is a value: it clears.
  PrepFileDlgState(&s, "", "", "", 0, "");
  EXPECT_EQ(s.folder, "");
  EXPECT_EQ(s.filter, "");
  EXPECT_EQ(s.fileName, "");
  // Only a negative index means keep, so 0 is taken as a value and replaces the 2.
  EXPECT_EQ(s.filterIndex, 0);
}

TEST(FileDlgCore, FilterTypes) {
  struct {
    QString filter;
    std::vector<std::pair<QString, QString>> types;
  } const cases[] = {
      {"Pos(*.pos)|*.pos|Par(*.par)|*.par|", {{"Pos(*.pos)", "*.pos"}, {"Par(*.par)", "*.par"}}},
      {"Pos(*.pos)|*.pos|Par(*.par)|*.par", {{"Pos(*.pos)", "*.pos"}, {"Par(*.par)", "*.par"}}},
      {"A|*.a;*.b|Dangling", {{"A", "*.a;*.b"}}},  // a last name without a mask is dropped
      {"NoBar", {}},
      {"", {}},
      {"Both|*.$$prx12;*.prx12", {{"Both", "*.$$prx12;*.prx12"}}},
  };
  for (const auto& c : cases) {
    const auto got = SplitFilterTypes(c.filter);
    // Stops the test on a wrong count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.types.size()) << c.filter.toStdString();
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.types[i].first);
      EXPECT_EQ(got[i].mask, c.types[i].second);
    }
  }
  // The dialog shows each entry's masks once: a name that ends in them
  // keeps them, any other gets them appended.
  const std::pair<QString, QStringList> names[] = {
      {"A|*.a;*.b|", {"A (*.a *.b)"}},
      {"CSV(*.csv)|*.csv|", {"CSV(*.csv)"}},
      {"Both (*.a;*.b)|*.a;*.b|", {"Both (*.a *.b)"}},
      {"Other (*.x)|*.csv|", {"Other (*.x) (*.csv)"}},
      {"A|*.a|B(*.b)|*.b|", {"A (*.a)", "B(*.b)"}},
      {"Two(*.a, *.b)|*.a;*.b|", {"Two(*.a *.b)"}},
  };
  for (const auto& [filter, want] : names) EXPECT_EQ(NameFiltersOf(SplitFilterTypes(filter)), want) << filter.toStdString();
  // Each entry is judged by itself: List already ends in its mask, B only has its semicolon turned
  // into a space, and C names *.x while its mask is *.y, so the real mask is appended.
  EXPECT_EQ(NameFiltersOf(SplitFilterTypes("List(*.csv)|*.csv|B(*.b;*.c)|*.b;*.c|C(*.x)|*.y")),
            (QStringList{"List(*.csv)", "B(*.b *.c)", "C(*.x) (*.y)"}));
}

// A device folder and a kernel tty folder as the scan sees them.
struct FakeDevTree {
  // Deletes the folder and all that was put in it when the object goes.
  QTemporaryDir tmp;
  SerialScanDirs dirs;
  FakeDevTree() {
    dirs.dev = tmp.path() + "/dev";
    dirs.sysTty = tmp.path() + "/sys";
    QDir().mkpath(dirs.dev);
    QDir().mkpath(dirs.sysTty);
  }
  // Makes an empty ordinary file. The scan can thus go only by names and folder contents, as there
  // is no device to open.
  void Node(const QString& name) {
    QFile f(dirs.dev + '/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  void Uart(const QString& name, const char* type) {
    // Opening a file for writing does not create its folder, so the folder comes first.
    QDir().mkpath(dirs.sysTty + '/' + name);
    QFile f(dirs.sysTty + '/' + name + "/type");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(type);
  }
};

TEST(SerialPorts, ListsPresentDevicesWithoutOpeningThem) {
  FakeDevTree t;
  // The last four names must be left out of both lists: they have another prefix or no number
  // after it.
  for (const char* n : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "ttySX",
                        "console", "ttyUSB"})
    t.Node(n);
  t.Uart("ttyS0", "4\n");
  t.Uart("ttyS1", "0\n");   // no UART behind it
  t.Uart("ttyS2", "0\n");
  t.Uart("ttyS10", "4\n");
  const QString d = t.dirs.dev;
  // With false, a ttyS port whose type reads 0 is dropped. The USB and ACM ports have no type file
  // here and are listed all the same.
  EXPECT_EQ(ListSerialDevices(false, t.dirs),
            (QStringList{d + "/ttyS0", d + "/ttyS10", d + "/ttyUSB0", d + "/ttyUSB1", d + "/ttyACM0"}));
  // With true the ports of type 0 stay. Numbers sort as numbers, so ttyS2 comes before ttyS10, and
  // the groups follow in the order ttyS, ttyUSB, ttyACM.
  EXPECT_EQ(ListSerialDevices(true, t.dirs), (QStringList{d + "/ttyS0", d + "/ttyS1", d + "/ttyS2", d + "/ttyS10",
                                                          d + "/ttyUSB0", d + "/ttyUSB1", d + "/ttyACM0"}));
}

TEST(SerialPorts, ConfiguredPortIsKeptInOrder) {
  FakeDevTree t;
  const QString d = t.dirs.dev;
  // Configured port 3 with only port 1 present: both, in order.
  EXPECT_EQ(PortListWith({d + "/ttyS0"}, d + "/ttyS2", t.dirs), (QStringList{d + "/ttyS0", d + "/ttyS2"}));
  EXPECT_EQ(PortListWith({d + "/ttyS2", d + "/ttyUSB0"}, d + "/ttyS0", t.dirs),
            (QStringList{d + "/ttyS0", d + "/ttyS2", d + "/ttyUSB0"}));
  // A simulator's link elsewhere follows the device folder's ports.
  EXPECT_EQ(PortListWith({d + "/ttyUSB0"}, "/tmp/sim/link", t.dirs), (QStringList{d + "/ttyUSB0", "/tmp/sim/link"}));
  // A configured port that is already listed is not doubled, and an empty one adds nothing.
  EXPECT_EQ(PortListWith({d + "/ttyUSB0"}, d + "/ttyUSB0", t.dirs), QStringList{d + "/ttyUSB0"});
  EXPECT_EQ(PortListWith({}, "", t.dirs), QStringList{});

  // Port numbers start at 1 and device numbers at 0: port 256 is ttyS255, and ttyS11 is port 12.
  // Port 0 has no device; the way back gives 0 for a name that is not a ttyS or lies outside the
  // device folder.
  EXPECT_EQ(ComPortDevice(1, t.dirs), d + "/ttyS0");
  EXPECT_EQ(ComPortDevice(256, t.dirs), d + "/ttyS255");
  EXPECT_EQ(ComPortDevice(0, t.dirs), "");
  EXPECT_EQ(ComPortOfDevice(d + "/ttyS11", t.dirs), 12);
  EXPECT_EQ(ComPortOfDevice(d + "/ttyUSB0", t.dirs), 0);
  EXPECT_EQ(ComPortOfDevice("/elsewhere/ttyS0", t.dirs), 0);
}

TEST(TextSafe, ControllerTextsStayPlain) {
  // Qt menus read a single & as the mark of a shortcut key and show a doubled one as a plain &.
  EXPECT_EQ(MenuTextPlain("A&B"), "A&&B");
  EXPECT_EQ(MenuTextPlain("&&"), "&&&&");
  // Qt replaces [*] in a window title by the modified mark; doubled, it appears as written.
  // TitleTextShown undoes the doubling and drops a lone placeholder.
  EXPECT_EQ(TitleTextPlain("Axis[*]1"), "Axis[*][*]1");
  EXPECT_EQ(TitleTextPlain("<b>x</b>"), "<b>x</b>");
  for (const char* s : {"Axis[*]1", "[*][*]", "a[*", "plain", ""})
    EXPECT_EQ(TitleTextShown(TitleTextPlain(s)), s);
  EXPECT_EQ(TitleTextShown("doc[*]"), "doc");
}

// ---- Closing an axis's windows ------------------------------------------------

struct FakeWin {
  // Makes the window's first callback refuse to close.
  bool busy = false;
  bool closed = false;
  int shown = 0;
};

struct WinFixture {
  AxisWindows wins;
  // Owns the windows through pointers, so the FakeWin* that Open returns stays valid while the
  // vector grows.
  std::vector<std::unique_ptr<FakeWin>> all;
  std::vector<std::pair<int, int>> boxes;  // messages shown
  bool motion = false;
  uint32_t srvMask = 0;
  CloseFormAxisEnv env;

  WinFixture() {
    // The callbacks capture this fixture, so it must stay where it was built; changes to motion
    // and srvMask show at the next call.
    env.isPcMotionActive = [this](int) { return motion; };
    env.srvBufAxisMask = [this] { return srvMask; };
    env.msgBoxAxisPnt = [this](int n, int m, int, int, unsigned) {
      boxes.emplace_back(n, m);
      return 1;
    };
  }
  FakeWin* Open(AxisWinKind kind, int axis, int index = 0, bool busy = false) {
    all.push_back(std::make_unique<FakeWin>());
    FakeWin* w = all.back().get();
    w->busy = busy;
    // The callbacks need the window's id, which Add returns only after they have been made. They
    // share this integer, which is filled in afterwards.
    auto id = std::make_shared<int>(0);
    *id = wins.Add(kind, axis, index,
                   {[this, w, id] {
                      if (w->busy) return false;
                      w->closed = true;
                      wins.Remove(*id);
                      return true;
                    },
                    [this, w, id] {
                      // Closes even a busy window, unlike the callback before it. Both take the
                      // window out of wins, so the list changes while windows are being closed.
                      w->closed = true;
                      wins.Remove(*id);
                    },
                    [w] { ++w->shown; }});
    return w;
  }
};

TEST(CloseFormAxis, ClosesEveryWindowOfTheAxis) {
  WinFixture f;
  FakeWin* pnt = f.Open(AxisWinKind::EditPnt, 2);
  FakeWin* err = f.Open(AxisWinKind::Error, 2);
  FakeWin* other = f.Open(AxisWinKind::Error, 3);
  FakeWin* setio = f.Open(AxisWinKind::SetIO, -1);
  FakeWin* srv = f.Open(AxisWinKind::MonitSrvBuf, -1);
  EXPECT_EQ(CloseFormAxis(2, f.wins, f.env), 0);
  EXPECT_TRUE(pnt->closed);
  EXPECT_TRUE(err->closed);
  EXPECT_TRUE(setio->closed);  // whatever its axis
  EXPECT_FALSE(other->closed);
  EXPECT_FALSE(srv->closed);   // it samples no axis 2
  // Bit 3 stands for axis 3: the window registered under axis -1 now closes with that axis, where
  // a mask of 0 left it open before.
  f.srvMask = 1u << 3;
  EXPECT_EQ(CloseFormAxis(3, f.wins, f.env), 0);
  EXPECT_TRUE(other->closed);
  EXPECT_TRUE(srv->closed);
  EXPECT_TRUE(f.boxes.empty());
}

TEST(CloseFormAxis, RefusalsStopAndLeaveLaterWindowsOpen) {
  struct Case {
    AxisWinKind kind;
    bool motion;
    std::pair<int, int> box;
    // Whether the refusing window is brought to the front. With motion set, the position editor
    // gets the other pair of messages and is not shown.
    bool shown;
  } const cases[] = {
      {AxisWinKind::EditPnt, false, {412, 413}, true},
      {AxisWinKind::EditPnt, true, {216, 217}, false},
      {AxisWinKind::EditPntQV, false, {412, 413}, true},
      {AxisWinKind::SrvPrssCtrl, false, {216, 217}, false},
      {AxisWinKind::ProgramSrvPrss, false, {412, 413}, true},
      {AxisWinKind::EditParaModbus, false, {411, 413}, true},
  };
  for (const Case& c : cases) {
    WinFixture f;
    f.motion = c.motion;
    // Opened before the refusing window and the alarm window after it, yet what closes depends on
    // the order of kinds in CloseFormAxis, not on the order of opening.
    FakeWin* waves = f.Open(AxisWinKind::CalcCycleTimeWave, 0);
    FakeWin* refusing = f.Open(c.kind, 0, 5, true);
    FakeWin* alarms = f.Open(AxisWinKind::Error, 0);
    EXPECT_EQ(CloseFormAxis(0, f.wins, f.env), -1);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0], c.box);
    EXPECT_EQ(refusing->shown > 0, c.shown);
    EXPECT_FALSE(refusing->closed);
    EXPECT_FALSE(alarms->closed);  // closing stops at the refusing window
    // Windows before the refusal are closed (the charts come after the
    // position editors).
    EXPECT_EQ(waves->closed, c.kind != AxisWinKind::EditPnt && c.kind != AxisWinKind::EditPntQV);
  }
}

TEST(CloseFormAxis, SinglePressProgramsCloseInProgramOrder) {
  WinFixture f;
  // Program 9 is opened first on purpose: going by order of opening would close it before program
  // 3 refuses.
  f.Open(AxisWinKind::ProgramSrvPrss, 1, 9);
  FakeWin* p3 = f.Open(AxisWinKind::ProgramSrvPrss, 1, 3, true);
  EXPECT_EQ(f.wins.Find(AxisWinKind::ProgramSrvPrss, 1).size(), 2u);
  EXPECT_EQ(CloseFormAxis(1, f.wins, f.env), -1);
  // Program 3 refuses before program 9 is asked.
  EXPECT_TRUE(f.wins.IsOpen(AxisWinKind::ProgramSrvPrss, 1, 9));
  EXPECT_EQ(p3->shown, 1);
}

// ---- Stopping the communication thread ------------------------------------------

using test::FakeLink;

TEST(CommCtl, StopWaitsForTheThreadWhileEventsRun) {
  FakeLink link(100);
  link.Start();
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(StopCommThread(link));
  EXPECT_FALSE(link.ThreadExists());
  // Allows 10 ms below the 100 given to the link, for clock rounding.
  EXPECT_GE(clock.elapsed(), 90);
  EXPECT_GE(ticks, 1);  // timers kept running during the wait
}

TEST(CommCtl, StopGivesUpAtTheDeadline) {
  FakeLink link(600);
  link.Start();
  QElapsedTimer clock;
  clock.start();
  // Giving up must return false and leave the thread in existence, so a caller cannot take it as
  // stopped. The bound of 1500 is far above the 150 ms deadline to allow for a loaded machine.
  EXPECT_FALSE(StopCommThread(link, 150));
  EXPECT_LT(clock.elapsed(), 1500);
  EXPECT_TRUE(link.ThreadExists());
}

TEST(CommCtl, NoThreadNoWait) {
  // Even with null set, CommCtl() must return a usable object that reports no thread and still
  // remembers the abort value.
  SetCommCtl(nullptr);
  EXPECT_FALSE(CommCtl().ThreadExists());
  EXPECT_TRUE(StopCommThread(CommCtl(), 10));
  CommCtl().SetAbort(1);
  EXPECT_EQ(CommCtl().IsAbort(), 1);
  CommCtl().SetAbort(0);
}

}  // namespace
}  // namespace tavi
