// The tuning library's figures, best of several runs each, called through
// the program's binding:
// - the plan and response records (position and velocity of each) of a
//   move that needs 30,000 records, with its record count and step
//   (bound 5 ms);
// - identification over 15,000 samples (bound 10 ms);
// - loading the sample actuator database (bound 50 ms).
#include <QElapsedTimer>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/ToolLibs.h"
#include "bench/tuning/BenchBest.h"
#include "tunelib/Ident.h"
#include "tunelib/RavEriZeviTbl.h"

using namespace tavi;

int main() {
  ToolLib lib(kRavEriZeviDesc);
  RavEriZeviFnTbl rav;
  if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0 ||
      !FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &rav)) {
    std::fprintf(stderr, "libRavEriZevi.so did not load from %s\n", TAVI_RAV_DIR);
    return 1;
  }
  // 2,000 mm at 50 mm/s (40 s: the step widens to fit 30,000 records), 0.3 G, S-motion at 100 %, position gain 30/s.
  const int32_t d = 2000000, v = 50000, a = 30, width = 100, kp = 30;
  std::vector<double> buf(30000);
  int32_t n = 0, m = 0, failures = 0;
  const double ms = BestMs([&] {
    double dt = 1;
    failures += rav.CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(d, v, a, a, 0, dt, kp, &n) != 0;
    if (n > 30000) {
      n = 30000;
      failures += rav.CalcTimeDiscrtDpndQntRcrdTaktTimeCalc(d, v, a, a, 0, kp, n, &dt) != 0;
    }
    failures += rav.CalcRcrdsPosPlanTaktTimeCalc(d, v, a, a, width, dt, 100, 1, buf.data(), n, &m) != 0;
    failures += rav.CalcRcrdsVelPlanTaktTimeCalc(d, v, a, a, width, dt, 100, 1, buf.data(), n, &m) != 0;
    failures += rav.CalcRcrdsPosRspncTaktTimeCalc(d, v, a, a, width, dt, 100, kp, 90, 1, buf.data(), n, &m) != 0;
    failures += rav.CalcRcrdsVelRspncTaktTimeCalc(d, v, a, a, width, dt, 100, kp, 90, 1, buf.data(), n, &m) != 0;
  });
  std::printf("plan and response records, %d records: %.2f ms (bound 5 ms)%s\n", n, ms,
              failures ? " FAILED CALLS" : "");

  // A back-and-forth recording: velocity of two sines, the torque of a
  // plant with inertia, viscous and dynamic friction.
  constexpr int kSamples = 15000;
  std::vector<double> vel(kSamples), trq(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const double t = i * 1e-3;
    vel[i] = 500 * std::sin(2 * M_PI * 2 * t) + 100 * std::sin(2 * M_PI * 7 * t);
    const double acc = 500 * 2 * M_PI * 2 * std::cos(2 * M_PI * 2 * t) + 100 * 2 * M_PI * 7 * std::cos(2 * M_PI * 7 * t);
    trq[i] = 2e-5 * acc + 1e-4 * vel[i] + 0.02 * (vel[i] > 0 ? 1 : -1);
  }
  rav::IdentResult res;
  bool identified = true;
  const double msIdent = BestMs([&] {
    identified &= rav::Identify(vel.data(), trq.data(), kSamples, 1e-3, 20, 1, false, &res) == rav::IdentStatus::Ok;
  });
  std::printf("identification, %d samples: %.2f ms (bound 10 ms)%s\n", kSamples, msIdent,
              identified ? "" : " FAILED");

  char16_t name[64];
  bool loaded = rav.GetDfltNameFileAtrDatActuatorRavEriZevi(name, 64, 0, 0, 0) == 0;
  const std::u16string path = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/").toStdU16String() + name;
  const double msDb = BestMs([&] { loaded &= rav.ReadFileAtrDatActuatorRavEriZevi(path.c_str()) == 0; });
  std::printf("loading the sample database: %.3f ms (bound 50 ms)%s\n", msDb, loaded ? "" : " FAILED");
  return failures || !identified || !loaded ? 1 : 0;
}
