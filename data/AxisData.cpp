/*
 * Holds the records of all axes and the gateway block in one store and gives locked access to
 * them. Each axis record has its own lock, and the gateway and display settings have theirs.
 * Accessors check the axis number first and take the lock only for the access itself; a bad index
 * makes a setter do nothing and a getter return a neutral value. Flag and value accessors are
 * generated from .def lists. The queries at the end copy the inputs they need under the lock and
 * then decide from that copy.
 */
#include "data/AxisData.h"

#include <cstring>
#include <memory>
#include <type_traits>

#include "data/AxisDataStore.h"
#include "data/AxisHold.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"

namespace tavi {

using detail::Store;
using detail::ValidAxis;

// A member with its own constructor logic, such as a QString, would break the memset and memcpy
// calls below; this stops the build instead.
static_assert(std::is_trivially_copyable_v<SAxisData>, "records are copied and cleared as bytes");

namespace detail {
// Initialisation of a function-local static is thread-safe in C++, so the first callers may come
// from different threads.
AxisStore& Store() {
  // Allocated once and never freed: a pointer that stays reachable, so the
  // communication thread can never outlive its records at exit.
  static AxisStore* store = new AxisStore();
  return *store;
}
}  // namespace detail

std::atomic<int32_t> AxisBusyMask{0};
// Number of axes with the connected bit set. SetAxisCnct keeps it in step with the flags; being
// atomic, it can be read without a record lock.
std::atomic<int32_t> QntAxisCnct{0};

// ---- Life cycle --------------------------------------------------------------

void InitAxisDataLocks() { (void)Store(); }

// The locks are standard mutexes that need no explicit destruction; they
// live as long as the records. Kept so the start-up and shut-down order
// reads as designed.
void DeleteAxisDataLocks() {}

// An index out of range yields the spare lock, so the caller gets a valid reference in every case.
// For an axis number it is the same lock the accessors take; being recursive, it may be held
// around several accessor calls to make them one step.
RecursiveLock& CsDat(int i) {
  if (i < 0 || i >= kQntCsDat) i = kCsDatSpare;
  return Store().Cs[i].M;
}

size_t AxisDataBytes() { return sizeof(SAxisData) * kQntAxisRec; }

void ClearAxisGlobals() {
  // Called before the display lock is taken, so that lock is not held during this work.
  FreeAllAxisHolds();
  LockGuard g(Store().Cs[kCsDatDisp].M);
  AxisBusyMask = 0;
  // Only the count is reset here. The connected bits live in the records and go to 0 with
  // ClearAxisData, so a full reset needs both.
  QntAxisCnct = 0;
  Store().DispPntCur = 0;
  Store().DispPnt = 0;
}

// All-zero is the start state the readers rely on: for instance DirSign 0 makes GetCurPosVal
// return 0.
void ClearAxisData(int axis) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  std::memset(static_cast<void*>(&Store().Rec[axis]), 0, sizeof(SAxisData));
}

// Locks one record at a time, so another thread may meet some records cleared and others not yet.
void ClearAllAxisData() {
  for (int a = 0; a < kQntAxisRec; ++a) ClearAxisData(a);
}

void ClearGwDat() {
  LockGuard g(Store().Cs[kCsDatGw].M);
  Store().Gw = SGwDat{};
}

// The two record locks are held one after the other, not together, so copies running in opposite
// directions cannot block each other. The target receives the source as it was at one moment.
void CopyAxisData(int from, int to) {
  if (!ValidAxis(from) || !ValidAxis(to) || from == to) return;
  // The temporary is as large as a record (a few hundred KB): never on the stack.
  auto tmp = std::make_unique<SAxisData>();
  {
    LockGuard g(Store().Cs[from].M);
    std::memcpy(static_cast<void*>(tmp.get()), &Store().Rec[from], sizeof(SAxisData));
  }
  LockGuard g(Store().Cs[to].M);
  std::memcpy(static_cast<void*>(&Store().Rec[to]), tmp.get(), sizeof(SAxisData));
}

// No lock is held on return; CsDat(axis) is the lock that guards the array. The pointer stays
// valid because the store is not freed. An invalid axis gives null, which the caller has to test.
int16_t* MonitChSelOf(int axis) { return ValidAxis(axis) ? Store().Rec[axis].MonitChSel : nullptr; }

