#pragma once
// Shared helpers of the waveform engine tests (the whole-file helpers are
// the data-file tests'): fixture paths, recordings built byte by byte from
// the file format, a headless engine (a core with its chart model),
// settings and message boxes made quiet, and waiting while the event loop
// runs.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/CommUnit.h"
#include "record/SrvBufCore.h"
#include "platform/Clock.h"
#include "sim/SimStation.h"
#include "tests/datafiles/DataFilesFixture.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi::test {

// Request texts of station 1 as the queues hold them: a maker command
// (0x45), a register read (0x03) and a block read (0x46).
inline std::string CmdText(int cmd, int p1, int p2) {
  char b[32];
  std::snprintf(b, sizeof b, "014500%02X%04X%04X", cmd, p1 & 0xFFFF, p2 & 0xFFFF);
  return b;
}
inline std::string ReadText(int addr, int count) {
  char b[32];
  std::snprintf(b, sizeof b, "0103%04X%04X", addr, count);
  return b;
}
inline std::string BlockText(uint32_t start, int count) {
  char b[32];
  std::snprintf(b, sizeof b, "0146%08X%04X", start, count);
  return b;
}

inline QString RecordingFixture(const char* name) {
  return QStringLiteral(TAVI_SRVBUF_FIXTURES "/") + QString::fromUtf8(name);
}

inline void Put32(QByteArray* b, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<char>(v >> (8 * i));
}

// A recording as the file format lays it out: header slots (index ->
// value), 8 item codes, 8 blocks of n samples from sample(c, j).
struct RecordingSpec {
  uint32_t slot[24] = {0, 0x0C000000, 0xAE300100, 2, 0, 1, 1000, 8192, 3000, 1000, 0, 2};
  uint16_t items[8] = {};
  std::function<int32_t(int c, uint32_t j)> sample = [](int, uint32_t) { return 0; };
};

inline QByteArray MakeRecording(const RecordingSpec& s) {
  const uint32_t n = s.slot[4];
  QByteArray b(static_cast<qsizetype>(256 + 16 + 32ull * n), '\0');
  for (int i = 0; i < 24; ++i) Put32(&b, 4 * i, s.slot[i]);
  for (int c = 0; c < 8; ++c) {
    b[256 + 2 * c] = static_cast<char>(s.items[c]);
    b[256 + 2 * c + 1] = static_cast<char>(s.items[c] >> 8);
  }
  for (int c = 0; c < 8; ++c)
    for (uint32_t j = 0; j < n; ++j) Put32(&b, static_cast<int>(272 + 4 * (c * n + j)), static_cast<uint32_t>(s.sample(c, j)));
  return b;
}

// Settings as a fresh program has them, the engines' shared values reset,
// and every message box recorded and answered with `answer`.
struct QuietEnv {
  std::vector<MsgBoxRequest> boxes;
  int answer = kIdYes;
  QuietEnv() {
    EnvSetting.SmplActive = 0;
    EnvSetting.SmplAxis = 0;
    EnvSetting.QntMonitTimer = 0;
    EnvSetting.MthodAcqDatMonit = 0;
    EnvSetting.Flg0 = kFlg0NoLowSpeedWarn;
    EnvSetting.SetFileSav1 = 2;
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
  }
  ~QuietEnv() { SetMsgBoxHook(nullptr); }
  bool Shown(const QString& text) const {
    for (const MsgBoxRequest& r : boxes)
      if (r.text.contains(text)) return true;
    return false;
  }
};

// A headless engine: the core plotting into its own chart model.
struct Engine {
  CSrvBufChartModel chart;
  std::unique_ptr<CSrvBufCore> core;
  Engine(int axis, const QString& file) {
    core = std::make_unique<CSrvBufCore>(nullptr, axis, file, chart);
    chart.Bind(core.get());
  }
  ~Engine() {
    core.reset();
    chart.Bind(nullptr);
  }
  CSrvBufCore* operator->() { return core.get(); }
};

// Where an engine's run stands, for a wait that was not met: its state and
// the records the controller has ready and stored.
inline std::string EngineWhere(const CSrvBufCore& core) {
  return "engine state " + std::to_string(int(core.GetState())) + ", records ready " +
         std::to_string(core.GetRecordsReady()) + " stored " + std::to_string(core.GetRecordsStored()) + " of " +
         std::to_string(core.GetMaxRecords());
}

// Runs the event loop until cond() holds or ms pass; the last test's result.
inline bool PumpUntil(const std::function<bool()>& cond, uint32_t ms, const std::function<void()>& each = {}) {
  const uint32_t start = TimeGetMs();
  while (!cond()) {
    if (DiffTimeMs(TimeGetMs(), start) > ms) return cond();
    QCoreApplication::processEvents();
    if (each) each();
    SleepMs(1);
  }
  return true;
}

// Eight item codes from a list (the rest 0).
inline std::array<int16_t, 8> Items(std::initializer_list<int16_t> codes) {
  std::array<int16_t, 8> a{};
  size_t i = 0;
  for (int16_t c : codes)
    if (i < 8) a[i++] = c;
  return a;
}

// The recording engines' core tests: axis 0 as the connection scan leaves
// it for a controller of cfg, without a line (requests are read from the
// queues and answered by hand).
class EngineAxisTest : public ::testing::Test {
 protected:
  EngineAxisTest() { ResetLinkState(); }
  ~EngineAxisTest() override { CommUnit().ClearQueues(); }
  void Connect() {
    sim::CSimAxis ctl(cfg);
    InstallSimMap(0, ctl);
  }
  // Sets bits of SUP2 (the recorder's abilities).
  void Sup2(uint32_t bits) {
    int32_t v = 0;
    GetMapItemLong(0, 0, 5, 0, &v);
    SetMapItemLong(0, 0, 5, 0, v | static_cast<int32_t>(bits));
  }
  // The last monitor command acknowledged.
  void Done() { SetMonitSrvCmdDone(0, 1); }

  QuietEnv env;
  sim::SAxisConfig cfg;
};

}  // namespace tavi::test
