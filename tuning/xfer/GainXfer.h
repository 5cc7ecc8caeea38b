#pragma once
// The gain transfer's rules without widgets: the parameter lists that carry
// tuned gains, the actuator setting, loads and limits into one gain set of
// the controller (16, 10 or 6 entries), the monitoring-mode value, the
// restore list offered when the tuning window closes, the gains shown on the
// test-run page, and the test-run pattern check.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tuning/window/TuneRules.h"

namespace tavi::xfer {

// Tool error codes of the transfer and the display.
constexpr int kErrXfer = 70;          // the write failed, or a gain set outside 0..3
constexpr int kErrXferMonit = 74;     // the monitoring-mode write failed
constexpr int kErrXferRestore = 75;   // the restore on close failed
constexpr int kErrDspTuned = 31;      // the tuned gains could not be shown
constexpr int kErrDspTestRun = 83;    // the controller's gains could not be shown
constexpr int kErrData = 9;           // the actuator's data could not be read
constexpr int kErrDistShort = 82;     // the move is too short for a test run
constexpr int kErrVelLow = 94;        // the top velocity is too low for a test run

// The six tuned gains as the controller stores them.
struct SGainXfer {
  int32_t NoGainSrv = 0;   // servo gain number (position gain = number x 5 + 5)
  int32_t GainFf = 0;      // position feed-forward gain
  int32_t VelLoopP = 0;
  int32_t VelLoopI = 0;
  int32_t FilterTrq = 0;
  int32_t NoBandCrrnt = 0;
};

// The window's actuator.
struct SActXfer {
  uint16_t NoModel = 0;
  uint16_t NoLead = 0;
  uint16_t Stroke = 0;
  bool Vertical = false;
  bool Custom = false;
  int32_t LoadCrrier = 0;
};

// What the controller holds: the two setting words and the four load words.
struct SCntlrActXfer {
  uint32_t Stn1 = 0, Stn2 = 0;
  std::array<int32_t, 4> Load{-1, -1, -1, -1};
};

// Motion limits written with the gains.
struct SLimitsXfer {
  int32_t MaxV = 0, MaxA = 0, MaxD = 0, Ecnt = 0;
};

enum class EXferKind { kGainsAndAct, kGainsOnly, kActOnly };
constexpr int QntXfer(EXferKind k) { return k == EXferKind::kGainsAndAct ? 16 : k == EXferKind::kGainsOnly ? 10 : 6; }

struct SParaList {
  std::vector<uint16_t> Addr;
  std::vector<int32_t> Val;
};

// The register address of a map item of the axis (0: none).
using ItemAddrFn = std::function<uint16_t(int region, int item)>;

// The model, lead, attitude or custom flag of the controller's setting
// differ from the window's.
bool IsActuatorSetChanged(uint32_t stn1, uint32_t stn2, const SActXfer& a);
// Setting word 1 (model No. low, lead No. high) and word 2 (stroke; bits
// 16..19 the gain sets carrying tuned gains, kept unless the setting
// changed; bit 16 + set added when set is 0..3; bit 20 attitude; bit 21
// custom).
uint32_t ActWord1(const SActXfer& a);
uint32_t ActWord2(const SActXfer& a, uint32_t stn2, bool changed, int set);
// The load words: all -1 when the setting changed; the carrier load in the
// word of set (0..3; another value changes none).
std::array<int32_t, 4> LoadWordsXfer(const std::array<int32_t, 4>& cntlr, bool changed, int set, int32_t load);

// The list of a transfer into gain set `set`: the six gains (addresses from
// the window's saved items, ParaInitItem of the driver variant), then the
// four loads, word 2, word 1, MAXV, MAXA, MAXD, ECNT (16); the gains and the
// limits (10); or word 2, word 1 and the four loads (6). 0, or kErrXfer for a
// gain set outside 0..3 (gains only) or an item without an address.
int BuildListXfer(EXferKind kind, int set, int variantDrv, const SGainXfer& g, const SActXfer& a,
                  const SCntlrActXfer& c, const SLimitsXfer& lim, const ItemAddrFn& addr, SParaList* out);

// The smallest position gain over the tuned one and the other gain sets'
// (servo gain number x 5 + 5 each), which the error-count limit is computed from.
int32_t MinGainPosXfer(int32_t gainPosTuned, int set, int qntGainSet, const std::array<int32_t, 4>& noGainSrvSets);

// Monitoring mode: the low nibble of FMNT; 8CH (2) is preselected unless it is 1.
constexpr int kModeMonit4ch = 1, kModeMonit8ch = 2;
inline int ModeMonitOf(int32_t fmnt) { return fmnt & 0xF; }
inline int ModeMonitPreselect(int mode) { return mode == kModeMonit4ch ? kModeMonit4ch : kModeMonit8ch; }
inline int32_t FmntWithMode(int32_t fmnt, int mode) { return int32_t((uint32_t(fmnt) & ~0xFu) | (uint32_t(mode) & 0xFu)); }

// The restore on close. in: what the window saved when it opened and what
// the controller holds now; ask: a Yes/No confirmation (7 or 27), true for
// Yes. Returns the list to write (empty: nothing to restore).
struct SRestoreIn {
  bool HasFmnt = false;             // FMNT has an address
  uint16_t AddrFmnt = 0;
  int32_t FmntNow = 0, FmntInit = 0;
  int QntGainSet = 1;               // 4 or 1
  std::array<int32_t, 5> SMotionInit{};  // feed-forward gains of sets 0..3, SCRV
  std::array<int32_t, 5> SMotionNow{};
  std::array<uint16_t, 5> AddrSMotion{};  // their register addresses
};
SParaList BuildRestoreList(const SRestoreIn& in, const std::function<bool(int conf)>& ask);

// The test-run gain display. Flag 1: the six gains of set (0..3) as saved in
// the window's items (their addresses) read from the register image; texts
// with the formats 0..31, 0..100, 1..27661, 1..217270, 0..2500, 0..4. 0, or
// kErrDspTestRun when a value does not fit its format or has no address.
using RegLongFn = std::function<int32_t(uint16_t address)>;
int GainTextsCntlr(const tune::SParaInit& init, int set, const RegLongFn& regLong, std::array<QString, 6>* out);
// Flag 0: the tuned gains; kErrDspTuned on a value out of its format.
int GainTextsTuned(const SGainXfer& g, std::array<QString, 6>* out);
// The gain-set label: the set, or "-" (caption 183) for -1.
QString NoGainSetText(int set);

// The test-run pattern check (distances in 0.001 mm, velocities in
// 0.001 mm/s): 0, kErrData, kErrDistShort or kErrVelLow. epls: encoder
// pulses per revolution; rotary: the motion type; ratioGear: the gear ratio
// x 1000 of the actuator's lead; lead in 0.001 mm; velTri: the top velocity
// of the triangular profile, or a negative value when it could not be had.
struct SPtnChkIn {
  int32_t Distnc = 0, Vel = 0, Acc = 0, Dcl = 0;
  int32_t Epls = 0;
  bool Rotary = false;
  double RatioGear = 0;  // x 0.001
  double Lead = 0;       // 0.001 mm
  int32_t VelTri = -1;
  int VariantDrv = 0;
};
int ChkPtnTestRun(const SPtnChkIn& in);

}  // namespace tavi::xfer
