// bench_position_qv: what the simple two-end screen recomputes after each
// committed entry (limits and optimum values, both cycle times and the
// history grid's four) over a full stroke at the slowest speed (the
// 30,000-sample cap): with a trapezoid motion standing in for the tuning
// library, and with the built library and a setting of its sample data.
#include <chrono>
#include <cstdio>

#include "app/ToolLibs.h"
#include "position/qv/QvRules.h"
#include "position/qv/QvTuning.h"
#include "tests/position/QvTrapezoid.h"
#include "tunelib/RavEriZeviTbl.h"

namespace {

using namespace tavi;

void Run(IQvTuning& lib, const char* name) {
  CQvScreen s;
  s.Online = true;
  s.TuningUsable = true;
  s.Ctl.Maxv = 100000, s.Ctl.Maxa = 100, s.Ctl.Maxd = 100, s.Ctl.Mxpp = 70, s.Ctl.Tcpc = 150, s.Ctl.Tcoa = 10;
  s.Ctl.Limm = 30000, s.Ctl.Liml = -30, s.Ctl.Inp = 10, s.Ctl.Plg0 = 6, s.Ctl.Scrv = 25, s.Ctl.Mini = 100;
  for (int side = 0; side < 2; ++side) {
    SPntDat r{};
    r.Pos = side ? 29970 : 0, r.Vel = 1, r.Acc = 1, r.Dcl = 1;  // the longest motion there is
    s.Work[256 + side] = s.Work[258 + side] = s.Work[side] = r;
  }
  s.LoadCurrentFromHistory();
  constexpr int kRuns = 20;
  double worst = 0;
  int full = 0;  // cycle times computed at the sample cap (a time step above 1 ms)
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    s.StoreEntry(kQvTagVel, 1, QString::number(1 + i % 2));
    s.UpdateLimits(&lib);
    const auto d = s.CalcDistance();
    for (int side = 0; side < 2; ++side) {
      SQvCycle c;
      if (s.CalcCycleTime(&lib, s.Scr[kQvPhys][side], d[side], &c) == 0 && c.Step > 1) ++full;
    }
    const auto h = s.HistoryTexts(&lib);
    (void)h;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms > worst) worst = ms;
  }
  std::printf("qv entry recompute (limits, optimum, 2 cycle times, 4 history cycle times), %s: worst %.2f ms of %d, "
              "bound 50 ms (%d of %d cycle times computed at the cap)\n",
              name, worst, kRuns, full, 2 * kRuns);
}

}  // namespace

int main() {
  test::CQvTrapezoid stand;
  Run(stand, "trapezoid stand-in");
  static ToolLib rav(kRavEriZeviDesc);
  static RavEriZeviFnTbl tbl;
  if (rav.Load(QStringLiteral(TAVI_RAV_DIR)) != 0 ||
      !FillRavEriZeviFnTbl(rav.Entries().data(), int(rav.Entries().size()), &tbl)) {
    std::printf("tuning library not found in %s\n", TAVI_RAV_DIR);
    return 0;
  }
  SmplTuneLib().fn = &tbl;
  SmplTuneLib().dataFolder = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/");
  if (LoadFileAtrDatActuator(0, 3, 0) != 0) {
    std::printf("sample data not found\n");
    return 0;
  }
  CQvRavTuning lib(0);
  ActFromWords({0x00010000u, 150, 1500, 2500, 0, 0}, &lib.Act);  // first model, lead No. 1, stroke 150 mm
  SetDatDerivedActuator(&lib.Act, 0);
  Run(lib, "built tuning library");
  return 0;
}
