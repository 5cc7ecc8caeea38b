// The tuning tool's parameter writes against the simulator (the restart
// offer and its answers, a lost axis, the deadline), the status waits, the
// gain-set readers and the pattern limits over a stand-in library.
#include <gtest/gtest.h>

#include <optional>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "link/ParaWrtJob.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tests/srvbuf/SrvBufTestUtil.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/xfer/RavPtn.h"
#include "tuning/xfer/RavXfer.h"
#include "tuning/xfer/StatWait.h"

namespace tavi {
namespace {

using xfer::CStatWait;

// What the hooks saw.
struct HookLog {
  // Both message box hooks append here, so the order of questions and notices can be compared as
  // one list.
  std::vector<QString> boxes;
  std::vector<std::string> calls;
  // Returned by the msgBoxRav hook alone; the msgBoxMain hook answers kIdOk whatever is set here.
  int answer = kIdNo;
  // What the restart hook returns: in these tests 0 stands for a restart that worked and -1 for a
  // refused one.
  int softRst = 0;
  // Runs while the question is open: after its text is recorded and before the answer goes back to
  // the caller.
  std::function<void()> onBox;
};

// The hooks keep a reference to log, so it must outlive every write that can still call them. They
// stay installed until the next InstallHooks or TearDown.
void InstallHooks(HookLog& log, uint32_t deadlineMs = 30000) {
  xfer::SXferHooks h;
  h.msgBoxRav = [&log](const QString& t, unsigned) {
    log.boxes.push_back(t);
    if (log.onBox) log.onBox();
    return log.answer;
  };
  h.msgBoxMain = [&log](const QString& t, unsigned) {
    log.boxes.push_back(t);
    return kIdOk;
  };
  h.softRstCntlr = [&log](int axis) {
    // Recorded before the result is returned, so a refused restart shows up in calls as well.
    log.calls.push_back("restart " + std::to_string(axis));
    return log.softRst;
  };
  h.pntEnblSave = [&log](int, bool on) { log.calls.push_back(on ? "save on" : "save off"); };
  h.pntLockClose = [&log](int, bool on) { log.calls.push_back(on ? "lock" : "unlock"); };
  h.writeDeadlineMs = deadlineMs;
  xfer::SetXferHooks(std::move(h));
}

class RavXferTest : public test::SimRecorderRig {
 public:
  // With neverReady the simulated controller never reports its store as finished, so a write can
  // end only by a lost axis, its deadline or its owner's deletion.
  void Open(bool neverReady = false) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.StoreNeverReady = neverReady;
    Start(c);
  }
  // The hooks refer to a HookLog local to the test body, which is gone by now, so they are cleared
  // before the rig shuts down.
  void TearDown() override {
    xfer::SetXferHooks({});
    test::SimRecorderRig::TearDown();
  }
  uint16_t Addr(MapItemRef it) {
    uint16_t a = 0;
    GetMapItemAddr(0, it.Area, it.Item, 0, &a);
    return a;
  }
  // Sets the status word in the program's register image of axis 0, not in the simulator.
  void SetStat(uint32_t v) { SetMapItemLong(0, mi::STAT.Area, mi::STAT.Item, 0, int32_t(v)); }
};

// Each case writes two items and compares the whole sequence of hook calls. Saving of points is
// switched off first and on again last, and a Yes adds the lock and unlock around the restart.
TEST_F(RavXferTest, WritesStoresAndOffersTheRestart) {
  Open();
  const QString ask = RavConfText(11), notice = MsgText(2116);
  struct Case {
    const char* what;
    int answer;
    int softRst;
    bool direct;
    // The flag expected after the write: 1 while the controller still needs a restart, 0 once it
    // was restarted or the user was told by the notice.
    uint8_t pending;
    std::vector<std::string> calls;
    std::vector<QString> boxes;
  } cases[] = {
      {"No", kIdNo, 0, false, 1, {"save off", "save on"}, {ask}},
      {"Yes, restarted", kIdYes, 0, false, 0, {"save off", "lock", "restart 0", "unlock", "save on"}, {ask}},
      {"Yes, refused", kIdYes, -1, false, 1, {"save off", "lock", "restart 0", "unlock", "save on"}, {ask}},
      {"Yes, connected directly", kIdYes, -1, true, 0, {"save off", "lock", "unlock", "save on"}, {ask, notice}},
  };
  // Counts up per case, 41 to 44, so a value left by the case before cannot satisfy the checks.
  int32_t value = 40;
  for (const Case& c : cases) {
    HookLog log;
    log.answer = c.answer;
    log.softRst = c.softRst;
    InstallHooks(log);
    // Bit 12 of the status word selects the direct connection. There a Yes brings the notice
    // instead of the restart hook, which is why softRst of -1 does no harm in that case.
    SetStat(c.direct ? 1u << 12 : 0);
    const uint16_t addr[2] = {Addr(mi::PLFG), Addr(mi::SCRV)};
    const int32_t val[2] = {++value, 20};
    const int storesBefore = Ctl()->Stores();
    // Neither 0 nor 1, so the comparison below fails unless the write sets the flag itself.
    uint8_t pending = 7;
    // The result covers the write and store alone: it is 0 even when the user declines the restart
    // or the controller refuses it.
    EXPECT_EQ(xfer::WrtParaListRavEriZevi(2, 0, addr, val, &pending), 0) << c.what;
    EXPECT_EQ(pending, c.pending) << c.what;
    EXPECT_EQ(log.calls, c.calls) << c.what;
    EXPECT_EQ(log.boxes, c.boxes) << c.what;
    // Read from the simulator itself; the image is checked separately below, since one could be
    // updated without the other.
    EXPECT_EQ(Ctl()->ItemLong(8, 32), uint32_t(value)) << c.what;
    EXPECT_EQ(Ctl()->ItemLong(8, 39), 20u) << c.what;
    int32_t image[2] = {};
    GetMapItemLong(0, mi::PLFG.Area, mi::PLFG.Item, 0, &image[0]);
    GetMapItemLong(0, mi::SCRV.Area, mi::SCRV.Item, 0, &image[1]);
    EXPECT_EQ(image[0], value) << c.what << ": the image holds what was stored";
    EXPECT_EQ(image[1], 20) << c.what;
    EXPECT_GT(Ctl()->Stores(), storesBefore) << c.what;
    // Bit 0 belongs to axis 0; a bit left set would mean the axis still counts as busy after the
    // write returned.
    EXPECT_EQ(AxisBusyMask.load() & 1, 0) << c.what;
  }
  // The job may be freed a little after the write has returned, so events are processed for up to
  // a second before the mask is checked.
  test::PumpUntil([] { return CPara::AxisMask() == 0; }, 1000);
  EXPECT_EQ(CPara::AxisMask(), 0) << "the job was freed";
}

TEST_F(RavXferTest, FailuresEndWithMinusOne) {
  Open(true);  // the controller never reports ready for the store
  const uint16_t addr[1] = {Addr(mi::PLFG)};
  const int32_t val[1] = {55};
  // The axis drops during the write: -1, no offer, the pending flag untouched.
  {
    HookLog log;
    InstallHooks(log);
    uint8_t pending = 1;
    // The write returns only at its end but processes events meanwhile, so this timer can drop the
    // axis 300 ms into it.
    QTimer::singleShot(300, [] { SetAxisCnct(0, 0); });
    EXPECT_EQ(xfer::WrtParaListRavEriZevi(1, 0, addr, val, &pending), -1);
    EXPECT_EQ(pending, 1);
    EXPECT_TRUE(log.boxes.empty());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"save off", "save on"}));
    // The blocks below need the axis connected again; otherwise they would fail for the wrong
    // reason.
    SetAxisCnct(0, 1);
  }
  // The job's deadline; the image keeps the value it had.
  {
    HookLog log;
    // A deadline of 500 ms instead of the default 30 s, as nothing else ends this write.
    InstallHooks(log, 500);
    uint8_t pending = 0;
    int32_t before = 0, after = 0;
    GetMapItemLong(0, mi::PLFG.Area, mi::PLFG.Item, 0, &before);
    EXPECT_EQ(xfer::WrtParaListRavEriZevi(1, 0, addr, val, &pending), -1);
    EXPECT_TRUE(log.boxes.empty());
    GetMapItemLong(0, mi::PLFG.Area, mi::PLFG.Item, 0, &after);
    EXPECT_EQ(after, before);
    // Equality with before is not enough: the lost-axis block also tried to write 55, and both
    // reads would agree if it had already reached the image.
    EXPECT_NE(after, 55);
  }
  // A job already on the axis, or a bad axis: refused at once.
  {
    HookLog log;
    InstallHooks(log, 500);
    int ends = 0;
    // Starts the job without waiting. No events are processed before the next call, so the job
    // still holds axis 0 when the second write asks for it.
    ASSERT_EQ(xfer::StartWrtParaListRavEriZevi(0, {addr[0]}, {1}, [&](int, uint8_t) { ++ends; }), 0);
    uint8_t pending = 0;
    EXPECT_EQ(xfer::WrtParaListRavEriZevi(1, 0, addr, val, &pending), -1);
    EXPECT_EQ(xfer::WrtParaListRavEriZevi(1, 16, addr, val, &pending), -1);
    // The first job still ends by its own deadline, exactly once: the two refused calls neither
    // stopped it nor called its end. Waiting here also keeps log alive until the hooks are done
    // with.
    EXPECT_TRUE(test::PumpUntil([&] { return ends == 1; }, 5000));
  }
  // The owner goes away mid-write: the job stops, its end is not called.
  {
    HookLog log;
    InstallHooks(log);
    auto* owner = new QObject;
    int ends = 0;
    ASSERT_EQ(xfer::StartWrtParaListRavEriZevi(0, {addr[0]}, {2}, [&](int, uint8_t) { ++ends; }, owner), 0);
    // Deleting the owner is the cancellation; the callback would otherwise write to objects its
    // owner may have taken along.
    delete owner;
    // The condition is never true, so events run for the full 300 ms and a late end would still be
    // counted.
    test::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(CPara::AxisMask(), 0);
    EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  }
}

