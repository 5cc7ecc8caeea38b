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
#include "link/Crc.h"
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
// Connect is pressed once more only when nothing of a reply was on the
// line at the last look of any try the program gave up for that
// controller, and a reply would have come in time but for the line: the
// simulator's thread held past the program's wait through the first scan,
// as a busy machine holds it, or its replies lost on the way. The test's
// output then says why. A silence, or a lateness a fault asked for,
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
      {"nobody answers the first scan", false, 1, {{1, kSilent}}, false, false, 1,
       "try 3 of station 1's request 01 "},
      {"one of two answers the first scan", false, 2, {{2, kSilent}}, false, false, 1, "missed axis 1 (station 2)"},
      {"old protocol, one of two answers the first scan", true, 2, {{2, kSilent}}, false, false, 1,
       "the simulator answered none of the tries"},
      {"held past the program's wait", false, 2, {{2, kHeld}}, false, true, 2, ""},
      {"old protocol, held past the program's wait", true, 2, {{2, kHeld}}, false, true, 2, ""},
      {"held past the program's wait, in every scan", false, 2, {{2, kHeld}}, true, false, 1 + test::kScanExcusesMax,
       "once more"},
      {"asked to be late past the program's wait", false, 2, {{2, kAskedLate}}, false, false, 1, "was asked to answer"},
      {"replies lost on the way", false, 2, {{2, kLost}}, false, true, 2, ""},
      {"old protocol, replies lost on the way", true, 2, {{2, kLost}}, false, true, 2, ""},
      // Station 1's late replies land where they may among station 2's
      // tries; whatever a try read of them, the miss is station 2's own.
      {"another station held, this one silent", false, 2, {{1, kHeld}, {2, kSilent}}, false, false, 1,
       "of station 2's request 02 "},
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
      EXPECT_NE(said.find("the line was late"), std::string::npos) << said;
      EXPECT_NE(said.find("station 2"), std::string::npos) << said;
    }
    firstOver.stop();
    acting->store(false);
    w->close();
    w.reset();
  }
}

