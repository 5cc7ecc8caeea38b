/*
 * Opens the press run window for one axis or for several, with at most one window per axis, and
 * connects it to the main window. ShowSrvPrssCtrl turns its argument into a bit mask of axes and
 * walks through it, raising a window that is open and creating one that is not.
 * InstallPressRunWindows routes the axis tree and the run action there, and gives the run window
 * its callbacks for the program editor and the file history.
 */
#include "app/PressRunWindows.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "data/AxisData.h"
#include "press/monitor/PrssMonitCore.h"
#include "press/run/SrvPrssCtrlForm.h"

namespace tavi {

void ShowSrvPrssCtrl(TMainForm& main, int axis) {
  // Axis 3 gives 1 << 3 = 8, so only a = 3 passes the loop. An axis of kQntAxis or more gives 0
  // and opens nothing.
  const int32_t mask = axis >= 0 ? (axis < kQntAxis ? int32_t(1) << axis : 0) : SelectAxes(&main, kSlctSrvPrssCtrl);
  for (int a = 0; a < kQntAxis; ++a) {
    if (!((uint32_t(mask) >> a) & 1u) || !IsAxisCnct(a)) continue;
    const std::vector<int> open = AxisWins().Find(AxisWinKind::SrvPrssCtrl, a);
    if (!open.empty()) {
      if (const AxisWinOps* ops = AxisWins().Ops(open.front()); ops && ops->show) ops->show();
      continue;
    }
    TSrvPrssCtrlForm* form = nullptr;
    try {
      form = new TSrvPrssCtrlForm(&main, a);
    } catch (const PrssMonitError& e) {
      // This axis gets no window; the user is told why unless the window
      // has told already.
      if (!e.Shown().isEmpty()) ShowMsgBox(e.Shown(), kMbOk | kMbIconStop);
      // Nothing has been added to the MDI area yet, so the remaining axes simply go on.
      continue;
    }
    QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
    RegisterAxisWindow(form, AxisWinKind::SrvPrssCtrl, a, 0,
                       [p = QPointer<TSrvPrssCtrlForm>(form)] { return !p || p->CloseIfIdle() == 0; });
    ShowMdiChild(sub);
  }
}

void InstallPressRunWindows(TMainForm& main) {
  Hooks().axisOpeners.showSrvPrssCtrl = [&main](int axis) { ShowSrvPrssCtrl(main, axis); };
  // The run window's edit button opens the editor of the chosen program.
  SetSrvPrssPrgEditOpener([&main](int axis, int program) {
    WinOpenArgs a;
    a.owner = &main;
    a.kind = WinKind::ProgramSrvPrss;
    a.axis = axis;
    a.online = 1;
    a.program = program;
    Openers().Open(a);
  });
  // Only the run window's binary recordings enter the file history.
  SetSrvPrssHistoryHook([&main](const QString& path) { main.AddFileHis(path); });
  // Both callbacks hold a reference to the main window and must not outlive it.
  QObject::connect(&main, &QObject::destroyed, [] {
    SetSrvPrssPrgEditOpener({});
    SetSrvPrssHistoryHook({});
  });
  if (QAction* act = main.Act(QStringLiteral("PrgMonit")))
    QObject::connect(act, &QAction::triggered, &main, [&main] { ShowSrvPrssCtrl(main, -1); });
}

}  // namespace tavi