// Here the store succeeds and the axis is lost afterwards, during the question. Unlike a loss
// during the write, this clears the pending flag from 1 to 0, and the default answer No does not
// turn it into a success.
TEST_F(RavXferTest, ARestartLeftPendingOnAnAxisThatWentAwayFails) {
  Open();
  HookLog log;
  log.onBox = [] { SetAxisCnct(0, 0); };  // unplugged while the question is open
  InstallHooks(log);
  const uint16_t addr[1] = {Addr(mi::SCRV)};
  const int32_t val[1] = {10};
  uint8_t pending = 1;
  EXPECT_EQ(xfer::WrtParaListRavEriZevi(1, 0, addr, val, &pending), -1);
  EXPECT_EQ(pending, 0);
  SetAxisCnct(0, 1);
}

TEST_F(RavXferTest, OfferRestart) {
  Open();
  SetStat(0);
  // The offer counts as done only for a Yes followed by a successful restart. The first entry
  // names the tuple type, which the plain brace lists after it take on.
  for (const auto& [answer, softRst, done] : {std::tuple{kIdNo, 0, false}, {kIdYes, 0, true}, {kIdYes, -1, false}}) {
    HookLog log;
    log.answer = answer;
    log.softRst = softRst;
    InstallHooks(log);
    EXPECT_EQ(xfer::OfferRestartCntlr(0), done) << answer << softRst;
    EXPECT_EQ(log.boxes, std::vector<QString>{RavConfText(34)});
  }
}

