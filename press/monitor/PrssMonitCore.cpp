#include "press/monitor/PrssMonitCore.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "monitor/srvbuf/MonitShared.h"
#include "monitor/srvbuf/SrvBufGeometry.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kStateMs = 50;
constexpr int kQueueBulk = 0;
constexpr int kQueuePrio = 1;
constexpr uint32_t kSup2PreTrg = 1u << 12;     // the controller keeps records before the trigger
constexpr uint32_t kSup2BlockRead = 1u << 13;  // it answers block reads
constexpr int kModelRowMax = 53;
constexpr int kPressModelRow = 37;              // the servo press controller (CT37)
constexpr uint32_t kDefaultWaitMs = 30000;

std::atomic<uint16_t> gAxisMaskInUse{0};

bool ValidAxis(int axis) { return axis >= 0 && axis < kQntAxis; }

uint32_t ItemLong(int axis, MapItemRef it) {
  int32_t v = 0;
  GetMapItemLong(axis, it.Area, it.Item, 0, &v);
  return static_cast<uint32_t>(v);
}

inline int32_t Be32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

SChartSeriesStyle Style(ChartColor color, int width) {
  SChartSeriesStyle s;
  s.color = color;
  s.penStyle = kPenSolid;
  s.penMode = kPenModeCopy;
  s.penWidth = width;
  s.horizAxis = 1;
  s.vertAxis = 0;
  return s;
}

// {text number, item code, maker only}
const SMonitChItem kPrssItems[] = {
    {1039, 0, 0},  {1023, 1, 1},  {1432, 2, 0},  {1437, 3, 0},  {1436, 4, 0},  {1434, 5, 0},  {1435, 6, 0},
    {1431, 7, 0},  {1433, 8, 0},  {1031, 9, 0},  {1120, 11, 1}, {1545, 12, 0}, {1548, 13, 1}, {1549, 14, 1},
    {1033, 32, 1}, {1035, 34, 1}, {1036, 35, 1}, {1037, 36, 0}, {1034, 39, 1}, {1507, 45, 1},
};

}  // namespace

const SChartSeriesStyle PrssSeriesStyleTbl[kPrssSeries] = {
    Style(0x0000FF, 1), Style(0xFF0000, 1), Style(0xFF00FF, 1), Style(0x008000, 1),
    Style(0x0000FF, 1), Style(0xFF0000, 1), Style(0xFF00FF, 1), Style(0x008000, 1),
    Style(0x0000FF, 2), Style(0xFF0000, 2), Style(0xFF00FF, 2), Style(0x008000, 2),
    Style(0xFFFF00, 2), Style(0x0080FF, 2), Style(0x00FF00, 2), Style(0x800080, 2),
};

std::vector<SMonitChItem> PrssMonitItemList(int model, int /*modelCode*/) {
  if (model != kPressModelRow) return {};
  return std::vector<SMonitChItem>(std::begin(kPrssItems), std::end(kPrssItems));
}

const std::array<CPrssMonitCore::Step, kQntPrssMonitState> CPrssMonitCore::kStateTbl = {
    &CPrssMonitCore::StpIdle,        &CPrssMonitCore::StpStopSend,     &CPrssMonitCore::StpStopWait,
    &CPrssMonitCore::StpSetChSend,   &CPrssMonitCore::StpSetChWait,    &CPrssMonitCore::StpStartSend,
    &CPrssMonitCore::StpStartWait,   &CPrssMonitCore::StpCountReq,     &CPrssMonitCore::StpCountWait,
    &CPrssMonitCore::StpRequestChunk, &CPrssMonitCore::StpStoreChunk,  &CPrssMonitCore::StpPageSend,
    &CPrssMonitCore::StpPageWait,    &CPrssMonitCore::FinishOk,        &CPrssMonitCore::FinishErr,
    &CPrssMonitCore::StpDatIdSend,   &CPrssMonitCore::StpDatIdWait,    &CPrssMonitCore::StpMaskSend,
    &CPrssMonitCore::StpMaskWait,    &CPrssMonitCore::StpTrgDatSend,   &CPrssMonitCore::StpTrgDatWait,
    &CPrssMonitCore::StpTrgTypeSend, &CPrssMonitCore::StpTrgTypeWait,  &CPrssMonitCore::StpPreTrgSend,
    &CPrssMonitCore::StpPreTrgWait,  &CPrssMonitCore::StpBlkReadReq,   &CPrssMonitCore::StpBlkStore,
};