void SetDispPntCur(uint8_t value) {
  LockGuard g(Store().Cs[kCsDatDisp].M);
  Store().DispPntCur = value;
}
// Takes the display lock. Code that also needs a record lock calls this first, as
// DeriveAsciiParaVals does, so that the two locks are not nested in opposite orders.
uint8_t GetDispPntCur() {
  LockGuard g(Store().Cs[kCsDatDisp].M);
  return Store().DispPntCur;
}
void SetDispPnt(uint8_t value) {
  LockGuard g(Store().Cs[kCsDatDisp].M);
  Store().DispPnt = value;
}
uint8_t GetDispPnt() {
  LockGuard g(Store().Cs[kCsDatDisp].M);
  return Store().DispPnt;
}

// ---- Gateway block --------------------------------------------------------------

void GetGwDat(SGwDat* out) {
  if (!out) return;
  LockGuard g(Store().Cs[kCsDatGw].M);
  *out = Store().Gw;
}
void SetGwId(uint32_t id) {
  LockGuard g(Store().Cs[kCsDatGw].M);
  Store().Gw.GwId = id;
}
// The sums are stored even when cur is null; the sixteen words then keep their values. One lock
// covers all of it, so a GetGwDat copy does not mix two updates.
void SetGwCurBlock(const uint32_t cur[16], uint32_t sum, uint32_t sumMax) {
  LockGuard g(Store().Cs[kCsDatGw].M);
  if (cur) std::memcpy(Store().Gw.CurSrc, cur, sizeof Store().Gw.CurSrc);
  Store().Gw.CurSum = sum;
  Store().Gw.CurSumMax = sumMax;
}
void SetGwOptWord(uint32_t word) {
  LockGuard g(Store().Cs[kCsDatGw].M);
  Store().Gw.OptWord = word;
}
namespace {
// Only the lowest bit of on counts: 1 and 3 raise the flag, 0 and 2 lower it. Both gateway flags
// share one word, so the change has to be made under the lock.
void SetGwFlag(uint32_t bit, uint8_t on) {
  LockGuard g(Store().Cs[kCsDatGw].M);
  uint32_t& w = Store().Gw.FlgRcvd;
  w = (on & 1) ? (w | bit) : (w & ~bit);
}
int IsGwFlag(uint32_t bit) {
  LockGuard g(Store().Cs[kCsDatGw].M);
  return (Store().Gw.FlgRcvd & bit) ? 1 : 0;
}
}  // namespace
void SetGwDatRcvd(uint8_t on) { SetGwFlag(1u << 0, on); }
int IsGwDatRcvd() { return IsGwFlag(1u << 0); }
void SetGwCoilAck(uint8_t on) { SetGwFlag(1u << 1, on); }
int IsGwCoilAck() { return IsGwFlag(1u << 1); }

// ---- Flags -----------------------------------------------------------------------

namespace {

// One locked read-modify-write of one word: a flag raised by the
// communication thread is never lost against another bit lowered by the UI.
void SetFlagBit(int axis, uint32_t SAxisData::*word, int bit, uint8_t on) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  uint32_t& w = Store().Rec[axis].*word;
  const uint32_t m = 1u << bit;
  w = (on & 1) ? (w | m) : (w & ~m);
}

// An invalid axis reads as a lowered flag, so callers cannot tell the two apart.
int GetFlagBit(int axis, uint32_t SAxisData::*word, int bit) {
  if (!ValidAxis(axis)) return 0;
  LockGuard g(Store().Cs[axis].M);
  return ((Store().Rec[axis].*word) >> bit) & 1u;
}

// Numbers the flag words for AxisFlagTbl. The table macro builds these names by putting kW_ before
// the word's field name, so a new flag word in the .def list needs an entry here.
enum FlagWord : int {
  kW_FlgAsciiRply,
  kW_FlgDatRcvd,
  kW_FlgMotion,
  kW_FlgErrRply,
  kW_FlgAxisState,
  kW_FlgCmdDone1,
  kW_FlgCmdDone2,
};

}  // namespace

