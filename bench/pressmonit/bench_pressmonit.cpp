// bench_pressmonit: figures of the press monitor engine.
//
//  1. Upload rate: a press recording of 4 channels already recorded in the
//     simulator's recorder, read back over a pseudo-terminal with the
//     simulator paced at 115,200 and 460,800 bps, by register reads and by
//     block reads. Records per second (of all four channels) beside the
//     wire limit: bps / 10 bits a byte / 16 bytes a record (720/s at
//     115,200), which no path can pass.
//  2. The end of a live recording: 30,000 records at 1 ms recorded in real
//     time and read by block reads at 460,800 bps; the time from the
//     controller's last record to the engine holding all of them, bound
//     one 50 ms tick plus the wire time of one block exchange.
//  3. The press chart: appending one tick's records (25 at 2 ms) to the
//     four channels and the three load-over-position curves and redrawing
//     the chart, with 30,000 records in it, bound 5 ms; a full redraw of
//     4 x 60,000 points, bound 30 ms. Best of several runs.
//
//   bench_pressmonit [--rate] [--live] [--chart]   (all when none is given)
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReply.h"
#include "chart/ChartRender.h"
#include "press/monitor/MonitSrvPrs.h"
#include "sim/SimBus.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void PumpWhile(const std::function<bool()>& cond) {
  while (cond()) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

int BaudIdx(int bps) {
  for (int i = 0; i < 7; ++i)
    if (BaudRateTbl[i] == bps) return i;
  return 4;
}

// A servo press of the simulator as axis 0, on a paced pseudo-terminal at
// bps, with the communication thread running; the engine in between.
struct Rig {
  sim::CSimBus bus;
  sim::CSimAxis* ctl = nullptr;
  sim::CSimPty pty;
  std::unique_ptr<sim::CSimServer> server;
  std::string link = "/tmp/tavi-bench-pressmonit-" + std::to_string(::getpid());
  bool ok = false;

  Rig(int bps, int records, bool block, bool realTime) {
    InitAxisDataLocks();
    ClearAxisGlobals();
    ClearAllAxisData();
    ClearBlkReadRcvBuf();
    sim::SAxisConfig cfg;
    cfg.Station = 1;
    cfg.TypeCode = 0xAA0D;
    cfg.ServoPress = true;
    cfg.Channels = 4;
    cfg.Recorder.Ring = 512;
    cfg.Recorder.Press = true;
    cfg.Recorder.CannedStroke = true;
    cfg.Recorder.Records = records;
    cfg.Recorder.Pages = 60;
    cfg.Recorder.Cycle = 1;
    cfg.Recorder.RealTime = realTime;
    cfg.Recorder.Sup2 = block ? 1u << 13 : 0;
    ctl = &bus.AddAxis(cfg);
    std::string why;
    if (!pty.Open(link, &why)) {
      std::printf("pseudo-terminal: %s\n", why.c_str());
      return;
    }
    server = std::make_unique<sim::CSimServer>(bus, pty.TakeMasterLine());
    server->SetPacing(true);
    server->Start();
    CommUnit().SetLine(nullptr);
    if (CommUnit().Open(link, BaudIdx(bps)) != 0) return;
    CreateCommThread(kProtocolModbus, false, nullptr, nullptr);
    for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(0, static_cast<int>(a), ctl->Reg(a));
    BuildMapDirectory(0);
    BuildMapItems(0);
    SetCntlrId(0, ctl->ControllerId());
    SetAxisModel(0, CntlrTypeToModel(static_cast<uint16_t>(ctl->ControllerId() >> 16)));
    SetAxisCnct(0, 1);
    ok = true;
  }
  ~Rig() {
    EndCommThread([] { QCoreApplication::processEvents(); }, 5000);
    if (server) server->Stop();
    CommUnit().Close();
  }
  // Sets the four channels up in the controller.
  bool SetUp(CPrssMonitCore& core) {
    const int items[4] = {2, 8, 7, 36};
    for (int c = 0; c < 4; ++c) core.SetChannelItem(items[c], c);
    core.SetCycle(1);
    core.StartChannelSetup();
    PumpWhile([&] { return core.GetState() != kRecIdle; });
    return core.IsDoneOk();
  }
};

// ---- 1. Rates --------------------------------------------------------------------------

bool Rate(int bps, bool block, int records) {
  Rig rig(bps, records, block, false);
  if (!rig.ok) return false;
  CPrssMonitChartModel chart;
  CPrssMonitCore core(nullptr, 0, QStringLiteral("0"), 0, chart);
  chart.Bind(&core);
  if (!rig.SetUp(core)) return false;
  core.StartNow();
  PumpWhile([&] { return !rig.ctl->Recorder().IsRecording(); });
  rig.ctl->Recorder().Advance(static_cast<uint64_t>(records) + 1);  // all recorded at once
  const double t0 = Now();
  PumpWhile([&] { return core.GetState() != kRecIdle; });
  const double took = Now() - t0;
  chart.Bind(nullptr);
  const double rate = core.IsDoneOk() && core.GetRecordsStored() == uint32_t(records) ? records / took : 0;
  const double wire = bps / 10.0 / 16.0;
  std::printf("  %-15s %7d bps  %6d records  %7.2f s  %7.0f records/s  wire limit %6.0f/s  %5.1f %%\n",
              block ? "block reads" : "register reads", bps, records, took, rate, wire, 100.0 * rate / wire);
  std::fflush(stdout);
  return rate > 0 && rate <= wire;
}

int BenchRate() {
  std::printf("upload of a recorded buffer, 4 channels, simulator paced:\n");
  bool ok = true;
  for (int bps : {115200, 460800})
    for (bool block : {false, true}) ok = Rate(bps, block, bps == 115200 ? 2048 : 8192) && ok;
  return ok ? 0 : 1;
}

