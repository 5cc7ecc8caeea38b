// Figures of the register information window, measured in one run:
//   - building the row list of a full map (a servo press with 768
//     positions and the press-program region: every address 0..0xFFFF), as
//     done at opening and on each option change; goal: well under the
//     100 ms tick;
//   - the live reading: the reads one tick queues for the 16 visible rows
//     at every page of the list (one per contiguous stretch inside a
//     region, pairs outside), and the refresh of the grid and the bit grids
//     after a tick; goal: a few ms, far inside the 100 ms tick.
//
//   bench_inforeg
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "alarm/InfoReg.h"
#include "alarm/InfoRegForm.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "sim/SimStation.h"

using namespace tavi;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The controller's map in the store as the connection scan leaves it.
bool Install(int axis, const sim::CSimAxis& ctl) {
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(axis, static_cast<int>(a), ctl.Reg(a));
  if (BuildMapDirectory(axis) != 0 || BuildMapItems(axis) != 0) return false;
  SetCntlrId(axis, ctl.ControllerId());
  SetAxisModel(axis, CntlrTypeToModel(static_cast<uint16_t>(ctl.ControllerId() >> 16)));
  SetAxisCnct(axis, 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitAxisDataLocks();
  sim::SAxisConfig c;
  c.ServoPress = true;
  c.TypeCode = 0xAA0D;
  c.Positions = 768;
  sim::CSimAxis ctl(c);
  if (!Install(0, ctl)) {
    std::printf("the simulated map did not install\n");
    return 1;
  }
  EnvSetting.Axis = 0;

  std::vector<double> build;
  size_t rows = 0;
  for (int i = 0; i < 20; ++i) {
    QElapsedTimer t;
    t.start();
    const SInfoRegMap map = InfoRegMapOf(0);
    rows = BuildRegisterList(map, i % 2 == 1).size();
    build.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::printf("row list of a full map: %zu rows, median %.2f ms, max %.2f ms (goal: well under the 100 ms tick)\n",
              rows, Median(build), *std::max_element(build.begin(), build.end()));

  const SInfoRegMap map = InfoRegMapOf(0);
  const std::vector<SInfoRegRow> list = BuildRegisterList(map, false);
  size_t pages = 0, total = 0, most = 0, regs = 0;
  for (int p = 0; p + 16 <= int(list.size()); p += 16, ++pages) {
    uint16_t end = 0;
    const auto spans = InfoReadSpans(map, list, p, 16, &end);
    total += spans.size();
    most = std::max(most, spans.size());
    for (const auto& s : spans) regs += s.second;
  }
  std::printf("reads per tick over %zu pages: mean %.2f, max %zu, %.1f registers a tick "
              "(inside a region one read per contiguous stretch)\n",
              pages, double(total) / double(pages), most, double(regs) / double(pages));

  TInfoRegForm form(nullptr);
  form.resize(900, 780);
  form.show();
  form.AddressField()->setText(QStringLiteral("0B00"));
  form.JumpRegAddr();
  std::vector<double> refresh;
  for (int i = 0; i < 500; ++i) {
    for (int r = 0; r < 40; ++r) SetRegImgVal(0, 0x0B00 + r, static_cast<uint16_t>(i * 7 + r));
    QElapsedTimer t;
    t.start();
    form.RefreshNow();
    form.repaint();
    refresh.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::printf("refresh after a tick (values changed, grids drawn): median %.3f ms, max %.3f ms "
              "(goal: a few ms, inside the 100 ms tick)\n",
              Median(refresh), *std::max_element(refresh.begin(), refresh.end()));
  form.done(0);
  return 0;
}
