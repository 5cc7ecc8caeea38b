#pragma once
// What the polling benches share: the main window's polling timers run on
// a Qt event loop with the multi-axis move window open (so Timer1 ticks
// every 80 ms), register controllers of the simulator installed as the
// connection scan would, a 1 ms probe timer that measures how late the
// event loop runs, and the three timers wired as the main window wires
// them.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/PollTimers.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/DataHooks.h"
#include "data/RegImage.h"
#include "link/CommUnit.h"
#include "sim/SimBus.h"

namespace tavi::bench {

struct Settings final : IDataSettings {
  int Prt() const override { return EnvSetting.Prt; }
  int AxisMax() const override { return EnvSetting.Axis; }
  int ModeManu() const override { return EnvSetting.ModeManu; }
};

// The data store sees the settings record, as in the program, while this
// lives.
struct DataHooks {
  Settings settings;
  DataHooks() { SetDataSettings(&settings); }
  ~DataHooks() { SetDataSettings(nullptr); }
};

// A main window with the multi-axis move window open and nothing else;
// the error boxes it is asked to show are counted.
struct Host final : IPollHost {
  int boxes = 0;
  bool IsWinOpen(PollWin kind, int) override { return kind == PollWin::Move; }
  int ShowMsgBox(const QString&, unsigned) override { return 7; }
  bool AskPassword(int) override { return false; }
  void OpenWin(PollWin, int) override {}
  void ShowMonitFb(int) override {}
  void ShowSetRtc(int) override {}
  void SetEnblCtrls(PollWin, int) override {}
  void SoftRstCntlr(int) override {}
  void SlctModeManu() override {}
  void ChgActSend(int) override {}
  bool IsGaugeVisible() override { return false; }
  int GaugeMax() override { return 0; }
  void SetGaugeProgress(int) override {}
  void HideGauge() override {}
  void UpdateNodeAxis(int, int) override {}
  void DspMsgErr(int, int, int) override { ++boxes; }
};

// Fresh records, queues and settings for axes 0..axes-1 of a protocol.
inline void ResetForPolling(int prt, int axes) {
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  CommUnit().ClearQueues();
  CommUnit().SetAbort(0);
  EnvSetting.Prt = prt;
  EnvSetting.Axis = axes - 1;
  EnvSetting.ModeManu = 1;
}

// A register controller at station axis + 1 on the bus, its map in the
// image as the connection scan installs it, connected and ready to poll.
inline sim::CSimAxis& AddPolledAxis(sim::CSimBus& bus, int axis) {
  sim::SAxisConfig c;
  c.Station = axis + 1;
  sim::CSimAxis& a = bus.AddAxis(c);
  for (uint32_t r = 0; r < 65536; ++r) SetRegImgVal(axis, static_cast<int>(r), a.Reg(r));
  if (BuildMapDirectory(axis) != 0 || BuildMapItems(axis) != 0) {
    std::fprintf(stderr, "map of axis %d not accepted\n", axis);
    std::exit(1);
  }
  SetCntlrId(axis, a.ControllerId());
  SetAxisModel(axis, CntlrTypeToModel(static_cast<uint16_t>(a.ControllerId() >> 16)));
  SetAxisCnct(axis, 1);
  SetPollStatRcvd(axis, 1);
  SetStatInqRcvd(axis, 1);
  return a;
}

// A 1 ms timer on the event loop: how late each of its ticks comes. The
// lateness is counted in 10 us steps up to a second (the largest kept
// exactly), in a table made whole at the start, so that a long run's
// memory does not grow with it.
class LoopProbe {
 public:
  void Start() {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (last_ >= 0 && now > 300000000) Count(static_cast<double>(now - last_) / 1e6 - 1.0);
      last_ = now;
    });
    timer_.start();
  }
  void Stop() { timer_.stop(); }
  // The 99.9th percentile and the largest lateness in ms.
  void Figures(double* p999, double* max) const {
    *max = count_ == 0 ? 0 : max_;
    *p999 = 0;
    if (count_ == 0) return;
    const uint64_t rank = static_cast<uint64_t>(0.999 * static_cast<double>(count_ - 1)) + 1;
    uint64_t seen = 0;
    for (size_t i = 0; i < steps_.size(); ++i) {
      seen += steps_[i];
      if (seen >= rank) {
        *p999 = std::min(static_cast<double>(i) * kStepMs, max_);
        return;
      }
    }
    *p999 = max_;
  }

 private:
  static constexpr double kStepMs = 0.01;
  void Count(double lateMs) {
    const double ms = std::max(0.0, lateMs);
    const size_t i = static_cast<size_t>(ms / kStepMs);
    ++steps_[std::min(i, steps_.size() - 1)];
    max_ = std::max(max_, ms);
    ++count_;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = -1;
  std::vector<uint32_t> steps_ = std::vector<uint32_t>(100001, 0);  // the last: a second or more
  double max_ = 0;
  uint64_t count_ = 0;
};

inline void RunLoopFor(int seconds) {
  QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

// The three timers as the main window runs them: each stopped for its
// tick and started again with the interval the tick returns. onTick gets
// each tick's length in ms.
class PollTimerSet {
 public:
  template <class OnTick>
  PollTimerSet(CPollTimers& poll, OnTick onTick) {
    Wire(t1_, kTimer1StartMs, poll, &CPollTimers::Timer1Tick, onTick);
    Wire(t2_, kTimer2StartMs, poll, &CPollTimers::Timer2Tick, onTick);
    Wire(t3_, kTimer3StartMs, poll, &CPollTimers::Timer3Tick, onTick);
  }
  void Stop() {
    for (QTimer* t : {&t1_, &t2_, &t3_}) t->stop();
  }

 private:
  template <class OnTick>
  static void Wire(QTimer& t, int startMs, CPollTimers& poll, int (CPollTimers::*tick)(), OnTick onTick) {
    t.setInterval(startMs);
    QObject::connect(&t, &QTimer::timeout, [&t, &poll, tick, onTick] {
      QElapsedTimer in;
      in.start();
      t.stop();
      const int ms = (poll.*tick)();
      if (ms != kPollKeep) t.setInterval(ms);
      t.start();
      onTick(static_cast<double>(in.nsecsElapsed()) / 1e6);
    });
    t.start();
  }
  QTimer t1_, t2_, t3_;
};

}  // namespace tavi::bench
