// The tries the communication thread gives up, kept with when each was
// written and when the receive last looked at the line, and what the line
// held then, for both protocols; and a reply that is waiting when the
// thread looks at the line late is taken, never given up: behind the late
// reply to an earlier request, and one whose end only the silence after it
// tells.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LinkTestUtil.h"
#include "common/ErrCodes.h"
#include "link/AsciiFrame.h"
#include "link/AsciiSeq.h"
#include "link/CommThread.h"
#include "link/Crc.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "link/TryLog.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimServer.h"
#include "tests/app/SimLate.h"
#include "tests/support/ForwardingLine.h"

namespace tavi {
namespace {

// The short reply time the tries of a controller told to fail are given
// up after. A case whose request is to be answered, or whose frame is to
// be read within a try's window, keeps the program's own
// (test::kProgramReplyMs): a shorter one gives up on replies a busy
// machine's simulator writes late, and on frames the program's thread,
// held back, reads late.
constexpr int kReplyMs = test::kGiveUpSoonMs;

// The program's end of the line; once armed, the next look at the line's
// status (the first thing a receive does) comes late, as from a thread the
// machine let wait: lateMs later, and not before the simulator has written
// the replies it was waited for (at most 5 s).
class LateLookLine final : public test::ForwardingLine {
 public:
  struct SLate {
    std::atomic<int> lateMs{0};
    std::atomic<int> owed{0};         // the requests the simulator took in to answer
    std::atomic<int> replies{0};      // the replies the simulator has written
    std::atomic<int> waitReplies{0};  // the count the late look waits for
    std::atomic<int> writes{0};       // the frames the program has written
  };
  LateLookLine(std::unique_ptr<SerialLine> inner, std::shared_ptr<SLate> late)
      : ForwardingLine(std::move(inner)), late_(std::move(late)) {}
  long Write(const uint8_t* data, size_t n, int timeoutMs) override {
    late_->writes.fetch_add(1);
    return Inner().Write(data, n, timeoutMs);
  }
  bool TakeLineErrors(uint32_t* errors) override {
    if (const int ms = late_->lateMs.exchange(0); ms > 0) {
      SleepMs(static_cast<uint32_t>(ms));
      test::WaitFor([this] { return late_->replies.load() >= late_->waitReplies.load(); }, 5000);
    }
    return Inner().TakeLineErrors(errors);
  }

