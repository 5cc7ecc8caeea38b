// The main window runs the connection scan when it is shown, over the
// configured port, and keeps the thread the scan created.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "link/AsciiFrame.h"
#include "link/TryLog.h"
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
  const uint64_t firstUs = TimeGetUs();
  w->show();  // the scan runs modally inside
  ASSERT_TRUE(test::WaitFor([&] { return IsAxisCnct(1) == 1; }, 10000))
      << "station 2 not connected: " << test::JudgeMisses(line.late, firstUs, {1}).text;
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
  const uint64_t secondUs = TimeGetUs();
  w->ReConnectExecute();
  EXPECT_TRUE(IsAxisCnct(1)) << "station 2 not connected again: " << test::JudgeMisses(line.late, secondUs, {1}).text;
  EXPECT_FALSE(w->windowState().testFlag(Qt::WindowMaximized));
  w->close();
  EXPECT_EQ(pCommThread.load(), nullptr);
  w.reset();
}

// A scan that missed a controller fails the wait for the axes, naming it.
// Connect is pressed once more only when the simulator wrote its replies to
// the request the program gave up for that controller after the program
// had given it up: its thread held past the program's wait through the
// first scan, as a busy machine holds it. The test's output then says why.
// A reply written while the program waited, and lost on the way, fails the
// test as the program's fault; a silence, or a lateness a fault asked for,
// excuses nothing. Under the old protocol no MANU mode follows the scan.
TEST(MainFormScan, AScanThatMissedAControllerFailsUnlessTheSimulatorWasLate) {
  // What a station does through the first scan (and the second with stays).
  enum What { kSilent, kHeld, kAskedLate, kLost };
  const struct {
    const char* name;
    bool ascii;
    int axes;  // controllers on the line, stations 1..axes
    std::vector<std::pair<int, What>> first;  // stations and what they do
    bool stays;
    bool found;
    int scans;         // the scans run in all
    const char* says;  // what the failure names
  } cases[] = {
      {"nobody answers the first scan", false, 1, {{1, kSilent}}, false, false, 1, "wrote no reply to try 3 of station 1"},
      {"one of two answers the first scan", false, 2, {{2, kSilent}}, false, false, 1, "missed axis 1 (station 2)"},
      {"old protocol, one of two answers the first scan", true, 2, {{2, kSilent}}, false, false, 1,
       "wrote no reply to try 3 of station 2"},
      {"held past the program's wait", false, 2, {{2, kHeld}}, false, true, 2, ""},
      {"old protocol, held past the program's wait", true, 2, {{2, kHeld}}, false, true, 2, ""},
      {"held past the program's wait, in every scan", false, 2, {{2, kHeld}}, true, false, 1 + test::kScanExcusesMax,
       "once more"},
      {"asked to be late past the program's wait", false, 2, {{2, kAskedLate}}, false, false, 1, "was asked to answer"},
      {"replies lost on the way", false, 2, {{2, kLost}}, false, false, 1, "the program lost it"},
      {"old protocol, replies lost on the way", true, 2, {{2, kLost}}, false, false, 1, "the program lost it"},
      {"another station held, this one silent", false, 2, {{1, kHeld}, {2, kSilent}}, false, false, 1,
       "wrote no reply to try 3 of station 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    home.WriteSettings(test::SettingsText({{"Baud:", "115200"},
                                           {"Axis:", QString::number(c.axes - 1)},
                                           {"Prt :", c.ascii ? QStringLiteral("00000000") : QStringLiteral("00000001")}}));
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    auto acting = std::make_shared<std::atomic<bool>>(true);  // the first scan (and on with stays)
    auto doing = [&c, acting](int station, What what) {
      if (!acting->load()) return false;
      for (const auto& f : c.first)
        if (f.first == station && f.second == what) return true;
      return false;
    };
    // The station a request or reply is of: a Modbus frame's first byte,
    // an old-protocol request's axis digit after STX, a reply's after 'U'.
    auto stationOf = [ascii = c.ascii](const uint8_t* p, size_t n, bool reply) {
      if (!ascii) return n > 0 ? int(p[0]) : -1;
      const size_t at = reply ? 2 : 1;
      return n > at ? AsciiHexDigitVal(p[at]) + 1 : -1;
    };
    // Declared after what its threads call.
    test::SimLine line;
    for (int station = 1; station <= c.axes; ++station) {
      if (c.ascii) {
        sim::SAsciiAxisConfig a;
        a.Station = station;
        line.Ascii().AddAxis(a);
      } else {
        sim::SAxisConfig a;
        a.Station = station;
        line.Bus().AddAxis(a);
      }
      for (const auto& f : c.first) {
        if (f.first != station || (f.second != kSilent && f.second != kAskedLate)) continue;
        sim::SFault fault;
        std::string why;
        const std::string text = f.second == kSilent ? "noreply count=-1 station=" : "late ms=400 count=-1 station=";
        ASSERT_TRUE(sim::ParseFault(text + std::to_string(station), &fault, &why)) << why;
        if (c.ascii)
          line.Ascii().AddFault(fault);
        else
          line.Bus().AddFault(fault);
      }
    }
    // Held: the simulator's thread stops at each request of the station
    // for longer than the program waits for all its tries.
    const int holdMs = c.ascii ? 500 : 400;
    line.OnRequest([&doing, &stationOf, holdMs](const uint8_t* p, size_t n) {
      if (doing(stationOf(p, n, false), kHeld)) std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    });
    line.Start(false, c.ascii ? test::SimLine::kAscii : test::SimLine::kModbus);
    line.LoseReplies([&doing, &stationOf](const uint8_t* p, size_t n) { return doing(stationOf(p, n, true), kLost); });
    InstallLink();
    ScanHookOptions opt;
    opt.timing = test::FastTiming();
    InstallScanHooks(opt);
    test::ManuChoiceAnswerer manu;
    QTimer firstOver;
    QObject::connect(&firstOver, &QTimer::timeout, [&] {
      if (manu.Mark().scansEnded == 0 || c.stays || !acting->exchange(false)) return;
      line.Ascii().ClearFaults();
      line.Bus().ClearFaults();
    });
    firstOver.start(5);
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
    // A scan the machine let miss as well is pressed for once more.
    if (c.found && c.scans > 1) {
      EXPECT_GE(manu.Mark().scansEnded, c.scans);
      EXPECT_LE(manu.Mark().scansEnded, 1 + test::kScanExcusesMax);
    } else {
      EXPECT_EQ(manu.Mark().scansEnded, c.scans);
    }
    if (!c.found) {
      EXPECT_NE(std::string(found.message()).find(c.says), std::string::npos) << found.message();
    }
    // The output tells why connect was pressed once more, with the times.
    EXPECT_EQ(said.find("connect pressed once more") != std::string::npos, c.scans > 1) << said;
    if (c.scans > 1) {
      EXPECT_NE(said.find("after the program gave it up"), std::string::npos) << said;
      EXPECT_NE(said.find("station 2"), std::string::npos) << said;
    }
    firstOver.stop();
    acting->store(false);
    w->close();
    w.reset();
  }
}

