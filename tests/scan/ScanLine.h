#pragma once
// A line with simulated controllers for the scan tests and the scan bench.
//
// The program's end of an in-process fake line records what the program
// does to it (rates, breaks, frames). The controllers' end models how real
// controllers hear: only bytes sent at their own rate reach them, a break
// brings them back to 9,600 bps, and a broadcast rate order moves them to
// the ordered rate. So a scan that gets the order of break, rate order and
// port switch wrong finds nobody.
#include <QString>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/CnctChk.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReply.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"
#include "sim/SimStation.h"
#include "tests/app/SimLate.h"
#include "tests/support/ForwardingLine.h"

namespace tavi::test {

// What the program did to its end of the line.
struct LineEvent {
  enum Kind { Open, Rate, BreakOn, BreakOff, Write } kind;
  int rate = 0;
  std::vector<uint8_t> bytes;
};

class RecordingLine final : public ForwardingLine {
 public:
  explicit RecordingLine(std::unique_ptr<SerialLine> inner) : ForwardingLine(std::move(inner)) {}
  bool Open(const std::string& path, int bps, std::string* why) override {
    const bool ok = Inner().Open(path, bps, why);
    if (ok) Add({LineEvent::Open, bps, {}});
    return ok;
  }
  bool SetRate(int bps) override {
    const bool ok = Inner().SetRate(bps);
    if (ok) Add({LineEvent::Rate, bps, {}});
    return ok;
  }
  bool SetBreak(bool on) override {
    Add({on ? LineEvent::BreakOn : LineEvent::BreakOff, Inner().Rate(), {}});
    return Inner().SetBreak(on);
  }
  long Write(const uint8_t* data, size_t n, int timeoutMs) override {
    Add({LineEvent::Write, Inner().Rate(), std::vector<uint8_t>(data, data + n)});
    return Inner().Write(data, n, timeoutMs);
  }

  std::vector<LineEvent> Events() const {
    std::lock_guard<std::mutex> g(*m_);
    return *events_;
  }
  // The record outlives the line (the port object owns and frees it).
  std::shared_ptr<std::vector<LineEvent>> events_ = std::make_shared<std::vector<LineEvent>>();
  std::shared_ptr<std::mutex> m_ = std::make_shared<std::mutex>();

 private:
  void Add(LineEvent e) {
    std::lock_guard<std::mutex> g(*m_);
    events_->push_back(std::move(e));
  }
};

// The controllers' end: they hear and answer only at their own rate. A
// byte is judged by the rate it was written at, however late the
// simulator reads it; a reply by the program's rate when it is written.
class RateGateLine final : public ForwardingLine {
 public:
  RateGateLine(std::unique_ptr<SerialLine> inner, FakeLinePair& pair, std::shared_ptr<std::atomic<int>> rate,
               std::shared_ptr<std::atomic<int>> breaks)
      : ForwardingLine(std::move(inner)), pair_(pair), rate_(std::move(rate)), breaks_(std::move(breaks)) {}
  long Write(const uint8_t* data, size_t n, int timeoutMs) override {
    if (pair_.Rate(0) != rate_->load()) return static_cast<long>(n);  // noise to the program: lost
    {
      std::lock_guard<std::mutex> g(lostLock_);
      if (lost_ && lost_(data, n)) {
        lostSince_.store(true);
        return static_cast<long>(n);  // written, and never reaches the program
      }
    }
    return Inner().Write(data, n, timeoutMs);
  }
  // Whether a write was lost so (LoseReplies) since the last call. The
  // simulator writes one reply at a time and tells of it once it is
  // written, so a call as it tells of each reply tells of that reply.
  bool TakeLost() { return lostSince_.exchange(false); }
  // Replies (their first pieces) for which lost returns true are lost on
  // the way to the program.
  void LoseReplies(std::function<bool(const uint8_t* p, size_t n)> lost) {
    std::lock_guard<std::mutex> g(lostLock_);
    lost_ = std::move(lost);
  }
  long Read(uint8_t* data, size_t n) override {
    std::vector<LineByteStamp> stamps(n);
    return ReadStamped(data, stamps.data(), n);
  }
  long ReadStamped(uint8_t* data, LineByteStamp* stamps, size_t n) override {
    LineStatus st;
    if (Inner().TakeLineStatus(&st) && (st.errors & kLineBreak)) {
      rate_->store(9600);
      breaks_->fetch_add(1);
    }
    const long r = Inner().ReadStamped(data, stamps, n);
    // Bytes sent at another rate are garbage to the controllers. The line
    // gives the bytes of one rate at a time, so a rate order is taken (and
    // the controllers' rate changed) before what follows it is judged.
    long kept = 0;
    for (long i = 0; i < r; ++i) {
      if (stamps[i].bps != rate_->load()) continue;
      data[kept] = data[i];
      stamps[kept++] = stamps[i];
    }
    return r < 0 ? r : kept;
  }

