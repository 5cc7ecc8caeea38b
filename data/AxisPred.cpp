/*
 * Answers small questions about an axis by testing bits of its status and capability items in the
 * register image. The helpers in the unnamed namespace fetch the items and the model row, and the
 * public functions combine a few bits from them. The mode and decimals questions settle the ASCII
 * protocol first, with a fixed answer. No state is kept here between calls.
 */
#include "data/AxisPred.h"

#include "data/AxisData.h"
#include "data/AxisDataStore.h"
#include "data/CntlrModel.h"
#include "data/DataHooks.h"
#include "data/RegImage.h"

namespace tavi {

const SManuMode ManuModeTbl[4] = {
    {503, 1, 1},  // teach mode 1
    {504, 0, 1},  // teach mode 2
    {505, 1, 0},  // monitor mode 1
    {506, 0, 0},  // monitor mode 2
};

namespace {

uint16_t Val(int axis, MapItemRef it) { return MapItemVal(axis, it); }
uint32_t Lng(int axis, MapItemRef it) { return static_cast<uint32_t>(MapItemLong(axis, it)); }
bool Has(int axis, MapItemRef it) { return HasMapItem(axis, it); }
inline int Bit(uint32_t v, int n) { return (v >> n) & 1u; }
bool Ascii() { return DataSettings().Prt() == 0; }

const SCntlrModel* Row(int axis) {
  const int m = GetAxisModel(axis);
  // Row 54 is only a placeholder, so index 54 gives null here although CntlrModelRow would return
  // it.
  return (m >= 0 && m <= 53) ? CntlrModelRow(m) : nullptr;
}

}  // namespace

int IsServoOn(int axis) { return Bit(Val(axis, mi::DSS1), 12); }
int IsHomeCmplt(int axis) { return Bit(Val(axis, mi::DSS1), 4); }
int IsPrgHomeCmplt(int axis) { return Bit(Val(axis, mi::PPST), 0); }

int IsMoveEnd(int axis) {
  if (!detail::ValidAxis(axis)) return 0;
  LockGuard g(CsDat(axis));  // the three status words of one instant
  const uint16_t dss1 = Val(axis, mi::DSS1);
  int alm = Val(axis, mi::ALMC);
  const int model = GetAxisModel(axis);
  const SCntlrModel* row = Row(axis);
  // For this family the alarm codes 16 to 127 do not spoil an ended move: code 20 still gives 1,
  // code 128 gives 0.
  if (row && row->Family == kFamilyQv && alm >= 16 && alm <= 127) alm = 0;
  // Servo on with DSS1 bit 11 clear. When this is false the end bits are not asked for, and the
  // alarm alone decides.
  const bool busy = Bit(dss1, 12) && !Bit(dss1, 11);
  if (model == 5 || model == 7) {
    if (!Bit(dss1, 3) && busy) return 0;
  } else {
    const uint16_t dsse = Val(axis, mi::DSSE);
    if ((!Bit(dss1, 3) || !Bit(dsse, 8)) && busy) return 0;
  }
  return alm == 0 ? 1 : 0;
}

int IsModeManu(int axis) {
  if (Ascii()) return 1;
  // SPTS bit 8 tells whether DSSE bit 13 decides the mode; without it the axis counts as manual.
  if (Bit(Val(axis, mi::SPTS), 8)) return Bit(Val(axis, mi::DSSE), 13);
  return 1;
}

int IsModeTeach(int axis) {
  if (Ascii()) return 1;
  if (!IsModeManu(axis)) return 0;
  const int model = GetAxisModel(axis);
  if (model == 5 || model == 7) return 1;
  if (!Bit(Val(axis, mi::DSSE), 8)) return 0;
  const int mode = DataSettings().ModeManu();
  return (mode == 0 || mode == 1) ? 1 : 0;
}

int ChkPntModeSupport(int axis, int32_t modeBits) {
  const uint16_t mvpt = Val(axis, mi::MVPT);
  // modeBits 5 holds bits 0 and 2 and so needs both MVPT bit 8 and bit 9; bits above 2 are not
  // checked.
  if (!Bit(mvpt, 8) && (modeBits & 0x3)) return -1;
  if (!Bit(mvpt, 9) && (modeBits & 0x4)) return -1;
  return 0;
}

int ChkSuptBit10(int axis) { return Bit(Lng(axis, mi::SUPT), 10) ? 0 : -1; }

int IsRotIndexMode(int axis) {
  if (axis < 0 || axis >= kQntAxis) return 0;
  const uint32_t atyp = Lng(axis, mi::ATYP);
  return (Bit(atyp, 8) && Bit(atyp, 9) && Bit(Lng(axis, mi::SUPT), 3)) ? 1 : 0;
}

int PosDecimals(int axis) {
  if (Ascii() || axis < 0 || axis >= kQntAxis || !Has(axis, mi::SUP2)) return 2;
  const uint32_t sup2 = Lng(axis, mi::SUP2);
  // SUP2 bit 20 is enough alone, while SUP2 bit 6 counts only together with ATYP bit 12.
  if ((Bit(sup2, 6) && Bit(Lng(axis, mi::ATYP), 12)) || Bit(sup2, 20)) return 3;
  return 2;
}

int IsSrvPrssAxis(int axis) { return Bit(Lng(axis, mi::SUP2), 20); }
int HasShipParaArea(int axis) { return Bit(Lng(axis, mi::SUP2), 14); }

int ChkFbMonitCap(int axis) {
  const SCntlrModel* row = Row(axis);
  if (!row || !row->FbMonitDesc) return 0;
  return (Bit(Lng(axis, mi::PCB), 12) && !Bit(Lng(axis, mi::SUP2), 15)) ? 1 : 0;
}

void ChkFbModeValid(int axis, int* count, int* valid) {
  const SCntlrModel* row = Row(axis);
  const int n = (row && row->FbMonitDesc) ? row->FbMonitDesc->ModeCnt : 0;
  const int32_t fmod = static_cast<int32_t>(Lng(axis, mi::FMOD));
  // FMOD is read as signed, so a value with the top bit set fails. With 5 modes only 1 to 4 pass;
  // without a description n is 0 and none can.
  const int ok = (Lng(axis, mi::NTYP) != 0 && fmod > 0 && fmod < n) ? 1 : 0;
  if (count) *count = n;
  if (valid) *valid = ok;
}

int HasFbNetwork(int axis) {
  int n = 0, ok = 0;
  ChkFbModeValid(axis, &n, &ok);
  return (ChkFbMonitCap(axis) && ok) ? 1 : 0;
}

int32_t ReduceByPct(int32_t value, int32_t percent) {
  // Divides by 1 + percent/100: 300 with 50 gives 30000 / 150 = 200. The 64-bit type keeps value *
  // 100 from overflowing, which 32 bits would do above about 21 million.
  const int64_t den = static_cast<int64_t>(percent) + 100;
  // A percentage of -100 or below has no meaning; leave the value as it is.
  const int64_t r = den > 0 ? static_cast<int64_t>(value) * 100 / den : value;
  if (r < 1) return 1;
  return r > INT32_MAX ? INT32_MAX : static_cast<int32_t>(r);
}

int FindAxisPcMotion() {
  int last = DataSettings().AxisMax();
  if (last > kQntAxis - 1) last = kQntAxis - 1;
  for (int a = 0; a <= last; ++a)
    if (IsPcMotionActive(a)) return a;
  return -1;
}

int GetDrvKindAxis(int axis) {
  if (axis < 0) return 0;
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  return row ? row->DrvKind : 0;
}

int QntGainSet(uint32_t mvpt, uint16_t typeCode) {
  constexpr uint16_t kTypeOneGainSet = 0xAC3F;
  return ((mvpt >> 11) & 1u) != 0 && typeCode != kTypeOneGainSet ? 4 : 1;
}

int GetQntGainSetAxis(int axis) {
  if (axis < 0 || axis >= kQntAxis) return 1;
  return QntGainSet(MapItemVal(axis, mi::MVPT), GetCntlrModelCode(axis));
}

// Pairs are an even axis and the odd one after it: 4 gives 5 and 5 gives 4.
int GetAxisPair(int axis) { return (axis & 1) ? axis - 1 : axis + 1; }

}  // namespace tavi
