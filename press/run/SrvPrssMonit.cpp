/*
 * Drives the press recording of one axis as a state machine that is idle, setting up channels,
 * recording or stopping. Setup and the two starts are accepted only when idle, and each polled
 * Tick then compares the core's done flags and the axis's STAT register with the current state.
 * Tick returns event bits for the caller to display. Stopping ends on a fresh STAT reply without
 * the sampling bit, a lost connection or a deadline. The free functions at the end save a
 * recording and build its file filter and series titles.
 */
#include "press/run/SrvPrssMonit.h"

#include <QDir>
#include <QFileInfo>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "record/MonitShared.h"
#include "press/monitor/PrssMonitCore.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kStatSampling = 21, kStatTrgWait = 25;
constexpr int kTrgInfoTicks = 20;  // ticks the trigger's time and record are awaited

// Queues an FC03 read of a map item with its received flag cleared; false
// when the item has no address or length.
bool ReadItem(int axis, MapItemRef item, void (*clear)(int, uint8_t)) {
  uint16_t addr = 0, len = 0;
  if (GetMapItemSpan(axis, item.Area, item.Item, 0, &addr, &len) != 0 || addr == 0 || len == 0) return false;
  // Cleared before the request is queued, so a flag left by an earlier read cannot pass for this
  // reply.
  clear(axis, 0);
  return ModbusReadRegisters(axis, addr, len, kQueBulk) == 0;
}

}  // namespace

CPrssRunMonit::CPrssRunMonit(int axis, CPrssMonitCore& core) : axis_(axis), core_(core) {}

bool CPrssRunMonit::StatBit(int bit) const { return (uint32_t(MapItemLong(axis_, mi::STAT)) >> bit) & 1u; }

// A read of STAT queued behind the stop command: its reply tells whether
// the controller still samples.
void CPrssRunMonit::QueueStatRead() {
  uint16_t addr = 0, len = 0;
  if (GetMapItemSpan(axis_, mi::STAT.Area, mi::STAT.Item, 0, &addr, &len) != 0 || !addr || !len) return;
  SetRegReadRcvd(axis_, 0);
  // The watch goes on the item's last register: a two-register item at 100 is watched at 101.
  SetWatchRegAddr(axis_, uint16_t(addr + len - 1));
  ModbusReadRegisters(axis_, addr, len, kQueBulk);
}

bool CPrssRunMonit::Setup(uint32_t nowMs) {
  if (run_ != Run::None || core_.StartChannelSetup() != 0) return false;
  run_ = Run::Setup;
  since_ = nowMs;
  return true;
}

int CPrssRunMonit::StartNow(bool link, uint32_t nowMs) {
  if (run_ != Run::None) return -1;
  // Set only after the busy check, so a refused start leaves the link setting of the current run
  // alone.
  core_.SetLink(link ? 1 : 0);
  return Start(false, nowMs);
}

int CPrssRunMonit::StartOnTrigger(uint32_t nowMs) { return run_ != Run::None ? -1 : Start(true, nowMs); }

int CPrssRunMonit::Start(bool trigger, uint32_t nowMs) {
  // Refused before the core is touched; the positive code sets this case apart from the -1 of a
  // busy run or a refusing core.
  if (EnvSetting.SmplActive) return 2098;
  if ((trigger ? core_.StartOnTrigger() : core_.StartNow()) != 0) return -1;
  run_ = Run::Recording;
  since_ = nowMs;
  trgrWait_ = trigger;
  trgInfoTicks_ = 0;
  return 0;
}

// Callable in any state; Tick also uses it after a setup. The STAT read must follow the core's
// stop, or its reply could still show the old sampling state. Without a connection no read is
// queued, and the next Tick ends the stop.
void CPrssRunMonit::Stop(uint32_t nowMs) {
  core_.Stop();
  trgrWait_ = false;
  run_ = Run::Stopping;
  since_ = nowMs;
  if (IsAxisCnct(axis_)) QueueStatRead();
}

