#pragma once
// CSrvBufCore: the waveform sampling engine without widgets. It drives the
// recorder inside one controller (channel setup, a start at once or on a
// trigger), reads the records back while the controller records (register
// reads of a sliding page window, or block reads), keeps them in a store
// of 8 x 60,000 samples allocated once, scales them and plots them into a
// chart model, and saves and reopens recordings.
//
// Everything runs on the UI thread. A run is the table of 27 states below,
// stepped by a 50 ms timer (the stepping, the register and block reading
// and the chart hand-off are the recording base's, MonitRecCore.h); a state
// either sends and moves on or looks at a flag and returns, and where the
// table says so the next state's action runs in the same tick. Block
// replies are also taken the moment the link keeps them, so block reads
// follow each other back to back; one request is outstanding at a time.
//
// One recording runs at a time in the whole program: a start sets the
// sampling mark (EnvSetting.SmplActive / SmplAxis) and the end of the run
// releases it. Callers test the mark before they start.
//
// CMonitSrvBuf (MonitSrvBuf.h) is the chart view that owns a core; tests
// and tools use a core with a CSrvBufChartModel.
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "chart/ChartModel.h"
#include "record/MonitFile.h"
#include "record/MonitRecCore.h"
#include "record/SrvBufCatalog.h"
#include "record/SrvBufGeometry.h"

namespace tavi {

// One PIO trace: bit `Bit` of a half of the PIO word (Half 0: bits 16-31,
// other: bits 0-15) drawn Height x bit + Offset.
struct SPioTrace {
  uint16_t Half = 0;
  uint16_t Bit = 0;
  uint16_t Height = 0;
  int16_t Offset = 0;
};

// Channel series 0-7, PIO trace series 8-15.
constexpr int kSrvBufSeries = 16;
constexpr int kPioTraceSeries = 8;

// The 16 series styles of the engine's chart.
extern const SChartSeriesStyle MonitSeriesStyleTbl[kSrvBufSeries];

// A failed construction.
class SrvBufError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CSrvBufCore : public CMonitRecCore {
  Q_OBJECT

 public:
  // axis 0..15: an online engine of that axis (at most one per axis);
  // -1: offline, with a recording file, or "0" for none. The points go to
  // chart. Throws SrvBufError when the model has no catalog row (online),
  // the axis has an engine already, or the file's header, model or
  // decimals cannot be used (the last also shows alarm 0x10D).
  CSrvBufCore(QObject* owner, int axis, const QString& fileName, CChartModel& chart);
  ~CSrvBufCore() override;

  // Axes that have an online engine (bit n: axis n).
  static uint16_t GetAxisMaskInUse();
  // True when a new online engine of the axis shows the low-speed warning:
  // the warning is not switched off and the acquisition method is not 2.
  static bool WantsLowSpeedWarning(int axis);

  // ---- Geometry and progress ------------------------------------------------
  void ReadBufferGeometry();
  int CheckGeometry() const;
  int GetChannelCount() const { return g_.QntCh; }
  int GetMaxRecords() const { return g_.QntRcrdMax; }
  uint16_t GetCycle() const { return cycle_; }
  int32_t GetMcur() const { return static_cast<int32_t>(k_.MCur); }
  uint16_t GetMode() const { return mode_; }
  uint32_t GetRecordsReady() const { return ready_; }
  uint32_t GetRecordsStored() const { return stored_; }
  bool IsDoneOk() const { return doneOk_ != 0; }
  bool IsDoneErr() const { return doneErr_ != 0; }
  bool IsReadingData() const { return RunState() >= kRecCountReq; }
  MonitRecState GetState() const { return RunState(); }
  const SSrvBufGeometry& Geometry() const { return g_; }
  uint16_t GetBlockRecords() const { return g_.QntRcrdBlk; }
  int GetChannelItem(int i) const override { return i >= 0 && i < kMonitChMax ? chItem_[i] : 0; }
  int SetChannelItem(int item, int i);
  int32_t Sample(int c, uint32_t j) const override;

  // Benchmarks: a buffer of more records than the controller caps allow
  // (at most the store's 60,000); 0, or -1 while a run is active.
  int SetMaxRecordsForBench(int32_t records);

  // ---- Runs ----------------------------------------------------------------------
  // Each returns 0, or -1 when the geometry is unusable or a run is active
  // (nothing changed), or when there is no timer (offline; the run state is
  // reset). A recording start is also refused when no channel of the buffer
  // has an item, and StartOnTrigger for a kind outside 1..5.
  int SetChannels(const int16_t items[kMonitChMax]);
  int StartNow(const int16_t items[kMonitChMax], uint16_t cycle);
  int StartOnTrigger(const int16_t items[kMonitChMax], uint16_t cycle, uint16_t kind, uint16_t cond,
                     uint16_t datId, uint16_t preTrg, int32_t mask, int32_t data);
  // Sends the stop command and ends the run as done normally.
  void Stop();

  // ---- Display ---------------------------------------------------------------------
  void SetUnitPosPls(int unit);
  void SetUnitCurPct(int unit);
  void SetFollowLatest(bool on) { followLatest_ = on ? 1 : 0; }
  void SetPioTrace(int trace, uint16_t half, uint16_t bit, uint16_t height, int16_t offset);
  void PlotPioBit(int trace, double x, double value);
  double GetPlottedMinY() const;
  double GetPlottedMaxY() const;

