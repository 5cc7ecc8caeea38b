// Link faults over the in-process fake line: the real port object, queues
// and communication thread on one end, the simulator on the other. Each
// case checks the error code, the number of tries and what reached the
// register image.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "LinkTestUtil.h"
#include "common/ErrCodes.h"
#include "link/CommThread.h"
#include "link/Crc.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/FakeLine.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"
#include "tests/support/GapLine.h"

namespace tavi {
namespace {

// The link runs with the program's reply time-out (test::kProgramReplyMs),
// so that a reply a loaded machine's simulator thread sends late is not
// taken for a lost one and tried again; the tests of a controller that
// does not answer (or not in time) give up soon (test::kGiveUpSoonMs).
constexpr int kTimeoutMs = test::kGiveUpSoonMs;
constexpr uint16_t kReg = 0x0610;  // INP of the controller parameters
constexpr uint16_t kSentinel = 0xDEAD;
constexpr int kOtherAxis = 5;      // connected, but nobody answers for it

class FaultTest : public ::testing::Test {
 public:
  void SetUp() override {
    test::ResetLinkState();
    sim::SAxisConfig c;
    c.Station = 1;
    ctl = &bus.AddAxis(c);
    test::InstallSimMap(0, *ctl);
    SetAxisCnct(kOtherAxis, 1);
    auto dev = pair.TakeEnd(1);
    dev->Open("sim", 115200, nullptr);
    server = std::make_unique<sim::CSimServer>(bus, std::move(dev));
    server->Start();
    CommUnit().SetLine(pair.TakeEnd(0));
    ASSERT_EQ(CommUnit().Open("fake", 4), 0);
    thread = test::StartThread(test::kProgramReplyMs, &ui);
    replyMs = test::kProgramReplyMs;
  }
  void TearDown() override {
    thread.reset();
    server->Stop();
    CommUnit().Close();
    CommUnit().SetLine(nullptr);
  }

  // Queues one request and waits until it has succeeded or failed.
  void Run(const std::function<int()>& queue) {
    ui.Clear();
    CommUnit().SetLastErr(0);
    CommUnit().SetRcvCmplt(0);
    ASSERT_EQ(queue(), 0);
    test::WaitFor([] { return CommUnit().IsRcvCmplt() || CommUnit().LastErr() != 0; }, 3000);
    SleepMs(40);  // what follows a completed receive (failure handling, late bytes)
  }
  void ReadOne() {
    Run([] { return ModbusReadRegisters(0, kReg, 2, 1); });
  }
  void Fresh() {
    bus.ClearFaults();
    pair.SetSplit(1, 0, 0);
    SleepMs(30);
    SetAxisCnct(0, 1);
    SetRegImgVal(0, kReg, kSentinel);
    SetRegImgVal(0, kReg + 1, kSentinel);
    ctl->SetReg(kReg, 0x1234);
    ctl->SetReg(kReg + 1, 0x5678);
  }
  // Restarts the link with the reply time-out ms unless it runs with it.
  void UseReplyTimeout(int ms) {
    if (ms == replyMs) return;
    thread.reset();  // closes the port
    ASSERT_EQ(CommUnit().Open("fake", 4), 0);
    thread = test::StartThread(ms, &ui);
    replyMs = ms;
  }
  // A new thread whose UI lives on the thread of uiContext.
  void RestartWithUiOn(QObject* uiContext, int ms = test::kProgramReplyMs) {
    thread.reset();
    thread = std::make_unique<TCommThread>(CommUnit(), kProtocolModbus, false, SCommTimes{ms, 3000, 50, 200});
    replyMs = ms;
    thread->SetUi(&ui, uiContext);
    CommUnit().Open("fake", 4);
    thread->Start();
  }
  void Fault(const std::string& text) {
    sim::SFault f;
    std::string why;
    ASSERT_TRUE(sim::ParseFault(text, &f, &why)) << why;
    bus.AddFault(f);
  }