 private:
  std::shared_ptr<SLate> late_;
};

// The controller's end of the line, through which a test writes a frame of
// its own (from the simulator's thread, between its reads and replies).
class ControllerEnd final : public test::ForwardingLine {
 public:
  using ForwardingLine::ForwardingLine;
  void Put(const std::vector<uint8_t>& frame) { Inner().Write(frame.data(), frame.size(), 1000); }
};

// One controller at station 1 in either protocol over the in-process line,
// and the communication thread of that protocol with the reply time given.
class Rig {
 public:
  explicit Rig(bool ascii, int replyMs = kReplyMs) : ascii_(ascii), replyMs_(replyMs) {
    test::ResetLinkState();
    std::unique_ptr<sim::ISimFrontEnd> front;
    if (ascii) {
      sim::SAsciiAxisConfig c;
      c.Station = 1;
      old_.AddAxis(c);
      front = std::make_unique<sim::CSimAsciiFrontEnd>(old_);
    } else {
      sim::SAxisConfig c;
      c.Station = 1;
      test::InstallSimMap(0, bus_.AddAxis(c));
      front = std::make_unique<sim::CSimRtuFrontEnd>(bus_);
    }
    auto dev = std::make_unique<ControllerEnd>(pair_.TakeEnd(1));
    dev->Open("sim", 115200, nullptr);
    dev_ = dev.get();
    server_ = std::make_unique<sim::CSimServer>(std::move(front), std::move(dev));
    server_->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      std::lock_guard<std::mutex> g(m_);
      if (!rx) {
        replies_.emplace_back(p, p + n);
        return;
      }
      requests_.emplace_back(p, p + n);
      if (!before_.first.empty() && std::vector<uint8_t>(p, p + n) == before_.first) {
        dev_->Put(before_.second);
        before_ = {};
      }
      takenUs_.push_back(TimeGetUs());
    });
    server_->SetLateHook([this, late = late](const sim::SSimLate& r) {
      {
        std::lock_guard<std::mutex> g(m_);
        endedUs_.push_back(r.EndedAtUs);
      }
      late->replies.fetch_add(1);
    });
    server_->SetTakeHook([late = late](const sim::SSimTaken& t) {
      if (t.Answered) late->owed.fetch_add(1);
    });
    server_->Start();
    CommUnit().SetLine(std::make_unique<LateLookLine>(pair_.TakeEnd(0), late));
    EXPECT_EQ(CommUnit().Open("fake", 4), 0);
    SCommTimes times;
    times.Modbus = times.Ascii = replyMs_;
    thread_ = std::make_unique<TCommThread>(CommUnit(), ascii ? kProtocolAscii : kProtocolModbus, false, times);
    thread_->SetUi(&ui_, nullptr);
    thread_->Start();
    // Another axis on line keeps the port open when the first one fails.
    SetAxisCnct(5, 1);
  }
  ~Rig() {
    thread_.reset();
    server_->Stop();
    CommUnit().Close();
    CommUnit().SetLine(nullptr);
  }
  void Silent(bool on) {
    if (!on) {
      old_.ClearFaults();
      bus_.ClearFaults();
      return;
    }
    Fault("noreply station=1 count=-1");
  }
  void Fault(const std::string& text) {
    sim::SFault f;
    std::string why;
    ASSERT_TRUE(sim::ParseFault(text, &f, &why)) << why;
    if (ascii_)
      old_.AddFault(f);
    else
      bus_.AddFault(f);
  }
  // One request to the axis (connected again after a failure), waited for
  // until it has succeeded or failed: 0 or the code. By default a status
  // read; queue puts another request. The wait outlasts the request's three
  // tries by one reply time of the program.
  int Ask(const std::function<int()>& queue = {}) {
    SetAxisCnct(0, 1);
    CommUnit().SetLastErr(0);
    CommUnit().SetRcvCmplt(0);
    EXPECT_EQ(queue ? queue() : ascii_ ? AsciiReqStat(0) : ModbusReadRegisters(0, 0x0610, 2, 1), 0);
    EXPECT_TRUE(test::WaitFor([] { return CommUnit().IsRcvCmplt() || CommUnit().LastErr() != 0; },
                              std::max(5000, 3 * replyMs_ + test::kProgramReplyMs)));
    return CommUnit().IsRcvCmplt() ? 0 : CommUnit().LastErr();
  }
  // The next look of the program comes after the reply time, once the
  // simulator has written `replies` more replies. Counted from the replies
  // it owes: the record of one the program has already read (its last
  // byte written) may still be to come, and would stand for the next.
  void LookLate(int replies) {
    ASSERT_TRUE(test::WaitFor([this] { return late->replies.load() >= late->owed.load(); }, test::kProgramReplyMs))
        << "the simulator wrote " << late->replies.load() << " of the " << late->owed.load() << " replies it owes";
    late->waitReplies.store(late->owed.load() + replies);
    late->lateMs.store(replyMs_ + 100);
  }
  // frame goes on the line, ahead of the controller's reply, once the
  // controller has taken in `request`.
  void BeforeReplyTo(std::vector<uint8_t> request, std::vector<uint8_t> frame) {
    std::lock_guard<std::mutex> g(m_);
    before_ = {std::move(request), std::move(frame)};
  }
  std::vector<std::vector<uint8_t>> Requests() {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
  }
  // The replies the controller wrote, as it wrote them.
  std::vector<std::vector<uint8_t>> Replies() {
    std::lock_guard<std::mutex> g(m_);
    return replies_;
  }
  // Whether the simulator, by its own record, was late for one of the
  // tries (one try after another of one request, the first `firstRequest`
  // requests it took in): it took a try's request in (and wrote the frame
  // armed for it) after the try was given up, or, where replies says it
  // answers them, wrote a reply's last byte after the try's last look or
  // not yet. Then what each try read tells nothing of the program: the
  // text says so; empty where it was in time. Waits for the simulator's
  // side as long as one reply time of the program.
  std::string SimLateFor(const std::vector<SGivenUpTry>& tries, size_t firstRequest, bool replies) {
    const size_t n = firstRequest + tries.size();
    test::WaitFor(
        [&] {
          std::lock_guard<std::mutex> g(m_);
          return takenUs_.size() >= n && (!replies || endedUs_.size() >= n);
        },
        test::kProgramReplyMs);
    std::lock_guard<std::mutex> g(m_);
    std::string late;
    for (size_t i = 0; i < tries.size(); ++i) {
      const SGivenUpTry& t = tries[i];
      const size_t k = firstRequest + i;
      const auto ms = [&t](uint64_t us) { return std::to_string((int64_t(us) - int64_t(t.WrittenUs)) / 1000); };
      const std::string which = "try " + std::to_string(i) + " (written, given up at +" + ms(t.GaveUpUs) + " ms)";
      if (k >= takenUs_.size())
        late += which + ": its request not taken in yet; ";
      else if (takenUs_[k] > t.GaveUpUs)
        late += which + ": its request taken in at +" + ms(takenUs_[k]) + " ms; ";
      else if (replies && k >= endedUs_.size())
        late += which + ": its reply not written whole yet; ";
      else if (replies && endedUs_[k] > t.GaveUpUs)
        late += which + ": its reply's last byte written at +" + ms(endedUs_[k]) + " ms; ";
    }
    return late;
  }
  // The simulator's record of try i as SimLateFor reads it, for a failure.
  std::string SimSide(const SGivenUpTry& t, size_t k) {
    std::lock_guard<std::mutex> g(m_);
    const auto ms = [&t](uint64_t us) { return std::to_string((int64_t(us) - int64_t(t.WrittenUs)) / 1000); };
    std::string s = "written, last look at +" + ms(t.GaveUpUs) + " ms, held " + std::to_string(t.Held) +
                    ", waiting " + std::to_string(t.Waiting) + ", read " + std::to_string(t.BytesRead()) +
                    " in " + std::to_string(t.Pieces.Count) + " pieces; the simulator took its request in at ";
    s += k < takenUs_.size() ? "+" + ms(takenUs_[k]) + " ms" : std::string("no time");
    s += ", wrote its reply's last byte at ";
    s += k < endedUs_.size() ? "+" + ms(endedUs_[k]) + " ms" : std::string("no time");
    return s;
  }