// ---- Construction ---------------------------------------------------------------------

CPrssMonitCore::CPrssMonitCore(QObject* owner, int axis, const QString& fileName, int modelCode, CChartModel& chart)
    : QObject(owner), chart_(chart), stateTbl_(kStateTbl), d_(std::make_unique<SMonitPrssDat>()),
      waitLimitMs_(kDefaultWaitMs) {
  barYShown_ = [] { return true; };
  const bool online = ValidAxis(axis);
  auto fail = [&](const char* why) {
    if (counted_) CountMonitTimer(-1);
    counted_ = false;
    throw PrssMonitError(why);
  };
  if (online) {
    CountMonitTimer(1);
    counted_ = true;
  }
  int model = -1;
  const bool withFile = !online && fileName != QStringLiteral("0");
  if (online) {
    modelCode = GetCntlrModelCode(axis);
    model = GetAxisModel(axis);
  } else {
    if (withFile) modelCode = ReadFileModelCode(fileName);
    if (modelCode < 0) fail("the recording's header cannot be read");
    model = CntlrTypeToModel(static_cast<uint16_t>(modelCode));
    if (model < 0 || model > kModelRowMax) fail("the recording's controller model is unknown");
  }
  items_ = PrssMonitItemList(model, modelCode);
  if (online && items_.empty()) fail("the controller has no press monitor");
  timeUnit_ = 1.0;
  if (online) {
    dlLeft_ = PosDecimals(axis);
  } else if (withFile) {
    dlLeft_ = ReadFileDecimals(fileName);
    if (dlLeft_ < 0) {
      DspMsgErr(kErrFileRead, -1, -1);
      fail("the recording's decimals are not 0, 2 or 3");
    }
  } else {
    dlLeft_ = 3;
  }
  ClearRecord();
  d_->DoneOk = 1;
  unitCur_ = 0;
  SetUpChart();
  if (online) {
    if (gAxisMaskInUse.load() >> axis & 1u) fail("the axis has a press monitor engine already");
    axis_ = axis;
    timer_ = new QTimer(this);
    timer_->setInterval(kStateMs);
    connect(timer_, &QTimer::timeout, this, [this] { OnStateTimer(); });
    ReadBufferGeometry();
    d_->Lead = ItemLong(axis, mi::LEAD);
    d_->EPls = ItemLong(axis, {8, 11});  // EPLS
    d_->Org = ItemLong(axis, mi::ORG);
    d_->MSpd = ItemLong(axis, {3, 25});  // MSPD
    d_->MCur = ItemLong(axis, {3, 4});   // MCUR
    d_->Ctl = tavi::GetCntlrId(axis);
    SetScrollX();
    gAxisMaskInUse.fetch_or(static_cast<uint16_t>(1u << axis));
  }
}

CPrssMonitCore::~CPrssMonitCore() {
  if (listening_) StopBlockReplies();
  if (timer_) timer_->stop();
  if (ValidAxis(axis_)) {
    gAxisMaskInUse.fetch_and(static_cast<uint16_t>(~(1u << axis_)));
    // Whatever ran, the controller stops recording.
    if (d_->Ch != 0) ModbusMakerCommand(axis_, CmdMonitStart, 0, 0, 0, 0, kQueueBulk);
  }
  if (counted_) CountMonitTimer(-1);
  if (SamplingMarkHeldBy(axis_)) ReleaseSamplingMark();
}

uint16_t CPrssMonitCore::GetAxisMaskInUse() { return gAxisMaskInUse.load(); }

void CPrssMonitCore::ClearRecord() { *d_ = SMonitPrssDat{}; }

