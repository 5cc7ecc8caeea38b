#pragma once
// Fixture of the polling-timer tests: the real data store and request
// queues (what a tick queued is read back from the port object's two
// queues), the settings record seen by the data store, and a main window
// stand-in that records what the ticks asked of it and answers its boxes.
#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "alarm/ChkErrAxis.h"
#include "app/CommCtl.h"
#include "app/PollTimers.h"
#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "data/DataHooks.h"
#include "link/AsciiFrame.h"
#include "tests/data/DataTestUtil.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi::test {

// The settings record as the main window hands it to the data store.
struct EnvDataSettings final : IDataSettings {
  int Prt() const override { return EnvSetting.Prt; }
  int AxisMax() const override { return EnvSetting.Axis; }
  int ModeManu() const override { return EnvSetting.ModeManu; }
  uint32_t Flg0() const override { return EnvSetting.Flg0; }
};

inline bool IsSingleWin(PollWin k) { return static_cast<int>(k) >= static_cast<int>(PollWin::Move); }

template <class... A>
std::string Call(const char* name, A... args) {
  std::string s = name;
  s += '(';
  bool first = true;
  for (int v : {static_cast<int>(args)...}) {
    if (!first) s += ',';
    s += std::to_string(v);
    first = false;
  }
  return s + ')';
}

// The main window as the ticks see it.
struct FakePollHost final : IPollHost {
  std::set<std::pair<PollWin, int>> open;
  std::vector<std::string> calls;  // every call but the tree refresh
  std::vector<int> nodes;          // UpdateNodeAxis axes, in order
  std::vector<std::pair<QString, unsigned>> boxes;
  std::deque<int> answers;  // box answers in turn; No once they run out
  std::vector<int> passwordCodes;
  bool passwordOk = true;
  std::function<void()> duringPassword;
  std::function<void(int code, int axis)> duringAlarmBox;
  bool gaugeVisible = false;
  int gaugeMax = 0;
  int gaugePos = -1;

  void SetOpen(PollWin k, int axis = -1) { open.insert({k, IsSingleWin(k) ? -1 : axis}); }

  bool IsWinOpen(PollWin k, int axis) override { return open.count({k, IsSingleWin(k) ? -1 : axis}) != 0; }
  int ShowMsgBox(const QString& text, unsigned flags) override {
    boxes.emplace_back(text, flags);
    if (answers.empty()) return kIdNo;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  bool AskPassword(int code) override {
    passwordCodes.push_back(code);
    if (duringPassword) duringPassword();
    return passwordOk;
  }
  void OpenWin(PollWin k, int axis) override {
    calls.push_back(Call("OpenWin", k, axis));
    SetOpen(k, axis);
  }
  void ShowMonitFb(int axis) override { calls.push_back(Call("ShowMonitFb", axis)); }
  void ShowSetRtc(int axis) override { calls.push_back(Call("ShowSetRtc", axis)); }
  void SetEnblCtrls(PollWin k, int axis) override { calls.push_back(Call("SetEnblCtrls", k, axis)); }
  void SoftRstCntlr(int axis) override { calls.push_back(Call("SoftRstCntlr", axis)); }
  void SlctModeManu() override { calls.push_back("SlctModeManu()"); }
  void ChgActSend(int axis) override { calls.push_back(Call("ChgActSend", axis)); }
  bool IsGaugeVisible() override { return gaugeVisible; }
  int GaugeMax() override { return gaugeMax; }
  void SetGaugeProgress(int position) override { gaugePos = position; }
  void HideGauge() override {
    calls.push_back("HideGauge()");
    gaugeVisible = false;
  }
  void UpdateNodeAxis(int axis, int force) override {
    EXPECT_EQ(force, 0);
    nodes.push_back(axis);
  }
  void DspMsgErr(int code, int axis, int sub) override {
    calls.push_back(Call("DspMsgErr", code, axis, sub));
    if (duringAlarmBox) duringAlarmBox(code, axis);
  }
};

// What one queue holds, oldest first, without the terminator.
inline std::vector<std::string> TakeQueue(CQue& q) {
  std::vector<std::string> out;
  char buf[kQueGetBuf];
  size_t n = 0;
  while (q.Get(buf, &n) == 0) out.emplace_back(buf, n > 0 ? n - 1 : 0);
  return out;
}
inline std::vector<std::string> TakeBulk() { return TakeQueue(CommUnit().BulkQue()); }
inline std::vector<std::string> TakePrio() { return TakeQueue(CommUnit().PriorityQue()); }

// The text of a Modbus register read.
inline std::string ReadText(int station, int start, int count) {
  char b[16];
  std::snprintf(b, sizeof b, "%02X03%04X%04X", station, start, count);
  return b;
}
// A read of a whole region of the axis (one request: the tests' axes take
// 125 registers a read).
inline std::string RegionRead(int axis, int region) {
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, region, &start, &len);
  EXPECT_NE(start, 0) << "region " << region;
  return ReadText(axis + 1, start, len);
}
inline std::string ItemRead(int axis, MapItemRef it) {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis, it.Area, it.Item, 0, &addr, &len);
  EXPECT_NE(addr, 0);
  return ReadText(axis + 1, addr, len);
}
// An ASCII request frame as queued (16 bytes without the ETX).
inline std::string AsciiText(int axis, const char* cmd, int32_t a1 = 0) {
  char f[kAsciiFrameBuf];
  EXPECT_EQ(AsciiBuildFrame(f, axis, cmd, a1), 0);
  return std::string(f, kAsciiFrameLen - 1);
}

