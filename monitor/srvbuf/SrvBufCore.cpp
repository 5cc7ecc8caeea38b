/*
 * Records servo waveforms from one controller axis, plots them on a chart model and moves them to
 * and from files. A timer calls OnStateTimer, which runs the handler that state_ selects; a run
 * sets channels or starts sampling, then collects records by register chunks or by block reads
 * until the record limit is reached. Raw samples stay in smpl_ and are scaled when plotted, so a
 * change of unit can redraw them. BeginRun must come before a run's own settings, because it
 * clears them. Both endings, FinishOk and FinishErr, return to idle and raise their done flag.
 */
#include "monitor/srvbuf/SrvBufCore.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/CommUnit.h"
#include "link/MakerCmd.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "monitor/srvbuf/MonitShared.h"

namespace tavi {

namespace {

// A wait handler that finds no reply simply returns and is called again about this many
// milliseconds later.
constexpr int kStateMs = 50;
constexpr int kQueueBulk = 0;
constexpr int kQueuePrio = 1;
constexpr uint32_t kSup2BlockRead = 1u << 13;  // the controller answers block reads
constexpr uint32_t kSup2PreTrg = 1u << 12;     // it keeps records before the trigger
constexpr int kModelRowMax = 53;

// Bit n is set while an engine for axis n exists, which is how the constructor refuses a second
// one.
std::atomic<uint16_t> gAxisMaskInUse{0};

bool ValidAxis(int axis) { return axis >= 0 && axis < kQntAxis; }

// The value starts at 0, so an item that the getter does not write reads as 0.
int32_t ItemLong(int axis, MapItemRef it) {
  int32_t v = 0;
  GetMapItemLong(axis, it.Area, it.Item, 0, &v);
  return v;
}

// Each byte is widened to unsigned before the shift, so a high top byte does not overflow a signed
// int. Bytes 00 01 86 A0 give 100000, and FF FF FF FE give -2.
inline int32_t Be32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

SChartSeriesStyle Style(ChartColor color, uint8_t pen, int width) {
  SChartSeriesStyle s;
  s.color = color;
  s.penStyle = pen;
  s.penMode = kPenModeCopy;
  s.penWidth = width;
  s.horizAxis = 1;
  s.vertAxis = 0;
  return s;
}

}  // namespace

// Entry i is the style of series i. The first four and the next four share their colours, solid
// and then dotted; the remaining eight use a pen of width 2.
const SChartSeriesStyle MonitSeriesStyleTbl[kSrvBufSeries] = {
    Style(0x0000FF, kPenSolid, 1), Style(0xFF0000, kPenSolid, 1), Style(0xFF00FF, kPenSolid, 1),
    Style(0x008000, kPenSolid, 1), Style(0x0000FF, kPenDot, 1),   Style(0xFF0000, kPenDot, 1),
    Style(0xFF00FF, kPenDot, 1),   Style(0x008000, kPenDot, 1),   Style(0x0000FF, kPenSolid, 2),
    Style(0xFF0000, kPenSolid, 2), Style(0xFF00FF, kPenSolid, 2), Style(0x008000, kPenSolid, 2),
    Style(0xFFFF00, kPenSolid, 2), Style(0x0080FF, kPenSolid, 2), Style(0x00FF00, kPenSolid, 2),
    Style(0x800080, kPenSolid, 2),
};

// The value of state_ is the index into this table, so the entries must stand in the order of the
// state constants. A new state needs its handler at the same position, and its place also matters
// to the comparison with kStStartSend in FinishOk and FinishErr.
const std::array<CSrvBufCore::Step, kQntSrvBufState> CSrvBufCore::kStateTbl = {
    &CSrvBufCore::StpIdle,         &CSrvBufCore::StpStopSend,     &CSrvBufCore::StpStopWait,
    &CSrvBufCore::StpSetChSend,    &CSrvBufCore::StpSetChWait,    &CSrvBufCore::StpStartSend,
    &CSrvBufCore::StpStartWait,    &CSrvBufCore::StpCountReq,     &CSrvBufCore::StpCountWait,
    &CSrvBufCore::RequestChunk,    &CSrvBufCore::StoreChunk,      &CSrvBufCore::StpPageSend,
    &CSrvBufCore::StpPageWait,     &CSrvBufCore::FinishOk,        &CSrvBufCore::FinishErr,
    &CSrvBufCore::StpTrgDatIdSend, &CSrvBufCore::StpTrgDatIdWait, &CSrvBufCore::StpTrgMaskSend,
    &CSrvBufCore::StpTrgMaskWait,  &CSrvBufCore::StpTrgDatSend,   &CSrvBufCore::StpTrgDatWait,
    &CSrvBufCore::StpTrgTypeSend,  &CSrvBufCore::StpTrgTypeWait,  &CSrvBufCore::StpPreTrgSend,
    &CSrvBufCore::StpPreTrgWait,   &CSrvBufCore::StpBlkReadReq,   &CSrvBufCore::StoreBulkReply,
};

// ---- Construction ---------------------------------------------------------------------

CSrvBufCore::CSrvBufCore(QObject* owner, int axis, const QString& fileName, CChartModel& chart)
    : QObject(owner), chart_(chart), stateTbl_(kStateTbl), smpl_(size_t(kMonitChMax) * kMonitRcrdMax, 0) {
  // A default answer lets AfterStore call this function without testing for an empty one.
  barYShown_ = [] { return true; };
  // The arguments select one of three set-ups: a valid axis works online, another axis value with
  // a file name takes model and decimals from that file, and the name "0" gives an empty engine
  // with two decimals.
  const bool online = ValidAxis(axis);
  // A constructor that throws never reaches its destructor, so the count taken below has to be
  // given back here. The flag keeps it from being given back twice.
  auto giveBackCount = [this] {
    if (!counted_) return;
    CountMonitTimer(-1);
    counted_ = false;
  };
  auto fail = [&](const char* why) {
    giveBackCount();
    throw SrvBufError(why);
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
    modelCode_ = GetCntlrModelCode(axis);
    model = GetAxisModel(axis);
  } else if (withFile) {
    modelCode_ = ReadFileModelCode(fileName);
    if (modelCode_ < 0) fail("the recording's header cannot be read");
    model = CntlrTypeToModel(static_cast<uint16_t>(modelCode_));
    if (model < 0 || model > kModelRowMax) fail("the recording's controller model is unknown");
  }
  // With neither an axis nor a file, the model and its code are both still -1 here, and an empty
  // list is accepted; online it is an error.
  items_ = GetItemList(model, modelCode_);
  if (online && items_.empty()) fail("the controller model has no waveform channels");
  followLatest_ = 1;
  timeUnit_ = 1.0;
  if (online) {
    decimals_ = PosDecimals(axis);
  } else if (withFile) {
    decimals_ = ReadFileDecimals(fileName);
    // A negative result marks decimals that could not be used. The user is told first, then
    // construction is abandoned.
    if (decimals_ < 0) {
      DspMsgErr(kErrFileRead, -1, -1);
      fail("the recording's decimals are not 0, 2 or 3");
    }
  } else {
    decimals_ = 2;
  }
  ClearData();
  // ClearData has just zeroed the flag. Setting it makes a new engine look like one whose last run
  // has ended, not like one that is busy.
  doneOk_ = 1;
  unitPosPls_ = unitCurPct_ = 0;
  SetUpChart();
  if (online) {
    // The shift binds tighter than the mask: with 0x0005 in use and axis 2, 5 >> 2 is 1, so the
    // axis is refused.
    if (gAxisMaskInUse.load() >> axis & 1u) fail("the axis has a waveform engine already");
    // This must be set before ReadBufferGeometry, which returns at once while the axis is not
    // valid.
    axis_ = axis;
    // The timer is created here but started by the first run. Offline it stays null, which is what
    // the run starters test for.
    timer_ = new QTimer(this);
    timer_->setInterval(kStateMs);
    connect(timer_, &QTimer::timeout, this, [this] { OnStateTimer(); });
    ReadBufferGeometry();
    lead_ = ItemLong(axis, mi::LEAD);
    epls_ = ItemLong(axis, {8, 11});  // EPLS
    org_ = ItemLong(axis, mi::ORG);
    mspd_ = ItemLong(axis, {3, 25});  // MSPD
    mcur_ = ItemLong(axis, {3, 4});   // MCUR
    cntlrId_ = tavi::GetCntlrId(axis);
    // The scroll width needs the record limit and cycle that ReadBufferGeometry has just filled
    // in.
    SetScrollX();
    // The bit is claimed last, so a throw from any earlier step leaves the mask as it was.
    gAxisMaskInUse.fetch_or(static_cast<uint16_t>(1u << axis));
  } else {
    axis_ = -1;
  }
}

// Replies and ticks are cut off first, so no handler runs while the rest is undone. Stop goes out
// only if the geometry has channels; a sampling mark still held after that is released at the end.
CSrvBufCore::~CSrvBufCore() {
  ListenBlockReplies(false);
  if (timer_) timer_->stop();
  if (ValidAxis(axis_)) {
    gAxisMaskInUse.fetch_and(static_cast<uint16_t>(~(1u << axis_)));
    if (g_.QntCh != 0) Stop();
  }
  if (counted_) CountMonitTimer(-1);
  if (SamplingMarkHeldBy(axis_)) ReleaseMark();
}

uint16_t CSrvBufCore::GetAxisMaskInUse() { return gAxisMaskInUse.load(); }

bool CSrvBufCore::WantsLowSpeedWarning(int axis) {
  return ValidAxis(axis) && !(uint32_t(EnvSetting.Flg0) & kFlg0NoLowSpeedWarn) && EnvSetting.MthodAcqDatMonit != 2;
}

// Wipes the samples, the geometry, the scaling constants and the run state. The decimals, time
// unit, display units and channel list stay, so a later load still uses them.
void CSrvBufCore::ClearData() {
  g_ = SSrvBufGeometry{};
  cntlrId_ = 0;
  lead_ = epls_ = mspd_ = mcur_ = org_ = 0;
  sup2_ = 0;
  ClearRunState();
  std::memset(portFunc_, 0, sizeof portFunc_);
  for (SPioTrace& t : pioTrace_) t = SPioTrace{};
  std::fill(smpl_.begin(), smpl_.end(), 0);
}

// Also zeroes the channel items, cycle, mode and trigger settings, so whoever starts a run must
// fill these in after this call.
void CSrvBufCore::ClearRunState() {
  state_ = kStIdle;
  ready_ = stored_ = cur_ = 0;
  std::memset(addrRead_, 0, sizeof addrRead_);
  regChunk_ = pageNo_ = idxChSet_ = 0;
  std::memset(chItem_, 0, sizeof chItem_);
  doneOk_ = doneErr_ = 0;
  cycle_ = mode_ = 0;
  trgKind_ = trgCond_ = trgDatId_ = 0;
  trgDat_ = trgMask_ = 0;
  preTrg_ = trgPos_ = 0;
  trgTime_ = 0;
  trgMaskHex_ = trgDatHex_ = 0;
  blkAsked_ = 0;
  blkRetry_ = false;
}

// Reads decimals_ and timeUnit_, so both must be set before it is called.
void CSrvBufCore::SetUpChart() {
  for (int i = 0; i < kSrvBufSeries; ++i) chart_.SetSeriesStyle(i, MonitSeriesStyleTbl[i]);
  SetTimeUnit(timeUnit_);
  chart_.SetRangeX(0, 1000 * timeUnit_);
  chart_.SetAxisTitles(QString(), QStringLiteral("[msec]"), QString(), QString(), QString());
  chart_.SetDecimalsX(0);
  chart_.SetDecimalsY(decimals_);
  ResetRangeY();
}

// Three decimals give a step of 0.001; any other setting gives 0.01.
void CSrvBufCore::ResetRangeY() {
  chart_.SetResolutionY(1.0 / (decimals_ == 3 ? 1000.0 : 100.0));
  chart_.SetRangeY(-1000.0, 1000.0);
  chart_.UpdateScrollRangeY();
  chart_.SetScrollPosY(0.0);
  chart_.UpdateScrollPageY();
}

// The scroll range spans a full run, not just what has arrived: 1000 records at cycle 4 and time
// unit 1.0 make it 4000 wide.
void CSrvBufCore::SetScrollX() {
  chart_.SetScrollParamsX(0, 0, double(g_.QntRcrdMax) * cycle_ * timeUnit_);
}

// ---- Geometry -------------------------------------------------------------------------

void CSrvBufCore::ReadBufferGeometry() {
  if (!ValidAxis(axis_)) return;
  g_ = DeriveGeometry(ReadSrvBufReport(axis_), EnvSetting.MthodAcqDatMonit);
  // The controller's default cycle holds until a run sets its own.
  cycle_ = static_cast<uint16_t>(g_.CycleDef);
}

int CSrvBufCore::CheckGeometry() const { return tavi::CheckGeometry(g_); }

int CSrvBufCore::SetChannelItem(int item, int i) {
  // The unsigned comparison rejects negative items too, since -1 becomes 4294967295. kItemMax
  // itself is accepted.
  if (i < 0 || i >= kMonitChMax || static_cast<unsigned>(item) > static_cast<unsigned>(kItemMax)) return -1;
  chItem_[i] = static_cast<int16_t>(item);
  return 0;
}

int32_t CSrvBufCore::Sample(int c, uint32_t j) const {
  // smpl_ is one flat array with a row of kMonitRcrdMax samples per channel, so sample 5 of
  // channel 2 lies at 2 * kMonitRcrdMax + 5. Anything outside reads as 0.
  if (c < 0 || c >= kMonitChMax || j >= kMonitRcrdMax) return 0;
  return smpl_[size_t(c) * kMonitRcrdMax + j];
}

int CSrvBufCore::SetMaxRecordsForBench(int32_t records) {
  // The limit may change only between runs, because the handlers compare stored_ with it
  // throughout a run, and it may not exceed the length of a sample row.
  if (state_ != kStIdle || records <= 0 || records > static_cast<int32_t>(kMonitRcrdMax)) return -1;
  g_.QntRcrdMax = records;
  return 0;
}

uint16_t CSrvBufCore::GetPortFunc(int kind, int port) const {
  return kind >= 0 && kind < 2 && port >= 0 && port < 16 ? portFunc_[kind][port] : 0;
}

void CSrvBufCore::SetPortFunc(int kind, int port, uint16_t code) {
  if (kind >= 0 && kind < 2 && port >= 0 && port < 16) portFunc_[kind][port] = code;
}

// ---- Runs -----------------------------------------------------------------------------

int CSrvBufCore::BeginRun(const int16_t items[kMonitChMax], bool recording) {
  // A run is refused while another one is in progress, and nothing has been changed at that point.
  if (CheckGeometry() != 0 || state_ != kStIdle) return -1;
  if (recording) {
    // With no channel on there is no register to watch and nothing to
    // store: such a recording would never end.
    bool any = false;
    for (int c = 0; c < g_.QntCh && c < kMonitChMax; ++c) any = any || items[c] != kItemOff;
    if (!any) return -1;
  }
  // This zeroes chItem_ and addrRead_, so the loop that fills them has to come after it.
  ClearRunState();
  std::fill(smpl_.begin(), smpl_.end(), 0);
  for (int c = 0; c < kMonitChMax; ++c) {
    chItem_[c] = items[c];
    addrRead_[c] = g_.AddrRingBase[c];
  }
  return 0;
}

int CSrvBufCore::EnableTimer() {
  if (!timer_) return -1;
  timer_->start();
  return 0;
}

// Stops sampling and then assigns the channels one by one. It is no recording, so no sampling mark
// is taken, and all channels may be off.
int CSrvBufCore::SetChannels(const int16_t items[kMonitChMax]) {
  if (BeginRun(items, false) != 0) return -1;
  if (!timer_) return -1;
  for (int c = 0; c < kMonitChMax; ++c) chart_.ClearSeries(c);
  chart_.ShowLegend(false);
  doneOk_ = doneErr_ = 0;
  state_ = kStStopSend;
  return EnableTimer();
}

// Skips the trigger states and goes straight to the start command with mode 1.
int CSrvBufCore::StartNow(const int16_t items[kMonitChMax], uint16_t cycle) {
  if (BeginRun(items, true) != 0) return -1;
  if (!timer_) return -1;
  chart_.ClearAllSeries();
  chart_.SetScrollPosX(0);
  chart_.UpdateScrollRangeY();
  CentreScrollY();
  doneOk_ = doneErr_ = 0;
  state_ = kStStartSend;
  mode_ = 1;
  // A cycle of 0 asks for the controller's default. The scroll range below depends on the result,
  // so it is set afterwards.
  cycle_ = cycle != 0 ? cycle : static_cast<uint16_t>(g_.CycleDef);
  SetScrollX();
  EnableTimer();
  TakeSamplingMark(axis_);
  return 0;
}

// Starts a run with mode 2 after the trigger has been sent. Kind 1 or 2 sends data id, then type.
// Kind 3 or 4 puts the trigger data between them, preceded by the mask when the condition is 8 or
// more. Kind 5 has no data id and begins with the trigger data. A pre-trigger setting follows if
// the controller supports it, and then the start.
int CSrvBufCore::StartOnTrigger(const int16_t items[kMonitChMax], uint16_t cycle, uint16_t kind, uint16_t cond,
                                uint16_t datId, uint16_t preTrg, int32_t mask, int32_t data) {
  if (kind < 1 || kind > 5) return -1;
  if (BeginRun(items, true) != 0) return -1;
  if (!timer_) return -1;
  chart_.ClearAllSeries();
  // BeginRun has zeroed these fields, so they can be stored only now.
  trgKind_ = kind;
  trgCond_ = cond;
  trgDatId_ = datId;
  preTrg_ = preTrg;
  trgMask_ = mask;
  trgDat_ = data;
  chart_.SetScrollPosX(0);
  chart_.UpdateScrollRangeY();
  CentreScrollY();
  doneOk_ = doneErr_ = 0;
  state_ = kind <= 4 ? kStTrgDatIdSend : kStTrgDatSend;
  mode_ = 2;
  cycle_ = cycle;
  SetScrollX();
  EnableTimer();
  TakeSamplingMark(axis_);
  return 0;
}

// The command goes into the priority queue and its reply is not awaited. FinishOk follows while
// state_ still shows the interrupted state, which decides whether the mark is released.
void CSrvBufCore::Stop() {
  if (ValidAxis(axis_)) ModbusMakerCommand(axis_, CmdMonitStart, 0, 0, 0, 0, kQueuePrio);
  FinishOk();
}

void CSrvBufCore::ReleaseMark() { ReleaseSamplingMark(); }

// ---- The state machine --------------------------------------------------------------------

void CSrvBufCore::OnStateTimer() {
  // The timer is held while a handler runs, so a tick cannot re-enter the machine, and the next
  // period counts from the end of the handler.
  if (timer_) timer_->stop();
  if (ValidAxis(axis_)) {
    if (!IsAxisCnct(axis_)) {
      // The axis is gone: the run ends with the error flag and gives the
      // sampling mark back, so that nobody waits for it for ever.
      if (state_ != kStIdle) FinishErr();
      state_ = kStIdle;
    }
    // The state is a table index, so a value outside the table falls back to idle before it is
    // used.
    if (state_ < 0 || state_ >= kQntSrvBufState) state_ = kStIdle;
    (this->*stateTbl_[static_cast<size_t>(state_)])();
  }
  // Ticks go on after a run has ended; they then reach StpIdle, which does nothing.
  if (timer_) timer_->start();
}

// On failure the run has already been ended and state_ is idle. A caller must then return without
// setting a state, or the failed run would carry on.
int CSrvBufCore::Send(int cmd, int p1, int p2) {
  if (SendMonitCmd(axis_, cmd, p1, p2) != 0) {
    FinishErr();
    return -1;
  }
  return 0;
}

// A result of 1 means go on and a negative one has already ended the run. With anything else the
// caller leaves state_ alone and asks again at the next tick.
int CSrvBufCore::Wait() {
  const int r = WaitMonitCmd(axis_);
  if (r < 0) FinishErr();
  return r;
}

void CSrvBufCore::StpIdle() {}

void CSrvBufCore::StpStopSend() {
  if (Send(CmdMonitStart, 0, 0) != 0) return;
  idxChSet_ = 0;
  state_ = kStStopWait;
}

void CSrvBufCore::StpStopWait() {
  // The first channel goes out in the same tick, which saves one period of waiting.
  if (Wait() == 1) StpSetChSend();
}

void CSrvBufCore::StpSetChSend() {
  if (Send(CmdMonitSetCh, idxChSet_, chItem_[idxChSet_]) != 0) return;
  state_ = kStSetChWait;
}

void CSrvBufCore::StpSetChWait() {
  if (Wait() != 1) return;
  // With three channels, indexes 0 and 1 lead on to the next one and index 2 ends the run, as 2 +
  // 1 reaches the count. Channels that are off are sent as well.
  if (idxChSet_ + 1 >= g_.QntCh || idxChSet_ + 1 >= kMonitChMax) {
    FinishOk();
    return;
  }
  ++idxChSet_;
  StpSetChSend();
}

void CSrvBufCore::StpStartSend() {
  if (Send(CmdMonitStart, mode_, cycle_) != 0) return;
  state_ = kStStartWait;
}

// Needs both the controller's capability bit and a setting other than 2; otherwise records are
// fetched through the register window.
bool CSrvBufCore::UseBlockPath() const {
  return (static_cast<uint32_t>(ItemLong(axis_, mi::SUP2)) & kSup2BlockRead) && EnvSetting.MthodAcqDatMonit != 2;
}

void CSrvBufCore::StpStartWait() {
  if (Wait() != 1) return;
  if (UseBlockPath()) {
    // The first block is asked for at once: the first points come one
    // reply after the start instead of one tick and a reply.
    state_ = kStBlkReadReq;
    StpBlkReadReq();
  } else {
    state_ = kStCountReq;
  }
}

void CSrvBufCore::StpCountReq() {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis_, mi::MNRC.Area, mi::MNRC.Item, 0, &addr, &len);
  // A zero address or length leaves nothing to read, so the run ends with the error flag.
  if (addr == 0 || len == 0) {
    FinishErr();
    return;
  }
  // Cleared before the request goes out, so that the flag seen by StpCountWait belongs to this
  // request.
  SetMonitSrvCntRcvd(axis_, 0);
  if (ModbusReadRegisters(axis_, addr, len, kQueueBulk) != 0) {
    FinishErr();
    return;
  }
  state_ = kStCountWait;
}

