#pragma once
// The position editor of a connected axis against the simulator, through
// the real window: the simulated controller at station 1 (axis 0) on the
// in-process line, the communication thread, a clock the test advances
// (shared by the simulator's motion and the editor's steps), a poll of
// the axis's status as the main window makes it, and the editor's two
// timers ticked by the test in that clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "alarm/ChkErrAxis.h"
#include "common/RadioGroup.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/DataHooks.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "link/ModbusReq.h"
#include "position/PntAxis.h"
#include "position/ui/EditPntForm.h"
#include "sim/SimKinematics.h"
#include "tests/position/PntTestUtil.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {

// The settings record as the main window hands it to the data store.
struct SRigSettings final : IDataSettings {
  int Prt() const override { return EnvSetting.Prt; }
  int AxisMax() const override { return EnvSetting.Axis; }
  int ModeManu() const override { return EnvSetting.ModeManu; }
  uint32_t Flg0() const override { return EnvSetting.Flg0; }
};

// The link has sent and settled what was queued: no request waits in the
// queues and the communication thread holds none it took from them (the
// last one taken leaves the queues before it goes on the line, and the
// controller may read it well after), seen twice in a row; at most ms.
// False when ms passed first.
inline bool WaitLinkQuiet(uint32_t ms = 2000) {
  const uint32_t start = TimeGetMs();
  for (int quiet = 0; quiet < 2;) {
    if (DiffTimeMs(TimeGetMs(), start) >= ms) return false;
    // In this order: a request taken after the first look is in hand at the second.
    quiet = CommUnit().HasRequest() || CommUnit().RequestInHand() ? 0 : quiet + 1;
    SleepMs(2);
  }
  return true;
}

// Steps a test's clock (`step` advances it) until cond holds, at most ms
// of it.
inline bool StepClockUntil(const std::atomic<uint32_t>& now, const std::function<void()>& step,
                           const std::function<bool()>& cond, uint32_t ms) {
  const uint32_t end = now + ms;
  while (!cond()) {
    if (static_cast<int32_t>(now.load() - end) >= 0) return false;
    step();
  }
  return true;
}