  FakeLinePair pair;
  sim::CSimBus bus;
  sim::CSimAxis* ctl = nullptr;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  int replyMs = 0;  // the time-out the link runs with
  test::RecordingUi ui;
};

TEST_F(FaultTest, TableOfFaults) {
  // Register values whose first two reply bytes complete a CRC-valid frame
  // of five bytes: station, 03, byte count, then these two.
  const uint8_t head[3] = {1, 3, 4};
  const uint16_t crcHead = ModbusCrc16(head, 3);
  struct Case {
    const char* name;
    std::function<void(FaultTest&)> arrange;
    int code;
    int minTries, maxTries;
    bool stored;
    // A try runs out of time: the case gives up soon, its replies that do
    // come are waited for as long as the program waits.
    bool timesOut = false;
  } cases[] = {
      {"good reply", [](FaultTest&) {}, 0, 1, 1, true},
      {"echo glued to the reply", [](FaultTest& t) { t.Fault("echo count=-1"); }, kErrChecksum, 3, 3, false},
      // The echo's third byte reads as a byte count: the try waits for the
      // rest and the reply behind the echo spoils it; the next try is clean.
      {"echo, reply after a silence", [](FaultTest& t) { t.Fault("echo ms=50"); }, 0, 2, 2, true},
      {"garbage before the reply once", [](FaultTest& t) { t.Fault("garbage bytes=3"); }, 0, 2, 2, true},
      {"garbage before every reply", [](FaultTest& t) { t.Fault("garbage bytes=3 count=-1"); }, kErrChecksum, 3, 3, false},
      // The byte count tells that more is due: the pause does not end it.
      {"CRC-valid prefix, then a pause",
       [crcHead](FaultTest& t) {
         t.ctl->SetReg(kReg, crcHead);
         t.Fault("gap at=5 ms=50");
       },
       0, 1, 1, true},
      {"CRC-valid prefix within the frame",
       [crcHead](FaultTest& t) {
         t.ctl->SetReg(kReg, crcHead);
         t.Fault("trickle bytes=5 ms=1");
       },
       0, 1, 1, true},
      {"late reply", [](FaultTest& t) { t.Fault("late ms=300"); }, 0, 2, 3, true, true},
      {"no reply", [](FaultTest& t) { t.Fault("noreply count=-1"); }, kErrRecvTimeout, 3, 3, false, true},
      {"bad CRC once", [](FaultTest& t) { t.Fault("badcrc"); }, 0, 2, 2, true},
      {"bad CRC always", [](FaultTest& t) { t.Fault("badcrc count=-1"); }, kErrChecksum, 3, 3, false},
      {"wrong station", [](FaultTest& t) { t.Fault("wrongstation count=-1"); }, kErrReplyFrame, 1, 1, false},
      {"wrong function code", [](FaultTest& t) { t.Fault("wrongfc count=-1"); }, kErrReplyFrame, 1, 1, false},
      {"exception 2", [](FaultTest& t) { t.Fault("exception code=2 count=-1"); }, 2, 1, 1, false},
      // A reply whose length is known from its byte count ends at its last
      // byte; one that falls short waits for the rest until the time-out.
      {"short byte count", [](FaultTest& t) { t.Fault("shortcount count=-1"); }, kErrRecvTimeout, 3, 3, false, true},
      {"one byte short, then silent", [](FaultTest& t) { t.Fault("cut bytes=1 count=-1"); }, kErrRecvTimeout, 3, 3,
       false, true},
      {"reply in three pieces 10 ms apart", [](FaultTest& t) { t.Fault("split 3 10 count=-1"); }, 0, 1, 1, true},
      // The second try's reply may itself be late on a loaded machine.
      {"one byte short once", [](FaultTest& t) { t.Fault("cut bytes=1"); }, 0, 2, 3, true, true},
      {"valid reply followed at once by garbage", [](FaultTest& t) { t.Fault("trailer bytes=3 count=-1"); }, 0, 1, 1,
       true},
      {"byte count beyond the frame limit", [](FaultTest& t) { t.Fault("bytecount code=0xFC count=-1"); },
       kErrReplyFrame, 1, 1, false},
      {"framing error", [](FaultTest& t) { t.pair.RaiseLineErrors(0, kLineFraming); }, kErrRecvFraming, 1, 1, false},
      {"input overflow", [](FaultTest& t) { t.pair.RaiseLineErrors(0, kLineBufferOverflow); }, kErrRecvOverflow, 1, 1,
       false},
      {"parity error", [](FaultTest& t) { t.pair.RaiseLineErrors(0, kLineParity); }, kErrComm, 1, 1, false},
      // The overrun ends the first try at once; the simulator's late answer
      // to it may still spoil the second, so a third try is allowed.
      {"overrun once", [](FaultTest& t) { t.pair.RaiseLineErrors(0, kLineOverrun); }, 0, 2, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseReplyTimeout(c.timesOut ? kTimeoutMs : test::kProgramReplyMs);
    Fresh();
    c.arrange(*this);
    const uint16_t want0 = ctl->Reg(kReg);
    ReadOne();
    EXPECT_EQ(CommUnit().LastErr(), c.code);
    const auto tx = ui.TxLines();
    EXPECT_GE(static_cast<int>(tx.size()), c.minTries);
    EXPECT_LE(static_cast<int>(tx.size()), c.maxTries);
    for (size_t i = 0; i < tx.size(); ++i) EXPECT_TRUE(tx[i].startsWith(QStringLiteral("[Tx:%1]").arg(i)));
    if (c.stored) {
      EXPECT_EQ(test::Img(0, kReg), want0);
      EXPECT_EQ(test::Img(0, kReg + 1), 0x5678);
    } else {
      EXPECT_EQ(test::Img(0, kReg), kSentinel);
      EXPECT_EQ(test::Img(0, kReg + 1), kSentinel);
    }
    std::lock_guard<std::mutex> g(ui.m);
    if (c.code > 0) {
      ASSERT_EQ(ui.errors.size(), 1u);
      EXPECT_EQ(ui.errors[0], std::make_pair(c.code, 0));
      EXPECT_EQ(IsAxisCnct(0), 0);
      EXPECT_EQ(IsAxisCommErr(0), 1);
      EXPECT_TRUE(CommUnit().IsOpen());  // another axis is still connected
    } else {
      EXPECT_TRUE(ui.errors.empty());
      EXPECT_EQ(IsAxisCnct(0), 1);
    }
  }
}

// What is left of one spoilt exchange (the real reply behind an echo, the
// late reply to a request already given up, the second reply to a request
// tried twice) must not be taken for the reply to the next request, which
// here goes to another controller at once. The simulator times each reply
// from its own request's arrival.
TEST_F(FaultTest, ASpoiltReplyCostsOnlyItsOwnRequest) {
  // A longer time-out than the other cases: each late reply falls 120 ms
  // or more away from the edges of the try it must miss or hit, so a
  // loaded machine does not move it across.
  constexpr int kSlowMs = 400;
  UseReplyTimeout(kSlowMs);
  sim::SAxisConfig c2;
  c2.Station = 2;
  sim::CSimAxis& second = bus.AddAxis(c2);
  test::InstallSimMap(1, second);
  struct Case {
    const char* name;
    std::vector<std::string> faults;
    int code;  // of the request to the first controller
  } cases[] = {
      {"echo, then the reply", {"echo ms=120 station=1", "late ms=200 station=2"}, 0},
      // The first try's reply comes 140 ms after the other controller is
      // asked (three tries of 400 ms), that one's own 140 ms later still.
      {"reply after the last try", {"late ms=1340 station=1", "noreply count=2 station=1", "late ms=280 station=2"},
       kErrRecvTimeout},
      {"second try answered twice", {"late ms=550 station=1", "late ms=120 station=1", "late ms=200 station=2"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SleepMs(kSlowMs * 4);  // the late replies of the case before are gone
    SetAxisCnct(1, 1);
    SetRegImgVal(1, kReg + 1, kSentinel);
    second.SetReg(kReg + 1, 0x2222);
    for (const std::string& f : c.faults) Fault(f);
    ui.Clear();
    CommUnit().SetLastErr(0);
    ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
    ASSERT_EQ(ModbusReadRegisters(1, kReg, 2, 1), 0);
    ASSERT_TRUE(test::WaitFor([] { return test::Img(1, kReg + 1) != kSentinel || !IsAxisCnct(1); }, 5000));
    std::lock_guard<std::mutex> g(ui.m);
    std::vector<std::pair<int, int>> want;
    if (c.code) want.emplace_back(c.code, 0);
    EXPECT_EQ(ui.errors, want);
    EXPECT_EQ(IsAxisCnct(1), 1);
    EXPECT_EQ(test::Img(1, kReg + 1), 0x2222);
  }
}

// A station answers one request after its time-out: its first try's reply
// comes while the second try waits, and the second try's reply only after
// the line has been quiet a while, when the next request of the station
// waits. That reply is not the reply of the request waiting: it is dropped,
// and each request gets its own reply (the values of its own registers),
// with no box and the axis on line.
TEST_F(FaultTest, ALateReplyIsNotTakenForTheReplyOfTheRequestWaiting) {
  // Tries of 500 ms; each reply is timed from its own request's arrival
  // and falls 100 ms or more from the edges it must keep to.
  UseReplyTimeout(500);
  constexpr uint16_t kOther = 0x0700;
  Fresh();
  for (uint16_t i = 0; i < 4; ++i) {
    ctl->SetReg(kOther + i, static_cast<uint16_t>(0x0A00 + i));
    SetRegImgVal(0, kOther + i, kSentinel);
  }
  Fault("late ms=620 fc=3");  // the first try's reply, while the second try waits
  Fault("late ms=500 fc=3");  // the second try's, after the drain that follows
  Fault("late ms=400 fc=3");  // the next request's, after that
  ui.Clear();
  CommUnit().SetLastErr(0);
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_EQ(ModbusReadRegisters(0, kOther, 4, 1), 0);
  ASSERT_EQ(ModbusReadRegisters(0, kOther, 1, 1), 0);
  ASSERT_TRUE(test::WaitFor([] { return CommUnit().LastErr() != 0 || !CommUnit().HasRequest(); }, 3000));
  SleepMs(1500);
  EXPECT_EQ(CommUnit().LastErr(), 0);
  EXPECT_EQ(ui.ErrorCount(), 0u);
  EXPECT_EQ(IsAxisCnct(0), 1);
  EXPECT_EQ(test::Img(0, kReg), 0x1234);
  EXPECT_EQ(test::Img(0, kReg + 1), 0x5678);
  for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(test::Img(0, kOther + i), 0x0A00 + i) << i;
  // The axis is still polled: a read queued now is answered.
  SetRegImgVal(0, kReg + 1, kSentinel);
  ReadOne();
  EXPECT_EQ(CommUnit().LastErr(), 0);
  EXPECT_EQ(test::Img(0, kReg + 1), 0x5678);
}

// The late reply to a try given up and the reply awaited right behind it,
// read from the line in one piece (an adapter that hands over what it has
// gathered, or a thread that reads late): the late one is dropped, the one
// awaited behind it is taken at once, not lost with it, whether it is the
// same station's or another's. The controllers are played by the test on
// the line's other end, with the program's reply time-out.
TEST(LateReply, TheReplyReadBehindALateOneIsTakenAtOnce) {
  const struct {
    const char* name;
    int secondAxis;  // the axis the read awaited belongs to
  } cases[] = {{"the same station's", 0}, {"another station's", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ResetLinkState();
    FakeLinePair pair;
    std::unique_ptr<SerialLine> peer = pair.TakeEnd(1);
    ASSERT_TRUE(peer->Open("peer", 115200, nullptr));
    CommUnit().SetLine(pair.TakeEnd(0));
    ASSERT_EQ(CommUnit().Open("fake", 4), 0);
    SetAxisCnct(0, 1);
    SetAxisCnct(1, 1);
    test::RecordingUi ui;
    struct SLink {
      std::unique_ptr<TCommThread> thread;
      ~SLink() {
        thread.reset();
        CommUnit().Close();
        CommUnit().SetLine(nullptr);
      }
    } link{test::StartThread(test::kProgramReplyMs, &ui)};
    // The next request frame written (8 bytes), within ms.
    auto request = [&](int ms) {
      std::vector<uint8_t> f;
      const uint32_t start = TimeGetMs();
      while (f.size() < 8 && DiffTimeMs(TimeGetMs(), start) < static_cast<uint32_t>(ms)) {
        uint8_t b[8];
        if (peer->WaitReadable(10) > 0) {
          const long r = peer->Read(b, 8 - f.size());
          if (r > 0) f.insert(f.end(), b, b + r);
        }
      }
      return f;
    };
    // The reply of the axis' station to a read, with these words and its CRC.
    auto reply = [](int axis, const std::vector<uint16_t>& words) {
      std::vector<uint8_t> f = {static_cast<uint8_t>(axis + 1), 0x03, static_cast<uint8_t>(2 * words.size())};
      for (uint16_t w : words) f.insert(f.end(), {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
      f.resize(f.size() + 2);
      AppendModbusCrc(f.data(), f.size() - 2);
      return f;
    };
    constexpr uint16_t kFirst = 0x0900, kSecond = 0x0D00;  // two regions polled one after the other
    const std::vector<uint16_t> first = {0x1111, 0x2222}, second = {0x3333, 0x4444, 0x5555, 0x6666};
    const int axis2 = c.secondAxis;
    ASSERT_EQ(ModbusReadRegisters(0, kFirst, 2, 1), 0);
    ASSERT_EQ(ModbusReadRegisters(axis2, kSecond, 4, 1), 0);
    const std::vector<uint8_t> try1 = request(1000);
    ASSERT_EQ(try1.size(), 8u);
    // Not answered in time: the try is repeated after the time-out.
    const std::vector<uint8_t> try2 = request(test::kProgramReplyMs + 1000);
    ASSERT_EQ(try2, try1);
    const std::vector<uint8_t> r1 = reply(0, first);
    ASSERT_EQ(peer->Write(r1.data(), r1.size(), 1000), static_cast<long>(r1.size()));
    const std::vector<uint8_t> next = request(3000);
    ASSERT_EQ(next.size(), 8u);
    ASSERT_EQ(next[0], axis2 + 1);
    ASSERT_EQ(next[2], kSecond >> 8);  // the second read
    // The first try's answer at last, and the reply awaited behind it.
    std::vector<uint8_t> both = reply(0, first);
    const std::vector<uint8_t> r2 = reply(axis2, second);
    both.insert(both.end(), r2.begin(), r2.end());
    const uint32_t sent = TimeGetMs();
    ASSERT_EQ(peer->Write(both.data(), both.size(), 1000), static_cast<long>(both.size()));
    ASSERT_TRUE(test::WaitFor([axis2] { return CommUnit().LastErr() != 0 || test::Img(axis2, kSecond + 3) == 0x6666; },
                              test::kProgramReplyMs + 1000));
    EXPECT_LT(DiffTimeMs(TimeGetMs(), sent), 500u) << "the reply awaited was not taken at once";
    for (size_t i = 0; i < second.size(); ++i)
      EXPECT_EQ(test::Img(axis2, kSecond + static_cast<int>(i)), second[i]) << i;
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(test::Img(0, kFirst + static_cast<int>(i)), first[i]) << i;
    // Nothing tried again.
    EXPECT_TRUE(request(300).empty());
    EXPECT_EQ(CommUnit().LastErr(), 0);
    EXPECT_EQ(ui.ErrorCount(), 0u);
    EXPECT_EQ(IsAxisCnct(0), 1);
    EXPECT_EQ(IsAxisCnct(axis2), 1);
  }
}

TEST_F(FaultTest, SplitReplyAtEverySize) {
  for (int k = 1; k < 9; ++k) {
    SCOPED_TRACE(k);
    Fresh();
    pair.SetSplit(1, k, 1);
    ReadOne();
    EXPECT_EQ(CommUnit().LastErr(), 0);
    EXPECT_EQ(ui.TxCount(), 1);
    EXPECT_EQ(test::Img(0, kReg + 1), 0x5678);
  }
}

// An adapter's latency timer hands a reply over in pieces: at every rate
// and with pauses well beyond the silence limit, a reply whose byte count
// says more is due waits for the rest within the request's time-out.
TEST_F(FaultTest, RepliesInPiecesWaitForTheirRestAtEveryRate) {
  for (int baud = 0; baud <= 5; ++baud) {
    thread.reset();  // closes the port
    ASSERT_EQ(CommUnit().Open("fake", baud), 0);
    thread = test::StartThread(test::kProgramReplyMs, &ui);
    for (const int gap : {5, 10, 20, 40})
      for (const int piece : {1, 4, 8}) {
        SCOPED_TRACE(testing::Message() << BaudRateTbl[baud] << " bps, pieces of " << piece << ", " << gap << " ms");
        Fresh();
        pair.SetSplit(1, piece, gap);
        ReadOne();
        EXPECT_EQ(CommUnit().LastErr(), 0);
        EXPECT_EQ(ui.TxCount(), 1);
        EXPECT_EQ(ui.ErrorCount(), 0u);
        EXPECT_EQ(test::Img(0, kReg + 1), 0x5678);
      }
  }
}

TEST_F(FaultTest, InputIsPurgedAfterAnError) {
  Fresh();
  // The echo's third byte reads as a byte count, so the try waits for more
  // and takes the real reply behind it as well: a check-sum error, after
  // which the line is drained and the next try is answered.
  Fault("echo ms=50");
  ReadOne();
  ASSERT_EQ(CommUnit().LastErr(), 0);
  EXPECT_EQ(ui.TxCount(), 2);
  SleepMs(60);
  Fresh();
  ReadOne();
  EXPECT_EQ(CommUnit().LastErr(), 0);
  EXPECT_EQ(ui.TxCount(), 1);
  EXPECT_EQ(test::Img(0, kReg + 1), 0x5678);
}

TEST_F(FaultTest, LastAxisLostClosesThePort) {
  UseReplyTimeout(kTimeoutMs);
  Fresh();
  SetAxisCnct(kOtherAxis, 0);
  Fault("noreply count=-1");
  ReadOne();
  EXPECT_EQ(CommUnit().LastErr(), kErrRecvTimeout);
  EXPECT_EQ(ui.TxCount(), 3);
  EXPECT_EQ(ui.ErrorCount(), 1u);
  EXPECT_FALSE(CommUnit().IsOpen());
  EXPECT_EQ(CommUnit().IsReady(), 0);
}

// Nothing tells the program that a broadcast arrived: it is done once its
// silence has passed, whether or not a busy machine has let the controller
// read it yet. The write is looked for once the simulator took it in.
TEST_F(FaultTest, BroadcastSucceedsAfterItsSilence) {
  Fresh();
  const uint16_t v = 0x4321;
  const uint64_t before = server->FramesIn();
  const uint32_t t0 = TimeGetMs();
  Run([&] { return ModbusWriteRegisters(0, 0x0700, 1, &v, 1, 1); });
  EXPECT_EQ(CommUnit().LastErr(), 0);
  EXPECT_EQ(CommUnit().IsRcvCmplt(), 1);
  EXPECT_GE(DiffTimeMs(TimeGetMs(), t0), 50u);
  EXPECT_EQ(ui.TxCount(), 1);
  ASSERT_TRUE(test::WaitFor([&] { return server->FramesIn() > before; }, test::kProgramReplyMs))
      << "the simulator took in no request within the program's reply time-out";
  EXPECT_EQ(server->FramesIn(), before + 1);
  EXPECT_EQ(ctl->Reg(0x0700), 0x4321);
}

// The request waits out its time-out, for a reply that never comes.
TEST_F(FaultTest, ListenOnlyDiagnosticsSucceedsWithoutReply) {
  UseReplyTimeout(kTimeoutMs);
  Fresh();
  Run([] { return QueueRequestText("010800040000", 1); });
  EXPECT_EQ(CommUnit().LastErr(), 0);
  EXPECT_EQ(CommUnit().IsRcvCmplt(), 1);
  EXPECT_EQ(ui.TxCount(), 1);
  EXPECT_TRUE(ui.errors.empty());
}

TEST_F(FaultTest, AbortEndsTheReceiveWithoutABox) {
  Fresh();
  Fault("late ms=1000");
  ui.Clear();
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() == 1; }, 1000));
  CommUnit().SetAbort(1);
  ASSERT_TRUE(test::WaitFor([] { return CommUnit().LastErr() != 0; }, 1000));
  SleepMs(20);
  EXPECT_EQ(CommUnit().LastErr(), -1);
  EXPECT_EQ(CommUnit().IsAbort(), 0);
  EXPECT_EQ(ui.TxCount(), 1);
  EXPECT_EQ(ui.ErrorCount(), 0u);
  EXPECT_EQ(IsAxisCnct(0), 0);
  EXPECT_EQ(test::Img(0, kReg), kSentinel);
}

// The abort that woke an ending thread is not left for the next one: a
// request queued on the reopened port before the new thread first looks
// at its queues is still sent and answered.
TEST_F(FaultTest, RequestQueuedBeforeANewThreadRunsIsSent) {
  Fresh();
  thread.reset();
  ASSERT_EQ(CommUnit().Open("fake", 4), 0);
  ui.Clear();
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  thread = test::StartThread(test::kProgramReplyMs, &ui);
  EXPECT_TRUE(test::WaitFor([] { return test::Img(0, kReg) == 0x1234; }, 1000));
  EXPECT_EQ(ui.TxCount(), 1);
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

TEST_F(FaultTest, GatewayTimeoutIsDroppedWithoutABox) {
  UseReplyTimeout(kTimeoutMs);
  Fresh();
  ui.Clear();
  ASSERT_EQ(ModbusReadRegisters(kAxisGw1, 0xFA00, 2, 1), 0);
  ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() == 1; }, 1000));
  SleepMs(kTimeoutMs + 50);
  EXPECT_EQ(ui.TxCount(), 1);
  EXPECT_EQ(CommUnit().LastErr(), 0);
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

TEST_F(FaultTest, RequestForAnAxisThatLostItsConnectionIsDropped) {
  Fresh();
  SetAxisCnct(0, 0);
  ui.Clear();
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  // The thread takes the request off its queue and drops it unsent.
  EXPECT_TRUE(test::WaitFor([] { return CommUnit().PriorityQue().Used() == 0u; }, 1000));
  SleepMs(20);
  EXPECT_EQ(ui.TxCount(), 0);
  EXPECT_EQ(test::Img(0, kReg), kSentinel);
}

TEST_F(FaultTest, RetryThatCannotBeWrittenIsReportedOnceAndGivenUp) {
  UseReplyTimeout(kTimeoutMs);
  Fresh();
  Fault("noreply");  // the reply is lost...
  ui.Clear();
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() >= 1; }, 1000));
  pair.SetUnplugged(true);  // ...and the retry cannot be written
  ASSERT_TRUE(test::WaitFor([this] { return ui.ErrorCount() > 0 && !IsAxisCnct(0); }, test::kProgramReplyMs))
      << ui.ErrorCount() << " boxes, axis connected " << IsAxisCnct(0);
  SleepMs(kTimeoutMs * 2);  // told once: the tries left give no second box
  EXPECT_EQ(ui.ErrorCount(), 1u);
  EXPECT_EQ(IsAxisCnct(0), 0);
  pair.SetUnplugged(false);
}

// An adapter pulled out of its socket: one box with the code of the
// failure, every connected axis off line with its node refreshed, the port
// closed; once it is back, opening the port again brings the line back.
TEST_F(FaultTest, UnpluggedLineIsToldOnceAndCostsEveryAxis) {
  const struct {
    const char* name;
    bool midReceive;  // pulled while the reply is awaited, else before the write
    int code;
  } cases[] = {{"before the write", false, kErrWriteModbus}, {"while the reply is awaited", true, kErrPortRead}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CommUnit().IsOpen() || CommUnit().Open("fake", 4) == 0);
    Fresh();
    SetAxisCnct(kOtherAxis, 1);
    ui.Clear();
    CommUnit().SetLastErr(0);
    if (c.midReceive) {
      Fault("late ms=150");
      ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
      ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() == 1; }, 1000));
      SleepMs(20);
      pair.SetUnplugged(true);
    } else {
      pair.SetUnplugged(true);
      ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
    }
    // Told at once, not after three tries' time-outs and with the line's
    // own code, not a time-out's (checked below); the wait (one try's
    // time-out) leaves room for a slow (sanitized, loaded) run.
    ASSERT_TRUE(test::WaitFor([this] { return ui.ErrorCount() > 0; }, test::kProgramReplyMs));
    SleepMs(kTimeoutMs * 2);
    // Requests for the lost axes are not tried any more.
    ASSERT_EQ(ModbusReadRegisters(kOtherAxis, kReg, 2, 0), 0);
    SleepMs(50);
    {
      std::lock_guard<std::mutex> g(ui.m);
      EXPECT_EQ(ui.errors, (std::vector<std::pair<int, int>>{{c.code, 0}}));
      EXPECT_NE(std::find(ui.nodes.begin(), ui.nodes.end(), 0), ui.nodes.end());
      EXPECT_NE(std::find(ui.nodes.begin(), ui.nodes.end(), kOtherAxis), ui.nodes.end());
    }
    EXPECT_EQ(CommUnit().LastErr(), c.code);
    for (const int a : {0, kOtherAxis}) {
      EXPECT_EQ(IsAxisCnct(a), 0) << a;
      EXPECT_EQ(IsAxisCommErr(a), 1) << a;
    }
    EXPECT_FALSE(CommUnit().IsOpen());
    EXPECT_EQ(ui.TxCount(), c.midReceive ? 1 : 0);
    // Plugged in again: the port opens and the axis answers.
    pair.SetUnplugged(false);
    ASSERT_EQ(CommUnit().Open("fake", 4), 0);
    Fresh();
    SetAxisCommErr(0, 0);
    SetAxisCommErr(kOtherAxis, 0);
    ReadOne();
    EXPECT_EQ(CommUnit().LastErr(), 0);
    EXPECT_EQ(test::Img(0, kReg + 1), 0x5678);
  }
}

