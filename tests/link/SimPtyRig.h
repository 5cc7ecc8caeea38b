#pragma once
// One simulated controller on a pseudo-terminal, with the real port
// object, queues, communication thread and reply handlers on the other
// side, connected as axis 0. The simulator's trace keeps the request
// frames a rig asks for (Keep), read back by function code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/CommUnit.h"
#include "sim/SimBus.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi::test {

struct Frame {
  int fc;
  uint32_t start;
  uint32_t count;
};

class SimPtyRig : public ::testing::Test {
 public:
  // Which received requests to note: the frame noted, or fc 0 for none.
  using Keep = std::function<Frame(const uint8_t* p, size_t n)>;

  std::unique_ptr<sim::CSimBus> bus;
  std::unique_ptr<sim::CSimPty> pty;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  std::string link;
  std::mutex m;
  std::vector<Frame> frames;
  RecordingUi* tries = nullptr;  // the thread's UI when it records the tries

  // A fresh simulator with one controller of cfg at station 1 on the
  // pseudo-terminal /tmp/<name>-<pid>, the link opened on it and the
  // communication thread started with a time-out of modbusMs.
  void StartSim(const sim::SAxisConfig& cfg, const std::string& name, int modbusMs, ICommUi* ui, Keep keep) {
    StopSim();
    test::ResetLinkState();
    ClearFrames();
    bus = std::make_unique<sim::CSimBus>();
    bus->AddAxis(cfg);
    link = "/tmp/" + name + "-" + std::to_string(::getpid());
    pty = std::make_unique<sim::CSimPty>();
    std::string why;
    ASSERT_TRUE(pty->Open(link, &why)) << why;
    server = std::make_unique<sim::CSimServer>(*bus, pty->TakeMasterLine());
    server->SetTrace([this, keep = std::move(keep)](bool rx, const uint8_t* p, size_t n) {
      if (!rx || n < 8) return;
      const Frame f = keep(p, n);
      if (f.fc == 0) return;
      std::lock_guard<std::mutex> g(m);
      frames.push_back(f);
    });
    server->Start();
    CommUnit().SetLine(nullptr);
    ASSERT_EQ(CommUnit().Open(link, 4), 0);
    tries = dynamic_cast<RecordingUi*>(ui);
    thread = test::StartThread(modbusMs, ui);
    test::InstallSimMap(0, *Ctl());
  }
  void StopSim() {
    thread.reset();
    if (server) server->Stop();
    server.reset();
    pty.reset();
    CommUnit().Close();
  }
  sim::CSimAxis* Ctl() { return bus->Axis(1); }
  // Waits, at most ms, until nothing is queued, the communication thread
  // holds no request it took (the last one has left the queues before it
  // is written), the simulator has answered every request it got and (with
  // a recording UI, which hears of every try) no try waits for its reply: a
  // test that moves a clock of its own between exchanges keeps it from
  // running ahead of a slow line.
  bool LinkSettled(uint32_t ms = 1000) {
    return test::WaitFor(
        [this] {
          return !CommUnit().HasRequest() && !CommUnit().RequestInHand() && server->FramesIn() == server->FramesDone() &&
                 !(tries && tries->TryOpen());
        },
        ms);
  }
  std::vector<Frame> Frames(int fc) {
    std::lock_guard<std::mutex> g(m);
    std::vector<Frame> out;
    for (const Frame& f : frames)
      if (f.fc == fc) out.push_back(f);
    return out;
  }
  void ClearFrames() {
    std::lock_guard<std::mutex> g(m);
    frames.clear();
  }
};

}  // namespace tavi::test
