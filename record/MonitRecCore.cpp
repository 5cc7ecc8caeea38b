/*
 * Steps one axis through a waveform recording and serves its chart and CSV output. A timer ticks
 * the state table set by SetStateSteps(): send states issue a command, wait states poll for its
 * answer, and Finish() returns to idle with a result flag. Setting the channels is a run of its
 * own; a recording run sends any trigger settings and the start, then fetches samples either from
 * registers in chunks and pages or as block replies. AttachRec() must come before ClaimAxis(), as
 * it refuses an axis whose bit is already set.
 */
#include "record/MonitRecCore.h"

#include <QTimer>

#include <algorithm>
#include <functional>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "record/MonitFile.h"
#include "record/MonitShared.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kRecStateMs = 50;
constexpr int kRecQueueBulk = 0;
constexpr int kRecQueuePrio = 1;
constexpr int kRecModelRowMax = 53;
constexpr uint32_t kRecSup2PreTrg = 1u << 12;  // the controller keeps records before the trigger

bool RecAxisValid(int axis) { return axis >= 0 && axis < kQntAxis; }

uint32_t RecItemLong(int axis, MapItemRef it) {
  // Starts at 0 because the call's result is not looked at: an item it leaves untouched reads as
  // 0.
  int32_t v = 0;
  GetMapItemLong(axis, it.Area, it.Item, 0, &v);
  return static_cast<uint32_t>(v);
}

}  // namespace

// ---- Block replies -----------------------------------------------------------------------

bool CMonitBlkReply::Read(int axis) {
  len_ = ReadBlkReadRcvBuf(axis, buf_.data(), buf_.size());
  return len_ >= 2 && buf_[1] == 0x46;
}

// The record count stands in bytes 2 and 3, high byte first, and is accepted only if the reply is
// long enough for it. 4 channels of 10 records need 4 + 160 = 164 bytes; with 163 the result is
// -1.
int64_t CMonitBlkReply::Records(int channels) const {
  if (len_ < 4) return -1;
  const uint32_t n = uint32_t(buf_[2]) << 8 | buf_[3];
  const uint64_t need = 4 + uint64_t(channels) * n * 4;
  return need <= len_ ? int64_t(n) : -1;
}