SPrssMonitBtns CPrssRunMonit::Buttons(bool linkChecked) const {
  SPrssMonitBtns b;
  if (run_ == Run::Recording || run_ == Run::Setup) {
    b.Stop = true;
    return b;
  }
  if (run_ == Run::Stopping) return b;
  b.Save = b.Set = b.Stop = b.Link = true;
  b.StartNrml = !linkChecked;
  b.StartTrgr = !linkChecked && trgrUsable_;
  return b;
}

// Only queues the two reads; TakeTrgInfo collects the replies over the following ticks. Clearing
// trgrWait_ makes this happen once per recording.
void CPrssRunMonit::TriggerFired() {
  ReadItem(axis_, mi::MTIM, SetTrgrTimeRcvd);
  ReadItem(axis_, mi::MRCT, SetTrgrPosRcvd);
  trgrWait_ = false;
  trgInfoTicks_ = kTrgInfoTicks;
}

uint32_t CPrssRunMonit::TakeTrgInfo() {
  if (trgInfoTicks_ <= 0) return 0;
  --trgInfoTicks_;
  uint32_t ev = 0;
  if (IsTrgrTimeRcvd(axis_) == 1) {
    SetTrgrTimeRcvd(axis_, 0);
    core_.SetTrgTime(uint32_t(MapItemLong(axis_, mi::MTIM)));
    ev |= kMonEvTrgTime;
  }
  if (IsTrgrPosRcvd(axis_) == 1) {
    SetTrgrPosRcvd(axis_, 0);
    const uint32_t mrct = uint32_t(MapItemLong(axis_, mi::MRCT));
    // Cycle times record count gives the marker's position: a cycle of 5 and record 300 give 1500.
    markerX_ = double(uint32_t(core_.GetCycle()) * mrct);
    core_.SetGetBTrg(uint16_t(mrct & 0xFFFF));
    ev |= kMonEvMarker;
  }
  // The early end needs both replies in the same call; if they come on different ticks, the
  // countdown runs out by itself.
  if ((ev & kMonEvMarker) && (ev & kMonEvTrgTime)) trgInfoTicks_ = 0;
  return ev;
}

uint32_t CPrssRunMonit::EndStop() {
  run_ = Run::None;
  uint32_t ev = kMonEvButtons;
  if (waitPanel_) {
    waitPanel_ = false;
    ev |= kMonEvWaitPanel;
  }
  return ev;
}

uint32_t CPrssRunMonit::Tick(uint32_t nowMs) {
  // Taken in every state, so trigger replies that arrive after the recording has ended are still
  // reported.
  uint32_t ev = TakeTrgInfo();
  const bool cnct = IsAxisCnct(axis_);
  const uint32_t elapsed = DiffTimeMs(nowMs, since_);
  switch (run_) {
    case Run::None:
      return ev;
    case Run::Stopping: {
      const bool fresh = IsRegReadRcvd(axis_) == 1;
      // Tested before the deadline, so a stop confirmed on the last tick is not reported as a
      // timeout.
      if (!cnct || (fresh && !StatBit(kStatSampling))) return ev | EndStop();
      if (elapsed >= stopDeadlineMs_) return ev | EndStop() | kMonEvStopTimeout;
      // The reply still showed sampling, so STAT is asked again; without a new read the flag would
      // stay set on old data.
      if (fresh) QueueStatRead();
      return ev;
    }
    case Run::Setup:
      if (!cnct || core_.IsDoneOk() || core_.IsDoneErr()) {
        run_ = Run::None;
        ev |= kMonEvWaitBox | kMonEvButtons;
        // A setup with a trigger data type offers the trigger start; the
        // stop that follows leaves the controller idle.
        if (cnct && core_.GetDatType() != 0) {
          trgrUsable_ = true;
          // Moves the run from None to Stopping, so Buttons offers nothing until the stop has
          // ended.
          Stop(nowMs);
        }
        return ev;
      }
      if (elapsed >= setupDeadlineMs_) {
        // The controller never finished: the run ends with the error flag.
        core_.Stop();
        core_.Dat()->DoneOk = 0;
        core_.Dat()->DoneErr = 1;
        run_ = Run::None;
        return ev | kMonEvWaitBox | kMonEvButtons | kMonEvSetupTimeout;
      }
      return ev;
    case Run::Recording:
      break;
  }
  if (!cnct && waitPanel_) {
    waitPanel_ = false;
    ev |= kMonEvWaitPanel;
  }
  // Looked at before the connection check below, so a finished run ends even when the axis is
  // disconnected.
  if (core_.IsDoneOk() || core_.IsDoneErr()) {
    // A short recording can end between two looks at the status: a run
    // that ended with all its records had its trigger.
    if (trgrWait_ && core_.IsDoneOk() && cnct) {
      TriggerFired();
      ev |= TakeTrgInfo();
    }
    trgrWait_ = false;
    return ev | EndStop();
  }
  if (!cnct) return ev;
  const bool b25 = StatBit(kStatTrgWait);
  if (b25) {
    if (++blinkCnt_ >= kBlinkTicks) {
      waitPanel_ = !waitPanel_;
      blinkCnt_ = 0;
      ev |= kMonEvWaitPanel;
    }
  }
  // On the first tick of the wait the panel is forced visible, overriding any blink toggle just
  // made, and its placing is requested once.
  if (b25 && !bit25_) {
    waitPanel_ = true;
    blinkCnt_ = 0;
    ev |= kMonEvWaitPanel | kMonEvWaitPlace;
  }
  bit25_ = b25;
  // A cleared wait bit alone is no trigger, since it is also clear when nothing samples; the
  // sampling bit must be set too.
  if (trgrWait_ && !b25 && StatBit(kStatSampling)) {
    TriggerFired();
    if (waitPanel_) {
      waitPanel_ = false;
      ev |= kMonEvWaitPanel;
    }
  }
  return ev;
}

