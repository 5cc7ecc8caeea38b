// The old-protocol controllers' parameter transfers without their window,
// against a simulated old-protocol controller: the read, the write with
// the restart question, the clearing of the positions first, and a link
// that drops during a read or a write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "parameter/EditParaSeq.h"
#include "sim/SimFault.h"
#include "tests/backup/BkupTestUtil.h"
#include "tests/paraedit/SeqRig.h"

namespace tavi {
namespace {

constexpr int kModel = 3;     // a model row that may be restarted
constexpr int kParaCount = 48;
constexpr int kReservedPara = 31;  // never written; the controller counts its stores there

// What the sequence shows and asks, recorded; the raw parameters are the
// window's.
struct FakeUi final : test::StoreAnswers<IEditParaUi> {
  void ShowGauge(int maximum, int msgNo) override { gauges.push_back({maximum, msgNo}); }
  void SetGauge(int pos) override { gauge = pos; }
  void XferStarted() override { ++started; }
  void XferEnded(int code, int axis, bool givenUp) override { ends.push_back({code, axis, givenUp}); }
  void XferLost() override { ++lost; }
  void ReadFailed() override { ++readFailed; }
  void TakeRead(const int32_t* r, const int32_t* u) override {
    std::copy(r, r + kQntRawPara, raw);
    std::copy(u, u + kQntParaDspVal, user);
    ++taken;
  }
  void Written() override { ++written; }
  void ShowValues() override { ++shown; }

  struct End {
    int code, axis;
    bool givenUp;
  };
  int32_t raw[kQntRawPara] = {};
  int32_t user[kQntParaDspVal] = {};
  std::vector<std::pair<int, int>> gauges;
  std::vector<End> ends;
  int gauge = -1, started = 0, lost = 0, readFailed = 0, taken = 0, written = 0, shown = 0;
};

// The line of the tests, dropped on demand: the controller stops answering.
// The link waits for replies as long as the program does, unless the test
// drops the line (test::kGiveUpSoonMs).
struct OldLine : test::AsciiSimLine {
  explicit OldLine(int timeoutMs = SCommTimes{}.Ascii) : AsciiSimLine(kModel, timeoutMs) {}
  void Drop() {
    sim::SFault fault;
    std::string why;
    ASSERT_TRUE(sim::ParseFault("noreply station=1 count=-1", &fault, &why)) << why;
    line.AddFault(fault);
  }
};

class OldParaSeq : public ::testing::Test {
 protected:
  void SetUp() override { AxisBusyMask = 0; }
  void TearDown() override { AxisBusyMask = 0; }
  // Runs the sequence to its end; a run that stood still tells where the
  // line stood.
  static ::testing::AssertionResult Run(CEditParaSeq& seq, OldLine& line) {
    ::testing::AssertionResult r = test::RunSeq(seq, [&line] { return line.server->FramesIn(); });
    if (!r) r << "\n" << line.watch.Text(line.ui);
    return r;
  }

