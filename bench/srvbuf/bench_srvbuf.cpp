// bench_srvbuf: figures of the waveform sampling engine.
//
//  1. Recording files of 8 x 60,000 samples: saving the binary file, and
//     loading it with every channel drawn into the engine's chart; best of
//     several runs, against the bound of 50 ms each.
//  2. Uploading a full controller buffer by block reads from the
//     simulator's recorder over a pseudo-terminal, the simulator paced at
//     230,400 bps: 2 channels x 60,000, 4 x 30,000 and 8 x 15,000 records,
//     and 8 x 60,000 (a geometry no controller reports, made for this
//     measurement). The time from the first block request to the end of
//     the run is set against the wire time of the frames exchanged (10
//     bits a byte); the bound is 1.1 x that wire time.
//
//  3. The servo monitor window over a full-speed block upload of 2 x
//     60,000 records at 230,400 bps: the worst delay of the event loop (a
//     2 ms probe timer) while the curves are charted, bound 20 ms; and the
//     time from Start to the first point drawn, bound two ticks of the
//     engine's 50 ms timer plus the wire time of one block exchange.
//
//   bench_srvbuf [--files] [--upload] [--window]   (all when none is given)
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "common/EnvSetting.h"
#include "link/ModbusReply.h"
#include "record/ui/MonitSrvBuf.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "bench/PacedPty.h"
#include "platform/Clock.h"
#include "sim/SimBus.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