// How a status wait ends, the events processed meanwhile.
ESeq WaitEnd(CStatWait& w, int axis, uint32_t deadlineMs, std::function<bool()> cond,
             std::function<void()> poll = {}) {
  // Empty until the callback runs, so a wait that never ended comes back as kRunning and cannot be
  // mistaken for a real result.
  std::optional<ESeq> end;
  w.Start(axis, deadlineMs, std::move(cond), [&](ESeq r) { end = r; }, std::move(poll));
  // Allows 5 s beyond the wait's own deadline, so a 200 ms wait may take up to 5.2 s on a slow
  // machine before the test gives up.
  test::PumpUntil([&] { return end.has_value(); }, deadlineMs + 5000);
  return end.value_or(ESeq::kRunning);
}
ESeq RefreshEnd(CStatWait& w, int axis, uint32_t deadlineMs) {
  std::optional<ESeq> end;
  // A non-zero return means the refresh did not start; no callback is awaited then and kFailed is
  // reported.
  if (xfer::StartRefreshStat(w, axis, deadlineMs, [&](ESeq r) { end = r; }) != 0) return ESeq::kFailed;
  test::PumpUntil([&] { return end.has_value(); }, deadlineMs + 5000);
  return end.value_or(ESeq::kRunning);
}

TEST_F(RavXferTest, StatusRefreshAndWaits) {
  Open();
  // One object serves all the waits below, each begun after the one before has ended.
  CStatWait w;
  EXPECT_EQ(RefreshEnd(w, 0, 2000), ESeq::kDone);
  EXPECT_EQ(IsCtlWord0Rcvd(0), 1);
  EXPECT_EQ(IsCmdStatRcvd(0), 1);
  // Never met: the deadline; the axis lost: at once.
  int polls = 0;
  const uint32_t t0 = TimeGetMs();
  EXPECT_EQ(WaitEnd(w, 0, 200, [] { return false; }, [&] { ++polls; }), ESeq::kStalled);
  EXPECT_GE(DiffTimeMs(TimeGetMs(), t0), 200u);
  EXPECT_GT(polls, 0);
  QTimer::singleShot(50, [] { SetAxisCnct(0, 0); });
  // The deadline is a minute away, so kLost must come from the timer that drops the axis after 50
  // ms.
  EXPECT_EQ(WaitEnd(w, 0, 60000, [] { return false; }), ESeq::kLost);
  // The axis is already gone here. The refresh still starts and reports the loss through its
  // callback, as a failed start would give kFailed.
  EXPECT_EQ(RefreshEnd(w, 0, 60000), ESeq::kLost);
  SetAxisCnct(0, 1);
  // Met later; a cancelled wait never ends.
  bool flag = false;
  QTimer::singleShot(60, [&] { flag = true; });
  EXPECT_EQ(WaitEnd(w, 0, 60000, [&] { return flag; }), ESeq::kDone);
  int ends = 0;
  w.Start(0, 50, [] { return false; }, [&](ESeq) { ++ends; });
  EXPECT_TRUE(w.Waiting());
  w.Cancel();
  // Runs well past the cancelled wait's 50 ms deadline, so a timer left behind would have raised
  // ends.
  test::PumpUntil([] { return false; }, 120);
  EXPECT_EQ(ends, 0);
}