// A direct move whose first try goes unanswered, and a stop clicked while
// that try waits: the stop goes once the try has run out, and the move's
// repeat, queued before the stop, never goes after it (the controller may
// have started the move on the try it heard). What was queued after the
// stop goes as usual.
TEST_F(FaultTest, AMoveQueuedBeforeAStopNeverGoesAfterIt) {
  UseReplyTimeout(test::kProgramReplyMs);
  Fresh();
  Fault("noreply fc=0x17 count=1");
  ui.Clear();
  SDirectMoveBlk blk{};
  blk.Pcmd = 1000;
  blk.Vcmd = 100;
  ASSERT_EQ(ModbusDirectMove(0, blk, 1), 0);
  ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() == 1; }, 1000));
  ASSERT_EQ(ModbusStopMove(0, 0, 1), 0);
  CommUnit().SetRcvCmplt(0);
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);  // after the stop
  ASSERT_TRUE(test::WaitFor([] {
    uint16_t v = 0;
    GetRegImgVal(0, kReg, &v);
    return v == 0x1234;
  }, 3 * test::kProgramReplyMs));
  std::string sent;
  int moves = 0;
  size_t stopAt = 0;
  const auto tx = ui.TxLines();
  for (size_t i = 0; i < tx.size(); ++i) {
    sent += tx[i].toStdString() + "\n";
    std::vector<uint8_t> f;
    for (const QString& b : tx[i].mid(tx[i].indexOf(u']') + 1).split(u' ', Qt::SkipEmptyParts))
      f.push_back(static_cast<uint8_t>(b.toUInt(nullptr, 16)));
    if (f.size() > 2 && f[1] == 0x17) ++moves;
    if (f.size() > 2 && IsModbusStopFrame(f.data(), f.size() - 2) && stopAt == 0) stopAt = i;
  }
  EXPECT_EQ(moves, 1) << sent;
  ASSERT_GT(stopAt, 0u) << sent;
  for (size_t i = stopAt; i < tx.size(); ++i)
    EXPECT_FALSE(tx[i].mid(tx[i].indexOf(u']') + 1).startsWith(QStringLiteral("01 17 "))) << sent;
  EXPECT_EQ(IsAxisCnct(0), 1);
  bus.ClearFaults();
}

