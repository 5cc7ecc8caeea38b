#pragma once
// The simulated servo press of the program table's tests, as axis 0 for
// the press run window's steps and window: the simulator's clock in the
// test's hand, the status polls of the main window, and a fake of the
// window's controls.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/RegImage.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"
#include "press/run/SrvPrssMove.h"
#include "sim/SimKinematics.h"
#include "tests/app/SimLate.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/press/PrssSimRig.h"

namespace tavi::test {

struct FakeRunUi final : ISrvPrssRunUi {
  QString EdtText(int box) override { return edt[box]; }
  void SetEdtText(int box, const QString& text) override { edt[box] = text; }
  QString PrgNoText() override { return prgNo; }
  bool LinkChecked() override { return link; }
  void LockCtrl(bool lock, bool, int) override { locked = lock; }
  void ReleaseStopButtons() override { ++released; }
  void ErrBox(int code) override { errs.push_back(code); }
  void BusyBox() override { ++busy; }
  void StartRecording() override { ++recordings; }
  QString edt[kQntEdt] = {"30.00", "0.100", "0.000", "100.00"};
  QString prgNo = "0";
  bool link = false, locked = false;
  int released = 0, busy = 0, recordings = 0;
  std::vector<int> errs;
};

class PrssRunSim : public PrssXferSim {
 public:
  void SetUp() override {
    sim::SetSimClock([this] { return simNow; });
    ClearAllAxisMotion();
    EnvSetting.SmplActive = 0;
    Start(Config());
    KeepLateReplies(*server, simLog);
    ASSERT_TRUE(Poll());
  }
  void TearDown() override {
    PrssXferSim::TearDown();
    EnvSetting.SmplActive = 0;
    sim::SetSimClock({});
  }
  // One status poll of the main window (region 13), waited for as long
  // as the link's tries of it and of what was queued before it may take
  // (a busy machine may take most of that; a reply that came returns at
  // once); the commands queued before it have been answered by then.
  ::testing::AssertionResult Poll() {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(0, 13, &start, &len);
    SetPollStatRcvd(0, 0);
    if (ModbusReadRegisters(0, start, len, 0) != 0) return ::testing::AssertionFailure() << "the poll was refused";
    // The requests queued ahead of it, at most a few, each its tries.
    constexpr uint32_t kAheadMax = 4;
    if (WaitFor([] { return IsPollStatRcvd(0) != 0; }, (kAheadMax + 1) * kLinkTries * kProgramReplyMs))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no status reply: the axis is "
                                         << (IsAxisCnct(0) ? "connected" : "lost") << "; " << SimLastText(simLog);
  }
  template <class F>
  static bool WaitFor(F done, uint32_t ms = 2000) {
    const uint32_t t0 = TimeGetMs();
    while (!done()) {
      if (DiffTimeMs(TimeGetMs(), t0) > ms) return false;
      QCoreApplication::processEvents();
      SleepMs(1);
    }
    return true;
  }
  std::unique_ptr<CSrvPrssMove> Machine() {
    auto m = std::make_unique<CSrvPrssMove>(0, ui);
    m->SetNowMs([this] { return now; });
    return m;
  }
  // Ticks of 10 ms in both clocks with a status poll every 80 ms, until
  // done() or ms have passed; whether done() came.
  template <class F>
  bool Run(CSrvPrssMove& m, uint32_t ms, F done) {
    for (uint32_t t = 0; t < ms; t += 10) {
      now += 10;
      simNow += 10;
      // Priority requests go out before the poll: its reply has seen them.
      if (t % 80 == 0) Poll();
      m.Tick();
      if (done()) return true;
    }
    return done();
  }
  std::vector<sim::CSimAxis::SMotionOrder> Orders(char kind) {
    std::vector<sim::CSimAxis::SMotionOrder> out;
    for (const auto& o : Ctl()->MotionOrders())
      if (o.Kind == kind) out.push_back(o);
    return out;
  }

  FakeRunUi ui;
  uint32_t simNow = 1000;
  SimLateLog simLog;
};

}  // namespace tavi::test
