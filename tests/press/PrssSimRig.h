#pragma once
// The simulated servo press over a pseudo-terminal for the table's
// transfers and its window: the link, the communication thread, a trace of
// the function codes the simulator received, and a transfer driven on a
// clock the test moves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "data/files/RecConv.h"
#include "link/CommUnit.h"
#include "press/PrssPrgXfer.h"
#include "sim/SimBus.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/link/SimPtyRig.h"

namespace tavi::test {

// The message boxes a press window showed, answered Yes or OK unless
// answer says otherwise.
struct BoxLog {
  std::vector<QString> boxes;
  std::function<int(const QString&)> answer;
  void HookBoxes() {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      if (answer) return answer(r.text);
      const unsigned b = r.flags & 0xF;
      return b == kMbYesNo || b == kMbYesNoCancel ? int(kIdYes) : int(kIdOk);
    });
  }
  bool Boxed(const QString& part) const {
    EXPECT_FALSE(part.isEmpty());
    for (const QString& b : boxes)
      if (b.contains(part)) return true;
    return false;
  }
};

// What both press transfers show while they run.
template <class I>
struct XferUiRec : I {
  void StartProgress(const QString& caption, int max) override {
    this->caption = caption;
    progressMax = max;
    progressOn = true;
  }
  void SetProgress(int pos) override { progress = pos; }
  void EndProgress() override { progressOn = false; }
  void DisableXfer() override { disabled = true; }
  void ErrBox(int code, int) override { errs.push_back(code); }
  void BusyBox() override { ++busyBoxes; }
  QString caption;
  int busyBoxes = 0;
  int progressMax = 0, progress = 0, reads = 0;
  bool progressOn = false, disabled = false;
  std::vector<std::pair<int, int>> cells;
  std::vector<int> errs;
};

struct Ui final : XferUiRec<IPrssXferUi> {
  void TableRead() override { ++reads; }
  void ShowCell(int prg, int item) override { cells.push_back({prg, item}); }
  void PrgErrBox(int code, int, int prg) override { prgErrs.push_back({code, prg}); }
  void ChangesCleared() override { ++cleared; }
  int cleared = 0;
  std::vector<std::pair<int, int>> prgErrs;
};

class PrssXferSim : public SimPtyRig {
 public:
  static sim::SAxisConfig Config() {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAA0D;
    c.ServoPress = true;
    // Every stage of a program run as long as the tests wait for it.
    c.PressStageMs = sim::CSimAxis::kPressStageMs;
    return c;
  }
  // Notes every request the simulator gets; a reply later than modbusMs
  // is asked for again, and three such drop the axis. The program's
  // time-out leaves room for a loaded machine: a request asked again would
  // be seen twice.
  void Start(const sim::SAxisConfig& cfg, int modbusMs = kProgramReplyMs) {
    AxisBusyMask = 0;
    StartSim(cfg, "tavi-press-test", modbusMs, &commUi, [](const uint8_t* p, size_t) -> Frame {
      return {p[1], uint32_t(p[2]) << 8 | p[3], uint32_t(p[4]) << 8 | p[5]};
    });
  }
  void TearDown() override {
    xfer.reset();
    StopSim();
    AxisBusyMask = 0;
  }
  // The table of axis 0 with its transfer; the clock moves 100 ms a tick.
  void Open(bool online = true, int count = 64) {
    table = std::make_unique<CPrssPrgTbl>(online, online ? PrssPrgCount(0) : count);
    xfer = std::make_unique<CPrssPrgXfer>(*table, ui, online ? 0 : -1);
    xfer->SetNowMs([this] { return now; });
  }
  // Runs the timer until the transfer stops asking for it.
  bool Run(bool start, uint32_t ms = 20000) { return RunTicks(start, ms, 100, [this] { return xfer->Tick(); }); }
  // Runs tick, the clock moving stepMs each time, until it stops asking
  // for more, or false when ms of real time pass first. The clock moves
  // only while the line is settled: a reply a loaded machine holds back
  // costs real time, never the transfer's own time limits.
  bool RunTicks(bool start, uint32_t ms, uint32_t stepMs, const std::function<bool()>& tick) {
    bool on = start;
    const uint32_t t0 = TimeGetMs();
    while (on) {
      const uint32_t spent = DiffTimeMs(TimeGetMs(), t0);
      if (spent > ms || !LinkSettled(ms - spent)) return false;
      QCoreApplication::processEvents();
      SleepMs(2);
      now += stepMs;
      on = tick();
    }
    return true;
  }
  // The requests of function code fc the program sent since the frames
  // were last cleared, each once however often the link tried it (start
  // and count as Frames gives them).
  std::vector<Frame> Requests(int fc) {
    std::vector<Frame> out;
    for (const std::vector<uint8_t>& b : commUi.FirstTries(requestsFrom_))
      if (b.size() >= 6 && b[1] == fc) out.push_back({fc, uint32_t(b[2]) << 8 | b[3], uint32_t(b[4]) << 8 | b[5]});
    return out;
  }
  bool ReadAll() { return Run(xfer->StartRead()) && xfer->Idle(); }
  void ClearFrames() {
    SimPtyRig::ClearFrames();
    requestsFrom_ = commUi.LogSize();
  }
  int32_t SimMode(int prg) { return int16_t(Ctl()->Reg(0x1000 + 128 * prg + 118)); }

  test::RecordingUi commUi;
  Ui ui;
  std::unique_ptr<CPrssPrgTbl> table;
  std::unique_ptr<CPrssPrgXfer> xfer;
  uint32_t now = 1000;

 private:
  size_t requestsFrom_ = 0;  // the first log line Requests reads
};

}  // namespace tavi::test
