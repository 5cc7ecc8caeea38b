// Two jobs meet on one axis: the main window's enable-switch job after a
// connection (the user agrees to switch the function off) and the tuning
// tool's gain write, in both orders, against one simulated register
// controller. One job at a time holds the axis: a job that comes second
// is refused (the gain write) or waits until the axis is free (the
// enable-switch job), each job's requests and replies stay its own on the
// wire, and the restart question comes only once no write runs.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegMap.h"
#include "link/ParaWrtJob.h"
#include "sim/SimStation.h"
#include "tests/monitor/MonitRig.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi {
namespace {

using test::WaitFor;

constexpr int kMsgAskEnblOff = 1892;  // the enable function is on: switch it off?
constexpr int kMsgAskRestart = 213;   // restart the controller?
constexpr uint32_t kEnblOffBit = 1u << 22;
// Two gains the tool writes, as it writes them (two registers each).
constexpr MapItemRef kGains[] = {{8, 32}, {8, 39}};
constexpr int32_t kNewGain[] = {1234, 77};

struct SOrder {
  const char* name;
  bool startUpFirst;  // the enable-switch job runs when the gain write is asked for
};

// A box as the user met it, and whether the gain write ran then.
struct SBox {
  QString text;
  bool gainRunning;
};

class AxisJobs : public ::testing::TestWithParam<SOrder>, public test::MonitSession {
 protected:
  void TearDown() override {
    SetMsgBoxHook({});
    Close();
  }

  static bool Is(const QString& text, int msg) { return text.contains(MsgTextAbs(msg)); }
  static bool GainJobAlive() { return (CPara::AxisMask() & 1u) != 0; }
  int BoxesOf(int msg) const {
    return int(std::count_if(boxes.begin(), boxes.end(), [msg](const SBox& b) { return Is(b.text, msg); }));
  }

  // The tool's write of the two gains, as its transfer starts it: 0, or -1
  // when it was refused. Its end lands in gainRc.
  int StartGainWrite() {
    std::vector<uint16_t> addr;
    for (const MapItemRef& it : kGains) addr.push_back(ctl->ItemAddr(it.Area, it.Item));
    return xfer::StartWrtParaListRavEriZevi(0, addr, {kNewGain[0], kNewGain[1]}, [this](int rc, uint8_t) {
      gainRc = rc;
      // The next job's first request is a tick (200 ms) after its start.
      gainEndFrame = line.Frames().size();
    });
  }
  bool GainsInController() const {
    return ctl->ItemLong(kGains[0].Area, kGains[0].Item) == uint32_t(kNewGain[0]) &&
           ctl->ItemLong(kGains[1].Area, kGains[1].Item) == uint32_t(kNewGain[1]);
  }

  // Frame indexes on the wire (received by the controller): writes to a
  // register, and every frame of the gain write.
  std::vector<size_t> WritesTo(uint16_t addr) {
    std::vector<size_t> at;
    const auto frames = line.Frames();
    for (size_t i = 0; i < frames.size(); ++i) {
      const auto& f = frames[i].bytes;
      if (frames[i].rx && f.size() >= 6 && f[1] == 0x10 && ((f[2] << 8) | f[3]) == addr) at.push_back(i);
    }
    return at;
  }

