#pragma once
// Fixture of the alarm tests: fresh axis records and request queues, fake
// settings (from the data-store tests) and message boxes, the protocol of the settings, and
// helpers that read and clear an axis's pending alarm.
#include <gtest/gtest.h>

#include <QString>

#include <vector>

#include "alarm/AlarmHooks.h"
#include "alarm/ChkErrAxis.h"
#include "common/EnvSetting.h"
#include "common/MsgUi.h"
#include "data/AxisData.h"
#include "link/CommUnit.h"
#include "tests/data/DataTestUtil.h"

namespace tavi::test {

// Model rows used by the tests.
constexpr int kModelAscii = 0;   // old ASCII-protocol controller
constexpr int kModelReg = 8;     // register controller
constexpr int kModelQv = 53;     // QV screen family

// Message boxes of the code without widgets, recorded and answered.
struct FakeUi : IMsgUi {
  int answer = kIdNo;
  std::vector<QString> texts;
  int ShowMsgBox(const QString& text, int) override {
    texts.push_back(text);
    return answer;
  }
};

class AlarmTest : public DataTest {
 protected:
  FakeUi ui;
  void SetUp() override {
    DataTest::SetUp();
    SetMsgUi(&ui);
    CommUnit().ClearQueues();
    EnvSetting.Prt = 1;
    EnvSetting.Axis = 15;
    ClearSoftLmtWatch();
  }
  void TearDown() override {
    SetAlarmLink(nullptr);
    SetMsgUi(nullptr);
    DataTest::TearDown();
  }
  // The posted code (0 none), which is then cleared as the alarm timer does.
  static int TakePend(int axis) {
    int32_t code = 0, sub = 0;
    GetPendAlm(axis, &code, &sub);
    SetPendAlm(axis, 0, -1);
    return code;
  }
};

}  // namespace tavi::test