// ---- 2. Live recording --------------------------------------------------------------------

int BenchLive() {
  constexpr int kRecords = 30000, kBps = 460800;
  Rig rig(kBps, kRecords, true, true);
  if (!rig.ok) return 1;
  CPrssMonitChartModel chart;
  CPrssMonitCore core(nullptr, 0, QStringLiteral("0"), 0, chart);
  chart.Bind(&core);
  if (!rig.SetUp(core)) return 1;
  core.StartNow();  // the engine's own 50 ms timer drives it
  PumpWhile([&] { return !rig.ctl->Recorder().IsRecording(); });
  const double start = Now();
  PumpWhile([&] { return rig.ctl->Recorder().Recorded() < uint32_t(kRecords) && core.GetState() != kRecIdle; });
  const double recorded = Now();
  PumpWhile([&] { return core.GetState() != kRecIdle; });
  const double done = Now();
  chart.Bind(nullptr);
  // One block exchange: request 10 bytes, reply 4 + 4 x 4 x block + 2.
  const double block = (10.0 + 6.0 + 16.0 * core.GetBlockRecords()) * 10.0 / kBps;
  const double bound = 0.05 + block;
  const double lag = done - recorded;
  std::printf("live recording of %d records at 1 ms, block reads at %d bps:\n", kRecords, kBps);
  std::printf("  recording %.2f s; complete data %.1f ms after the last record   bound %.1f ms  %s  (%u stored)\n",
              recorded - start, lag * 1e3, bound * 1e3, lag <= bound && core.IsDoneOk() ? "ok" : "OVER",
              core.GetRecordsStored());
  return lag <= bound && core.IsDoneOk() ? 0 : 1;
}

// ---- 3. Chart -------------------------------------------------------------------------------

double BestMs(const std::function<void()>& f, int runs = 7) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const double t0 = Now();
    f();
    best = std::min(best, (Now() - t0) * 1e3);
  }
  return best;
}

int BenchChart() {
  auto dat = std::make_unique<SMonitPrssDat>();
  SMonitPrssDat& d = *dat;
  d.Ch = 4;
  d.BfCy = 2;
  d.Lead = 1000;
  d.EPls = 1000;
  d.MCur = 1000;
  const uint16_t items[4] = {2, 8, 7, 6};
  std::memcpy(d.ChItem, items, sizeof items);
  for (uint32_t j = 0; j < kPrssRcrdMax; ++j) {
    d.Smpl[0][j] = sim::CSimRecorder::PressValue(2, 0, j, 0);
    d.Smpl[1][j] = sim::CSimRecorder::PressValue(8, 1, j, 0);
    d.Smpl[2][j] = sim::CSimRecorder::PressValue(7, 2, j, 0);
    d.Smpl[3][j] = sim::CSimRecorder::PressValue(6, 3, j, 0) + 7;
  }
  QWidget window;
  window.resize(1000, 600);
  CMonitSrvPrs view(&window, -1, QStringLiteral("0"), 0xAA0D);
  view.SetParentCtrl(&window);
  window.show();
  QImage image(1000, 600, QImage::Format_RGB32);
  for (int s = 0; s < 8; ++s) view.SetSeriesActive(s, true);

  // Append and redraw, 25 records a tick, at 30,000 records.
  d.Rcrd = d.RcrdStored = 30000;
  view.Core().CopyFrom(&d);
  uint32_t next = 30000;
  const double append = BestMs([&] {
    for (uint32_t j = next; j < next + 25; ++j) {
      const double x = view.Core().ScaleSample(2, d.Smpl[0][j]);
      for (int c = 0; c < 4; ++c) {
        const double y = view.Core().ScaleSample(items[c], d.Smpl[c][j]);
        view.AddPoint(c, double(j) * 2, y);
        if (c > 0) view.AddPoint(c + 4, x, y);
      }
    }
    next += 25;
    view.FollowLatestX();
    RenderChartImage(view, view.Layout(), &image);
  });
  // Full redraw of 4 x 60,000 points (the viewer's whole recording).
  d.Rcrd = d.RcrdStored = kPrssRcrdMax;
  view.Core().CopyFrom(&d);
  view.SetRangeX(0, 2.0 * kPrssRcrdMax);
  bool flip = false;
  const double full = BestMs([&] {
    view.SetRangeX(0, 2.0 * kPrssRcrdMax + (flip ? 1e-9 : 0));
    flip = !flip;
    RenderChartImage(view, view.Layout(), &image);
  });
  std::printf("press chart (1000 x 600):\n");
  std::printf("  append 25 records and redraw at 30,000   %6.2f ms   bound 5 ms   %s\n", append,
              append < 5 ? "ok" : "OVER");
  std::printf("  full redraw of 4 x 60,000 points         %6.2f ms   bound 30 ms  %s\n", full,
              full < 30 ? "ok" : "OVER");
  return append < 5 && full < 30 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  EnvSetting.Flg0 = kFlg0NoLowSpeedWarn;
  bool rate = false, live = false, chart = false;
  for (int i = 1; i < argc; ++i) {
    rate = rate || std::strcmp(argv[i], "--rate") == 0;
    live = live || std::strcmp(argv[i], "--live") == 0;
    chart = chart || std::strcmp(argv[i], "--chart") == 0;
  }
  if (!rate && !live && !chart) rate = live = chart = true;
  int rc = 0;
  if (chart) rc |= BenchChart();
  if (rate) rc |= BenchRate();
  if (live) rc |= BenchLive();
  return rc;
}
