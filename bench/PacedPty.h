#pragma once
// One simulated controller behind a pseudo-terminal, paced at the wire
// speed of 230,400 bps, with the program's real port and communication
// thread on the other end and the controller connected as axis 0 as the
// connection scan leaves it. The traffic of block reads (0x46) is counted
// from the first block request on.
//
//   sim::SAxisConfig cfg = ...;
//   bench::PacedPtySim line(cfg, "srvbuf");
//   if (!line.Ok()) return 1;
//   ... line.Ctl().Recorder(), line.Traffic() ...
#include <unistd.h>

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReply.h"
#include "sim/SimBus.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"

namespace tavi::bench {

// Bytes and block replies since the first block request, when the last
// reply left, and the sizes of the first block request and reply.
struct BlockTraffic {
  std::mutex m;
  bool counting = false;
  double first = 0, last = 0;  // s (the clock passed to Trace)
  uint64_t bytes = 0;
  uint64_t blocks = 0;
  size_t firstAsk = 0, firstReply = 0;
  void Trace(bool rx, const uint8_t* p, size_t n, double now) {
    std::lock_guard<std::mutex> g(m);
    const bool block = n >= 2 && p[1] == 0x46;
    if (block && firstReply == 0) (rx ? firstAsk : firstReply) = n;
    if (rx && block && !counting) {
      counting = true;
      first = now;
    }
    if (!counting) return;
    bytes += n;
    if (!rx) {
      ++blocks;
      last = now;
    }
  }
};

class PacedPtySim {
 public:
  static constexpr int kBaudIdx = 5;  // 230,400 bps

  // cfg: the controller (its station is the bus's); name: a word for the
  // link's path. now: the clock of the traffic's times.
  PacedPtySim(const sim::SAxisConfig& cfg, const char* name, double (*now)()) {
    link_ = std::string("/tmp/tavi-bench-") + name + "-" + std::to_string(::getpid());
    InitAxisDataLocks();
    ClearAxisGlobals();
    ClearAllAxisData();
    ClearBlkReadRcvBuf();
    ctl_ = &bus_.AddAxis(cfg);
    std::string why;
    if (!pty_.Open(link_, &why)) {
      std::printf("pseudo-terminal: %s\n", why.c_str());
      return;
    }
    server_ = std::make_unique<sim::CSimServer>(bus_, pty_.TakeMasterLine());
    server_->SetPacing(true);
    server_->SetTrace([this, now](bool rx, const uint8_t* p, size_t n) { traffic_.Trace(rx, p, n, now()); });
    server_->Start();
    CommUnit().SetLine(nullptr);
    if (CommUnit().Open(link_, kBaudIdx) != 0) {
      std::printf("cannot open %s\n", link_.c_str());
      return;
    }
    (void)CreateCommThread(kProtocolModbus, false, nullptr, nullptr);
    ConnectAxis();
    ok_ = true;
  }
  ~PacedPtySim() {
    if (ok_) EndCommThread([] { QCoreApplication::processEvents(); }, 5000);
    if (server_) server_->Stop();
    CommUnit().Close();
  }
  PacedPtySim(const PacedPtySim&) = delete;
  PacedPtySim& operator=(const PacedPtySim&) = delete;

  bool Ok() const { return ok_; }
  sim::CSimAxis& Ctl() { return *ctl_; }
  BlockTraffic& Traffic() { return traffic_; }

 private:
  // The simulated controller as axis 0, as the connection scan leaves it.
  void ConnectAxis() {
    for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(0, static_cast<int>(a), ctl_->Reg(a));
    BuildMapDirectory(0);
    BuildMapItems(0);
    SetCntlrId(0, ctl_->ControllerId());
    SetAxisModel(0, CntlrTypeToModel(static_cast<uint16_t>(ctl_->ControllerId() >> 16)));
    SetAxisCnct(0, 1);
  }

  std::string link_;
  sim::CSimBus bus_;
  sim::CSimAxis* ctl_ = nullptr;
  sim::CSimPty pty_;
  std::unique_ptr<sim::CSimServer> server_;
  BlockTraffic traffic_;
  bool ok_ = false;
};

}  // namespace tavi::bench