void CSrvBufCore::StpCountWait() {
  if (!IsMonitSrvCntRcvd(axis_)) return;
  SetMonitSrvCntRcvd(axis_, 0);
  // The controller's count is capped at the run's limit: 1200 reported with a limit of 1000 gives
  // 1000, so no chunk reaches past the last wanted record.
  ready_ = std::min(static_cast<uint32_t>(ItemLong(axis_, mi::MNRC)), static_cast<uint32_t>(g_.QntRcrdMax));
  // When nothing new is there, the count is asked for again at once, and the machine polls until
  // it grows.
  if (ready_ > stored_) RequestChunk();
  else StpCountReq();
}

void CSrvBufCore::RequestChunk() {
  // The ring size is a divisor here and in StoreChunk, so it must not be 0.
  const uint32_t ring = static_cast<uint32_t>(g_.QntRcrdRing);
  // With ring 1000, 900 stored, 1300 ready and a chunk limit of 250, n is first 250; the page ends
  // after 100 more, so n becomes 100 and regChunk_ 200, at two registers per sample.
  uint32_t n = std::min(ready_ - stored_, static_cast<uint32_t>(std::max(g_.QntRcrdChunk, 0)));
  const uint32_t p = stored_ % ring;
  if (p + n > ring) n = ring - p;  // a chunk never wraps the page window
  regChunk_ = static_cast<uint16_t>(2 * n);
  // The flag is cleared and the watch addresses are set before any read is queued, so a quick
  // reply cannot be missed.
  SetRegReadRcvd(axis_, 0);
  for (int c = 0; c < g_.QntCh; ++c)
    if (chItem_[c] != kItemOff) SetWatchRegAddr(axis_, static_cast<uint16_t>(addrRead_[c] + 2 * n - 1));
  // Each channel that is on has its own read of the same length; one that cannot be queued ends
  // the whole run.
  for (int c = 0; c < g_.QntCh; ++c) {
    if (chItem_[c] == kItemOff) continue;
    if (ModbusReadRegisters(axis_, addrRead_[c], static_cast<int>(2 * n), kQueueBulk) != 0) {
      FinishErr();
      return;
    }
  }
  // StoreChunk takes exactly this many records, whatever the controller has added since.
  cur_ = n;
  state_ = kStStoreChunk;
}