void CPrssMonitCore::SetUpChart() {
  for (int i = 0; i < kPrssSeries; ++i) chart_.SetSeriesStyle(i, PrssSeriesStyleTbl[i]);
  for (int i = 5; i < 8; ++i) chart_.SetSeriesXOrder(i, kOrderNone);
  SetTimeUnit(timeUnit_);
  chart_.SetRangeX(0, 1000 * timeUnit_);
  chart_.SetAxisTitles(QString(), QStringLiteral("[msec]"), QString(), QString(), QString());
  chart_.SetDecimalsX(0);
  chart_.SetDecimalsY(dlLeft_);
  chart_.SetResolutionY(dlLeft_ == 3 ? 0.001 : 0.01);
  chart_.SetRangeY(-1000.0, 1000.0);
  chart_.UpdateScrollRangeY();
  chart_.SetScrollPosY(0.0);
  chart_.UpdateScrollPageY();
}

void CPrssMonitCore::ResetAxes() {
  SetTimeUnit(timeUnit_);
  chart_.SetRangeX(0, 1000 * timeUnit_);
  SetScrollX();
  chart_.SetResolutionY(dlLeft_ == 3 ? 0.001 : 0.01);
  chart_.SetRangeY(-1000.0, 1000.0);
  chart_.UpdateScrollRangeY();
  chart_.SetScrollPosY(0.0);
  chart_.UpdateScrollPageY();
}

void CPrssMonitCore::SetScrollX() { chart_.SetScrollParamsX(0, 0, double(d_->Rcrd) * d_->BfCy * timeUnit_); }

// ---- Geometry and settings -------------------------------------------------------------

void CPrssMonitCore::ReadBufferGeometry() {
  if (!ValidAxis(axis_)) return;
  const SSrvBufGeometry g = DeriveGeometry(ReadSrvBufReport(axis_), EnvSetting.MthodAcqDatMonit);
  d_->Ch = g.QntCh;
  d_->Page = g.QntPage;
  d_->Rcrd = static_cast<uint32_t>(std::max(g.QntRcrdMax, 0));
  d_->RingRcrd = g.QntRcrdRing;
  // A frame limit below 9 bytes leaves no whole record per read; one
  // record a read still moves on.
  d_->RcrdPerRead = static_cast<uint32_t>(std::max(g.QntRcrdChunk, 1));
  d_->BfCyDflt = g.CycleDef;
  d_->BfCy = static_cast<uint16_t>(g.CycleDef);
  blkCnt_ = g.QntRcrdBlk;
  for (int c = 0; c < kPrssCh; ++c) d_->RingAddr[c] = c < g.QntCh ? g.AddrRingBase[c] : 0;
}

int CPrssMonitCore::CheckGeometry() const {
  if (d_->Page > 60 || d_->Rcrd > kPrssRcrdMax) return -1;
  return (d_->Ch == 4 && d_->RingRcrd == 512) || d_->Ch == 0 ? 0 : -1;
}

bool CPrssMonitCore::IsReadingData() const {
  const int s = d_->State;
  return (s >= kPmCountReq && s <= kPmPageWait) || s == kPmBlkReadReq || s == kPmBlkStore;
}

int CPrssMonitCore::GetChannelTextNo(int ch) const {
  const int code = GetChannelItem(ch);
  for (const SMonitChItem& e : items_)
    if (e.Code == code) return e.MsgNo;
  return -1;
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
  d.State = 0;
  d.RcrdReady = d.RcrdStored = d.RingPos = d.RcrdChunk = 0;
  std::memset(d.ReadAddr, 0, sizeof d.ReadAddr);
  d.RegChunk = d.PageNo = d.ChSet = 0;
  d.DoneOk = d.DoneErr = 0;
  blkPos_ = 0;
}

int CPrssMonitCore::BeginRun(bool recording) {
  if (CheckGeometry() != 0 || d_->State != kPmIdle) return -1;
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
  std::memcpy(d_->ReadAddr, d_->RingAddr, sizeof d_->ReadAddr);
  return 0;
}

int CPrssMonitCore::EnableTimer() {
  if (!timer_) return -1;
  timer_->start();
  return 0;
}

int CPrssMonitCore::StartChannelSetup() {
  if (BeginRun(false) != 0) return -1;
  for (int c = 0; c < kPrssCh; ++c) chart_.ClearSeries(c);
  chart_.ShowLegend(false);
  if (!timer_) return -1;
  Enter(kPmStopSend);
  return EnableTimer();
}

