/*
 * Works out, as a bit mask, which axes a feature may be offered. SlctAxisMaskNow reads a snapshot
 * of each axis with GetSlctAxisState and the settings with GetSlctEnv; SlctAxisMask then drops the
 * unconnected axes and puts the rest through IsAxisOffered. The rules depend only on their
 * arguments and the model table, so a prepared state is judged just like a live one.
 * SetSlctWinQuery has to run before the three window flags can be anything but false.
 */
#include "axis/SlctAxis.h"

#include <algorithm>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"

namespace tavi {

namespace {

SSlctWinQuery g_winQuery;

constexpr uint32_t kFlg0MakerBit = 1u << 31;
constexpr uint16_t kPpstInOperation = 1u << 1;
constexpr int32_t kPntCountMax = 768;

// Models without a controller clock.
constexpr int kNoRtcModels[] = {19, 20, 21, 25, 26, 29, 30, 31, 38, 39, 43, 47, 48, 49, 50, 51, 52};


bool Bit(uint32_t v, int b) { return (v >> b) & 1u; }

// Calling an empty std::function throws, so a query that was not installed is answered with false
// before the call.
bool Query(const std::function<bool(int)>& f, int axis) { return f && f(axis); }

}  // namespace

// A model without a table row gets family -1. The family comparisons below count on no real family
// having that value, since kSlctDovaIo uses row without a null test once the family matches.
bool IsAxisOffered(int type, const SSlctAxisState& s, const SSlctEnv& env) {
  const bool editor = s.PntEditOpen || s.ParaEditOpen;
  const bool pressInOp = s.PressAxis && (s.Ppst & kPpstInOperation);
  const bool modbus = env.Prt == 1;
  const SCntlrModel* row = CntlrModelRow(s.Model);
  const int family = row ? row->Family : -1;
  // Transfers: no editor, no job, and a press axis only while its status
  // window is closed.
  const bool xferFree = !editor && !s.Busy && (!s.PressAxis || !s.MonitOpen);

  switch (type) {
    case kSlctEditPnt: return !editor && !s.Busy && !s.PressAxis && !s.MainteInfoOpen;
    case kSlctEditPara: return xferFree && !s.MainteInfoOpen;
    case kSlctMonitAxis: return !s.PressAxis && !s.MonitOpen;
    case kSlctXferPara:
    case kSlctBkup:
    case kSlctShipPara: return xferFree;
    case kSlctErrorList: return !s.ErrorListOpen;
    case kSlctMonitVelCur: return !s.VelCurOpen && s.Model >= 3;
    case kSlctSoftRst:
    case kSlctInfoProduct: return s.Model >= 3;
    case kSlctXferPnt: {
      // Modbus axes are judged by MAXP, ASCII axes by their position count. Only zero or not zero
      // matters: -1 clamps to 0 and refuses the axis, 1000 clamps to 768 and passes.
      const int32_t n = std::clamp(modbus ? s.Maxp : s.PntCountAscii, 0, kPntCountMax);
      return xferFree && n != 0;
    }
    case kSlctMonitSrv:
      // A press axis also needs the maker bit. For kFamilyQv at least one of the low four bits of
      // FMNT must be set: 0x30 fails, 0x31 passes.
      return modbus && (!s.PressAxis || (env.Flg0 & kFlg0MakerBit)) && Bit(s.Sup2, 1) &&
             (family != kFamilyQv || (s.Fmnt & 0xFu) != 0);
    case kSlctRtc:
      return modbus && std::find(std::begin(kNoRtcModels), std::end(kNoRtcModels), s.Model) == std::end(kNoRtcModels) &&
             !pressInOp && Bit(s.Sup2, 2);
    case kSlctClbLoadCell: return modbus && !pressInOp && Bit(s.Sup2, 0);
    case kSlctMainteInfo: return s.MainteArea && !pressInOp && !editor && !s.Busy && !s.MainteInfoOpen;
    case kSlctChangeAct: return s.MainteArea && !pressInOp;
    case kSlctFanReplace: return s.MainteArea && !pressInOp && s.TfanAddr;
    case kSlctClrPairing: return !pressInOp && Bit(s.Sup2, 19);
    case kSlctInvalidLc: return !pressInOp && Bit(s.Sup2, 21);
    case kSlctPrssPrg: return s.PressAxis && !s.ParaEditOpen && !s.Busy && s.PrssPrgCount != 0;
    case kSlctSrvPrssCtrl: return s.PressAxis && !s.ParaEditOpen && !s.MonitOpen && !s.Busy;
    case kSlctDovaIo: return s.Cnct && family == kFamilySmall && row->MaxPnt > 0;
    case kSlctPioCustom: return s.Cnct && s.ShipParaArea && row && row->EnbFncIoIn && row->EnbFncIoOut;
    case kSlctMonitFb: return s.Cnct && s.FbNetwork;
    default: return true;
  }
}

int32_t SlctAxisMask(int type, const SSlctAxisState (&axes)[16], const SSlctEnv& env) {
  int32_t mask = 0;
  // The cap keeps n inside the array when the setting is too high; a negative AxisMax skips the
  // loop and gives mask 0. With axes 0 and 2 qualifying the result is 1 + 4 = 5.
  const int last = std::min<int32_t>(env.AxisMax, kQntAxis - 1);
  for (int n = 0; n <= last; ++n)
    if (axes[n].Cnct && IsAxisOffered(type, axes[n], env)) mask |= int32_t{1} << n;
  return mask;
}

bool SlctTypeMulti(int type) {
  switch (type) {
    case kSlctXferPara:
    case kSlctBkup:
    case kSlctSoftRst:
    case kSlctXferPnt:
    case kSlctInfoProduct:
    case kSlctMonitSrv:
    case kSlctRtc:
    case kSlctClbLoadCell:
    case kSlctChangeAct:
    case kSlctShipPara:
    case kSlctFanReplace:
    case kSlctClrPairing:
    case kSlctInvalidLc:
    case kSlctPrssPrg:
    case kSlctDovaIo:
    case kSlctPioCustom: return false;
    default: return true;
  }
}

int SlctTypeNotice(int type) {
  switch (type) {
    case kSlctEditPnt:
    case kSlctEditPara:
    case kSlctXferPara:
    case kSlctXferPnt:
    case kSlctShipPara: return 207;  // axes whose data are being edited are not listed
    case kSlctMonitVelCur:
    case kSlctSoftRst:
    case kSlctInfoProduct: return 209;  // axes without the function are not listed
    default: return -1;
  }
}

void SetSlctWinQuery(SSlctWinQuery query) { g_winQuery = std::move(query); }

// An axis number out of range returns the defaults, whose Cnct is false, so SlctAxisMask leaves
// such an axis out.
SSlctAxisState GetSlctAxisState(int axis) {
  SSlctAxisState s;
  if (axis < 0 || axis >= kQntAxis) return s;
  s.Cnct = IsAxisCnct(axis) != 0;
  s.Busy = (AxisBusyMask.load() >> axis) & 1;
  s.PntEditOpen = IsPntEditOpen(axis) != 0;
  s.ParaEditOpen = IsParaEditOpen(axis) != 0;
  s.MonitOpen = IsAxisMonitOpen(axis) != 0;
  s.MainteInfoOpen = Query(g_winQuery.mainteInfoOpen, axis);
  s.ErrorListOpen = Query(g_winQuery.errorListOpen, axis);
  s.VelCurOpen = Query(g_winQuery.velCurOpen, axis);
  s.PressAxis = IsSrvPrssAxis(axis) != 0;
  GetMapItemVal(axis, mi::PPST.Area, mi::PPST.Item, 0, &s.Ppst);
  s.Model = GetAxisModel(axis);
  int32_t v = 0;
  GetMapItemLong(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &v);
  s.Sup2 = static_cast<uint32_t>(v);
  GetMapItemLong(axis, mi::FMNT.Area, mi::FMNT.Item, 0, &v);
  s.Fmnt = static_cast<uint32_t>(v);
  s.PntCountAscii = GetAxisPntCount(axis);
  GetMapItemLong(axis, mi::MAXP.Area, mi::MAXP.Item, 0, &s.Maxp);
  uint16_t start = 0, len16 = 0;
  int32_t len = 0;
  GetAreaSpan(axis, kAreaMainte, &start, &len);
  s.MainteArea = start != 0 && len != 0;
  // Cleared because start still holds the address of the maintenance region, which would otherwise
  // pass for an address of TFAN if the next call left it unchanged.
  start = 0;
  GetMapItemSpan(axis, mi::TFAN.Area, mi::TFAN.Item, 0, &start, &len16);
  s.TfanAddr = start != 0;
  // Only the result 1 counts as present; any other value is taken as absent.
  s.ShipParaArea = HasShipParaArea(axis) == 1;
  s.FbNetwork = HasFbNetwork(axis) != 0;
  s.PrssPrgCount = PrssPrgCount(axis);
  return s;
}

SSlctEnv GetSlctEnv() {
  SSlctEnv env;
  env.Prt = EnvSetting.Prt;
  env.AxisMax = EnvSetting.Axis;
  env.Flg0 = EnvSetting.Flg0;
  return env;
}

// The axes are read one after another, so the snapshots are not of a single instant. kQntAxis must
// not exceed the 16 elements of the array.
int32_t SlctAxisMaskNow(int type) {
  SSlctAxisState axes[16];
  for (int n = 0; n < kQntAxis; ++n) axes[n] = GetSlctAxisState(n);
  return SlctAxisMask(type, axes, GetSlctEnv());
}

}  // namespace tavi
