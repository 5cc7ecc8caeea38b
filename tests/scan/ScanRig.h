#pragma once
// Test helpers around the simulated line: running a scan to its end, an
// axis connected as a scan leaves it, the link as after a scan.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "tests/link/LinkTestUtil.h"
#include "tests/scan/ScanLine.h"

namespace tavi::test {

// Ticks the scan as its window's timer would, until it closes. Its
// failure is fatal: call it under ASSERT_NO_FATAL_FAILURE.
inline void RunScan(CCnctChk& scan, uint32_t limitMs = 20000) {
  const uint32_t start = TimeGetMs();
  for (;;) {
    const int next = scan.Tick();
    if (next < 0) return;
    ASSERT_LT(DiffTimeMs(TimeGetMs(), start), limitMs) << "scan still in step " << static_cast<int>(scan.Step());
    if (next > 0) SleepMs(static_cast<uint32_t>(next));
  }
}

inline SCnctChkConfig ScanConfig() {
  SCnctChkConfig c;
  c.Device = "fake-port";
  c.Timing = FastTiming();
  return c;
}

// An axis as a scan leaves it: the controller's registers in the image, its
// map installed, identified and connected.
inline void ConnectSimAxis(int axis, const sim::CSimAxis& ctl) { InstallSimMap(axis, ctl); }

// The port open at 115,200 bps and the communication thread running, as
// after a scan (under ASSERT_NO_FATAL_FAILURE), with the program's reply
// time-out unless a test of a controller that stops answering gives it up
// soon (kGiveUpSoonMs).
inline void StartLinkAfterScan(SimLine& line, ICommUi* ui = nullptr, int replyMs = kProgramReplyMs) {
  line.SetControllerRate(115200);
  ASSERT_EQ(CommUnit().Open("fake-port", 4), 0) << "the port did not open";
  CommUnit().SetCnctChk(0);
  CommUnit().SetAbort(0);
  SCommTimes times;
  times.Modbus = replyMs;
  ASSERT_NE(CreateCommThread(kProtocolModbus, false, ui, nullptr, times), nullptr) << "no communication thread";
}

// After a scan begun at sinceUs, each station of the simulator `sim` the
// scan left unconnected is judged from both sides' record as far as it
// goes by then (JudgeMiss); where the program lost a reply or gave a try up
// too soon, or the line was late, the output says so, beside whatever the
// test then finds missing (a station a test's fault spoils is missed on
// purpose).
inline void TellScanMisses(const SimLateLog& sim, uint64_t sinceUs) {
  for (int s : sim.stations) {
    if (s < 1 || s > kQntAxis || IsAxisCnct(s - 1)) continue;
    const MissJudgement j =
        JudgeMisses(sim, sinceUs, {s - 1}, [](const std::function<bool()>& cond, int) { return cond(); });
    if (j.kind == MissJudgement::kProgramFault || j.kind == MissJudgement::kExcused)
      std::printf("the scan left station %d unconnected: %s\n", s, j.text.c_str());
  }
}

inline bool WaitUntil(const std::function<bool()>& cond, uint32_t ms) {
  const uint32_t start = TimeGetMs();
  while (!cond()) {
    if (DiffTimeMs(TimeGetMs(), start) > ms) return cond();
    SleepMs(1);
  }
  return true;
}

// The stations of the simulator `sim` a scan begun at sinceUs left
// unconnected (axis numbers), and their misses judged from both sides'
// record, waiting for the simulator's side as JudgeMisses does.
struct ScanMisses {
  std::vector<int> axes;
  MissJudgement judged;
};
inline ScanMisses JudgeScanMisses(const SimLateLog& sim, uint64_t sinceUs) {
  ScanMisses m;
  for (int s : sim.stations)
    if (s >= 1 && s <= kQntAxis && !IsAxisCnct(s - 1)) m.axes.push_back(s - 1);
  if (m.axes.empty()) return m;
  m.judged = JudgeMisses(sim, sinceUs, m.axes, [](const std::function<bool()>& cond, int ms) {
    return WaitUntil(cond, static_cast<uint32_t>(ms));
  });
  return m;
}

}  // namespace tavi::test
