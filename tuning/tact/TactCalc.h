#pragma once
// The cycle-time calculator without widgets: the pattern grid as texts, the
// column formats, reading a row into numbers, the travel distances, the row
// checks, the fastest-pattern fill, the computation of every pattern through
// the tuning library, the waveforms and sums of the result page, and the
// row operations of the grid. The window (ui/) only shows and forwards.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <cstdint>
#include <vector>

#include "common/FrmtVal.h"
#include "common/GridCell.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi::tact {

struct SGainSetTact {
  int16_t GainPos = 0;        // servo gain number x 5 + 5
  int16_t GainFeedfrwrd = 0;  // %
  int16_t GainVelPrprtnl = 0;
};

// What the tuning window hands over.
struct SDatTactTimeCalc {
  uint16_t NoModel = 0;
  int32_t Lead = 0;              // 0.001 mm (rotary: the gear ratio x 1000)
  uint16_t Stroke = 0;           // mm
  int32_t LoadCrrier = 0;        // kg x 1000 (rotary kg m^2 x 10^6)
  int32_t CffcntFrctnViscs = 0;  // 9 decimals
  int32_t TrqFrctnDynamic = 0;   // N m x 10^6
  int32_t InrtiaTotal = 0;       // kg m^2 x 10^9
  uint16_t RateAttnuatn = 0;
  int32_t BandCntrlCrrnt = 0;
  uint16_t BandCntrlVel = 0;
  int32_t BandFilterTrq = 0;
  int16_t CodeMethod = -1;
  int16_t NoDirManual = 0, NoContentsManual = 0;
  uint16_t Attitude = 0;
  int32_t WidthPosDflt = 100;    // 0.001 mm
  uint16_t KindMotor = 0;
  uint16_t VariantDrv = 0;
  std::array<SGainSetTact, 4> GainSet{};
  std::array<int32_t, 5> ValSMotionInit{};  // feed-forward gains of sets 0..3, S-motion ratio
};

// One pattern in numbers.
struct SPtnRunTactTime {
  int32_t LoadCrrier = 0;
  int32_t Distnc = 0;    // 0.001 mm
  int32_t Vel = 0;       // 0.001 mm/s
  uint16_t Acc = 0;      // 0.01 G
  uint16_t Dcl = 0;
  int32_t WidthPos = 0;  // 0.001 mm
  uint8_t RatioSMotion = 0;
  uint8_t FlgInc = 0;
  int16_t NoGainSet = 0;
  int32_t TimeDwell = 0;  // 0.001 s
};

// The result of one pattern: times in ms, distances in 0.001 mm.
struct SRsltPtnTactTime {
  bool Valid = false;
  int32_t TimeAcc = 0, TimeUniform = 0, TimeDcl = 0;
  int32_t DistncAcc = 0, DistncUniform = 0, DistncDcl = 0;
};

constexpr int kQntColTact = 11;
constexpr int kQntRowTact = 12;  // row 0 titles, row 1 start, rows 2..11 patterns 1..10
constexpr int kQntPtnTact = 10;
constexpr int kQntRcrdTactMax = 30000;

// Columns of the grid.
enum TactCol { kColNo = 0, kColLoad, kColPos, kColVel, kColAcc, kColDcl, kColWidthPos, kColSMotion, kColInc,
               kColGainSet, kColDwell };

// The column formats: the load column by the motion type (0 linear, 1
// rotary), the S-motion column's maximum 1 only when the controller offers
// the parameters, the gain-set column's maximum the axis's sets - 1.
std::array<SFrmtVal, kQntColTact> TactFormats(int typeMotion, bool sMotionPara, int qntGainSet);

// Parses a cell of the table; a blank cell reads 0 (the row checks rely
// on it). The cells' texts otherwise follow common/GridCell.h.
int CnvTextToValCellTact(const QString& text, const SFrmtVal& f, int32_t* value);
// Texts of a format with d decimals scaled to or from the format's own.
int CnvTextToValScaled(const QString& text, const SFrmtVal& f, int d, int32_t* value);
int CnvValScaledToText(int32_t value, const SFrmtVal& f, int d, QString* text);
// A largest allowed value with d decimals lowered to the format's decimals
// (toward minus infinity), still with d decimals: what a field fills in or
// names as a limit, so that it never shows more than the limit (rounding
// to the nearest would name a value the check refuses).
int32_t FloorScaledToFrmt(int32_t value, const SFrmtVal& f, int d);