// A motion stop queued while a request's try waits for a reply that does
// not come goes out as soon as that try has timed out, before its next try;
// the try on the line is not cut short.
TEST_F(FaultTest, StopGoesBeforeTheNextTryOfAnotherRequest) {
  UseReplyTimeout(test::kProgramReplyMs);
  Fresh();
  Fault("noreply fc=3 count=-1");
  ui.Clear();
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 0), 0);
  ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() == 1; }, 1000));
  ASSERT_EQ(ModbusStopMove(0, 0, 1), 0);
  ASSERT_TRUE(test::WaitFor([] { return CommUnit().LastErr() != 0; }, 3 * test::kProgramReplyMs + 5000));
  // Nothing more goes to the axis that failed.
  SleepMs(20);
  const auto tx = ui.TxLines();
  std::string sent;
  for (const QString& l : tx) sent += l.toStdString() + "\n";
  ASSERT_EQ(tx.size(), 4u) << sent;
  // The stop before the read's next try: at most the rest of the try in
  // flight, not three tries.
  EXPECT_TRUE(tx[0].startsWith(QStringLiteral("[Tx:0]01 03 "))) << sent;
  EXPECT_TRUE(tx[1].startsWith(QStringLiteral("[Tx:0]01 05 "))) << sent;
  EXPECT_TRUE(tx[2].startsWith(QStringLiteral("[Tx:1]01 03 "))) << sent;
  EXPECT_TRUE(tx[3].startsWith(QStringLiteral("[Tx:2]01 03 "))) << sent;
  EXPECT_EQ(CommUnit().LastErr(), kErrRecvTimeout);
  EXPECT_EQ(ui.ErrorCount(), 1u);

  // A stop queued behind another request keeps its place: an order given
  // before it (a jog's next speed) must not come after it. The late reply
  // is waited for, however late a loaded machine makes it.
  UseReplyTimeout(test::kProgramReplyMs);
  Fresh();
  Fault("late ms=100");
  ui.Clear();
  CommUnit().SetLastErr(0);
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() == 1; }, 1000));
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_EQ(ModbusStopMove(0, 0, 1), 0);
  ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() >= 3; }, 3 * test::kProgramReplyMs));
  EXPECT_TRUE(ui.TxLines()[1].startsWith(QStringLiteral("[Tx:0]01 03 ")));
  EXPECT_TRUE(ui.TxLines()[2].startsWith(QStringLiteral("[Tx:0]01 05 ")));
  bus.ClearFaults();
}

