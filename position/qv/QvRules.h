#pragma once
// The simple two-end position screen of the second actuator family, without
// widgets: the screen's data (two sides, each kept as a percent copy and a
// physical copy), the unit conversions, the entry rules, the push switch,
// the position ranges, the limits and optimum values, the cycle times, the
// transfer history and the preparation of a write.
//
// Sides: side 0 is the return motion and its destination, the backward end
// (record 0); side 1 the outward motion and the forward end (record 1).
// Each entry writes its own copy and derives the other; nothing is later
// recomputed from the other copy.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/NumUtil.h"
#include "data/PntDat.h"
#include "data/PntPush.h"  // the history rows

namespace tavi {

constexpr int kQvSides = 2;
constexpr int kQvPosDecimals = 2;
constexpr int kQvMaxSamples = 30000;
constexpr int kQvPushMinPct = 20;

// Field tags and units; a format entry is tag x 2 + unit.
enum QvTag : int { kQvTagPos = 0, kQvTagAcc = 1, kQvTagVel = 2, kQvTagDcl = 3, kQvTagPush = 4 };
enum QvUnit : int { kQvPct = 0, kQvPhys = 1 };
// Kinds of ValToPct and PctToVal.
enum QvKind : int { kQvKindAcc = 1, kQvKindVel = 2, kQvKindDcl = 3, kQvKindPush = 4 };
// Position fields (tag 0).
enum QvPosField : int { kQvPosBackward = 0, kQvPosForward = 1, kQvPosPush = 2 };

// The controller's values the screen works with. The first eight travel in
// files too (key order MAXV, MAXA, MAXD, MXPP, AKID, ORG, TCPC, TCOA).
struct SQvCtl {
  int32_t Maxv = 0, Maxa = 0, Maxd = 0, Mxpp = 0, Akid = 0, Org = 0, Tcpc = 0, Tcoa = 0;
  int32_t Inp = 0, Plg0 = 0, Plfg = 0, Scrv = 0;
  int32_t Mini = 1;         // 0 is read as 1
  int32_t Limm = 0, Liml = 0;
  bool SMotion = false;     // CTLF low byte bit 6 or 7

  std::array<int32_t, 8> FileKeys() const { return {Maxv, Maxa, Maxd, Mxpp, Akid, Org, Tcpc, Tcoa}; }
  void SetFileKeys(const int32_t* k);
};

// Percent from a physical value (rounded up away from zero) and back
// (truncated toward zero; acceleration, speed and deceleration never 0).
// A divisor or factor of 0 (a file may hold MAXV 0 and the like) makes
// the value not available: nullopt, shown as "-".
std::optional<int32_t> QvValToPct(const SQvCtl& c, int32_t value, int kind);
std::optional<int32_t> QvPctToVal(const SQvCtl& c, int32_t percent, int kind);

// The static entry limits, index tag x 2 + unit; entries 10 and 11 unused.
std::array<SInptLmt, 12> QvStaticFormats();

// The load dialog's loads (g; 0 return, 1 outward) and posture.
struct SQvLoads {
  int32_t Load[kQvSides] = {0, 0};
  bool Vertical = false;
};

// What the tuning library computes for the screen and its load dialog.
// Units: distance 0.001 mm, speed 0.001 mm/s (samples as the library
// gives them), acceleration 0.01 G, load g. Every call returns 0 or a
// non-zero status.
class IQvTuning {
 public:
  virtual ~IQvTuning() = default;
  // After a read from the controller: takes the axis's actuator setting;
  // false when the library rejects it (tuning is then not usable).
  virtual bool LoadSetting() = 0;
  // The speed and acceleration of the shortest run over distance for the
  // side's gain set with this load and posture.
  virtual int ShortestRun(int side, int32_t load, bool vertical, int32_t distance, int32_t scrv, bool sMotion,
                          int32_t* acc, int32_t* vel) = 0;
  // Samples needed at time step (ms).
  virtual int SampleCount(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int32_t step, int16_t g,
                          int32_t* count) = 0;
  // Time step (ms) that covers the motion in count samples.
  virtual int StepForCount(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int16_t g, int32_t count,
                           int32_t* step) = 0;
  // Velocity samples of the motion; *n samples written, at most cap.
  virtual int VelocityRecords(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int32_t inp, int32_t step,
                              int32_t scrv, int16_t g, int32_t plfg, bool sMotion, int32_t* buf, int32_t* n,
                              int32_t cap) = 0;
  // The largest carrier load of the actuator in a posture (g), or -1.
  virtual int32_t MaxLoad(bool vertical) = 0;
  // The setting's loads and posture, and taking new ones (after the load
  // dialog's write).
  virtual SQvLoads Loads() const = 0;
  virtual void SetLoads(const SQvLoads& loads) = 0;
};

// The cycle time of one motion.
struct SQvCycle {
  int32_t Step = 0;                 // ms
  int32_t Count = 0;                // samples
  double TimeMs = 0;
  std::vector<int32_t> Samples;     // Count entries
};

// Where the actuator picture's parts stand.
struct SQvPicture {
  bool Rod = false;            // AKID low byte 3: rod, else slider
  int Variant = 0;             // 0 positions, 1 outward push, 2 return push
  bool Mirrored = false;       // AKID bit 8 equals ORG bit 0
  int BackwardX = 97, ForwardX = 377, PushX = 230;
  bool ForwardButtonFirst = false;
};
SQvPicture QvPicture(const SQvCtl& c, bool pushOut, bool pushBack);

// The screen's data and rules.
class CQvScreen {
 public:
  CQvScreen();