  std::shared_ptr<LateLookLine::SLate> late = std::make_shared<LateLookLine::SLate>();

 private:
  bool ascii_;
  int replyMs_;
  FakeLinePair pair_;
  ControllerEnd* dev_ = nullptr;  // the server's
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> before_;  // guarded by m_
  sim::CSimBus bus_;
  sim::CSimAsciiLine old_;
  std::unique_ptr<sim::CSimServer> server_;
  std::unique_ptr<TCommThread> thread_;
  test::RecordingUi ui_;
  std::mutex m_;
  std::vector<std::vector<uint8_t>> requests_;
  std::vector<std::vector<uint8_t>> replies_;
  std::vector<uint64_t> takenUs_;  // when each request was taken in
  std::vector<uint64_t> endedUs_;  // when each reply's last byte went
};

// Each try of a request that is never answered is kept: its axis and
// frame as the controller received it, written before it was given up, and
// given up no sooner than its reply time after it was written. A request
// answered adds nothing.
TEST(TryLog, EachTryGivenUpIsKeptWithItsTimes) {
  for (const bool ascii : {false, true}) {
    SCOPED_TRACE(ascii ? "old protocol" : "Modbus RTU");
    Rig rig(ascii);
    rig.Silent(true);
    const uint64_t since = TimeGetUs();
    EXPECT_EQ(rig.Ask(), kErrRecvTimeout);
    const std::vector<SGivenUpTry> tries = TriesGivenUpSince(since);
    ASSERT_EQ(tries.size(), 3u);
    // Every try the program wrote reaches the controller, however late a
    // busy machine lets the simulator take it in.
    test::WaitFor([&] { return rig.Requests().size() >= tries.size(); }, test::kProgramReplyMs);
    const std::vector<std::vector<uint8_t>> heard = rig.Requests();
    ASSERT_EQ(heard.size(), 3u) << "the simulator took in " << heard.size() << " of the 3 tries written "
                                << kReplyMs << " ms apart and more";
    for (size_t i = 0; i < tries.size(); ++i) {
      const SGivenUpTry& t = tries[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(t.Ascii, ascii);
      EXPECT_EQ(t.Axis, 0);
      EXPECT_EQ(t.Try, int(i));
      EXPECT_EQ(t.Code, kErrRecvTimeout);
      EXPECT_EQ(std::vector<uint8_t>(t.Frame, t.Frame + t.Len), heard[i]);
      EXPECT_GE(t.WrittenUs, since);
      EXPECT_GE(t.GaveUpUs, t.WrittenUs + uint64_t(kReplyMs - 1) * 1000);
      // Nothing came: nothing waited at the last look, nothing was held.
      EXPECT_EQ(t.Waiting, 0u);
      EXPECT_EQ(t.Unread, 0u);
      EXPECT_EQ(t.Held, 0u);
      if (i > 0) {
        EXPECT_GE(t.WrittenUs, tries[i - 1].GaveUpUs);
      }
    }
    // The frames written are kept too, each with when it began to go.
    const std::vector<SWrittenFrame> written = FramesWrittenSince(since);
    ASSERT_EQ(written.size(), 3u);
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i].WrittenUs, tries[i].WrittenUs) << i;
      EXPECT_EQ(written[i].Len, tries[i].Len) << i;
      EXPECT_EQ(std::memcmp(written[i].Frame, tries[i].Frame, std::min(written[i].Len, kWrittenFrameMax)), 0) << i;
    }
    rig.Silent(false);
    const uint64_t answered = TimeGetUs();
    EXPECT_EQ(rig.Ask(), 0);
    EXPECT_TRUE(TriesGivenUpSince(answered).empty());
  }
}

