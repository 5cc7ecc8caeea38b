#pragma once
// A recorder of the simulator on a pseudo-terminal, with the real port
// object, queues, communication thread and reply handlers on the other
// side, connected as axis 0; it notes the page-window reads, block reads
// and register writes the simulator gets. The waveform and press monitor
// tests run their engines against it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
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
#include "tests/link/LinkTestUtil.h"
#include "tests/link/SimPtyRig.h"
#include "tests/srvbuf/SrvBufTestUtil.h"

namespace tavi::test {

constexpr uint32_t kRigWaitMs = 10000;

class SimRecorderRig : public SimPtyRig {
 public:
  QuietEnv env;
  test::RecordingUi ui;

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
};

}  // namespace tavi::test
