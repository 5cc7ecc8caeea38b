/*
 * Opens the maintenance information windows, one per axis, and the product information dialog.
 * ShowMainteInfo looks in the axis window registry first and registers each window it makes, so a
 * later call finds it and brings it up again. InstallMainteWindows connects both to the main
 * window's actions, which must exist by then, and sets the hooks for opening the window and
 * restarting a controller.
 */
#include "app/MainteWindows.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "alarm/DspMsgErr.h"
#include "alarm/mainte/MainteInfoForm.h"
#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/MainForm.h"
#include "app/SoftRst.h"
#include "axis/EditInfoProductForm.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "axis/TeachMode.h"
#include "common/EnvSetting.h"
#include "common/MdiChild.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"

namespace tavi {

namespace {
constexpr int kErrNotTeach = 0x124;
}  // namespace

void ShowMainteInfo(TMainForm& main, int axis) {
  // Axis 3 gives mask 8, a negative axis asks the user, and one beyond the last gives 0 and opens
  // nothing.
  const int32_t mask = axis >= 0 ? (axis < kQntAxis ? int32_t(1) << axis : 0) : SelectAxes(&main, kSlctMainteInfo);
  for (int a = 0; a < kQntAxis; ++a) {
    if (!((uint32_t(mask) >> a) & 1u)) continue;
    const std::vector<int> open = AxisWins().Find(AxisWinKind::MainteInfo, a);
    if (!open.empty()) {
      // The entry may have no show function; the open window is then left alone, but still no
      // second one is made.
      if (const AxisWinOps* ops = AxisWins().Ops(open.front()); ops && ops->show) ops->show();
      continue;
    }
    auto* form = new TMainteInfoForm(&main, a);
    QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
    RegisterAxisWindow(form, AxisWinKind::MainteInfo, a);
    ShowMdiChild(sub);
  }
}

void EditInfoProductExecute(TMainForm& main) {
  // Does nothing, without a message, while a child window is open.
  if (!main.MdiArea()->subWindowList().isEmpty()) return;
  if (!AskAccessCode(&main, kCodeInfoProduct)) return;
  const int32_t mask = SelectAxes(&main, kSlctInfoProduct);
  int axis = -1;
  // The loop ends at the first hit: mask 12 (bits 2 and 3) gives axis 2.
  for (int a = 0; a < kQntAxis && axis < 0; ++a)
    if ((uint32_t(mask) >> a) & 1u) axis = a;
  if (axis < 0) return;
  if (!IsModeTeach(axis) && AskSwitchToTeachMode(axis) == -1) {
    DspMsgErr(kErrNotTeach, axis, -1);
    return;
  }
  TEditInfoProductForm dlg(&main, GetAxisModel(axis), axis);
  dlg.exec();
}

void InstallMainteWindows(TMainForm& main) {
  SetMainteRestart([](int axis) { return SoftRstCntlr(axis); });
  Hooks().axisOpeners.showMainteInfo = [&main](int axis) { ShowMainteInfo(main, axis); };
  // Naming the window as context ends the connection when it is destroyed, so the captured
  // reference is not used afterwards.
  QObject::connect(main.Act(QStringLiteral("MoniMainte")), &QAction::triggered, &main,
                   [&main] { ShowMainteInfo(main, -1); });
  QObject::connect(main.Act(QStringLiteral("EditInfoProduct")), &QAction::triggered, &main,
                   [&main] { EditInfoProductExecute(main); });
  // The handler captures nothing, so it can run while the window is being destroyed.
  QObject::connect(&main, &QObject::destroyed, [] { SetMainteRestart({}); });
}

}  // namespace tavi
