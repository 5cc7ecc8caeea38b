#pragma once
// Shared helpers of the press monitor tests: a headless engine (a core
// plotting into its own chart model), a press controller of the simulator
// connected as axis 0, and recordings built byte by byte from the format.
#include <QByteArray>

#include <functional>
#include <memory>

#include "press/monitor/PrssMonitCore.h"
#include "sim/SimStation.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/srvbuf/SrvBufTestUtil.h"

namespace tavi::test {

constexpr uint16_t kPressType = 0xAA0D;  // a servo press with a load cell

struct PrssEngine {
  CPrssMonitChartModel chart;
  std::unique_ptr<CPrssMonitCore> core;
  PrssEngine(int axis, const QString& file, int modelCode = kPressType) {
    core = std::make_unique<CPrssMonitCore>(nullptr, axis, file, modelCode, chart);
    chart.Bind(core.get());
  }
  ~PrssEngine() {
    core.reset();
    chart.Bind(nullptr);
  }
  CPrssMonitCore* operator->() { return core.get(); }
};

// A servo press as the simulator offers it: 4 channels, rings of 512.
inline sim::SAxisConfig PressConfig() {
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = kPressType;
  c.ServoPress = true;
  c.Channels = 4;
  c.Recorder.Cycle = 2;
  c.Recorder.Ring = 512;
  c.Recorder.Press = true;
  c.Recorder.CannedStroke = true;  // samples the tests know
  return c;
}

// A press recording file: header slots (index -> value), 4 item codes and
// 4 blocks of n samples from sample(c, j).
struct PrssRecordingSpec {
  uint32_t slot[24] = {0, 0x0C000000, 0xAA0D0100, 4, 0, 2, 1000, 8192, 3000, 1000, 0, 3};
  uint16_t items[4] = {2, 8, 0, 0};
  std::function<int32_t(int c, uint32_t j)> sample = [](int, uint32_t) { return 0; };
};

inline QByteArray MakePrssRecording(const PrssRecordingSpec& s) {
  const uint32_t n = s.slot[4];
  QByteArray b(static_cast<qsizetype>(264 + 16ull * n), '\0');
  for (int i = 0; i < 24; ++i) Put32(&b, 4 * i, s.slot[i]);
  for (int c = 0; c < 4; ++c) {
    b[256 + 2 * c] = static_cast<char>(s.items[c]);
    b[256 + 2 * c + 1] = static_cast<char>(s.items[c] >> 8);
  }
  for (int c = 0; c < 4; ++c)
    for (uint32_t j = 0; j < n; ++j) Put32(&b, static_cast<int>(264 + 4 * (c * n + j)), static_cast<uint32_t>(s.sample(c, j)));
  return b;
}

}  // namespace tavi::test
