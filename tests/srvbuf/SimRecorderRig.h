#pragma once
// A recorder of the simulator on a pseudo-terminal, with the real port
// object, queues, communication thread and reply handlers on the other
// side, connected as axis 0; it notes the page-window reads, block reads
// and register writes the simulator gets. The waveform and press monitor
// tests run their engines against it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"
#include "sim/SimBus.h"
#include "tests/app/SimLate.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/link/SimPtyRig.h"
#include "tests/srvbuf/SrvBufTestUtil.h"

namespace tavi::test {

constexpr uint32_t kRigWaitMs = 10000;

class SimRecorderRig : public SimPtyRig {
 public:
  QuietEnv env;
  test::RecordingUi ui;
  std::unique_ptr<SimLateLog> simLog;  // what the simulator took in and wrote

  // A fresh simulator with one controller of cfg at station 1, connected
  // as axis 0 (a running one is stopped first); it notes the reads of the
  // page windows, block reads and register writes it gets. The link waits
  // for a reply as long as the program does (modbusMs), so that a reply a
  // loaded machine's simulator sends late is not taken for a lost one.
  void Start(const sim::SAxisConfig& cfg, int modbusMs = kProgramReplyMs) {
    StopSim();
    ui.Clear();
    StartSim(cfg, "tavi-srvbuf-test", modbusMs, &ui, [](const uint8_t* p, size_t n) -> Frame {
      if (p[1] == 0x03 && p[2] >= 0xD0) return {3, uint32_t(p[2]) << 8 | p[3], uint32_t(p[4]) << 8 | p[5]};
      if (p[1] == 0x10 || p[1] == 0x06)
        return {p[1], uint32_t(p[2]) << 8 | p[3], p[1] == 0x06 ? 1u : uint32_t(p[4]) << 8 | p[5]};
      if (p[1] == 0x46 && n >= 10)
        return {0x46, uint32_t(p[2]) << 24 | uint32_t(p[3]) << 16 | uint32_t(p[4]) << 8 | p[5],
                uint32_t(p[6]) << 8 | p[7]};
      return {0, 0, 0};
    });
    simLog = std::make_unique<SimLateLog>();
    simLog->stations = {cfg.Station};
    if (server) KeepLateReplies(*server, *simLog);
  }
  void Stop() { StopSim(); }
  void TearDown() override { StopSim(); }
  // The main window's status poll of axis 0: the control words and the
  // status block, once the previous poll has been answered (or at once).
  static void PollStatus(bool force = false) {
    if (!force && !IsPollStatRcvd(0)) return;
    SetPollStatRcvd(0, 0);
    for (int region : {kAreaCtlWord, kAreaStat}) {
      uint16_t start = 0;
      int32_t len = 0;
      GetAreaSpan(0, region, &start, &len);
      if (start) ModbusReadRegisters(0, start, len, 0);
    }
  }
  sim::CSimRecorder& Rec() { return Ctl()->Recorder(); }
  // Moves the recorder's clock and the simulator's (clock) together.
  void Advance(std::atomic<uint32_t>& clock, uint32_t ms) { Rec().Advance(ms, [&] { clock += ms; }); }
  // Before a step of a test's own clock: the line settled, waited for as
  // long as a request of the program may wait (a busy machine's late reply
  // is not left behind a clock that runs on).
  bool StepSettled() { return LinkSettled(kProgramRequestMs); }

  // Steps a run on the test's clock (step moves it on, each step once the
  // line has settled) while running() holds, at most clockMs of that clock.
  // The run's own ends (its recording's length, its waits' deadlines) are
  // counted on that clock, which moves only as the test steps it: a busy
  // machine makes the run slower, never shorter on it. A run still going
  // tells where it stood (where: its step and counts) and what the
  // simulator last took in and answered.
  ::testing::AssertionResult StepToEnd(const std::atomic<uint32_t>& clock, uint32_t clockMs,
                                       const std::function<bool()>& running, const std::function<void()>& step,
                                       const std::function<std::string()>& where) {
    const uint32_t from = clock;
    while (running() && clock - from < clockMs) step();
    if (!running()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still running after " << (clock - from) << " ms of the test's clock: "
                                         << where() << "; " << (simLog ? SimLastText(*simLog) : std::string());
  }
};

}  // namespace tavi::test