// Each line of the .def list becomes a Set and an Is function here and a row of AxisFlagTbl below,
// so functions and table stay in agreement from a single list.
#define TAVI_AXIS_FLAG(word, bit, name)                                                      \
  void Set##name(int axis, uint8_t on) { SetFlagBit(axis, &SAxisData::word, bit, on); } \
  int Is##name(int axis) { return GetFlagBit(axis, &SAxisData::word, bit); }
#include "data/AxisFlags.def"
#undef TAVI_AXIS_FLAG

// AxisCnct is added by hand because its setter is written out below: it must also keep the count,
// which the generated setters do not do. Its bit number 3 has to match SetAxisCnct and IsAxisCnct.
const SAxisFlagDef AxisFlagTbl[] = {
#define TAVI_AXIS_FLAG(word, bit, name) {#name, kW_##word, bit},
#include "data/AxisFlags.def"
#undef TAVI_AXIS_FLAG
    {"AxisCnct", kW_FlgAxisState, 3},
};
const int QntAxisFlag = static_cast<int>(sizeof AxisFlagTbl / sizeof AxisFlagTbl[0]);

void SetAxisCnct(int axis, uint8_t on) {
  if (!ValidAxis(axis)) return;
  const uint32_t bit = on & 1u;
  LockGuard g(Store().Cs[axis].M);
  uint32_t& w = Store().Rec[axis].FlgAxisState;
  const uint32_t old = (w >> 3) & 1u;
  w = (w & ~(1u << 3)) | (bit << 3);
  // Setting the flag to the value it already has must not count again, so only a real change goes
  // on.
  if (old == bit) return;
  // The count changes while the record lock is still held, so the count
  // follows the flag transitions of one axis in the order they happened.
  int32_t n = QntAxisCnct.load();
  if (bit) {
    // A failed exchange reloads n, so the limit is tested again on the fresh value. The count
    // stops at kQntAxisRec - 1.
    while (n < kQntAxisRec - 1 && !QntAxisCnct.compare_exchange_weak(n, n + 1)) {
    }
  } else {
    // The floor of 0 matters when ClearAxisGlobals has reset the count while an axis still had its
    // bit set: lowering that bit then leaves 0, not -1.
    while (n > 0 && !QntAxisCnct.compare_exchange_weak(n, n - 1)) {
    }
  }
}

int IsAxisCnct(int axis) { return GetFlagBit(axis, &SAxisData::FlgAxisState, 3); }

// ---- Values ------------------------------------------------------------------------

#define TAVI_AXIS_VALUE(type, field, setter, getter) \
  void setter(int axis, type value) {                \
    if (!ValidAxis(axis)) return;                    \
    LockGuard g(Store().Cs[axis].M);                   \
    Store().Rec[axis].field = value;                 \
  }                                                  \
  type getter(int axis) {                            \
    if (!ValidAxis(axis)) return type{};             \
    LockGuard g(Store().Cs[axis].M);                   \
    return Store().Rec[axis].field;                  \
  }
#include "data/AxisValues.def"
#undef TAVI_AXIS_VALUE

// The model code is the upper half of the controller id: 0x12345678 gives 0x1234.
uint16_t GetCntlrModelCode(int axis) { return static_cast<uint16_t>(GetCntlrId(axis) >> 16); }

void SetAxisLead(int axis, int32_t leadTenthMm) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].Lead = leadTenthMm;
}
// The record keeps tenths of a millimetre while this returns millimetres: a stored 50 reads as
// 5.0.
double GetAxisLead(int axis) {
  if (!ValidAxis(axis)) return 0.0;
  LockGuard g(Store().Cs[axis].M);
  return Store().Rec[axis].Lead * 0.1;
}

void SetSensInpt(int axis, int32_t value) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].SensInpt = value;
}
// The output is zeroed before the axis is checked, so the caller gets 0 and not an old value when
// the axis is invalid.
void GetSensInpt(int axis, int32_t* out) {
  if (!out) return;
  *out = 0;
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  *out = Store().Rec[axis].SensInpt;
}
void SetRplyStat(int axis, int32_t value) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].RplyStat = value;
}
// Only the low byte is handed out, so a stored 0x1FF reads as 0xFF.
void GetRplyStat(int axis, uint8_t* out) {
  if (!out) return;
  *out = 0;
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  *out = static_cast<uint8_t>(Store().Rec[axis].RplyStat);
}

