/*
 * Runs one waveform recording from start to file: a start checks the geometry, clears the run
 * state and sets the first state, and the timer then steps the run through the handlers below.
 * Samples come back either by record count and register chunks or by block replies, and both paths
 * write raw values into smpl_ at record stored_ and then advance it. Scaling happens only when
 * points are drawn, so a change of unit can redraw from the store. Saving writes the same raw
 * store, and loading fills it and takes the geometry, constants and cycle from the file header.
 */
#include "record/SrvBufCore.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReply.h"
#include "record/MonitShared.h"

namespace tavi {

namespace {

constexpr uint32_t kSup2BlockRead = 1u << 13;  // the controller answers block reads

// Shared by the engines of the whole process, one bit per axis (axis 3: 0x0008). The constructor
// claims the bit and the destructor hands the mask to DetachRec.
std::atomic<uint16_t> gAxisMaskInUse{0};

bool ValidAxis(int axis) { return axis >= 0 && axis < kQntAxis; }

int32_t ItemLong(int axis, MapItemRef it) {
  // The result of the read is not looked at; v starts at 0, so a read that leaves it untouched
  // gives 0, which UseBlockPath takes as no block reads.
  int32_t v = 0;
  GetMapItemLong(axis, it.Area, it.Item, 0, &v);
  return v;
}

SChartSeriesStyle Style(ChartColor color, uint8_t pen, int width) { return MonitSeriesStyle(color, pen, width); }

}  // namespace

// Indexed by series number. Entries 0-7 are the channel lines, four colours solid and then the
// same four dotted; entries 8-15 are the PIO traces, told apart by width 2.
const SChartSeriesStyle MonitSeriesStyleTbl[kSrvBufSeries] = {
    Style(0x0000FF, kPenSolid, 1), Style(0xFF0000, kPenSolid, 1), Style(0xFF00FF, kPenSolid, 1),
    Style(0x008000, kPenSolid, 1), Style(0x0000FF, kPenDot, 1),   Style(0xFF0000, kPenDot, 1),
    Style(0xFF00FF, kPenDot, 1),   Style(0x008000, kPenDot, 1),   Style(0x0000FF, kPenSolid, 2),
    Style(0xFF0000, kPenSolid, 2), Style(0xFF00FF, kPenSolid, 2), Style(0x008000, kPenSolid, 2),
    Style(0xFFFF00, kPenSolid, 2), Style(0x0080FF, kPenSolid, 2), Style(0x00FF00, kPenSolid, 2),
    Style(0x800080, kPenSolid, 2),
};

// ---- Construction ---------------------------------------------------------------------

CSrvBufCore::CSrvBufCore(QObject* owner, int axis, const QString& fileName, CChartModel& chart)
    : CMonitRecCore(owner, chart, kMonitChMax), smpl_(size_t(kMonitChMax) * kMonitRcrdMax, 0) {
  // The steps go to the base by position, so their order must not change. The lambdas hold this,
  // which stays valid because a QObject cannot be copied.
  SetStateSteps({[this] { StpStartWait(); }, [this] { StpCountWait(); }, [this] { StoreChunk(); },
                 [this] { StpBlkReadReq(); }, [this] { StoreBulkReply(); }});
  const Raise raise = [](const char* why) { throw SrvBufError(why); };
  const bool online = OpenRec(axis, fileName, &modelCode_, GetItemList,
                              {"the controller model has no waveform channels", 2, false}, raise);
  followLatest_ = 1;
  // ClearData also zeroes doneOk_, so the flag that marks a fresh engine as done has to be set
  // after it.
  ClearData();
  doneOk_ = 1;
  unitPosPls_ = unitCurPct_ = 0;
  SetUpChart(MonitSeriesStyleTbl, kSrvBufSeries);
  if (online) {
    AttachRec(axis, gAxisMaskInUse, "the axis has a waveform engine already", raise);
    // The geometry comes first because it also sets cycle_, and SetScrollX needs both the record
    // maximum and the cycle. The axis is claimed last: when a constructor throws, its destructor
    // does not run, so a bit claimed earlier would stay set.
    ReadBufferGeometry();
    k_ = ReadRecConsts();
    SetScrollX();
    ClaimAxis(gAxisMaskInUse);
  }
}

CSrvBufCore::~CSrvBufCore() {
  // The stop has to be sent from this destructor and not from the base's: overrides such as
  // SetDone and BufferChannels are reached only while this class's part of the object still
  // exists.
  if (DetachRec(gAxisMaskInUse) && g_.QntCh != 0) Stop();
  LeaveRec();
}

uint16_t CSrvBufCore::GetAxisMaskInUse() { return gAxisMaskInUse.load(); }

bool CSrvBufCore::WantsLowSpeedWarning(int axis) {
  // Method 2 is also the value that makes UseBlockPath choose register reads, so the two tests
  // belong together.
  return ValidAxis(axis) && !(uint32_t(EnvSetting.Flg0) & kFlg0NoLowSpeedWarn) && EnvSetting.MthodAcqDatMonit != 2;
}

// Used by the constructor and around a file load. The display choices (units, follow mode) survive
// it, while the PIO trace settings go back to zero.
void CSrvBufCore::ClearData() {
  g_ = SSrvBufGeometry{};
  k_ = SMonitRecConsts{};
  sup2_ = 0;
  ClearRunState();
  std::memset(portFunc_, 0, sizeof portFunc_);
  for (SPioTrace& t : pioTrace_) t = SPioTrace{};
  // Filling keeps the vector at its full size; the row pointers and sample indexes used elsewhere
  // rely on that size.
  std::fill(smpl_.begin(), smpl_.end(), 0);
}

// Geometry, constants, port functions and samples are left alone. The trigger values go, including
// those set through the setters, so a trigger time, position or hex flag meant for the files must
// be set after a start.
void CSrvBufCore::ClearRunState() {
  SetRunState(kRecIdle);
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

// The full width of the buffer in time: 1,000 records at cycle 4 give 4,000 times timeUnit_. The
// first factor is a double, so the product cannot overflow an integer. Call it again whenever
// cycle_ or the record maximum changes.
void CSrvBufCore::SetScrollX() { chart_.SetScrollParamsX(0, 0, double(g_.QntRcrdMax) * cycle_ * timeUnit_); }

// ---- Geometry -------------------------------------------------------------------------

void CSrvBufCore::ReadBufferGeometry() {
  // An offline engine has axis -1 and keeps the geometry it has, for example the one LoadBinary
  // took from a file.
  if (!ValidAxis(axis_)) return;
  g_ = DeriveGeometry(ReadSrvBufReport(axis_), EnvSetting.MthodAcqDatMonit);
  cycle_ = static_cast<uint16_t>(g_.CycleDef);
}

// The qualifier is needed: without it the name would find this member, which takes no argument,
// instead of the free function.
int CSrvBufCore::CheckGeometry() const { return tavi::CheckGeometry(g_); }

int CSrvBufCore::SetChannelItem(int item, int i) {
  // The unsigned comparison refuses negative items as well: -1 becomes 4294967295, which is above
  // 45. Success changes only the local table; nothing is sent to the controller.
  if (i < 0 || i >= kMonitChMax || static_cast<unsigned>(item) > static_cast<unsigned>(kItemMax)) return -1;
  chItem_[i] = static_cast<int16_t>(item);
  return 0;
}

int32_t CSrvBufCore::Sample(int c, uint32_t j) const {
  // The limit is the size of the store, not stored_. Records not yet read give 0, because the
  // store is zeroed before each run.
  if (c < 0 || c >= kMonitChMax || j >= kMonitRcrdMax) return 0;
  return smpl_[size_t(c) * kMonitRcrdMax + j];
}

int CSrvBufCore::SetMaxRecordsForBench(int32_t records) {
  if (RunState() != kRecIdle || records <= 0 || records > static_cast<int32_t>(kMonitRcrdMax)) return -1;
  // Only the record maximum changes, and it outlasts a run start, since ClearRunState leaves g_
  // alone. ReadBufferGeometry puts the derived value back.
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
  // Both tests come before any change, so a refused start leaves the last recording and its
  // settings as they were.
  if (CheckGeometry() != 0 || RunState() != kRecIdle) return -1;
  if (recording) {
    // With no channel on there is no register to watch and nothing to
    // store: such a recording would never end.
    bool any = false;
    // Only channels the buffer really has count: with QntCh 4, an item on channel 6 alone does not
    // make a recording.
    for (int c = 0; c < g_.QntCh && c < kMonitChMax; ++c) any = any || items[c] != kItemOff;
    if (!any) return -1;
  }
  // This leaves the state idle and the cycle, mode and trigger at zero, so the callers must set
  // theirs after BeginRun, not before.
  ClearRunState();
  std::fill(smpl_.begin(), smpl_.end(), 0);
  for (int c = 0; c < kMonitChMax; ++c) {
    chItem_[c] = items[c];
    // Reading starts at each channel's ring base.
    addrRead_[c] = g_.AddrRingBase[c];
  }
  return 0;
}

int CSrvBufCore::SetChannels(const int16_t items[kMonitChMax]) {
  if (BeginRun(items, false) != 0) return -1;
  // The timer is tested after BeginRun, so an offline call still clears the run state and the
  // samples before it returns -1.
  if (!timer_) return -1;
  for (int c = 0; c < kMonitChMax; ++c) chart_.ClearSeries(c);
  chart_.ShowLegend(false);
  doneOk_ = doneErr_ = 0;
  // A channel setup begins with a stop command. It leaves mode_ at 0 and enables the timer itself,
  // where the two recording starts go through GoRecording.
  SetRunState(kRecStopSend);
  return EnableTimer();
}

int CSrvBufCore::StartNow(const int16_t items[kMonitChMax], uint16_t cycle) {
  if (BeginRun(items, true) != 0) return -1;
  if (!timer_) return -1;
  ClearForRecording();
  doneOk_ = doneErr_ = 0;
  SetRunState(kRecStartSend);
  mode_ = 1;
  // A cycle of 0 means the controller's default. BeginRun has zeroed cycle_, so it must be set
  // here, before SetScrollX computes the width from it.
  cycle_ = cycle != 0 ? cycle : static_cast<uint16_t>(g_.CycleDef);
  SetScrollX();
  return GoRecording();
}

int CSrvBufCore::StartOnTrigger(const int16_t items[kMonitChMax], uint16_t cycle, uint16_t kind, uint16_t cond,
                                uint16_t datId, uint16_t preTrg, int32_t mask, int32_t data) {
  // Tested before BeginRun, so a wrong kind leaves the last recording untouched.
  if (kind < 1 || kind > 5) return -1;
  if (BeginRun(items, true) != 0) return -1;
  if (!timer_) return -1;
  ClearForRecording();
  trgKind_ = kind;
  trgCond_ = cond;
  trgDatId_ = datId;
  preTrg_ = preTrg;
  trgMask_ = mask;
  trgDat_ = data;
  doneOk_ = doneErr_ = 0;
  // Kinds 1 to 4 first send the data id; kind 5 skips that state and begins with the trigger data.
  SetRunState(kind <= 4 ? kRecDatIdSend : kRecTrgDatSend);
  mode_ = 2;
  cycle_ = cycle;
  SetScrollX();
  return GoRecording();
}

void CSrvBufCore::Stop() {
  SendStop();
  FinishOk();
}

// ---- The state machine --------------------------------------------------------------------

bool CSrvBufCore::UseBlockPath() const {
  // This reads the SUP2 item of the axis, not the member sup2_, which is only a value kept for the
  // files. It is asked when the start has been answered, so a changed acquisition method applies
  // from the next run.
  return (static_cast<uint32_t>(ItemLong(axis_, mi::SUP2)) & kSup2BlockRead) && EnvSetting.MthodAcqDatMonit != 2;
}

void CSrvBufCore::StpStartWait() {
  // Any other result leaves the step here, and the state is looked at again at the next tick.
  if (Wait() != 1) return;
  if (UseBlockPath()) {
    // The first block is asked for at once: the first points come one
    // reply after the start instead of one tick and a reply.
    SetRunState(kRecBlkReadReq);
    StpBlkReadReq();
  } else {
    SetRunState(kRecCountReq);
  }
}

void CSrvBufCore::StpCountWait() {
  if (!TakeRecordCount(static_cast<uint32_t>(g_.QntRcrdMax), &ready_)) return;
  // New records are fetched at once; otherwise the count is asked for again, and this loop goes on
  // until the controller has recorded more.
  if (ready_ > stored_) StpRequestChunk();
  else StpCountReq();
}

void CSrvBufCore::StpRequestChunk() {
  // Needs ready_ above stored_, since the unsigned difference would wrap otherwise; StpCountWait
  // tests it. The max turns a negative chunk size into 0 instead of a huge unsigned number.
  const uint32_t n = ChunkRecords(ready_ - stored_, static_cast<uint32_t>(std::max(g_.QntRcrdChunk, 0)), stored_,
                                  static_cast<uint32_t>(g_.QntRcrdRing));
  // A sample is 32 bits, so it takes two registers: 30 records are 60 registers per channel.
  regChunk_ = static_cast<uint16_t>(2 * n);
  // cur_ changes only when the request was accepted, because StoreChunk uses it as the number of
  // records to take.
  if (AskChunk(g_.QntCh, addrRead_, n) == 0) cur_ = n;
}

void CSrvBufCore::StoreChunk() {
  if (!ChunkArrived()) return;
  for (int c = 0; c < g_.QntCh; ++c) {
    // The row of an unused channel stays zero, but stored_ still advances for all channels
    // together, so one record number means the same moment in every row.
    if (chItem_[c] == kItemOff) continue;
    for (uint32_t j = 0; j < cur_; ++j) {
      const int32_t v = ChunkSample(addrRead_[c], j);
      PlotSample(c, stored_ + j, v);
      // Channel 1, stored_ 100 and j 5 go to index 60,000 + 105 = 60,105.
      smpl_[size_t(c) * kMonitRcrdMax + stored_ + j] = v;
    }
  }
  // Advanced only after the last channel, as each channel's index starts from the old value.
  // AfterChunk follows because it is handed the read addresses and the page number, and the
  // samples above had to be fetched with the old ones.
  stored_ += cur_;
  AfterStore(followLatest_ != 0);
  AfterChunk(stored_, static_cast<uint32_t>(g_.QntRcrdMax), static_cast<uint32_t>(g_.QntRcrdRing), ready_, g_.QntCh,
             addrRead_, static_cast<uint16_t>(2 * cur_), g_.AddrRingBase, &pageNo_, g_.QntPage);
}

void CSrvBufCore::StpPageSend() { Send(CmdMonitPage, pageNo_, 0, kRecPageWait); }

CSrvBufCore::SRecRun CSrvBufCore::RunSettings() const {
  return SRecRun{mode_, cycle_, trgKind_, trgCond_, trgDatId_, preTrg_, static_cast<uint32_t>(trgMask_),
                 static_cast<uint32_t>(trgDat_)};
}

// ---- Block reads ------------------------------------------------------------------------

void CSrvBufCore::OnBlockReply() {
  // In any other state the reply is not taken here.
  if (RunState() == kRecBlkStore) TakeBulkReply(true);
}

int CSrvBufCore::RequestBlock() {
  // The count is remembered because TakeBulkReply refuses a reply that states more records than
  // were asked for.
  blkAsked_ = g_.QntRcrdBlk;
  return AskBlock(stored_, blkAsked_);
}

void CSrvBufCore::StpBlkReadReq() {
  // Emptied before the request, so that a reply left from earlier cannot be taken for the answer
  // to this one.
  ClearBlkReadRcvBuf();
  ListenBlocks(true, g_.QntCh);
  RequestBlock();
}

void CSrvBufCore::StoreBulkReply() { TakeBulkReply(false); }

void CSrvBufCore::TakeBulkReply(bool arrived) {
  // While this flag is set no request is outstanding. Only the tick asks again, which holds a
  // controller without new records to one question per 50 ms instead of one per reply.
  if (blkRetry_) {
    if (!arrived) {
      blkRetry_ = false;
      RequestBlock();
    }
    return;
  }
  CMonitBlkReply reply;
  // No reply is there yet; the next tick or arrival looks again.
  if (!reply.Read(axis_)) return;
  // Only what arrived is taken apart: a reply whose stated count is above
  // the one asked, or whose channel blocks are not all there, gives nothing.
  uint32_t take = 0;
  const int64_t records = reply.Records(g_.QntCh);
  if (records >= 0 && records <= blkAsked_) {
    const auto n = static_cast<uint32_t>(records);
    // Cut to the room left: with a maximum of 1,000, 990 stored and 30 received, 10 are taken. The
    // inner min keeps the unsigned subtraction from wrapping.
    take = std::min(n, static_cast<uint32_t>(g_.QntRcrdMax) - std::min(stored_, uint32_t(g_.QntRcrdMax)));
    for (int c = 0; c < g_.QntCh; ++c) {
      if (chItem_[c] == kItemOff) continue;
      int32_t* dst = &smpl_[size_t(c) * kMonitRcrdMax + stored_];
      // The reply is indexed with its own count n, not with take, because its channel blocks keep
      // their full length even when only part is used.
      for (uint32_t i = 0; i < take; ++i) dst[i] = reply.Sample(n, c, i);
    }
  }
  const uint32_t from = stored_;
  stored_ += take;
  // Must come before the next request, or the same reply could be read twice.
  ClearBlkReadRcvBuf();
  // The buffer is full, so no further block is asked for. The last points are drawn before the run
  // is reported as done.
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

void CSrvBufCore::PlotStored(uint32_t from, uint32_t count) {
  for (int c = 0; c < g_.QntCh; ++c) {
    if (chItem_[c] == kItemOff) continue;
    // Points are drawn from the store, not from the reply, whose buffer has been cleared by now.
    const int32_t* src = &smpl_[size_t(c) * kMonitRcrdMax];
    for (uint32_t r = from; r < from + count; ++r) PlotSample(c, r, src[r]);
  }
  AfterStore(followLatest_ != 0);
}

// ---- Scaling and plotting ------------------------------------------------------------

SScaleParams CSrvBufCore::ScaleParams() const {
  // Built from the current units at each call, so raw samples always scale with the present
  // choice.
  SScaleParams p;
  p.Lead = k_.Lead;
  p.Epls = k_.EPls;
  p.Mspd = k_.MSpd;
  p.Mcur = k_.MCur;
  p.Org = static_cast<int32_t>(k_.Org);
  p.UnitPosPls = unitPosPls_;
  p.UnitCurPct = unitCurPct_;
  p.Decimals = decimals_;
  return p;
}

void CSrvBufCore::PlotSample(int c, uint32_t r, int32_t v) {
  const int code = chItem_[c];
  const double x = double(r) * cycle_ * timeUnit_;
  // The PIO word has no line of its own; each sample adds one point to each of the eight traces.
  // The press status falls through without a point and is only stored. Callers skip channels that
  // are off.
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
  // Trace 0 is series 8 and trace 7 is series 15, behind the eight channel lines.
  chart_.AddPoint(kPioTraceSeries + trace, x, PioTraceY(value, t.Half, t.Bit, t.Height, t.Offset));
}

void CSrvBufCore::SetPioTrace(int trace, uint16_t half, uint16_t bit, uint16_t height, int16_t offset) {
  if (trace < 0 || trace >= kPioTraceSeries) return;
  // Stored before the redraw, because PlotPioBit reads the settings from here.
  pioTrace_[trace] = SPioTrace{half, bit, height, offset};
  chart_.ClearSeries(kPioTraceSeries + trace);
  for (int c = 0; c < kMonitChMax; ++c) {
    if (chItem_[c] != kItemPio) continue;
    for (uint32_t j = 0; j < stored_; ++j)
      PlotPioBit(trace, double(j) * cycle_ * timeUnit_, ScaleSample(kItemPio, Sample(c, j)));
    // The redraw uses the first channel that carries the PIO word.
    break;
  }
}

void CSrvBufCore::ReplotChannels() {
  for (int c = 0; c < kMonitChMax; ++c) {
    // PIO traces are left as they are, since their height and offset do not depend on the units.
    if (!IsPlottedItem(chItem_[c])) continue;
    chart_.ClearSeries(c);
    for (uint32_t j = 0; j < stored_; ++j)
      chart_.AddPoint(c, double(j) * cycle_ * timeUnit_, ScaleSample(chItem_[c], Sample(c, j)));
  }
  chart_.UpdateScrollRangeY();
}

void CSrvBufCore::SetUnitPosPls(int unit) {
  // Choosing the present unit returns early and saves redrawing every stored point.
  if (unit == unitPosPls_ || unit < 0 || unit > 1) return;
  unitPosPls_ = unit;
  ReplotChannels();
}

void CSrvBufCore::SetUnitCurPct(int unit) {
  if (unit == unitCurPct_ || unit < 0 || unit > 1) return;
  unitCurPct_ = unit;
  ReplotChannels();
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
  // first equal to stored_ is allowed and gives a file of no records.
  if (first > stored_) return -1;
  SMonitFileHdr h;
  uint32_t* s = h.Slot;
  s[kHdrFormat] = 0;
  s[kHdrPc] = kMonitPcFormat;
  s[kHdrCtl] = k_.Ctl;
  s[kHdrCh] = static_cast<uint32_t>(g_.QntCh);
  // Must match the count given to WriteMonitFile below: 1,000 stored and first 200 give 800 in
  // both places.
  s[kHdrRcrd] = stored_ - first;
  s[kHdrCycle] = cycle_;
  s[kHdrLead] = k_.Lead;
  s[kHdrEpls] = k_.EPls;
  s[kHdrMspd] = k_.MSpd;
  s[kHdrMcur] = k_.MCur;
  s[kHdrOrg] = k_.Org;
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
    // Each pointer is the start of the channel's row; first is passed separately and must not be
    // added here too.
    rows[c] = &smpl_[size_t(c) * kMonitRcrdMax];
  }
  return WriteMonitFile(file, h, kMonitChMax, items, rows, first, stored_ - first);
}

int CSrvBufCore::LoadBinary(const QString& file) {
  ClearData();
  SMonitFileHdr h;
  uint16_t items[kMonitChMax] = {};
  int32_t* rows[kMonitChMax];
  // The file is read straight into the store, so a failed read may leave part of it filled; that
  // is why the failure branch clears everything again.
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
  // The record maximum becomes the number loaded, so the geometry describes the file and no longer
  // a controller's buffer.
  g_.QntRcrdMax = static_cast<int32_t>(n);
  stored_ = n;
  cycle_ = static_cast<uint16_t>(s[kHdrCycle]);
  // Filled by position: controller, lead, encoder pulses, speed, current, origin. It must be set
  // before the points are drawn, as scaling uses it.
  k_ = SMonitRecConsts{s[kHdrCtl], s[kHdrLead], s[kHdrEpls], s[kHdrMspd], s[kHdrMcur], s[kHdrOrg]};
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
  // Only the low byte is kept: 0x1234 in the file becomes 0x34.
  sup2_ = static_cast<int32_t>(s[kHdrSup2] & 0xFF);
  std::memcpy(portFunc_, h.PortFunc, sizeof portFunc_);
  for (int c = 0; c < kMonitChMax; ++c) chItem_[c] = static_cast<int16_t>(items[c]);
  for (int c = 0; c < kMonitChMax; ++c) {
    chart_.ClearSeries(c);
    if (!IsPlottedItem(chItem_[c])) continue;
    for (uint32_t j = 0; j < n; ++j)
      chart_.AddPoint(c, double(j) * cycle_ * timeUnit_, ScaleSample(chItem_[c], Sample(c, j)));
  }
  ResetAxes(double(n) * cycle_);
  return 0;
}

QStringList CSrvBufCore::CsvLines() const {
  QStringList lines;
  // The values go out by position, so their order must agree with the key numbers MonitCsvKeyLine
  // expects.
  const uint32_t keys[kMonitCsvKeyCount] = {0,
                                            kMonitPcFormat,
                                            k_.Ctl,
                                            static_cast<uint32_t>(g_.QntCh),
                                            stored_,
                                            cycle_,
                                            k_.Lead,
                                            k_.EPls,
                                            k_.MSpd,
                                            k_.MCur,
                                            k_.Org,
                                            static_cast<uint32_t>(decimals_)};
  for (int k = 0; k < kMonitCsvKeyCount; ++k) lines << MonitCsvKeyLine(k, keys[k]);
  AppendCsvBody(&lines, stored_);
  return lines;
}


int CSrvBufCore::ConfirmOverwrite(int binary, int csv, const QString& file) {
  return ConfirmOverwriteMonit(binary, csv, file, MsgTextAbs(1014));
}

}  // namespace tavi

#include "moc_SrvBufCore.cpp"