// Every reply of the controller cut short, its last three bytes never
// sent: each try is given up on its time-out holding what came of its
// reply, having left nothing unread, and what each read is kept: the
// beginning of its reply, read after it was written and before it was
// given up.
TEST(TryLog, EachTryGivenUpHoldingAReplyCutShortSaysSo) {
  for (const bool ascii : {false, true}) {
    SCOPED_TRACE(ascii ? "old protocol" : "Modbus RTU");
    // A case whose replies the simulator wrote late for a try's window
    // (by its own record) is run once more, at most kScanExcusesMax times.
    for (int excuses = 0;; ++excuses) {
      Rig rig(ascii);
      rig.Fault("cut station=1 bytes=3 count=-1");
      const uint64_t since = TimeGetUs();
      EXPECT_EQ(rig.Ask(), kErrRecvTimeout);
      const std::vector<SGivenUpTry> tries = TriesGivenUpSince(since);
      ASSERT_EQ(tries.size(), 3u);
      if (const std::string late = rig.SimLateFor(tries, 0, true); !late.empty()) {
        ASSERT_LT(excuses, test::kScanExcusesMax) << "the simulator was late once more: " << late;
        std::printf("the simulator was late for a try: %sthe case is run once more\n", late.c_str());
        std::fflush(stdout);
        continue;
      }
      const size_t whole = ascii ? kAsciiFrameLen : 9;  // two registers: station, code, count, 4 bytes, CRC
      for (const SGivenUpTry& t : tries) {
        SCOPED_TRACE(t.Try);
        SCOPED_TRACE(rig.SimSide(t, size_t(t.Try)));
        EXPECT_EQ(t.Code, kErrRecvTimeout);
        EXPECT_EQ(t.Held, whole - 3);
        EXPECT_EQ(t.Unread, 0u);
        EXPECT_EQ(t.BytesRead(), whole - 3);
        ASSERT_GE(t.Pieces.Count, 1u);
        const CCommUnit::SPiece& first = t.Pieces.Piece[0];
        EXPECT_EQ(first.Kind, CCommUnit::EPiece::kRead);
        EXPECT_GE(first.AtUs, t.WrittenUs);
        EXPECT_LE(first.AtUs, t.GaveUpUs);
        EXPECT_EQ(std::vector<uint8_t>(first.Head, first.Head + 2),
                  std::vector<uint8_t>(t.HeldHead, t.HeldHead + 2));
        EXPECT_EQ(t.HeldHead[0], ascii ? kStx : 0x01);
      }
      break;
    }
  }
}