// A register image of a few items.
struct FakeAxis : tune::ITuneAxis {
  std::map<std::pair<int, int>, int32_t> items;
  bool IsConnected(int) const override { return true; }
  bool EnbTuning(int) const override { return true; }
  bool IsModeManu(int) const override { return true; }
  int DrvKind(int) const override { return 0; }
  uint8_t TuneCap(int, int) const override { return 0; }
  uint16_t ItemAddr(int, int, int) const override { return 0; }
  int32_t RegLong(int, uint16_t) const override { return 0; }
  // The axis argument is ignored, so all axes show the same items, and an item not entered reads
  // as 0.
  int32_t ItemLong(int, int r, int i) const override {
    auto it = items.find({r, i});
    return it == items.end() ? 0 : it->second;
  }
};

TEST(RavXferRead, GainSetCountAndSMotionValues) {
  FakeAxis ax;
  // Bit 11 of item (0, 2) announces four gain sets, but the type code must allow it too: 0xAC3F
  // gives 1 with the same bit set.
  ax.items[{0, 2}] = 1 << 11;
  EXPECT_EQ(xfer::GetQntGainSetAxis(ax, 0, 0xAE30), 4);
  EXPECT_EQ(xfer::GetQntGainSetAxis(ax, 15, 0xAE30), 4);
  EXPECT_EQ(xfer::GetQntGainSetAxis(ax, 0, 0xAC3F), 1);
  EXPECT_EQ(xfer::GetQntGainSetAxis(ax, -1, 0xAE30), 1);
  // Axes run from 0 to 15; -1 and 16 fall back to one set.
  EXPECT_EQ(xfer::GetQntGainSetAxis(ax, 16, 0xAE30), 1);
  // Every bit except 11 is set, which proves that no other bit is taken for it.
  ax.items[{0, 2}] = ~(1 << 11);
  EXPECT_EQ(xfer::GetQntGainSetAxis(ax, 0, 0xAE30), 1);
  // The four values at 32, 78, 84 and 90 come out in this order as t[0] to t[3], and item 39
  // follows as t[4].
  ax.items[{8, 32}] = 10, ax.items[{8, 78}] = 11, ax.items[{8, 84}] = 12, ax.items[{8, 90}] = 13;
  ax.items[{8, 39}] = 50;
  int32_t t[5] = {};
  xfer::GetValSMotionAll(ax, 0, t);
  EXPECT_EQ(std::vector<int32_t>(t, t + 5), (std::vector<int32_t>{10, 11, 12, 13, 50}));
  int32_t u[5] = {-1, -1, -1, -1, -1};
  xfer::GetGainFeedfrwrdSet(ax, 0, 7, u);  // any other set reads set 0's gain
  EXPECT_EQ(u[0], 10);
  EXPECT_EQ(xfer::GetQntGainSetAxis(-1), 1) << "offline";
}

// A stand-in library for the pattern limits.
int32_t g_fastAcc = 30, g_fastVel = 500000, g_triVel = 300000, g_status = 0;
double g_times[4] = {};

