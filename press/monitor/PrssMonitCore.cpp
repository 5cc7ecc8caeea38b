/*
 * Records press monitor channels from a controller into d_->Smpl and draws them on a chart as they
 * arrive. BeginRun checks and clears a run, then timed states send the settings, wait for the
 * start and fetch the samples, either as register chunks from the controller's ring or as block
 * replies. Both ways store raw values, draw through PlotLive and advance RcrdStored, and Replot
 * can rebuild the channel curves from that store at any later time. The record in d_ also carries
 * its scaling constants, so a copy of it can be drawn without the controller.
 */
#include "press/monitor/PrssMonitCore.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "record/MonitShared.h"
#include "record/SrvBufGeometry.h"

namespace tavi {

namespace {

constexpr int kQueueBulk = 0;
constexpr uint32_t kSup2BlockRead = 1u << 13;  // the controller answers block reads
constexpr uint32_t kDefaultWaitMs = 30000;

// Shared by all engines in the process, so that a second one for the same axis can be refused.
std::atomic<uint16_t> gAxisMaskInUse{0};

bool ValidAxis(int axis) { return axis >= 0 && axis < kQntAxis; }

// v starts at 0, so an item that the call leaves unset reads as 0.
uint32_t ItemLong(int axis, MapItemRef it) {
  int32_t v = 0;
  GetMapItemLong(axis, it.Area, it.Item, 0, &v);
  return static_cast<uint32_t>(v);
}

SChartSeriesStyle Style(ChartColor color, int width) { return MonitSeriesStyle(color, kPenSolid, width); }

// {text number, item code, maker only}
const SMonitChItem kPrssItems[] = {
    {1039, 0, 0},  {1023, 1, 1},  {1432, 2, 0},  {1437, 3, 0},  {1436, 4, 0},  {1434, 5, 0},  {1435, 6, 0},
    {1431, 7, 0},  {1433, 8, 0},  {1031, 9, 0},  {1120, 11, 1}, {1545, 12, 0}, {1548, 13, 1}, {1549, 14, 1},
    {1033, 32, 1}, {1035, 34, 1}, {1036, 35, 1}, {1037, 36, 0}, {1034, 39, 1}, {1507, 45, 1},
};

}  // namespace

// Rows 0-3 are the channels over time, 4-7 the same colours for the curves over channel 1, and
// 8-15 the PIO traces; series i and i + 4 therefore match in colour.
const SChartSeriesStyle PrssSeriesStyleTbl[kPrssSeries] = {
    Style(0x0000FF, 1), Style(0xFF0000, 1), Style(0xFF00FF, 1), Style(0x008000, 1),
    Style(0x0000FF, 1), Style(0xFF0000, 1), Style(0xFF00FF, 1), Style(0x008000, 1),
    Style(0x0000FF, 2), Style(0xFF0000, 2), Style(0xFF00FF, 2), Style(0x008000, 2),
    Style(0xFFFF00, 2), Style(0x0080FF, 2), Style(0x00FF00, 2), Style(0x800080, 2),
};

std::vector<SMonitChItem> PrssMonitItemList(int model, int /*modelCode*/) {
  if (model != kPrssMonitModelRow) return {};
  return std::vector<SMonitChItem>(std::begin(kPrssItems), std::end(kPrssItems));
}

// ---- Construction ---------------------------------------------------------------------

CPrssMonitCore::CPrssMonitCore(QObject* owner, int axis, const QString& fileName, int modelCode, CChartModel& chart)
    : CMonitRecCore(owner, chart, kPrssCh), d_(std::make_unique<SMonitPrssDat>()) {
  // The steps are passed by position, so their order must stay as SetStateSteps expects it.
  SetStateSteps({[this] { StpStartWait(); }, [this] { StpCountWait(); }, [this] { StpStoreChunk(); },
                 [this] { StpBlkReadReq(); }, [this] { StpBlkStore(); }});
  SetWaitLimit(kDefaultWaitMs);
  const Raise raise = [](const char* why) { throw PrssMonitError(why); };
  const bool online =
      OpenRec(axis, fileName, &modelCode, PrssMonitItemList, {"the controller has no press monitor", 3, true}, raise);
  ClearRecord();
  // An engine that has not run yet counts as finished; ResetRun clears the flag when a run begins.
  d_->DoneOk = 1;
  unitCur_ = 0;
  SetUpChart(PrssSeriesStyleTbl, kPrssSeries);
  // Series 5-7 have channel 1 as their X, which may move back and forth, so their points must keep
  // the order of recording and not be sorted by X.
  for (int i = 5; i < 8; ++i) chart_.SetSeriesXOrder(i, kOrderNone);
  if (online) {
    AttachRec(axis, gAxisMaskInUse, "the axis has a press monitor engine already", raise);
    ReadBufferGeometry();
    // Copied into the record because PrssScaleParams takes the constants from there and not from
    // the axis.
    const SMonitRecConsts k = ReadRecConsts();
    d_->Lead = k.Lead;
    d_->EPls = k.EPls;
    d_->Org = k.Org;
    d_->MSpd = k.MSpd;
    d_->MCur = k.MCur;
    d_->Ctl = k.Ctl;
    SetScrollX();
    // Claimed last: when an earlier step throws, this class's destructor does not run and would
    // not give the axis back.
    ClaimAxis(gAxisMaskInUse);
  }
}

// DetachRec stands first in the condition so that it runs even when Ch is 0; the stop command goes
// out only if it returns true and the controller has channels.
CPrssMonitCore::~CPrssMonitCore() {
  // Whatever ran, the controller stops recording.
  if (DetachRec(gAxisMaskInUse) && d_->Ch != 0) ModbusMakerCommand(axis_, CmdMonitStart, 0, 0, 0, 0, kQueueBulk);
  LeaveRec();
}

uint16_t CPrssMonitCore::GetAxisMaskInUse() { return gAxisMaskInUse.load(); }

// Resets the whole record, geometry and channel choices included, whereas ResetRun keeps those and
// clears only the progress of a run.
void CPrssMonitCore::ClearRecord() { *d_ = SMonitPrssDat{}; }

void CPrssMonitCore::ResetAxes() { CMonitRecCore::ResetAxes(double(d_->Rcrd) * d_->BfCy); }

void CPrssMonitCore::SetScrollX() { chart_.SetScrollParamsX(0, 0, double(d_->Rcrd) * d_->BfCy * timeUnit_); }

// ---- Geometry and settings -------------------------------------------------------------

void CPrssMonitCore::ReadBufferGeometry() {
  if (!ValidAxis(axis_)) return;
  const SSrvBufGeometry g = DeriveGeometry(ReadSrvBufReport(axis_), EnvSetting.MthodAcqDatMonit);
  d_->Ch = g.QntCh;
  d_->Page = g.QntPage;
  // Clamped before the cast, as a negative count would turn into a huge unsigned one: -1 would
  // become 4294967295.
  d_->Rcrd = static_cast<uint32_t>(std::max(g.QntRcrdMax, 0));
  d_->RingRcrd = g.QntRcrdRing;
  // A frame limit below 9 bytes leaves no whole record per read; one
  // record a read still moves on.
  d_->RcrdPerRead = static_cast<uint32_t>(std::max(g.QntRcrdChunk, 1));
  // The default is kept apart from BfCy so that StartNow can fall back on it when BfCy is 0.
  d_->BfCyDflt = g.CycleDef;
  d_->BfCy = static_cast<uint16_t>(g.CycleDef);
  blkCnt_ = g.QntRcrdBlk;
  for (int c = 0; c < kPrssCh; ++c) d_->RingAddr[c] = c < g.QntCh ? g.AddrRingBase[c] : 0;
}

// Accepts four channels with a ring of 512 records, or no channels at all; two channels, for
// example, give -1. The limit on Rcrd matters to the store steps, which index Smpl by record
// number.
int CPrssMonitCore::CheckGeometry() const {
  if (d_->Page > 60 || d_->Rcrd > kPrssRcrdMax) return -1;
  return (d_->Ch == 4 && d_->RingRcrd == 512) || d_->Ch == 0 ? 0 : -1;
}

// Relies on the numeric order of the states: whatever lies between kRecCountReq and kRecPageWait
// counts as reading, and the two block states are named separately. A state inserted into that
// range changes the result.
bool CPrssMonitCore::IsReadingData() const {
  const MonitRecState s = RunState();
  return (s >= kRecCountReq && s <= kRecPageWait) || s == kRecBlkReadReq || s == kRecBlkStore;
}

// An index out of range gives 0, which the caller cannot tell from a recorded 0.
int32_t CPrssMonitCore::Sample(int c, uint32_t j) const {
  return c >= 0 && c < kPrssCh && j < kPrssRcrdMax ? d_->Smpl[c][j] : 0;
}

int CPrssMonitCore::SetChannelItem(int item, int ch) {
  if (ch < 0 || ch >= kPrssCh || item < 0 || item > kItemMax) return -1;
  d_->ChItem[ch] = static_cast<uint16_t>(item);
  return 0;
}

uint16_t CPrssMonitCore::GetPioFnc(int group, int port) const {
  return group >= 0 && group < 2 && port >= 0 && port < 16 ? d_->PioFnc[group][port] : 0;
}

void CPrssMonitCore::SetPioFnc(int group, int port, uint16_t code) {
  if (group >= 0 && group < 2 && port >= 0 && port < 16) d_->PioFnc[group][port] = code;
}

// ---- Runs -----------------------------------------------------------------------------

void CPrssMonitCore::ResetRun() {
  SMonitPrssDat& d = *d_;
  SetRunState(kRecIdle);
  d.RcrdReady = d.RcrdStored = d.RingPos = d.RcrdChunk = 0;
  std::memset(d.ReadAddr, 0, sizeof d.ReadAddr);
  d.RegChunk = d.PageNo = d.ChSet = 0;
  d.DoneOk = d.DoneErr = 0;
  blkPos_ = 0;
}

// Every check comes before the first change, so a refused call leaves the previous recording as it
// was. A channel setup passes false and needs neither a chosen channel nor the sampling mark.
int CPrssMonitCore::BeginRun(bool recording) {
  if (CheckGeometry() != 0 || RunState() != kRecIdle) return -1;
  // One recording at a time over all axes and both engines.
  if (recording && SamplingMarkTaken()) return -1;
  if (recording) {
    // Without a channel that records there is nothing to watch or store,
    // and the run would wait for ever.
    bool any = false;
    for (int c = 0; c < d_->Ch && c < kPrssCh; ++c) any = any || d_->ChItem[c] != kItemOff;
    if (!any) return -1;
  }
  ResetRun();
  std::memset(d_->Smpl, 0, sizeof d_->Smpl);
  // Has to follow ResetRun, which zeroes ReadAddr; reading starts at the ring base of each
  // channel.
  std::memcpy(d_->ReadAddr, d_->RingAddr, sizeof d_->ReadAddr);
  return 0;
}

int CPrssMonitCore::StartChannelSetup() {
  if (BeginRun(false) != 0) return -1;
  for (int c = 0; c < kPrssCh; ++c) chart_.ClearSeries(c);
  chart_.ShowLegend(false);
  if (!timer_) return -1;
  Enter(kRecStopSend);
  return EnableTimer();
}

int CPrssMonitCore::StartNow() {
  if (BeginRun(true) != 0) return -1;
  ClearForRecording();
  d_->Start = 1;
  // Must precede SetScrollX, which multiplies by BfCy and would get a time span of 0.
  if (d_->BfCy == 0) d_->BfCy = static_cast<uint16_t>(d_->BfCyDflt);
  SetScrollX();
  // The timer drives the states, so without one the run is refused before a state is entered.
  if (!timer_) return -1;
  Enter(kRecStartSend);
  return GoRecording();
}

int CPrssMonitCore::StartOnTrigger() {
  if (BeginRun(true) != 0) return -1;
  ClearForRecording();
  const uint16_t t = d_->DatType;
  if (t < 1 || t > 5) return -1;
  d_->Start = 2;
  SetScrollX();
  if (!timer_) return -1;
  // Types 1 to 4 begin with the data id, while type 5 goes straight to the trigger data.
  Enter(t <= 4 ? kRecDatIdSend : kRecTrgDatSend);
  return GoRecording();
}

// A stop by hand ends the run as a success, not as an error.
void CPrssMonitCore::Stop() {
  SendStop();
  FinishOk();
}

// ---- The state machine --------------------------------------------------------------------

uint32_t CPrssMonitCore::Sup2() const { return ItemLong(axis_, mi::SUP2); }

// The way of reading is chosen anew for each run from bit 13 of SUP2: 0x2000 leads to block reads,
// 0x1FFF to the record count and chunks.
void CPrssMonitCore::StpStartWait() {
  if (Wait() == 1) Enter((Sup2() & kSup2BlockRead) ? kRecBlkReadReq : kRecCountReq);
}

void CPrssMonitCore::StpCountWait() {
  if (!TakeRecordCount(d_->Rcrd, &d_->RcrdReady)) return;
  // With 300 records ready and 256 stored, the 44 new ones are asked for; with nothing new, the
  // count is asked again.
  if (d_->RcrdReady > d_->RcrdStored) StpRequestChunk();
  else StpCountReq();
}

void CPrssMonitCore::StpRequestChunk() {
  SMonitPrssDat& d = *d_;
  const uint32_t n = ChunkRecords(d.RcrdReady - d.RcrdStored, std::max<uint32_t>(d.RcrdPerRead, 1), d.RingPos,
                                  static_cast<uint32_t>(d.RingRcrd));
  // Each 32-bit sample takes two 16-bit registers, so 20 records make 40.
  d.RegChunk = static_cast<uint16_t>(2 * n);
  // RcrdChunk changes only when the request was accepted, since StpStoreChunk takes it as the size
  // of the answer.
  if (AskChunk(d.Ch, d.ReadAddr, n) == 0) d.RcrdChunk = n;
}

void CPrssMonitCore::StpStoreChunk() {
  if (!ChunkArrived()) return;
  SMonitPrssDat& d = *d_;
  for (int c = 0; c < d.Ch; ++c) {
    // A channel that is off keeps the zeros that BeginRun put into Smpl.
    if (d.ChItem[c] == kItemOff) continue;
    for (uint32_t j = 0; j < d.RcrdChunk; ++j) {
      const int32_t v = ChunkSample(d.ReadAddr[c], j);
      d.Smpl[c][d.RingPos + j] = v;
      PlotLive(c, d.RingPos + j, v, true);
    }
  }
  d.RcrdStored += d.RcrdChunk;
  // RingPos is not wrapped at the ring size: it runs along with RcrdStored and serves as the index
  // into Smpl. After two chunks of 20 the next record goes to index 40.
  d.RingPos += d.RcrdChunk;
  AfterStore(true);
  // Comes after the counters are advanced, because RcrdStored is passed by value and must already
  // include this chunk.
  AfterChunk(d.RcrdStored, d.Rcrd, static_cast<uint32_t>(d.RingRcrd), d.RcrdReady, d.Ch, d.ReadAddr, d.RegChunk,
             d.RingAddr, &d.PageNo, d.Page);
}

void CPrssMonitCore::StpPageSend() { Send(CmdMonitPage, d_->PageNo, 0, kRecPageWait); }

CPrssMonitCore::SRecRun CPrssMonitCore::RunSettings() const {
  const SMonitPrssDat& d = *d_;
  return SRecRun{d.Start, d.BfCy, d.DatType, d.TrgType, d.DatId, d.SetBTrg, d.Mask, d.TrgDat};
}

// ---- Block reads ------------------------------------------------------------------------

void CPrssMonitCore::StpBlkReadReq() {
  // An old reply is dropped before the first request so that it cannot be taken for the answer to
  // it.
  ClearBlkReadRcvBuf();
  blkPos_ = 0;
  ListenBlocks(true, d_->Ch);
  AskBlock(blkPos_, blkCnt_);
}

// StpBlkStore is reached both from here and as a timed step; the state check drops a reply that
// arrives when none is awaited.
void CPrssMonitCore::OnBlockReply() {
  if (RunState() == kRecBlkStore) StpBlkStore();
}

void CPrssMonitCore::StpBlkStore() {
  SMonitPrssDat& d = *d_;
  CMonitBlkReply reply;
  // Without a reply this call only watches the deadline.
  if (!reply.Read(axis_)) {
    if (Overdue()) FinishErr();
    return;
  }
  // Only the bytes received are taken apart: a stated count beyond them
  // (or beyond the buffer) gives what the received bytes hold of every
  // channel block, and nothing when the blocks are not all there.
  uint32_t take = 0;
  const int64_t records = d.Ch > 0 ? reply.Records(d.Ch) : -1;
  if (records >= 0) {
    const auto n = static_cast<uint32_t>(records);
    // Cuts the last block to the space left: with Rcrd 1000, blkPos_ 960 and n 64, take is 40. The
    // inner min keeps the unsigned subtraction from wrapping if blkPos_ were past Rcrd.
    take = std::min(n, d.Rcrd - std::min(blkPos_, d.Rcrd));
    for (int c = 0; c < d.Ch && c < kPrssCh; ++c) {
      if (d.ChItem[c] == kItemOff) continue;
      for (uint32_t i = 0; i < take; ++i) {
        const int32_t v = reply.Sample(n, c, i);
        d.Smpl[c][blkPos_ + i] = v;
        PlotLive(c, blkPos_ + i, v, false);
      }
    }
  }
  // When nothing usable came, take is 0, blkPos_ stays where it is and the same block is asked for
  // again below.
  d.RcrdStored += take;
  blkPos_ += take;
  ClearBlkReadRcvBuf();
  AfterStore(true);
  if (blkPos_ >= d.Rcrd) {
    FinishOk();
    return;
  }
  AskBlock(blkPos_, blkCnt_);
}

// ---- Scaling and plotting ------------------------------------------------------------

SScaleParams PrssScaleParams(const SMonitPrssDat& d, int unitCur, int decimals) {
  SScaleParams p;
  p.Lead = d.Lead;
  p.Epls = d.EPls;
  p.Mspd = d.MSpd;
  p.Mcur = d.MCur;
  p.Org = static_cast<int32_t>(d.Org);
  p.UnitPosPls = 0;
  p.UnitCurPct = unitCur;
  p.Decimals = decimals;
  return p;
}

SScaleParams CPrssMonitCore::ScaleParams() const { return PrssScaleParams(*d_, unitCur_, decimals_); }

// Draws one new sample over time only; the curves over channel 1 are made by Replot. A PIO sample
// fans out into all its traces, and a kItemPrssStat sample is stored but not drawn.
void CPrssMonitCore::PlotLive(int c, uint32_t rec, int32_t v, bool pio) {
  const int code = d_->ChItem[c];
  if (code == kItemPio) {
    if (!pio) return;  // the block path draws no PIO traces while it reads
    const double y = ScaleSample(kItemPio, v);
    for (int t = 0; t < kPrssPioTraces; ++t) PlotPioBit(t, X(rec), y);
  } else if (code != kItemPrssStat) {
    chart_.AddPoint(c, X(rec), ScaleSample(code, v));
  }
}

void CPrssMonitCore::PlotPioBit(int trace, double x, double value) {
  if (trace < 0 || trace >= kPrssPioTraces) return;
  const SMonitPioTrace& t = d_->PioTrace[trace];
  // The number of traces doubles as the offset, because eight other series come before the eight
  // traces: trace 2 is series 10.
  chart_.AddPoint(kPrssPioTraces + trace, x,
                  PioTraceY(value, static_cast<uint16_t>(t.Word), static_cast<uint16_t>(t.Bit), t.Scale, t.Ofs));
}

void CPrssMonitCore::SetPioTrace(int trace, int16_t word, int16_t bit, uint16_t scale, int16_t ofs) {
  if (trace < 0 || trace >= kPrssPioTraces) return;
  SMonitPioTrace& t = d_->PioTrace[trace];
  // Unchanged settings return early and save clearing and redrawing the trace.
  if (t.Word == word && t.Bit == bit && t.Scale == scale && t.Ofs == ofs) return;
  t = SMonitPioTrace{word, bit, scale, ofs};
  chart_.ClearSeries(kPrssPioTraces + trace);
  for (int c = 0; c < kPrssCh; ++c) {
    if (d_->ChItem[c] != kItemPio) continue;
    for (uint32_t j = 0; j < d_->RcrdStored && j < kPrssRcrdMax; ++j)
      PlotPioBit(trace, X(j), ScaleSample(kItemPio, d_->Smpl[c][j]));
    // The trace is rebuilt from the first PIO channel alone.
    break;
  }
}

void CPrssMonitCore::Replot() {
  const SMonitPrssDat& d = *d_;
  // Capped at the array size, as the count may come from a record handed to CopyFrom.
  const uint32_t n = std::min(d.RcrdStored, kPrssRcrdMax);
  for (int i = 0; i < kPrssCh; ++i) {
    if (!IsPlottedItem(d.ChItem[i])) continue;
    chart_.ClearSeries(i);
    chart_.ClearSeries(i + 4);
    if (i > 0) chart_.SetSeriesXOrder(i + 4, kOrderNone);
    for (uint32_t j = 0; j < n; ++j) {
      const double y = ScaleSample(d.ChItem[i], d.Smpl[i][j]);
      chart_.AddPoint(i, X(j), y);
      // Pairs the two channels by record number: for i = 2, series 6 gets channel 1's value of
      // record j as X and channel 3's as Y.
      if (i > 0) chart_.AddPoint(i + 4, ScaleSample(d.ChItem[0], d.Smpl[0][j]), y);
    }
  }
}

// Smpl holds raw values, so another unit needs only a redraw; the Y range is updated afterwards,
// once the new points are in place.
void CPrssMonitCore::SetUnitCurPct(int unit) {
  if (unit == unitCur_ || unit < 0 || unit > 1) return;
  unitCur_ = unit;
  Replot();
  chart_.UpdateScrollRangeY();
}

int CPrssMonitCore::CopyFrom(const SMonitPrssDat* src) {
  if (src != d_.get()) {  // a copy of itself only draws again
    ClearRecord();
    if (src) *d_ = *src;
  }
  // Replot clears just the series of plotted items, so curves that the new record does not use
  // have to be removed here. A null src leaves an empty record and an empty chart.
  chart_.ClearAllSeries();
  Replot();
  ResetAxes();
  return 0;
}

}  // namespace tavi

#include "moc_PrssMonitCore.cpp"