int CPrssMonitCore::StartNow() {
  if (BeginRun(true) != 0) return -1;
  chart_.ClearAllSeries();
  chart_.SetScrollPosX(0);
  chart_.UpdateScrollRangeY();
  CentreScrollY();
  d_->Start = 1;
  if (d_->BfCy == 0) d_->BfCy = static_cast<uint16_t>(d_->BfCyDflt);
  SetScrollX();
  if (!timer_) return -1;
  Enter(kPmStartSend);
  EnableTimer();
  TakeSamplingMark(axis_);
  return 0;
}

int CPrssMonitCore::StartOnTrigger() {
  if (BeginRun(true) != 0) return -1;
  chart_.ClearAllSeries();
  chart_.SetScrollPosX(0);
  chart_.UpdateScrollRangeY();
  CentreScrollY();
  const uint16_t t = d_->DatType;
  if (t < 1 || t > 5) return -1;
  d_->Start = 2;
  SetScrollX();
  if (!timer_) return -1;
  Enter(t <= 4 ? kPmDatIdSend : kPmTrgDatSend);
  EnableTimer();
  TakeSamplingMark(axis_);
  return 0;
}

void CPrssMonitCore::Stop() {
  if (ValidAxis(axis_)) ModbusMakerCommand(axis_, CmdMonitStart, 0, 0, 0, 0, kQueuePrio);
  FinishOk();
}

// ---- The state machine --------------------------------------------------------------------

void CPrssMonitCore::OnStateTimer() {
  if (timer_) timer_->stop();
  if (ValidAxis(axis_)) {
    if (!IsAxisCnct(axis_)) {
      // A lost axis ends the run with the error flag and gives the
      // sampling mark back, so nobody waits for it for ever.
      if (d_->State != kPmIdle) FinishErr();
      d_->State = kPmIdle;
    }
    if (d_->State < 0 || d_->State >= kQntPrssMonitState) d_->State = kPmIdle;
    (this->*stateTbl_[static_cast<size_t>(d_->State)])();
  }
  if (timer_) timer_->start();
}

void CPrssMonitCore::Enter(int state) {
  d_->State = state;
  waitSince_ = TimeGetMs();
}

void CPrssMonitCore::Send(int cmd, int p1, int p2, int next) {
  if (SendMonitCmd(axis_, cmd, p1, p2) != 0) FinishErr();
  else Enter(next);
}

int CPrssMonitCore::Wait() {
  const int r = WaitMonitCmd(axis_);
  if (r < 0) FinishErr();
  else if (r == 0 && DiffTimeMs(TimeGetMs(), waitSince_) > waitLimitMs_) FinishErr();
  return r;
}

uint32_t CPrssMonitCore::Sup2() const { return ItemLong(axis_, mi::SUP2); }

void CPrssMonitCore::StpIdle() {}

void CPrssMonitCore::StpStopSend() {
  d_->ChSet = 0;
  Send(CmdMonitStart, 0, 0, kPmStopWait);
}

void CPrssMonitCore::StpStopWait() {
  if (Wait() == 1) StpSetChSend();
}

void CPrssMonitCore::StpSetChSend() { Send(CmdMonitSetCh, d_->ChSet, d_->ChItem[d_->ChSet], kPmSetChWait); }

void CPrssMonitCore::StpSetChWait() {
  if (Wait() != 1) return;
  if (d_->ChSet + 1 >= d_->Ch || d_->ChSet + 1 >= kPrssCh) {
    FinishOk();
    return;
  }
  ++d_->ChSet;
  StpSetChSend();
}

void CPrssMonitCore::StpStartSend() { Send(CmdMonitStart, d_->Start, d_->BfCy, kPmStartWait); }

void CPrssMonitCore::StpStartWait() {
  if (Wait() == 1) Enter((Sup2() & kSup2BlockRead) ? kPmBlkReadReq : kPmCountReq);
}

void CPrssMonitCore::StpCountReq() {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis_, mi::MNRC.Area, mi::MNRC.Item, 0, &addr, &len);
  if (addr == 0 || len == 0) {
    FinishErr();
    return;
  }
  SetMonitSrvCntRcvd(axis_, 0);
  if (ModbusReadRegisters(axis_, addr, len, kQueueBulk) != 0) {
    FinishErr();
    return;
  }
  Enter(kPmCountWait);
}

