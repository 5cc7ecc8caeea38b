// Old controllers end to end over a pseudo-terminal, one of which writes a
// reply a second time: the copy reaches the line while the next request is
// on it (of the other axis, or of its own axis with another command),
// before that request's own answer. The copy answers nothing: the request
// on the line is answered by its own answer alone, whose value the program
// files, no axis is failed and no error is told. The program's own reply
// time-out throughout: nothing here waits on a time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/AxisData.h"
#include "link/AsciiFrame.h"
#include "link/AsciiSeq.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "sim/SimAscii.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace ascii_stray_test {
namespace {

using test::WaitFor;

// The old controllers' front end, which can copy one reply: the first
// reply of a station to a command is written again once the line's next
// request has come in, ahead of that request's own answer.
class CCopyFrontEnd final : public sim::ISimFrontEnd {
 public:
  explicit CCopyFrontEnd(sim::CSimAsciiLine& line) : ascii_(line) {}
  void Arm(int station, char command) {
    std::lock_guard<std::mutex> g(m_);
    station_ = station;
    command_ = command;
    copy_.clear();
    copied_ = false;
  }
  bool Copied() {
    std::lock_guard<std::mutex> g(m_);
    return copied_;
  }
  void Feed(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<sim::SExchange>* out) override {
    const size_t from = out->size();
    ascii_.Feed(p, n, nowMs, bps, out);
    std::lock_guard<std::mutex> g(m_);
    for (size_t i = from; i < out->size(); ++i) {
      sim::SExchange& x = (*out)[i];
      if (x.Plan.Pieces.empty()) continue;
      if (!copy_.empty()) {
        x.Plan.Pieces.insert(x.Plan.Pieces.begin(), sim::SPiece{0, copy_});
        copy_.clear();
        copied_ = true;
        continue;
      }
      if (station_ > 0 && x.Station == station_ && x.Request.size() == kAsciiFrameLen && x.Request[2] == command_) {
        copy_ = x.Plan.Pieces.back().Data;
        station_ = 0;
      }
    }
  }
  uint64_t BadFrames() const override { return ascii_.BadFrames(); }

 private:
  sim::CSimAsciiFrontEnd ascii_;
  std::mutex m_;
  int station_ = 0;
  char command_ = 0;
  sim::Bytes copy_;
  bool copied_ = false;
};

// What each controller holds at the address the reads ask for: a value of
// its own, so that a value filed from another's reply shows.
constexpr uint32_t kAddr = 0x7F00;
constexpr int32_t kValue[2] = {0x11111111, 0x22222222};

struct Case {
  const char* name;
  int copiedAxis;       // whose reply is written twice
  char copiedCommand;   // its command ('R': the read, 'n': the status)
  // The two requests queued back to back: axis and command (R: the read
  // of kAddr, n: the status inquiry).
  int firstAxis;
  char first;
  int secondAxis;
  char second;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StrayCopy : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    for (int a = 0; a < 2; ++a) {
      sim::SAsciiAxisConfig c;
      c.Station = a + 1;
      c.Model = 3;
      line.AddAxis(c).SetMem(kAddr, kValue[a]);
      SetAxisCnct(a, 1);
    }
    link = "/tmp/tavi-ascii-stray-" + std::to_string(::getpid());
    std::string why;
    ASSERT_TRUE(pty.Open(link, &why)) << why;
    auto front = std::make_unique<CCopyFrontEnd>(line);
    copier = front.get();
    server = std::make_unique<sim::CSimServer>(std::move(front), pty.TakeMasterLine());
    server->Start();
    CommUnit().SetLine(nullptr);  // the termios line
    ASSERT_EQ(CommUnit().Open(link, 4), 0);
    thread = std::make_unique<TCommThread>(CommUnit(), kProtocolAscii, false, SCommTimes{});
    thread->SetUi(&ui, nullptr);
    thread->Start();
  }
  void TearDown() override {
    thread.reset();
    server->Stop();
    CommUnit().Close();
  }
  static int Ask(int axis, char command) {
    if (command == 'n') {
      SetStatInqRcvd(axis, 0);
      return AsciiReqStat(axis);
    }
    SetRegReadRcvd(axis, 0);
    SetMemReadVal(axis, 0);
    return AsciiReqMem(axis, kAddr);
  }
  // The errors told, for a failure's message.
  std::string Told() {
    std::lock_guard<std::mutex> g(ui.m);
    std::string out;
    for (auto [code, axis] : ui.errors) out += " " + std::to_string(code) + " on axis " + std::to_string(axis) + ";";
    return out.empty() ? std::string(" none") : out;
  }
  static bool Answered(int axis, char command) {
    return command == 'n' ? IsStatInqRcvd(axis) == 1 : IsRegReadRcvd(axis) == 1;
  }

  std::string link;
  sim::CSimAsciiLine line;
  CCopyFrontEnd* copier = nullptr;
  sim::CSimPty pty;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  test::RecordingUi ui;
};

TEST_P(StrayCopy, AnswersNothingAndTheRequestOnTheLineTakesItsOwnAnswer) {
  const Case& c = GetParam();
  copier->Arm(c.copiedAxis + 1, c.copiedCommand);
  ASSERT_EQ(Ask(c.firstAxis, c.first), 0);
  ASSERT_EQ(Ask(c.secondAxis, c.second), 0);
  const int limit = 3 * SCommTimes{}.Ascii + 2000;
  ASSERT_TRUE(WaitFor([&] { return Answered(c.firstAxis, c.first) && Answered(c.secondAxis, c.second); }, limit))
      << "a request was never answered; errors told:" << Told();
  ASSERT_TRUE(copier->Copied()) << "the copy never went";
  EXPECT_EQ(ui.errors.size(), 0u) << "errors told:" << Told();
  EXPECT_EQ(IsAxisCnct(0), 1);
  EXPECT_EQ(IsAxisCnct(1), 1);
  for (auto [axis, command] : {std::pair{c.firstAxis, c.first}, std::pair{c.secondAxis, c.second}})
    if (command == 'R') {
      EXPECT_EQ(GetMemReadVal(axis), kValue[axis]) << "axis " << axis;
    }
  // Each request went once: none was tried again for the copy.
  EXPECT_EQ(ui.TxCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, StrayCopy,
    ::testing::Values(
        // The copy of axis 0's read lands in axis 1's read, and in its
        // status inquiry.
        Case{"ReadInTheOtherAxisRead", 0, 'R', 0, 'R', 1, 'R'},
        Case{"ReadInTheOtherAxisStatus", 0, 'R', 0, 'R', 1, 'n'},
        // The copy of axis 0's status reply lands in axis 1's read.
        Case{"StatusInTheOtherAxisRead", 0, 'n', 0, 'n', 1, 'R'},
        // Of its own axis with another command: the copy of the status
        // reply lands in the axis' own read, and the other way round.
        Case{"StatusInItsOwnRead", 0, 'n', 0, 'n', 0, 'R'},
        Case{"ReadInItsOwnStatus", 0, 'R', 0, 'R', 0, 'n'}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ascii_stray_test
}  // namespace tavi
