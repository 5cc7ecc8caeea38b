// The maintenance information window's redraw (the work of its 80 ms tick)
// with every row of the current values and of the six pages present, on a
// simulated controller's register image:
//   - nothing changed since the last redraw; goal: well under 2 ms;
//   - every value changed (each panel's text set again), for comparison.
//
//   bench_mainte [redraws]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "alarm/mainte/MainteInfoForm.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "sim/SimStation.h"

using namespace tavi;

namespace {

void Install(const sim::CSimAxis& a) {
  for (uint32_t r = 0; r < 65536; ++r) SetRegImgVal(0, int(r), a.Reg(r));
  BuildMapDirectory(0);
  BuildMapItems(0);
  SetCntlrId(0, a.ControllerId());
  SetAxisCnct(0, 1);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int n = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  InitAxisDataLocks();
  EnvSetting.Prt = 1;
  EnvSetting.EnbMainteExt = 1;
  sim::SAxisConfig c;
  c.Station = 1;
  c.MainteValues = true;
  sim::CSimAxis axis(c);
  Install(axis);
  TMainteInfoForm form(nullptr, 0);
  form.show();
  QApplication::processEvents();

  std::vector<double> same, changed;
  QElapsedTimer t;
  for (int i = 0; i < n; ++i) {
    t.start();
    form.ShowMainteValues();
    same.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  for (int i = 0; i < n / 10; ++i) {
    for (int item = 0; item < 43; ++item) {
      int32_t v = 0;
      GetMapItemLong(0, kAreaMainte, item, 0, &v);
      SetMapItemLong(0, kAreaMainte, item, 0, v + 1);
    }
    t.start();
    form.ShowMainteValues();
    changed.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  int present = 0;
  for (QLabel* l : form.findChildren<QLabel*>())
    if (l->objectName().startsWith(QLatin1String("pnl")) && l->isEnabled() && !l->text().isEmpty()) ++present;
  std::printf("maintenance window redraw, %d value panels drawn\n", present);
  std::printf("maintenance window redraw, all rows present (median of %d)\n", n);
  std::printf("  nothing changed: %.4f ms   (goal: well under 2 ms)\n", Median(same));
  std::printf("  every value changed: %.4f ms\n", Median(changed));
  return 0;
}
