// bench_scan: the connection scan with its own pauses (closed port, break,
// silences) against simulated controllers whose replies take as long as on
// a real line (wire pacing): Modbus at 230,400 bps and the old ASCII
// protocol at 9,600 bps, with 1 and with 16 axes configured and present.
//
// Beside each scan time: its fixed waits (the scan's own pauses, the tick
// of its 100 ms step timer between two main steps, and the silence after
// each broadcast, which no reply ends), the wire time of every frame
// exchanged (10 bits a byte at the rate of the moment, both
// directions) and the quiet time the line keeps before each frame (the
// link's gap before a request, the controller's 3.5 characters before a
// reply). Bound: the fixed waits plus 1.1 x (wire + gaps); the goal holds
// the Modbus scan of 16 axes to it.
#include <cstdio>

#include "link/RxFrame.h"
#include "platform/Clock.h"
#include "tests/scan/ScanLine.h"

using namespace tavi;

namespace {

struct Result {
  uint32_t scanMs = 0;
  double fixedMs = 0;
  double wireMs = 0;
  double gapMs = 0;
  size_t frames = 0;
  int connected = 0;
  double BoundMs() const { return fixedMs + 1.1 * (wireMs + gapMs); }
};

double WireMs(size_t bytes, int bps) { return bps > 0 ? bytes * 10.0 * 1000.0 / bps : 0; }

Result RunOnce(bool ascii, int axes) {
  test::ResetForScan();
  EnvSetting.Prt = ascii ? 0 : 1;
  EnvSetting.Baud = ascii ? 0 : 5;  // 9,600 / 230,400 bps
  EnvSetting.Axis = axes - 1;
  test::SimLine line(9600);
  for (int s = 1; s <= axes; ++s) {
    if (ascii) {
      sim::SAsciiAxisConfig c;
      c.Station = s;
      line.Ascii().AddAxis(c);
    } else {
      sim::SAxisConfig c;
      c.Station = s;
      line.Bus().AddAxis(c);
    }
  }
  line.Start(true, ascii ? test::SimLine::kAscii : test::SimLine::kModbus);
  SCnctChkConfig cfg;
  cfg.Device = "bench";
  test::ScanRecorder view;
  CCnctChk scan(cfg, &view);
  const uint32_t t0 = TimeGetMs();
  uint32_t tickMs = 0;  // the step timer's ticks from one main step to the next
  for (;;) {
    const CCnctChk::EStep step = scan.Step();
    const int next = scan.Tick();
    if (next < 0) break;
    if (next == static_cast<int>(cfg.Timing.TickMs) && scan.Step() != step) tickMs += cfg.Timing.TickMs;
    if (next > 0) SleepMs(static_cast<uint32_t>(next));
  }
  Result r;
  r.scanMs = DiffTimeMs(TimeGetMs(), t0);
  r.fixedMs = scan.FixedWaitMs() + tickMs;
  for (const test::LineEvent& e : line.Events())
    if (e.kind == test::LineEvent::Write) {
      r.wireMs += WireMs(e.bytes.size(), e.rate);
      ++r.frames;
      r.gapMs += ascii ? 1.0 : FrameGapUs(e.rate) / 1000.0;
      if (!ascii && !e.bytes.empty() && e.bytes[0] == 0) r.fixedMs += cfg.Times.BroadcastScan;
    }
  for (const test::SimFrame& f : line.Frames())
    if (!f.rx) {
      r.wireMs += WireMs(f.bytes.size(), f.rate);
      r.gapMs += WireMs(1, f.rate) * 3.5;
      ++r.frames;
    }
  r.connected = QntAxisCnct.load();
  return r;
}

}  // namespace

int main() {
  std::printf("%-22s %5s %6s %8s %8s %7s %8s %8s %8s %6s\n", "scan", "axes", "found", "scan ms", "fixed ms", "frames",
              "wire ms", "gaps ms", "bound ms", "ratio");
  for (bool ascii : {false, true})
    for (int axes : {1, 16}) {
      const Result r = RunOnce(ascii, axes);
      std::printf("%-22s %5d %6d %8u %8.0f %7zu %8.0f %8.0f %8.0f %6.3f%s\n",
                  ascii ? "ASCII 9,600 bps" : "Modbus 230,400 bps", axes, r.connected, r.scanMs, r.fixedMs, r.frames,
                  r.wireMs, r.gapMs, r.BoundMs(), r.scanMs / r.BoundMs(),
                  !ascii && axes == 16 ? (r.scanMs <= r.BoundMs() ? "  goal met" : "  goal NOT MET") : "");
    }
  std::printf("\nfixed: the scan's own pauses (3 s closed port, break, silences, end pauses, ENQ burst),\n"
              "the 100 ms step timer's tick from one main step to the next, and the silence after each\n"
              "broadcast; wire: every frame's bytes at 10 bits each, both directions, at the rate of the\n"
              "moment; gaps: the quiet time before each frame (the link's gap before a request, 3.5\n"
              "characters before a reply). bound: fixed + 1.1 x (wire + gaps). Goal: the Modbus scan of\n"
              "16 axes within its bound.\n");
  return 0;
}
