// bench_scan: the connection scan with its own pauses (closed port, break,
// silences) against simulated controllers whose replies take as long as on
// a real line (wire pacing): Modbus at 115,200 bps and the old ASCII
// protocol at 9,600 bps, with 1 and with 16 axes configured and present.
//
// Beside each scan time: the sum of the fixed pauses the scan made, and the
// wire time of every frame exchanged (10 bits a byte at the rate of the
// moment, both directions). What is left is the time the link spends
// between frames (silences, polling, the step timer).
#include <cstdio>

#include "platform/Clock.h"
#include "tests/scan/ScanLine.h"

using namespace tavi;

namespace {

struct Result {
  uint32_t scanMs = 0;
  uint32_t fixedMs = 0;
  double wireMs = 0;
  size_t frames = 0;
  int connected = 0;
};

double WireMs(size_t bytes, int bps) { return bps > 0 ? bytes * 10.0 * 1000.0 / bps : 0; }

Result RunOnce(bool ascii, int axes) {
  test::ResetForScan();
  EnvSetting.Prt = ascii ? 0 : 1;
  EnvSetting.Baud = ascii ? 0 : 4;  // 9,600 / 115,200 bps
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
  for (;;) {
    const int next = scan.Tick();
    if (next < 0) break;
    if (next > 0) SleepMs(static_cast<uint32_t>(next));
  }
  Result r;
  r.scanMs = DiffTimeMs(TimeGetMs(), t0);
  r.fixedMs = scan.FixedWaitMs();
  for (const test::LineEvent& e : line.Events())
    if (e.kind == test::LineEvent::Write) {
      r.wireMs += WireMs(e.bytes.size(), e.rate);
      ++r.frames;
    }
  for (const test::SimFrame& f : line.Frames())
    if (!f.rx) {
      r.wireMs += WireMs(f.bytes.size(), f.rate);
      ++r.frames;
    }
  r.connected = QntAxisCnct.load();
  return r;
}

}  // namespace

int main() {
  std::printf("%-22s %5s %9s %9s %9s %7s %9s\n", "scan", "axes", "found", "scan ms", "fixed ms", "frames",
              "wire ms");
  for (bool ascii : {false, true})
    for (int axes : {1, 16}) {
      const Result r = RunOnce(ascii, axes);
      std::printf("%-22s %5d %9d %9u %9u %7zu %9.0f\n", ascii ? "ASCII 9,600 bps" : "Modbus 115,200 bps", axes,
                  r.connected, r.scanMs, r.fixedMs, r.frames, r.wireMs);
    }
  std::printf("\nfixed: the scan's own pauses (3 s closed port, break, silences, end pauses, ENQ burst);\n"
              "wire: every frame's bytes at 10 bits each, both directions, at the rate of the moment.\n");
  return 0;
}