// Copies one chunk per channel out of the register image, then chooses the next step: finish at
// the record limit, go on within the page, or turn to the next page.
void CSrvBufCore::StoreChunk() {
  if (!IsRegReadRcvd(axis_)) return;
  for (int c = 0; c < g_.QntCh; ++c) {
    if (chItem_[c] == kItemOff) continue;
    for (uint32_t j = 0; j < cur_; ++j) {
      int32_t v = 0;
      GetRegImgLong(axis_, addrRead_[c] + static_cast<int>(2 * j), &v);
      PlotSample(c, stored_ + j, v);
      smpl_[size_t(c) * kMonitRcrdMax + stored_ + j] = v;
    }
  }
  stored_ += cur_;
  AfterStore();
  if (stored_ >= static_cast<uint32_t>(g_.QntRcrdMax)) {
    FinishOk();
  } else if (stored_ % static_cast<uint32_t>(g_.QntRcrdRing) != 0) {
    // Inside a page the read address moves on by two registers per sample, so 100 samples advance
    // it by 200. Channels that are off move too, which keeps all addresses in step.
    for (int c = 0; c < g_.QntCh; ++c) addrRead_[c] = static_cast<uint16_t>(addrRead_[c] + 2 * cur_);
    if (ready_ > stored_) RequestChunk();
    else StpCountReq();
  } else {
    ++pageNo_;
    // The last page ends the run even if the record limit has not been reached.
    if (pageNo_ == g_.QntPage) {
      FinishOk();
      return;
    }
    // A new page appears in the same register window, so reading starts again at the base
    // addresses.
    for (int c = 0; c < g_.QntCh; ++c) addrRead_[c] = g_.AddrRingBase[c];
    StpPageSend();
  }
}

