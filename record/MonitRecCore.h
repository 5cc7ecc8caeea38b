#pragma once
// CMonitRecCore: what the two recording engines do alike, the servo
// waveform engine (CSrvBufCore) and the press monitor engine
// (CPrssMonitCore). Both drive the recorder inside one controller through
// the same 27 states on a 50 ms timer, read the records back by register
// chunks of a page window or by block reads, scale them with the same
// constants and draw them into a chart model, and keep their recordings in
// the same file header. The base holds the timer, the chart hand-off, the
// opening of an engine (online, from a file, or empty), the command
// exchange of the states, the register and block reading, and the CSV
// body; each engine keeps its own store, its record layout, its starts and
// what its own recordings differ in.
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/StepRunner.h"
#include "link/ModbusReply.h"
#include "chart/ChartModel.h"
#include "record/SrvBufCatalog.h"

class QTimer;

namespace tavi {

// The states of a run, one numbering for both engines and the sequences
// that watch them; they are also the steps of the engines' runner.
enum class MonitRecState : int {
  kRecIdle = 0,
  kRecStopSend, kRecStopWait, kRecSetChSend, kRecSetChWait,         // 1-4 channel setup
  kRecStartSend, kRecStartWait,                                      // 5-6
  kRecCountReq, kRecCountWait, kRecRequestChunk, kRecStoreChunk,     // 7-10 register path
  kRecPageSend, kRecPageWait,                                        // 11-12
  kRecFinishOk, kRecFinishErr,                                       // 13-14 (never rested in)
  kRecDatIdSend, kRecDatIdWait, kRecMaskSend, kRecMaskWait,          // 15-18 trigger
  kRecTrgDatSend, kRecTrgDatWait, kRecTrgTypeSend, kRecTrgTypeWait,  // 19-22
  kRecPreTrgSend, kRecPreTrgWait,                                    // 23-24
  kRecBlkReadReq, kRecBlkStore,                                      // 25-26 block path
  kCount
};
// The states by their short names (kCount stays the enum's own).
using MonitRecState::kRecIdle, MonitRecState::kRecStopSend, MonitRecState::kRecStopWait,
    MonitRecState::kRecSetChSend, MonitRecState::kRecSetChWait, MonitRecState::kRecStartSend,
    MonitRecState::kRecStartWait, MonitRecState::kRecCountReq, MonitRecState::kRecCountWait,
    MonitRecState::kRecRequestChunk, MonitRecState::kRecStoreChunk, MonitRecState::kRecPageSend,
    MonitRecState::kRecPageWait, MonitRecState::kRecFinishOk, MonitRecState::kRecFinishErr,
    MonitRecState::kRecDatIdSend, MonitRecState::kRecDatIdWait, MonitRecState::kRecMaskSend,
    MonitRecState::kRecMaskWait, MonitRecState::kRecTrgDatSend, MonitRecState::kRecTrgDatWait,
    MonitRecState::kRecTrgTypeSend, MonitRecState::kRecTrgTypeWait, MonitRecState::kRecPreTrgSend,
    MonitRecState::kRecPreTrgWait, MonitRecState::kRecBlkReadReq, MonitRecState::kRecBlkStore;

// A series of the engines' charts: on the bottom and left axes.
inline SChartSeriesStyle MonitSeriesStyle(ChartColor color, uint8_t pen, int width) {
  SChartSeriesStyle s;
  s.color = color;
  s.penStyle = pen;
  s.penMode = kPenModeCopy;
  s.penWidth = width;
  s.horizAxis = 1;
  s.vertAxis = 0;
  return s;
}

// The scaling constants and controller ID a recording takes from its axis.
struct SMonitRecConsts {
  uint32_t Ctl = 0;
  uint32_t Lead = 0, EPls = 0, MSpd = 0, MCur = 0, Org = 0;
};

// A block-read reply copied out of the link's buffer (under the axis's lock).
class CMonitBlkReply {
 public:
  // False while the link keeps no block reply for the axis.
  bool Read(int axis);
  // The records per channel the reply states when the blocks of all the
  // channels are there, else -1.
  int64_t Records(int channels) const;
  // Sample i of channel c's block, in a reply of n records per channel.
  int32_t Sample(uint32_t n, int c, uint32_t i) const;

 private:
  std::array<uint8_t, kBlkReadBuf> buf_;
  size_t len_ = 0;
};

class CMonitRecCore : public QObject {
  Q_OBJECT

 public:
  ~CMonitRecCore() override;