void CPrssMonitCore::StpCountWait() {
  if (!IsMonitSrvCntRcvd(axis_)) {
    if (DiffTimeMs(TimeGetMs(), waitSince_) > waitLimitMs_) FinishErr();
    return;
  }
  SetMonitSrvCntRcvd(axis_, 0);
  d_->RcrdReady = std::min(ItemLong(axis_, mi::MNRC), d_->Rcrd);
  if (d_->RcrdReady > d_->RcrdStored) StpRequestChunk();
  else StpCountReq();
}

void CPrssMonitCore::StpRequestChunk() {
  SMonitPrssDat& d = *d_;
  const uint32_t ring = static_cast<uint32_t>(d.RingRcrd);
  uint32_t n = std::min(d.RcrdReady - d.RcrdStored, std::max<uint32_t>(d.RcrdPerRead, 1));
  const uint32_t p = d.RingPos % ring;
  if (p + n > ring) n = ring - p;  // a chunk never crosses the end of a ring
  d.RegChunk = static_cast<uint16_t>(2 * n);
  SetRegReadRcvd(axis_, 0);
  for (int c = 0; c < d.Ch; ++c)
    if (d.ChItem[c] != kItemOff) SetWatchRegAddr(axis_, static_cast<uint16_t>(d.ReadAddr[c] + d.RegChunk - 1));
  for (int c = 0; c < d.Ch; ++c) {
    if (d.ChItem[c] == kItemOff) continue;
    if (ModbusReadRegisters(axis_, d.ReadAddr[c], d.RegChunk, kQueueBulk) != 0) {
      FinishErr();
      return;
    }
  }
  d.RcrdChunk = n;
  Enter(kPmStoreChunk);
}

void CPrssMonitCore::StpStoreChunk() {
  if (!IsRegReadRcvd(axis_)) {
    if (DiffTimeMs(TimeGetMs(), waitSince_) > waitLimitMs_) FinishErr();
    return;
  }
  SMonitPrssDat& d = *d_;
  for (int c = 0; c < d.Ch; ++c) {
    if (d.ChItem[c] == kItemOff) continue;
    for (uint32_t j = 0; j < d.RcrdChunk; ++j) {
      int32_t v = 0;
      GetRegImgLong(axis_, d.ReadAddr[c] + static_cast<int>(2 * j), &v);
      d.Smpl[c][d.RingPos + j] = v;
      PlotLive(c, d.RingPos + j, v, true);
    }
  }
  d.RcrdStored += d.RcrdChunk;
  d.RingPos += d.RcrdChunk;
  AfterStore();
  if (d.RcrdStored >= d.Rcrd) {
    FinishOk();
  } else if (d.RcrdStored % static_cast<uint32_t>(d.RingRcrd) != 0) {
    for (int c = 0; c < d.Ch; ++c) d.ReadAddr[c] = static_cast<uint16_t>(d.ReadAddr[c] + d.RegChunk);
    if (d.RcrdReady > d.RcrdStored) StpRequestChunk();
    else StpCountReq();
  } else {
    ++d.PageNo;
    if (d.PageNo == d.Page) {
      FinishOk();
      return;
    }
    std::memcpy(d.ReadAddr, d.RingAddr, sizeof d.ReadAddr);
    StpPageSend();
  }
}

void CPrssMonitCore::StpPageSend() { Send(CmdMonitPage, d_->PageNo, 0, kPmPageWait); }

void CPrssMonitCore::StpPageWait() {
  if (Wait() == 1) StpCountReq();
}

void CPrssMonitCore::FinishOk() {
  if (d_->State >= kPmStartSend && SamplingMarkTaken()) ReleaseSamplingMark();
  if (listening_) StopBlockReplies();
  listening_ = false;
  d_->State = kPmIdle;
  d_->DoneOk = 1;
}

void CPrssMonitCore::FinishErr() {
  if (d_->State >= kPmStartSend && SamplingMarkTaken()) ReleaseSamplingMark();
  if (listening_) StopBlockReplies();
  listening_ = false;
  d_->State = kPmIdle;
  d_->DoneErr = 1;
}