 private:
  FakeLinePair& pair_;
  std::shared_ptr<std::atomic<int>> rate_;
  std::shared_ptr<std::atomic<int>> breaks_;
  std::mutex lostLock_;
  std::function<bool(const uint8_t*, size_t)> lost_;
  std::atomic<bool> lostSince_{false};
};

// Frames the controllers received, with the program's rate at the time.
struct SimFrame {
  bool rx;
  int rate;
  std::vector<uint8_t> bytes;
};

// The simulated controllers on a fresh line of the process' port object.
class SimLine {
 public:
  // ctlRate: the rate the controllers are at before anything happens.
  explicit SimLine(int ctlRate = 9600) {
    EndCommThread({}, 2000);
    CommUnit().Close();
    ctlRate_->store(ctlRate);
    auto pc = std::make_unique<RecordingLine>(pair_.TakeEnd(0));
    events_ = pc->events_;
    eventsLock_ = pc->m_;
    CommUnit().SetLine(std::move(pc));
    auto far = pair_.TakeEnd(1);
    std::string why;
    far->Open("controllers", 9600, &why);
    line_ = std::make_unique<RateGateLine>(std::move(far), pair_, ctlRate_, breaks_);
    current_ = this;
  }
  ~SimLine() {
    if (current_ == this) current_ = nullptr;
    EndCommThread({}, 5000);
    CommUnit().Close();
    if (server_) server_->Stop();
  }

  sim::CSimBus& Bus() { return bus_; }
  // Pulls the cable (nothing reaches either end) or plugs it in again.
  void Unplug(bool on) { pair_.SetUnplugged(on); }
  sim::CSimAsciiLine& Ascii() { return ascii_; }
  // What the controllers on the line speak.
  enum Speaks { kModbus, kAscii, kBoth };
  // Starts answering; pacing: replies take as long as on a real line.
  void Start(bool pacing = false, Speaks speaks = kModbus) {
    late.modbus = speaks != kAscii;
    late.ascii = speaks != kModbus;
    late.stations.clear();
    if (late.modbus)
      for (const sim::CSimAxis* a : bus_.Axes()) late.stations.push_back(a->Station());
    if (late.ascii)
      for (const sim::CSimAsciiAxis* a : ascii_.Axes())
        if (std::find(late.stations.begin(), late.stations.end(), a->Station()) == late.stations.end())
          late.stations.push_back(a->Station());
    std::unique_ptr<sim::ISimFrontEnd> front;
    if (speaks == kModbus)
      front = std::make_unique<sim::CSimRtuFrontEnd>(bus_);
    else if (speaks == kAscii)
      front = std::make_unique<sim::CSimAsciiFrontEnd>(ascii_);
    else
      front = std::make_unique<sim::CSimDualFrontEnd>(bus_, ascii_);
    gate_ = line_.get();
    server_ = std::make_unique<sim::CSimServer>(std::move(front), std::move(line_));
    server_->SetPacing(pacing);
    KeepLateReplies(*server_, late, [gate = gate_] { return gate->TakeLost(); });
    server_->SetRateSource([this] { return pair_.Rate(0) > 0 ? pair_.Rate(0) : 9600; });
    server_->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      {
        std::lock_guard<std::mutex> g(framesLock_);
        frames_.push_back({rx, pair_.Rate(0), std::vector<uint8_t>(p, p + n)});
      }
      if (rx && onRequest_) onRequest_(p, n);
      // A broadcast rate order: the controllers take the ordered rate.
      if (rx && n >= 8 && p[0] == 0 && p[1] == 0x45 && p[3] == 0x04) ctlRate_->store(CodeToBaud((p[4] << 8) | p[5]));
      // An ENQ frame: the old controllers take the rate they were told.
      if (rx && n >= 2 && p[0] == 0x02 && p[1] == 0x05) {
        const auto axes = ascii_.Axes();
        if (!axes.empty()) ctlRate_->store(axes.front()->Rate());
      }
    });
    server_->Start();
  }
  sim::CSimServer* Server() { return server_.get(); }
  // Before Start: called on the simulator's reading thread with each
  // request it takes, before the request is answered (a test may hold the
  // thread there, as a busy machine does).
  void OnRequest(std::function<void(const uint8_t* p, size_t n)> f) { onRequest_ = std::move(f); }
  // After Start: replies for which lost returns true never reach the
  // program, though the simulator wrote them.
  void LoseReplies(std::function<bool(const uint8_t* p, size_t n)> lost) {
    if (gate_) gate_->LoseReplies(std::move(lost));
  }

  std::vector<LineEvent> Events() const {
    std::lock_guard<std::mutex> g(*eventsLock_);
    return *events_;
  }
  std::vector<SimFrame> Frames() {
    std::lock_guard<std::mutex> g(framesLock_);
    return frames_;
  }
  int Breaks() const { return breaks_->load(); }
  int ControllerRate() const { return ctlRate_->load(); }
  void SetControllerRate(int bps) { ctlRate_->store(bps); }
  FakeLinePair& Pair() { return pair_; }
  // Its stations and protocols (set by Start), and the replies it wrote.
  SimLateLog late;
  // The line of the process' port object, while there is one.
  static SimLine* Current() { return current_; }

 private:
  static inline SimLine* current_ = nullptr;
  FakeLinePair pair_;
  sim::CSimBus bus_;
  sim::CSimAsciiLine ascii_;
  std::shared_ptr<std::atomic<int>> ctlRate_ = std::make_shared<std::atomic<int>>(9600);
  std::shared_ptr<std::atomic<int>> breaks_ = std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<RateGateLine> line_;
  RateGateLine* gate_ = nullptr;  // line_ once the server owns it
  std::function<void(const uint8_t*, size_t)> onRequest_;
  std::unique_ptr<sim::CSimServer> server_;
  std::shared_ptr<std::vector<LineEvent>> events_;
  std::shared_ptr<std::mutex> eventsLock_;
  std::mutex framesLock_;
  std::vector<SimFrame> frames_;
};