  int GetAxis() const { return axis_; }
  int GetDecimals() const { return decimals_; }
  const std::vector<SMonitChItem>& ItemList() const { return items_; }
  // The item code of channel c (0 outside the channels).
  virtual int GetChannelItem(int c) const = 0;
  // Raw sample j of channel c (0 outside the store).
  virtual int32_t Sample(int c, uint32_t j) const = 0;
  // Text number of a channel's item in the item list, -1 when not listed.
  int GetChannelTextNo(int c) const;
  // The recording LoadBinary read last was cut inside its samples (the
  // missing ones read as 0).
  bool LoadedCut() const { return loadedCut_; }

  // The timer's tick; tests step the machine with it.
  void OnStateTimer();

  double ScaleSample(int code, int32_t raw) const;
  void SetTimeUnit(double t);
  void CentreScrollY();
  // Smallest and largest Y over the plotted channels (not PIO, not status,
  // not off); 0 and 0 without any.
  void PlottedRange(double* lo, double* hi) const;
  // Whether the chart shows its vertical bar (a headless chart: always).
  void SetBarYShown(std::function<bool()> f) { barYShown_ = std::move(f); }

  // The CSV export: its lines, and the file of them (0, or -1).
  virtual QStringList CsvLines() const = 0;
  int SaveCsv(const QString& file);

  static int ReadFileModelCode(const QString& file);
  static int ReadFileDecimals(const QString& file);

 protected:
  using Raise = void (*)(const char* why);
  // How an engine opens.
  struct SOpen {
    const char* NoItems;    // why an online model without channel items fails
    int Decimals;           // the decimals of an engine without axis or file
    bool ModelWithoutFile;  // without axis or file: the model code given names the model
  };
  using ItemListFn = std::vector<SMonitChItem> (*)(int model, int modelCode);

  CMonitRecCore(QObject* owner, CChartModel& chart, int channels);

  // Counts an online engine, finds the model (of the axis, of the file, or
  // of *modelCode) and takes its channel items and the decimals. A failure
  // gives the count back and raises (the bad decimals after alarm 0x10D).
  // True when online.
  bool OpenRec(int axis, const QString& fileName, int* modelCode, ItemListFn items, const SOpen& how, Raise raise);
  // Online: refuses an axis that has an engine in mask, takes the axis and
  // makes the state timer.
  void AttachRec(int axis, std::atomic<uint16_t>& mask, const char* busy, Raise raise);
  // The scaling constants and the controller ID of the axis.
  SMonitRecConsts ReadRecConsts() const;
  void ClaimAxis(std::atomic<uint16_t>& mask) const;
  // The destructors' first part: stops listening and the timer, gives the
  // axis back; true when online.
  bool DetachRec(std::atomic<uint16_t>& mask);
  // The destructors' last part: the count and the sampling mark.
  void LeaveRec();

  // The chart's series, time axis and titles; the left axis reset.
  void SetUpChart(const SChartSeriesStyle* styles, int series);
  // Left axis: resolution by the decimals, -1000 .. 1000, the scroll bar
  // over the plotted channels, centred on 0.
  void ResetRangeY();
  // The time axis over span records and the left axis, for a recording
  // that came whole.
  void ResetAxes(double span);
  // Before a recording: the chart cleared and scrolled to its start.
  void ClearForRecording();
  // Starts the timer and takes the sampling mark: 0.
  int GoRecording();
  int EnableTimer();
  void AfterStore(bool follow);
  virtual SScaleParams ScaleParams() const = 0;

  // ---- State stepping ----
  // What a run sends: the start mode (1 at once, 2 on the trigger), the
  // cycle, and the trigger (data type 1..5, trigger type, data ID, records
  // before the trigger, mask and data).
  struct SRecRun {
    uint16_t Mode = 0, Cycle = 0;
    uint16_t Kind = 0, Cond = 0, DatId = 0, PreTrg = 0;
    uint32_t Mask = 0, Data = 0;
  };
  virtual SRecRun RunSettings() const = 0;
  // Channels of the controller buffer, and the channel setup's position.
  virtual int BufferChannels() const = 0;
  virtual uint16_t& SetupIndex() = 0;
  // The state the run stands at: the runner's step.
  MonitRecState RunState() const { return steps_.Step(); }
  // Moves the run to a state; the next tick runs it.
  void SetRunState(MonitRecState state) { steps_.Go(state); }
  // The states that are the engine's own; the others are the base's. Each
  // tick of the state timer runs the one RunState names.
  struct SOwnStates {
    std::function<void()> StartWait, CountWait, StoreChunk, BlkReadReq, BlkStore;
  };
  void SetStateSteps(SOwnStates own);
  // Enters a state and starts its deadline.
  void Enter(MonitRecState state);
  // Every wait state ends with the error flag once it waits longer than ms.
  void SetWaitLimit(uint32_t ms) {
    waitLimitMs_ = ms;
    deadline_ = true;
  }
  bool Overdue() const;
  // Sends a monitor command and enters next: 0, or -1 after FinishErr.
  int Send(int cmd, int p1, int p2, MonitRecState next);
  // A wait state: 1 done, 0 not yet (or over its deadline: ended), -1
  // refused (ended with the error flag).
  int Wait();
  // Sends the stop command on the priority queue.
  void SendStop() const;
  void FinishOk();
  void FinishErr();
  virtual void SetDone(bool ok) = 0;

