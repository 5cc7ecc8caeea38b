#pragma once
// CPrssMonitCore: the press monitor engine without widgets. It has a servo
// press record four channels (position, load and two chosen items) into
// its rings, reads the records back while the press runs (register reads
// of the rings, or block reads), keeps them in the data record
// SMonitPrssDat, scales and plots them into a chart model (channels over
// time, channels 2-4 over channel 1, PIO bit traces) and saves and reopens
// recordings (".psmks" and CSV, PrssMonitFile.cpp).
//
// Everything runs on the UI thread. A run is the table of 27 states below,
// stepped by a 50 ms timer (the stepping, the register and block reading
// and the chart hand-off are the recording base's, MonitRecCore.h); where
// the table says so the next state's action runs in the same tick. Every wait state has a deadline (the stall
// limit of the settings): a run that waits longer ends with the error flag,
// as does a run whose axis is lost; both give the sampling mark back.
//
// The recording settings (channel items, cycle, trigger) live in the data
// record and are set by the settings dialog; a start sends them. One
// recording runs at a time in the whole program (MonitShared.h): owners
// test the sampling mark before they start.
//
// CMonitSrvPrs (MonitSrvPrs.h) is the chart view that owns a core; tests
// and tools use a core with a CPrssMonitChartModel.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "chart/ChartModel.h"
#include "record/MonitRecCore.h"
#include "record/SrvBufCatalog.h"

namespace tavi {

constexpr int kPrssCh = 4;                    // channels of a press recording
constexpr uint32_t kPrssRcrdMax = 60000;      // records per channel of the store
constexpr uint32_t kPrssRcrdOnline = 30000;   // records per channel a press records
constexpr int kPrssSeries = 16;
constexpr int kPrssPioTraces = 8;

// One PIO bit trace: bit Bit of the inputs (Word 0: bits 16-31 of the PIO
// sample) or outputs (other: bits 0-15), drawn Scale x bit + Ofs.
struct SMonitPioTrace {
  int16_t Word = 0;
  int16_t Bit = 0;
  uint16_t Scale = 0;
  int16_t Ofs = 0;
};

// The whole state of a recording: settings, counters and samples. A copy
// is a complete recording.
struct SMonitPrssDat {
  int32_t Ch = 0;          // channels of the controller buffer: 4, or 0 without one
  int32_t Page = 0;        // pages of the buffer
  int32_t RingRcrd = 0;    // records per channel ring
  uint32_t Rcrd = 0;       // records per channel of the recording
  uint32_t RcrdPerRead = 0;  // records per channel in one register read (at least 1)
  int32_t BfCyDflt = 0;    // the controller's default cycle
  uint32_t Ctl = 0;        // controller ID
  uint32_t Lead = 0, EPls = 0, MSpd = 0, MCur = 0, Org = 0;
  uint16_t RingAddr[kPrssCh] = {};
  uint32_t RcrdReady = 0;
  uint32_t RcrdStored = 0;
  uint32_t RingPos = 0;
  uint32_t RcrdChunk = 0;
  uint16_t ReadAddr[kPrssCh] = {};
  uint16_t RegChunk = 0;
  uint16_t PageNo = 0;
  uint16_t ChSet = 0;
  uint16_t ChItem[kPrssCh] = {};
  uint8_t DoneOk = 0, DoneErr = 0;
  uint16_t BfCy = 0;       // ms per record
  uint16_t Start = 0;      // 1 at once, 2 on the trigger
  uint16_t DatType = 0;    // trigger data type 1..5
  uint16_t TrgType = 0;    // trigger type (8 and up use the mask)
  uint16_t DatId = 0;
  uint32_t TrgDat = 0;
  uint32_t Mask = 0;
  uint16_t SetBTrg = 0;    // records kept before the trigger
  uint16_t GetBTrg = 0;    // records before the trigger in this recording
  uint32_t TrgTime = 0;
  uint8_t Link = 0;
  uint8_t RdxMask = 0, RdxData = 0;  // non-zero: hexadecimal entry
  uint16_t PioFnc[2][16] = {};
  SMonitPioTrace PioTrace[kPrssPioTraces];
  int32_t Smpl[kPrssCh][kPrssRcrdMax] = {};
};

// The press monitor channel items of a model (only the servo press has
// them): a copy of the 20 entries, or an empty list.
std::vector<SMonitChItem> PrssMonitItemList(int model, int modelCode);

// A press recording from a ".psmks" file's bytes into *d: 0, or -1 with *d
// cleared (a header that fails, more than 60,000 records or 4 channels, or
// fewer bytes than 4 N + 2 x channels). Item codes and samples a cut file
// lacks read as 0; *cut (when given) tells that samples were missing.
int ParsePrssMonitFile(const uint8_t* data, size_t size, SMonitPrssDat* d, bool* cut = nullptr);

// The scaling constants of a recording, with the current unit (0 raw, 1 per
// cent of the rated current) and the position decimals.
SScaleParams PrssScaleParams(const SMonitPrssDat& d, int unitCur, int decimals);

// The 16 series styles of the press chart.
extern const SChartSeriesStyle PrssSeriesStyleTbl[kPrssSeries];

// Why an engine (or the window that would own it) cannot be made: what for
// the log, and the text the user is to be told, empty when the user has
// been told already or the caller has nothing to tell.
class PrssMonitError : public std::runtime_error {
 public:
  explicit PrssMonitError(const char* why, QString shown = {})
      : std::runtime_error(why), shown_(std::move(shown)) {}
  const QString& Shown() const { return shown_; }

