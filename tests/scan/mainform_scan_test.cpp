// The main window runs the connection scan when it is shown, over the
// configured port, and keeps the thread the scan created.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTreeWidget>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "sim/SimFault.h"
#include "tests/app/AppTestUtil.h"
#include "tests/scan/ScanLine.h"

namespace tavi {
namespace {

TEST(MainFormScan, ShowingTheWindowScansConnectsAndMaximisesOnce) {
  test::TempHome home;
  home.WriteSettings(test::SettingsText({{"Baud:", "115200"}, {"Axis:", "2"}}));
  test::ResetForScan();
  CommUnit().SetCnctChk(0);
  test::SimLine line;
  sim::SAxisConfig c;
  c.Station = 2;
  line.Bus().AddAxis(c);
  line.Start();
  InstallLink();
  ScanHookOptions opt;
  opt.timing = test::FastTiming();
  InstallScanHooks(opt);
  ASSERT_TRUE(Hooks().connectionScan);
  ASSERT_TRUE(Hooks().rawCommandWindow);

  MainFormOptions mo;
  mo.programFolder = home.programFolder;
  auto w = std::make_unique<TMainForm>(mo);
  w->show();  // the scan runs modally inside
  ASSERT_TRUE(test::WaitFor([&] { return IsAxisCnct(1) == 1; }, 10000));
  EXPECT_TRUE(w->windowState().testFlag(Qt::WindowMaximized));
  EXPECT_FALSE(w->IsWndStateFirst());
  EXPECT_EQ(CommUnit().IsCnctChk(), 0);
  ASSERT_NE(pCommThread.load(), nullptr);
  EXPECT_EQ(CommUnit().Rate(), 115200);

  // The thread's traffic reaches the communication log.
  auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(test::WaitFor([&] { return memo->toPlainText().contains(QStringLiteral("[Tx:0]02 03 ")); }));
  EXPECT_TRUE(home.boxes.boxes.empty());

  // A second scan does not maximise again: the user's state stays.
  w->showNormal();
  w->ReConnectExecute();
  EXPECT_TRUE(IsAxisCnct(1));
  EXPECT_FALSE(w->windowState().testFlag(Qt::WindowMaximized));
  w->close();
  EXPECT_EQ(pCommThread.load(), nullptr);
  w.reset();
}

// A scan that missed controllers (here they are silent until the first
// scan is over, as a simulator held back by a loaded machine would be) is
// started again with the connect button, under either protocol (the old
// one asks no MANU mode after it); a controller that never answers still
// fails the wait: after a second scan in a row that finds nobody, or after
// the second scan started again.
TEST(MainFormScan, AScanThatMissedAControllerIsStartedAgain) {
  const struct {
    const char* name;
    bool ascii;
    int axes;           // controllers on the line, stations 1..axes
    int silentFrom;     // the first station silent in the first scan
    bool answerLater;   // from the second scan on; else never
    int scans;          // the scans run in all
  } cases[] = {
      {"nobody answers the first scan", false, 1, 1, true, 2},
      {"nobody answers any scan", false, 1, 1, false, 2},
      {"one of two answers the first scan", false, 2, 2, true, 2},
      {"old protocol, one of two answers the first scan", true, 2, 2, true, 2},
      {"old protocol, one of two never answers", true, 2, 2, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    home.WriteSettings(test::SettingsText({{"Baud:", "115200"},
                                           {"Axis:", QString::number(c.axes - 1)},
                                           {"Prt :", c.ascii ? QStringLiteral("00000000") : QStringLiteral("00000001")}}));
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    test::SimLine line;
    for (int station = 1; station <= c.axes; ++station) {
      sim::SFault f;
      std::string why;
      ASSERT_TRUE(sim::ParseFault("noreply count=-1 station=" + std::to_string(station), &f, &why)) << why;
      if (c.ascii) {
        sim::SAsciiAxisConfig a;
        a.Station = station;
        line.Ascii().AddAxis(a);
        if (station >= c.silentFrom) line.Ascii().AddFault(f);
      } else {
        sim::SAxisConfig a;
        a.Station = station;
        line.Bus().AddAxis(a);
        if (station >= c.silentFrom) line.Bus().AddFault(f);
      }
    }
    line.Start(false, c.ascii ? test::SimLine::kAscii : test::SimLine::kModbus);
    InstallLink();
    ScanHookOptions opt;
    opt.timing = test::FastTiming();
    InstallScanHooks(opt);
    test::ManuChoiceAnswerer manu;
    QTimer late;
    bool answering = false;
    QObject::connect(&late, &QTimer::timeout, [&] {
      if (c.answerLater && !answering && manu.Mark().scansEnded > 0) {
        answering = true;
        line.Ascii().ClearFaults();
        line.Bus().ClearFaults();
      }
    });
    late.start(5);
    MainFormOptions mo;
    mo.programFolder = home.programFolder;
    const test::ScanMark atOpen = manu.Mark();
    auto w = std::make_unique<TMainForm>(mo);
    w->show();
    const bool found = test::WaitScanFound(*w, manu, atOpen, c.axes, [&] { return test::AxisTreeNodes(*w); }, 20000,
                                           2, !c.ascii);
    EXPECT_EQ(found, c.answerLater);
    EXPECT_EQ(manu.Mark().scansEnded, c.scans);
    for (int a = 0; a < c.axes; ++a) EXPECT_EQ(IsAxisCnct(a) == 1, c.answerLater || a + 1 < c.silentFrom) << a;
    late.stop();
    w->close();
    w.reset();
  }
}

}  // namespace
}  // namespace tavi
