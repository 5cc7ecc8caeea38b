/*
 * Puts the live monitors into the main window's work area and connects the places that ask for
 * them. The status monitor is made by a factory in the opener registry, while the field-bus
 * monitor is reached through ShowMonitFb from hooks and a menu action. New forms of both kinds
 * pass through AddMonitor.
 */
#include "app/MonitWindows.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "common/MdiChild.h"
#include "data/AxisData.h"
#include "monitor/ui/MonitAxisForm.h"
#include "monitor/ui/MonitFBForm.h"
#include "monitor/ui/MonitHooks.h"

namespace tavi {

namespace {

// Puts a monitor into the work area, enters it in the per-axis registry
// and shows it.
void AddMonitor(TMainForm& main, QWidget* form, AxisWinKind kind, int axis) {
  QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
  RegisterAxisWindow(form, kind, axis);
  ShowMdiChild(sub);
}

}  // namespace

void ShowMonitFb(TMainForm& main, int axis) {
  // Bit n stands for axis n, so axis 3 gives mask 8. An axis of kQntAxis or more gives 0 and the
  // loop opens nothing, while a negative one asks the user.
  const int32_t mask = axis >= 0 ? (axis < kQntAxis ? int32_t(1) << axis : 0) : SelectAxes(&main, kSlctMonitFb);
  for (int a = 0; a < kQntAxis; ++a) {
    if (!((uint32_t(mask) >> a) & 1u)) continue;
    const std::vector<int> open = AxisWins().Find(AxisWinKind::MonitFb, a);
    // At most one field-bus monitor is made per axis: an open one is shown through its registered
    // operation instead.
    if (!open.empty()) {
      if (const AxisWinOps* ops = AxisWins().Ops(open.front()); ops && ops->show) ops->show();
      continue;
    }
    AddMonitor(main, new TMonitFBForm(&main, a), AxisWinKind::MonitFb, a);
  }
}

void InstallMonitWindows(TMainForm& main) {
  Openers().Register(WinKind::MonitAxis, [&main](const WinOpenArgs& a) {
    WinOpenResult r;
    if (a.axis < 0 || a.axis >= kQntAxis || !IsAxisCnct(a.axis)) return r;
    auto* form = new TMonitAxisForm(&main, a.axis);
    AddMonitor(main, form, AxisWinKind::MonitAxis, a.axis);
    r.rc = 0;
    r.window = form;
    return r;
  });
  auto showFb = [&main](int axis) { ShowMonitFb(main, axis); };
  Hooks().axisOpeners.showMonitFb = showFb;
  MonitHooks().showMonitFb = showFb;
  // The hook holds a reference to the main window, so the monitor hooks are replaced by an empty
  // set when that window is destroyed.
  QObject::connect(&main, &QObject::destroyed, [] { MonitHooks() = SMonitHooks{}; });
  QObject::connect(main.Act(QStringLiteral("MonitFb")), &QAction::triggered, &main, [&main] { ShowMonitFb(main, -1); });
}

}  // namespace tavi
