// Screenshots of the press monitor settings dialog for a person, against a
// simulated servo press (pressmonit.sh runs it under a virtual display):
// the register trigger with a mask in maker mode, and the time trigger as
// a user sees it.
//   pressmonit_screens <folder>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <memory>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "platform/Clock.h"
#include "press/monitor/PrssMonitRules.h"
#include "press/monitor/SetMonitPrssForm.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "sim/SimRecorder.h"
#include "tests/pressmonit/PrssMonitTestUtil.h"

using namespace tavi;

namespace {

// A press stroke of the simulated press with its PIO word: input 2 on
// while the press pushes, output 1 after it, input 0 blinking.
std::unique_ptr<SMonitPrssDat> ViewerRecording() {
  auto d = std::make_unique<SMonitPrssDat>();
  d->Ctl = 0xAA0D0100;
  d->Ch = 4;
  d->BfCy = 2;
  d->Lead = 1000;
  d->EPls = 1000;
  d->MCur = 1000;
  d->Rcrd = d->RcrdStored = 2000;
  const uint16_t items[4] = {2, 8, 36, 6};
  std::copy(std::begin(items), std::end(items), d->ChItem);
  for (uint32_t j = 0; j < d->RcrdStored; ++j) {
    d->Smpl[0][j] = sim::CSimRecorder::PressValue(2, 0, j, 0);
    d->Smpl[1][j] = sim::CSimRecorder::PressValue(8, 1, j, 0);
    const uint32_t in = ((j / 100) & 1u) | (j > 600 && j < 1400 ? 4u : 0u);
    const uint32_t out = j >= 1400 ? 2u : 0u;
    d->Smpl[2][j] = static_cast<int32_t>(in << 16 | out);
    d->Smpl[3][j] = sim::CSimRecorder::PressValue(6, 3, j, 0);
  }
  d->Start = 2;
  d->DatType = 1;
  d->DatId = 2;
  d->TrgType = 1;
  d->SetBTrg = 300;
  d->GetBTrg = 300;
  d->TrgTime = 27 * 365 * 86400u + 3600u * 10 + 61;
  return d;
}

bool Save(QWidget* w, const QString& path) {
  const uint32_t start = TimeGetMs();
  while (DiffTimeMs(TimeGetMs(), start) < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toLocal8Bit().constData());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString dir = QString::fromLocal8Bit(argv[1]);
  SetMsgBoxHook([](const MsgBoxRequest&) { return 1; });
  test::ResetLinkState();
  EnvSetting.Flg0 = kFlg0NoLowSpeedWarn;
  sim::SAxisConfig cfg = test::PressConfig();
  cfg.Recorder.PioIn = 4;
  cfg.Recorder.PioOut = 4;
  const uint16_t in[4] = {1, 2, 3, 4}, out[4] = {1, 2, 3, 4};
  std::copy(std::begin(in), std::end(in), cfg.Recorder.PortFncIn);
  std::copy(std::begin(out), std::end(out), cfg.Recorder.PortFncOut);
  test::InstallSimMap(0, sim::CSimAxis(cfg));
  bool ok = true;
  {
    EnvSetting.ModeMaker.Store(1);
    test::PrssEngine engine(0, QStringLiteral("0"));
    engine->SetChannelItem(7, 2);
    engine->SetChannelItem(36, 3);
    engine->SetDatType(4);
    engine->SetTrgType(11);
    engine->SetDatId(11);
    engine->SetMask(0x00FF0000);
    engine->SetRdxMask(1);
    engine->SetTrgDat(0x00020000);
    engine->SetRdxData(1);
    engine->SetSetBTrg(500);
    std::unique_ptr<TSetMonitPrssForm> f(TSetMonitPrssForm::Create(nullptr, engine.core.get(), 0));
    f->show();
    ok = Save(f.get(), dir + QStringLiteral("/press-monitor-settings-register.png")) && ok;
  }
  {
    EnvSetting.ModeMaker.Store(0);
    test::PrssEngine engine(0, QStringLiteral("0"));
    engine->SetChannelItem(6, 2);
    engine->SetDatType(5);
    engine->SetSetBTrg(1000);
    std::unique_ptr<TSetMonitPrssForm> f(TSetMonitPrssForm::Create(nullptr, engine.core.get(), 0));
    f->SetClockLimitMs(0);  // the PC's time: nothing answers the clock read here
    f->show();
    ok = Save(f.get(), dir + QStringLiteral("/press-monitor-settings-time.png")) && ok;
  }
  {
    // The viewer over time, over position, its PIO page, and the
    // information of a register trigger shown in hexadecimal.
    EnvSetting.ModeMaker.Store(0);
    auto d = ViewerRecording();
    TDspMonitSrvPrsForm f(nullptr, QStringLiteral("0"), d.get(), 0);
    f.resize(1100, 640);
    f.show();
    ok = Save(&f, dir + QStringLiteral("/press-viewer-time.png")) && ok;
    f.cmbSwitchX->setCurrentIndex(1);
    f.cmbSwitchXSelect();
    ok = Save(&f, dir + QStringLiteral("/press-viewer-position.png")) && ok;
    f.PageControl1->setCurrentWidget(f.tsDspPIO);
    for (int r : {0, 2, 4}) {
      f.chkPio[r]->setChecked(true);
      f.chkDspPioClick(r);
    }
    ok = Save(&f, dir + QStringLiteral("/press-viewer-pio.png")) && ok;
  }
  {
    EnvSetting.ModeMaker.Store(1);
    auto d = ViewerRecording();
    d->DatType = 3;
    d->DatId = 18;
    d->TrgType = 12;
    d->TrgDat = 0x0300;
    d->Mask = 0xFF00;
    d->RdxData = d->RdxMask = 1;
    TDspMonitSrvPrsForm f(nullptr, QStringLiteral("0"), d.get(), 0);
    f.resize(1100, 640);
    f.show();
    ok = Save(&f, dir + QStringLiteral("/press-viewer-info.png")) && ok;
  }
  return ok ? 0 : 1;
}
