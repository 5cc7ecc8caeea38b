// The carrier-load identification's evaluation: a recording of 60,000
// records per channel (velocity in mm/s and current in percent of the
// rated current, as the chart holds them) converted and handed to the built library, best of several
// runs (bound 20 ms).
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/ToolLibs.h"
#include "bench/tuning/BenchBest.h"
#include "bench/tuning/BenchRav.h"
#include "tuning/ident/IdentRules.h"

using namespace tavi;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ToolLib lib(kRavEriZeviDesc);
  if (!LoadRavForBench(lib)) return 1;
  const RavEriZeviFnTbl& rav = RavFns();
  char16_t name[64];
  if (rav.GetDfltNameFileAtrDatActuatorRavEriZevi(name, 64, 0, 0, 0) != 0 ||
      rav.ReadFileAtrDatActuatorRavEriZevi(
          (QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/").toStdU16String() + name).c_str()) != 0) {
    std::fprintf(stderr, "the sample database did not load\n");
    return 1;
  }
  // A shuttle of 100 mm at 200 mm/s and 0.3 G on model 1 with a 10 mm lead:
  // 7.3 kg at the carrier, 34 N per ampere, 2.6 A rated.
  constexpr int kRecords = 60000;
  std::vector<double> vel(kRecords), cur(kRecords);
  const double acc = 0.3 * 9806.65, vmax = 200, mass = 7.3, npera = 34;
  double v = 0, x = 0;
  int dir = 1;
  for (int i = 0; i < kRecords; ++i) {
    const double left = dir > 0 ? 100 - x : x;
    const double a = left <= v * v / (2 * acc) ? -acc : std::abs(v) < vmax ? acc : 0.0;
    v = std::clamp(v + a * 1e-3, 0.0, vmax);
    x += dir * v * 1e-3;
    if (v == 0 && left <= 0.1) dir = -dir;
    vel[size_t(i)] = dir * v;
    const double force = mass * dir * a * 1e-3 + 0.5 * dir * v * 1e-3 + 3 * (v > 0 ? dir : 0);
    cur[size_t(i)] = force / npera / 2.6 * 100 + std::sin(i * 0.37) * 0.1;
  }
  ident::SIdentAct act;
  act.NoModel = 1;
  act.Lead = 10000;
  act.Stroke = 400;
  ident::SIdentEvalIn in;
  in.Vel = vel.data();
  in.QntVel = kRecords;
  in.Crrnt = cur.data();
  in.QntCrrnt = kRecords;
  in.Load = QStringLiteral("0.000");
  ident::SIdentEval r;
  const double ms = BestMs([&] { r = ident::EvalIdent(rav, act, in); });
  std::printf("identification evaluation, %d records per channel: %.2f ms (bound 20 ms)%s  Jt %s\n", kRecords, ms,
              r.Code == 0 ? "" : " FAILED", qPrintable(r.Jt));
  return r.Code == 0 && ms < 20 ? 0 : 1;
}
