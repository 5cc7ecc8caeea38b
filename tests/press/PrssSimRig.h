#pragma once
// The simulated servo press over a pseudo-terminal for the table's
// transfers and its window: the link, the communication thread, a trace of
// the function codes the simulator received, and a transfer driven on a
// clock the test moves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"
#include "link/CommUnit.h"
#include "press/PrssPrgXfer.h"
#include "sim/SimBus.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi::test {

struct Ui final : IPrssXferUi {
  void StartProgress(const QString& caption, int max) override {
    this->caption = caption;
    progressMax = max;
    progressOn = true;
  }
  void SetProgress(int pos) override { progress = pos; }
  void EndProgress() override { progressOn = false; }
  void DisableXfer() override { disabled = true; }
  void TableRead() override { ++reads; }
  void ShowCell(int prg, int item) override { cells.push_back({prg, item}); }
  void PrgErrBox(int code, int, int prg) override { prgErrs.push_back({code, prg}); }
  void ErrBox(int code, int) override { errs.push_back(code); }
  void ChangesCleared() override { ++cleared; }
  QString caption;
  int progressMax = 0, progress = 0, reads = 0, cleared = 0;
  bool progressOn = false, disabled = false;
  std::vector<std::pair<int, int>> cells, prgErrs;
  std::vector<int> errs;
};

struct Frame {
  int fc;
  uint32_t start, count;
};

class PrssXferSim : public ::testing::Test {
 public:
  static sim::SAxisConfig Config() {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAA0D;
    c.ServoPress = true;
    return c;
  }
  void Start(const sim::SAxisConfig& cfg) {
    test::ResetLinkState();
    AxisBusyMask = 0;
    bus = std::make_unique<sim::CSimBus>();
    bus->AddAxis(cfg);
    link = "/tmp/tavi-press-test-" + std::to_string(::getpid());
    pty = std::make_unique<sim::CSimPty>();
    std::string why;
    ASSERT_TRUE(pty->Open(link, &why)) << why;
    server = std::make_unique<sim::CSimServer>(*bus, pty->TakeMasterLine());
    server->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      if (!rx || n < 8) return;
      std::lock_guard<std::mutex> g(m);
      frames.push_back({p[1], uint32_t(p[2]) << 8 | p[3], uint32_t(p[4]) << 8 | p[5]});
    });
    server->Start();
    CommUnit().SetLine(nullptr);
    ASSERT_EQ(CommUnit().Open(link, 4), 0);
    thread = test::StartThread(200, &commUi);
    test::InstallSimMap(0, *Ctl());
  }
  void TearDown() override {
    xfer.reset();
    thread.reset();
    if (server) server->Stop();
    server.reset();
    pty.reset();
    CommUnit().Close();
    AxisBusyMask = 0;
  }
  sim::CSimAxis* Ctl() { return bus->Axis(1); }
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
  // The table of axis 0 with its transfer; the clock moves 100 ms a tick.
  void Open(bool online = true, int count = 64) {
    table = std::make_unique<CPrssPrgTbl>(online, online ? PrssPrgCount(0) : count);
    xfer = std::make_unique<CPrssPrgXfer>(*table, ui, online ? 0 : -1);
    xfer->SetNowMs([this] { return now; });
  }
  // Runs the timer until the transfer stops asking for it.
  bool Run(bool start, uint32_t ms = 20000) {
    bool on = start;
    const uint32_t t0 = TimeGetMs();
    while (on) {
      if (DiffTimeMs(TimeGetMs(), t0) > ms) return false;
      QCoreApplication::processEvents();
      SleepMs(2);
      now += 100;
      on = xfer->Tick();
    }
    return true;
  }
  bool ReadAll() { return Run(xfer->StartRead()) && xfer->Idle(); }
  int32_t SimMode(int prg) { return int16_t(Ctl()->Reg(0x1000 + 128 * prg + 118)); }

  std::unique_ptr<sim::CSimBus> bus;
  std::unique_ptr<sim::CSimPty> pty;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  test::RecordingUi commUi;
  std::string link;
  std::mutex m;
  std::vector<Frame> frames;
  Ui ui;
  std::unique_ptr<CPrssPrgTbl> table;
  std::unique_ptr<CPrssPrgXfer> xfer;
  uint32_t now = 1000;
};

}  // namespace tavi::test