  // ---- Files -----------------------------------------------------------------------
  int SaveBinary(const QString& file, uint32_t first);
  int SaveBinaryAll(const QString& file) { return SaveBinary(file, 0); }
  int LoadBinary(const QString& file);
  static int ConfirmOverwrite(int binary, int csv, const QString& file);
  // The CSV lines as SaveCsv writes them.
  QStringList CsvLines() const override;

  // ---- Header values kept for the files --------------------------------------------------
  uint16_t GetTrgKind() const { return trgKind_; }
  void SetTrgKind(uint16_t v) { trgKind_ = v; }
  uint16_t GetTrgCond() const { return trgCond_; }
  void SetTrgCond(uint16_t v) { trgCond_ = v; }
  uint16_t GetTrgDatId() const { return trgDatId_; }
  void SetTrgDatId(uint16_t v) { trgDatId_ = v; }
  int32_t GetTrgDat() const { return trgDat_; }
  void SetTrgDat(int32_t v) { trgDat_ = v; }
  int32_t GetTrgMask() const { return trgMask_; }
  void SetTrgMask(int32_t v) { trgMask_ = v; }
  uint16_t GetPreTrg() const { return preTrg_; }
  void SetPreTrg(uint16_t v) { preTrg_ = v; }
  int32_t GetTrgTime() const { return trgTime_; }
  void SetTrgTime(int32_t v) { trgTime_ = v; }
  uint16_t GetTrgPos() const { return trgPos_; }
  void SetTrgPos(uint16_t v) { trgPos_ = v; }
  uint8_t GetTrgMaskHex() const { return trgMaskHex_; }
  void SetTrgMaskHex(uint8_t v) { trgMaskHex_ = v; }
  uint8_t GetTrgDatHex() const { return trgDatHex_; }
  void SetTrgDatHex(uint8_t v) { trgDatHex_ = v; }
  uint16_t GetPortFunc(int kind, int port) const;
  void SetPortFunc(int kind, int port, uint16_t code);
  void SetSup2(int32_t word) { sup2_ = word; }
  int32_t GetSup2() const { return sup2_; }
  uint32_t GetCntlrId() const { return k_.Ctl; }

 private:
  // Clears everything from the geometry through the sample store.
  void ClearData();
  // Zeroes the run state (state, counters, item codes, flags, trigger).
  void ClearRunState();
  // Common part of the three run starts: 0, or -1 (nothing changed).
  int BeginRun(const int16_t items[kMonitChMax], bool recording);
  void SetScrollX();
  SScaleParams ScaleParams() const override;
  void PlotSample(int c, uint32_t r, int32_t v);
  // Draws records from..from+count-1 of the channels that are on.
  void PlotStored(uint32_t from, uint32_t count);
  void ReplotChannels();
  void SetDone(bool ok) override { (ok ? doneOk_ : doneErr_) = 1; }
  SRecRun RunSettings() const override;
  int BufferChannels() const override { return g_.QntCh; }
  uint16_t& SetupIndex() override { return idxChSet_; }
  bool UseBlockPath() const;
  void OnBlockReply() override;
  int RequestBlock();
  // Takes the block reply kept by the link, if any; arrived: called the
  // moment the link kept it (else from the tick).
  void TakeBulkReply(bool arrived);

  // The handlers of the states that are the waveform engine's own (the
  // others are the recording base's).
  void StpStartWait();
  void StpCountWait();
  void StpRequestChunk() override;
  void StoreChunk();
  void StpPageSend() override;
  void StpBlkReadReq();
  void StoreBulkReply();

  // Identity and geometry.
  SSrvBufGeometry g_;
  SMonitRecConsts k_;
  int32_t sup2_ = 0;
  int modelCode_ = 0;

  // Run state.
  uint32_t ready_ = 0;
  uint32_t stored_ = 0;
  uint32_t cur_ = 0;
  uint16_t addrRead_[kMonitChMax] = {};
  uint16_t regChunk_ = 0;
  uint16_t pageNo_ = 0;
  uint16_t idxChSet_ = 0;
  int16_t chItem_[kMonitChMax] = {};
  uint8_t doneOk_ = 0, doneErr_ = 0;
  uint16_t cycle_ = 0;
  uint16_t mode_ = 0;
  uint16_t trgKind_ = 0, trgCond_ = 0, trgDatId_ = 0;
  int32_t trgDat_ = 0, trgMask_ = 0;
  uint16_t preTrg_ = 0;
  uint16_t trgPos_ = 0;
  int32_t trgTime_ = 0;
  uint8_t trgMaskHex_ = 0, trgDatHex_ = 0;
  uint16_t blkAsked_ = 0;  // records asked by the block read outstanding
  bool blkRetry_ = false;  // the last block held nothing: ask again at the next tick

  // Display and data.
  uint16_t portFunc_[2][16] = {};
  SPioTrace pioTrace_[kPioTraceSeries];
  std::vector<int32_t> smpl_;  // channel-major, kMonitChMax x kMonitRcrdMax
  int unitPosPls_ = 0;
  int unitCurPct_ = 0;
  uint8_t followLatest_ = 1;
};

// The chart model of a headless core (tests, tools).
class CSrvBufChartModel : public TSrvBufChart<CChartModel> {
 public:
  CSrvBufChartModel() : TSrvBufChart(kSrvBufSeries) {}
};

}  // namespace tavi