// Samples lie channel after channel, high byte first, unlike in the recording file. With n = 10,
// channel 1, record 2 starts at 4 + 40 + 8 = 52. n must come from Records() and c and i stay
// within it, as nothing is checked here.
int32_t CMonitBlkReply::Sample(uint32_t n, int c, uint32_t i) const {
  const uint8_t* p = buf_.data() + 4 + size_t(c) * n * 4 + size_t(i) * 4;
  return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// ---- Opening and closing ------------------------------------------------------------------

CMonitRecCore::CMonitRecCore(QObject* owner, CChartModel& chart, int channels)
    : QObject(owner), chart_(chart), channels_(channels) {
  // Until another test is set, AfterStore() adjusts the Y scroll range after every store.
  barYShown_ = [] { return true; };
  steps_.SetLost([this] { return !IsAxisCnct(axis_); });
  // Other endings need nothing here, since Finish() has already tidied up after them.
  steps_.SetEnded([this](ESeq why, int) {
    if (why == ESeq::kLost) LostAxis();
  });
}

CMonitRecCore::~CMonitRecCore() = default;

// Opens in one of three ways: on a valid axis, on a file, or on neither (file name "0"). Model,
// item list and decimals come from the controller, the file's header or the caller accordingly.
// The steps after a fail() rely on raise not returning.
bool CMonitRecCore::OpenRec(int axis, const QString& fileName, int* modelCode, ItemListFn itemList,
                            const SOpen& how, Raise raise) {
  const bool online = RecAxisValid(axis);
  auto fail = [&](const char* why) {
    // The timer count is given back before raising, and counted_ cleared so that LeaveRec() cannot
    // give it back a second time.
    if (counted_) CountMonitTimer(-1);
    counted_ = false;
    raise(why);
  };
  if (online) {
    // The count is kept on every system; the timer resolution is the
    // system's own affair here and is never changed.
    CountMonitTimer(1);
    counted_ = true;
  }
  int model = -1;
  const bool withFile = !online && fileName != QStringLiteral("0");
  if (online) {
    *modelCode = GetCntlrModelCode(axis);
    model = GetAxisModel(axis);
  } else if (withFile || how.ModelWithoutFile) {
    // Without a file, *modelCode is the caller's own value and is checked in the same way.
    if (withFile) *modelCode = ReadFileModelCode(fileName);
    if (*modelCode < 0) fail("the recording's header cannot be read");
    model = CntlrTypeToModel(static_cast<uint16_t>(*modelCode));
    if (model < 0 || model > kRecModelRowMax) fail("the recording's controller model is unknown");
  }
  // Called once the model is settled; model is still -1 when there is neither axis nor file and
  // ModelWithoutFile is not set.
  items_ = itemList(model, *modelCode);
  if (online && items_.empty()) fail(how.NoItems);
  timeUnit_ = 1.0;
  if (online) {
    decimals_ = PosDecimals(axis);
  } else if (withFile) {
    decimals_ = ReadFileDecimals(fileName);
    if (decimals_ < 0) {
      DspMsgErr(kErrFileRead, -1, -1);
      fail("the recording's decimals are not 0, 2 or 3");
    }
  } else {
    decimals_ = how.Decimals;
  }
  return online;
}

void CMonitRecCore::AttachRec(int axis, std::atomic<uint16_t>& mask, const char* busy, Raise raise) {
  // One bit per axis: axis 3 is 0x0008. The bit is merely tested here and set later by
  // ClaimAxis().
  if (mask.load() >> axis & 1u) {
    if (counted_) CountMonitTimer(-1);
    counted_ = false;
    raise(busy);
  }
  axis_ = axis;
  // Created but not started; EnableTimer() does that.
  timer_ = new QTimer(this);
  timer_->setInterval(kRecStateMs);
  connect(timer_, &QTimer::timeout, this, [this] { OnStateTimer(); });
}

SMonitRecConsts CMonitRecCore::ReadRecConsts() const {
  SMonitRecConsts k;
  k.Lead = RecItemLong(axis_, mi::LEAD);
  k.EPls = RecItemLong(axis_, {8, 11});  // EPLS
  k.Org = RecItemLong(axis_, mi::ORG);
  k.MSpd = RecItemLong(axis_, {3, 25});  // MSPD
  k.MCur = RecItemLong(axis_, {3, 4});   // MCUR
  k.Ctl = tavi::GetCntlrId(axis_);
  return k;
}

void CMonitRecCore::ClaimAxis(std::atomic<uint16_t>& mask) const {
  // An atomic OR, so bits that other axes set at the same time are kept.
  mask.fetch_or(static_cast<uint16_t>(1u << axis_));
}

// Replies and ticks are shut off before the axis bit is cleared, so nothing of this object still
// runs on the axis when another may claim it. Without a valid axis the mask stays untouched and
// the result is false.
bool CMonitRecCore::DetachRec(std::atomic<uint16_t>& mask) {
  ListenBlocks(false, 0);
  if (timer_) timer_->stop();
  if (!RecAxisValid(axis_)) return false;
  mask.fetch_and(static_cast<uint16_t>(~(1u << axis_)));
  return true;
}

void CMonitRecCore::LeaveRec() {
  if (counted_) CountMonitTimer(-1);
  counted_ = false;
  // A mark held for another axis is left alone.
  if (SamplingMarkHeldBy(axis_)) ReleaseSamplingMark();
}

int CMonitRecCore::ReadFileModelCode(const QString& file) { return ReadMonitFileModelCode(file); }
int CMonitRecCore::ReadFileDecimals(const QString& file) { return ReadMonitFileDecimals(file); }

// The first entry with the code wins. On -1 the CSV title shows the channel number without a name.
int CMonitRecCore::GetChannelTextNo(int c) const {
  const int code = GetChannelItem(c);
  for (const SMonitChItem& e : items_)
    if (e.Code == code) return e.MsgNo;
  return -1;
}

// ---- Chart --------------------------------------------------------------------------------

void CMonitRecCore::SetUpChart(const SChartSeriesStyle* styles, int series) {
  for (int i = 0; i < series; ++i) chart_.SetSeriesStyle(i, styles[i]);
  // Comes before the range because it replaces a negative unit by 1.0. The axis then spans 1000
  // records: with a unit of 4 ms, 0 to 4000.
  SetTimeUnit(timeUnit_);
  chart_.SetRangeX(0, 1000 * timeUnit_);
  chart_.SetAxisTitles(QString(), QStringLiteral("[msec]"), QString(), QString(), QString());
  chart_.SetDecimalsX(0);
  chart_.SetDecimalsY(decimals_);
  ResetRangeY();
}

void CMonitRecCore::ResetRangeY() {
  chart_.SetResolutionY(1.0 / (decimals_ == 3 ? 1000.0 : 100.0));
  chart_.SetRangeY(-1000.0, 1000.0);
  chart_.UpdateScrollRangeY();
  chart_.SetScrollPosY(0.0);
  chart_.UpdateScrollPageY();
}

// span counts records and is turned into time here: 500 records at 2 ms give 1000.
void CMonitRecCore::ResetAxes(double span) {
  SetTimeUnit(timeUnit_);
  chart_.SetRangeX(0, 1000 * timeUnit_);
  chart_.SetScrollParamsX(0, 0, span * timeUnit_);
  ResetRangeY();
}

void CMonitRecCore::ClearForRecording() {
  chart_.ClearAllSeries();
  chart_.SetScrollPosX(0);
  chart_.UpdateScrollRangeY();
  CentreScrollY();
}

int CMonitRecCore::EnableTimer() {
  // There is no timer unless AttachRec() made one, so a viewer of a file gets -1.
  if (!timer_) return -1;
  timer_->start();
  return 0;
}

int CMonitRecCore::GoRecording() {
  EnableTimer();
  TakeSamplingMark(axis_);
  return 0;
}

// The qualifier is needed: inside the class the plain name finds this member and hides the free
// function.
double CMonitRecCore::ScaleSample(int code, int32_t raw) const { return tavi::ScaleSample(code, raw, ScaleParams()); }

void CMonitRecCore::SetTimeUnit(double t) {
  if (t < 0) t = 1.0;
  timeUnit_ = t;
  chart_.SetResolutionX(t);
}

void CMonitRecCore::AfterStore(bool follow) {
  if (follow) chart_.FollowLatestX();
  if (barYShown_()) {
    chart_.UpdateScrollRangeY();
    CentreScrollY();
  }
}

void CMonitRecCore::CentreScrollY() {
  double lo = 0, hi = 0;
  chart_.GetRangeY(&lo, &hi);
  // The middle of the current range: -100 to 300 puts the scroll position at 100.
  chart_.SetScrollPosY((lo + hi) * 0.5);
  chart_.ScrollRangeY();
}

// The first plotted channel sets both limits instead of being compared with the initial 0;
// otherwise a curve from 5 to 9 would give 0 to 9. With no plotted channel both stay 0.
void CMonitRecCore::PlottedRange(double* lo, double* hi) const {
  bool any = false;
  *lo = *hi = 0.0;
  for (int c = 0; c < channels_; ++c) {
    if (!IsPlottedItem(GetChannelItem(c))) continue;
    const double a = chart_.GetSeriesMinY(c), b = chart_.GetSeriesMaxY(c);
    *lo = any ? std::min(*lo, a) : a;
    *hi = any ? std::max(*hi, b) : b;
    any = true;
  }
}

// ---- State stepping -------------------------------------------------------------------------

void CMonitRecCore::OnStateTimer() {
  // With the timer stopped, a step that lets events run cannot be entered again by the next tick,
  // and the 50 ms count from the end of the step.
  if (timer_) timer_->stop();
  if (RecAxisValid(axis_)) steps_.Tick();
  if (timer_) timer_->start();
}

void CMonitRecCore::SetStateSteps(SOwnStates own) {
  // Wraps a handler without a result as one returning 0. The handlers move the machine themselves
  // through Enter() and Finish().
  const auto step = [](std::function<void()> fn) {
    return [fn = std::move(fn)] {
      fn();
      return 0;
    };
  };
  steps_.SetSteps(StepAt<kRecIdle>(nullptr),
                  StepAt<kRecStopSend>(step([this] { StpStopSend(); })),
                  StepAt<kRecStopWait>(step([this] { StpStopWait(); })),
                  StepAt<kRecSetChSend>(step([this] { StpSetChSend(); })),
                  StepAt<kRecSetChWait>(step([this] { StpSetChWait(); })),
                  StepAt<kRecStartSend>(step([this] { StpStartSend(); })),
                  StepAt<kRecStartWait>(step(std::move(own.StartWait))),
                  StepAt<kRecCountReq>(step([this] { StpCountReq(); })),
                  StepAt<kRecCountWait>(step(std::move(own.CountWait))),
                  StepAt<kRecRequestChunk>(step([this] { StpRequestChunk(); })),
                  StepAt<kRecStoreChunk>(step(std::move(own.StoreChunk))),
                  StepAt<kRecPageSend>(step([this] { StpPageSend(); })),
                  StepAt<kRecPageWait>(step([this] { StpPageWait(); })),
                  StepAt<kRecFinishOk>(step([this] { FinishOk(); })),
                  StepAt<kRecFinishErr>(step([this] { FinishErr(); })),
                  StepAt<kRecDatIdSend>(step([this] { StpDatIdSend(); })),
                  StepAt<kRecDatIdWait>(step([this] { StpDatIdWait(); })),
                  StepAt<kRecMaskSend>(step([this] { StpMaskSend(); })),
                  StepAt<kRecMaskWait>(step([this] { StpMaskWait(); })),
                  StepAt<kRecTrgDatSend>(step([this] { StpTrgDatSend(); })),
                  StepAt<kRecTrgDatWait>(step([this] { StpTrgDatWait(); })),
                  StepAt<kRecTrgTypeSend>(step([this] { StpTrgTypeSend(); })),
                  StepAt<kRecTrgTypeWait>(step([this] { StpTrgTypeWait(); })),
                  StepAt<kRecPreTrgSend>(step([this] { StpPreTrgSend(); })),
                  StepAt<kRecPreTrgWait>(step([this] { StpPreTrgWait(); })),
                  StepAt<kRecBlkReadReq>(step(std::move(own.BlkReadReq))),
                  StepAt<kRecBlkStore>(step(std::move(own.BlkStore))));
}

// The axis is gone: the run ends with the error flag and gives the sampling
// mark back, so that nobody waits for it for ever.
void CMonitRecCore::LostAxis() {
  // The state in which the axis was lost tells Finish() whether the sampling mark has to go back.
  // A loss while idle ends no run and leaves the result flag alone.
  if (steps_.EndedAt() != kRecIdle) Finish(false, steps_.EndedAt());
}

// Every state entered this way gets a fresh time limit, as Overdue() measures from here.
void CMonitRecCore::Enter(MonitRecState state) {
  SetRunState(state);
  waitSince_ = TimeGetMs();
}

bool CMonitRecCore::Overdue() const { return deadline_ && DiffTimeMs(TimeGetMs(), waitSince_) > waitLimitMs_; }

// Moves to the wait state only once the command was accepted; otherwise the run is already
// finished with an error, so callers may ignore the result.
int CMonitRecCore::Send(int cmd, int p1, int p2, MonitRecState next) {
  if (SendMonitCmd(axis_, cmd, p1, p2) != 0) {
    FinishErr();
    return -1;
  }
  Enter(next);
  return 0;
}

// 1 means answered, 0 still pending, below 0 failed. Failure and timeout end the run in here, so a
// caller just returns on anything but 1.
int CMonitRecCore::Wait() {
  const int r = WaitMonitCmd(axis_);
  if (r < 0 || (r == 0 && Overdue())) FinishErr();
  return r;
}

// Works outside the state table: it goes to the priority queue, and no state waits for the answer.
void CMonitRecCore::SendStop() const {
  if (RecAxisValid(axis_)) ModbusMakerCommand(axis_, CmdMonitStart, 0, 0, 0, 0, kRecQueuePrio);
}

void CMonitRecCore::Finish(bool ok, MonitRecState at) {
  // Relies on the numeric order of the states: those below kRecStartSend, such as stopping and
  // channel setup, leave the mark as it is.
  if (at >= kRecStartSend && SamplingMarkTaken()) ReleaseSamplingMark();
  ListenBlocks(false, 0);
  // Idle is set before the result, so whoever reacts to the result finds the run ended.
  SetRunState(kRecIdle);
  SetDone(ok);
}

void CMonitRecCore::FinishOk() { Finish(true, RunState()); }

void CMonitRecCore::FinishErr() { Finish(false, RunState()); }

void CMonitRecCore::StpStopSend() {
  // The channel setup that follows the stop begins with channel 0.
  SetupIndex() = 0;
  Send(CmdMonitStart, 0, 0, kRecStopWait);
}

void CMonitRecCore::StpStopWait() {
  if (Wait() == 1) StpSetChSend();
}

void CMonitRecCore::StpSetChSend() {
  const uint16_t i = SetupIndex();
  Send(CmdMonitSetCh, i, GetChannelItem(i), kRecSetChWait);
}

void CMonitRecCore::StpSetChWait() {
  if (Wait() != 1) return;
  uint16_t& i = SetupIndex();
  // Stops at the smaller of the two counts: with 4 buffer channels and 8 here, index 3 is the last
  // one sent. The setup run then ends; the start is not entered from here.
  if (i + 1 >= BufferChannels() || i + 1 >= channels_) {
    FinishOk();
    return;
  }
  // i refers to the stored index, so the advance lasts until the next tick.
  ++i;
  StpSetChSend();
}

void CMonitRecCore::StpStartSend() {
  const SRecRun r = RunSettings();
  Send(CmdMonitStart, r.Mode, r.Cycle, kRecStartWait);
}

void CMonitRecCore::StpPageWait() {
  if (Wait() == 1) StpCountReq();
}

void CMonitRecCore::StpDatIdSend() { Send(CmdMonitDatId, RunSettings().DatId, 0, kRecDatIdWait); }

void CMonitRecCore::StpDatIdWait() {
  if (Wait() != 1) return;
  const SRecRun r = RunSettings();
  // Kinds 3 and 4 compare data, and conditions from 8 on need the mask first. Kind 3 with
  // condition 9 sends mask, data, type; with condition 2 data, type; kind 1 goes straight to the
  // type.
  if (r.Kind == 3 || r.Kind == 4) Enter(r.Cond >= 8 ? kRecMaskSend : kRecTrgDatSend);
  else Enter(kRecTrgTypeSend);
}

void CMonitRecCore::StpMaskSend() {
  const uint32_t m = RunSettings().Mask;
  // The command takes two 16-bit halves, high one first: 0x00120034 goes out as 0x12 and 0x34.
  Send(CmdMonitTrgMask, static_cast<int>(m >> 16), static_cast<int>(m & 0xFFFF), kRecMaskWait);
}

void CMonitRecCore::StpMaskWait() {
  if (Wait() == 1) Enter(kRecTrgDatSend);
}

void CMonitRecCore::StpTrgDatSend() {
  const uint32_t d = RunSettings().Data;
  Send(CmdMonitTrgDat, static_cast<int>(d >> 16), static_cast<int>(d & 0xFFFF), kRecTrgDatWait);
}

void CMonitRecCore::StpTrgDatWait() {
  if (Wait() == 1) Enter(kRecTrgTypeSend);
}

void CMonitRecCore::StpTrgTypeSend() {
  const SRecRun r = RunSettings();
  Send(CmdMonitTrgType, r.Kind, r.Cond, kRecTrgTypeWait);
}

void CMonitRecCore::StpTrgTypeWait() {
  // The pre-trigger count is sent only to a controller whose SUP2 bit 12 is set; others go on to
  // the start.
  if (Wait() == 1) Enter((RecItemLong(axis_, mi::SUP2) & kRecSup2PreTrg) ? kRecPreTrgSend : kRecStartSend);
}

void CMonitRecCore::StpPreTrgSend() { Send(CmdMonitPreTrg, 0, RunSettings().PreTrg, kRecPreTrgWait); }

void CMonitRecCore::StpPreTrgWait() {
  if (Wait() == 1) Enter(kRecStartSend);
}

// ---- Register path ----------------------------------------------------------------------------

void CMonitRecCore::StpCountReq() {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis_, mi::MNRC.Area, mi::MNRC.Item, 0, &addr, &len);
  // Without an address or length for the count there is nothing to poll, so the run ends with an
  // error.
  if (addr == 0 || len == 0) {
    FinishErr();
    return;
  }
  // Cleared before the request, so that an earlier reply is not taken for the new one.
  SetMonitSrvCntRcvd(axis_, 0);
  if (ModbusReadRegisters(axis_, addr, len, kRecQueueBulk) != 0) {
    FinishErr();
    return;
  }
  Enter(kRecCountWait);
}