TEST_F(FaultTest, AcceptedRestartHoldsTheLineForASecond) {
  Fresh();
  Run([] { return ModbusMakerCommand(0, CmdReset, 1, 0, 0, 0, 1); });
  ASSERT_EQ(IsRstCmdDone(0), 1);
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_TRUE(test::WaitFor([this] { return ui.TxCount() == 2; }, 3000));
  std::lock_guard<std::mutex> g(ui.m);
  ASSERT_GE(ui.log.size(), 3u);  // Tx, Rx of the reset, Tx of the read (its Rx may follow)
  EXPECT_GE(DiffTimeMs(ui.logMs[2], ui.logMs[1]), 995u);
}

TEST_F(FaultTest, MakerCommandRefusedStillSetsServoDone) {
  Fresh();
  Fault("refuse fc=0x45 code=0x21");
  Run([] { return ModbusMakerCommand(0, CmdServo, 1, 0, 0, 0, 1); });
  EXPECT_EQ(IsSrvCmdDone(0), 1);
  EXPECT_EQ(IsErrRplyRcvd(0), 1);
  EXPECT_EQ(GetErrRplyCode(0), 0x21);
  EXPECT_FALSE(ctl->ServoOn());
}

// A maker command's reply of 5, 6 or 7 bytes (the controllers' form, and one or
// two bytes more), whole and in pieces with pauses beyond the silence, is
// taken on the first try; one whose CRC never checks out is tried three
// times and reported as a check-sum error.
TEST_F(FaultTest, MakerCommandRepliesOfEveryLength) {
  const struct {
    const char* name;
    const char* fault;
    int code;
    int tries;
  } deliveries[] = {
      {"whole", nullptr, 0, 1},
      {"in two pieces 20 ms apart", "split 2 20", 0, 1},
      {"in three pieces 10 ms apart", "split 3 10", 0, 1},
      {"a byte at a time, 5 ms apart", "trickle bytes=1 ms=5", 0, 1},
      {"a pause after the fifth byte", "gap at=5 ms=30", 0, 1},
      {"a bad CRC on every try", "badcrc count=-1", kErrChecksum, 3},
  };
  // A reply that comes whole is waited for with a time-out that outlasts
  // its pauses: on a loaded machine a 30 ms pause can stretch past the short
  // one, and the request would be tried again. A reply whose CRC never
  // checks out waits for more until the time-out, so that one stays short.
  for (int extra = 0; extra <= 2; ++extra)
    for (const auto& d : deliveries) {
      SCOPED_TRACE(testing::Message() << 5 + extra << "-byte reply " << d.name);
      UseReplyTimeout(d.code ? kTimeoutMs : test::kProgramReplyMs);
      Fresh();
      ctl->SetMakerReplyExtra(extra);
      if (d.fault) Fault(std::string(d.fault) + " fc=0x45");
      SetSrvCmdDone(0, 0);
      SetErrRplyRcvd(0, 0);
      Run([] { return ModbusMakerCommand(0, CmdServo, 1, 0, 0, 0, 1); });
      EXPECT_EQ(CommUnit().LastErr(), d.code);
      EXPECT_EQ(ui.TxCount(), d.tries);
      EXPECT_EQ(ui.ErrorCount(), d.code ? 1u : 0u);
      EXPECT_EQ(IsSrvCmdDone(0), d.code ? 0 : 1);
      EXPECT_EQ(IsErrRplyRcvd(0), 0);
      EXPECT_EQ(IsAxisCnct(0), d.code ? 0 : 1);
      if (d.code == 0) {
        EXPECT_TRUE(ctl->ServoOn());
      }
    }
  ctl->SetMakerReplyExtra(0);
}