void IncInfoRegCnt(int axis) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  // An increment is a read and a write; without the lock two threads could lose a count.
  ++Store().Rec[axis].InfoRegCnt;
}
void IncPrgRegCnt(int axis) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  ++Store().Rec[axis].PrgRegCnt;
}

// ---- Indexed values -------------------------------------------------------------

namespace {

// N comes from the array member itself, so the index check follows the declared size when an array
// is resized. T must match both the array and the value, so a wrong value type does not compile.
template <typename T, size_t N>
void SetAt(int axis, T (SAxisData::*arr)[N], int index, T value) {
  if (!ValidAxis(axis) || index < 0 || index >= static_cast<int>(N)) return;
  LockGuard g(Store().Cs[axis].M);
  (Store().Rec[axis].*arr)[index] = value;
}

// Bad indexes give T{}, which is 0 for the integer arrays used here, so a caller cannot tell them
// from a stored 0.
template <typename T, size_t N>
T GetAt(int axis, T (SAxisData::*arr)[N], int index) {
  if (!ValidAxis(axis) || index < 0 || index >= static_cast<int>(N)) return T{};
  LockGuard g(Store().Cs[axis].M);
  return (Store().Rec[axis].*arr)[index];
}

}  // namespace

void SetAxisDatFlg(int axis, int index, uint8_t value) { SetAt(axis, &SAxisData::DatFlg, index, value); }
uint8_t GetAxisDatFlg(int axis, int index) { return GetAt(axis, &SAxisData::DatFlg, index); }
void SetRawPara(int axis, int index, int32_t value) { SetAt(axis, &SAxisData::RawPara, index, value); }
int32_t GetRawPara(int axis, int index) { return GetAt(axis, &SAxisData::RawPara, index); }
void SetParaDspVal(int axis, int row, int32_t value) { SetAt(axis, &SAxisData::ParaDspVal, row, value); }
int32_t GetParaDspVal(int axis, int row) { return GetAt(axis, &SAxisData::ParaDspVal, row); }
void SetPntUsedMap(int axis, int index, int32_t bits) { SetAt(axis, &SAxisData::PntUsedMap, index, bits); }
int32_t GetPntUsedMap(int axis, int index) { return GetAt(axis, &SAxisData::PntUsedMap, index); }
void SetAlmHistWord(int axis, int index, int32_t value) { SetAt(axis, &SAxisData::AlmHist, index, value); }
void SetMfgInfoWord(int axis, int index, int32_t value) { SetAt(axis, &SAxisData::MfgInfo, index, value); }
int32_t GetMfgInfoWord(int axis, int index) { return GetAt(axis, &SAxisData::MfgInfo, index); }

void SetInitSysPara(int axis, int index, int32_t value) {
  if (!ValidAxis(axis)) return;
  // Any negative index addresses InitHomeDir, which lies outside the array; GetInitSysPara follows
  // the same rule.
  if (index < 0) {
    LockGuard g(Store().Cs[axis].M);
    Store().Rec[axis].InitHomeDir = value;
    return;
  }
  SetAt(axis, &SAxisData::InitSysPara, index, value);
}

int32_t GetInitSysPara(int axis, int index) {
  if (!ValidAxis(axis)) return 0;
  if (index < 0) {
    LockGuard g(Store().Cs[axis].M);
    return Store().Rec[axis].InitHomeDir;
  }
  return GetAt(axis, &SAxisData::InitSysPara, index);
}

void GetAlmHistWords(int axis, int32_t out[kQntAlmHist]) {
  if (!out) return;
  // The size is written out because an array parameter is really a pointer, and sizeof out would
  // give the pointer's size. Clearing first leaves zeros for an invalid axis.
  std::memset(out, 0, sizeof(int32_t) * kQntAlmHist);
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  std::memcpy(out, Store().Rec[axis].AlmHist, sizeof(int32_t) * kQntAlmHist);
}

void SetPntRawWord(int axis, int point, int word, int32_t value) {
  // Both array indexes are checked before the lock is taken, since a wrong one would write into a
  // neighbouring point or beyond the table.
  if (!ValidAxis(axis) || point < 0 || point >= kQntPntMax || word < 0 || word >= kQntPntRawWord) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].PntRawWord[point][word] = value;
}

int32_t GetPntRawWord(int axis, int point, int word) {
  if (!ValidAxis(axis) || point < 0 || point >= kQntPntMax || word < 0 || word >= kQntPntRawWord) return 0;
  LockGuard g(Store().Cs[axis].M);
  return Store().Rec[axis].PntRawWord[point][word];
}

// ---- Position records --------------------------------------------------------------

void SetPntDat(int axis, int n, const SPntDat& rec) {
  if (!ValidAxis(axis) || n < 0 || n >= kQntPntMax) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].PntDat[n] = rec;
}

void GetPntDat(int axis, int n, SPntDat* out) {
  if (!out) return;
  // A point outside the table yields a default record, so the caller's buffer is filled in either
  // case.
  if (!ValidAxis(axis) || n < 0 || n >= kQntPntMax) {
    *out = SPntDat{};
    return;
  }
  LockGuard g(Store().Cs[axis].M);
  *out = Store().Rec[axis].PntDat[n];
}

void ClearPntDat(int axis, int n) {
  if (!ValidAxis(axis) || n < 0 || n >= kQntPntMax) return;
  LockGuard g(Store().Cs[axis].M);
  Store().Rec[axis].PntDat[n] = SPntDat{};
}

void ClearAllPntDat(int axis) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  // Clears the whole table as bytes in one locked step, so no reader that takes the lock sees it
  // half cleared.
  std::memset(static_cast<void*>(Store().Rec[axis].PntDat), 0, sizeof Store().Rec[axis].PntDat);
}

// ---- Pending alarm ---------------------------------------------------------------------

int PendAlmClass(int32_t code) {
  // The result ranks the code for SetPendAlm, where a lower number wins: 0x300..0x3FF is strongest
  // with -5 and 0x100..0x1FF weakest with -1. Codes outside the ranges, such as 0x05 or 0x400,
  // give 0.
  if (code >= 0x100 && code <= 0x1FF) return -1;
  if (code >= 0x200 && code <= 0x2FF) return -2;
  if (code >= 0x10 && code <= 0x7F) return -3;
  if (code >= 0x80 && code <= 0xFF) return -4;
  if (code >= 0x300 && code <= 0x3FF) return -5;
  return 0;
}

void SetPendAlm(int axis, int32_t code, int32_t subCode) {
  if (!ValidAxis(axis)) return;
  const int cls = PendAlmClass(code);
  LockGuard g(Store().Cs[axis].M);
  SPendAlm& p = Store().Rec[axis].PendAlm;
  // With 0x90 pending (class -4), 0x210 (class -2) is ignored and 0x310 (class -5) takes over.
  // Within one class the first alarm stays. A code of class 0, such as 0, replaces whatever is
  // pending.
  if (cls == 0 || cls < p.Class) p = SPendAlm{code, subCode, cls};
}

// Both values are read under one lock and so belong to the same alarm. Either pointer may be null
// when the caller does not need that value.
void GetPendAlm(int axis, int32_t* code, int32_t* subCode) {
  int32_t c = 0, s = 0;
  if (ValidAxis(axis)) {
    LockGuard g(Store().Cs[axis].M);
    c = Store().Rec[axis].PendAlm.Code;
    s = Store().Rec[axis].PendAlm.SubCode;
  }
  if (code) *code = c;
  if (subCode) *subCode = s;
}

void ClearPendAlmIf(int axis, int32_t code, int32_t subCode) {
  if (!ValidAxis(axis)) return;
  LockGuard g(Store().Cs[axis].M);
  SPendAlm& p = Store().Rec[axis].PendAlm;
  // Clears only the alarm the caller names, so a different one that arrived since GetPendAlm is
  // kept. Class 0 afterwards lets the next classed alarm in, whatever its rank.
  if (p.Code == code && p.SubCode == subCode) p = SPendAlm{0, -1, PendAlmClass(0)};
}

// ---- Derived queries ---------------------------------------------------------------------