// False means either still waiting or, after the time limit, already finished with an error;
// *ready is then unchanged. The count is capped at max so that callers never store beyond it.
bool CMonitRecCore::TakeRecordCount(uint32_t max, uint32_t* ready) {
  if (!IsMonitSrvCntRcvd(axis_)) {
    if (Overdue()) FinishErr();
    return false;
  }
  SetMonitSrvCntRcvd(axis_, 0);
  *ready = std::min(RecItemLong(axis_, mi::MNRC), max);
  return true;
}

// With 100 records left, 60 a read, position 70 and a ring of 100, the result is 30: 70 + 60 would
// pass the end. ring must not be 0.
uint32_t CMonitRecCore::ChunkRecords(uint32_t left, uint32_t perRead, uint32_t pos, uint32_t ring) {
  uint32_t n = std::min(left, perRead);
  const uint32_t p = pos % ring;
  if (p + n > ring) n = ring - p;  // a chunk never crosses the end of a ring (the page window)
  return n;
}

int CMonitRecCore::AskChunk(int channels, const uint16_t* addr, uint32_t n) {
  // A sample takes two registers, so 30 records are 60 registers and the watched one is addr + 59,
  // the last of the chunk. Flag and watches are set before the first request, so a quick reply is
  // not missed. Channels switched off are neither watched nor read.
  const uint16_t regs = static_cast<uint16_t>(2 * n);
  SetRegReadRcvd(axis_, 0);
  for (int c = 0; c < channels; ++c)
    if (GetChannelItem(c) != kItemOff) SetWatchRegAddr(axis_, static_cast<uint16_t>(addr[c] + regs - 1));
  for (int c = 0; c < channels; ++c) {
    if (GetChannelItem(c) == kItemOff) continue;
    if (ModbusReadRegisters(axis_, addr[c], regs, kRecQueueBulk) != 0) {
      FinishErr();
      return -1;
    }
  }
  Enter(kRecStoreChunk);
  return 0;
}