  FakeUi ui;
  CEditParaSeq seq{ui, ui.raw};
};

TEST_F(OldParaSeq, ReadTakesTheRawWords) {
  OldLine line;
  ASSERT_EQ(seq.StartRead(0, kModel), 0);
  EXPECT_EQ(AxisBusyMask.load(), 1);
  EXPECT_EQ(ui.started, 1);
  ASSERT_TRUE(Run(seq, line));
  ASSERT_EQ(ui.taken, 1);
  for (int i = 0; i < kParaCount; ++i) EXPECT_EQ(ui.raw[i], line.ctl->Para(i)) << i;
  ASSERT_EQ(ui.ends.size(), 1u);
  EXPECT_EQ(ui.ends[0].code, 0);
  EXPECT_FALSE(ui.ends[0].givenUp);
  EXPECT_EQ(ui.shown, 1);
  EXPECT_EQ(ui.gauges.at(0).first, kParaCount);
  EXPECT_EQ(ui.gauge, kParaCount);
  EXPECT_EQ(seq.XferAxis(), -1);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

// A write answered No, then Yes to the restart; and one that clears the
// positions first.
TEST_F(OldParaSeq, WriteStoresTheWordsAndAsksForTheRestart) {
  struct {
    bool restart;
    CEditParaSeq::EStep first;
    int32_t value;
  } const cases[] = {
      {false, CEditParaSeq::EStep::kWrite, 7},
      {true, CEditParaSeq::EStep::kWrite, 9},
      {false, CEditParaSeq::EStep::kClearPnt, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.first) * 10 + c.restart);
    OldLine line;
    FakeUi fresh;
    CEditParaSeq s(fresh, fresh.raw);
    ASSERT_EQ(s.StartRead(0, kModel), 0);
    ASSERT_TRUE(Run(s, line));
    fresh.raw[0x0D] = c.value;
    fresh.restartYes = c.restart;
    s.StartWrite(0, c.first, kModel);
    ASSERT_TRUE(Run(s, line));
    for (int i = 0; i < kParaCount; ++i) {
      if (i == kReservedPara) continue;
      EXPECT_EQ(line.ctl->SavedPara(i), fresh.raw[i]) << i;
    }
    EXPECT_EQ(line.ctl->ParaStores(), 1);
    EXPECT_EQ(line.ctl->PntStores(), c.first == CEditParaSeq::EStep::kClearPnt ? line.ctl->Positions() : 0);
    if (c.first == CEditParaSeq::EStep::kClearPnt) {
      for (int n = 0; n < line.ctl->Positions(); ++n) EXPECT_EQ(line.ctl->PntWord(n, 1), 64) << n;
    }
    EXPECT_EQ(fresh.written, 1);
    EXPECT_EQ(fresh.asked, 1);
    EXPECT_EQ(fresh.told, c.restart ? 0 : 1);
    EXPECT_EQ(fresh.stored, std::vector<bool>{c.restart});
    // The restart comes at the end of the tick that asked for it.
    EXPECT_EQ(fresh.restarts, c.restart ? std::vector<int>{0} : std::vector<int>{});
    EXPECT_EQ(fresh.ends.back().code, 0);
    EXPECT_EQ(AxisBusyMask.load(), 0);
  }
}

TEST_F(OldParaSeq, ALinkThatDropsEndsTheTransferCleanly) {
  struct {
    const char* name;
    bool whileReading;
  } const cases[] = {{"while reading", true}, {"while writing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OldLine line(test::kGiveUpSoonMs);
    FakeUi fresh;
    CEditParaSeq s(fresh, fresh.raw);
    s.SetStallLimitMs(3000);
    if (c.whileReading) line.Drop();
    ASSERT_EQ(s.StartRead(0, kModel), 0);
    ASSERT_TRUE(Run(s, line));
    if (!c.whileReading) {
      fresh.raw[0x0D] = 9;
      line.Drop();
      s.StartWrite(0, CEditParaSeq::EStep::kWrite, kModel);
      ASSERT_TRUE(Run(s, line));
      EXPECT_EQ(fresh.written, 0);
    }
    EXPECT_EQ(fresh.readFailed, c.whileReading ? 1 : 0);
    EXPECT_EQ(fresh.lost, c.whileReading ? 0 : 1);
    ASSERT_FALSE(fresh.ends.empty());
    EXPECT_TRUE(fresh.ends.back().givenUp);
    EXPECT_EQ(fresh.ends.back().code, 0) << "the link has shown its own error";
    EXPECT_EQ(fresh.asked, 0);
    EXPECT_EQ(s.Step(), CEditParaSeq::EStep::kIdle);
    EXPECT_EQ(s.XferAxis(), -1);
    EXPECT_EQ(AxisBusyMask.load(), 0);
  }
}

}  // namespace
}  // namespace tavi