// After an editor of axis 0 was closed during a jog (the link's log lines
// from `from` on are the close's): waits, with the editor's timers and the
// poll standing still, until the controller has taken a stop (`stopped`),
// at most two reply time-outs of the link (the try on the line at the
// close, then the stop's own): the close itself sends the stop, not a later
// tick of the window. A failure tells which side was late: the frames the
// program wrote since the close, with their times, and whether a stop was
// among them.
inline ::testing::AssertionResult CloseSentTheStop(RecordingUi& ui, size_t from, const std::function<bool()>& stopped) {
  const uint32_t closedMs = TimeGetMs();
  constexpr uint32_t kBoundMs = 2 * kProgramReplyMs;
  if (PumpUntil(stopped, kBoundMs)) return ::testing::AssertionSuccess();
  std::string lines;
  bool wrote = false;
  {
    std::lock_guard<std::mutex> g(ui.m);
    for (size_t i = from; i < ui.log.size(); ++i) {
      const QString& l = ui.log[i];
      lines += "\n  +" + std::to_string(int64_t(ui.logMs[i]) - int64_t(closedMs)) + " ms " + l.toStdString();
      if (!l.startsWith(QStringLiteral("[Tx:"))) continue;
      std::vector<uint8_t> bytes;
      for (const QString& b : l.mid(l.indexOf(u']') + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes.push_back(static_cast<uint8_t>(b.toUInt(nullptr, 16)));
      wrote = wrote || IsModbusStopFrame(bytes.data(), bytes.size());
    }
  }
  return ::testing::AssertionFailure()
         << (wrote ? "the program wrote the stop, but the controller had not taken it "
                   : "the close sent no stop: the program wrote none to the controller ")
         << kBoundMs << " ms after the close, the editor's timers standing still; the link since the close:"
         << (lines.empty() ? std::string(" nothing") : lines);
}

// The test clock's time within which what the controller does shows in an
// editor: the poll's round trip takes a step or two of it, but a loaded
// machine holds the link's and the simulator's threads back while the
// clock runs on.
constexpr uint32_t kSeenMs = 5000;

// What a label shows, for a failure's message.
inline std::string Shown(const QLabel* l) { return "it shows \"" + l->text().toStdString() + "\""; }

// What the rig adds to either protocol's fixture.
template <class Base>
class PntSimRig : public Base {
 public:
  void SetUp() override {
    Base::SetUp();
    ResetPntSettings();
    EnvSetting.Prt = Prt();
    EnvSetting.ModeManu = 0;
    AxisBusyMask = 0;
    ClearAllAxisMotion();
    SetDataSettings(&settings);
    sim::SetSimClock([this] { return now.load(); });
  }
  void TearDown() override {
    delete form;
    form = nullptr;
    sim::SetSimClock(nullptr);
    SetDataSettings(nullptr);
    AxisBusyMask = 0;
    ClearAllAxisMotion();
    Base::TearDown();
  }
  virtual int Prt() const = 0;

  // The editor of axis 0, shown, its timers in the test's hands; the
  // initial read is run to its end unless told not to.
  TEditPntForm* Open(bool read = true) {
    const int model = GetAxisModel(0);
    int colSet = 0;
    SRegMapArea def{};
    if (Prt() == 1 && GetAreaDef(0, kAreaPnt, &def) == 0 && def.Format > 0xFF) colSet = 1;
    form = new TEditPntForm(nullptr, int32_t(uint32_t(model) << 16 | uint32_t(colSet)), MakeStorePntAxis(0), nullptr);
    form->SetAsk(&ask);
    env.nowMs = [this] { return now.load(); };
    form->SetEnv(env);
    form->SetTimersDriven(true);
    form->show();
    QApplication::processEvents();
    form->StartOnline();
    if (read) {
      EXPECT_TRUE(RunUntil([this] { return XferIdle(); }, 20000)) << "initial read";
    }
    return form;
  }

  bool XferIdle() const { return form->Steps().AxisXfer < 0 && form->Steps().StepXfer() == 0; }

  void WaitLink() { WaitLinkQuiet(); }

  // The main window's status poll of axis 0 and its alarm check.
  void Poll() {
    if (Prt() == 1) {
      if (IsPollStatRcvd(0)) {
        SetPollStatRcvd(0, 0);
        for (int region : {kAreaCtlWord, kAreaStat}) {
          uint16_t start = 0;
          int32_t len = 0;
          GetAreaSpan(0, region, &start, &len);
          if (start) ModbusReadRegisters(0, start, len, 0);
        }
      }
      ChkErrAxisModbus(0);
    } else {
      if (IsStatInqRcvd(0)) {
        SetStatInqRcvd(0, 0);
        AsciiReqMem(0, 0x7408);
        AsciiReqStat(0);
      }
      if (IsPollStatRcvd(0)) {
        SetPollStatRcvd(0, 0);
        AsciiReqCurPos(0);
        AsciiReqCurSpd(0);
      }
      ChkErrAxisAscii(0);
    }
  }

  // One 10 ms step of the clock: the editor's due ticks, the poll every
  // 80 ms, and the link's answers.
  void Step() {
    now += 10;
    if (form && form->Timer2Armed()) form->Timer2Timer();
    if (form && now % 100 == 0 && form->Timer1Armed()) form->Timer1Timer();
    if (now % 80 == 0) Poll();
    WaitLink();
    QApplication::processEvents();
  }
  // Steps the clock until cond holds, at most ms of it.
  bool RunUntil(const std::function<bool()>& cond, uint32_t ms) {
    return StepClockUntil(now, [this] { Step(); }, cond, ms);
  }
  void RunFor(uint32_t ms) {
    const uint32_t end = now + ms;
    while (static_cast<int32_t>(now.load() - end) < 0) Step();
  }

  std::atomic<uint32_t> now{100000};
  SRigSettings settings;
  CRecordAsk ask;
  SPntEditEnv env;
  TEditPntForm* form = nullptr;
};

// A register controller at axis 0.
class PntModbusRig : public PntSimRig<SimLinkFixture> {
 protected:
  int Prt() const override { return 1; }
  void SetUp() override {
    PntSimRig<SimLinkFixture>::SetUp();
    SetPollStatRcvd(0, 1);
  }
  sim::CSimAxis& Controller(const sim::SAxisConfig& cfg) {
    sim::CSimAxis& a = bus.AddAxis(cfg);
    InstallSimMap(0, a);
    StartLink();
    return a;
  }
};

// An old-protocol controller at axis 0.
class PntAsciiRig : public PntSimRig<AsciiSimLinkFixture> {
 public:
  int Prt() const override { return 0; }
  void SetUp() override {
    PntSimRig<AsciiSimLinkFixture>::SetUp();
    SetStatInqRcvd(0, 1);
    SetPollStatRcvd(0, 1);
  }
  // A controller of the model row, its identification read as the
  // connection does.
  sim::CSimAsciiAxis& Controller(int model) {
    sim::CSimAsciiAxis& a = AddAxis(0, model);
    StartLink();
    SetCntlrIdRcvd(0, 0);
    AsciiReqCntlrInfo(0);
    EXPECT_TRUE(PumpUntil([] { return IsCntlrIdRcvd(0) != 0; }, 5000));
    return a;
  }
};

}  // namespace tavi::test