// What the computation asks of its surroundings: boxes, the current cell,
// and the controller's values when the window works with an axis.
class ITactHost {
 public:
  virtual ~ITactHost() = default;
  virtual void SelectCell(int col, int row) = 0;
  virtual void Info(const QString& text) = 0;           // information box
  virtual bool Ask(const QString& text, bool question) = 0;  // Yes/No; true for Yes
  // A tool error code of a checked row, with the box's icon flags.
  virtual void ShowError(int code, unsigned flags) = 0;
  // The largest carrier load of the controller's actuator setting, when
  // there is an axis.
  virtual bool ControllerLoadMax(int32_t* load) { (void)load; return false; }
  // The controller's smallest positioning width (0.001 mm), when it reports one.
  virtual bool ControllerWidthPosMin(uint32_t* width) { (void)width; return false; }
};

// The waveforms and values of one pattern for the result page.
struct STactWave {
  double TimeDiscrt = 1;  // ms
  int32_t QntRcrd = 0;
  std::array<std::vector<double>, 5> Series;  // plan vel, resp vel, plan pos, resp pos, rated current ratio
  double TimeTact = 0;   // ms
  double TimeCycle = 0;  // ms
  int32_t FactorLoad = 0;  // 0.001 %
};

struct STactSums {
  bool HasAccum = false, HasTotal = false, HasTotalLoad = false;
  double CycleAccum = 0, CycleTotal = 0;  // ms
  int32_t LoadAccum = 0, LoadTotal = 0;   // 0.001 %
};

// The pattern grid and everything computed from it.
class CTactPlan {
 public:
  CTactPlan(const RavEriZeviFnTbl& rav, const SDatTactTimeCalc& dat, int typeMotion, bool sMotionPara, int qntGainSet);

  const SDatTactTimeCalc& Dat() const { return dat_; }
  SDatTactTimeCalc& Dat() { return dat_; }
  const std::array<SFrmtVal, kQntColTact>& Formats() const { return fmt_; }

  QString Cell(int col, int row) const { return cells_[size_t(row)][size_t(col)]; }
  void SetCell(int col, int row, const QString& text) { cells_[size_t(row)][size_t(col)] = text; }
  bool Changed(int row) const { return row >= 1 && row < kQntRowTact && chg_[size_t(row - 1)]; }
  void SetChanged(int row, bool on) {
    if (row >= 1 && row < kQntRowTact) chg_[size_t(row - 1)] = on;
  }

  // Library values of the record in the library's units.
  double LeadMm() const { return dat_.Lead / 1000.0; }
  double Viscs() const { return dat_.CffcntFrctnViscs * 1e-9; }
  double FrctnDyn() const { return dat_.TrqFrctnDynamic * 1e-6; }
  double Inrtia() const { return dat_.InrtiaTotal * 1e-9; }

  // Reading and checking (results are the tool's error codes; 33 and -1:
  // a note was shown).
  int GetPosStrokeEnd(int32_t* end) const;
  int GetPtnRunTactTime(int ptn, SPtnRunTactTime* p) const;
  int GetDistncTactTime(int ptn, int32_t* distnc) const;
  int ChkPosTactTime(int row, ITactHost& host) const;
  int GetMaxLoadTactTime(ITactHost& host, int32_t* load) const;
  int ChkRowTactTime(int row, ITactHost& host) const;
  // The fastest move into pattern ptn. The row is filled on a copy and
  // written only when every step succeeded.
  int SetRowPtnRunFastest(int ptn, ITactHost& host);

  // Execute: checks the rows and computes every good pattern; the number of
  // valid patterns. Throws SInfoErrRavEriZeviTool for a reported error (the
  // results computed before stay).
  int Execute(ITactHost& host);
  const std::array<SRsltPtnTactTime, kQntPtnTact>& Results() const { return rslt_; }
  int QntValid() const;