// Jobs of the enable-switch hand-off that never tick on their own: the
// tests set their done and failed flags.
inline SChkEnblTiming IdleJobs() {
  SChkEnblTiming t;
  t.TickMs = 3600000;
  return t;
}

class PollTest : public ::testing::Test {
 protected:
  static constexpr int kModelReg = 8;  // register controller
  static constexpr int kModelQv = 53;  // QV screen family
  static constexpr int kModelFb = 34;  // with a field-bus network monitor

  void SetUp() override {
    ResetLinkState();
    SetDataSettings(&settings);
    ClearSoftLmtWatch();
    EnvSetting.Prt = 1;
    EnvSetting.Axis = 15;
    EnvSetting.ModeManu = 1;  // teach mode 2
    EnvSetting.ModeMaker = 0;
    EnvSetting.PassDefault = QString::fromLatin1(kPassDefault);
    EnvSetting.SysPass = QString::fromLatin1(kPassDefault);
    CommCtl().SetCnctChk(0);
    poll = std::make_unique<CPollTimers>(host, nullptr, IdleJobs());
  }
  void TearDown() override {
    poll.reset();
    CommUnit().ClearQueues();
    SetDataSettings(nullptr);
    EnvSetting.Prt = 1;
    EnvSetting.SysPass = QString::fromLatin1(kPassDefault);
  }

  // A connected register axis with the typical map, 125 registers a read,
  // its last poll answered, in teach mode 2 as its status says (so that
  // the MANU mode is not sent again).
  void ModbusAxis(int axis, int model = kModelReg) {
    ASSERT_EQ(InstallMap(axis, TypicalMap()), 0);
    SetRegImgVal(axis, 3, 256);
    SetRegImgVal(axis, 4, 256);
    SetAxisModel(axis, model);
    SetAxisCnct(axis, 1);
    SetPollStatRcvd(axis, 1);
    SetItemVal(axis, mi::DSSE, 1u << 8);
  }
  // A connected old-protocol axis (model row 3) with its last polls answered.
  static void AsciiAxis(int axis, uint16_t firmware = 9) {
    SetAxisModel(axis, 3);
    SetCntlrId(axis, firmware);
    SetAxisCnct(axis, 1);
    SetPollStatRcvd(axis, 1);
    SetStatInqRcvd(axis, 1);
  }
  // The reload of the axis's information regions: registers got of 40.
  static void InfoRegs(int axis, int32_t got) {
    SetInfoRegExpct(axis, 40);
    SetInfoRegCnt(axis, got);
  }
  static int32_t Pend(int axis) {
    int32_t code = 0, sub = 0;
    GetPendAlm(axis, &code, &sub);
    return code;
  }

  EnvDataSettings settings;
  FakePollHost host;
  std::unique_ptr<CPollTimers> poll;
};

}  // namespace tavi::test
