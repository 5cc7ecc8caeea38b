// Draws the press run window for the screenshots of docs/screenshots: the
// simulated servo press's register image with the status items set as the
// controller reports them, idle, running a program in its press stage, and
// with an alarm, the monitor showing a recorded press stroke. The window
// opens as the program opens it: in a work area as large as the one the
// maximised main window leaves on a 1280 x 800 screen (the window census
// measures it), at the program's default font. Writes pressrun-<state>.png
// into the folder given.
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "common/EnvSetting.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/RegImage.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/run/SrvPrssCtrlForm.h"
#include "sim/SimRecorder.h"
#include "sim/SimStation.h"
#include "tests/link/LinkTestUtil.h"

using namespace tavi;

namespace {

void Set(MapItemRef it, int32_t v) { SetMapItemLong(0, it.Area, it.Item, 0, v); }

void Shot(TSrvPrssCtrlForm& w, const QString& out, const char* name) {
  w.DspStat(true);
  QApplication::processEvents();
  const QString file = QStringLiteral("%1/pressrun-%2.png").arg(out, QLatin1String(name));
  if (!w.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The main window's font at the program's default size, which its
  // windows take.
  QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
  font.setPointSize(12);
  QApplication::setFont(font);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

  test::ResetLinkState();
  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAA0D;
  cfg.ServoPress = true;
  cfg.Channels = 4;
  cfg.Recorder.Cycle = 2;
  cfg.Recorder.Ring = 512;
  cfg.Recorder.Press = true;
  sim::CSimAxis ctl(cfg);
  ctl.Place(12345, true, true);
  test::InstallSimMap(0, ctl);

  // No line here: the channel setup ends at its deadline, quietly.
  EnvSetting.Flg0 |= kFlg0NoLowSpeedWarn;
  SetMsgBoxHook([](const MsgBoxRequest&) { return kIdOk; });
  // The work area of the main window maximised on a 1280 x 800 screen with
  // its axis tree and communication log.
  QMdiArea area;
  area.resize(1095, 601);
  area.show();
  auto* form = new TSrvPrssCtrlForm(nullptr, 0);
  TSrvPrssCtrlForm& w = *form;
  w.StatTimer()->stop();
  OpenMdiChild(&area, form);
  w.Recorder()->SetDeadlines(0, 0);
  w.TimerMonitTimer();
  Shot(w, out, "idle");

  // A recorded press stroke: position, load, current and speed.
  CPrssMonitCore& core = w.Monit()->Core();
  auto rec = std::make_unique<SMonitPrssDat>(*core.GetDat());
  static constexpr uint16_t kItems[4] = {2, 8, 7, 5};
  rec->BfCy = 1;
  rec->RcrdStored = rec->Rcrd = sim::CSimRecorder::kPressStroke;
  rec->DoneOk = 1;
  rec->DoneErr = 0;
  for (int c = 0; c < 4; ++c) {
    rec->ChItem[c] = kItems[c];
    for (uint32_t j = 0; j < rec->RcrdStored; ++j) rec->Smpl[c][j] = sim::CSimRecorder::PressValue(kItems[c], c, j, 0);
  }
  core.CopyFrom(rec.get());
  for (int c = 0; c < 4; ++c) {
    w.Monit()->SetSeriesTitle(c, PrssSeriesTitle(c, core.GetChannelTextNo(c)));
    w.Monit()->SetSeriesActive(c, true);
  }
  w.Monit()->ShowLegend(true);
  Shot(w, out, "recording");

  // Program 2, a force-controlled press by load, in its press stage.
  Set(mi::PPST, (1 << 1) | (1 << 10));
  Set(prun::PPMN, 0x3D07);
  Set(prun::POSS, 2);
  Set(prun::FBFC, 8650);
  Set(mi::VNOW, 500);
  Set(mi::PNOW, 48250);
  Shot(w, out, "running");

  Set(mi::PPST, 0);
  Set(prun::PPJD, (1 << 1) | (1 << 2) | (1 << 5));
  Set(mi::ALMC, 0x94);
  Set(mi::ALMP, (0x12 << 16) | 2);
  Shot(w, out, "alarm");
  return 0;
}