  // The waveforms of pattern ptn (tool error code, 0 on success; the wave
  // keeps what was filled before a failure).
  int CalcWave(int ptn, STactWave* w) const;
  // Accumulated sums up to list entry chosen and totals over the valid
  // patterns.
  int CalcCycleTimeAccumulated(int chosen, STactSums* s) const;
  // Record count and time step of a pattern's waveforms.
  int GetQntRcrdTactTime(const SPtnRunTactTime& p, double* dt, int32_t* n) const;

  // Row operations on pattern rows 2..11 (0, or -1; Insert: 1 when the
  // user declined).
  int InsertRow(int row, ITactHost& host);
  int DeleteRow(int row);
  void DeleteAllRows();
  void ClrRows(int first, int last);
  // Lines of the position editors' row buffer for rows top..bottom (a
  // changed row, whose values were not taken over, gives an empty line):
  // 0, or -1 when a row cannot be read.
  int PntLines(int top, int bottom, QStringList* lines) const;
  // The first non-empty column 1..10 of a row, or 0.
  int GetColFilled(int row) const;

  // The cell of the first row r >= 1 whose changed flag is set among rows
  // 1..n + 1 (n valid patterns), or 0.
  int ChangedComputedRow() const;
  // Leaving the result page: the computed rows count as seen.
  void ClearComputedChanges();

 private:
  int ReadPosInc(int row, int32_t* pos, int32_t* inc) const;
  int Gain(const SPtnRunTactTime& p, int16_t SGainSetTact::*f) const;
  double Inrtia(int32_t load) const;
  int GetMaxAccLimtSMotion(int32_t vel, int32_t load, int ratio, int gainFf, int flg, uint16_t* acc) const;
  // The row check's velocity limit for a load (0.001 mm/s): 0, or 27.
  int VelLimitTactTime(int32_t load, int64_t* limit) const;
  int JudgeTimeAccDcl(const SPtnRunTactTime& p, int ratio, int gainFf, int flg, bool* ok) const;
  int ComputeTimes(int ptn);

  const RavEriZeviFnTbl& rav_;
  SDatTactTimeCalc dat_;
  std::array<SFrmtVal, kQntColTact> fmt_;
  std::array<std::array<QString, kQntColTact>, kQntRowTact> cells_{};
  std::array<bool, kQntRowTact - 1> chg_{};
  std::array<SRsltPtnTactTime, kQntPtnTact> rslt_{};
};

// The S-motion parameters of the controller: the position feed-forward
// gain of each gain set and the S-motion ratio, as (region, item).
inline constexpr int kItemFeedfrwrdSet[4][2] = {{8, 32}, {8, 78}, {8, 84}, {8, 90}};
inline constexpr int kItemRatioSMotion[2] = {8, 39};
struct STactParaWrite {
  int region = 0, item = 0;
  int32_t value = 0;
};
// What the S-motion button would write: the feed-forward gain of every set
// of the axis (90 for the sets the computed S-motion patterns use, the
// saved value for the others) and the ratio 100; flgWrtGainSet marks the
// sets the computed patterns use. itemLong reads the controller's value of
// a map item. 0 with the list; 1 no computed, unchanged pattern; 2 the
// controller needs no change.
int SMotionWriteList(const CTactPlan& plan, int qntGainSet, const std::function<int32_t(int, int)>& itemLong,
                     std::array<bool, 4>* flgWrtGainSet, std::vector<STactParaWrite>* list);
// What the restore button would write: every set's saved feed-forward gain
// and the saved ratio. 0 with the list; 2 nothing differs.
int RestoreWriteList(const CTactPlan& plan, int qntGainSet, const std::function<int32_t(int, int)>& itemLong,
                     std::vector<STactParaWrite>* list);

// The window's texts (Japanese block first, English beside it).
enum class TactText {
  NoteMinDistnc, NoteAccMax, AskOverwrite, AskTrapezoid, AskOvershoot, NoteChangedPtn, AskInsert, PatternItem, ProcessCaption, NoComputedPtn, NoNeedChangePara, AskChangePara,
};
// codeLang -1: the language selected for the tuning tool.
QString TactTextOf(TactText t, int codeLang);

}  // namespace tavi::tact