// The link at a rate on a fake line to the simulator (axis 0 at station
// 1), its end of the line noting the gaps before each request: queue()
// queues the requests, done() tells when they have been answered.
test::GapLine::SGaps RunGaps(int baudIdx, const std::function<void()>& queue, const std::function<bool()>& done) {
  test::ResetLinkState();
  FakeLinePair pair;
  sim::CSimBus bus;
  sim::SAxisConfig c;
  c.Station = 1;
  test::InstallSimMap(0, bus.AddAxis(c));
  auto dev = pair.TakeEnd(1);
  dev->Open("sim", BaudRateTbl[baudIdx], nullptr);
  sim::CSimServer server(bus, std::move(dev));
  server.Start();
  auto stamped = std::make_unique<test::GapLine>(pair.TakeEnd(0));
  test::GapLine* line = stamped.get();
  CommUnit().SetLine(std::move(stamped));
  EXPECT_EQ(CommUnit().Open("fake", baudIdx), 0);
  test::RecordingUi ui;
  auto thread = test::StartThread(test::kProgramReplyMs, &ui);
  queue();
  EXPECT_TRUE(test::WaitFor(done, 3000));
  thread.reset();
  server.Stop();
  test::GapLine::SGaps gaps = line->TakeGaps();
  CommUnit().Close();
  CommUnit().SetLine(nullptr);  // frees the line
  return gaps;
}

