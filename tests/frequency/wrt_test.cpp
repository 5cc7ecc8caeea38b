// The frequency tool's resonance write against the simulator: the value,
// the store, the refusals and the ends of the write job.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

#include "link/ParaWrtJob.h"
#include "data/AxisData.h"
#include "frequency/tool/FranaWrt.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/srvbuf/SrvBufTestUtil.h"

namespace tavi {
namespace {

// These tests drive the frequency write job against a simulated controller, with a scripted window
// in place of the real one. The window answers the job's questions from preset flags and records
// each call, so a test can compare the texts, questions and control states with what the
// controller stored. Start either refuses at once with a code or leaves a job running, which ends
// only while events are pumped.
struct FakeWrtWin : IFranaWrtWin {
  std::vector<int> shown;
  std::vector<int> asked;
  bool yesWrite = true, yesRestart = false;
  // Axis numbers start at 0, so -1 matches no axis and stands for no open editor.
  int paraEditor = -1, pntEditor = -1;  // axis whose editor is open
  int restarted = -1, restored = 0;
  std::vector<bool> enabled;
  void ErrText(int text) override { shown.push_back(text); }
  void MainMsg(int msg) override { shown.push_back(msg); }
  bool AskText(int text) override {
    asked.push_back(text);
    return yesWrite;
  }
  bool AskMain(int msg) override {
    asked.push_back(msg);
    return yesRestart;
  }
  void RestorePeak() override { ++restored; }
  bool ParaEditorOpen(int axis) override { return axis == paraEditor; }
  bool PntEditorOpen(int axis) override { return axis == pntEditor; }
  void EnblCtrl(bool on) override { enabled.push_back(on); }
  void RestartCntlr(int axis) override { restarted = axis; }
};

class FranaWrtTest : public test::SimRecorderRig {
 public:
  void Open(std::vector<int> missing = {}) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.Region8Missing = std::move(missing);
    Start(c);
  }
  // Waits for the job object to finish and for the axis mask to clear, so the next write does not
  // meet a busy axis.
  bool WaitEnd(CFranaWrt& w) {
    return test::PumpUntil([&] { return !w.Writing() && CPara::AxisMask() == 0; }, 10000);
  }
  uint32_t Stored(int item) { return Ctl()->ItemLong(8, item); }
  test::QuietEnv quiet;
};

TEST(FranaWrtValue, MilliHertzHalfAwayFromZero) {
  EXPECT_EQ(FrqToMilliHz(12.34567), 12346);
  EXPECT_EQ(FrqToMilliHz(0.5), 500);
  EXPECT_EQ(FrqToMilliHz(30.0), 30000);
  EXPECT_EQ(FrqToMilliHz(14.2005), 14201);
  EXPECT_EQ(FrqNatVibItem(1), 64);
  EXPECT_EQ(FrqNatVibItem(3), 72);
  EXPECT_EQ(FrqNatVibItem(4), -1);
}

TEST_F(FranaWrtTest, WritesAndStoresTheNaturalFrequencyThenOffersTheRestart) {
  Open();
  const int storesBefore = Ctl()->Stores();
  // The first pass declines the restart and the second accepts it; the write itself must end the
  // same way in both.
  for (const bool restart : {false, true}) {
    FakeWrtWin win;
    win.yesRestart = restart;
    CFranaWrt w(nullptr, win);
    ASSERT_EQ(w.Start(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("12.34567")), 0);
    EXPECT_TRUE(w.Writing());
    // Only the disabling call has come so far; the enabling one is checked after the job's end.
    EXPECT_EQ(win.enabled, std::vector<bool>{false});
    ASSERT_TRUE(WaitEnd(w));
    EXPECT_EQ(Stored(64), 12346u);
    EXPECT_EQ(win.shown, std::vector<int>{});
    EXPECT_EQ(win.asked, (std::vector<int>{69, 213}));
    EXPECT_EQ(win.enabled.back(), true);
    EXPECT_EQ(win.restarted, restart ? 0 : -1);
  }
  EXPECT_GT(Ctl()->Stores(), storesBefore) << "the value was stored in the controller";
}

TEST_F(FranaWrtTest, Refusals) {
  // Without items 68 and 72, set 2 is refused while set 1 (item 64) stays writable.
  Open({68, 72});
  const uint32_t before = Stored(64);
  // The limits apply to the typed value before rounding: 30.00001 and 0.49999 would round to 30000
  // and 500 mHz, both allowed, yet both give 77.
  struct Case {
    const char* what;
    QString set, axis, peak;
    std::function<void(FakeWrtWin*)> setup;
    int rc;
  } cases[] = {
      {"bad set", "4", "0", "14.2", {}, -1},
      {"bad axis", "1", "16", "14.2", {}, -1},
      {"not connected", "1", "3", "14.2", {}, 73},
      {"unparsable", "1", "0", "abc", {}, 71},
      {"empty", "1", "0", "", {}, 71},
      {"above 30", "1", "0", "30.00001", {}, 77},
      {"below 0.5", "1", "0", "0.49999", {}, 77},
      {"set the controller lacks", "2", "0", "14.2", {}, 72},
      {"parameter editor", "1", "0", "14.2", [](FakeWrtWin* w) { w->paraEditor = 0; }, 75},
      {"position editor of the axis", "1", "0", "14.2", [](FakeWrtWin* w) { w->pntEditor = 0; }, 76},
      {"No to the question", "1", "0", "14.2", [](FakeWrtWin* w) { w->yesWrite = false; }, -1},
  };
  for (const Case& c : cases) {
    FakeWrtWin win;
    if (c.setup) c.setup(&win);
    CFranaWrt w(nullptr, win);
    const int rc = w.Start(c.set, c.axis, c.peak);
    EXPECT_EQ(rc, c.rc) << c.what;
    // A positive code is also the one text shown; -1 covers a bad set, a bad axis and a No.
    if (rc > 0) {
      EXPECT_EQ(win.shown, std::vector<int>{rc}) << c.what;
    }
    EXPECT_FALSE(w.Writing()) << c.what;
    EXPECT_EQ(win.restored, rc == 77 ? 1 : 0) << c.what;
    EXPECT_EQ(CPara::AxisMask(), 0) << c.what << ": no job is left";
  }
  // The condition never holds, so this pumps events for the full 300 ms, giving a stray write time
  // to reach the controller before the value is compared.
  test::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Stored(64), before) << "nothing was written";