  bool Online = false;
  int Unit = kQvPct;
  bool TuningUsable = false;   // the library and a valid actuator setting
  SQvCtl Ctl;
  std::array<SInptLmt, 12> Fmt;
  // Working table: records 0, 1 and the history 256..263.
  std::vector<SPntDat> Work;
  // Screen records [unit][side].
  SPntDat Scr[2][kQvSides]{};
  // Push boxes as ticked on the screen.
  bool Ticked[kQvSides] = {false, false};
  int32_t OptVel[kQvSides] = {-1, -1};
  int32_t OptAcc[kQvSides] = {-1, -1};
  bool Modified = false, Untransferred = false;
  bool FileCut = false;  // the records came from a file cut short (what it lacks reads as 0)

  // ---- data -----------------------------------------------------------------------------------
  // Screen copies from history rows 256/257 (physical) and 260/261 (percent).
  void LoadCurrentFromHistory();
  // Ticks each push box exactly when the record pushes (a full refresh).
  void TickFromRecords();
  // The history as a write would leave it: previous = current, current =
  // the screen, records 0 and 1 = the physical copy with the percent
  // copy's push. The screen's table is
  // untouched; CommitHistory takes the result once the write succeeded.
  std::vector<SPntDat> RolledHistory() const;
  void CommitHistory(const std::vector<SPntDat>& rolled) { Work = rolled; }

  // ---- entry ----------------------------------------------------------------------------------
  const SInptLmt& FmtOf(int tag) const { return Fmt[tag * 2 + Unit]; }
  // Range of a position field (0.01 mm); false when it has none.
  bool PosRange(int field, int32_t* min, int32_t* max) const;
  // The range check of a committed text: 0 with *value (scaled by the
  // field's decimals) and *shown (the text rewritten), *empty for an empty
  // text; else 290, 260 or 261.
  int ChkEntry(int tag, int field, const QString& text, int32_t* value, QString* shown, bool* empty) const;
  // Stores a checked entry of field (tag 0: the position field; else the
  // side): 0, or 290 when the text does not parse or the other copy cannot
  // be derived. Marks modified and untransferred.
  int StoreEntry(int tag, int field, const QString& text);
  // The recommended-range warning (online): true when the value exceeds
  // the side's optimum (speed: or lies below MINV when minvCheck).
  bool AboveRecommended(int tag, int side, const QString& text, std::optional<int32_t> minv) const;
  // The texts of a side's fields in the present unit: acceleration, speed,
  // deceleration, push ("" when the side is unset, "-" when not available).
  std::array<QString, 4> SideTexts(int side) const;
  // The text of a position field as the screen shows it.
  QString PosText(int field) const;

