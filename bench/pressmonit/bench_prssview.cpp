// bench_prssview: figures of the press monitor viewer, each the best of
// several runs, beside its goal.
//
//  1. Open and plot a 60,000-record ".psmks" file: the viewer built, the
//     file read, the four curves and the three over position stored and
//     the chart drawn (1000 x 600); goal under 200 ms.
//  2. Switch the horizontal axis (time to position and back), the chart
//     drawn each time; goal under 50 ms a switch.
//  3. Copy a live recording (30,000 records a channel, the most a press
//     records) into a new viewer, the chart drawn; goal under 20 ms.
//
//   bench_prssview
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "chart/ChartRender.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "sim/SimRecorder.h"

using namespace tavi;

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double BestMs(const std::function<void()>& f, int runs = 5) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const double t0 = Now();
    f();
    best = std::min(best, (Now() - t0) * 1e3);
  }
  return best;
}

std::unique_ptr<SMonitPrssDat> Recording(uint32_t n) {
  auto d = std::make_unique<SMonitPrssDat>();
  d->Ctl = 0xAA0D0100;
  d->Ch = 4;
  d->BfCy = 2;
  d->Lead = 1000;
  d->EPls = 1000;
  d->MCur = 1000;
  d->Start = 1;
  d->Rcrd = d->RcrdStored = n;
  const uint16_t items[4] = {2, 8, 7, 6};
  std::copy(std::begin(items), std::end(items), d->ChItem);
  for (uint32_t j = 0; j < n; ++j)
    for (int c = 0; c < 4; ++c) d->Smpl[c][j] = sim::CSimRecorder::PressValue(items[c], c, j, 0);
  return d;
}

void Draw(TDspMonitSrvPrsForm& f, QImage* image) {
  CMonitSrvPrs& e = *f.Engine();
  e.SetViewSize(image->size());
  RenderChartImage(e, e.Layout(), image);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  EnvSetting.Flg0 = kFlg0NoLowSpeedWarn;
  SetMsgBoxHook([](const MsgBoxRequest&) { return kIdOk; });
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.psmks"));
  {
    auto d = Recording(kPrssRcrdMax);
    CPrssMonitChartModel chart;
    CPrssMonitCore core(nullptr, -1, QStringLiteral("0"), 0xAA0D, chart);
    chart.Bind(&core);
    core.CopyFrom(d.get());
    if (core.SaveBinary(path) != 0) {
      std::printf("could not write %s\n", path.toLocal8Bit().constData());
      return 2;
    }
    chart.Bind(nullptr);
  }
  QImage image(1000, 600, QImage::Format_RGB32);

  const double open = BestMs([&] {
    TDspMonitSrvPrsForm f(nullptr, path, nullptr, -1);
    f.ReadFileMonit(path);
    Draw(f, &image);
  });

  TDspMonitSrvPrsForm view(nullptr, path, nullptr, -1);
  view.ReadFileMonit(path);
  Draw(view, &image);
  const double swap = BestMs([&] {
    view.cmbSwitchX->setCurrentIndex(view.cmbSwitchX->currentIndex() == 0 ? 1 : 0);
    view.cmbSwitchXSelect();
    Draw(view, &image);
  }, 6);

  auto live = Recording(kPrssRcrdOnline);
  const double copy = BestMs([&] {
    TDspMonitSrvPrsForm f(nullptr, QStringLiteral("0"), live.get(), -1);
    Draw(f, &image);
  });

  // The parts of the copy: the record and its curves alone, and the
  // window's widgets around them.
  TDspMonitSrvPrsForm holder(nullptr, QStringLiteral("0"), live.get(), -1);
  const double data = BestMs([&] {
    holder.Core()->CopyFrom(live.get());
    Draw(holder, &image);
  });
  std::printf("press monitor viewer (chart 1000 x 600):\n");
  std::printf("  open and plot a 60,000-record file        %7.2f ms   goal 200 ms  %s\n", open,
              open < 200 ? "ok" : "OVER");
  std::printf("  switch the axis (time / position)         %7.2f ms   goal 50 ms   %s\n", swap,
              swap < 50 ? "ok" : "OVER");
  std::printf("  copy a live recording (30,000 records)    %7.2f ms   goal 20 ms   %s\n", copy,
              copy < 20 ? "ok" : "OVER");
  std::printf("    of which the record and its curves     %7.2f ms\n", data);
  return open < 200 && swap < 50 && copy < 20 ? 0 : 1;
}
