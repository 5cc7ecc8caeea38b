// bench_backup: a full backup and a full restore of one register axis
// through the backup window, over the in-process line to the simulator
// with wire pacing at 230,400 bps, with the window's own 200 ms tick.
//
// Each phase is printed beside its bound: the wire time of its frames
// (every request and reply byte, 10 bits each), the quiet time before each
// frame (the link's gap before a request, the controller's 3.5 characters
// before a reply), and a fixed number of the window's 200 ms ticks: one
// for each state the phase passes through in the window's step table. A
// state that queues requests runs at one tick; a state that waits for
// replies runs at the first tick after they are in, so it adds at most one
// tick beyond the wire time it waits for. The backup (no maintenance
// region) runs states 9, 10, 11, 12 and 0: 5 ticks; the restore from a
// backup file runs 13, 14, 15, 16, 17, 18, 19, 20 and 0: 9 ticks (the
// simulated controller's store is never busy, so 17 and 20 do not repeat).
// The times the line stood idle for more than 20 ms are printed beside,
// for the picture only. Goal: each phase within 1.2 x its bound.
//
//   bench_backup [positions ...]   (default: 64 768)
#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BenchLine.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "parameter/ui/BackupForm.h"
#include "platform/FakeLine.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

using namespace bench;

void FillPositions(sim::CSimAxis& ctl, int count) {
  std::vector<SPntDat> recs(count);
  for (int i = 0; i < count; ++i) {
    recs[i].Pos = 100 * i;
    recs[i].Vel = 10000 + i;
    recs[i].Acc = 30;
    recs[i].Band = 10;
  }
  std::vector<uint32_t> raw(static_cast<size_t>(count) * kQntPntRawItem);
  PntDatToRaw(recs.data(), reinterpret_cast<uint32_t(*)[kQntPntRawItem]>(raw.data()), 0x0100, count);
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < kQntPntRawItem; ++i) ctl.SetItemLong(12, i, r, raw[static_cast<size_t>(r) * kQntPntRawItem + i]);
}

constexpr double kTickS = 0.200;  // the backup window's tick
constexpr int kBackupTicks = 5;   // states 9, 10, 11, 12, 0
constexpr int kRestoreTicks = 9;  // states 13 to 20, 0

// Prints the phase beside its bound; false when it is not within 1.2 x.
bool Report(const char* phase, int positions, double wall, const Wire& w, int ticks) {
  const double bound = w.WireSeconds() + w.GapSeconds() + ticks * kTickS;
  const bool ok = wall <= 1.2 * bound;
  std::printf("%-8s %4d positions: %6.3f s  bound %6.3f s = wire %5.3f + gaps %5.3f (%llu exchanges) + %d ticks"
              "  ratio %5.2f  %s  (line idle > 20 ms %d times, %.3f s)\n",
              phase, positions, wall, bound, w.WireSeconds(), w.GapSeconds(),
              static_cast<unsigned long long>(w.requests.load()), ticks, wall / bound,
              ok ? "goal met" : "goal NOT MET", w.windowWaits.load(), w.windowIdle.load());
  return ok;
}

int RunOne(int positions) {
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  CommUnit().ClearQueues();
  CommUnit().SetAbort(0);

  sim::CSimBus bus;
  sim::SAxisConfig cfg;
  cfg.Positions = positions;
  sim::CSimAxis& ctl = bus.AddAxis(cfg);
  FillPositions(ctl, positions);
  InstallMap(0, ctl, {5, 6, 7, 8, 9, 12, 17});

  Wire wire;
  bench::PacedLine paced(bus, wire);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx"));
  int rc = 0;

  wire.Reset();
  double t0 = Now();
  if ((new TBackupForm(nullptr, kBkupRead, positions, 0))->ShowModal() != 1 || WriteRegDumpFile(0, path) != 0) {
    std::fprintf(stderr, "backup failed\n");
    rc = 1;
  } else {
    if (!Report("backup", positions, Now() - t0, wire, kBackupTicks)) rc = 2;
    std::vector<uint16_t> val(kQntDumpReg, 0);
    std::vector<uint8_t> flg(kQntDumpReg, 0);
    uint32_t id = 0;
    int32_t dec = 2;
    std::vector<SPntDat> recs(kQntPntMax);
    if (ReadRegDumpFileEx(path, val.data(), flg.data(), &id, &dec) != 0 ||
        PntDatToDump(0, val.data(), recs.data(), DumpToPntDat(val.data(), recs.data()), dec) != 0) {
      std::fprintf(stderr, "backup file not readable\n");
      rc = 1;
    } else {
      wire.Reset();
      t0 = Now();
      if ((new TBackupForm(nullptr, kBkupWrite, flg.data(), val.data(), 0))->ShowModal() != 1) {
        std::fprintf(stderr, "restore failed\n");
        rc = 1;
      } else {
        if (!Report("restore", positions, Now() - t0, wire, kRestoreTicks)) rc = 2;
      }
    }
  }

  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  EnvSetting.Prt = 1;
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {64, 768};
  std::printf("Backup and restore of one register axis, Modbus RTU at %d bps with wire pacing,\n"
              "the backup window ticking every 200 ms. Goal: each phase within 1.2 x its bound.\n",
              kBps);
  int rc = 0;
  for (int n : counts) rc |= RunOne(n);
  return rc;
}
