// Screenshots of the press monitor settings dialog for a person, against a
// simulated servo press (pressmonit.sh runs it under a virtual display):
// the register trigger with a mask in maker mode, and the time trigger as
// a user sees it.
//   pressmonit_screens <folder>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "platform/Clock.h"
#include "press/monitor/PrssMonitRules.h"
#include "press/monitor/SetMonitPrssForm.h"
#include "tests/pressmonit/PrssMonitTestUtil.h"

using namespace tavi;

namespace {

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
  return ok ? 0 : 1;
}