bool CMonitRecCore::ChunkArrived() {
  // Arrival is tested before the time limit, so data that came late still counts.
  if (IsRegReadRcvd(axis_)) return true;
  if (Overdue()) FinishErr();
  return false;
}

int32_t CMonitRecCore::ChunkSample(uint16_t addr, uint32_t j) const {
  int32_t v = 0;
  GetRegImgLong(axis_, addr + static_cast<int>(2 * j), &v);
  return v;
}

// Chooses the next move after a store. With ring 1000, max 3000 and 400 records ready, 250 stored
// asks for the next chunk and 400 stored asks for a new count; 1000 stored turns the page. The
// test for max comes first, so a full recording ends without another page command.
void CMonitRecCore::AfterChunk(uint32_t stored, uint32_t max, uint32_t ring, uint32_t ready, int channels,
                               uint16_t* addr, uint16_t step, const uint16_t* ringBase, uint16_t* pageNo, int pages) {
  if (stored >= max) {
    FinishOk();
  } else if (stored % ring != 0) {
    for (int c = 0; c < channels; ++c) addr[c] = static_cast<uint16_t>(addr[c] + step);
    if (ready > stored) StpRequestChunk();
    else StpCountReq();
  } else {
    ++*pageNo;
    if (*pageNo == pages) {
      FinishOk();
      return;
    }
    // A new page shows through the same registers, so the addresses return to the start of the
    // ring.
    for (int c = 0; c < channels; ++c) addr[c] = ringBase[c];
    StpPageSend();
  }
}

