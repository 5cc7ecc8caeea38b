/*
 * Links the gain transfer of the tuning window to the rest of the program. InstallTuningXferHooks
 * sets the shared hooks for messages, controller restart and editor locks, while AttachTuningXfer
 * equips one tuning window. Both sets of callbacks look up the position editor at each call, since
 * it may be opened or closed in between.
 */
#include "app/TuningXfer.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainForm.h"
#include "app/SoftRst.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "position/tune/ActWrite.h"
#include "position/ui/EditPntForm.h"
#include "tuning/window/ui/RavMsgBox.h"
#include "tuning/xfer/RavXfer.h"
#include "tuning/xfer/ui/GainXferUi.h"

namespace tavi {

namespace {

// The axis's online position editor, or null.
TEditPntForm* PntEditor(TMainForm& main, int axis) {
  for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
    auto* f = qobject_cast<TEditPntForm*>(sub->widget());
    if (f && f->Table().IsOnline && f->Table().AxisEdit == axis) return f;
  }
  return nullptr;
}

}  // namespace

void InstallTuningXferHooks(TMainForm& main) {
  xfer::SXferHooks h;
  h.msgBoxRav = [](const QString& t, unsigned flags) { return MsgBoxRavEriZevi(t, flags); };
  h.msgBoxMain = [](const QString& t, unsigned flags) { return ShowMsgBox(t, flags); };
  h.softRstCntlr = [](int axis) { return SoftRstCntlr(axis); };
  h.pntEnblSave = [&main](int axis, bool on) {
    // With no online editor open for the axis, the call does nothing.
    if (TEditPntForm* f = PntEditor(main, axis)) f->SetEnblSaveCtl(on);
  };
  h.pntLockClose = [&main](int axis, bool on) {
    if (TEditPntForm* f = PntEditor(main, axis)) f->SetLockClose(on);
  };
  xfer::SetXferHooks(std::move(h));
}

void AttachTuningXfer(TMainForm& main, TVozAzuTuningForm* form) {
  SGainXferUiEnv env;
  env.axes = &tune::RegImageTuneAxis();
  env.makerMode = [] { return EnvSetting.ModeMaker != 0; };
  env.pntEditorOpen = [&main](int axis) { return PntEditor(main, axis) != nullptr; };
  env.actuatorSetWritten = [&main](int axis, uint32_t stn1, uint32_t stn2, const std::array<int32_t, 4>& loads) {
    // Called whether or not an editor is open. An open editor is also given the written values
    // directly, in the order stn1, stn2 and the four loads, and its tools are locked.
    ReqActuatorSet(axis);
    if (TEditPntForm* f = PntEditor(main, axis)) {
      f->SetActuatorSetting({stn1, stn2, uint32_t(loads[0]), uint32_t(loads[1]), uint32_t(loads[2]),
                             uint32_t(loads[3])});
      f->LockCtrlsTool();
    }
  };
  AttachGainXfer(form, std::move(env));
}

}  // namespace tavi