 private:
  QString shown_;
};

class CPrssMonitCore : public CMonitRecCore {
  Q_OBJECT

 public:
  // axis 0..15: the online engine of that axis (at most one per axis);
  // -1: offline, with a ".psmks" file, or "0" for a recording copied in
  // later (modelCode then names the model). Throws PrssMonitError when the
  // online model has no press channels, the axis has an engine, or the
  // file's header, model or decimals cannot be used (the last after alarm
  // 0x10D).
  CPrssMonitCore(QObject* owner, int axis, const QString& fileName, int modelCode, CChartModel& chart);
  ~CPrssMonitCore() override;

  static uint16_t GetAxisMaskInUse();

  // ---- Geometry and progress ---------------------------------------------------
  void ReadBufferGeometry();
  int CheckGeometry() const;
  uint32_t GetMaxRecords() const { return d_->Rcrd; }
  uint32_t GetRecordsStored() const { return d_->RcrdStored; }
  uint32_t GetMCur() const { return d_->MCur; }
  uint16_t GetBlockRecords() const { return blkCnt_; }
  bool IsDoneOk() const { return d_->DoneOk != 0; }
  bool IsDoneErr() const { return d_->DoneErr != 0; }
  bool IsReadingData() const;
  MonitRecState GetState() const { return RunState(); }
  // Puts the run at a state, as a state that moves it on does (the counters
  // stay as they are).
  void SetState(MonitRecState state) { SetRunState(state); }
  const SMonitPrssDat* GetDat() const { return d_.get(); }
  SMonitPrssDat* Dat() { return d_.get(); }
  // Sample j of channel c (0 outside the store).
  int32_t Sample(int c, uint32_t j) const override;