// The request the program gave up, judged by what the program saw at each
// try's last look and what the simulator took in and wrote, try by try in
// the order it read them. Bytes waiting at a look and left unread, a look
// before the window had passed or a window shorter than the line's are the
// program's loss; nothing waiting or held at a look after the whole window
// is the line's lateness, which excuses the miss where a reply, as the
// simulator's answer asked it, would have come while the program waited.
// No reply, replies a fault asked past the program's wait, a frame held
// unended, a try that ended early on what the line gave it, or a request
// written to the station after the tries excuse nothing; while the
// simulator has not told its side of a try, the judgement waits, and says
// whether the simulator took the request in at all.
TEST(MainFormScan, AMissIsJudgedByWhatTheProgramSawAtItsLastLook) {
  const std::vector<uint8_t> frame = {0x02, 0x03, 0x00, 0x00, 0x00, 0x08, 0x44, 0x3F};
  const std::vector<uint8_t> other = {0x02, 0x03, 0x00, 0x07, 0x00, 0x01, 0x35, 0xFA};
  char text[kAsciiFrameBuf] = {};
  ASSERT_EQ(AsciiBuildFrame(text, 1, "T4", 43), 0);
  const std::vector<uint8_t> oldFrame(text, text + kAsciiFrameLen);
  // A try of station 2 at 115,200 bps, whose window in the scan is 83 ms,
  // last looked at waitedUs after it was written, with what the line held
  // then.
  struct SLook {
    size_t waiting = 0, unread = 0, held = 0;
  };
  auto tryOf = [](const std::vector<uint8_t>& f, int no, uint64_t writtenUs, uint64_t waitedUs = 83000,
                  int windowMs = 83, int code = 769, SLook look = {}) {
    SGivenUpTry t;
    t.Ascii = f.size() == kAsciiFrameLen && f[0] == 0x02 && f[15] == 0x03;
    t.Axis = 1;
    t.Try = no;
    t.Code = code;
    t.WrittenUs = writtenUs;
    t.GaveUpUs = writtenUs + waitedUs;
    t.TimeoutMs = windowMs;
    t.Rate = 115200;
    t.Len = f.size();
    t.Waiting = look.waiting;
    t.Unread = look.unread;
    t.Held = look.held;
    std::copy(f.begin(), f.end(), t.Frame);
    return t;
  };
  // Three tries of one request, written at 5, 90 and 175 ms, each last
  // looked at 83 ms after it was written with nothing on the line.
  const std::vector<SGivenUpTry> three = {tryOf(frame, 0, 5000), tryOf(frame, 1, 90000), tryOf(frame, 2, 175000)};
  auto withLast = [&three, &tryOf, &frame](SLook look) {
    std::vector<SGivenUpTry> t = three;
    t.back() = tryOf(frame, 2, 175000, 83000, 83, 769, look);
    return t;
  };
  // The same given up 1 ms after each was written, and given a 20-ms window.
  std::vector<SGivenUpTry> atOnce, narrow;
  for (int i = 0; i < 3; ++i) {
    atOnce.push_back(tryOf(frame, i, 5000 + 10000 * uint64_t(i), 1000));
    narrow.push_back(tryOf(frame, i, 5000 + 30000 * uint64_t(i), 20500, 20));
  }
  // What the simulator took in (read: its number in the order read) and
  // wrote (asked: what its answer asked of the delay; due on top of that,
  // its station's replies before it).
  auto took = [](const std::vector<uint8_t>& f, uint64_t arrivedUs, uint64_t read, bool answered = true,
                 int station = 2) { return test::SimTaken{station, f, arrivedUs, read, answered}; };
  auto reply = [](const std::vector<uint8_t>& f, uint64_t arrivedUs, uint64_t read, uint64_t beganUs,
                  int64_t askedUs = 0, int64_t dueUs = -1, int station = 2) {
    test::SimReply r;
    r.station = station;
    r.request = f;
    r.arrivedUs = arrivedUs;
    r.dueUs = dueUs < 0 ? askedUs : dueUs;
    r.beganUs = beganUs;
    r.read = read;
    r.askedUs = askedUs;
    return r;
  };
  // Each try of `three` taken in 1 ms after it was written and answered
  // asked ms after, began when its due time came.
  auto answeredAfter = [&](int64_t askedUs) {
    test::SimSeen s;
    for (uint64_t k = 0; k < 3; ++k) {
      const uint64_t at = three[k].WrittenUs + 1000;
      s.taken.push_back(took(frame, at, 10 + k));
      s.replies.push_back(reply(frame, at, 10 + k, at + uint64_t(askedUs), askedUs));
    }
    return s;
  };
  using J = test::MissJudgement;
  struct SCase {
    const char* name;
    std::vector<SGivenUpTry> tries;
    test::SimSeen sim;
    J::Kind kind;
    const char* says;
    const char* never = nullptr;  // what the text must not say
    bool ascii = false;           // a simulator of the old protocol, else of Modbus
  };
  std::vector<SCase> cases = {
      {"no try given up", {}, {}, J::kNoExcuse, "gave up no request of station 2"},
      {"only tries of a protocol the simulator does not speak", {tryOf(oldFrame, 0, 5000)}, {}, J::kNoExcuse,
       "gave up no request"},
      // The program's loss.
      {"reply bytes waiting at the last try's look, left unread", withLast({9, 9, 0}), answeredAfter(2000),
       J::kProgramFault, "with 9 of the 9 bytes waiting on the line at its last look unread"},
      {"every try looked at for the last time 1 ms after it was written", atOnce,
       {{took(frame, 5000, 1), took(frame, 15000, 2), took(frame, 25000, 3)},
        {reply(frame, 5000, 1, 300000), reply(frame, 15000, 2, 300100), reply(frame, 25000, 3, 300200)}},
       J::kProgramFault, "82.0 ms before its window had passed: it gave up a reply that could still come in time"},
      {"tries given a window shorter than the line's", narrow, {}, J::kProgramFault,
       "a window of 20 ms, less than the 83 ms the line gives a reply of station 2"},
      // Where the old judgement took a reply written near a try's end,
      // nearer than its request took to reach the simulator, for the line's
      // lateness: the program's record shows it waiting, unread.
      {"a reply written 23 ms before the last look, its request 50 ms on the way, waiting unread at the look",
       withLast({9, 9, 0}),
       {{took(frame, 6000, 1), took(frame, 91000, 2), took(frame, 225000, 3)},
        {reply(frame, 225000, 3, 235000, 10000)}},
       J::kProgramFault, "the program lost it"},
      // Nothing of a reply on the line at any look: the line was late.
      {"every reply written after the program gave its try up", three,
       {{took(frame, 6000, 1), took(frame, 91000, 2), took(frame, 176000, 3)},
        {reply(frame, 6000, 1, 300100), reply(frame, 91000, 2, 300200), reply(frame, 176000, 3, 300300)}},
       J::kExcused, "after the program gave it up"},
      {"every reply written in its try's window, none on the line at the look", three, answeredAfter(2000),
       J::kExcused, "before the program's last look at it"},
      {"the requests read 200 ms late, each answered at once", three,
       {{took(frame, 205000, 1), took(frame, 290000, 2), took(frame, 375000, 3)},
        {reply(frame, 205000, 1, 205100), reply(frame, 290000, 2, 290100), reply(frame, 375000, 3, 375100)}},
       J::kExcused, "took it in 200.0 ms after it was written"},
      {"the last try ended early on the rest of the reply to the try before, begun after that one ended",
       {tryOf(frame, 0, 5000), tryOf(frame, 1, 90000), tryOf(frame, 2, 175000, 9000, 83, 774)},
       {{took(frame, 6000, 1), took(frame, 91000, 2), took(frame, 176000, 3)},
        {reply(frame, 91000, 2, 173500), reply(frame, 176000, 3, 300000)}},
       J::kExcused, "the line was late"},
      {"a try ended early on the simulator's late reply to an earlier request, the last answered after it",
       {tryOf(other, 0, 1000), tryOf(frame, 0, 90000, 20000, 83, 776), tryOf(frame, 1, 115000),
        tryOf(frame, 2, 200000)},
       {{took(other, 2000, 1), took(frame, 91000, 2), took(frame, 116000, 3), took(frame, 201000, 4)},
        {reply(other, 2000, 1, 100000), reply(frame, 201000, 4, 300000)}},
       J::kExcused, "after the program gave it up"},
      // Nothing excuses the miss.
      {"every try taken in, none answered", three,
       {{took(frame, 6000, 1, false), took(frame, 91000, 2, false), took(frame, 176000, 3, false)}, {}},
       J::kNoExcuse, "the simulator answered none of the tries"},
      {"every reply asked 400 ms after its request came", three, answeredAfter(400000), J::kNoExcuse,
       "asked to answer past the program's wait"},
      {"the last try given up holding the beginning of a frame", withLast({6, 0, 6}), answeredAfter(2000),
       J::kNoExcuse, "holding 6 bytes (station 0, function 00) of a frame that had not ended"},
      {"bytes read at the last try's look that made no frame", withLast({4, 0, 0}), answeredAfter(2000),
       J::kNoExcuse, "read the 4 bytes waiting at its last look"},
      {"the last try ended early on a spoilt reply, none of the simulator's",
       {tryOf(frame, 0, 5000, 9000, 83, 774)}, {{took(frame, 6000, 1, false)}, {}}, J::kNoExcuse,
       "on what the line gave it"},
      {"a try ended on a spoilt reply, the simulator's written in its window", {tryOf(frame, 0, 5000, 9000, 83, 774)},
       {{took(frame, 6000, 1)}, {reply(frame, 6000, 1, 8000)}}, J::kNoExcuse,
       "did not fit (code 774); in its window it read nothing: spoilt on its way or taken apart by the program"},
      {"another request of the station taken in after the tries", three,
       {{took(frame, 6000, 1), took(frame, 91000, 2), took(frame, 176000, 3), took(other, 400000, 4)},
        {reply(frame, 6000, 1, 300100), reply(frame, 91000, 2, 300200), reply(frame, 176000, 3, 300300),
         reply(other, 400000, 4, 400200)}},
       J::kNoExcuse, "the simulator took in the request 02 03 00 07 00 01 35 FA"},
      // The simulator's side still to come, told as far as it goes.
      {"the last try not taken in", three,
       {{took(frame, 6000, 1), took(frame, 91000, 2)}, {reply(frame, 6000, 1, 400000, 380000)}}, J::kPending,
       "try 3: the simulator did not take its request in"},
      {"the last try taken in, its reply not written yet", three,
       {{took(frame, 6000, 1, false), took(frame, 91000, 2, false), took(frame, 176000, 3)}, {}}, J::kPending,
       "try 3: the simulator took it in 1.0 ms after it was written and has written no reply to it"},
  };

  // Cases met beside a busy desktop. A Modbus station at 230,400 bps with
  // a frame limit of 160 bytes (a 94-ms window): each reply began 7.4 ms
  // after its try was written, the program's last look came 307 ms after.
  std::vector<SGivenUpTry> hangUp;
  test::SimSeen hangUpSim;
  for (int k = 0; k < 3; ++k) {
    SGivenUpTry t = tryOf(frame, k, 1000000 + 310000 * uint64_t(k), 307000, 94);
    t.Rate = 230400;
    t.FrameLimit = 160;
    hangUp.push_back(t);
    hangUpSim.taken.push_back(took(frame, t.WrittenUs + 1000, 50 + uint64_t(k)));
    hangUpSim.replies.push_back(reply(frame, t.WrittenUs + 1000, 50 + uint64_t(k), t.WrittenUs + 7400, 6400));
  }
  cases.push_back({"a look 307 ms after the write, nothing waiting, the reply begun 7.4 ms after it (94-ms window)",
                   hangUp, hangUpSim, J::kExcused, "7.4 ms after the try was written, 299.6 ms before"});
  hangUp.front().Waiting = hangUp.front().Unread = 9;
  cases.push_back({"the same with the reply waiting at the look, unread", hangUp, hangUpSim, J::kProgramFault,
                   "the program lost it"});
  // The old protocol's status read whose answers come 2 to 40 ms after
  // each request: a reply began 123.8 ms after its try was written, the
  // program's last look came 610 ms after it, the window 100 ms.
  std::vector<SGivenUpTry> varying;
  test::SimSeen varyingSim;
  for (int k = 0; k < 3; ++k) {
    const SGivenUpTry t = tryOf(oldFrame, k, 2000000 + 620000 * uint64_t(k), 610000, 100);
    varying.push_back(t);
    varyingSim.taken.push_back(took(oldFrame, t.WrittenUs + 85000, 70 + uint64_t(k)));
    varyingSim.replies.push_back(reply(oldFrame, t.WrittenUs + 85000, 70 + uint64_t(k), t.WrittenUs + 123800, 38000));
  }
  cases.push_back({"old protocol: a look 610 ms after the write, nothing waiting, the reply begun 123.8 ms after it",
                   varying, varyingSim, J::kExcused, "123.8 ms after the try was written", nullptr, true});
  varying.back().Waiting = varying.back().Unread = 16;
  cases.push_back({"the same with the reply waiting at the last look, unread", varying, varyingSim,
                   J::kProgramFault, "16 of the 16 bytes waiting", nullptr, true});
  // An old-protocol read whose first two tries a fault answers 150 and
  // 250 ms after they came, every other reply 20 ms after: the simulator
  // took all three in at once after the third was written. The 150 ms were
  // asked of the first try's reply, not the third's; that reply, taken in
  // as the try was written, would have come in the second try's window.
  std::vector<SGivenUpTry> firstRead;
  test::SimSeen firstReadSim;
  for (int k = 0; k < 3; ++k) firstRead.push_back(tryOf(oldFrame, k, 5000 + 100500 * uint64_t(k), 100400, 100));
  const uint64_t readAt = firstRead.back().WrittenUs + 2000;
  const int64_t asked[] = {150000, 250000, 20000};
  for (int k = 0; k < 3; ++k) {
    firstReadSim.taken.push_back(took(oldFrame, readAt, 90 + uint64_t(k)));
    firstReadSim.replies.push_back(reply(oldFrame, readAt, 90 + uint64_t(k), readAt + (k == 0 ? 150000 : 250000),
                                         asked[k], k == 0 ? 150000 : 250000));
  }
  cases.push_back({"old protocol: a fault's lateness asked of the first try, the three read at once late",
                   firstRead, firstReadSim, J::kExcused, "try 1: the simulator took it in 203.0 ms after it was written "
                   "and began its reply 353.0 ms after the try was written",
                   "asked to answer try 3", true});

  // What the tries read in their windows. The answer the simulator writes
  // to `frame` (eight registers of station 2), and pieces a try read.
  std::vector<uint8_t> answer = {0x02, 0x03, 0x10};
  for (uint8_t b = 0x11; b <= 0x20; ++b) answer.push_back(b);
  answer.resize(answer.size() + 2);
  AppendModbusCrc(answer.data(), answer.size() - 2);
  std::vector<uint8_t> otherAnswer = {0x02, 0x03, 0x02, 0x00, 0x05, 0x00, 0x00};
  AppendModbusCrc(otherAnswer.data(), otherAnswer.size() - 2);
  using Piece = CCommUnit::EPiece;
  auto withPiece = [](SGivenUpTry t, Piece kind, uint64_t atUs, const std::vector<uint8_t>& bytes,
                      size_t from = 0) {
    CCommUnit::SPiece& p = t.Pieces.Piece[t.Pieces.Count++];
    p.Kind = kind;
    p.AtUs = t.WrittenUs + atUs;
    p.Bytes = static_cast<uint32_t>(bytes.size() - from);
    p.HeadLen = static_cast<uint8_t>(std::min(bytes.size() - from, kPieceHeadMax));
    std::copy_n(bytes.begin() + static_cast<long>(from), p.HeadLen, p.Head);
    return t;
  };
  auto holding = [](SGivenUpTry t, const std::vector<uint8_t>& bytes, size_t from, size_t n) {
    t.Held = n;
    std::copy_n(bytes.begin() + static_cast<long>(from), std::min(n, kLookHeadMax), t.HeldHead);
    return t;
  };
  // The simulator's answer to a request taken in at arrivedUs: its bytes
  // written from beganUs to endedUs, its last one due at dueEndUs.
  auto answered = [&reply](const std::vector<uint8_t>& req, const std::vector<uint8_t>& bytes, uint64_t arrivedUs,
                           uint64_t read, uint64_t beganUs, uint64_t dueEndUs, uint64_t endedUs) {
    test::SimReply r = reply(req, arrivedUs, read, beganUs, int64_t(beganUs - arrivedUs));
    r.reply = bytes;
    r.dueEndUs = dueEndUs;
    r.endedUs = endedUs;
    return r;
  };
  // Each try of `three` taken in at once and answered 0.7 ms after it was
  // written, its answer whole 0.8 ms later.
  test::SimSeen atOnceAnswered;
  for (uint64_t k = 0; k < 3; ++k) {
    const uint64_t w = three[k].WrittenUs;
    atOnceAnswered.taken.push_back(took(frame, w + 300, 10 + k));
    atOnceAnswered.replies.push_back(answered(frame, answer, w + 300, 10 + k, w + 700, w + 1500, w + 1500));
  }
  std::vector<SGivenUpTry> readEach, passedOwn = three;
  for (const SGivenUpTry& t : three) readEach.push_back(withPiece(t, Piece::kRead, 1000, answer));
  passedOwn.back() = withPiece(withPiece(three.back(), Piece::kRead, 1000, answer), Piece::kPassedOver, 1100, answer);
  cases.push_back({"each try read its answer at once and made nothing of it", readEach, atOnceAnswered,
                   J::kProgramFault, "read the simulator's answer to the request of try 1"});
  // Its receive ended on the whole answer, looked no more and the try was
  // given up on a time-out all the same.
  std::vector<SGivenUpTry> heldEach;
  for (uint64_t k = 0; k < 3; ++k)
    heldEach.push_back(holding(withPiece(tryOf(frame, int(k), three[k].WrittenUs, 1600), Piece::kRead, 1600, answer),
                               answer, 0, answer.size()));
  cases.push_back({"each try held its whole answer at its last look and was given up", heldEach, atOnceAnswered,
                   J::kProgramFault, "read the simulator's answer to the request of try 1"});
  cases.push_back({"the last try passed its own answer over", passedOwn, atOnceAnswered, J::kProgramFault,
                   "whole (its 21 bytes written from +0.7 to +1.5 ms) and passed it over"});
  // Another request's answer, late, read and passed over in the last
  // try's window; this request's answers written after each try was given
  // up.
  {
    std::vector<SGivenUpTry> t = three;
    t.back() = withPiece(withPiece(t.back(), Piece::kRead, 4000, otherAnswer), Piece::kPassedOver, 4100, otherAnswer);
    test::SimSeen sim = {{took(other, 1000, 1), took(frame, 6000, 2), took(frame, 91000, 3), took(frame, 176000, 4)},
                         {answered(other, otherAnswer, 1000, 1, 178000, 1500, 178500),
                          answered(frame, answer, 6000, 2, 300100, 300900, 300900),
                          answered(frame, answer, 91000, 3, 300950, 301700, 301700),
                          answered(frame, answer, 176000, 4, 301750, 302500, 302500)}};
    sim.replies[1].askedUs = sim.replies[2].askedUs = sim.replies[3].askedUs = 2000;
    cases.push_back({"the last try passed over another request's late answer, its own written after it", t, sim,
                     J::kExcused, "the line was late"});
    // The same where the frame passed over was this request's own answer,
    // the last try's, written 3 ms after the try.
    t.back() = withPiece(three.back(), Piece::kPassedOver, 4100, answer);
    sim.replies[3] = answered(frame, answer, 176000, 4, 178000, 178800, 178800);
    cases.push_back({"the same, the frame passed over this request's own answer", t, sim, J::kProgramFault,
                     "and passed it over"});
  }
  // None of the tries taken in, though the simulator took in station 1's
  // request written after them: the line lost them; the bytes it dropped
  // tell how. While it has taken nothing in since, its side is to come.
  {
    const std::vector<uint8_t> station1 = {0x01, 0x03, 0x00, 0x00, 0x00, 0x08, 0x44, 0x0C};
    std::vector<uint8_t> glued = {0x00};
    glued.insert(glued.end(), frame.begin(), frame.end());
    test::SimSeen sim;
    sim.taken.push_back(took(station1, 262000, 40, true, 1));
    sim.dropped.push_back({glued, 180000});
    cases.push_back({"none of the tries taken in, station 1's request after them taken", three, sim, J::kExcused,
                     "the line lost them; meanwhile it dropped 9 bytes read at +175.0 ms (00 02 03 00 00 00 08 44 3F)"});
    sim.taken.clear();
    cases.push_back({"none of the tries taken in, nothing taken after them", three, sim, J::kPending,
                     "the simulator did not take its request in"});
  }
  // A try ended on its answer as a fault altered it (another station's,
  // 776), and the station was asked again after it: the controller was not
  // lost on that try, and the judgement says so rather than blame the line
  // or the program for the fault.
  {
    std::vector<uint8_t> wrong = answer;
    wrong[0] = 0x03;
    AppendModbusCrc(wrong.data(), wrong.size() - 2);
    test::SimReply altered = answered(frame, wrong, 6000, 1, 7000, 7800, 7800);
    altered.altered = true;
    const test::SimSeen sim = {{took(frame, 6000, 1), took(other, 30000, 2)},
                               {altered, answered(other, otherAnswer, 30000, 2, 31000, 31400, 31400)}};
    cases.push_back({"a try ended on its answer a fault altered, the station asked again after",
                     {holding(tryOf(frame, 0, 5000, 3000, 83, 776), wrong, 0, wrong.size())}, sim, J::kNoExcuse,
                     "again after it (the simulator took in the request 02 03 00 07 00 01 35 FA",
                     "spoilt on its way"});
  }
  // The same read asked before (a poll), its tries given up and its late
  // answer passed over in the first try of the read asked again: that
  // frame answered the earlier read, and the later read's own answers came
  // after each of its tries was given up.
  {
    std::vector<SGivenUpTry> t = {tryOf(frame, 0, 5000), tryOf(frame, 1, 90000), tryOf(frame, 2, 175000)};
    std::vector<SGivenUpTry> again;
    for (uint64_t k = 0; k < 3; ++k) {
      SGivenUpTry a = tryOf(frame, int(k), 300000 + 85000 * k);
      if (k == 0) a = withPiece(withPiece(a, Piece::kRead, 3000, answer), Piece::kPassedOver, 3100, answer);
      again.push_back(a);
    }
    t.insert(t.end(), again.begin(), again.end());
    test::SimSeen sim;
    for (uint64_t k = 0; k < 6; ++k) sim.taken.push_back(took(frame, t[k].WrittenUs + 1000, 60 + k));
    // The earlier read's first answer, late, on the line in the later
    // read's first try; the rest after each try was given up.
    sim.replies.push_back(answered(frame, answer, 6000, 60, 302000, 302800, 302800));
    for (uint64_t k = 1; k < 6; ++k)
      sim.replies.push_back(answered(frame, answer, t[k].WrittenUs + 1000, 60 + k, 600000 + 1000 * k,
                                     600800 + 1000 * k, 600800 + 1000 * k));
    for (test::SimReply& r : sim.replies) r.askedUs = 2000;
    cases.push_back({"the earlier same read's late answer passed over in the later read's first try", t, sim,
                     J::kExcused, "the line was late", "passed it over"});
  }
  // A try that refused its request's own answer (776).
  cases.push_back({"a try refused its request's own answer",
                   {tryOf(other, 0, 1000), holding(tryOf(frame, 0, 90000, 20000, 83, 776), answer, 0, answer.size()),
                    tryOf(frame, 1, 115000), tryOf(frame, 2, 200000)},
                   {{took(other, 2000, 1), took(frame, 91000, 2), took(frame, 116000, 3), took(frame, 201000, 4)},
                    {reply(other, 2000, 1, 100000), answered(frame, answer, 91000, 2, 92000, 93000, 93000),
                     reply(frame, 201000, 4, 300000)}},
                   J::kProgramFault, "refused the simulator's answer to the request of try 1"});
  // Each try held the beginning of its answer at its look, the rest due
  // 2 ms after the answer began and written by the simulator only after
  // the program had given the try up.
  {
    std::vector<SGivenUpTry> t;
    test::SimSeen sim;
    for (uint64_t k = 0; k < 3; ++k) {
      const SGivenUpTry& base = three[k];
      t.push_back(holding(withPiece(base, Piece::kRead, 5100, std::vector<uint8_t>(answer.begin(), answer.begin() + 10)),
                          answer, 0, 10));
      sim.taken.push_back(took(frame, base.WrittenUs + 1000, 20 + k));
      sim.replies.push_back(answered(frame, answer, base.WrittenUs + 1000, 20 + k, base.WrittenUs + 5000,
                                     base.WrittenUs + 7000, base.WrittenUs + 90000));
    }
    cases.push_back({"each try held its answer's beginning, the rest written late", t, sim, J::kExcused,
                     "the line was late"});
    for (test::SimReply& r : sim.replies) r.dueEndUs = r.endedUs;
    cases.push_back({"the same, the rest due after the program's look", t, sim, J::kNoExcuse,
                     "nothing tells that the line kept the rest"});
  }
  // A try ended on a bad check sum: it began with the rest of the answer
  // to the try before, which the simulator was still writing, due before,
  // when this try was written.
  {
    const std::vector<SGivenUpTry> t = {
        tryOf(frame, 0, 5000),
        holding(withPiece(tryOf(frame, 1, 90000, 9000, 83, 774), Piece::kRead, 2000, answer, 5), answer, 5, 16),
        tryOf(frame, 2, 175000)};
    test::SimSeen sim = {{took(frame, 6000, 1), took(frame, 91000, 2), took(frame, 176000, 3)},
                         {answered(frame, answer, 6000, 1, 87500, 88000, 92000),
                          answered(frame, answer, 91000, 2, 300000, 300800, 300800),
                          answered(frame, answer, 176000, 3, 300900, 301700, 301700)}};
    sim.replies[0].askedUs = 2000;
    cases.push_back({"a try ended on the rest of the answer to the try before, written late", t, sim, J::kExcused,
                     "the line was late"});
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const J j = test::JudgeMiss(1, c.tries, c.sim, !c.ascii, c.ascii);
    EXPECT_EQ(j.kind, c.kind) << j.text;
    EXPECT_NE(j.text.find(c.says), std::string::npos) << j.text;
    if (c.never) {
      EXPECT_EQ(j.text.find(c.never), std::string::npos) << j.text;
    }
  }
}