void CSrvBufCore::StpPageSend() {
  if (Send(CmdMonitPage, pageNo_, 0) != 0) return;
  state_ = kStPageWait;
}

void CSrvBufCore::StpPageWait() {
  // The count is requested only after the page change is confirmed, so no chunk is read before
  // that.
  if (Wait() == 1) StpCountReq();
}

void CSrvBufCore::FinishOk() {
  // Must be tested before state_ is reset. The idle, stop and channel-setting states lie below
  // kStStartSend and leave the mark alone; the trigger states lie above it and release it.
  if (state_ >= kStStartSend && EnvSetting.SmplActive == 1) ReleaseMark();
  ListenBlockReplies(false);
  state_ = kStIdle;
  doneOk_ = 1;
}

// Ends a run in the same way as FinishOk but raises the error flag, and is called by Send, Wait
// and failed requests.
void CSrvBufCore::FinishErr() {
  if (state_ >= kStStartSend && EnvSetting.SmplActive == 1) ReleaseMark();
  ListenBlockReplies(false);
  state_ = kStIdle;
  doneErr_ = 1;
}

void CSrvBufCore::StpTrgDatIdSend() {
  if (Send(CmdMonitDatId, trgDatId_, 0) == 0) state_ = kStTrgDatIdWait;
}

