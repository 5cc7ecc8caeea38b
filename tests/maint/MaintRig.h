#pragma once
// The maintenance dialogs' rig: the simulated controllers on the line,
// every message box recorded and answered, and the main window's services
// (teach-mode question, restart, gauge) standing in.
#include <functional>
#include <vector>

#include "common/MsgBox.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {

class MaintSimRig : public SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      return answer(r);
    });
    SEditParaModbusEnv env;
    env.askTeachMode = [this](int) { return teach; };
    env.restart = [this](int axis) {
      restarts.push_back(axis);
      return 0;
    };
    env.showGauge = [this](int maximum) { gauges.push_back(maximum); };
    SetEditParaModbusEnv(env);
  }
  void TearDown() override {
    SetEditParaModbusEnv({});
    SetMsgBoxHook(nullptr);
    SimLinkFixture::TearDown();
  }

  std::vector<QString> boxes;
  std::vector<int> restarts;
  std::vector<int> gauges;
  int teach = 0;  // the teach-mode question: 0 switched, -1 declined
  // Yes to questions, OK to every other box, unless a test says otherwise.
  std::function<int(const MsgBoxRequest&)> answer = [](const MsgBoxRequest& r) {
    return (r.flags & 0xF) == kMbYesNo ? kIdYes : kIdOk;
  };
};

}  // namespace tavi::test
