// The main window's three polling timers: the QTimers stop during their
// own tick and start again with the interval the tick returns; the ticks'
// work lives in CPollTimers, which reaches the window through this host.
#include <QProgressBar>
#include <QTimer>

#include "alarm/DspMsgErr.h"
#include "alarm/InfoRegForm.h"
#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "app/PntWindows.h"
#include "app/PollTimers.h"
#include "app/maintact/MaintActs.h"
#include "app/SoftRst.h"
#include "app/WindowOpeners.h"
#include "common/MsgBox.h"
#include "common/PasswordDlg.h"
#include "axis/SetNoAxisForm.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "monitor/DirectForm.h"
#include "monitor/MonitDatGwForm.h"
#include "parameter/ui/SoftRstForm.h"

namespace tavi {

// Answers the ticks' questions from the window, the axis window registry and the single-window
// pointers, and passes their orders on to the matching functions.
struct TMainForm::PollHostImpl final : IPollHost {
  explicit PollHostImpl(TMainForm* form) : w(form) {}

  bool IsWinOpen(PollWin kind, int axis) override {
    AxisWinKind k{};
    // Kinds that exist once per axis are looked up in the registry. For the kinds below, the axis
    // plays no part, as there is a single window of each.
    if (PollWinAxisKind(kind, &k)) return AxisWins().IsOpen(k, axis);
    switch (kind) {
      case PollWin::Direct: return w->directOpen_ || !DirectForm.isNull();
      case PollWin::MonitDatGw: return !MonitDatGwForm.isNull();
      case PollWin::SetNoAxis: return !SetNoAxisForm.isNull();
      case PollWin::SoftRst: return !SoftRstForm.isNull();
      case PollWin::InfoReg: return !InfoRegForm.isNull();
      default: return false;  // the move and register windows do not exist yet
    }
  }
  int ShowMsgBox(const QString& text, unsigned flags) override { return tavi::ShowMsgBox(text, flags); }
  bool AskPassword(int code) override { return AskCode(w, code); }
  void OpenWin(PollWin kind, int axis) override {
    WinOpenArgs a;
    a.owner = w;
    a.axis = axis;
    a.online = 1;
    a.modePara = w->ModePara;
    switch (kind) {
      case PollWin::EditParaModbus: a.kind = WinKind::EditParaModbus; break;
      case PollWin::EditPntDova:
        a.kind = WinKind::EditPntDova;
        // The model goes into the bits from 16 up and the lowest bit is set: model 5 gives 5 *
        // 65536 + 1 = 327681.
        a.model = (GetAxisModel(axis) << 16) | 1;
        break;
      case PollWin::MonitAxis: a.kind = WinKind::MonitAxis; break;
      // Other kinds open nothing and give no message.
      default: return;
    }
    Openers().Open(a);
  }
  void ShowMonitFb(int axis) override {
    // The opener is tested first, so an unset hook ends in a message to the user and not in a
    // call.
    if (Hooks().axisOpeners.showMonitFb)
      Hooks().axisOpeners.showMonitFb(axis);
    else
      ShowWinNotAvailable();
  }
  void ShowSetRtc(int axis) override {
    if (Hooks().showSetRtc)
      Hooks().showSetRtc(axis);
    else
      ShowWinNotAvailable();
  }
  void SetEnblCtrls(PollWin kind, int axis) override {
    // Only the two position editors have controls to switch; other kinds are ignored.
    if (kind == PollWin::EditPnt) SetEnblCtrlsPnt(*w, axis);
    if (kind == PollWin::EditPntDova) SetEnblCtrlsPntDova(*w, axis);
  }
  void SoftRstCntlr(int axis) override { tavi::SoftRstCntlr(axis); }
  void SlctModeManu() override { w->SlctModeManu(); }
  void ChgActSend(int axis) override { tavi::ChgActSend(axis); }
  bool IsGaugeVisible() override { return w->IsGaugeVisible(); }
  int GaugeMax() override { return w->CGauge->maximum(); }
  void SetGaugeProgress(int position) override { w->SetGaugeProgress(position); }
  void HideGauge() override { w->HideGauge(); }
  void UpdateNodeAxis(int axis, int force) override { w->UpdateNodeAxis(axis, force); }
  void DspMsgErr(int code, int axis, int sub) override { tavi::DspMsgErr(code, axis, sub); }

  // Not owned; the window creates this host in InstallPoll and deletes it in RemovePoll.
  TMainForm* w;
};

void TMainForm::InstallPoll() {
  // The host comes first because CPollTimers is built on a reference to it.
  pollHost_ = new PollHostImpl(this);
  Poll = std::make_unique<CPollTimers>(*pollHost_, this);
  // Setting an interval does not start a stopped timer; it only fixes the first wait.
  Timer1->setInterval(kTimer1StartMs);
  Timer2->setInterval(kTimer2StartMs);
  Timer3->setInterval(kTimer3StartMs);
}

void TMainForm::RemovePoll() {
  // The order matters: the timers stop first, then Poll goes, and last the host that Poll was
  // given by reference.
  EnableTimers(false);
  Poll.reset();
  delete pollHost_;
  pollHost_ = nullptr;
}

// Each tick runs with its own timer stopped: modal boxes opened from a tick
// nest event loops, and the timer must not fire into them.
static void RunTick(QTimer* t, const std::function<int()>& tick) {
  t->stop();
  // The wait counts from the end of the tick: with an interval of 100 ms and 40 ms of work, ticks
  // begin about 140 ms apart.
  const int ms = tick();
  // kPollKeep is a marker, not a time; it leaves the interval as it was.
  if (ms != kPollKeep) t->setInterval(ms);
  // Runs after every tick that returns, also when the tick itself stopped the timer.
  t->start();
}

void TMainForm::Timer1Timer() {
  // Poll is null before InstallPoll and after RemovePoll, and a timeout then does nothing. The
  // same holds for the other two timers.
  if (Poll) RunTick(Timer1, [this] { return Poll->Timer1Tick(); });
}

void TMainForm::Timer2Timer() {
  if (Poll) RunTick(Timer2, [this] { return Poll->Timer2Tick(); });
}

void TMainForm::Timer3Timer() {
  if (Poll) RunTick(Timer3, [this] { return Poll->Timer3Tick(); });
}

}  // namespace tavi
