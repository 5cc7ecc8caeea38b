/*
 * Asks whether a small controller may leave its monitor mode and carries out the switch.
 * AskSwitchToTeachMode reaches the user and the mode box through the installed ITeachModeUi, or
 * through the default object when none is installed. The new mode is stored and applied to the
 * connected axes only if FindAxisPcMotion reports no moving axis.
 */
#include "axis/TeachMode.h"

#include <atomic>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "link/AxisReq.h"

namespace tavi {

namespace {

constexpr int kMsgTwoLines = 199;       // "%ls\n%ls"
constexpr int kMsgSwitchManuAsk = 510;  // "MANU動作ﾓｰﾄﾞを切替えます。\nよろしいですか?"
constexpr int kMsgNotTeachMode = 1798;  // "非MANUﾃｨｰﾁﾓｰﾄﾞ時ﾃﾞｰﾀ編集禁止"
constexpr int kMsgMoving = 216;         // "動作中です。"
constexpr int kMsgStopFirst = 217;      // "先に軸移動を停止させて下さい。"

ITeachModeUi g_defUi;
std::atomic<ITeachModeUi*> g_ui{nullptr};

}  // namespace

void SetTeachModeUi(ITeachModeUi* ui) { g_ui.store(ui); }

ITeachModeUi& TeachModeUi() {
  ITeachModeUi* u = g_ui.load();
  return u ? *u : g_defUi;
}

int AskSwitchToTeachMode(int axis) {
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  const int mode = EnvSetting.ModeManu;
  if (axis < 0 || axis >= kQntAxisRec || !row || GetAxisModel(axis) > 53 || row->Family != kFamilySmall ||
      (mode != 2 && mode != 3))
    return -1;
  ITeachModeUi& ui = TeachModeUi();
  const QString text = FormatMsg(MsgText(kMsgTwoLines), {MsgTextAbs(kMsgNotTeachMode), MsgText(kMsgSwitchManuAsk)});
  if (ui.ShowMsgBox(text, kMbYesNo | kMbIconQuestion) != kIdYes) return -1;
  const int prevBox = ui.ModeBoxIndex();
  ui.SetModeBoxIndex(mode - 2);  // monitor mode 1 -> teach mode 1, 2 -> 2
  const int moving = FindAxisPcMotion();
  if (moving < 0) {
    // The box is read back so that the setting follows what it shows; without a box the index is
    // -1 and mode - 2 is used, which is 1 for mode 3.
    const int newMode = ui.ModeBoxIndex() >= 0 ? ui.ModeBoxIndex() : mode - 2;
    EnvSetting.ModeManu = newMode;
    int last = EnvSetting.Axis;
    if (last > kQntAxis - 1) last = kQntAxis - 1;
    for (int a = 0; a <= last; ++a)
      if (IsAxisCnct(a)) SetManuOprMode(a, newMode);
    return 0;
  }
  ui.ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, moving, -1, kMbIconWarning);
  // Only the box has to be put back, since EnvSetting.ModeManu is still unchanged here.
  ui.SetModeBoxIndex(prevBox >= 0 ? prevBox : mode);
  return -1;
}

}  // namespace tavi