int32_t GetAxisPntCount(int axis) {
  // The test is against kQntAxis, not ValidAxis, so a number outside the real axes gets the full
  // table size.
  if (axis < 0 || axis >= kQntAxis) return kQntPntMax;
  int32_t model = 0, count = 0;
  {
    LockGuard g(Store().Cs[axis].M);
    model = Store().Rec[axis].ModelIdx;
    count = Store().Rec[axis].CntlrPntCount;
  }
  // For model rows 0 to 2 the table decides and the count in the record is ignored; other rows use
  // the record's count. The result is then held within 0..kQntPntMax, so it can serve as a loop
  // bound over the point table.
  if (model >= 0 && model <= 2) count = CntlrModelTbl[model].MaxPnt;
  if (count > kQntPntMax) count = kQntPntMax;
  if (count < 0) count = 0;
  return count;
}

namespace {

// The cast to unsigned makes the shift bring in zeros, also for a negative word; the result is 0
// or 1.
inline int Bit(int32_t v, int n) { return (static_cast<uint32_t>(v) >> n) & 1u; }

struct AsciiPio {
  int32_t Model, P, I, O, X;
};

// Copies mode and signal words in one locked step, so the queries below judge a single moment. An
// invalid axis keeps Model -1 and zero words, and the queries then return 0.
AsciiPio ReadAsciiPio(int axis) {
  AsciiPio s{-1, 0, 0, 0, 0};
  if (!ValidAxis(axis)) return s;
  LockGuard g(Store().Cs[axis].M);
  const SAxisData& r = Store().Rec[axis];
  s.Model = r.ModelIdx;
  s.P = r.RawPara[22];
  s.I = r.PioInptBits;
  s.O = r.PioOutBits;
  s.X = r.PioExtBits;
  return s;
}

struct ModbusPio {
  int32_t Model, P;
  uint16_t D, Q;
};

ModbusPio ReadModbusPio(int axis) {
  ModbusPio s{-1, 0, 0, 0};
  if (!ValidAxis(axis)) return s;
  // The lock is recursive, so code called while it is held may take it again on the same thread.
  LockGuard g(Store().Cs[axis].M);  // one instant for all four values
  s.Model = Store().Rec[axis].ModelIdx;
  GetMapItemLong(axis, mi::IOPN.Area, mi::IOPN.Item, 0, &s.P);
  GetMapItemVal(axis, mi::DIPM.Area, mi::DIPM.Item, 0, &s.D);
  GetMapItemVal(axis, mi::DOPM.Area, mi::DOPM.Item, 0, &s.Q);
  return s;
}

}  // namespace

int IsPioStartOnAscii(int axis) {
  const AsciiPio s = ReadAsciiPio(axis);
  if (s.Model == 3) {
    // P selects which input counts. In mode 4, I = 0x10 gives 1 while bit 0 of X is off and 0 once
    // it is on; in mode 5 any of the four lowest inputs is enough. Mode -1 gives 0.
    switch (s.P) {
      case 4: return Bit(s.I, 4) && !Bit(s.X, 0);
      case 5: return (s.I & 0xF) ? 1 : 0;
      case -1: return 0;
      default: return Bit(s.I, 4);
    }
  }
  if (s.Model == 4) {
    if (s.P == -1) return 0;
    if (s.P == 1) return (s.I & 0x7) ? 1 : 0;
    return Bit(s.I, 4);
  }
  return Bit(s.I, 4);
}

// Mode -1 answers 1 here although the start query answers 0 for it, so the two are not
// symmetrical. In mode 4 on row 3, bit 0 of X alone is enough for a 1, the same bit that blocks
// the start.
int IsPioStpOnAscii(int axis) {
  const AsciiPio s = ReadAsciiPio(axis);
  if (s.Model == 3) {
    switch (s.P) {
      case 1: case 3: case 5: return Bit(s.X, 3);
      case 2: return Bit(s.I, 6);
      case 4: return Bit(s.X, 0) || Bit(s.X, 3);
      case -1: return 1;
      default: return Bit(s.I, 7);
    }
  }
  if (s.Model == 4) return (s.P == -1) ? 1 : Bit(s.I, 7);
  return Bit(s.I, 7);
}

// Uses output bit 4 except in two cases: row 3 in mode 4 also needs bit 0 of X to be off, and row
// 4 in mode 1 reads bit 0 of X instead.
int IsPioPosEndOnAscii(int axis) {
  const AsciiPio s = ReadAsciiPio(axis);
  if (s.Model == 3) {
    if (s.P == -1) return 0;
    if (s.P == 4) return Bit(s.O, 4) && !Bit(s.X, 0);
    return Bit(s.O, 4);
  }
  if (s.Model == 4) {
    if (s.P == -1) return 0;
    if (s.P == 1) return Bit(s.X, 0);
    return Bit(s.O, 4);
  }
  return Bit(s.O, 4);
}

