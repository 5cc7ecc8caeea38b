#pragma once
// Which connected axes a feature may work on: the offer rules of the axis
// selection dialog, one rule per selection type, kept apart from the dialog.
//
// A caller names a selection type (1..28, 24 in use); IsAxisOffered says
// whether one axis qualifies for it from a snapshot of the axis's state;
// SlctAxisMask gives the mask (bit n = axis n) of the connected axes
// 0..highest axis number that qualify. GetSlctAxisState takes the snapshot
// from the controller data store and the window queries the main window
// installs.
#include <cstdint>
#include <functional>

namespace tavi {

// The selection types in use.
enum SlctType : int {
  kSlctEditPnt = 1,        // opening the position editors
  kSlctEditPara = 2,       // opening the parameter editors
  kSlctMonitAxis = 3,      // opening the axis status window
  kSlctXferPara = 4,       // transfer to the controller from the parameter editors
  kSlctBkup = 5,           // backup upload and download of one axis
  kSlctErrorList = 6,      // opening the alarm list
  kSlctMonitVelCur = 7,    // opening the velocity and current monitor
  kSlctSoftRst = 8,        // software reset
  kSlctXferPnt = 9,        // transfer to the controller from the position editors
  kSlctInfoProduct = 10,   // editing the product information
  kSlctMonitSrv = 11,      // waveform monitor
  kSlctRtc = 12,           // controller clock
  kSlctClbLoadCell = 13,   // load-cell calibration
  kSlctMainteInfo = 18,    // opening the maintenance information window
  kSlctChangeAct = 19,     // actuator change
  kSlctShipPara = 20,      // saving the shipping parameter area
  kSlctFanReplace = 21,    // fan replacement
  kSlctClrPairing = 22,    // clearing the pairing ID
  kSlctInvalidLc = 23,     // load-cell invalidation
  kSlctPrssPrg = 24,       // press program table, program, and their transfer
  kSlctSrvPrssCtrl = 25,   // opening the press run window
  kSlctDovaIo = 26,        // small-controller I/O settings and display
  kSlctPioCustom = 27,     // PIO customisation
  kSlctMonitFb = 28,       // field-bus monitor
};

// What the rules need to know of one axis, at one instant.
struct SSlctAxisState {
  bool Cnct = false;            // connected
  bool Busy = false;            // its bit in AxisBusyMask
  bool PntEditOpen = false;     // position or press-program editor
  bool ParaEditOpen = false;    // parameter editor
  bool MonitOpen = false;       // axis status monitor or press run window
  bool MainteInfoOpen = false;  // maintenance information window
  bool ErrorListOpen = false;   // alarm list window
  bool VelCurOpen = false;      // velocity and current monitor
  bool PressAxis = false;       // servo-press controller (SUP2 bit 20)
  uint16_t Ppst = 0;            // press status word PPST (13,23)
  int32_t Model = -1;           // model index
  uint32_t Sup2 = 0;            // capability word SUP2 (0,5)
  uint32_t Fmnt = 0;            // FMNT (7,53)
  int32_t PntCountAscii = 0;    // position count of an old-protocol axis
  int32_t Maxp = 0;             // MAXP (2,1) of a register axis
  bool MainteArea = false;      // region 17 has a start and a length
  bool TfanAddr = false;        // item TFAN (17,25) has a register address
  bool ShipParaArea = false;    // HasShipParaArea
  bool FbNetwork = false;       // HasFbNetwork
  int32_t PrssPrgCount = 0;     // press programs of the axis
};

// The settings the rules read.
struct SSlctEnv {
  int32_t Prt = 1;        // 0 ASCII frame protocol, 1 Modbus
  int32_t AxisMax = 15;   // highest axis number
  uint32_t Flg0 = 0;      // option bits (bit 31 maker mode)
};

// The offer rule: true when an axis in this state may be chosen for the
// selection type (a type not in use offers every axis). Connection and the
// highest axis number are left to SlctAxisMask.
bool IsAxisOffered(int type, const SSlctAxisState& axis, const SSlctEnv& env);

// Mask of the connected axes 0..AxisMax offered for the type.
int32_t SlctAxisMask(int type, const SSlctAxisState (&axes)[16], const SSlctEnv& env);

// True when the type lets several axes be chosen.
bool SlctTypeMulti(int type);
// First of the two notice lines the dialog shows for the type (the second
// is the next message), or -1 for none.
int SlctTypeNotice(int type);

// ---- Reading the state ----------------------------------------------------------

// Whether a window of a kind is open for an axis; the main window installs
// these from its window registry. Unset: no such window is open.
struct SSlctWinQuery {
  std::function<bool(int axis)> mainteInfoOpen;  // maintenance information window
  std::function<bool(int axis)> errorListOpen;   // alarm list
  std::function<bool(int axis)> velCurOpen;      // velocity and current monitor
};
void SetSlctWinQuery(SSlctWinQuery query);

// The state of an axis now, from the data store and the window queries.
SSlctAxisState GetSlctAxisState(int axis);
// The settings record's values.
SSlctEnv GetSlctEnv();
// SlctAxisMask over the current state of axes 0..15.
int32_t SlctAxisMaskNow(int type);

}  // namespace tavi
