/*
 * Runs the calibration and invalidation of a press load cell from axis choice to result message.
 * The checks run in a chain that stops at the first refusal, and the axis's windows are closed
 * last, when nothing else on that axis stands against it. Invalidation splits by controller: a
 * two-axis model takes the pair path, which also checks the connected partner. SetLoadCellHost
 * must supply the main window's callbacks beforehand.
 */
#include "app/LoadCellActions.h"

#include <QWidget>

#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "press/loadcell/LoadCellForms.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kMsgAskCalibrate = 1212;
constexpr int kMsgTeachFirst = 1928;
constexpr int kMsgCalibrateFailed = 1929;
constexpr int kMsgCalibrated = 1930;
constexpr int kMsgBusy = 215;
constexpr int kMsgServoOffFirst = 1279;
constexpr int kMsgAskInvalidate = 1282;
constexpr int kMsgInvalidateFailed = 1283;

SLoadCellHost& HostRef() {
  static SLoadCellHost host;
  return host;
}

bool Busy(int axis) { return (AxisBusyMask.load() >> axis) & 1; }

// Without an installed callback the windows count as closed.
int CloseAxis(int axis) { return HostRef().closeFormAxis ? HostRef().closeFormAxis(axis) : 0; }

// The lowest axis chosen for the selection type, -1 none.
int ChooseAxis(QWidget* owner, int type) {
  // Only one axis is worked on even when several are chosen: the mask 0x0C gives axis 2. An axis
  // above the configured highest one is ignored.
  const int32_t mask = SelectAxes(owner, type);
  const int axisMax = qBound(0, int(EnvSetting.Axis), 15);
  for (int n = 0; n <= axisMax; ++n)
    if (mask >> n & 1) return n;
  return -1;
}

bool TeachModeOk(int axis) {
  if (IsModeTeach(axis)) return true;
  ShowMsgBox(MsgText(kMsgTeachFirst), kMbIconWarning);
  return false;
}

bool NotBusy(int axis) {
  if (!Busy(axis)) return true;
  ShowMsgBox(MsgText(kMsgBusy), kMbIconWarning);
  return false;
}

// A model without a table row counts as single-axis.
bool IsMultiAxisModel(int axis) {
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  return row && row->MultiAxis != 0;
}

// Any modal result other than 1 counts as a failure and shows the message here, so callers add
// none.
void RunInvalidDialog(int axis) {
  SInvalidLcEnv env;
  env.holdPoll = HostRef().holdPoll;
  auto* form = new TInvalidLCForm(HostRef().owner, axis, std::move(env), HostRef().limits, HostRef().clock);
  if (form->ShowModal() != 1) ShowMsgBox(MsgText(kMsgInvalidateFailed), kMbIconWarning);
}

}  // namespace

void SetLoadCellHost(SLoadCellHost host) { HostRef() = std::move(host); }
const SLoadCellHost& LoadCellHost() { return HostRef(); }

void ClbLoadCellExecute(QWidget* owner) {
  const int axis = ChooseAxis(owner, kSlctClbLoadCell);
  if (axis < 0) return;
  if (ShowMsgBoxAxisPnt(kMsgAskCalibrate, -1, axis, -1, kMbYesNo | kMbIconInformation) != kIdYes) return;
  if (!TeachModeOk(axis) || !NotBusy(axis) || CloseAxis(axis) != 0) return;
  // The installed owner is a guarded pointer; when it is empty the caller's widget takes its
  // place.
  auto* form = new TClbLoadCellForm(HostRef().owner ? HostRef().owner.data() : owner, axis, HostRef().limits,
                                    HostRef().clock, HostRef().holdPoll);
  if (form->ShowModal() == 1)
    ShowMsgBox(MsgText(kMsgCalibrated), kMbIconInformation);
  else
    ShowMsgBox(MsgText(kMsgCalibrateFailed), kMbIconWarning);
}

void InvldLCExecute(QWidget* owner) {
  const int axis = ChooseAxis(owner, kSlctInvalidLc);
  if (axis < 0) return;
  if (!TeachModeOk(axis)) return;
  if (ShowMsgBoxAxisPnt(kMsgAskInvalidate, -1, axis, -1, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes)
    return;
  InvalidLcAxis(axis);
}

int InvalidLcAxis(int a) {
  if (a < 0 || a >= kQntAxis) return -1;
  // Decided before the checks, since InvalidLcPair makes its own and would otherwise repeat them.
  if (IsMultiAxisModel(a)) return InvalidLcPair(a);
  if (!IsAxisCnct(a) || !NotBusy(a) || CloseAxis(a) != 0) return -1;
  if (IsServoOn(a)) {
    ShowMsgBox(MsgText(kMsgServoOffFirst), kMbIconWarning);
    return -1;
  }
  // The controller restarts: its MANU mode is sent again afterwards.
  SetManuModeChgd(a, 0);
  RunInvalidDialog(a);
  return 0;
}

int InvalidLcPair(int a) {
  if (a < 0 || a >= kQntAxis) return -1;
  if (!IsAxisCnct(a) || !NotBusy(a) || CloseAxis(a) != 0) return -1;
  const int p = GetAxisPair(a);
  // A partner that is out of range or not connected is left out, and the axis is handled alone.
  const bool partner = p >= 0 && p < kQntAxis && IsAxisCnct(p);
  if (partner && (!TeachModeOk(p) || !NotBusy(p) || CloseAxis(p) != 0)) return -1;
  // The flags of an earlier request are cleared before the new command is queued; clearing them
  // afterwards could wipe the new answer.
  SetPairStatDone(a, 0);
  SetPairStatFail(a, 0);
  if (ModbusMakerCommand(a, CmdPairStat, 0, 0, 0, 0, kQueBulk) != 0) {
    ShowMsgBox(MsgText(kMsgInvalidateFailed), kMbIconWarning);
    // Returns 0 although no dialog ran, because the failure message has already been shown; -1 is
    // kept for refusals.
    return 0;
  }
  // Both axes of the board restart.
  SetManuModeChgd(a, 0);
  if (partner) SetManuModeChgd(p, 0);
  RunInvalidDialog(a);
  return 0;
}

}  // namespace tavi