void CSrvBufCore::StpTrgDatIdWait() {
  if (Wait() != 1) return;
  // For kinds 3 and 4, conditions from 8 upward need a mask before the data; lower ones go
  // straight to the data.
  if (trgKind_ == 3 || trgKind_ == 4) state_ = trgCond_ >= 8 ? kStTrgMaskSend : kStTrgDatSend;
  else state_ = kStTrgTypeSend;
}

void CSrvBufCore::StpTrgMaskSend() {
  // The unsigned copy splits cleanly into two 16-bit halves: 0x00012345 is sent as 1 and 0x2345,
  // and -2 as 0xFFFF and 0xFFFE.
  const uint32_t m = static_cast<uint32_t>(trgMask_);
  if (Send(CmdMonitTrgMask, static_cast<int>(m >> 16), static_cast<int>(m & 0xFFFF)) == 0) state_ = kStTrgMaskWait;
}

void CSrvBufCore::StpTrgMaskWait() {
  if (Wait() == 1) state_ = kStTrgDatSend;
}

void CSrvBufCore::StpTrgDatSend() {
  // Sent high half first, like the mask: 100000 goes out as 1 and 34464.
  const uint32_t d = static_cast<uint32_t>(trgDat_);
  if (Send(CmdMonitTrgDat, static_cast<int>(d >> 16), static_cast<int>(d & 0xFFFF)) == 0) state_ = kStTrgDatWait;
}

void CSrvBufCore::StpTrgDatWait() {
  if (Wait() == 1) state_ = kStTrgTypeSend;
}

void CSrvBufCore::StpTrgTypeSend() {
  if (Send(CmdMonitTrgType, trgKind_, trgCond_) == 0) state_ = kStTrgTypeWait;
}

void CSrvBufCore::StpTrgTypeWait() {
  if (Wait() != 1) return;
  // Without the capability bit the pre-trigger count is not sent and the start command comes next.
  state_ = (static_cast<uint32_t>(ItemLong(axis_, mi::SUP2)) & kSup2PreTrg) ? kStPreTrgSend : kStStartSend;
}

void CSrvBufCore::StpPreTrgSend() {
  if (Send(CmdMonitPreTrg, 0, preTrg_) == 0) state_ = kStPreTrgWait;
}

void CSrvBufCore::StpPreTrgWait() {
  if (Wait() == 1) state_ = kStStartSend;
}

// ---- Block reads ------------------------------------------------------------------------

void CSrvBufCore::ListenBlockReplies(bool on) {
  // Both endings call this whichever way the records were read, so a call that changes nothing
  // returns early.
  if (on == listening_) return;
  listening_ = on;
  if (on) tavi::ListenBlockReplies(this, axis_, g_.QntCh, [this] { OnBlockReply(); });
  else StopBlockReplies();
}

