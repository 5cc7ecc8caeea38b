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
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/srvbuf/SrvBufTestUtil.h"

namespace tavi::test {

constexpr uint32_t kRigWaitMs = 10000;

struct Frame {
  int fc;
  uint32_t start;
  uint32_t count;
};

class SimRecorderRig : public ::testing::Test {
 public:
  QuietEnv env;
  std::unique_ptr<sim::CSimBus> bus;
  std::unique_ptr<sim::CSimPty> pty;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  test::RecordingUi ui;
  std::string link;
  std::mutex m;
  std::vector<Frame> frames;  // reads of the page windows, block reads and register writes the simulator got

  // A fresh simulator with one controller of cfg at station 1, connected
  // as axis 0 (a running one is stopped first).
  void Start(const sim::SAxisConfig& cfg) {
    Stop();
    test::ResetLinkState();
    {
      std::lock_guard<std::mutex> g(m);
      frames.clear();
    }
    ui.Clear();
    bus = std::make_unique<sim::CSimBus>();
    bus->AddAxis(cfg);
    link = "/tmp/tavi-srvbuf-test-" + std::to_string(::getpid());
    pty = std::make_unique<sim::CSimPty>();
    std::string why;
    ASSERT_TRUE(pty->Open(link, &why)) << why;
    server = std::make_unique<sim::CSimServer>(*bus, pty->TakeMasterLine());
    server->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      if (!rx || n < 8) return;
      std::lock_guard<std::mutex> g(m);
      if (p[1] == 0x03 && p[2] >= 0xD0)
        frames.push_back({3, uint32_t(p[2]) << 8 | p[3], uint32_t(p[4]) << 8 | p[5]});
      if (p[1] == 0x10 || p[1] == 0x06)
        frames.push_back({p[1], uint32_t(p[2]) << 8 | p[3], p[1] == 0x06 ? 1u : uint32_t(p[4]) << 8 | p[5]});
      if (p[1] == 0x46 && n >= 10)
        frames.push_back({0x46, uint32_t(p[2]) << 24 | uint32_t(p[3]) << 16 | uint32_t(p[4]) << 8 | p[5],
                          uint32_t(p[6]) << 8 | p[7]});
    });
    server->Start();
    CommUnit().SetLine(nullptr);
    ASSERT_EQ(CommUnit().Open(link, 4), 0);
    thread = test::StartThread(500, &ui);
    test::InstallSimMap(0, *Ctl());
  }
  void Stop() {
    thread.reset();
    if (server) server->Stop();
    server.reset();
    pty.reset();
    CommUnit().Close();
  }
  void TearDown() override { Stop(); }
  sim::CSimAxis* Ctl() { return bus->Axis(1); }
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
  std::vector<Frame> Frames(int fc) {
    std::lock_guard<std::mutex> g(m);
    std::vector<Frame> out;
    for (const Frame& f : frames)
      if (f.fc == fc) out.push_back(f);
    return out;
  }
};

}  // namespace tavi::test
