// The manual tuning page's figure, offline over the sample data: one step
// of the velocity band's scroll bar with every redraw it causes (the change
// handler's gauges and arrows, the end of the scroll's lamps, gauge
// geometry, degree gauges and scroll bars, then the page painted); best of
// several runs.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cstdio>

#include "bench/tuning/BenchBest.h"
#include "bench/tuning/BenchRav.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "tuning/manual/ui/ManualPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

using namespace tavi;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ToolLib lib(kRavEriZeviDesc);
  if (!LoadRavForBench(lib)) return 1;
  SVozAzuTuningEnv env;
  env.axes = &tune::RegImageTuneAxis();
  env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
  env.fileExists = [](const QString& p) { return QFile::exists(p); };
  bool ok = true;
  SetMsgBoxHook([&ok](const MsgBoxRequest& r) {
    std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
    ok = false;
    return kIdOk;
  });
  double step = 0;
  try {
    TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, app.font(), env);
    InstallManualPage(&w);
    auto* page = w.findChild<TManualPage*>();
    auto* next = w.Ctrl<QPushButton>("spdbtnNext");
    w.Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QStringLiteral("300"));
    next->click();
    w.Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QStringLiteral("5.000"));
    next->click();
    w.Ctrl<QRadioButton>("rdbTuningMethodSimpleManual")->setChecked(true);
    next->click();
    ok &= w.NoPage == 3 && page;
    w.show();
    QApplication::processEvents();
    auto* bar = w.Ctrl<QScrollBar>("slbManualTuningSettingBandCntrlVel");
    ok &= bar->isEnabled();
    int dir = bar->value() < bar->maximum() ? 1 : -1;
    QWidget* pg = w.Ctrl("pnlManualTuning");
    step = BestMs(
        [&] {
          bar->setSliderDown(true);
          bar->setValue(bar->value() + dir);
          bar->setSliderDown(false);
          pg->repaint();
          dir = -dir;
        },
        15);
  } catch (...) {
    ok = false;
  }
  std::printf("manual tuning, one adjuster step with every redraw: %.2f ms (bound 16 ms)%s\n", step,
              ok ? "" : " FAILED");
  return ok && step < 16 ? 0 : 1;
}
