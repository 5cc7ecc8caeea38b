// bench_frana_smpl: the frequency tool's sampling sequence reading a
// controller's buffer of 2 x 30,000 records from the simulator (resonant
// mechanics, paced at 230,400 bps over a pseudo-terminal), standing, with
// the real engine, link and 100 ms sequence timer. It prints the time from
// the first block request to the end of the upload against the wire time
// of the frames exchanged (10 bits a byte; bound 1.1 x), and the time the
// sequence adds on top of the upload (from Start to the end of its stop
// procedure, less the upload).
#include <QGuiApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "bench/PacedPty.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "frequency/tool/FranaModel.h"
#include "frequency/tool/FranaSmpl.h"
#include "link/MotionSeq.h"
#include "record/SrvBufCore.h"

using namespace tavi;

namespace {

constexpr int kBps = 230400;
constexpr int kRecords = 30000;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct QuietWin : IFranaSmplWin {
  void WarnText(int) override {}
  void MainMsg(int, int, bool) override {}
  bool AskText(int, int) override { return true; }
  void EnblCtrl(bool) override {}
  int EditPntStepMove(int) override { return -1; }
  void LockEditPnt(int, bool) override {}
  void Redo(unsigned) override {}
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  EnvSetting.SmplActive = 0;
  sim::SAxisConfig cfg;
  cfg.Station = 1;
  cfg.TypeCode = 0xAE30;
  cfg.Channels = 2;
  cfg.Recorder.Records = kRecords;
  cfg.Recorder.Cycle = 1;
  cfg.Recorder.Sup2 = 1u << 13;  // block reads
  cfg.Plant.Fr = 14.2;
  bench::PacedPtySim line(cfg, "frana", &Now);
  if (!line.Ok()) return 1;
  sim::CSimAxis& ctl = line.Ctl();
  bench::BlockTraffic& tr = line.Traffic();
  SetMapItemLong(0, 13, 4, 0, 1 << 4);  // homed, as the last status poll saw it

  int rc = 1;
  {
    CSrvBufChartModel chart;
    CSrvBufCore core(nullptr, 0, QStringLiteral("0"), chart);
    chart.Bind(&core);
    core.ReadBufferGeometry();
    SCfgFrana fc;
    fc.QntDatUse = 16384;
    CFranaModel model(fc);
    model.Dat().Online = 1;
    model.Dat().TrgtTimeFft = 16.384;
    CCtrlMotion motion(nullptr, 0);
    QuietWin win;
    CFranaSmpl smpl(0, model, core, chart, motion, win);
    QTimer timer1;
    timer1.setInterval(100);
    QObject::connect(&timer1, &QTimer::timeout, [&] { smpl.Tick(); });
    SFranaSmplSet set;
    set.Trq = set.Vel = true;
    set.Dwell = QStringLiteral("0.000");
    const double start = Now();
    if (smpl.Start(set) == 0) {
      timer1.start();
      bool advanced = false;
      while (smpl.Sampling() && Now() - start < 120) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!advanced && ctl.Recorder().IsRecording()) {
          ctl.Recorder().Advance(kRecords + 1);  // the whole buffer is recorded at once
          advanced = true;
        }
      }
    }
    const double end = Now();
    QCoreApplication::processEvents();
    std::lock_guard<std::mutex> g(tr.m);
    const double upload = tr.last - tr.first, wire = double(tr.bytes) * 10.0 / kBps;
    const bool ok = !smpl.Sampling() && model.Dat().QntDatSmpl == kRecords;
    const double ratio = ok ? upload / wire : -1;
    std::printf("frequency tool sampling, 2 x %d records at 230,400 bps (standing):\n", kRecords);
    std::printf("  upload %7.2f s  wire %7.2f s  %5.3f x  bound 1.1 x  %s\n", upload, wire, ratio,
                ratio > 0 && ratio <= 1.1 ? "ok" : "OVER");
    std::printf("  the sequence adds %6.0f ms (Start to the end of its stop, less the upload)\n",
                (end - start - upload) * 1e3);
    rc = ratio > 0 && ratio <= 1.1 ? 0 : 1;
  }
  return rc;
}
