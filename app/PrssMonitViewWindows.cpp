/*
 * Connects the press monitor viewer to the main window: the print dialog, file history and MDI
 * placement through PrssViewHooks, files through Openers(), and the run window's live viewer
 * through a hook of four callbacks.
 */
#include "app/PrssMonitViewWindows.h"

#include <QMdiArea>

#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "common/MdiChild.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "press/run/SrvPrssCtrlForm.h"
#include "print/SetPrintForm.h"

namespace tavi {

void InstallPrssMonitViewWindows(TMainForm& main) {
  SPrssViewHooks& h = PrssViewHooks();
  h.printDialog = [](QWidget* owner) { return ExecSetPrint(owner, true); };
  h.addHistory = [&main](const QString& path) { main.AddFileHis(path); };
  h.showChild = [&main](QWidget* viewer) {
    OpenMdiChild(main.MdiArea(), viewer);
  };
  Openers().Register(WinKind::DspMonitSrvPrs, [&main](const WinOpenArgs& a) {
    WinOpenResult r;
    // With no path, or when the file gives no viewer, the result goes back unchanged, without a
    // window.
    if (a.path.isEmpty()) return r;
    TDspMonitSrvPrsForm* f = OpenPrssMonitFile(&main, a.path);
    if (!f) return r;
    r.rc = 0;
    r.window = f;
    return r;
  });
  // The run window's detail button: one live viewer, over a copy of its recording.
  SPrssViewerHook live;
  live.isOpen = [] { return LivePrssMonitViewer() != nullptr; };
  live.raise = [] { RaiseFrameOf(LivePrssMonitViewer()); };
  live.close = [] { ClosePrssMonitViewer(); };
  live.open = [&main](QWidget*, int axis, const SMonitPrssDat& copy) { OpenPrssMonitViewer(&main, copy, axis); };
  SetSrvPrssViewerHook(std::move(live));
  // The run window's hook goes first, so it can no longer open a viewer; then the live viewer is
  // closed, and the view hooks that refer to the main window are reset last.
  QObject::connect(&main, &QObject::destroyed, [] {
    SetSrvPrssViewerHook({});
    ClosePrssMonitViewer();
    PrssViewHooks() = SPrssViewHooks{};
  });
}

}  // namespace tavi