  // ---- Settings --------------------------------------------------------------------
  uint16_t GetCycle() const { return d_->BfCy; }
  void SetCycle(uint16_t v) { d_->BfCy = v; }
  int GetChannelItem(int ch) const override { return ch >= 0 && ch < kPrssCh ? d_->ChItem[ch] : 0; }
  int SetChannelItem(int item, int ch);
  uint16_t GetDatType() const { return d_->DatType; }
  void SetDatType(uint16_t v) { d_->DatType = v; }
  uint16_t GetTrgType() const { return d_->TrgType; }
  void SetTrgType(uint16_t v) { d_->TrgType = v; }
  uint16_t GetDatId() const { return d_->DatId; }
  void SetDatId(uint16_t v) { d_->DatId = v; }
  uint32_t GetTrgDat() const { return d_->TrgDat; }
  void SetTrgDat(uint32_t v) { d_->TrgDat = v; }
  uint32_t GetMask() const { return d_->Mask; }
  void SetMask(uint32_t v) { d_->Mask = v; }
  uint16_t GetSetBTrg() const { return d_->SetBTrg; }
  void SetSetBTrg(uint16_t v) { d_->SetBTrg = v; }
  uint16_t GetGetBTrg() const { return d_->GetBTrg; }
  void SetGetBTrg(uint16_t v) { d_->GetBTrg = v; }
  uint32_t GetTrgTime() const { return d_->TrgTime; }
  void SetTrgTime(uint32_t v) { d_->TrgTime = v; }
  uint8_t GetLink() const { return d_->Link; }
  void SetLink(uint8_t v) { d_->Link = v; }
  uint8_t GetRdxMask() const { return d_->RdxMask; }
  void SetRdxMask(uint8_t v) { d_->RdxMask = v; }
  uint8_t GetRdxData() const { return d_->RdxData; }
  void SetRdxData(uint8_t v) { d_->RdxData = v; }
  uint16_t GetPioFnc(int group, int port) const;
  void SetPioFnc(int group, int port, uint16_t code);
  uint16_t GetStart() const { return d_->Start; }

  // ---- Runs ------------------------------------------------------------------------
  // 0 when started; -1 when the geometry is unusable, a run is active,
  // there is no timer, a recording has no channel with an item, or (on the
  // trigger) the data type is outside 1..5.
  int StartChannelSetup();
  int StartNow();
  int StartOnTrigger();
  // Sends the stop command on the priority queue and ends the run at once.
  void Stop();
  // Deadline of a wait state in ms (the settings' stall limit by default).
  void SetWaitLimitMs(uint32_t ms) { SetWaitLimit(ms); }

  // ---- Display ---------------------------------------------------------------------
  void SetUnitCurPct(int unit);
  int GetUnitCurPct() const { return unitCur_; }
  void SetPioTrace(int trace, int16_t word, int16_t bit, uint16_t scale, int16_t ofs);
  void PlotPioBit(int trace, double x, double value);
  // Takes a whole recording (the viewer's copy of the run window's); 0.
  int CopyFrom(const SMonitPrssDat* src);

  // ---- Files (PrssMonitFile.cpp) --------------------------------------------------
  int SaveBinary(const QString& file);
  int LoadBinary(const QString& file);
  QStringList CsvLines() const override;
  static int ConfirmOverwrite(int binary, int csv, const QString& file);

 private:
  void ClearRecord();
  void ResetRun();
  int BeginRun(bool recording);
  void SetScrollX();
  void Replot();
  // The time axis and the left axis for a recording that came whole.
  void ResetAxes();
  SScaleParams ScaleParams() const override;
  double X(uint32_t rec) const { return double(rec) * d_->BfCy * timeUnit_; }
  void PlotLive(int c, uint32_t rec, int32_t v, bool pio);
  uint32_t Sup2() const;
  void SetDone(bool ok) override { (ok ? d_->DoneOk : d_->DoneErr) = 1; }
  SRecRun RunSettings() const override;
  int BufferChannels() const override { return d_->Ch; }
  uint16_t& SetupIndex() override { return d_->ChSet; }
  void OnBlockReply() override;

  // The press engine's own states (the others are the recording base's).
  void StpStartWait();
  void StpCountWait();
  void StpRequestChunk() override;
  void StpStoreChunk();
  void StpPageSend() override;
  void StpBlkReadReq();
  void StpBlkStore();

  std::unique_ptr<SMonitPrssDat> d_;
  int unitCur_ = 0;
  uint32_t blkPos_ = 0;
  uint16_t blkCnt_ = 0;
};

// The chart model of a headless core (tests, tools).
class CPrssMonitChartModel : public TSrvBufChart<CChartModel> {
 public:
  CPrssMonitChartModel() : TSrvBufChart(kPrssSeries) {}
};

}  // namespace tavi