TEST(FrameGap, RequestsWaitTheLinesQuietTimeAfterEachReply) {
  for (int baudIdx : {0, 4, 5}) {
    const int bps = BaudRateTbl[baudIdx];
    SCOPED_TRACE(bps);
    const std::vector<uint64_t> gaps = RunGaps(
        baudIdx,
        [] {
          SetInfoRegCnt(0, 0);
          for (int i = 0; i < 8; ++i) ASSERT_EQ(ModbusReadRegisters(0, 0x0600, 2, 0), 0);
        },
        [] { return GetInfoRegCnt(0) >= 16; }).gapsUs;
    ASSERT_EQ(gaps.size(), 7u);
    for (uint64_t gap : gaps) EXPECT_GE(gap, static_cast<uint64_t>(FrameGapUs(bps)));
  }
}

// A maker command's reply, whose length its request leaves open, ends by
// the line's silence, which is longer than the gap before the next
// request: the gap runs from the reply's last byte, inside that silence,
// and the next request waits for nothing more (no wait asked to end later
// than the gap after the last byte).
TEST(FrameGap, TheGapAfterAReplyEndedBySilenceRunsFromItsLastByte) {
  for (int baudIdx : {0, 4, 5}) {
    const int bps = BaudRateTbl[baudIdx];
    SCOPED_TRACE(bps);
    constexpr int kCommands = 8;
    const test::GapLine::SGaps g = RunGaps(
        baudIdx,
        [] {
          SetInfoRegCnt(0, 0);
          for (int i = 0; i < kCommands; ++i) ASSERT_EQ(ModbusMakerCommand(0, CmdReset, 0, 0, 0, 0, 0), 0);
          ASSERT_EQ(ModbusReadRegisters(0, 0x0600, 2, 0), 0);  // behind them: tells when they are through
        },
        [] { return GetInfoRegCnt(0) >= 2; });
    // Each gap follows a maker command's reply.
    ASSERT_EQ(g.gapsUs.size(), static_cast<size_t>(kCommands));
    ASSERT_EQ(g.waitEndsUs.size(), g.gapsUs.size());
    for (size_t i = 0; i < g.gapsUs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_GE(g.gapsUs[i], static_cast<uint64_t>(FrameGapUs(bps)));
      EXPECT_LE(g.waitEndsUs[i], static_cast<uint64_t>(FrameGapUs(bps)));
    }
  }
}