  // ---- push -----------------------------------------------------------------------------------
  // Ticking a side's push box: moves the end inside MINI of the stroke end
  // and raises the push value to its minimum; false (290) when the two ends
  // leave no room.
  bool AdjustPush(int side);
  // Ticks or unticks a side's box; ticking refused by AdjustPush leaves it
  // unticked and returns false.
  bool SetPush(int side, bool on);
  // The side whose end the push-start field shows: 0 when the return box is
  // ticked, else 1.
  int PushSide() const { return Ticked[0] ? 0 : 1; }

  // ---- limits and cycle times ------------------------------------------------------------------
  // Entry limits from the controller values, optimum values per side.
  void UpdateLimits(IQvTuning* lib);
  // Full-stroke distance for the library (0.001 mm).
  int32_t StrokeDistance() const;
  // Distances of the two motions (0.01 mm) from the physical copy.
  std::array<int32_t, 2> CalcDistance() const;
  // 0 with the cycle time of a motion, -1 on failure or offline.
  int CalcCycleTime(IQvTuning* lib, const SPntDat& rec, int32_t distance, SQvCycle* out) const;
  // The history grid: [row 1..4][column 2..5] texts (rows: outward current,
  // outward previous, return current, return previous).
  std::array<std::array<QString, 4>, 4> HistoryTexts(IQvTuning* lib) const;

  // ---- writing ---------------------------------------------------------------------------------
  // The first empty field a write needs: -1 none, else tag x 8 + field.
  int FirstEmptyField() const;
  // Prepares records and history for a write to an axis with these
  // limits: 0 with *rolled (records 0, 1 with push bits, bands and
  // control words; history rolled), or 290.
  int PrepareWrite(int32_t liml, int32_t limm, int32_t inp, std::vector<SPntDat>* rolled);

  bool SideSet(int side) const { return Scr[kQvPhys][side].Vel != 0; }

 private:
  int32_t PosMin() const { return Fmt[kQvTagPos * 2 + Unit].min; }
  int32_t PosMax() const { return Fmt[kQvTagPos * 2 + Unit].max; }
};

// The load dialog's optimum values: from the library's speed (0.001 mm/s)
// and acceleration (0.01 G) to what the dialog shows (percent capped at 100;
// physical capped at MAXV and MAXA). nullopt when not available.
struct SQvLoadOpt {
  std::optional<int32_t> Vel, Acc;
};
SQvLoadOpt QvLoadOptimum(int32_t libVel, int32_t libAcc, int32_t maxv, int32_t maxa, int unit);
// A load typed in kg: 0 with *grams, or 290, 260, 261.
int QvChkLoad(const QString& text, int32_t maxLoad, int32_t* grams);

// A load that is negative or above the maximum becomes the maximum.
void QvCutLoads(SQvLoads* loads, int32_t maxLoad);

// What the dialog's OK writes to the controller. Each call starts a write
// and reports its end through done (0 once the controller has stored it);
// a non-zero return means it could not start, and done is never called.
class IQvLoadWriter {
 public:
  virtual ~IQvLoadWriter() = default;
  // The actuator setting with these loads and posture.
  virtual int WriteSetting(const SQvLoads& loads, std::function<void(int)> done) = 0;
  // Clears bit 15 of SPIO (loads confirmed).
  virtual int ClearLoadsPending(std::function<void(int)> done) = 0;
};
// The dialog's OK, ending through end(result, err):
// - offline: result 2 (as Cancel), nothing written;
// - the setting is written first; when that fails: result 0 (the dialog
//   stays open), err 1957, the caller's loads and the bit as they were;
// - only after it succeeded is the pending bit cleared and the caller's
//   loads replaced: result 1. When the bit cannot be cleared, err 1957
//   as well: the controller holds the new loads, and the dialog comes
//   again as long as the bit is set.
void QvLoadOk(bool connected, const SQvLoads& working, SQvLoads* caller, IQvLoadWriter& writer,
              std::function<void(int result, int err)> end);

// The status-bar text of a side's load (" 搬送負荷[kg]:0.500"). A load that
// is negative or above the actuator's maximum is first replaced by the
// maximum in the library's setting.
QString QvLoadStatusText(IQvTuning& lib, int side);

}  // namespace tavi