void CPrssMonitCore::StpDatIdSend() { Send(CmdMonitDatId, d_->DatId, 0, kPmDatIdWait); }

void CPrssMonitCore::StpDatIdWait() {
  if (Wait() != 1) return;
  const uint16_t t = d_->DatType;
  if (t == 3 || t == 4) Enter(d_->TrgType >= 8 ? kPmMaskSend : kPmTrgDatSend);
  else Enter(kPmTrgTypeSend);
}

void CPrssMonitCore::StpMaskSend() {
  Send(CmdMonitTrgMask, static_cast<int>(d_->Mask >> 16), static_cast<int>(d_->Mask & 0xFFFF), kPmMaskWait);
}

void CPrssMonitCore::StpMaskWait() {
  if (Wait() == 1) Enter(kPmTrgDatSend);
}

void CPrssMonitCore::StpTrgDatSend() {
  Send(CmdMonitTrgDat, static_cast<int>(d_->TrgDat >> 16), static_cast<int>(d_->TrgDat & 0xFFFF), kPmTrgDatWait);
}

void CPrssMonitCore::StpTrgDatWait() {
  if (Wait() == 1) Enter(kPmTrgTypeSend);
}

void CPrssMonitCore::StpTrgTypeSend() { Send(CmdMonitTrgType, d_->DatType, d_->TrgType, kPmTrgTypeWait); }

void CPrssMonitCore::StpTrgTypeWait() {
  if (Wait() == 1) Enter((Sup2() & kSup2PreTrg) ? kPmPreTrgSend : kPmStartSend);
}

void CPrssMonitCore::StpPreTrgSend() { Send(CmdMonitPreTrg, 0, d_->SetBTrg, kPmPreTrgWait); }

void CPrssMonitCore::StpPreTrgWait() {
  if (Wait() == 1) Enter(kPmStartSend);
}

// ---- Block reads ------------------------------------------------------------------------

void CPrssMonitCore::StpBlkReadReq() {
  ClearBlkReadRcvBuf();
  blkPos_ = 0;
  if (!listening_) {
    listening_ = true;
    ListenBlockReplies(this, axis_, d_->Ch, [this] { OnBlockReply(); });
  }
  if (ModbusBlockRead(axis_, blkPos_, blkCnt_, kQueueBulk) != 0) FinishErr();
  else Enter(kPmBlkStore);
}

void CPrssMonitCore::OnBlockReply() {
  if (d_->State == kPmBlkStore) StpBlkStore();
}

void CPrssMonitCore::StpBlkStore() {
  SMonitPrssDat& d = *d_;
  // The reply is copied out of the link's buffer under the axis's lock.
  uint8_t buf[kBlkReadBuf];
  const size_t len = ReadBlkReadRcvBuf(axis_, buf, sizeof buf);
  if (len < 2 || buf[1] != 0x46) {
    if (DiffTimeMs(TimeGetMs(), waitSince_) > waitLimitMs_) FinishErr();
    return;
  }
  // Only the bytes received are taken apart: a stated count beyond them
  // (or beyond the buffer) gives what the received bytes hold of every
  // channel block, and nothing when the blocks are not all there.
  uint32_t take = 0;
  if (len >= 4 && d.Ch > 0) {
    const uint32_t n = uint32_t(buf[2]) << 8 | buf[3];
    const uint64_t need = 4 + uint64_t(d.Ch) * n * 4;
    if (need <= len) {
      take = std::min(n, d.Rcrd - std::min(blkPos_, d.Rcrd));
      for (int c = 0; c < d.Ch && c < kPrssCh; ++c) {
        if (d.ChItem[c] == kItemOff) continue;
        const uint8_t* p = buf + 4 + size_t(c) * n * 4;
        for (uint32_t i = 0; i < take; ++i, p += 4) {
          const int32_t v = Be32(p);
          d.Smpl[c][blkPos_ + i] = v;
          PlotLive(c, blkPos_ + i, v, false);
        }
      }
    }
  }
  d.RcrdStored += take;
  blkPos_ += take;
  ClearBlkReadRcvBuf();
  AfterStore();
  if (blkPos_ >= d.Rcrd) {
    FinishOk();
    return;
  }
  if (ModbusBlockRead(axis_, blkPos_, blkCnt_, kQueueBulk) != 0) FinishErr();
  else Enter(kPmBlkStore);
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

SScaleParams CPrssMonitCore::ScaleParams() const { return PrssScaleParams(*d_, unitCur_, dlLeft_); }

double CPrssMonitCore::ScaleSample(int code, int32_t raw) const { return tavi::ScaleSample(code, raw, ScaleParams()); }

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
  chart_.AddPoint(kPrssPioTraces + trace, x,
                  PioTraceY(value, static_cast<uint16_t>(t.Word), static_cast<uint16_t>(t.Bit), t.Scale, t.Ofs));
}