// The lambdas capture nothing and read the globals when called, so a test can change the results
// after the table is built.
RavEriZeviFnTbl PtnLib() {
  RavEriZeviFnTbl t{};
  t.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi =
      [](int32_t, double, int32_t, int32_t, double, double, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
         int16_t* acc, int32_t* vel) -> int32_t {
    *acc = int16_t(g_fastAcc);
    *vel = g_fastVel;
    // The outputs are filled even when the status is a failure, so the tests can tell whether a
    // caller wrongly uses them.
    return g_status;
  };
  t.CalcMaxVelRunningTriangleTaktTimeCalc = [](int32_t, int32_t, int32_t, int32_t* vel) -> int32_t {
    *vel = g_triVel;
    return 0;
  };
  t.GetMaxAccCrrspndVelTingeSMotion_RavEriZevi = [](int32_t, double, int32_t, int32_t, double, double, int32_t,
                                                    int32_t, int32_t, int32_t, int32_t, int32_t,
                                                    int32_t* a) -> int32_t {
    *a = 80;
    // Higher than the 50 of GetMaxAccRavEriZevi below, so the limit test shows which of the two
    // wins.
    return g_status;
  };
  t.GetMaxAccRavEriZevi = [](int32_t, double, int32_t, int32_t* m) -> int32_t {
    *m = 50;
    return 0;
  };
  t.GetOffsetStrokeEfct_RavEriZevi = [](int32_t, double, int32_t, double* off) -> int32_t {
    *off = 0.5;
    return g_status;
  };
  t.CalcTimeRunAccUniformDclTaktTimeCalc = [](int32_t, int32_t, int32_t, int32_t, double, double, int32_t, int32_t,
                                              int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                              double* t1, double* t2, double* t3, double* t4) -> int32_t {
    *t1 = g_times[0], *t2 = g_times[1], *t3 = g_times[2], *t4 = g_times[3];
    return g_status;
  };
  return t;
}

TEST(RavPtn, FastestPatternAndLimits) {
  const RavEriZeviFnTbl lib = PtnLib();
  xfer::SActRav act;
  act.Stroke = 300;
  // The slower of the two library velocities is expected: 300000 out of 500000 and 300000, then
  // 200000 out of 200000 and 300000.
  for (const auto& [fastVel, triVel, want] : {std::tuple{500000, 300000, 300000}, {200000, 300000, 200000}}) {
    g_fastVel = fastVel, g_triVel = triVel, g_status = 0;
    tact::SPtnRunTactTime p;
    // Dwell and width start non-zero to show that the first is cleared and the second is kept.
    p.Distnc = 100000, p.TimeDwell = 9, p.WidthPos = 7;
    ASSERT_EQ(xfer::SetPtnRunFastest(lib, act, &p, 0, 0), 0);
    EXPECT_EQ(p.Vel, want);
    EXPECT_EQ(p.Acc, 30);
    EXPECT_EQ(p.Dcl, 30);
    EXPECT_EQ(p.TimeDwell, 0);
    EXPECT_EQ(p.WidthPos, 7) << "other fields are left";
  }
  uint16_t acc = 0;
  EXPECT_EQ(xfer::GetMaxAccLimtSMotion(lib, act, 1000, 0, 50, 0, 1, &acc), 0);
  EXPECT_EQ(acc, 50) << "lowered to the actuator's maximum";
  int32_t end = 0;
  // The 0.5 offset is added to the 300 and the sum scaled by 1000: 300.5 becomes 300500.
  EXPECT_EQ(xfer::GetPosStrokeEnd(lib, 1, 10, 300, &end), 0);
  EXPECT_EQ(end, 300500);
  uint8_t flg = 9;
  // The flag is 1 with the second and fourth times both above zero, 0.1 and 0.2; setting the
  // fourth to 0 turns it to 0.
  g_times[1] = 0.1, g_times[3] = 0.2;
  EXPECT_EQ(xfer::JudgeTimeAccDcl(lib, {}, &flg), 0);
  EXPECT_EQ(flg, 1);
  g_times[3] = 0;
  EXPECT_EQ(xfer::JudgeTimeAccDcl(lib, {}, &flg), 0);
  EXPECT_EQ(flg, 0);
  // Library failures.
  g_status = 5;
  tact::SPtnRunTactTime p;
  EXPECT_EQ(xfer::SetPtnRunFastest(lib, act, &p, 0, 0), xfer::kErrPtnFastest);
  EXPECT_EQ(xfer::GetMaxAccLimtSMotion(lib, act, 1000, 0, 50, 0, 1, &acc), xfer::kErrPtnFastest);
  end = 1;
  EXPECT_EQ(xfer::GetPosStrokeEnd(lib, 1, 10, 300, &end), 5);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(xfer::JudgeTimeAccDcl(lib, {}, &flg), 5);
  EXPECT_EQ(xfer::SetPtnRunFastest(RavEriZeviFnTbl{}, act, &p, 0, 0), xfer::kErrPtnFastest) << "no library";
}

}  // namespace
}  // namespace tavi
