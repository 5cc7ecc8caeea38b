/*
 * Restarts a controller after checking that it may be restarted now. SoftResetExecute picks an
 * axis and passes it to SoftRstCntlr, which hands axes of multi-axis models to SoftRstPair and
 * checks the others itself. Both paths can ask about the servo, send their servo-off command and
 * end in the restart dialog. The dialog's owner, the window closer and the gauge come from the
 * host set with SetSoftRstHost.
 */
#include "app/SoftRst.h"

#include <QWidget>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "parameter/PairStatQuery.h"
#include "parameter/ui/SoftRstForm.h"
#include "parameter/SoftRstSeq.h"

namespace tavi {

namespace {

SSoftRstHost& HostRef() {
  static SSoftRstHost host;
  return host;
}

// A model without a row in the table counts as single-axis.
bool IsMultiAxisModel(int axis) {
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  return row && row->MultiAxis != 0;
}

bool Busy(int axis) { return (AxisBusyMask.load() >> axis) & 1; }

// Without a host callback nothing is closed and the result is 0, which the callers take as
// success.
int CloseAxis(int axis) { return HostRef().closeFormAxis ? HostRef().closeFormAxis(axis) : 0; }

// Teach mode, no transfer, windows closed; one message on refusal.
bool AxisMayRestart(int axis) {
  if (!IsModeTeach(axis)) {
    ShowMsgBox(MsgText(1928), kMbIconWarning);
    return false;
  }
  if (Busy(axis)) {
    ShowMsgBox(MsgText(215), kMbIconWarning);
    return false;
  }
  return CloseAxis(axis) == 0;
}

int RunRestartDialog(int axis, const QString& label) {
  // One bit per axis: axis 3 gives the mask 8.
  int32_t mask = int32_t(1u << axis);
  SSoftRstEnv env;
  env.showGauge = HostRef().showGauge;
  auto* form = new TSoftRstForm(HostRef().owner, &mask, env);
  form->SetLabelText(label);
  form->ShowModal();
  return 0;
}

}  // namespace

void SetSoftRstHost(SSoftRstHost host) { HostRef() = std::move(host); }
const SSoftRstHost& SoftRstHost() { return HostRef(); }

int SoftRstCntlr(int axis) {
  if (axis < 0 || axis > 15) return -1;
  // Comes before the connection test because SoftRstPair makes its own checks, for the partner
  // axis too.
  if (IsMultiAxisModel(axis)) return SoftRstPair(axis);
  if (!IsAxisCnct(axis)) return -1;
  if (!IsModeTeach(axis)) {
    ShowMsgBox(MsgText(1928), kMbIconWarning);
    return -1;
  }
  const bool modbus = EnvSetting.Prt == 1;
  if (modbus) {
    int32_t stat = 0;
    GetMapItemLong(axis, mi::STAT.Area, mi::STAT.Item, 0, &stat);
    if (uint32_t(stat) & (1u << 12)) {
      ShowMsgBox(MsgText(2116), kMbIconStop);
      return -1;
    }
  }
  if (Busy(axis)) {
    ShowMsgBox(MsgText(215), kMbIconWarning);
    return -1;
  }
  if (CloseAxis(axis) != 0) return -1;
  if (modbus && IsSrvPrssAxis(axis)) {
    uint16_t ppst = 0;
    GetMapItemVal(axis, mi::PPST.Area, mi::PPST.Item, 0, &ppst);
    if (ppst & 0x2) {
      ShowMsgBoxAxisPnt(216, 217, axis, -1, kMbIconWarning);
      return -1;
    }
  }
  // The reset needs the servo off; the command goes out whether or not the
  // servo was on, its answer is awaited by the restart dialog.
  bool servoOn = false;
  if (modbus) {
    servoOn = IsServoOn(axis) != 0;
  } else {
    uint8_t st = 0;
    GetRplyStat(axis, &st);
    servoOn = (st & 0x2) != 0;
  }
  // No is the default button, and any answer but Yes leaves before a command has been sent.
  if (servoOn && ShowMsgBox(MsgText(212), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return -1;
  SendSoftRstServoOff(axis, modbus ? 1 : 0);
  if (modbus) SetManuModeChgd(axis, 0);
  return RunRestartDialog(axis, FormatMsg(MsgText(211), {axis}));
}

int SoftRstPair(int a) {
  if (a < 0 || a > 15 || !IsAxisCnct(a)) return -1;
  const int b = GetAxisPair(a);
  if (!AxisMayRestart(a)) return -1;
  // A partner that is not connected is passed over. When the partner refuses here, the windows of
  // the first axis are already closed.
  if (IsAxisCnct(b) && !AxisMayRestart(b)) return -1;

  int16_t word = 0;
  const int r = QueryPairStat(a, &word);
  if (r != kPairStatAnswered) return -1;  // refused, lost or unanswered: the link has reported it
  // The messages name the pair from its lower axis: for axes 5 and 4, lo is 4 and the question
  // gets 4, 5, 4, 5.
  const int lo = a < b ? a : b;
  if (PairNeedsServoOff(word) &&
      ShowMsgBox(FormatMsg(MsgText(1129), {lo, lo + 1, lo, lo + 1}), kMbYesNo | kMbIconWarning | kMbDefButton2) !=
          kIdYes)
    return -1;
  SendSoftRstPairServoOff(a);
  int32_t pcb = 0;
  // The top bit of this value chooses the label that names both axes; otherwise the label names
  // only the axis asked for.
  GetMapItemLong(a, mi::PCB.Area, mi::PCB.Item, 0, &pcb);
  const QString label = (uint32_t(pcb) & 0x80000000u) ? FormatMsg(MsgText(214), {lo, lo + 1})
                                                      : FormatMsg(MsgText(211), {a});
  return RunRestartDialog(a, label);
}

void SoftResetExecute(QWidget* owner) {
  const int32_t offered = SlctAxisMaskNow(kSlctSoftRst);
  // Keeps the loops within axes 0 to 15, the range SoftRstCntlr accepts, whatever the setting
  // holds.
  const int axisMax = qBound(0, int(EnvSetting.Axis), 15);
  int count = 0, only = -1;
  for (int n = 0; n <= axisMax; ++n)
    if (offered >> n & 1) {
      ++count;
      if (only < 0) only = n;
    }
  int axis = -1;
  if (count == 0) {
    ShowMsgBox(MsgText(1211), kMbIconInformation);
    return;
  }
  if (count == 1) {
    if (ShowMsgBoxAxisPnt(1210, -1, only, -1, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return;
    axis = only;
  } else {
    const int32_t mask = SelectAxes(owner, kSlctSoftRst);
    // Only the lowest chosen axis is restarted: a mask of 0x0C gives axis 2. An empty mask leaves
    // axis at -1 and ends without a message.
    for (int n = 0; n <= axisMax; ++n)
      if (mask >> n & 1) {
        axis = n;
        break;
      }
    if (axis < 0) return;
  }
  SoftRstCntlr(axis);
}

}  // namespace tavi