// A UI thread of the test's own: this one, whose events are processed only
// when the test says so. The communication thread ends while its UI is still
// there, as in the program, and what it leaves to the UI to delete is
// deleted with it.
struct UiApp {
  explicit UiApp(std::unique_ptr<TCommThread>& commThread) : thread(commThread) {}
  ~UiApp() {
    thread.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::unique_ptr<TCommThread>& thread;
  int argc = 1;
  char name[10] = "link_test";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  // Processes events until the error box has shown or ms pass.
  bool WaitForErrorBox(test::RecordingUi& ui, uint32_t ms) {
    return test::WaitFor(
        [&] {
          app.processEvents();
          return ui.ErrorCount() == 1;
        },
        ms);
  }
};

// The error box waits for the UI; a UI that never answers must not keep the
// thread from ending.
TEST_F(FaultTest, StuckUiDoesNotHoldShutdown) {
  UiApp app{thread};
  QObject uiThreadObject;  // lives on this thread, whose events are not processed
  RestartWithUiOn(&uiThreadObject);
  Fresh();
  Fault("wrongstation count=-1");
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_TRUE(test::WaitFor([] { return CommUnit().LastErr() != 0; }, 2000));
  SleepMs(30);
  EXPECT_EQ(ui.ErrorCount(), 0u);  // the box is waiting for the UI thread
  const uint32_t t0 = TimeGetMs();
  thread.reset();
  EXPECT_LT(DiffTimeMs(TimeGetMs(), t0), 500u);
}

// With the UI on another thread, log lines wait for it and arrive in order,
// many in one hand-over; the error box comes after the lines that led to it.
TEST_F(FaultTest, LogLinesReachTheUiInBatchesAheadOfTheErrorBox) {
  UiApp app{thread};
  QObject uiThreadObject;
  RestartWithUiOn(&uiThreadObject);
  Fresh();
  ui.Clear();
  // Ten reads while the UI thread is busy elsewhere: 20 lines wait for it.
  SetInfoRegCnt(0, 0);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(ModbusReadRegisters(0, 0x0600, 2, 0), 0);
  ASSERT_TRUE(test::WaitFor([] { return GetInfoRegCnt(0) >= 20; }, 3000));
  SleepMs(20);
  app.app.processEvents();
  {
    std::lock_guard<std::mutex> g(ui.m);
    ASSERT_EQ(ui.log.size(), 20u);
    EXPECT_EQ(ui.batches, std::vector<size_t>{20});
    for (size_t i = 0; i < ui.log.size(); ++i)
      EXPECT_TRUE(ui.log[i].startsWith(i % 2 == 0 ? QStringLiteral("[Tx:0]") : QStringLiteral("[Rx:0]"))) << i;
  }
  // A failure: its three tries are in the log before the box shows.
  RestartWithUiOn(&uiThreadObject, kTimeoutMs);
  ui.Clear();
  Fault("noreply count=-1");
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_TRUE(app.WaitForErrorBox(ui, 3000));
  std::lock_guard<std::mutex> g(ui.m);
  ASSERT_EQ(ui.logBeforeError.size(), 1u);
  EXPECT_EQ(ui.logBeforeError[0], 6u);  // Tx and Rx of each of the three tries
}

// A busy line's log goes over to the UI at most twice a second (each
// hand-over costs the UI a repaint of its log), every line in order.
TEST_F(FaultTest, BusyLineLogGoesOverAFewTimesASecond) {
  UiApp app{thread};
  QObject uiThreadObject;
  RestartWithUiOn(&uiThreadObject);
  Fresh();
  ui.Clear();
  const uint32_t t0 = TimeGetMs();
  size_t reads = 0;
  while (DiffTimeMs(TimeGetMs(), t0) < 1200) {
    if (CommUnit().IsRcvCmplt() || reads == 0) {
      CommUnit().SetRcvCmplt(0);
      ASSERT_EQ(ModbusReadRegisters(0, 0x0600, 2, 0), 0);
      ++reads;
    }
    app.app.processEvents();
    SleepMs(2);
  }
  ASSERT_TRUE(test::WaitFor(
      [&] {
        app.app.processEvents();
        std::lock_guard<std::mutex> g(ui.m);
        return ui.log.size() >= 2 * reads;
      },
      3000));
  const uint32_t spent = DiffTimeMs(TimeGetMs(), t0);
  std::lock_guard<std::mutex> g(ui.m);
  ASSERT_EQ(ui.log.size(), 2 * reads);
  EXPECT_GE(reads, 20u);
  EXPECT_LE(ui.batches.size(), spent / 500 + 1) << spent << " ms";
  for (size_t i = 0; i < ui.log.size(); ++i)
    EXPECT_TRUE(ui.log[i].startsWith(i % 2 == 0 ? QStringLiteral("[Tx:0]") : QStringLiteral("[Rx:0]"))) << i;
}

TEST_F(FaultTest, ErrorBoxRunsOnTheUiThreadAndTheThreadEnds) {
  UiApp app{thread};
  QObject uiThreadObject;
  thread.reset();
  CommUnit().Open("fake", 4);
  TCommThread* t = CreateCommThread(kProtocolModbus, false, &ui, &uiThreadObject, SCommTimes{test::kProgramReplyMs, 3000, 50, 200});
  ASSERT_EQ(pCommThread.load(), t);
  Fresh();
  Fault("exception code=3 count=-1");
  ASSERT_EQ(ModbusReadRegisters(0, kReg, 2, 1), 0);
  ASSERT_TRUE(app.WaitForErrorBox(ui, 2000));
  EXPECT_EQ(ui.errors[0], std::make_pair(3, 0));
  EXPECT_TRUE(EndCommThread([&] { app.app.processEvents(); }, 2000));
  EXPECT_EQ(pCommThread.load(), nullptr);
  EXPECT_FALSE(CommUnit().IsOpen());
  app.app.processEvents();
}

}  // namespace
}  // namespace tavi
