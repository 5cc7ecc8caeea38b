#pragma once
// The status monitor of one axis without its widgets: what exists and what
// every panel, lamp and grid row shows, recomputed from the axis's register
// image (or the old protocol's status values) on each refresh. Only values
// that changed since the last refresh are redrawn; the window reads the
// cells and rows marked dirty and clears the marks.
#include <QString>

#include <array>
#include <cstdint>

#include "monitor/MonitTexts.h"
#include "monitor/PortSig.h"

namespace tavi {

// The cells of the status panels.
enum class StCell : int {
  Pnow, Vnow, Alarm, Ollv, Takt,                 // axis status
  Vss, Servo, Home, Run, HomeSign, PortSW, Emg,  // internal flags
  Crnt, CrntRate, ForceFb, Calib,                // current and force
  Net0, Net1, Net2, Net3, Net4,                  // network values (type, address, rate, mode, MAC)
  Count
};
constexpr int kQntStCell = static_cast<int>(StCell::Count);

struct SCellView {
  QString text;
  CellBg bg = CellBg::White;
  CellFg fg = CellFg::Black;
  bool visible = true;
  bool enabled = true;  // network values: whether their label is enabled
  bool centre = false;  // text centred (else the window's default)
};

// The grids: PIO inputs, PIO outputs, special inputs.
enum StGrid : int { kGridIn, kGridOut, kGridSipm, kQntStGrid };

struct SGridRows {
  int rows = 0;                        // 0: the grid does not exist
  QString caption;                     // group box caption
  std::array<QString, kQntPortMax> name;
  std::array<QString, kQntPortMax> state;  // "ON", "OFF" or empty
  uint32_t dirtyName = 0, dirtyState = 0;  // bit r: row r changed
};

// What a window of the axis has and shows from its creation on.
struct SMonitAxisSetup {
  int axis = 0;
  int modelRow = 0;
  bool modbus = false;
  bool family = false;        // QV screen family
  bool crntFb = false;        // current feedback CNWF (3,10) exists
  bool force = false;         // SUP2 bit 0
  bool overload = false;      // SUP2 bit 3
  bool takt = false;          // SUP2 bit 4
  bool mac = false;           // SUP2 bit 5
  bool pulse = false;         // pulse display
  int posDecimals = 2;
  bool hasSpts = false;       // the map has SPTS (0,3)
  uint32_t spts = 0;
  bool pcbSignals = false;    // home-check and port-switch inputs (PCB bit 2, PCB type bit 2)
  bool hasStat3 = false;      // current panel
  bool hasNetwork = false;    // network panel (PCB bit 12)
  bool testDoOffered = false;
  bool fbMonit = false;       // the field-bus monitor is available
  bool hasRegion15 = false;   // port functions reported
  SPortCounts ports;
  SPortSigs sigIn, sigOut;
  std::array<QString, kQntNetRow> net;
  QString homeSignText, portSwText;
  CellBg portSwBg = CellBg::White;
};

// Reads the setup of an axis (settings: pulse-unit choice).
SMonitAxisSetup ReadMonitAxisSetup(int axis, bool pulseUnitChosen);

// The live values one refresh reads, in one instant of the axis's record.
struct SMonitAxisSnap {
  // Register controllers.
  uint32_t stat = 0;
  uint16_t dsse = 0, dss1 = 0, almc = 0, dipm = 0, dopm = 0, sipm = 0;
  int32_t pnow = 0, vnow = 0, pnwp = 0, vnwp = 0, cnow = 0, cnwf = 0, fbfc = 0, ollv = 0, takt = 0, mcur = 0;
  // Old protocol.
  int32_t curPos = 0;      // 0.01 mm
  int32_t rawSpd = 0;      // x 0.2 rpm
  double lead = 0;         // mm
  int32_t alarm = 0;       // the error reply's code while one is pending, else the alarm
  uint8_t rplyStat = 0;
  int32_t sensInpt = 0;
  int32_t pioIn = 0, pioOut = 0, pioExt = 0;
  bool leadKnown = false;
  // Both.
  bool pcMotionAny = false;  // any axis runs a PC motion
};
SMonitAxisSnap ReadMonitAxisSnap(const SMonitAxisSetup& s);

class CMonitAxisModel {
 public:
  explicit CMonitAxisModel(SMonitAxisSetup setup);

  const SMonitAxisSetup& setup() const { return s_; }
  // One refresh at nowMs; the first one after creation (or after
  // RequestFull) draws everything.
  void Refresh(const SMonitAxisSnap& v, uint32_t nowMs);
  void RequestFull() { full_ = true; }

  const SCellView& cell(StCell c) const { return cells_[size_t(c)]; }
  bool dirty(StCell c) const { return (dirty_ >> int(c)) & 1u; }
  uint32_t dirtyMask() const { return dirty_; }
  void ClearDirty();
  const SGridRows& grid(int g) const { return grids_[size_t(g)]; }
  // The output test may be started now (offered, MANU, no PC motion).
  bool testDoEnabled() const { return testDoEnabled_; }
  // The output test is blocked: the controller is not in MANU (DSSE bit 8).
  bool testDoBlocked() const { return testDoBlocked_; }

 private:
  void Set(StCell c, const SCellView& v);
  void SetText(StCell c, const QString& t);
  void SetLamp(StCell c, bool on);
  void SetAlarm(int32_t code);
  void SetGridNames(int g, const SPortSigs& sigs, int variant);
  void SetGridStates(int g, uint32_t word, const int* bits);
  void UpdateModbus(const SMonitAxisSnap& v, uint32_t nowMs, bool full);
  void UpdateAscii(const SMonitAxisSnap& v, bool full);
  void RunBlink(bool asof, bool asofBefore, uint32_t nowMs, bool full);

  SMonitAxisSetup s_;
  std::array<SCellView, kQntStCell> cells_;
  uint32_t dirty_ = 0;
  std::array<SGridRows, kQntStGrid> grids_;
  bool full_ = true;
  bool first_ = true;  // nothing compared yet
  SMonitAxisSnap prev_;
  int variant_ = -1;
  uint32_t blinkMs_ = 0;
  bool runAqua_ = false;
  bool testDoEnabled_ = false;
  bool testDoBlocked_ = true;
};

}  // namespace tavi
