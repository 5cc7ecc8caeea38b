// The main window runs the connection scan when it is shown, over the
// configured port, and keeps the thread the scan created.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTreeWidget>

#include <string>
#include <vector>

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

// A scan that missed a controller fails the wait for the axes, naming it.
// Connect is pressed once more only when the simulator told that it began
// its reply to that controller past the scan's window although the reply
// was due within it (here told by hand while the controller is silent
// through the first scan): the test's output then says why. Under the old
// protocol no MANU mode follows the scan.
TEST(MainFormScan, AScanThatMissedAControllerFailsUnlessTheSimulatorWasLate) {
  const struct {
    const char* name;
    bool ascii;
    int axes;          // controllers on the line, stations 1..axes
    int silentFrom;    // the first station silent in the first scan
    bool answerLater;  // from the second scan on; else never
    std::vector<test::SimLateReply> told;  // the simulator's late replies during the first scan
    bool found;
    int scans;  // the scans run in all
    const char* says;  // what the failure names
  } cases[] = {
      {"nobody answers the first scan", false, 1, 1, true, {}, false, 1, "missed axis 0 (station 1)"},
      {"one of two answers the first scan", false, 2, 2, true, {}, false, 1, "missed axis 1 (station 2)"},
      {"old protocol, one of two answers the first scan", true, 2, 2, true, {}, false, 1, "missed axis 1 (station 2)"},
      {"late past the window", false, 2, 2, true, {{2, 0, 150}}, true, 2, ""},
      {"old protocol, late past the window", true, 2, 2, true, {{2, 5, 130}}, true, 2, ""},
      {"late past the window, missed again", false, 2, 2, false, {{2, 0, 150}}, false, 2, "once more"},
      {"asked to be late past the window", false, 2, 2, true, {{2, 120, 150}}, false, 1, "missed axis 1"},
      {"late within the window", false, 2, 2, true, {{2, 0, 60}}, false, 1, "missed axis 1"},
      {"old protocol, late within the window", true, 2, 2, true, {{2, 0, 90}}, false, 1, "missed axis 1"},
      {"late to a controller that was found", false, 2, 2, true, {{1, 0, 150}}, false, 1, "missed axis 1"},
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
      if (!answering && manu.Mark().scansEnded > 0) {
        answering = true;
        for (const test::SimLateReply& r : c.told) line.late.Add(r);
        if (c.answerLater) {
          line.Ascii().ClearFaults();
          line.Bus().ClearFaults();
        }
      }
    });
    late.start(5);
    MainFormOptions mo;
    mo.programFolder = home.programFolder;
    const test::ScanMark atOpen = manu.Mark();
    auto w = std::make_unique<TMainForm>(mo);
    w->show();
    testing::internal::CaptureStdout();
    const ::testing::AssertionResult found = test::WaitScanFound(
        *w, manu, atOpen, c.axes, [&] { return test::AxisTreeNodes(*w); }, 20000, &line.late, !c.ascii);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bool(found), c.found) << found.message();
    EXPECT_EQ(manu.Mark().scansEnded, c.scans);
    if (!c.found) {
      EXPECT_NE(std::string(found.message()).find(c.says), std::string::npos) << found.message();
    }
    // The output tells why connect was pressed once more.
    EXPECT_EQ(said.find("connect pressed once more") != std::string::npos, c.scans == 2) << said;
    if (c.scans == 2) {
      EXPECT_NE(said.find("station 2"), std::string::npos) << said;
    }
    late.stop();
    w->close();
    w.reset();
  }
}

// The simulator program's line for a reply it began late, and what is not
// one.
TEST(MainFormScan, TheSimulatorsLineForALateReplyIsRead) {
  const auto r = test::ParseSimLateLine("tavi-sim: late reply to station 12: due 150 ms after the request, began 233 ms after it\n");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->station, 12);
  EXPECT_EQ(r->dueMs, 150);
  EXPECT_EQ(r->beganMs, 233);
  for (const char* other : {
           "tavi-sim: late reply to station 1: due 0 ms after the request",
           "tavi-sim: late reply to station 1: due 0 ms after the request, began 130 ms after it, again",
           "tavi-sim: late reply to station x: due 0 ms after the request, began 130 ms after it",
           "tavi-sim: late reply to station 1: due 200 ms after the request, began 130 ms after it",
           "tavi-sim: late reply to station -1: due 0 ms after the request, began 130 ms after it",
           "tavi-sim: /tmp/link -> /dev/pts/3, 2 axes, modbus",
           "<- 01030000000885cc",
           "",
       })
    EXPECT_FALSE(test::ParseSimLateLine(other).has_value()) << other;
}

}  // namespace
}  // namespace tavi
