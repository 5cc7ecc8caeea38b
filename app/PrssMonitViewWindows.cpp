#include "app/PrssMonitViewWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "print/SetPrintForm.h"

namespace tavi {

void InstallPrssMonitViewWindows(TMainForm& main) {
  SPrssViewHooks& h = PrssViewHooks();
  h.printDialog = [](QWidget* owner) { return ExecSetPrint(owner, true); };
  h.addHistory = [&main](const QString& path) { main.AddFileHis(path); };
  h.showChild = [&main](QWidget* viewer) {
    QMdiSubWindow* sub = main.MdiArea()->addSubWindow(viewer);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    sub->adjustSize();
  };
  Openers().Register(WinKind::DspMonitSrvPrs, [&main](const WinOpenArgs& a) {
    WinOpenResult r;
    if (a.path.isEmpty()) return r;
    TDspMonitSrvPrsForm* f = OpenPrssMonitFile(&main, a.path);
    if (!f) return r;
    r.rc = 0;
    r.window = f;
    return r;
  });
  QObject::connect(&main, &QObject::destroyed, [] {
    ClosePrssMonitViewer();
    PrssViewHooks() = SPrssViewHooks{};
  });
}

}  // namespace tavi