void CSrvBufCore::OnBlockReply() {
  // A reply that arrives after the run has ended, or in another state, is ignored.
  if (state_ == kStStoreBulkReply) TakeBulkReply(true);
}

int CSrvBufCore::RequestBlock() {
  // Kept so that TakeBulkReply can refuse a reply that claims more records. The block starts at
  // stored_, so asking again after an empty reply requests the same records.
  blkAsked_ = g_.QntRcrdBlk;
  if (ModbusBlockRead(axis_, stored_, blkAsked_, kQueueBulk) != 0) {
    FinishErr();
    return -1;
  }
  return 0;
}

void CSrvBufCore::StpBlkReadReq() {
  // Emptied before the first request, so that an earlier reply is not taken for the first block of
  // this run.
  ClearBlkReadRcvBuf();
  ListenBlockReplies(true);
  if (RequestBlock() == 0) state_ = kStStoreBulkReply;
}

// The tick looks for a reply as well, beside the arrival callback.
void CSrvBufCore::StoreBulkReply() { TakeBulkReply(false); }

// Called with true when a reply arrives and with false from the tick. After an empty block from
// the callback, blkRetry_ holds the next request back until a tick, so an idle controller is not
// asked again after every reply.
void CSrvBufCore::TakeBulkReply(bool arrived) {
  if (blkRetry_) {
    if (!arrived) {
      blkRetry_ = false;
      RequestBlock();
    }
    return;
  }
  uint8_t buf[kBlkReadBuf];
  const size_t len = ReadBlkReadRcvBuf(axis_, buf, sizeof buf);
  // Too short a reply or another second byte changes nothing, and the next call looks again.
  if (len < 2 || buf[1] != 0x46) return;
  // Only what arrived is taken apart: a reply whose stated count is above
  // the one asked, or whose channel blocks are not all there, gives nothing.
  uint32_t take = 0;
  if (len >= 4) {
    const uint32_t n = uint32_t(buf[2]) << 8 | buf[3];
    // Channels that are off also have their place in the reply. Two channels with 100 records need
    // 4 + 2 * 100 * 4 = 804 bytes, and channel 1 starts at byte 404. The 64-bit product cannot
    // overflow.
    const uint64_t need = 4 + uint64_t(g_.QntCh) * n * 4;
    if (n <= blkAsked_ && need <= len) {
      // Cuts the block to the space left: with a limit of 1000, 950 stored and 100 received, 50
      // are taken. The inner minimum keeps the unsigned subtraction from going below zero.
      take = std::min(n, static_cast<uint32_t>(g_.QntRcrdMax) - std::min(stored_, uint32_t(g_.QntRcrdMax)));
      for (int c = 0; c < g_.QntCh; ++c) {
        if (chItem_[c] == kItemOff) continue;
        const uint8_t* p = buf + 4 + size_t(c) * n * 4;
        int32_t* dst = &smpl_[size_t(c) * kMonitRcrdMax + stored_];
        for (uint32_t i = 0; i < take; ++i, p += 4) dst[i] = Be32(p);
      }
    }
  }
  // The old position is kept for drawing, because stored_ must move on before the next request,
  // which starts from it.
  const uint32_t from = stored_;
  stored_ += take;
  // Cleared before the next request, so the same block is not read and stored a second time.
  ClearBlkReadRcvBuf();
  if (stored_ >= static_cast<uint32_t>(g_.QntRcrdMax)) {
    PlotStored(from, take);
    FinishOk();
    return;
  }
  // The next block is asked for before this one is drawn, so the line
  // does not wait for the chart.
  if (take == 0 && arrived) blkRetry_ = true;  // nothing new yet: ask again at the next tick
  else RequestBlock();
  PlotStored(from, take);
}

// Draws records already in smpl_ and adjusts the scrolling once for the whole block.
void CSrvBufCore::PlotStored(uint32_t from, uint32_t count) {
  for (int c = 0; c < g_.QntCh; ++c) {
    if (chItem_[c] == kItemOff) continue;
    const int32_t* src = &smpl_[size_t(c) * kMonitRcrdMax];
    for (uint32_t r = from; r < from + count; ++r) PlotSample(c, r, src[r]);
  }
  AfterStore();
}

// ---- Scaling and plotting ------------------------------------------------------------

SScaleParams CSrvBufCore::ScaleParams() const {
  SScaleParams p;
  p.Lead = static_cast<uint32_t>(lead_);
  p.Epls = static_cast<uint32_t>(epls_);
  p.Mspd = static_cast<uint32_t>(mspd_);
  p.Mcur = static_cast<uint32_t>(mcur_);
  p.Org = org_;
  p.UnitPosPls = unitPosPls_;
  p.UnitCurPct = unitCurPct_;
  p.Decimals = decimals_;
  return p;
}

double CSrvBufCore::ScaleSample(int code, int32_t raw) const { return tavi::ScaleSample(code, raw, ScaleParams()); }

void CSrvBufCore::PlotSample(int c, uint32_t r, int32_t v) {
  const int code = chItem_[c];
  // Record 50 at cycle 4 and time unit 1.0 is drawn at x = 200.
  const double x = double(r) * cycle_ * timeUnit_;
  // A PIO sample feeds every trace series instead of a series of its own channel. Pressure status
  // is stored but not drawn.
  if (code == kItemPio) {
    const double y = ScaleSample(kItemPio, v);
    for (int t = 0; t < kPioTraceSeries; ++t) PlotPioBit(t, x, y);
  } else if (code != kItemPrssStat) {
    chart_.AddPoint(c, x, ScaleSample(code, v));
  }
}

void CSrvBufCore::PlotPioBit(int trace, double x, double value) {
  if (trace < 0 || trace >= kPioTraceSeries) return;
  const SPioTrace& t = pioTrace_[trace];
  // Trace series follow the first kPioTraceSeries series, so trace 0 goes to series
  // kPioTraceSeries.
  chart_.AddPoint(kPioTraceSeries + trace, x, PioTraceY(value, t.Half, t.Bit, t.Height, t.Offset));
}

