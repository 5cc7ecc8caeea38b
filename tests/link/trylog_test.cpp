// The tries the communication thread gives up, kept with when each was
// written and when the receive last looked at the line, for both
// protocols; and a reply that is waiting when the thread looks at the line
// late is taken, never given up.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LinkTestUtil.h"
#include "common/ErrCodes.h"
#include "link/AsciiSeq.h"
#include "link/CommThread.h"
#include "link/ModbusReq.h"
#include "link/TryLog.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimServer.h"
#include "tests/support/ForwardingLine.h"

namespace tavi {
namespace {

constexpr int kReplyMs = test::kGiveUpSoonMs;

// The program's end of the line; once armed, the next look at the line's
// status (the first thing a receive does) comes late, as from a thread the
// machine let wait.
class LateLookLine final : public test::ForwardingLine {
 public:
  explicit LateLookLine(std::unique_ptr<SerialLine> inner, std::shared_ptr<std::atomic<int>> lateMs,
                        std::shared_ptr<std::atomic<int>> writes)
      : ForwardingLine(std::move(inner)), lateMs_(std::move(lateMs)), writes_(std::move(writes)) {}
  long Write(const uint8_t* data, size_t n, int timeoutMs) override {
    writes_->fetch_add(1);
    return Inner().Write(data, n, timeoutMs);
  }
  bool TakeLineErrors(uint32_t* errors) override {
    if (const int ms = lateMs_->exchange(0); ms > 0) SleepMs(static_cast<uint32_t>(ms));
    return Inner().TakeLineErrors(errors);
  }

 private:
  std::shared_ptr<std::atomic<int>> lateMs_;
  std::shared_ptr<std::atomic<int>> writes_;
};

// One controller at station 1 in either protocol over the in-process line,
// and the communication thread of that protocol with a short reply time.
class Rig {
 public:
  explicit Rig(bool ascii) : ascii_(ascii) {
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
    auto dev = pair_.TakeEnd(1);
    dev->Open("sim", 115200, nullptr);
    server_ = std::make_unique<sim::CSimServer>(std::move(front), std::move(dev));
    server_->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      if (!rx) return;
      std::lock_guard<std::mutex> g(m_);
      requests_.emplace_back(p, p + n);
    });
    server_->Start();
    CommUnit().SetLine(std::make_unique<LateLookLine>(pair_.TakeEnd(0), lateMs, writes));
    EXPECT_EQ(CommUnit().Open("fake", 4), 0);
    SCommTimes times;
    times.Modbus = times.Ascii = kReplyMs;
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
    sim::SFault f;
    std::string why;
    ASSERT_TRUE(sim::ParseFault("noreply station=1 count=-1", &f, &why)) << why;
    if (ascii_)
      old_.AddFault(f);
    else
      bus_.AddFault(f);
  }
  // One request to the axis (connected again after a failure), waited for
  // until it has succeeded or failed: 0 or the code.
  int Ask() {
    SetAxisCnct(0, 1);
    CommUnit().SetLastErr(0);
    CommUnit().SetRcvCmplt(0);
    EXPECT_EQ(ascii_ ? AsciiReqStat(0) : ModbusReadRegisters(0, 0x0610, 2, 1), 0);
    EXPECT_TRUE(test::WaitFor([] { return CommUnit().IsRcvCmplt() || CommUnit().LastErr() != 0; }, 5000));
    return CommUnit().IsRcvCmplt() ? 0 : CommUnit().LastErr();
  }
  std::vector<std::vector<uint8_t>> Requests() {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
  }

  std::shared_ptr<std::atomic<int>> lateMs = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> writes = std::make_shared<std::atomic<int>>(0);

 private:
  bool ascii_;
  FakeLinePair pair_;
  sim::CSimBus bus_;
  sim::CSimAsciiLine old_;
  std::unique_ptr<sim::CSimServer> server_;
  std::unique_ptr<TCommThread> thread_;
  test::RecordingUi ui_;
  std::mutex m_;
  std::vector<std::vector<uint8_t>> requests_;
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
      if (i > 0) {
        EXPECT_GE(t.WrittenUs, tries[i - 1].GaveUpUs);
      }
    }
    rig.Silent(false);
    const uint64_t answered = TimeGetUs();
    EXPECT_EQ(rig.Ask(), 0);
    EXPECT_TRUE(TriesGivenUpSince(answered).empty());
  }
}

// The thread comes to look at the line only after the reply time has
// passed, its reply long in: the reply is taken on the one try, nothing is
// given up.
TEST(TryLog, AReplyWaitingWhenTheThreadLooksLateIsTaken) {
  for (const bool ascii : {false, true}) {
    SCOPED_TRACE(ascii ? "old protocol" : "Modbus RTU");
    Rig rig(ascii);
    ASSERT_EQ(rig.Ask(), 0);  // the line in use
    const uint64_t since = TimeGetUs();
    const int before = rig.writes->load();
    rig.lateMs->store(kReplyMs + 100);
    EXPECT_EQ(rig.Ask(), 0);
    EXPECT_EQ(rig.writes->load() - before, 1);
    EXPECT_TRUE(TriesGivenUpSince(since).empty());
  }
}

}  // namespace
}  // namespace tavi