// ---- Saving --------------------------------------------------------------------------

uint32_t PrssSaveOptions(uint32_t sav) {
  // Bit 0 survives only together with bit 1 or bit 2: 1 becomes 0, while 3 and 5 stay.
  if (!(sav & 6u)) sav &= ~1u;
  return sav;
}

// With both formats the pattern part is "(*.psmks, *.csv)|*.psmks;*.csv" and the default extension
// is .psmks; .csv is the default only without the binary format.
QString PrssSaveFilter(bool bin, bool csv, QString* defExt) {
  QString shown, match;
  if (bin) {
    shown = QStringLiteral("*.psmks");
    match = shown;
  }
  if (csv) {
    shown += bin ? QStringLiteral(", *.csv") : QStringLiteral("*.csv");
    match += bin ? QStringLiteral(";*.csv") : QStringLiteral("*.csv");
  }
  if (defExt) *defExt = bin ? QStringLiteral(".psmks") : QStringLiteral(".csv");
  return MsgText(1492) + QStringLiteral("(") + shown + QStringLiteral(")|") + match;
}

int SavePrssRecording(CPrssMonitCore& core, int axis, const QString& path, bool bin, bool csv,
                      const std::function<void(const QString&)>& addHistory) {
  const QFileInfo fi(path);
  // Drops only the last suffix, so "a.b.csv" gives "a.b" and both formats share one base name.
  const QString base = fi.dir().filePath(fi.completeBaseName());
  int rc = 0;
  if (bin) {
    // The port functions the controller has assigned go into the file.
    int16_t in[16], out[16];
    ReadPioPortFunctions(axis, in, out);
    for (int p = 0; p < 16; ++p) {
      core.SetPioFnc(0, p, uint16_t(in[p]));
      core.SetPioFnc(1, p, uint16_t(out[p]));
    }
    const QString name = base + QStringLiteral(".psmks");
    if (core.SaveBinary(name) != 0)
      rc = -1;
    else if (addHistory)
      addHistory(name);
  }
  // Tried even when the binary save failed; either failure makes the result -1.
  if (csv && core.SaveCsv(base + QStringLiteral(".csv")) != 0) rc = -1;
  return rc;
}

QString PrssSeriesTitle(int ch, int msgNo) {
  // Channels count from 0 but are shown from 1, so channel 0 without a message is "CH1".
  if (msgNo < 0) return QStringLiteral("CH%1").arg(ch + 1);
  return FormatMsg(MsgText(1046), {ch + 1, MsgText(msgNo)});
}

}  // namespace tavi