void CSrvBufCore::SetPioTrace(int trace, uint16_t half, uint16_t bit, uint16_t height, int16_t offset) {
  if (trace < 0 || trace >= kPioTraceSeries) return;
  pioTrace_[trace] = SPioTrace{half, bit, height, offset};
  chart_.ClearSeries(kPioTraceSeries + trace);
  // The trace is rebuilt from the stored samples of the first PIO channel; later samples use the
  // new settings as they are plotted.
  for (int c = 0; c < kMonitChMax; ++c) {
    if (chItem_[c] != kItemPio) continue;
    for (uint32_t j = 0; j < stored_; ++j)
      PlotPioBit(trace, double(j) * cycle_ * timeUnit_, ScaleSample(kItemPio, Sample(c, j)));
    break;
  }
}

// Redraws from the raw samples, so switching units back and forth loses no precision.
void CSrvBufCore::ReplotChannels() {
  for (int c = 0; c < kMonitChMax; ++c) {
    if (!IsPlottedItem(chItem_[c])) continue;
    chart_.ClearSeries(c);
    for (uint32_t j = 0; j < stored_; ++j)
      chart_.AddPoint(c, double(j) * cycle_ * timeUnit_, ScaleSample(chItem_[c], Sample(c, j)));
  }
  chart_.UpdateScrollRangeY();
}

void CSrvBufCore::SetUnitPosPls(int unit) {
  // An unchanged or invalid unit is dropped before the costly redraw.
  if (unit == unitPosPls_ || unit < 0 || unit > 1) return;
  unitPosPls_ = unit;
  ReplotChannels();
}

void CSrvBufCore::SetUnitCurPct(int unit) {
  if (unit == unitCurPct_ || unit < 0 || unit > 1) return;
  unitCurPct_ = unit;
  ReplotChannels();
}

void CSrvBufCore::SetTimeUnit(double t) {
  // A negative unit becomes 1.0. Points already plotted keep their x values.
  if (t < 0) t = 1.0;
  timeUnit_ = t;
  chart_.SetResolutionX(t);
}

void CSrvBufCore::AfterStore() {
  // Runs once per chunk or block rather than per point. The vertical part is skipped while its
  // scroll bar is hidden.
  if (followLatest_) chart_.FollowLatestX();
  if (barYShown_()) {
    chart_.UpdateScrollRangeY();
    CentreScrollY();
  }
}

void CSrvBufCore::CentreScrollY() {
  double lo = 0, hi = 0;
  chart_.GetRangeY(&lo, &hi);
  // The middle of the range: -200 to 1000 puts the position at 400.
  chart_.SetScrollPosY((lo + hi) * 0.5);
  chart_.ScrollRangeY();
}

void CSrvBufCore::PlottedRange(double* lo, double* hi) const {
  // The first plotted series replaces the starting zeros instead of being compared with them, so a
  // lone series from 5 to 9 gives 5 and 9. With no plotted channel both stay 0.
  bool any = false;
  *lo = *hi = 0.0;
  for (int c = 0; c < kMonitChMax; ++c) {
    if (!IsPlottedItem(chItem_[c])) continue;
    const double a = chart_.GetSeriesMinY(c), b = chart_.GetSeriesMaxY(c);
    *lo = any ? std::min(*lo, a) : a;
    *hi = any ? std::max(*hi, b) : b;
    any = true;
  }
}

double CSrvBufCore::GetPlottedMinY() const {
  double lo = 0, hi = 0;
  PlottedRange(&lo, &hi);
  return lo;
}

double CSrvBufCore::GetPlottedMaxY() const {
  double lo = 0, hi = 0;
  PlottedRange(&lo, &hi);
  return hi;
}

// ---- Files ----------------------------------------------------------------------------

int CSrvBufCore::SaveBinary(const QString& file, uint32_t first) {
  // A start equal to stored_ is allowed and writes a file with no records.
  if (first > stored_) return -1;
  SMonitFileHdr h;
  uint32_t* s = h.Slot;
  s[kHdrFormat] = 0;
  s[kHdrPc] = kMonitPcFormat;
  s[kHdrCtl] = cntlrId_;
  s[kHdrCh] = static_cast<uint32_t>(g_.QntCh);
  s[kHdrRcrd] = stored_ - first;
  s[kHdrCycle] = cycle_;
  s[kHdrLead] = static_cast<uint32_t>(lead_);
  s[kHdrEpls] = static_cast<uint32_t>(epls_);
  s[kHdrMspd] = static_cast<uint32_t>(mspd_);
  s[kHdrMcur] = static_cast<uint32_t>(mcur_);
  s[kHdrOrg] = static_cast<uint32_t>(org_);
  s[kHdrDecimals] = static_cast<uint32_t>(decimals_);
  s[kHdrMode] = mode_;
  s[kHdrTrgKind] = trgKind_;
  s[kHdrTrgCond] = trgCond_;
  s[kHdrTrgDatId] = trgDatId_;
  s[kHdrTrgDat] = static_cast<uint32_t>(trgDat_);
  s[kHdrTrgMask] = static_cast<uint32_t>(trgMask_);
  s[kHdrPreTrg] = preTrg_;
  s[kHdrTrgPos] = trgPos_;
  s[kHdrTrgTime] = static_cast<uint32_t>(trgTime_);
  s[kHdrTrgMaskHex] = trgMaskHex_;
  s[kHdrTrgDatHex] = trgDatHex_;
  s[kHdrSup2] = static_cast<uint32_t>(sup2_);
  std::memcpy(h.PortFunc, portFunc_, sizeof portFunc_);
  uint16_t items[kMonitChMax];
  const int32_t* rows[kMonitChMax];
  for (int c = 0; c < kMonitChMax; ++c) {
    items[c] = static_cast<uint16_t>(chItem_[c]);
    // Each pointer marks the start of a full row; the first record to write is passed separately.
    rows[c] = &smpl_[size_t(c) * kMonitRcrdMax];
  }
  return WriteMonitFile(file, h, kMonitChMax, items, rows, first, stored_ - first);
}