// While a request waits for its reply, which never comes, a frame of the
// controller that answers no try on the line comes: a copy of an earlier
// reply (old protocol: its status answer, while a memory read is asked),
// or the late reply to a request given up (Modbus: two registers read,
// while four are asked). Each try is given up on its time-out, and the
// first's record tells what it read and that it passed that frame over.
TEST(TryLog, AFramePassedOverInATrysWindowIsKept) {
  for (const bool ascii : {false, true}) {
    SCOPED_TRACE(ascii ? "old protocol" : "Modbus RTU");
    // A case whose frame the simulator put on the line late for the first
    // try's window (by its own record) is run once more, at most
    // kScanExcusesMax times.
    for (int excuses = 0;; ++excuses) {
      Rig rig(ascii, test::kProgramReplyMs);
      std::vector<uint8_t> stray;
      std::function<int()> next;
      if (ascii) {
        ASSERT_EQ(rig.Ask(), 0);
        ASSERT_FALSE(rig.Replies().empty());
        stray = rig.Replies().back();  // the status answer
        next = [] { return AsciiReqMem(0, 0x6800); };
      } else {
        rig.Silent(true);
        ASSERT_EQ(rig.Ask(), kErrRecvTimeout);  // two registers at 0x0610
        stray = {0x01, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0, 0};
        AppendModbusCrc(stray.data(), 7);
        next = [] { return ModbusReadRegisters(0, 0x0610, 4, 1); };
      }
      rig.Silent(true);
      std::vector<uint8_t> request;
      {
        // The frame the next request goes out as: the first one taken in
        // after this.
        const size_t before = rig.Requests().size();
        const uint64_t since = TimeGetUs();
        // Armed for the request once it is known: its bytes are the ones
        // the program writes; the test builds them the same way.
        if (ascii) {
          char text[kAsciiFrameBuf] = {};
          ASSERT_EQ(AsciiBuildFrame(text, 0, "R4", 0x6800), 0);
          request.assign(text, text + kAsciiFrameLen);
        } else {
          request = {0x01, 0x03, 0x06, 0x10, 0x00, 0x04, 0, 0};
          AppendModbusCrc(request.data(), 6);
        }
        rig.BeforeReplyTo(request, stray);
        EXPECT_EQ(rig.Ask(next), kErrRecvTimeout);
        const std::vector<SGivenUpTry> tries = TriesGivenUpSince(since);
        ASSERT_EQ(tries.size(), 3u);
        if (const std::string late = rig.SimLateFor({tries.front()}, before, false); !late.empty()) {
          ASSERT_LT(excuses, test::kScanExcusesMax) << "the simulator was late once more: " << late;
          std::printf("the simulator was late for a try: %sthe case is run once more\n", late.c_str());
          std::fflush(stdout);
          continue;
        }
        ASSERT_GT(rig.Requests().size(), before);
        EXPECT_EQ(rig.Requests()[before], request);
        const SGivenUpTry& t = tries.front();
        SCOPED_TRACE(rig.SimSide(t, before));
        EXPECT_EQ(t.Code, kErrRecvTimeout);
        EXPECT_EQ(t.Held, 0u);
        EXPECT_EQ(t.BytesRead(), stray.size());
        const CCommUnit::SPiece* passed = nullptr;
        for (size_t i = 0; i < t.Pieces.Count; ++i)
          if (t.Pieces.Piece[i].Kind == CCommUnit::EPiece::kPassedOver) passed = &t.Pieces.Piece[i];
        ASSERT_NE(passed, nullptr) << "no frame passed over in the first try's record";
        EXPECT_EQ(passed->Bytes, stray.size());
        EXPECT_EQ(std::vector<uint8_t>(passed->Head, passed->Head + passed->HeadLen),
                  std::vector<uint8_t>(stray.begin(), stray.begin() + passed->HeadLen));
        EXPECT_GE(passed->AtUs, t.WrittenUs);
        EXPECT_LE(passed->AtUs, t.GaveUpUs);
        // The tries after it read nothing.
        EXPECT_EQ(tries[1].BytesRead(), 0u);
        EXPECT_EQ(tries[2].BytesRead(), 0u);
      }
      break;
    }
  }
}