// The request the program gave up, set against the simulator's replies on
// the clock both share: a reply written while a try waited is the
// program's loss, and so is a try given up before its window had passed,
// or given a window shorter than the line's; one written after the last
// try had waited its whole window and was given up excuses the miss; none,
// one a fault asked to be late, a try ended early on what the line gave
// it (but a reply the simulator wrote late to an earlier request), or a
// request of the station the program wrote after the tries does not. A
// reply written near a try's end, nearer than its request took to reach
// the simulator, may have come after it: the line was late.
TEST(MainFormScan, AMissIsJudgedFromBothSidesClocks) {
  const std::vector<uint8_t> frame = {0x02, 0x03, 0x00, 0x00, 0x00, 0x08, 0x44, 0x3F};
  const std::vector<uint8_t> other = {0x02, 0x03, 0x00, 0x07, 0x00, 0x01, 0x35, 0xFA};
  // A try of station 2 at 115,200 bps, whose window in the scan is 83 ms,
  // given up waitedUs after it was written.
  auto tryOf = [](const std::vector<uint8_t>& f, int no, uint64_t writtenUs, bool ascii = false,
                  uint64_t waitedUs = 83000, int windowMs = 83, int code = 769) {
    SGivenUpTry t;
    t.Ascii = ascii;
    t.Axis = 1;
    t.Try = no;
    t.Code = code;
    t.WrittenUs = writtenUs;
    t.GaveUpUs = writtenUs + waitedUs;
    t.TimeoutMs = windowMs;
    t.Rate = 115200;
    t.Len = f.size();
    std::copy(f.begin(), f.end(), t.Frame);
    return t;
  };
  // Three tries of one request: written at 5, 90 and 175 ms, each given up
  // 83 ms after it was written.
  const std::vector<SGivenUpTry> three = {tryOf(frame, 0, 5000), tryOf(frame, 1, 90000), tryOf(frame, 2, 175000)};
  // The same given up 1 ms after each was written, and given a 20-ms window.
  std::vector<SGivenUpTry> atOnce, narrow;
  for (int i = 0; i < 3; ++i) {
    atOnce.push_back(tryOf(frame, i, 5000 + 10000 * uint64_t(i), false, 1000));
    narrow.push_back(tryOf(frame, i, 5000 + 30000 * uint64_t(i), false, 20500, 20));
  }
  auto reply = [](const std::vector<uint8_t>& f, uint64_t arrivedUs, uint64_t beganUs, int station = 2,
                  int64_t dueUs = 0) { return test::SimReply{station, f, arrivedUs, dueUs, beganUs}; };
  using J = test::MissJudgement;
  const struct {
    const char* name;
    std::vector<SGivenUpTry> tries;
    std::vector<test::SimReply> replies;
    J::Kind kind;
    const char* says;
  } cases[] = {
      {"no try given up", {}, {}, J::kNoExcuse, "gave up no request of station 2"},
      {"only tries of a protocol the simulator does not speak",
       {tryOf(frame, 0, 5000, true)}, {}, J::kNoExcuse, "gave up no request"},
      {"a reply written while the first try waited", three, {reply(frame, 5000, 60000)}, J::kProgramFault,
       "try 1 of station 2's request 02 03 00 00 00 08 44 3F"},
      {"the first try's reply written while the second waited", three, {reply(frame, 5000, 120000)},
       J::kProgramFault, "try 2 of station 2"},
      {"every reply written after the last try was given up", three,
       {reply(frame, 300000, 300100), reply(frame, 300000, 300200), reply(frame, 300000, 300300)}, J::kExcused,
       "try 3 of station 2"},
      {"the first try's reply between the tries, the last's after them", three,
       {reply(frame, 5000, 89000), reply(frame, 175000, 260000)}, J::kExcused, "after the program gave it up"},
      {"only an earlier try answered, late", three, {reply(frame, 5000, 260000)}, J::kPending, "wrote no reply"},
      {"a reply of another station", three, {reply(frame, 175000, 200000, 3)}, J::kPending, "wrote no reply"},
      {"a reply to an earlier request of the station written while a try waited", three,
       {reply(other, 3000, 120000)}, J::kPending, "wrote no reply"},
      {"a reply to a request read before the first try", three, {reply(frame, 1000, 60000)}, J::kPending,
       "wrote no reply"},
      {"a reply asked to come past the program's wait", three, {reply(frame, 175000, 575000, 2, 400000)},
       J::kNoExcuse, "was asked to answer"},
      {"the request answered on the try after the one given up", {tryOf(frame, 0, 5000)},
       {reply(frame, 5000, 89000), reply(frame, 90000, 90400)}, J::kNoExcuse, "wrote to station 2 again after it"},
      {"every try given up 1 ms after it was written, each answered 2 ms after its write", atOnce,
       {reply(frame, 5000, 7000), reply(frame, 15000, 17000), reply(frame, 25000, 27000)}, J::kProgramFault,
       "82.0 ms before its window had passed: it gave up a reply that could still come in time"},
      {"tries given a window shorter than the line's, each answered after it", narrow,
       {reply(frame, 5000, 27000), reply(frame, 35000, 57000), reply(frame, 65000, 87000)}, J::kProgramFault,
       "a window of 20 ms, less than the 83 ms the line gives a reply of station 2"},
      {"the last try ended early on a spoilt reply, none of the simulator's", {tryOf(frame, 0, 5000, false, 9000, 83, 774)},
       {}, J::kNoExcuse, "on what the line gave it"},
      {"the last try ended early on the rest of the reply to the try before, begun after that one ended",
       {tryOf(frame, 0, 5000), tryOf(frame, 1, 90000), tryOf(frame, 2, 175000, false, 9000, 83, 774)},
       {reply(frame, 90000, 173500), reply(frame, 175000, 300000)}, J::kExcused, "after the program gave it up"},
      {"a try ended on a spoilt reply, the simulator's written in its window", {tryOf(frame, 0, 5000, false, 9000, 83, 774)},
       {reply(frame, 5000, 8000)}, J::kNoExcuse, "did not fit (code 774): spoilt on its way or taken apart by the program"},
      {"a try ended early on the simulator's late reply to an earlier request, the last answered after it",
       {tryOf(other, 0, 1000), tryOf(frame, 0, 90000, false, 20000, 83, 776), tryOf(frame, 1, 115000),
        tryOf(frame, 2, 200000)},
       {reply(other, 1000, 100000), reply(frame, 200000, 300000)}, J::kExcused, "after the program gave it up"},
      {"the last try's reply written 0.3 ms before its end, its request 80 ms on the way", three,
       {reply(frame, 255000, 257700)}, J::kExcused, "before the program gave it up (its request arrived 80.0 ms"},
      {"another request of the station answered after the tries", three,
       {reply(frame, 300000, 300100), reply(frame, 300000, 300200), reply(frame, 300000, 300300),
        reply(other, 400000, 400200)},
       J::kNoExcuse, "the request 02 03 00 07 00 01 35 FA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const J j = test::JudgeMiss(1, c.tries, c.replies, true, false);
    EXPECT_EQ(j.kind, c.kind) << j.text;
    EXPECT_NE(j.text.find(c.says), std::string::npos) << j.text;
  }
}

// A line of the simulator program's reply log reads back as the reply it
// records, and other lines are none.
TEST(MainFormScan, TheSimulatorsLineForAReplyIsRead) {
  sim::SSimLate reply;
  reply.Station = 12;
  reply.Request = {0x0C, 0x03, 0x00, 0x00, 0x00, 0x08, 0x45, 0x12};
  reply.ArrivedAtUs = 81234567890ull;
  reply.DueUs = 150000;
  reply.BeganAtUs = 81234720011ull;
  const auto r = test::ParseSimReplyLine(QByteArray::fromStdString(sim::FormatSimReply(reply) + "\n"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->station, 12);
  EXPECT_EQ(r->request, reply.Request);
  EXPECT_EQ(r->arrivedUs, reply.ArrivedAtUs);
  EXPECT_EQ(r->dueUs, 150000);
  EXPECT_EQ(r->beganUs, reply.BeganAtUs);
  for (const char* other : {
           "station 1 request 0103 arrived_us 5 due_us 0",
           "station 1 request 0103 arrived_us 5 due_us 0 began_us 9 again",
           "station x request 0103 arrived_us 5 due_us 0 began_us 9",
           "station 1 request 010 arrived_us 5 due_us 0 began_us 9",
           "station 1 request 0103 arrived_us 5 due_us -1 began_us 9",
           "tavi-sim: late reply to station 1: due 0 ms after the request, began 130 ms after it",
           "",
       })
    EXPECT_FALSE(test::ParseSimReplyLine(other).has_value()) << other;
}

}  // namespace
}  // namespace tavi