int CSrvBufCore::LoadBinary(const QString& file) {
  ClearData();
  SMonitFileHdr h;
  uint16_t items[kMonitChMax] = {};
  int32_t* rows[kMonitChMax];
  // The reader writes straight into the sample rows, which is why a failed read is followed by a
  // second ClearData.
  for (int c = 0; c < kMonitChMax; ++c) rows[c] = &smpl_[size_t(c) * kMonitRcrdMax];
  loadedCut_ = false;
  if (ReadMonitFile(file, kMonitChMax, kMonitRcrdMax, kMonitChMax, &h, items, rows, &loadedCut_) != 0) {
    ClearData();
    chart_.ClearAllSeries();
    return -1;
  }
  const uint32_t* s = h.Slot;
  const uint32_t n = s[kHdrRcrd];
  g_.QntCh = static_cast<int32_t>(s[kHdrCh]);
  // The file's record count becomes the limit, so the geometry now describes the recording and not
  // a controller buffer.
  g_.QntRcrdMax = static_cast<int32_t>(n);
  stored_ = n;
  cycle_ = static_cast<uint16_t>(s[kHdrCycle]);
  cntlrId_ = s[kHdrCtl];
  lead_ = static_cast<int32_t>(s[kHdrLead]);
  epls_ = static_cast<int32_t>(s[kHdrEpls]);
  mspd_ = static_cast<int32_t>(s[kHdrMspd]);
  mcur_ = static_cast<int32_t>(s[kHdrMcur]);
  org_ = static_cast<int32_t>(s[kHdrOrg]);
  mode_ = static_cast<uint16_t>(s[kHdrMode]);
  trgKind_ = static_cast<uint16_t>(s[kHdrTrgKind]);
  trgCond_ = static_cast<uint16_t>(s[kHdrTrgCond]);
  trgDatId_ = static_cast<uint16_t>(s[kHdrTrgDatId]);
  trgDat_ = static_cast<int32_t>(s[kHdrTrgDat]);
  trgMask_ = static_cast<int32_t>(s[kHdrTrgMask]);
  preTrg_ = static_cast<uint16_t>(s[kHdrPreTrg]);
  trgPos_ = static_cast<uint16_t>(s[kHdrTrgPos]);
  trgTime_ = static_cast<int32_t>(s[kHdrTrgTime]);
  trgMaskHex_ = static_cast<uint8_t>(s[kHdrTrgMaskHex]);
  trgDatHex_ = static_cast<uint8_t>(s[kHdrTrgDatHex]);
  sup2_ = static_cast<int32_t>(s[kHdrSup2] & 0xFF);
  std::memcpy(portFunc_, h.PortFunc, sizeof portFunc_);
  // Items and scaling constants must be in place before the loop below, because scaling depends on
  // both.
  for (int c = 0; c < kMonitChMax; ++c) chItem_[c] = static_cast<int16_t>(items[c]);
  for (int c = 0; c < kMonitChMax; ++c) {
    chart_.ClearSeries(c);
    if (!IsPlottedItem(chItem_[c])) continue;
    for (uint32_t j = 0; j < n; ++j)
      chart_.AddPoint(c, double(j) * cycle_ * timeUnit_, ScaleSample(chItem_[c], Sample(c, j)));
  }
  SetTimeUnit(timeUnit_);
  chart_.SetRangeX(0, 1000 * timeUnit_);
  chart_.SetScrollParamsX(0, 0, double(n) * cycle_ * timeUnit_);
  ResetRangeY();
  return 0;
}

// Builds the key lines, a title line and one line per record. Channels that are off get no column.
QStringList CSrvBufCore::CsvLines() const {
  QStringList lines;
  const uint32_t keys[kMonitCsvKeyCount] = {0,
                                            kMonitPcFormat,
                                            cntlrId_,
                                            static_cast<uint32_t>(g_.QntCh),
                                            stored_,
                                            cycle_,
                                            static_cast<uint32_t>(lead_),
                                            static_cast<uint32_t>(epls_),
                                            static_cast<uint32_t>(mspd_),
                                            static_cast<uint32_t>(mcur_),
                                            static_cast<uint32_t>(org_),
                                            static_cast<uint32_t>(decimals_)};
  for (int k = 0; k < kMonitCsvKeyCount; ++k) lines << MonitCsvKeyLine(k, keys[k]);
  QString title;
  for (int c = 0; c < kMonitChMax; ++c) {
    if (chItem_[c] == kItemOff) continue;
    int msg = -1;
    // The title uses the message text of the matching item; a code that is not in the list gives
    // just the channel number, such as CH3.
    for (const SMonitChItem& e : items_)
      if (e.Code == static_cast<uint16_t>(chItem_[c])) {
        msg = e.MsgNo;
        break;
      }
    title += msg >= 0 ? QStringLiteral(",CH%1(%2)").arg(c + 1).arg(MsgTextAbs(msg)) : QStringLiteral(",CH%1").arg(c + 1);
  }
  lines << title;
  // Zero decimals are written with two places, like two decimals.
  const int dec = decimals_ == 3 ? 3 : 2;
  for (uint32_t r = 0; r < stored_; ++r) {
    QString line = QString::number(r);
    for (int c = 0; c < kMonitChMax; ++c) {
      const int code = chItem_[c];
      if (code == kItemOff) continue;
      line += QLatin1Char(',');
      // These items have no curve of their own in the chart, so the stored sample is written as an
      // unsigned number: 5 becomes 5.000000 and -1 becomes 4294967295.000000.
      if (code == kItemPio || code == kItemPrssStat) {
        line += QString::number(static_cast<double>(static_cast<uint32_t>(Sample(c, r))), 'f', 6);
      } else {
        double x = 0, y = 0;
        // The value comes from the chart, already scaled in the units now shown. It is looked up
        // by record number, so each plotted series must hold one point per stored record.
        chart_.GetPoint(c, r, &x, &y);
        line += QString::number(y, 'f', dec);
      }
    }
    lines << line;
  }
  return lines;
}

int CSrvBufCore::SaveCsv(const QString& file) { return WriteMonitCsv(file, CsvLines()); }

int CSrvBufCore::ConfirmOverwrite(int binary, int csv, const QString& file) {
  return ConfirmOverwriteMonit(binary, csv, file, MsgTextAbs(1014));
}

int CSrvBufCore::ReadFileModelCode(const QString& file) { return ReadMonitFileModelCode(file); }
int CSrvBufCore::ReadFileDecimals(const QString& file) { return ReadMonitFileDecimals(file); }

}  // namespace tavi