  test::SimLine line;
  sim::CSimAxis* ctl = nullptr;
  std::vector<SBox> boxes;
  int gainRc = 1;  // 1 until the gain write has ended
  int gainStart = 1;
  size_t gainEndFrame = 0;
};

TEST_P(AxisJobs, OneJobHoldsTheAxisAtATime) {
  const SOrder& order = GetParam();
  sim::SAxisConfig c;
  c.Station = 1;
  ctl = &line.Bus().AddAxis(c);
  // The controller takes a while to store: each job stays a while in its
  // last wait, where the other job would have met it.
  ctl->SetSaveBusyMs(1000);
  const uint16_t fpio = ctl->ItemAddr(7, 0);
  ASSERT_NE(fpio, 0);
  for (const MapItemRef& it : kGains) ASSERT_NE(ctl->ItemAddr(it.Area, it.Item), 0) << it.Area << "," << it.Item;
  ASSERT_EQ(ctl->ItemLong(7, 0) & kEnblOffBit, 0u) << "the function must be on at first";

  SetMsgBoxHook([this, &order](const MsgBoxRequest& r) {
    boxes.push_back({r.text, GainJobAlive()});
    if (Is(r.text, kMsgAskEnblOff)) {
      if (!order.startUpFirst) {
        // The gain write is under way when the user agrees: the controller
        // stores what it was sent.
        gainStart = StartGainWrite();
        EXPECT_TRUE(WaitFor([this] { return ctl->Stores() >= 1; }, 10000));
      }
      return int(kIdYes);
    }
    if (Is(r.text, kMsgAskRestart)) return int(kIdYes);
    return (r.flags & 0xF) == kMbYesNo ? int(kIdNo) : int(kIdOk);
  });
  line.Start();
  Open(QStringLiteral("00000001"), {{QStringLiteral("Axis:"), QStringLiteral("0")}});
  // The question follows the scan that found the axis; the MANU choice
  // comes after it.
  ASSERT_TRUE(WaitConnected(1, false));
  ASSERT_TRUE(WaitFor([this] { return BoxesOf(kMsgAskEnblOff) == 1; }, 15000))
      << "no enable-switch question; axis nodes " << AxisNodes() << ", connected " << IsAxisCnct(0);

  if (order.startUpFirst) {
    // The enable-switch job has written the controller's control word and
    // goes on storing it when the user asks for the gain write.
    ASSERT_TRUE(WaitFor([&] { return !WritesTo(fpio).empty(); }, 10000)) << "the enable-switch job sent nothing";
    EXPECT_EQ(StartGainWrite(), -1) << "a second job on the held axis must be refused";
    EXPECT_FALSE(GainJobAlive());
    QApplication::processEvents();
    ASSERT_TRUE(WaitFor([this] { return BoxesOf(kMsgAskRestart) == 1; }, 15000)) << "the job never ended";
    // Nothing of the refused write reached the controller.
    for (const MapItemRef& it : kGains) EXPECT_TRUE(WritesTo(ctl->ItemAddr(it.Area, it.Item)).empty());
    EXPECT_FALSE(GainsInController());
  } else {
    ASSERT_EQ(gainStart, 0) << "the gain write did not start";
    ASSERT_TRUE(WaitFor([this] { return gainRc != 1; }, 15000)) << "the gain write never ended";
    EXPECT_EQ(gainRc, 0) << "the gain write failed";
    EXPECT_TRUE(GainsInController());
    ASSERT_TRUE(WaitFor([this] { return BoxesOf(kMsgAskRestart) == 1; }, 15000))
        << "the enable-switch job never ran to its end";
    // The enable-switch job's first request went out after the gain write
    // had ended: neither job's replies could reach the other.
    const std::vector<size_t> fpioWrites = WritesTo(fpio);
    ASSERT_FALSE(fpioWrites.empty());
    EXPECT_GE(fpioWrites.front(), gainEndFrame) << "the enable-switch job wrote while the gain write ran";
    EXPECT_EQ(ctl->Stores(), 2) << "one store for each job";
  }
  // Both orders: the function is off in the controller, the restart was
  // asked for once, never while the gain write ran, and done once (agreed
  // to, no job left on the axis).
  EXPECT_NE(ctl->ItemLong(7, 0) & kEnblOffBit, 0u);
  EXPECT_EQ(BoxesOf(kMsgAskRestart), 1);
  EXPECT_TRUE(WaitFor([this] { return ctl->SoftResets() == 1; }, 10000)) << "restarts " << ctl->SoftResets();
  for (const SBox& b : boxes) EXPECT_FALSE(Is(b.text, kMsgAskRestart) && b.gainRunning) << b.text.toStdString();
  EXPECT_EQ(BoxesOf(215), 0) << "a restart was refused: a job still held the axis";
  EXPECT_TRUE(WaitFor([] { return (AxisBusyMask.load() & 1) == 0; }, 5000));
  EXPECT_TRUE(IsAxisCnct(0));
}

INSTANTIATE_TEST_SUITE_P(Order, AxisJobs,
                         ::testing::Values(SOrder{"StartUpJobFirst", true}, SOrder{"GainWriteFirst", false}),
                         [](const ::testing::TestParamInfo<SOrder>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavi
