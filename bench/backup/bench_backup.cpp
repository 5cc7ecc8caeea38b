// bench_backup: a full backup and a full restore of one register axis
// through the backup window, over the in-process line to the simulator
// with wire pacing at 230,400 bps, with the window's own 200 ms tick.
//
// For each phase it prints the wall time and the wire limit of the frames
// the phase put on the line: every request and reply byte (10 bits) at the
// line rate plus the 3.5 character times of silence Modbus RTU requires
// after each frame. The rest is the link's turnaround between a reply and
// the next request (measured first, with small reads queued all at once)
// and the window's 200 ms tick, at which it notices that a phase is done.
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
#include "parameter/BackupForm.h"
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

// Link turnaround per exchange beyond the wire time, in s.
double g_turnS = 0;

void Report(const char* phase, int positions, double wall, const Wire& w) {
  const double limit = w.LimitSeconds();
  const double link = limit + static_cast<double>(w.frames.load()) / 2 * g_turnS;
  std::printf("%-8s %4d positions: %6.3f s  wire limit %6.3f s (%llu frames, %llu bytes)  ratio %5.2f"
              "  with link turnaround %6.3f s\n",
              phase, positions, wall, limit, static_cast<unsigned long long>(w.frames.load()),
              static_cast<unsigned long long>(w.bytes.load()), limit > 0 ? wall / limit : 0.0, link);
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

  if (g_turnS == 0) g_turnS = CalibrateTurnaround(wire);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx"));
  int rc = 0;

  wire.Reset();
  double t0 = Now();
  if ((new TBackupForm(nullptr, kBkupRead, positions, 0))->ShowModal() != 1 || WriteRegDumpFile(0, path) != 0) {
    std::fprintf(stderr, "backup failed\n");
    rc = 1;
  } else {
    Report("backup", positions, Now() - t0, wire);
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
        Report("restore", positions, Now() - t0, wire);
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
              "the backup window ticking every 200 ms.\n",
              kBps);
  int rc = 0;
  for (int n : counts) rc |= RunOne(n);
  return rc;
}