void CPrssMonitCore::SetPioTrace(int trace, int16_t word, int16_t bit, uint16_t scale, int16_t ofs) {
  if (trace < 0 || trace >= kPrssPioTraces) return;
  SMonitPioTrace& t = d_->PioTrace[trace];
  if (t.Word == word && t.Bit == bit && t.Scale == scale && t.Ofs == ofs) return;
  t = SMonitPioTrace{word, bit, scale, ofs};
  chart_.ClearSeries(kPrssPioTraces + trace);
  for (int c = 0; c < kPrssCh; ++c) {
    if (d_->ChItem[c] != kItemPio) continue;
    for (uint32_t j = 0; j < d_->RcrdStored && j < kPrssRcrdMax; ++j)
      PlotPioBit(trace, X(j), ScaleSample(kItemPio, d_->Smpl[c][j]));
    break;
  }
}

void CPrssMonitCore::Replot() {
  const SMonitPrssDat& d = *d_;
  const uint32_t n = std::min(d.RcrdStored, kPrssRcrdMax);
  for (int i = 0; i < kPrssCh; ++i) {
    if (!IsPlottedItem(d.ChItem[i])) continue;
    chart_.ClearSeries(i);
    chart_.ClearSeries(i + 4);
    if (i > 0) chart_.SetSeriesXOrder(i + 4, kOrderNone);
    for (uint32_t j = 0; j < n; ++j) {
      const double y = ScaleSample(d.ChItem[i], d.Smpl[i][j]);
      chart_.AddPoint(i, X(j), y);
      if (i > 0) chart_.AddPoint(i + 4, ScaleSample(d.ChItem[0], d.Smpl[0][j]), y);
    }
  }
}

void CPrssMonitCore::SetUnitCurPct(int unit) {
  if (unit == unitCur_ || unit < 0 || unit > 1) return;
  unitCur_ = unit;
  Replot();
  chart_.UpdateScrollRangeY();
}

void CPrssMonitCore::SetTimeUnit(double t) {
  if (t < 0) t = 1.0;
  timeUnit_ = t;
  chart_.SetResolutionX(t);
}

int CPrssMonitCore::CopyFrom(const SMonitPrssDat* src) {
  if (src != d_.get()) {  // a copy of itself only draws again
    ClearRecord();
    if (src) *d_ = *src;
  }
  chart_.ClearAllSeries();
  Replot();
  ResetAxes();
  return 0;
}

void CPrssMonitCore::AfterStore() {
  chart_.FollowLatestX();
  if (barYShown_()) {
    chart_.UpdateScrollRangeY();
    CentreScrollY();
  }
}

void CPrssMonitCore::CentreScrollY() {
  double lo = 0, hi = 0;
  chart_.GetRangeY(&lo, &hi);
  chart_.SetScrollPosY((lo + hi) * 0.5);
  chart_.ScrollRangeY();
}

void CPrssMonitCore::PlottedRange(double* lo, double* hi) const {
  bool any = false;
  *lo = *hi = 0.0;
  for (int c = 0; c < kPrssCh; ++c) {
    if (!IsPlottedItem(d_->ChItem[c])) continue;
    const double a = chart_.GetSeriesMinY(c), b = chart_.GetSeriesMaxY(c);
    *lo = any ? std::min(*lo, a) : a;
    *hi = any ? std::max(*hi, b) : b;
    any = true;
  }
}

}  // namespace tavi
