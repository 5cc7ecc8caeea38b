// bench_monitor: one 80 ms refresh of the axis status monitor with every
// panel (position, speed, alarm, overload, cycle time, lamps, current,
// force, network, 16 + 16 port rows and 16 special inputs), for one window
// and for sixteen open at once (one per axis). Before each refresh every
// live value of every axis changes, so each refresh redraws all that it
// can. The windows run offscreen; a refresh is the timer's work (reading
// the register image, the model, the changed widgets), then, separately,
// the same with the paints it causes (the changed controls only).
//
//   bench_monitor [refreshes]   (default 500)
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/DataHooks.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "monitor/ui/MonitAxisForm.h"
#include "sim/SimStation.h"

using namespace tavi;

namespace {

struct Settings final : IDataSettings {
  int Prt() const override { return 1; }
  int AxisMax() const override { return 15; }
  int ModeManu() const override { return 0; }
};

// The register image and map of a simulated controller at the axis.
void Connect(int axis) {
  sim::SAxisConfig cfg;
  cfg.Station = axis + 1;
  cfg.FieldBus = true;
  sim::CSimAxis ctl(cfg);
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(axis, static_cast<int>(a), ctl.Reg(a));
  BuildMapDirectory(axis);
  BuildMapItems(axis);
  SetAxisModel(axis, CntlrTypeToModel(cfg.TypeCode));
  SetAxisCnct(axis, 1);
}

// Every live value of the axis changes with n.
void Change(int axis, int n) {
  const uint32_t odd = n & 1;
  SetMapItemLong(axis, mi::PNOW.Area, mi::PNOW.Item, 0, 1000 + n);
  SetMapItemLong(axis, 13, 8, 0, 500 + n);               // VNOW
  SetMapItemLong(axis, mi::ALMC.Area, mi::ALMC.Item, 0, odd ? 0x80 : 0);
  SetMapItemLong(axis, mi::DIPM.Area, mi::DIPM.Item, 0, odd ? 0xFFFF : 0);
  SetMapItemLong(axis, mi::DOPM.Area, mi::DOPM.Item, 0, odd ? 0 : 0xFFFF);
  SetMapItemLong(axis, 13, 12, 0, odd ? 0xFFFF : 0);     // SIPM
  SetMapItemLong(axis, mi::STAT.Area, mi::STAT.Item, 0, odd ? 0x4002F : 0x00020);  // lamps, link, port names
  SetMapItemLong(axis, mi::DSSE.Area, mi::DSSE.Item, 0, odd ? 0xC100 : 0x2100);
  SetMapItemLong(axis, 13, 18, 0, 100 + n);              // CNWF
  SetMapItemLong(axis, 13, 20, 0, 2000 + n);             // FBFC
  SetMapItemLong(axis, 13, 21, 0, n % 100);              // OLLV
  SetMapItemLong(axis, mi::TAKT.Area, mi::TAKT.Item, 0, 1000 + n);
}

struct Figures {
  double mean = 0, worst = 0;
};

Figures Run(std::vector<std::unique_ptr<TMonitAxisForm>>& forms, int refreshes, bool repaint) {
  std::vector<double> ms;
  QElapsedTimer t;
  for (int n = 0; n < refreshes; ++n) {
    for (auto& f : forms) Change(f->Axis(), n);
    t.start();
    for (auto& f : forms) f->Timer1Timer();
    if (repaint) QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  Figures fig;
  for (double m : ms) fig.mean += m;
  fig.mean /= double(ms.size());
  fig.worst = *std::max_element(ms.begin(), ms.end());
  return fig;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int refreshes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  Settings settings;
  SetDataSettings(&settings);
  InitAxisDataLocks();
  ClearAllAxisData();
  EnvSetting.Prt = 1;
  EnvSetting.Axis = 15;
  EnvSetting.MntAxis = -1;
  for (int axis = 0; axis < kQntAxis; ++axis) Connect(axis);

  std::printf("status monitor refresh (every live value changed), %d refreshes\n", refreshes);
  for (int count : {1, 16}) {
    std::vector<std::unique_ptr<TMonitAxisForm>> forms;
    for (int axis = 0; axis < count; ++axis) {
      forms.push_back(std::make_unique<TMonitAxisForm>(nullptr, axis));
      forms.back()->setAttribute(Qt::WA_DeleteOnClose, false);
      forms.back()->show();
    }
    QApplication::processEvents();
    const Figures refresh = Run(forms, refreshes, false);
    const Figures painted = Run(forms, refreshes / 5, true);
    const double goal = count == 1 ? 2.0 : 5.0;
    std::printf("  %2d window%s: refresh mean %.3f ms, worst %.3f ms (goal under %.0f ms); "
                "with its paints mean %.3f ms, worst %.3f ms\n",
                count, count == 1 ? " " : "s", refresh.mean, refresh.worst, goal, painted.mean, painted.worst);
  }
  SetDataSettings(nullptr);
  return 0;
}