// The thread comes to look at the line only after the reply time has
// passed, its reply long in: the reply is taken on the one try, nothing is
// given up.
TEST(TryLog, AReplyWaitingWhenTheThreadLooksLateIsTaken) {
  for (const bool ascii : {false, true}) {
    SCOPED_TRACE(ascii ? "old protocol" : "Modbus RTU");
    Rig rig(ascii, test::kProgramReplyMs);
    ASSERT_EQ(rig.Ask(), 0);  // the line in use
    const uint64_t since = TimeGetUs();
    const int before = rig.late->writes.load();
    ASSERT_NO_FATAL_FAILURE(rig.LookLate(1));
    EXPECT_EQ(rig.Ask(), 0);
    EXPECT_EQ(rig.late->writes.load() - before, 1);
    EXPECT_TRUE(TriesGivenUpSince(since).empty());
  }
}

// A request of the axis whose tries were all given up, and the next one:
// the controller's late reply to the first comes in just before its reply
// to the second, and the thread looks at the line only after the second's
// reply time, both waiting. The late reply is dropped, the one behind it
// taken on the one try.
TEST(TryLog, AReplyWaitingBehindALateOneWhenTheThreadLooksLateIsTaken) {
  Rig rig(false);
  ASSERT_EQ(rig.Ask(), 0);  // the line in use
  rig.Silent(true);
  ASSERT_EQ(rig.Ask(), kErrRecvTimeout);  // two registers at 0x0610
  rig.Silent(false);
  // The second request reads four: the late reply of two does not fit it.
  std::vector<uint8_t> second = {0x01, 0x03, 0x06, 0x10, 0x00, 0x04, 0, 0};
  AppendModbusCrc(second.data(), 6);
  std::vector<uint8_t> lateReply = {0x01, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0, 0};
  AppendModbusCrc(lateReply.data(), 7);
  rig.BeforeReplyTo(second, lateReply);
  const uint64_t since = TimeGetUs();
  const int before = rig.late->writes.load();
  ASSERT_NO_FATAL_FAILURE(rig.LookLate(1));
  EXPECT_EQ(rig.Ask([] { return ModbusReadRegisters(0, 0x0610, 4, 1); }), 0);
  EXPECT_EQ(rig.late->writes.load() - before, 1);
  for (const SGivenUpTry& t : TriesGivenUpSince(since))
    ADD_FAILURE() << "try " << t.Try + 1 << " given up with code " << t.Code;
}

// A maker command's reply, whose end only the silence after it tells, is
// whole on the line when the thread comes to look after the reply time:
// it is taken on the one try.
TEST(TryLog, AReplyEndedBySilenceWaitingWhenTheThreadLooksLateIsTaken) {
  Rig rig(false);
  ASSERT_EQ(rig.Ask(), 0);  // the line in use
  const uint64_t since = TimeGetUs();
  const int before = rig.late->writes.load();
  ASSERT_NO_FATAL_FAILURE(rig.LookLate(1));
  EXPECT_EQ(rig.Ask([] { return ModbusMakerCommand(0, CmdServo, 1, 0, 0, 0, 1); }), 0);
  EXPECT_EQ(rig.late->writes.load() - before, 1);
  for (const SGivenUpTry& t : TriesGivenUpSince(since))
    ADD_FAILURE() << "try " << t.Try + 1 << " given up with code " << t.Code;
}

}  // namespace
}  // namespace tavi
