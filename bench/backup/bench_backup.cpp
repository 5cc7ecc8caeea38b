// bench_backup: a full backup and a full restore of one register axis
// through the backup window, over the in-process line to the simulator
// with wire pacing at 230,400 bps, with the window's own 200 ms tick.
//
// Each phase is printed beside its bound: the wire time of its frames
// (every request and reply byte, 10 bits each), the quiet time before each
// frame (the link's gap before a request, the controller's 3.5 characters
// before a reply), and the window's ticks between steps: one 200 ms tick
// before the first request, one after the last reply, and one for each time
// the line stood idle for more than 20 ms (the window waiting for its tick
// to see that a step's replies are in; the link's own turnaround stays
// under 2 ms). Goal: each phase within 1.2 x its bound.
//
//   bench_backup [positions ...]   (default: 64 768)
#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/LinkHooks.h"
#include "link/RxFrame.h"
#include "platform/Clock.h"
#include "parameter/BackupForm.h"
#include "platform/FakeLine.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

constexpr int kBps = 230400;
constexpr int kBaudIdx = 5;  // 230,400 bps

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double kTickS = 0.200;       // the backup window's tick
constexpr double kWindowIdleS = 0.020;  // a longer idle line waits for the window

// Bytes and frames that crossed the line, and the line's long idle times.
struct Wire {
  std::mutex m;
  uint64_t bytes = 0, requests = 0, replies = 0;
  double lastReplyEnd = 0;  // s, the end of the last reply
  int windowWaits = 0;      // idle times longer than kWindowIdleS
  void Reset() {
    std::lock_guard<std::mutex> g(m);
    bytes = requests = replies = 0;
    lastReplyEnd = 0;
    windowWaits = 0;
  }
  void Trace(bool request, size_t n) {
    const double t = Now();
    std::lock_guard<std::mutex> g(m);
    bytes += n;
    if (request) {
      ++requests;
      if (lastReplyEnd > 0 && t - lastReplyEnd > kWindowIdleS) ++windowWaits;
    } else {
      ++replies;
      lastReplyEnd = t;
    }
  }
  double WireSeconds() const { return static_cast<double>(bytes) * 10.0 / kBps; }
  double GapSeconds() const {
    return static_cast<double>(requests) * FrameGapUs(kBps) * 1e-6 + static_cast<double>(replies) * 35.0 / kBps;
  }
  int Ticks() const { return windowWaits + 2; }  // and the first and the last
};

// The map as the connection scan installs it; the regions a backup reads
// are left empty so that every value comes over the line.
void InstallMap(int axis, const sim::CSimAxis& ctl) {
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(axis, static_cast<int>(a), ctl.Reg(a));
  if (BuildMapDirectory(axis) != 0 || BuildMapItems(axis) != 0) {
    std::fprintf(stderr, "map not accepted\n");
    std::exit(1);
  }
  SetCntlrId(axis, ctl.ControllerId());
  SetAxisModel(axis, CntlrTypeToModel(static_cast<uint16_t>(ctl.ControllerId() >> 16)));
  SetAxisCnct(axis, 1);
  for (int region : {5, 6, 7, 8, 9, 12, 17}) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, region, &start, &len);
    for (int32_t i = 0; i < len; ++i) SetRegImgVal(axis, start + i, 0);
  }
}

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

// Prints the phase beside its bound; false when it is not within 1.2 x.
bool Report(const char* phase, int positions, double wall, Wire& w) {
  std::lock_guard<std::mutex> g(w.m);
  const double bound = w.WireSeconds() + w.GapSeconds() + w.Ticks() * kTickS;
  const bool ok = wall <= 1.2 * bound;
  std::printf("%-8s %4d positions: %6.3f s  bound %6.3f s = wire %5.3f + gaps %5.3f (%llu exchanges) + %d ticks"
              "  ratio %5.2f  %s\n",
              phase, positions, wall, bound, w.WireSeconds(), w.GapSeconds(),
              static_cast<unsigned long long>(w.requests), w.Ticks(), wall / bound, ok ? "goal met" : "goal NOT MET");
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
  InstallMap(0, ctl);

  Wire wire;
  FakeLinePair pair;
  auto dev = pair.TakeEnd(1);
  dev->Open("sim", kBps, nullptr);
  sim::CSimServer server(bus, std::move(dev));
  server.SetPacing(true);
  server.SetTrace([&wire](bool rx, const uint8_t*, size_t n) { wire.Trace(rx, n); });
  server.Start();
  CommUnit().SetLine(pair.TakeEnd(0));
  if (CommUnit().Open("fake", kBaudIdx) != 0) {
    std::fprintf(stderr, "port not opened\n");
    return 1;
  }
  auto thread = std::make_unique<TCommThread>(CommUnit(), kProtocolModbus, false);
  thread->Start();

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx"));
  int rc = 0;

  wire.Reset();
  double t0 = Now();
  if ((new TBackupForm(nullptr, kBkupRead, positions, 0))->ShowModal() != 1 || WriteRegDumpFile(0, path) != 0) {
    std::fprintf(stderr, "backup failed\n");
    rc = 1;
  } else {
    if (!Report("backup", positions, Now() - t0, wire)) rc = 2;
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
        if (!Report("restore", positions, Now() - t0, wire)) rc = 2;
      }
    }
  }

  thread.reset();
  server.Stop();
  CommUnit().Close();
  CommUnit().SetLine(nullptr);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  EnvSetting.Prt = 1;
  InstallLinkDataHooks();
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