  // Another axis's position editor does not block; a second job on the
  // axis is refused as busy.
  FakeWrtWin win;
  win.pntEditor = 5;
  CFranaWrt w(nullptr, win);
  ASSERT_EQ(w.Start(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0.5")), 0);
  FakeWrtWin win2;
  CFranaWrt w2(nullptr, win2);
  // The first job still holds axis 0 because no events have been pumped since its Start.
  EXPECT_EQ(w2.Start(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("7")), 215);
  EXPECT_EQ(win2.shown, std::vector<int>{215});
  ASSERT_TRUE(WaitEnd(w));
  EXPECT_EQ(Stored(64), 500u);
}

TEST_F(FranaWrtTest, ALostAxisOrTheDeadlineEndsTheWriteWith70) {
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = 0xAE30;
  // The store never completes, so the job can end only through the lost axis or its deadline.
  c.StoreNeverReady = true;
  Start(c);
  for (const bool drop : {true, false}) {
    FakeWrtWin win;
    CFranaWrt w(nullptr, win);
    // 30000 ms outlasts the 10000 ms of WaitEnd, so in the drop pass only the lost connection can
    // end the job in time; the other pass relies on the 600 ms deadline.
    w.SetDeadlineMs(drop ? 30000 : 600);
    ASSERT_EQ(w.Start(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("30")), 0);
    if (drop) SetAxisCnct(0, 0);
    ASSERT_TRUE(WaitEnd(w)) << drop;
    EXPECT_EQ(win.shown, std::vector<int>{70}) << drop;
    EXPECT_EQ(win.asked, std::vector<int>{69}) << drop << ": no restart offered";
    EXPECT_EQ(win.enabled.back(), true);
    // Reconnects the axis, or the next pass would be refused with 73.
    SetAxisCnct(0, 1);
  }
}

}  // namespace
}  // namespace tavi