// Follows the same pattern with output bit 5, but row 3 in mode 4 has no extra condition here.
int IsPioOut5OnAscii(int axis) {
  const AsciiPio s = ReadAsciiPio(axis);
  if (s.Model == 3) return s.P != -1 ? Bit(s.O, 5) : 0;
  if (s.Model == 4) {
    if (s.P == -1) return 0;
    if (s.P == 1) return Bit(s.X, 1);
    return Bit(s.O, 5);
  }
  return Bit(s.O, 5);
}

// Unlike the queries above, a model row without a rule of its own gives 0 instead of falling back
// to a bit. Row 3 has the signal in modes 1 to 4, row 4 only in mode 0.
int IsPioHomeOnAscii(int axis) {
  const AsciiPio s = ReadAsciiPio(axis);
  if (s.Model == 3) return (s.P >= 1 && s.P <= 4) ? Bit(s.I, 5) : 0;
  if (s.Model == 4) return s.P == 0 ? Bit(s.I, 3) : 0;
  return 0;
}

int IsPioJogOnAscii(int axis) {
  const AsciiPio s = ReadAsciiPio(axis);
  // With X = 0x09 in mode 4, bits 0 and 3 are on: jog gives 1, stop gives 1 and start gives 0.
  if (s.Model == 3 && s.P == 4) return Bit(s.X, 0) && (Bit(s.X, 3) || Bit(s.I, 7));
  return 0;
}

// Here D carries the inputs and Q the outputs. On row 5 in mode 4, bit 4 of Q blocks the start: D
// = 0x40 gives 1 with that bit off and 0 with it on. Rows other than 5 and 7 read bit 0 of D.
int IsPioStartOnModbus(int axis) {
  const ModbusPio s = ReadModbusPio(axis);
  if (s.Model == 5) {
    if (s.P >= 1 && s.P <= 3) return Bit(s.D, 6);
    if (s.P == 4) return Bit(s.Q, 4) ? 0 : Bit(s.D, 6);
    if (s.P == 5) return (s.D & 0xF) ? 1 : 0;
    if (s.P == -1) return 0;
    return Bit(s.D, 0);
  }
  if (s.Model == 7) {
    if (s.P == -1) return 0;
    if (s.P == 1) return (s.D & 0xF) ? 1 : 0;
    return Bit(s.D, 6);
  }
  return Bit(s.D, 0);
}

int IsPioStpOnModbus(int axis) {
  const ModbusPio s = ReadModbusPio(axis);
  if (s.Model == 5) {
    if (s.P == 2) return Bit(s.D, 8);
    // While bit 4 of Q is on the answer is 1 whatever the inputs say; otherwise bit 5 of D
    // decides.
    if (s.P == 4) return Bit(s.Q, 4) ? 1 : Bit(s.D, 5);
    if (s.P == 1 || s.P == 3 || s.P == 5) return Bit(s.D, 5);
    if (s.P == -1) return 1;
    return Bit(s.D, 7);
  }
  if (s.Model == 7) return s.P == -1 ? 1 : Bit(s.D, 9);
  return Bit(s.D, 7);
}

// The input differs by row: bit 7 of D on row 5 in modes 1 to 4, bit 3 on row 7 in mode 0.
// Everything else gives 0.
int IsPioHomeOnModbus(int axis) {
  const ModbusPio s = ReadModbusPio(axis);
  if (s.Model == 5) return (s.P >= 1 && s.P <= 4) ? Bit(s.D, 7) : 0;
  if (s.Model == 7) return s.P == 0 ? Bit(s.D, 3) : 0;
  return 0;
}

int IsPioJogOnModbus(int axis) {
  const ModbusPio s = ReadModbusPio(axis);
  // Bit 4 of Q must be on, the state in which the start query gives 0. With it on, D = 0x20 or D =
  // 0x200 gives 1.
  if (s.Model == 5) return (s.P == 4 && Bit(s.Q, 4) && (Bit(s.D, 5) || Bit(s.D, 9))) ? 1 : 0;
  return 0;
}

}  // namespace tavi