// What the simulated controllers of the process' line tell of their
// replies, while there is such a line.
inline const SimLateLog* LineSimLate() { return SimLine::Current() ? &SimLine::Current()->late : nullptr; }

// What the scan showed.
struct ScanRecorder : ICnctChkView {
  std::vector<std::pair<int, int>> states;  // axis, state in order
  std::vector<std::pair<int, int>> errs;    // code, axis
  std::vector<std::pair<QString, unsigned>> msgs;
  int last[16] = {};
  void ShowState(int axis, int state) override {
    states.emplace_back(axis, state);
    if (axis >= 0 && axis < 16) last[axis] = state;
  }
  void ShowErr(int code, int axis) override { errs.emplace_back(code, axis); }
  void ShowMsg(const QString& text, unsigned flags) override { msgs.emplace_back(text, flags); }
};

// Short pauses for tests; the order and kind of every step stay as they
// are, the controllers keep the program's own time to take the rate order
// before the port follows (PreSwitchMs), and a probe keeps the program's
// own limit (ProbeLimitMs): a loaded machine stretches a probe of many
// reads.
inline SCnctChkTiming FastTiming() {
  SCnctChkTiming t;
  t.ClosedMs = 20;
  t.PreBreakMs = 5;
  t.BreakMs = 10;
  t.PostBreakMs = 10;
  t.EndMs = 5;
  t.TickMs = 5;
  t.PollMs = 1;
  return t;
}

// Fresh records and settings for a scan: the scan flag set, Modbus at
// 115,200 bps, axes 0..3.
inline void ResetForScan() {
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  ClearGwDat();
  for (int a = 0; a < kQntAxis; ++a) SetAxisCnct(a, 0);
  CommUnit().ClearQueues();
  CommUnit().SetAbort(0);
  CommUnit().SetRcvCmplt(0);
  CommUnit().SetLastErr(0);
  CommUnit().SetCnctChk(1);
  ClearEnvSetting();
  DefaultSettings();
  EnvSetting.Prt = 1;
  EnvSetting.Baud = 4;
  EnvSetting.Axis = 3;
  EnvSetting.TimeExtendJdgRcvCmplt = uint8_t(1);
}

}  // namespace tavi::test
