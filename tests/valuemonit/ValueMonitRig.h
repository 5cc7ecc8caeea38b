#pragma once
// The value monitors' windows against simulated controllers: the link and
// the simulator of SimLinkFixture, the main window's polling timers run
// every 20 ms with a stand-in main window, message boxes answered by a
// hook, and helpers that click and wait.
#include <QApplication>
#include <QTimer>

#include <functional>
#include <vector>

#include "common/MsgBox.h"
#include "tests/poll/PollTestUtil.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {

template <class Base>
class ValueMonitRig : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    SetDataSettings(&settings);
    CommCtl().SetCnctChk(0);
    EnvSetting.ModeManu = 1;
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
    pollTimer.setInterval(20);
    QObject::connect(&pollTimer, &QTimer::timeout, [this] {
      poll.Timer1Tick();
      poll.Timer3Tick();
    });
  }
  void TearDown() override {
    pollTimer.stop();
    SetMsgBoxHook(nullptr);
    Base::TearDown();
    SetDataSettings(nullptr);
  }
  // Lets the windows' timers and the polls run for ms.
  void Run(uint32_t ms) {
    PumpUntil([] { return false; }, ms);
  }

  EnvDataSettings settings;
  FakePollHost host;
  CPollTimers poll{host};
  QTimer pollTimer;
  std::vector<MsgBoxRequest> boxes;
  int answer = kIdYes;
};

}  // namespace tavi::test
