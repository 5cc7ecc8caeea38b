// The polling timers against simulated controllers: the ticks queue their
// polls, the communication thread carries them, the replies set the flags
// that let the next poll go, alarms reach the alarm box through Timer2, and
// a line that falls silent takes the axes off line.
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <functional>

#include "tests/poll/PollTestUtil.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {
namespace {

// One round of the main window's timers as it runs them: each tick, then
// time for the replies.
template <class Base>
class PollSimRig : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    SetDataSettings(&settings);
    ClearSoftLmtWatch();
    CommCtl().SetCnctChk(0);
    EnvSetting.ModeManu = 1;  // what the simulated controllers report: nothing to send again
  }
  void TearDown() override {
    Base::TearDown();
    SetDataSettings(nullptr);
  }

  void Round() {
    poll.Timer1Tick();
    poll.Timer2Tick();
    poll.Timer3Tick();
    QCoreApplication::processEvents();
    SleepMs(20);
  }
  // Rounds until done() holds (checked before each round) or ms pass.
  bool RunUntil(const std::function<bool()>& done, uint32_t ms) {
    const uint32_t start = TimeGetMs();
    while (!done()) {
      if (DiffTimeMs(TimeGetMs(), start) > ms) return done();
      Round();
    }
    return true;
  }
  size_t CountCalls(const std::string& call) const { return std::count(host.calls.begin(), host.calls.end(), call); }

  EnvDataSettings settings;
  FakePollHost host;
  CPollTimers poll{host};
};

using PollSimModbus = PollSimRig<SimLinkFixture>;
using PollSimAscii = PollSimRig<AsciiSimLinkFixture>;

TEST_F(PollSimModbus, AxesArePolledAlarmIsShownAndASilentLineTakesThemOffLine) {
  std::array<sim::CSimAxis*, 3> ctl{};
  for (int a = 0; a < 3; ++a) {
    ctl[a] = &AddAxis(a);
    ctl[a]->SetItemLong(mi::PNOW.Area, mi::PNOW.Item, 0, 1000u * (a + 1));
    SetPollStatRcvd(a, 1);  // as the scan leaves it
  }
  replyMs = test::kGiveUpSoonMs;  // the line falls silent below
  StartLink();

  // Every axis's poll answered three times over (the first count is the
  // scan's), each with its own status block.
  std::array<int, 3> answered{};
  ASSERT_TRUE(RunUntil(
      [&] {
        for (int a = 0; a < 3; ++a) answered[a] += IsPollStatRcvd(a);
        return *std::min_element(answered.begin(), answered.end()) >= 4;
      },
      10000));
  for (int a = 0; a < 3; ++a) {
    int32_t pnow = 0;
    GetMapItemLong(a, mi::PNOW.Area, mi::PNOW.Item, 0, &pnow);
    EXPECT_EQ(pnow, 1000 * (a + 1)) << a;
    EXPECT_NE(std::count(host.nodes.begin(), host.nodes.end(), a), 0) << a;
  }
  EXPECT_EQ(ui.ErrorCount(), 0u);

  // An alarm in the second controller: shown once by Timer2.
  ctl[1]->SetAlarm(0xB0);
  ASSERT_TRUE(RunUntil([&] { return CountCalls("DspMsgErr(176,1,-1)") > 0; }, 10000));
  for (int i = 0; i < 5; ++i) Round();
  EXPECT_EQ(CountCalls("DspMsgErr(176,1,-1)"), 1u);
  EXPECT_EQ(host.calls.size(), 1u);

  // The controllers fall silent: the axes go off line and are no longer
  // polled or shown.
  server->Stop();
  ASSERT_TRUE(RunUntil([] { return !IsAxisCnct(0) && !IsAxisCnct(1) && !IsAxisCnct(2); }, 20000));
  Round();
  for (int a = 0; a < 3; ++a) EXPECT_EQ(IsAxisCommErr(a), 1) << a;
  EXPECT_GT(ui.ErrorCount(), 0u);
  host.nodes.clear();
  Round();
  EXPECT_TRUE(host.nodes.empty());
}

TEST_F(PollSimAscii, InquiryAndSpeedPollsAreAnsweredAndAlarmShown) {
  sim::CSimAsciiAxis& first = AddAxis(0);
  AddAxis(1);
  for (int a = 0; a < 2; ++a) {
    SetPollStatRcvd(a, 1);
    SetStatInqRcvd(a, 1);
  }
  StartLink();

  std::array<int, 2> speed{}, inquiry{};
  ASSERT_TRUE(RunUntil(
      [&] {
        for (int a = 0; a < 2; ++a) {
          speed[a] += IsPollStatRcvd(a);
          inquiry[a] += IsStatInqRcvd(a);
        }
        return std::min(speed[0], speed[1]) >= 4 && std::min(inquiry[0], inquiry[1]) >= 4;
      },
      10000));

  first.SetAlarm(0x58);
  ASSERT_TRUE(RunUntil([&] { return CountCalls("DspMsgErr(88,0,-1)") > 0; }, 10000));
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

}  // namespace
}  // namespace tavi::test