constexpr int kBps = 230400;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void Pump(double seconds) {
  const double end = Now() + seconds;
  while (Now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// ---- 1. Files -------------------------------------------------------------------------

int BenchFiles() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("full.bsmks"));
  // A recording of 8 channels x 60,000 records, every channel a position.
  {
    SMonitFileHdr h;
    h.Slot[kHdrPc] = kMonitPcFormat;
    h.Slot[kHdrCtl] = 0xAE300100;
    h.Slot[kHdrCh] = 8;
    h.Slot[kHdrRcrd] = kMonitRcrdMax;
    h.Slot[kHdrCycle] = 1;
    h.Slot[kHdrLead] = 1000;
    h.Slot[kHdrEpls] = 8192;
    h.Slot[kHdrDecimals] = 2;
    std::vector<int32_t> s(size_t(8) * kMonitRcrdMax);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int32_t>((i * 7919) % 200000) - 100000;
    const uint16_t items[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    const int32_t* rows[8];
    for (int c = 0; c < 8; ++c) rows[c] = s.data() + size_t(c) * kMonitRcrdMax;
    if (WriteMonitFile(path, h, 8, items, rows, 0, kMonitRcrdMax) != 0) {
      std::printf("cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  CMonitSrvBuf engine(nullptr, -1, path);
  QWidget host;
  host.resize(1000, 600);
  engine.SetParentCtrl(&host);
  double bestLoad = 1e9, bestSave = 1e9;
  const QString out = dir.filePath(QStringLiteral("again.bsmks"));
  for (int run = 0; run < 7; ++run) {
    double t = Now();
    if (engine.Core().LoadBinary(path) != 0) return 1;
    bestLoad = std::min(bestLoad, Now() - t);
    t = Now();
    if (engine.Core().SaveBinaryAll(out) != 0) return 1;
    bestSave = std::min(bestSave, Now() - t);
    Pump(0.01);
  }
  std::printf("recording files, 8 x 60,000 samples (best of 7):\n");
  std::printf("  save  %7.1f ms   bound 50 ms  %s\n", bestSave * 1e3, bestSave < 0.05 ? "ok" : "OVER");
  std::printf("  load  %7.1f ms   bound 50 ms  %s  (with %lld points drawn into the chart)\n", bestLoad * 1e3,
              bestLoad < 0.05 ? "ok" : "OVER", static_cast<long long>(engine.GetPointCount(0)) * 8);
  return bestSave < 0.05 && bestLoad < 0.05 ? 0 : 1;
}

// ---- 2. Upload ----------------------------------------------------------------------------

// One upload: returns the ratio of the time taken to the wire time.
double Upload(int channels, int records, bool benchGeometry) {
  sim::SAxisConfig cfg;
  cfg.Station = 1;
  cfg.TypeCode = 0xAE30;
  cfg.Channels = channels;
  cfg.Recorder.Records = records;
  cfg.Recorder.Pages = 60;
  cfg.Recorder.Cycle = 1;
  cfg.Recorder.Sup2 = 1u << 13;  // block reads
  bench::PacedPtySim line(cfg, "srvbuf", &Now);
  if (!line.Ok()) return -1;
  sim::CSimAxis& ctl = line.Ctl();
  bench::BlockTraffic& tr = line.Traffic();
  double ratio = -1;
  {
    CSrvBufChartModel chart;
    CSrvBufCore core(nullptr, 0, QStringLiteral("0"), chart);
    chart.Bind(&core);
    if (benchGeometry) core.SetMaxRecordsForBench(records);
    int16_t items[8] = {};
    for (int c = 0; c < channels; ++c) items[c] = static_cast<int16_t>(c % 2 ? 5 : 2);
    core.SetChannels(items);
    while (!core.IsDoneOk() && !core.IsDoneErr()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    core.StartNow(items, 1);
    // The whole buffer is recorded the moment the controller starts.
    while (!ctl.Recorder().IsRecording()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    ctl.Recorder().Advance(static_cast<uint64_t>(records) + 1);
    while (!core.IsDoneOk() && !core.IsDoneErr()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double end = Now();
    // The simulator counts a reply once its last byte has left: let the
    // count of the last one come in.
    Pump(0.3);
    std::lock_guard<std::mutex> g(tr.m);
    const double took = end - tr.first;
    const double wire = double(tr.bytes) * 10.0 / kBps;
    ratio = core.IsDoneOk() && core.GetRecordsStored() == uint32_t(records) ? took / wire : -1;
    std::printf("  %d x %6d%s  %4llu blocks  %8.2f s  wire %8.2f s  %5.3f x  bound 1.1 x  %s\n", channels, records,
                benchGeometry ? " (bench geometry)" : "                 ", static_cast<unsigned long long>(tr.blocks),
                took, wire, ratio, ratio > 0 && ratio <= 1.1 ? "ok" : "OVER");
    std::fflush(stdout);
  }
  return ratio;
}

int BenchUpload() {
  std::printf("block-read upload at %d bps, one request outstanding:\n", kBps);
  bool ok = true;
  for (auto [ch, n, bench] : {std::tuple{2, 60000, false}, std::tuple{4, 30000, false}, std::tuple{8, 15000, false},
                              std::tuple{8, 60000, true}}) {
    const double r = Upload(ch, n, bench);
    ok = ok && r > 0 && r <= 1.1;
  }
  return ok ? 0 : 1;
}

// ---- 3. Window ---------------------------------------------------------------------------

int BenchWindow() {
  constexpr int kRecords = 60000;
  sim::SAxisConfig cfg;
  cfg.Station = 1;
  cfg.TypeCode = 0xAE30;
  cfg.Channels = 2;
  cfg.Recorder.Records = kRecords;
  cfg.Recorder.Cycle = 1;
  cfg.Recorder.Sup2 = 1u << 13;  // block reads
  bench::PacedPtySim line(cfg, "srvbuf-win", &Now);
  if (!line.Ok()) return 1;
  sim::CSimAxis& ctl = line.Ctl();
  bench::BlockTraffic& tr = line.Traffic();
  int rc = 0;
  {
    TMonitSrvBufForm form(nullptr, QStringLiteral("0"), 0);
    form.resize(1200, 700);
    form.show();
    form.cmbCh[0]->setCurrentIndex(2);  // a position and a velocity channel
    form.cmbCh[1]->setCurrentIndex(4);
    form.sbSetChType->click();
    while (form.IsBusy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double last = Now(), worst = 0;
    bool probing = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const double t = Now();
      if (probing) worst = std::max(worst, t - last - 0.002);
      last = t;
    });
    probe.start();
    const double t0 = Now();
    double first = 0;
    bool advanced = false;
    form.tbtnStartClick();
    probing = true;
    last = Now();
    while (form.IsBusy()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      if (!advanced && ctl.Recorder().IsRecording()) {
        ctl.Recorder().Advance(kRecords + 1);  // the whole buffer recorded at once
        advanced = true;
      }
      if (first == 0 && form.Engine()->GetPointCount(0) > 0) first = Now() - t0;
    }
    probing = false;
    size_t firstAsk = 0, firstReply = 0;
    {
      std::lock_guard<std::mutex> g(tr.m);
      firstAsk = tr.firstAsk;
      firstReply = tr.firstReply;
    }
    const double wire = double(firstAsk + firstReply) * 10.0 / kBps;
    const double bound = 0.1 + wire;
    std::printf("servo monitor window, 2 x %d records by block reads at %d bps:\n", kRecords, kBps);
    std::printf("  worst event-loop delay   %7.1f ms   bound 20 ms  %s\n", worst * 1e3, worst < 0.02 ? "ok" : "OVER");
    std::printf("  Start to first point     %7.1f ms   bound %.1f ms (2 ticks of 50 ms + %.1f ms one block)  %s\n",
                first * 1e3, bound * 1e3, wire * 1e3, first > 0 && first <= bound ? "ok" : "OVER");
    std::printf("  records stored           %7u\n", form.Core()->GetRecordsStored());
    rc = worst < 0.02 && first > 0 && first <= bound ? 0 : 1;
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bool files = false, upload = false, window = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--files") == 0) files = true;
    else if (std::strcmp(argv[i], "--upload") == 0) upload = true;
    else if (std::strcmp(argv[i], "--window") == 0) window = true;
  }
  if (!files && !upload && !window) files = upload = window = true;
  EnvSetting.Flg0 = kFlg0NoLowSpeedWarn;
  EnvSetting.MthodAcqDatMonit = 0;
  int r = 0;
  if (files) r |= BenchFiles();
  if (upload) r |= BenchUpload();
  if (window) r |= BenchWindow();
  return r;
}