// ---- Block path ---------------------------------------------------------------------------------

void CMonitRecCore::ListenBlocks(bool on, int channels) {
  // Makes repeated calls harmless, as Finish() and DetachRec() both switch off. StopBlockReplies()
  // names no listener, so an object that was not listening must not reach it. A new channel count
  // takes effect only after switching off first.
  if (on == listening_) return;
  listening_ = on;
  if (on) ListenBlockReplies(this, axis_, channels, [this] { OnBlockReply(); });
  else StopBlockReplies();
}

int CMonitRecCore::AskBlock(uint32_t first, uint16_t count) {
  if (ModbusBlockRead(axis_, first, count, kRecQueueBulk) != 0) {
    FinishErr();
    return -1;
  }
  Enter(kRecBlkStore);
  return 0;
}

// ---- CSV ------------------------------------------------------------------------------------------

int CMonitRecCore::SaveCsv(const QString& file) { return WriteMonitCsv(file, CsvLines()); }

// The title starts with a comma because the first column, the record number, has no heading. With
// channel 2 off it reads ",CH1(...),CH3(...)", so numbers keep their channel.
void CMonitRecCore::AppendCsvBody(QStringList* lines, uint32_t records) const {
  QString title;
  for (int c = 0; c < channels_; ++c) {
    if (GetChannelItem(c) == kItemOff) continue;
    const int msg = GetChannelTextNo(c);
    title += msg >= 0 ? QStringLiteral(",CH%1(%2)").arg(c + 1).arg(MsgTextAbs(msg)) : QStringLiteral(",CH%1").arg(c + 1);
  }
  *lines << title;
  const int dec = decimals_ == 3 ? 3 : 2;
  for (uint32_t r = 0; r < records; ++r) {
    QString line = QString::number(r);
    for (int c = 0; c < channels_; ++c) {
      const int code = GetChannelItem(c);
      if (code == kItemOff) continue;
      line += QLatin1Char(',');
      if (code == kItemPio || code == kItemPrssStat) {
        // Status words are bit patterns: read as unsigned, 0x80000000 prints as 2147483648.000000
        // and not as a negative number.
        line += QString::number(static_cast<double>(static_cast<uint32_t>(Sample(c, r))), 'f', 6);
      } else {
        // The value as drawn (unit and sign settings included).
        double x = 0, y = 0;
        chart_.GetPoint(c, r, &x, &y);
        line += QString::number(y, 'f', dec);
      }
    }
    *lines << line;
  }
}

}  // namespace tavi

#include "moc_MonitRecCore.cpp"