// The simulator program's lines for a request taken in and for a reply
// read back as what they record, and other lines are none.
TEST(MainFormScan, TheSimulatorsLinesForARequestAndAReplyAreRead) {
  sim::SSimLate reply;
  reply.Station = 12;
  reply.Request = {0x0C, 0x03, 0x00, 0x00, 0x00, 0x08, 0x45, 0x12};
  reply.ArrivedAtUs = 81234567890ull;
  reply.DueUs = 150000;
  reply.AskedUs = 40000;
  reply.Read = 77;
  reply.BeganAtUs = 81234720011ull;
  reply.DueEndAtUs = 81234719000ull;
  reply.EndedAtUs = 81234721500ull;
  reply.Reply = {0x0C, 0x03, 0x02, 0x00, 0x07, 0x05, 0x84};
  const auto r = test::ParseSimReplyLine(QByteArray::fromStdString(sim::FormatSimReply(reply) + "\n"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->station, 12);
  EXPECT_EQ(r->request, reply.Request);
  EXPECT_EQ(r->arrivedUs, reply.ArrivedAtUs);
  EXPECT_EQ(r->dueUs, 150000);
  EXPECT_EQ(r->askedUs, 40000);
  EXPECT_EQ(r->read, 77u);
  EXPECT_EQ(r->beganUs, reply.BeganAtUs);
  EXPECT_EQ(r->dueEndUs, reply.DueEndAtUs);
  EXPECT_EQ(r->endedUs, reply.EndedAtUs);
  EXPECT_EQ(r->reply, reply.Reply);
  EXPECT_FALSE(r->altered);
  reply.Altered = true;
  const auto altered = test::ParseSimReplyLine(QByteArray::fromStdString(sim::FormatSimReply(reply)));
  ASSERT_TRUE(altered.has_value());
  EXPECT_TRUE(altered->altered);
  const sim::SSimDropped dropped{{0x00, 0x01, 0x03}, 81234567999ull};
  const auto d = test::ParseSimDroppedLine(QByteArray::fromStdString(sim::FormatSimDropped(dropped) + "\n"));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->bytes, dropped.Data);
  EXPECT_EQ(d->readUs, dropped.ReadAtUs);
  EXPECT_FALSE(test::ParseSimReplyLine(QByteArray::fromStdString(sim::FormatSimDropped(dropped))).has_value());
  EXPECT_FALSE(test::ParseSimDroppedLine(QByteArray::fromStdString(sim::FormatSimReply(reply))).has_value());
  EXPECT_FALSE(test::ParseSimTakenLine(QByteArray::fromStdString(sim::FormatSimReply(reply))).has_value());
  for (const bool answered : {true, false}) {
    sim::SSimTaken taken;
    taken.Station = 3;
    taken.Request = {0x03, 0x06, 0x00, 0x01};
    taken.ArrivedAtUs = 81234567891ull;
    taken.Read = 78;
    taken.Answered = answered;
    const auto t = test::ParseSimTakenLine(QByteArray::fromStdString(sim::FormatSimTaken(taken) + "\n"));
    ASSERT_TRUE(t.has_value()) << sim::FormatSimTaken(taken);
    EXPECT_EQ(t->station, 3);
    EXPECT_EQ(t->request, taken.Request);
    EXPECT_EQ(t->arrivedUs, taken.ArrivedAtUs);
    EXPECT_EQ(t->read, 78u);
    EXPECT_EQ(t->answered, answered);
    EXPECT_FALSE(test::ParseSimReplyLine(QByteArray::fromStdString(sim::FormatSimTaken(taken))).has_value());
  }
  for (const char* other : {
           "station 1 request 0103 read 1 arrived_us 5 asked_us 0 due_us 0",
           "station 1 request 0103 read 1 arrived_us 5 asked_us 0 due_us 0 began_us 9",
           "station 1 request 0103 read 1 arrived_us 5 asked_us 0 due_us 0 began_us 9 due_end_us 9 ended_us 9 "
           "reply 0103 again",
           "station 1 request 0103 read 1 arrived_us 5 asked_us 0 due_us 0 began_us 9 due_end_us 9 ended_us 9 reply",
           "station x request 0103 read 1 arrived_us 5 asked_us 0 due_us 0 began_us 9",
           "station 1 request 010 read 1 arrived_us 5 asked_us 0 due_us 0 began_us 9",
           "station 1 request 0103 read 1 arrived_us 5 asked_us 0 due_us -1 began_us 9",
           "station 1 took 0103 read 1 arrived_us 5 answered",
           "station 1 took 010 read 1 arrived_us 5",
           "tavi-sim: late reply to station 1: due 0 ms after the request, began 130 ms after it",
           "",
       }) {
    EXPECT_FALSE(test::ParseSimReplyLine(other).has_value()) << other;
    EXPECT_FALSE(test::ParseSimTakenLine(other).has_value()) << other;
  }
}

}  // namespace
}  // namespace tavi
