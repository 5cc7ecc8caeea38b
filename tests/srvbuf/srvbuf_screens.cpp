// Screenshots of the servo monitor and the controller clock dialog for a
// person, from the real windows against a simulated controller
// (srvbuf.sh runs it under a virtual display):
//   srvbuf_screens <folder>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <functional>
#include <memory>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "record/ui/MonitSrvBuf.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "parameter/ui/SetRtcForm.h"
#include "platform/FakeLine.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"

using namespace tavi;

namespace {

// Runs the event loop until cond() holds or ms pass.
bool Pump(const std::function<bool()>& cond, uint32_t ms) {
  const uint32_t start = TimeGetMs();
  // The condition is tested before the time, so one that already holds succeeds even with ms at 0.
  // Each pass handles events for at most about 5 ms, so a steady stream of them cannot hold up the
  // next test.
  while (!cond()) {
    if (DiffTimeMs(TimeGetMs(), start) > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void Settle(int ms) { Pump([] { return false; }, static_cast<uint32_t>(ms)); }

bool Save(QWidget* w, const QString& path) {
  // Gives pending replies and repaints time to arrive, as grab() draws the widget in its present
  // state.
  Settle(300);
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toLocal8Bit().constData());
  return ok;
}

// Picks the list entry of an item code.
void PickItem(QComboBox* c, int code) {
  // Counts only entries on offer, so pos matches the combo box index as long as the form skips
  // maker-only items by the same rule. An unknown code leaves the selection alone.
  int pos = 0;
  for (const SMonitChItem& e : GetItemList(15, 0xAE30)) {
    if (e.MakerOnly && EnvSetting.ModeMaker == 0) continue;
    if (e.Code == code) c->setCurrentIndex(pos);
    ++pos;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString dir = QString::fromLocal8Bit(argv[1]);
  // Answers each message box with 1, since nobody is there to press a button.
  SetMsgBoxHook([](const MsgBoxRequest&) { return 1; });
  test::ResetLinkState();
  // These settings must stand before the form is built; ModeMaker also decides which entries
  // PickItem counts.
  EnvSetting.Prt = 1;
  EnvSetting.Flg0 = kFlg0NoLowSpeedWarn;
  EnvSetting.ModeMaker = 1;
  EnvSetting.MthodAcqDatMonit = 0;

  sim::SAxisConfig cfg;
  cfg.Station = 1;
  cfg.TypeCode = 0xAE30;
  cfg.Channels = 4;
  cfg.Recorder.Cycle = 1;
  cfg.Recorder.Records = 3000;
  // Nothing here advances the recorder by hand as the engine tests do, so it has to run by the
  // clock.
  cfg.Recorder.RealTime = true;
  cfg.Recorder.Mspd = 3000;
  const int32_t waves[3] = {40000, 5000, 800};  // position, velocity, current
  std::copy(waves, waves + 3, cfg.Recorder.Waves);
  cfg.Recorder.Sup2 = 0x80001004u;
  cfg.Recorder.PioIn = 4;
  cfg.Recorder.PioOut = 4;
  const uint16_t in[4] = {5, 6, 7, 8};
  const uint16_t out[4] = {3, 4, 5, 6};
  std::copy(in, in + 4, cfg.Recorder.PortFncIn);
  std::copy(out, out + 4, cfg.Recorder.PortFncOut);
  cfg.Recorder.Clock = 789000000;
  sim::CSimBus bus;
  sim::CSimAxis& ctl = bus.AddAxis(cfg);
  test::InstallSimMap(0, ctl);
  FakeLinePair pair;
  // End 1 goes to the simulator and end 0 to the program's port.
  auto dev = pair.TakeEnd(1);
  dev->Open("sim", 115200, nullptr);
  sim::CSimServer server(bus, std::move(dev));
  server.Start();
  CommUnit().SetLine(pair.TakeEnd(0));
  if (CommUnit().Open("fake", 4) != 0) return 1;
  test::RecordingUi ui;
  auto thread = test::StartThread(300, &ui);
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Dipm, 0x5, 0);
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Dopm, 0x2, 0);

  // Collects failures: one picture that cannot be written makes the exit code 1, but the others
  // are still taken.
  int rc = 0;
  {
    // The inner block destroys the form while the communication thread and the simulator still
    // run.
    TMonitSrvBufForm f(nullptr, QStringLiteral("0"), 0);
    f.resize(1100, 640);
    f.show();
    PickItem(f.cmbCh[0], 2);
    PickItem(f.cmbCh[1], 4);
    PickItem(f.cmbCh[2], 6);
    PickItem(f.cmbCh[3], 36);
    f.sbSetChType->click();
    // The result is ignored here and below, so a time-out shows in the picture and not in the exit
    // code.
    Pump([&] { return !f.IsBusy(); }, 5000);
    f.tbtnStartClick();
    // A fixed wait, to catch the recording under way; the Pump after the picture waits for its
    // end.
    Settle(1500);
    rc |= Save(&f, dir + QStringLiteral("/srvbuf-recording.png")) ? 0 : 1;
    Pump([&] { return !f.IsBusy(); }, 10000);
    f.PageControl1->setCurrentWidget(f.tsDspPeek);
    rc |= Save(&f, dir + QStringLiteral("/srvbuf-peaks.png")) ? 0 : 1;
    f.PageControl1->setCurrentWidget(f.tsDspPIO);
    f.chkChAll->click();
    rc |= Save(&f, dir + QStringLiteral("/srvbuf-pio.png")) ? 0 : 1;
    // A second click puts the check box back as it was.
    f.chkChAll->click();
    // A word trigger waiting for its data.
    f.PageControl1->setCurrentWidget(f.tsSetTrigger);
    f.cmbDataType->setCurrentIndex(2);
    // Called directly because QComboBox does not emit its activated signal when code changes the
    // index.
    f.cmbDataTypeSelect();
    f.edtData->setText(QStringLiteral("1000"));
    f.tbtnStartTrgrClick();
    Pump([&] { return !f.pnlWaitTrgr->isHidden(); }, 5000);
    Settle(1000);
    rc |= Save(&f, dir + QStringLiteral("/srvbuf-trigger-waiting.png")) ? 0 : 1;
    // Nothing fires the trigger, so the wait has to be ended by hand.
    f.tbtnStopClick();
    Pump([&] { return !f.IsBusy(); }, 5000);
  }
  {
    TSetRtcForm rtc(nullptr, 0, 0);
    rtc.show();
    Settle(800);
    rc |= Save(&rtc, dir + QStringLiteral("/clock-dialog.png")) ? 0 : 1;
  }
  // The thread goes first, as it uses the line; then the simulator stops and the port closes.
  thread.reset();
  server.Stop();
  CommUnit().Close();
  return rc;
}
