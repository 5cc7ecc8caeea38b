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
// Connect is pressed once more only where the simulator's record shows it
// late for a try the program gave up for that controller: its thread held
// past the program's wait through the first scan, as a busy machine holds
// it. The test's output then says why. A silence, a lateness a fault asked
// for, or replies the line lost as the test asked excuse nothing. Under
// the old protocol no MANU mode follows the scan.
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
      {"replies lost on the way, as the test asks", false, 2, {{2, kLost}}, false, false, 1,
       "the line lost it, as the test asked"},
      {"old protocol, replies lost on the way, as the test asks", true, 2, {{2, kLost}}, false, false, 1,
       "the line lost it, as the test asked"},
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

// The request the program gave up, judged by one rule from what the
// simulator took in, wrote and dropped, try by try in the order it read
// them, the program's record telling how: the miss is the line's only
// where the simulator's record shows it late for a try (a reply's last
// byte after the program's last look though due before the wait was over,
// a request read after the try was given up, another request's late reply
// glued in front of the reply or ended on); a fault the test asked for
// excuses nothing; everything else is the program's, named with both
// records. While the simulator has not told its side of a try, the
// judgement waits, and says whether the simulator took the request in.
TEST(MainFormScan, AMissIsTheLinesOnlyWhereTheSimulatorsRecordShowsItLate) {
  const std::vector<uint8_t> frame = {0x02, 0x03, 0x00, 0x00, 0x00, 0x08, 0x44, 0x3F};
  const std::vector<uint8_t> other = {0x02, 0x03, 0x00, 0x07, 0x00, 0x01, 0x35, 0xFA};
  const std::vector<uint8_t> station1 = {0x01, 0x03, 0x00, 0x00, 0x00, 0x08, 0x44, 0x0C};
  char text[kAsciiFrameBuf] = {};
  ASSERT_EQ(AsciiBuildFrame(text, 1, "T4", 43), 0);
  const std::vector<uint8_t> oldFrame(text, text + kAsciiFrameLen);
  char oldText[kAsciiFrameBuf] = {};
  ASSERT_EQ(AsciiBuildFrame(oldText, 1, "T4", 43), 0);
  oldText[1] = 'U';  // an answer's first bytes: STX, 'U', the axis digit
  const std::vector<uint8_t> oldAnswer(oldText, oldText + kAsciiFrameLen);
  // The answers the simulator writes: to `frame` (eight registers of
  // station 2), to `other`, and to station 1's read.
  std::vector<uint8_t> answer = {0x02, 0x03, 0x10};
  for (uint8_t b = 0x11; b <= 0x20; ++b) answer.push_back(b);
  answer.resize(answer.size() + 2);
  AppendModbusCrc(answer.data(), answer.size() - 2);
  std::vector<uint8_t> otherAnswer = {0x02, 0x03, 0x02, 0x00, 0x05, 0x00, 0x00};
  AppendModbusCrc(otherAnswer.data(), otherAnswer.size() - 2);
  std::vector<uint8_t> station1Answer = {0x01, 0x03, 0x02, 0x00, 0x09, 0x00, 0x00};
  AppendModbusCrc(station1Answer.data(), station1Answer.size() - 2);

  // A try of station 2 at 115,200 bps, whose window in the scan is 83 ms,
  // last looked at waitedUs after it was written, with what the line held
  // then.
  struct SLook {
    size_t waiting = 0, unread = 0;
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
    std::copy(f.begin(), f.end(), t.Frame);
    return t;
  };
  using Piece = CCommUnit::EPiece;
  // What the try's receives read (at atUs after its write), and the frame
  // it held at its end.
  auto withPiece = [](SGivenUpTry t, Piece kind, uint64_t atUs, const std::vector<uint8_t>& bytes) {
    CCommUnit::SPiece& p = t.Pieces.Piece[t.Pieces.Count++];
    p.Kind = kind;
    p.AtUs = t.WrittenUs + atUs;
    p.Bytes = static_cast<uint32_t>(bytes.size());
    p.HeadLen = static_cast<uint8_t>(std::min(bytes.size(), kPieceHeadMax));
    std::copy_n(bytes.begin(), p.HeadLen, p.Head);
    return t;
  };
  auto holding = [](SGivenUpTry t, const std::vector<uint8_t>& bytes, size_t n) {
    t.Held = n;
    std::copy_n(bytes.begin(), std::min(n, kLookHeadMax), t.HeldHead);
    return t;
  };
  // Three tries of one request, written at 5, 90 and 175 ms, each last
  // looked at 83 ms after it was written with nothing on the line.
  const std::vector<SGivenUpTry> three = {tryOf(frame, 0, 5000), tryOf(frame, 1, 90000), tryOf(frame, 2, 175000)};
  // What the simulator took in (read: its number in the order read) and
  // wrote: a reply to a request taken in at arrivedUs, its bytes written
  // from beganUs to endedUs, its last byte due at dueEndUs (what its own
  // answer asked, and its station's replies before it).
  auto took = [](const std::vector<uint8_t>& f, uint64_t arrivedUs, uint64_t read, bool answered = true,
                 int station = 2) { return test::SimTaken{station, f, arrivedUs, read, answered}; };
  auto wrote = [](const std::vector<uint8_t>& req, const std::vector<uint8_t>& bytes, uint64_t arrivedUs,
                  uint64_t read, uint64_t beganUs, uint64_t endedUs, uint64_t dueEndUs, int station = 2) {
    test::SimReply r;
    r.station = station;
    r.request = req;
    r.arrivedUs = arrivedUs;
    r.read = read;
    r.beganUs = beganUs;
    r.endedUs = endedUs;
    r.dueEndUs = dueEndUs;
    r.askedUs = r.dueUs = static_cast<int64_t>(dueEndUs - arrivedUs);
    r.reply = bytes;
    return r;
  };
  // Each try of `tries` taken in `arrive` after it was written, its answer
  // due `due` after that and written from `began` after the try's write,
  // 0.8 ms long.
  auto each = [&](const std::vector<SGivenUpTry>& tries, uint64_t arrive, uint64_t due, uint64_t began) {
    test::SimSeen s;
    for (size_t k = 0; k < tries.size(); ++k) {
      const uint64_t w = tries[k].WrittenUs, at = w + arrive;
      s.taken.push_back(took(frame, at, 10 + k));
      s.replies.push_back(wrote(frame, answer, at, 10 + k, w + began, w + began + 800, at + due + 800));
    }
    return s;
  };
  // Each answered at once, in its try's window, and each written after all
  // three tries had been given up (300 ms on).
  const test::SimSeen atOnce = each(three, 300, 400, 700);
  auto afterAll = [&](const std::vector<SGivenUpTry>& tries) {
    test::SimSeen s = each(tries, 1000, 1000, 0);
    for (size_t k = 0; k < s.replies.size(); ++k) {
      s.replies[k].beganUs = 300000 + 1000 * k;
      s.replies[k].endedUs = s.replies[k].beganUs + 800;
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
      // The program's.
      {"each reply written at once, nothing of it waiting at the look nor read", three, atOnce, J::kProgramFault,
       "the program lost try 1 of station 2's request 02 03 00 00 00 08 44 3F"},
      {"the same, as told", three, atOnce, J::kProgramFault,
       "wrote its answer from +0.7 ms to +1.5 ms, before the program's last look at +83.0 ms; nothing of it was waiting "
       "at the look, and its receives read nothing: it was lost before the program's record noted anything"},
      {"every try given up 1 ms after it was written",
       {tryOf(frame, 0, 5000, 1000), tryOf(frame, 1, 15000, 1000), tryOf(frame, 2, 25000, 1000)}, afterAll(three),
       J::kProgramFault, "it gave the try up before its window had passed"},
      {"tries given a window shorter than the line's",
       {tryOf(frame, 0, 5000, 20500, 20), tryOf(frame, 1, 35000, 20500, 20), tryOf(frame, 2, 65000, 20500, 20)}, {},
       J::kProgramFault, "a window of 20 ms, less than the 83 ms the line gives a reply of station 2"},
      {"every try taken in, none answered, one given a window shorter than the line's",
       {tryOf(frame, 0, 5000), tryOf(frame, 1, 90000), tryOf(frame, 2, 175000, 20500, 20)},
       {{took(frame, 6000, 1, false), took(frame, 91000, 2, false), took(frame, 176000, 3, false)}, {}},
       J::kProgramFault, "the program lost try 3"},
      // The line's.
      {"every reply written after the program gave its try up", three, afterAll(three), J::kExcused,
       ", though due at +1.8 ms"},
      {"the requests read 300 ms late, each answered at once", three, each(three, 300000, 100, 300100), J::kExcused,
       "the simulator read the request after the try was given up"},
      // Faults the test asked for.
      {"every try taken in, none answered", three,
       {{took(frame, 6000, 1, false), took(frame, 91000, 2, false), took(frame, 176000, 3, false)}, {}},
       J::kNoExcuse, "the simulator answered none of the tries"},
      {"every reply asked 400 ms after its request came", three, each(three, 1000, 400000, 401000), J::kNoExcuse,
       "was asked to answer past the program's last look"},
      // The simulator's side still to come, told as far as it goes.
      {"the last try not taken in", three,
       {{took(frame, 6000, 1), took(frame, 91000, 2)},
        {wrote(frame, answer, 6000, 1, 400000, 400800, 7000), wrote(frame, answer, 91000, 2, 401000, 401800, 92000)}},
       J::kPending, "try 3: the simulator did not take its request in"},
      {"the last try taken in, its reply not written yet", three,
       {{took(frame, 6000, 1, false), took(frame, 91000, 2, false), took(frame, 176000, 3)}, {}}, J::kPending,
       "try 3: the simulator took its request in at +1.0 ms and has written no reply to it"},
  };

  // The last try's answer written in its window (its request 50 ms on the
  // way) and waiting at its look, unread; the others' after all three.
  {
    std::vector<SGivenUpTry> t = three;
    t.back() = tryOf(frame, 2, 175000, 83000, 83, 769, {21, 21});
    test::SimSeen sim = afterAll(three);
    sim.taken.back().arrivedUs = sim.replies.back().arrivedUs = 225000;
    sim.replies.back().beganUs = 235000;
    sim.replies.back().endedUs = 235800;
    sim.replies.back().dueEndUs = 226000;
    cases.push_back({"the last try's answer waiting at its look, unread", t, sim, J::kProgramFault,
                     "it left 21 of the 21 bytes waiting at the look unread"});
    // The same passed over, or held whole at the look.
    t.back() = withPiece(withPiece(three.back(), Piece::kRead, 61000, answer), Piece::kPassedOver, 61100, answer);
    cases.push_back({"the last try passed its own answer over", t, sim, J::kProgramFault,
                     "its receive read it whole and passed it over"});
    t.back() = holding(withPiece(three.back(), Piece::kRead, 61000, answer), answer, answer.size());
    cases.push_back({"the last try held its whole answer at its look and was given up", t, sim, J::kProgramFault,
                     "its receive held it whole at the look and gave it up"});
    // Its beginning held at the look, the rest written 80 ms before it.
    t.back() = holding(withPiece(three.back(), Piece::kRead, 2000, std::vector<uint8_t>(answer.begin(), answer.begin() + 10)),
                       answer, 10);
    sim.taken.back().arrivedUs = sim.replies.back().arrivedUs = 176000;
    sim.replies.back().beganUs = 176500;
    sim.replies.back().endedUs = 178000;
    sim.replies.back().dueEndUs = 177300;
    cases.push_back({"the last try held its answer's beginning, the rest written 80 ms before its look", t, sim,
                     J::kProgramFault, "it held its first 10 bytes at the look, its last byte already written"});
    // Each try read its answer at once and made nothing of it.
    std::vector<SGivenUpTry> read;
    for (const SGivenUpTry& r : three) read.push_back(withPiece(r, Piece::kRead, 1000, answer));
    cases.push_back({"each try read its answer at once and made nothing of it", read, atOnce, J::kProgramFault,
                     "its receive read it and made nothing of it"});
  }
  // Each request reached the simulator with its check bytes spoilt: the
  // simulator dropped each and took none in.
  {
    std::vector<uint8_t> bad = frame;
    bad.back() ^= 0x01;
    test::SimSeen sim;
    for (const SGivenUpTry& t : three) sim.dropped.push_back({bad, t.WrittenUs + 300});
    cases.push_back({"each request's check bytes spoilt on the way", three, sim, J::kProgramFault,
                     "its request reached the simulator spoilt: the simulator dropped 8 bytes read at +0.3 ms (02 03 "
                     "00 00 00 08 44 3E), the try's own frame"});
    // None taken in, station 1's request after them: the frame read behind
    // a stray byte and dropped, or never read at all.
    std::vector<uint8_t> glued = {0x00};
    glued.insert(glued.end(), frame.begin(), frame.end());
    sim = {};
    sim.taken.push_back(took(station1, 262000, 40, true, 1));
    sim.dropped.push_back({glued, 180000});
    cases.push_back({"none taken in, a try's frame dropped behind a stray byte", three, sim, J::kProgramFault,
                     "dropped 9 bytes read at +175.0 ms (00 02 03 00 00 00 08 44 3F), the try's own frame"});
    // The frame whole behind the old protocol's enquiry bursts written
    // before the rate change, all read in one piece (the other tries taken
    // in and answered after all three): late only where the simulator read
    // them after the try was given up.
    std::vector<uint8_t> bursts;
    for (int i = 0; i < 3; ++i) {
      bursts.push_back(0x02);
      bursts.insert(bursts.end(), 14, 0x05);
      bursts.push_back(0x03);
    }
    bursts.insert(bursts.end(), frame.begin(), frame.end());
    test::SimSeen gluedLate = afterAll(three);
    gluedLate.taken.erase(gluedLate.taken.begin());
    gluedLate.replies.erase(gluedLate.replies.begin());
    gluedLate.dropped = {{bursts, 180000}};
    cases.push_back({"the first try's frame read late behind the other protocol's bursts", three, gluedLate, J::kExcused,
                     "try 1: the simulator read its request at +175.0 ms, after the try was given up at +83.0 ms, "
                     "glued behind 48 bytes written before it"});
    gluedLate.dropped = {{glued, 180000}};
    cases.push_back({"the first try's frame read late behind a stray byte", three, gluedLate, J::kProgramFault,
                     "dropped 9 bytes read at +175.0 ms (00 02 03 00 00 00 08 44 3F), the try's own frame"});
    gluedLate.dropped = {{bursts, 5300}};
    cases.push_back({"the first try's frame read in time behind the other protocol's bursts", three, gluedLate,
                     J::kProgramFault, "dropped 56 bytes read at +0.3 ms"});
    sim.dropped.clear();
    cases.push_back({"none taken in, station 1's request taken after them", three, sim, J::kProgramFault,
                     "its request never reached the simulator, which took in the request 01 03 00 00 00 08 44 0C of "
                     "station 1 after it"});
    sim.taken.clear();
    cases.push_back({"none taken in, nothing taken after them", three, sim, J::kPending,
                     "the simulator did not take its request in"});
    // The first try taken in and answered late by a simulator started
    // anew, whose record follows an earlier one's: that one's request, read
    // before the tries with a higher number, is not one read past them.
    sim.taken = {took(station1, 1000, 40, true, 1), took(frame, 6000, 1)};
    sim.replies = {wrote(frame, answer, 6000, 1, 150000, 152000, 7500)};
    cases.push_back({"the other tries not taken in, an earlier simulator's record before them", three, sim,
                     J::kPending, "the simulator did not take its request in"});
  }
  // A try that ended early on bytes that did not fit.
  {
    std::vector<SGivenUpTry> t = three;
    const test::SimSeen late = afterAll(three);
    // Its own answer, refused (776); or read and gone (776, nothing held).
    t.front() = holding(withPiece(tryOf(frame, 0, 5000, 2000, 83, 776), Piece::kRead, 1600, answer), answer,
                        answer.size());
    test::SimSeen sim = late;
    sim.replies.front() = wrote(frame, answer, 6000, 10, 6300, 6900, 6700);
    cases.push_back({"a try refused its request's own answer", t, sim, J::kProgramFault,
                     "its receive ended on it whole and refused it (code 776)"});
    t.front() = withPiece(tryOf(frame, 0, 5000, 2000, 83, 776), Piece::kRead, 1600, answer);
    cases.push_back({"a try ended 776 on its own answer, holding nothing at its end", t, sim, J::kProgramFault,
                     "its receive read it and made nothing of it"});
    // A spoilt frame, the simulator's answer written in its window.
    t.front() = tryOf(frame, 0, 5000, 9000, 83, 774);
    sim.replies.front() = wrote(frame, answer, 6000, 10, 7000, 7800, 7800);
    cases.push_back({"a try ended on a spoilt frame, its answer written in its window", t, sim, J::kProgramFault,
                     "wrote its answer from +2.0 ms to +2.8 ms, before the program's last look at +9.0 ms"});
    // Its answer as a fault altered it.
    std::vector<uint8_t> wrong = answer;
    wrong[0] = 0x03;
    AppendModbusCrc(wrong.data(), wrong.size() - 2);
    test::SimReply altered = wrote(frame, wrong, 6000, 10, 7000, 7800, 7800);
    altered.altered = true;
    sim.replies.front() = altered;
    t.front() = holding(tryOf(frame, 0, 5000, 3000, 83, 776), wrong, wrong.size());
    cases.push_back({"a try ended on its answer as a fault altered it", t, sim, J::kExcused,
                     "the try ended on that reply as a fault altered it"});
    cases.push_back({"a try ended on its answer as a fault altered it, alone", {t.front()}, {{sim.taken[0]}, {altered}},
                     J::kNoExcuse, "a fault the test asked for spoilt every try"});
    // The late reply of an earlier request of the station (due before the
    // try was written), ended on (776).
    t.front() = holding(tryOf(frame, 0, 5000, 3000, 83, 776), otherAnswer, otherAnswer.size());
    sim = late;
    sim.taken.insert(sim.taken.begin(), took(other, 1000, 9));
    sim.replies.push_back(wrote(other, otherAnswer, 1000, 9, 7000, 7600, 1600));
    sim.replies.front().dueEndUs = sim.replies.front().endedUs;  // its own answer asked past the look
    cases.push_back({"a try ended on the late reply to an earlier request of the station", t, sim, J::kExcused,
                     "the try ended on 7 bytes beginning with the 7-byte reply of station 2 to 02 03 00 07 00 01 35 FA"});
    // The same reply asked by a fault to come in the try's window: a fault
    // the test asked for; or the try's own answer, due before the try
    // ended, written late.
    sim.replies.back().dueEndUs = 7600;
    cases.push_back({"the same, asked by a fault to come in the try's window", {t.front()},
                     {{took(other, 1000, 9), took(frame, 5300, 10)},
                      {sim.replies.back(), wrote(frame, answer, 5300, 10, 300000, 300800, 300800)}},
                     J::kNoExcuse,
                     "beginning with the 7-byte reply of station 2 to 02 03 00 07 00 01 35 FA (due at +2.6 ms, written "
                     "from +2.0 ms to +2.6 ms), as a fault asked"});
    cases.push_back({"the same, the try's own answer, due before the try ended, written late", {t.front()},
                     {{took(other, 1000, 9), took(frame, 5300, 10)},
                      {sim.replies.back(), wrote(frame, answer, 5300, 10, 300000, 300800, 6100)}},
                     J::kExcused, "the last byte of that reply went"});
    // The rest of the answer to the try before, which the simulator was
    // still writing when this try was written, due before (774).
    t = three;
    t[1] = holding(withPiece(tryOf(frame, 1, 90000, 9000, 83, 774), Piece::kRead, 2000,
                             std::vector<uint8_t>(answer.begin() + 5, answer.end())),
                   std::vector<uint8_t>(answer.begin() + 5, answer.end()), answer.size() - 5);
    sim = late;
    sim.replies[0] = wrote(frame, answer, 6000, 10, 87500, 92000, 8000);
    cases.push_back({"a try ended on the rest of the answer to the try before, written late", t, sim, J::kExcused,
                     "the line was late"});
  }
  // Station 1's reply, due before the try was written, written late and
  // glued in front of the try's own answer: one frame to the program.
  {
    std::vector<uint8_t> both = station1Answer;
    both.insert(both.end(), answer.begin(), answer.end());
    const test::SimSeen sim = {{took(station1, 1000, 8, true, 1), took(frame, 5300, 9)},
                               {wrote(station1, station1Answer, 1000, 8, 5600, 6200, 1600, 1),
                                wrote(frame, answer, 5300, 9, 6200, 7000, 6100)}};
    cases.push_back({"a try ended on its answer glued behind station 1's late reply",
                     {holding(withPiece(tryOf(frame, 0, 5000, 6000, 83, 774), Piece::kRead, 2100, both), both,
                              both.size())},
                     sim, J::kExcused,
                     "glued in front of it the simulator wrote the 7-byte reply of station 1 to 01 03 00 00 00 08 44 "
                     "0C (due at -3.4 ms, written from +0.6 ms to +1.2 ms), which was due before the try was written"});
    cases.push_back({"a try read its answer glued behind station 1's late reply and gave it up",
                     {withPiece(tryOf(frame, 0, 5000), Piece::kRead, 2100, both)}, sim, J::kExcused,
                     "glued in front of it the simulator wrote the 7-byte reply of station 1"});
    // The same with station 1's reply written on time (due after the try
    // was written, as a fault asked): the program's to take apart.
    test::SimSeen onTime = sim;
    onTime.replies[0].dueEndUs = 6200;
    cases.push_back({"the same, station 1's reply due after the try was written",
                     {withPiece(tryOf(frame, 0, 5000), Piece::kRead, 2100, both)}, onTime, J::kProgramFault,
                     "its receives read 28 bytes and made nothing of them"});
  }
  // The rest of the first try's answer, which the simulator began late and
  // still wrote after the second try was written (the beginning went with
  // the second try's purge), glued in front of the second try's own answer.
  {
    std::vector<uint8_t> both(answer.begin() + 8, answer.end());
    both.insert(both.end(), answer.begin(), answer.end());
    const std::vector<SGivenUpTry> t = {three[0], withPiece(tryOf(frame, 1, 90000), Piece::kRead, 2100, both)};
    const test::SimSeen sim = {{took(frame, 5300, 9), took(frame, 90300, 10)},
                               {wrote(frame, answer, 5300, 9, 87000, 91000, 6100),
                                wrote(frame, answer, 90300, 10, 91200, 92000, 91100)}};
    cases.push_back({"a try read its answer glued behind the rest of the try before's late answer", t, sim,
                     J::kExcused,
                     "glued in front of it the simulator wrote the 21-byte reply of station 2 to 02 03 00 00 00 08 44 "
                     "3F (due at -83.9 ms, written from -3.0 ms to +1.0 ms), which was due before the try was written"});
    // The same with the try before's answer due after this try was written
    // (as a fault asked): the program's to take apart.
    test::SimSeen onTime = sim;
    onTime.replies[0].dueEndUs = 90500;
    cases.push_back({"the same, the try before's answer due after this try was written", t, onTime,
                     J::kProgramFault, "its receives read 34 bytes and made nothing of them"});
  }
  // Another request's late answer passed over in the last try's window,
  // this request's own written after each try; the same read asked before
  // (a poll), its tries given up and its late answer passed over in the
  // first try of the read asked again.
  {
    std::vector<SGivenUpTry> t = three;
    t.back() = withPiece(withPiece(t.back(), Piece::kRead, 4000, otherAnswer), Piece::kPassedOver, 4100, otherAnswer);
    test::SimSeen sim = afterAll(three);
    sim.taken.insert(sim.taken.begin(), took(other, 1000, 9));
    sim.replies.push_back(wrote(other, otherAnswer, 1000, 9, 178000, 178500, 1500));
    cases.push_back({"the last try passed over another request's late answer, its own written after it", t, sim,
                     J::kExcused, "the line was late"});
    std::vector<SGivenUpTry> again = three;
    for (uint64_t k = 0; k < 3; ++k) again.push_back(tryOf(frame, int(k), 300000 + 85000 * k));
    again[3] = withPiece(withPiece(again[3], Piece::kRead, 3000, answer), Piece::kPassedOver, 3100, answer);
    test::SimSeen twice;
    for (uint64_t k = 0; k < 6; ++k) twice.taken.push_back(took(frame, again[k].WrittenUs + 1000, 60 + k));
    twice.replies.push_back(wrote(frame, answer, 6000, 60, 302000, 302800, 7000));
    for (uint64_t k = 1; k < 6; ++k)
      twice.replies.push_back(wrote(frame, answer, again[k].WrittenUs + 1000, 60 + k, 600000 + 1000 * k,
                                    600800 + 1000 * k, again[k].WrittenUs + 2000));
    cases.push_back({"the earlier same read's late answer passed over in the later read's first try", again, twice,
                     J::kExcused, "the line was late", "passed it over"});
    // The request whose tries all went, judged before a later request of
    // the station given up once.
    std::vector<SGivenUpTry> later = three;
    later.push_back(tryOf(other, 0, 400000));
    test::SimSeen both = atOnce;
    both.taken.push_back(took(other, 401000, 20));
    both.replies.push_back(wrote(other, otherAnswer, 401000, 20, 500000, 500800, 401900));
    cases.push_back({"a later request given up once does not hide the one given up to its last try", later, both,
                     J::kProgramFault, "the program lost try 1 of station 2's request 02 03 00 00 00 08"});
  }
  // A reply of one try that answers the next: the first try's, asked 150 ms
  // (of a 100-ms window), would have come in the second try's window had
  // the simulator read the three as they were written; it read them at
  // once 203 ms after the first, and answered as asked from there (the old
  // protocol).
  {
    std::vector<SGivenUpTry> t;
    for (int k = 0; k < 3; ++k) t.push_back(tryOf(oldFrame, k, 5000 + 100500 * uint64_t(k), 100400, 100));
    const uint64_t readAt = t.back().WrittenUs + 2000;
    test::SimSeen sim;
    for (uint64_t k = 0; k < 3; ++k) {
      sim.taken.push_back(took(oldFrame, readAt, 90 + k));
      const uint64_t due = readAt + (k == 0 ? 150000 : 250000);
      sim.replies.push_back(wrote(oldFrame, oldAnswer, readAt, 90 + k, due + 1000 * k, due + 1000 * k + 1400, due + 1400));
    }
    cases.push_back({"old protocol: the first try's answer asked into the second's window, the three read late", t,
                     sim, J::kExcused, "the last byte of the reply to try 1 went", nullptr, true});
    // A look 610 ms after the write, nothing waiting, each answer written
    // 123.8 ms after its try: the program's.
    std::vector<SGivenUpTry> slow;
    test::SimSeen slowSim;
    for (uint64_t k = 0; k < 3; ++k) {
      slow.push_back(tryOf(oldFrame, int(k), 2000000 + 620000 * k, 610000, 100));
      const uint64_t w = slow.back().WrittenUs;
      slowSim.taken.push_back(took(oldFrame, w + 85000, 70 + k));
      slowSim.replies.push_back(wrote(oldFrame, oldAnswer, w + 85000, 70 + k, w + 123800, w + 125200, w + 124600));
    }
    cases.push_back({"old protocol: a look 610 ms after the write, nothing waiting, the answer written at +123.8 ms",
                     slow, slowSim, J::kProgramFault, "it was lost before the program's record noted anything",
                     nullptr, true});
  }
  // Each try of a station at 230,400 bps with a frame limit of 160 bytes
  // (a 94-ms window), its answer begun 7.4 ms after it, the program's last
  // look 307 ms after it with nothing waiting: the program's.
  {
    std::vector<SGivenUpTry> t;
    test::SimSeen sim;
    for (uint64_t k = 0; k < 3; ++k) {
      SGivenUpTry g = tryOf(frame, int(k), 1000000 + 310000 * k, 307000, 94);
      g.Rate = 230400;
      g.FrameLimit = 160;
      t.push_back(g);
      sim.taken.push_back(took(frame, g.WrittenUs + 1000, 50 + k));
      sim.replies.push_back(wrote(frame, answer, g.WrittenUs + 1000, 50 + k, g.WrittenUs + 7400, g.WrittenUs + 8400,
                                  g.WrittenUs + 8100));
    }
    cases.push_back({"a look 307 ms after the write, nothing waiting, the answer written at +7.4 ms (94-ms window)", t,
                     sim, J::kProgramFault, "from +7.4 ms to +8.4 ms, before the program's last look at +307.0 ms"});
    // The answers lost on the line as the test asked.
    for (test::SimReply& r : sim.replies) r.lost = true;
    cases.push_back({"the same, each answer lost on the line as the test asked", t, sim, J::kNoExcuse,
                     "the line lost it, as the test asked"});
  }
  // Each try held its answer's beginning at its look, the rest due 2 ms
  // after the answer began and written only after the look; the same with
  // the rest due after the look.
  {
    std::vector<SGivenUpTry> t;
    test::SimSeen sim;
    for (uint64_t k = 0; k < 3; ++k) {
      const SGivenUpTry& base = three[k];
      t.push_back(holding(withPiece(base, Piece::kRead, 5100, std::vector<uint8_t>(answer.begin(), answer.begin() + 10)),
                          answer, 10));
      sim.taken.push_back(took(frame, base.WrittenUs + 1000, 20 + k));
      sim.replies.push_back(wrote(frame, answer, base.WrittenUs + 1000, 20 + k, base.WrittenUs + 5000,
                                  base.WrittenUs + 90000, base.WrittenUs + 7000));
    }
    cases.push_back({"each try held its answer's beginning, the rest written late", t, sim, J::kExcused,
                     "the line was late"});
    for (test::SimReply& r : sim.replies) r.dueEndUs = r.endedUs;
    cases.push_back({"the same, the rest due after the program's look", t, sim, J::kNoExcuse,
                     "was asked to answer past the program's last look"});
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