  // The states both engines step alike: channel setup (each channel's item
  // after a stop), the start, the page change and the trigger chain.
  void StpIdle() {}
  void StpStopSend();
  void StpStopWait();
  void StpSetChSend();
  void StpSetChWait();
  void StpStartSend();
  void StpPageWait();
  void StpDatIdSend();
  void StpDatIdWait();
  void StpMaskSend();
  void StpMaskWait();
  void StpTrgDatSend();
  void StpTrgDatWait();
  void StpTrgTypeSend();
  void StpTrgTypeWait();
  void StpPreTrgSend();
  void StpPreTrgWait();

  // ---- Register path ----
  // Asks for the count of records ready and enters the count wait.
  void StpCountReq();
  // Takes the count once it came (at most max): false while not yet (or
  // over the deadline: ended).
  bool TakeRecordCount(uint32_t max, uint32_t* ready);
  // Records of the next chunk: at most perRead, never over the ring's end.
  static uint32_t ChunkRecords(uint32_t left, uint32_t perRead, uint32_t pos, uint32_t ring);
  // Asks for n records of each channel that is on from its read address
  // and enters the store: 0, or -1 after FinishErr.
  int AskChunk(int channels, const uint16_t* addr, uint32_t n);
  // Whether the chunk asked for came (over the deadline: ended).
  bool ChunkArrived();
  int32_t ChunkSample(uint16_t addr, uint32_t j) const;
  // After a chunk of step registers a channel: the end, the next chunk,
  // a new count or the next page (the read addresses moved on or back).
  void AfterChunk(uint32_t stored, uint32_t max, uint32_t ring, uint32_t ready, int channels, uint16_t* addr,
                  uint16_t step, const uint16_t* ringBase, uint16_t* pageNo, int pages);
  virtual void StpRequestChunk() = 0;
  virtual void StpPageSend() = 0;

  // ---- Block path ----
  void ListenBlocks(bool on, int channels);
  virtual void OnBlockReply() = 0;
  // Asks for count records from record first: 0, or -1 after FinishErr.
  int AskBlock(uint32_t first, uint16_t count);

  // The CSV's channel title line and its records rows.
  void AppendCsvBody(QStringList* lines, uint32_t records) const;

  CChartModel& chart_;
  std::function<bool()> barYShown_;
  int axis_ = -1;
  QTimer* timer_ = nullptr;
  int decimals_ = 2;
  double timeUnit_ = 1.0;
  bool loadedCut_ = false;
  std::vector<SMonitChItem> items_;

 private:
  // Ends a run that stood at state at: the sampling mark given back once
  // the run had started, the block replies no longer taken, the flag set.
  void Finish(bool ok, MonitRecState at);
  void LostAxis();

  TStepRunner<MonitRecState> steps_;
  int channels_;  // channel slots of the store
  uint32_t waitLimitMs_ = 0;
  uint32_t waitSince_ = 0;  // when the current state was entered
  bool deadline_ = false;
  bool counted_ = false;    // holds a count of EnvSetting.QntMonitTimer
  bool listening_ = false;  // takes block replies as they come
};

// A chart whose vertical scroll bar follows the plotted channels of the
// engine bound to it (until one is, nothing counts as plotted).
template <class Chart>
class TSrvBufChart : public Chart {
 public:
  using Chart::Chart;
  void Bind(CMonitRecCore* core) { core_ = core; }
  double ScrollPosToValueY(int pos) override {
    double lo = 0, hi = 0;
    if (core_) core_->PlottedRange(&lo, &hi);
    return this->CalcValueFromScrollPosY(lo, hi, pos);
  }
  int ValueToScrollPosY(double value) override {
    double lo = 0, hi = 0;
    if (core_) core_->PlottedRange(&lo, &hi);
    return this->CalcScrollPosYFromValue(lo, hi, value);
  }
  void UpdateScrollRangeY() override {
    double lo = 0, hi = 0;
    if (core_) core_->PlottedRange(&lo, &hi);
    this->SetScrollRangeY(lo, hi);
  }

 private:
  CMonitRecCore* core_ = nullptr;
};

}  // namespace tavi
