#include "alarm/ChkErrAxis.h"

#include <cmath>
#include <cstring>

#include "alarm/ErrDef.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/MsgUi.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "platform/Clock.h"

namespace tavi {

SSoftLmtWatch SoftLmtWatch[16] = {};

namespace {

constexpr int kMsgAbsBattLow = 1871;  // "ABSﾊﾞｯﾃﾘ電圧低下しています。(軸No.%d)"

// Old-protocol axis: raw parameter 8 masks PIO inputs during a PC motion,
// parameter display rows 2 and 3 are the soft limits (0.01 mm).
constexpr int kRawParaPioMask = 8;
constexpr int32_t kMaskStart = 1 << 4;
constexpr int32_t kMaskStp = 1 << 7;
constexpr int32_t kMaskHome = 1 << 8;
constexpr int kParaRowLimPlus = 2;
constexpr int kParaRowLimMinus = 3;
constexpr uint8_t kRplyStatHomeCmplt = 1 << 3;
constexpr uint32_t kSoftLmtGraceMs = 500;
constexpr int32_t kEncPlsDefault = 800;

// Register-controller items.
constexpr MapItemRef kAlmc = mi::ALMC;

bool IsWarnCode(int c) { return c >= 16 && c <= 127; }

uint16_t ItemVal(int axis, MapItemRef it) { return MapItemVal(axis, it); }
int32_t ItemLong(int axis, MapItemRef it) { return MapItemLong(axis, it); }

void Post(int axis, int code, bool flag) {
  if (flag) SetAlmOccurred(axis, 1);
  SetPendAlm(axis, code, -1);
}

// A new controller alarm code: posted once, until it changes.
void ChkNewAlmCode(int axis, int code, bool flag) {
  if (code == GetLastAlmCode(axis)) return;
  if (code != 0) Post(axis, code, flag);
  SetLastAlmCode(axis, code);
}

// An error reply is posted once: the flag is tested and cleared under the
// record's lock so that a reply arriving meanwhile is not lost. Returns
// the posted code, or -1 when the flag was not set.
int TakeErrRply(int axis, int (*isSet)(int), void (*clear)(int, uint8_t)) {
  LockGuard g(CsDat(axis));
  if (!isSet(axis)) return -1;
  clear(axis, 0);
  const int code = GetErrRplyCode(axis);
  Post(axis, code, true);
  return code;
}

// The PIO input of an old-protocol or register axis that interferes with a
// PC motion, 0 for none. mask: raw parameter 8 resp. FPIO.
template <class Start, class Home, class Jog, class Stp>
int PioEvent(int axis, int32_t mask, Start start, Home home, Jog jog, Stp stp) {
  if (!(mask & kMaskStart) && start(axis)) return kAlmPioStart;
  if (!(mask & kMaskHome) && home(axis)) return kAlmPioHome;
  if (jog(axis)) return kAlmPioJog;
  if (!(mask & kMaskStp) && !stp(axis)) return kAlmPioStp;
  return 0;
}

void ChkSoftLmt(int axis, uint32_t now) {
  SSoftLmtWatch& w = SoftLmtWatch[axis];
  uint8_t stat = 0;
  GetRplyStat(axis, &stat);
  if (!IsPcMotionActive(axis) || !(stat & kRplyStatHomeCmplt)) {
    w.Active = 0;
    return;
  }
  const int32_t pos = GetCurPosVal(axis);
  const int32_t limPlus = GetParaDspVal(axis, kParaRowLimPlus);
  const int32_t limMinus = GetParaDspVal(axis, kParaRowLimMinus);
  if (limMinus <= pos && pos <= limPlus) {
    w.Active = 0;
    return;
  }
  if (!w.Active) {
    int32_t enc = GetEncPls(axis);
    if (enc == 0) enc = kEncPlsDefault;
    w.Active = 1;
    w.Pos = pos;
    w.Time = now;
    w.Margin = static_cast<int32_t>(std::lround(5.0 * GetAxisLead(axis) / enc * 100.0));
    return;
  }
  if (DiffTimeMs(now, w.Time) <= kSoftLmtGraceMs) return;
  // Moving back inside by at least the margin ends the watch.
  const bool backIn = (pos >= limPlus && int64_t{w.Pos} - pos >= w.Margin) ||
                      (pos <= limMinus && int64_t{pos} - w.Pos >= w.Margin);
  if (backIn) {
    w.Active = 0;
    return;
  }
  Post(axis, kAlmSoftLimit, true);
}

// Which posts raise the alarm-occurred flag on a register axis. A press
// axis leaves its motion to the press program and is stopped only by
// warnings (a new controller code 16..127); a QV axis keeps moving while
// its controller reports a warning.
enum class PostKind { NewAlarm, PioEvent, NotTeach };

bool ModbusFlag(PostKind kind, int code, int curCode, bool press, bool qv) {
  if (press) {
    switch (kind) {
      case PostKind::NewAlarm: return IsWarnCode(code);
      case PostKind::PioEvent: return code >= 0x400 && code <= 0x4FF;
      case PostKind::NotTeach: return true;
    }
  }
  if (qv) return !IsWarnCode(kind == PostKind::NewAlarm ? code : curCode);
  return true;
}

}  // namespace

void ClearSoftLmtWatch() { std::memset(SoftLmtWatch, 0, sizeof SoftLmtWatch); }

int ChkErrAxisAsciiAt(int axis, uint32_t now) {
  if (axis < 0 || axis >= kQntAxis) return -1;
  ChkNewAlmCode(axis, GetAlmCode(axis), true);
  TakeErrRply(axis, IsErrRplyRcvd, SetErrRplyRcvd);
  TakeErrRply(axis, IsMemErrRplyRcvd, SetMemErrRplyRcvd);

  if (!IsAxisCnct(axis) || !IsPntEditOpen(axis)) return 0;
  if (IsPcMotionActive(axis)) {
    const int code = PioEvent(axis, GetRawPara(axis, kRawParaPioMask), IsPioStartOnAscii, IsPioHomeOnAscii,
                              IsPioJogOnAscii, IsPioStpOnAscii);
    if (code) Post(axis, code, true);
  }
  ChkSoftLmt(axis, now);
  return 0;
}

int ChkErrAxisAscii(int axis) { return ChkErrAxisAsciiAt(axis, TimeGetMs()); }

int ChkErrAxisModbus(int axis) {
  if (axis < 0 || axis >= kQntAxis) return -1;
  const bool press = IsSrvPrssAxis(axis) != 0;
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  const bool qv = row && row->Family == kFamilyQv;

  // 1. A new controller alarm code.
  int cur = ItemVal(axis, kAlmc);
  ChkNewAlmCode(axis, cur, ModbusFlag(PostKind::NewAlarm, cur, cur, press, qv));

  // 2. A refused controller command.
  const int rply = TakeErrRply(axis, IsErrRplyRcvd, SetErrRplyRcvd);
  if (rply >= 0) cur = rply;

  // 3. Absolute-encoder battery low: shown once per occurrence.
  const bool battLow = (static_cast<uint32_t>(ItemLong(axis, mi::STAT)) >> 31) && (ItemVal(axis, mi::DSS1) & (1u << 9));
  if (battLow) {
    if (!IsAbsBattWarnShown(axis)) {
      SetAbsBattWarnShown(axis, 1);
      MsgUi().ShowMsgBox(FormatMsg(MsgTextAbs(kMsgAbsBattLow), {axis}), kMbIconWarning);
    }
  } else {
    SetAbsBattWarnShown(axis, 0);
  }

  // 4. The rest only while a PC motion runs with its window open: the press
  // run window or status monitor of a press axis, else the editor.
  if (!IsAxisCnct(axis) || !IsPcMotionActive(axis)) return 0;
  if (press ? !IsAxisMonitOpen(axis) : !IsPntEditOpen(axis)) return 0;

  // 5. PIO inputs that interfere with the motion: the control words when
  // the map has input port functions (region 15), else FPIO and the inputs.
  int code = 0;
  if (GetAreaField(axis, kAreaInptFnc, kAreaFldStart) != 0) {
    const uint16_t drg1 = ItemVal(axis, mi::DRG1);
    const uint16_t drg2 = ItemVal(axis, mi::DRG2);
    const uint16_t drge = ItemVal(axis, mi::DRGE);
    if ((drg1 & (1u << 3)) || (drg2 & 0x000Fu)) code = kAlmPioStart;
    else if (drg1 & (1u << 4)) code = kAlmPioHome;
    else if (drg2 & 0x0300u) code = kAlmPioJog;
    else if (drg1 & (1u << 5)) code = kAlmPioStp;
    else if (drge & (1u << 11)) code = kAlmPioStart;
  } else {
    code = PioEvent(axis, ItemLong(axis, mi::FPIO), IsPioStartOnModbus, IsPioHomeOnModbus, IsPioJogOnModbus,
                    IsPioStpOnModbus);
  }
  if (code) {
    Post(axis, code, ModbusFlag(PostKind::PioEvent, code, cur, press, qv));
    return 0;
  }

  // 6. Operation outside a MANU teach mode.
  const uint16_t dsse = ItemVal(axis, mi::DSSE);
  if (dsse & 0xC000u) {
    SetAlmOccurred(axis, 1);
    return 0;
  }
  const int model = GetAxisModel(axis);
  if (model == 5 || model == 7 || (dsse & (1u << 8))) return 0;
  Post(axis, kAlmNotTeachMode, ModbusFlag(PostKind::NotTeach, kAlmNotTeachMode, cur, press, qv));
  return 0;
}

}  // namespace tavi
