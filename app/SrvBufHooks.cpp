/*
 * Connects the servo waveform monitor and the controller clock dialog to the main window through
 * hooks, a window opener and two menu actions. The monitor action puts the chosen axis into
 * WinOpenArgs and goes through Openers to OpenSrvBuf, which opens a recording when a path is given
 * and otherwise shows the single online monitor. The clock action and the showSetRtc hook both end
 * in ShowSetRtc.
 */
#include "app/SrvBufHooks.h"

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
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "record/ui/MonitSrvBuf.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "record/ui/SetFileSavForm.h"
#include "record/SrvBufCore.h"
#include "parameter/ui/SetRtcForm.h"
#include "print/SetPrintForm.h"

namespace tavi {

namespace {

constexpr int kMsgNotTeach = 1928;

// The one online servo monitor.
QPointer<TMonitSrvBufForm> MonitSrvBufForm;

QWidget* AddChild(TMainForm& main, TMonitSrvBufForm* form) {
  return OpenMdiChild(main.MdiArea(), form);
}

WinOpenResult OpenSrvBuf(TMainForm& main, const WinOpenArgs& a) {
  // Every refusal returns this default result; rc is set to 0 only once a window is there.
  WinOpenResult r;
  if (!a.path.isEmpty()) {
    TMonitSrvBufForm* form = nullptr;
    try {
      form = new TMonitSrvBufForm(&main, a.path, -1);
    } catch (const MonitSrvBufRefused&) {
      return r;
    }
    // The form is not in the MDI area yet, so a failed load deletes it here instead of leaving it
    // behind unseen.
    if (form->LoadFile(a.path) != 0) {
      delete form;
      return r;
    }
    AddChild(main, form);
    r.rc = 0;
    r.window = form;
    return r;
  }
  if (a.axis < 0 || a.axis >= kQntAxis || !IsAxisCnct(a.axis)) return r;
  // The QPointer turns null when the window is destroyed, so the next request builds a new
  // monitor. One that is still open is only brought to the front.
  if (!MonitSrvBufForm) {
    try {
      MonitSrvBufForm = new TMonitSrvBufForm(&main, QStringLiteral("0"), a.axis);
    } catch (const MonitSrvBufRefused&) {
      return r;
    }
    AddChild(main, MonitSrvBufForm);
    RegisterAxisWindow(MonitSrvBufForm, AxisWinKind::MonitSrvBuf, -1);
  }
  // Brings a minimised window back to its normal size before it is raised.
  FrameOf(MonitSrvBufForm)->showNormal();
  RaiseFrameOf(MonitSrvBufForm);
  r.rc = 0;
  r.window = MonitSrvBufForm.data();
  return r;
}

}  // namespace

void InstallSrvBufHooks() {
  Hooks().srvBufAxisMask = [] { return static_cast<uint32_t>(CSrvBufCore::GetAxisMaskInUse()); };
  // The settings dialog is where the choice is changed: no note saying so.
  Hooks().setFileSavMonitSrvBuf = [](QWidget* owner, const QFont& font) {
    TSetFileSav_MonitSrvBufForm dlg(owner, true, font);
    dlg.exec();
    return 0;
  };
  // The chart lays out its page itself: only the printer can be changed.
  MonitSrvBufHooks().printDialog = [](QWidget* owner) { return ExecSetPrint(owner, true); };
}

void ShowSetRtc(TMainForm& main, int axis) {
  // An axis out of range is dropped silently, before the mode of that axis is looked up.
  if (axis < 0 || axis >= kQntAxis) return;
  if (!IsModeTeach(axis)) {
    ShowMsgBox(MsgText(kMsgNotTeach), kMbIconWarning);
    return;
  }
  TSetRtcForm dlg(&main, 0, axis);
  dlg.exec();
}

void InstallSrvBufWindows(TMainForm& main) {
  Openers().Register(WinKind::MonitSrvBuf, [&main](const WinOpenArgs& a) { return OpenSrvBuf(main, a); });
  MonitSrvBufHooks().addHistory = [&main](const QString& path) { main.AddFileHis(path); };
  QObject::connect(main.Act(QStringLiteral("MoniSrvBuf")), &QAction::triggered, &main, [&main] {
    const int32_t mask = SelectAxes(&main, kSlctMonitSrv);
    // Opens the monitor for the lowest axis in the mask only: 0x14 gives axis 2. An empty mask
    // opens nothing.
    for (int axis = 0; axis < kQntAxis; ++axis) {
      if (!((uint32_t(mask) >> axis) & 1u)) continue;
      WinOpenArgs a;
      a.kind = WinKind::MonitSrvBuf;
      a.owner = &main;
      a.axis = axis;
      a.online = 1;
      Openers().Open(a);
      break;
    }
  });
  QObject::connect(main.Act(QStringLiteral("SetRtc")), &QAction::triggered, &main, [&main] {
    const int32_t mask = SelectAxes(&main, kSlctRtc);
    for (int axis = 0; axis < kQntAxis; ++axis) {
      if ((uint32_t(mask) >> axis) & 1u) {
        ShowSetRtc(main, axis);
        break;
      }
    }
  });
  Hooks().showSetRtc = [&main](int axis) { ShowSetRtc(main, axis); };
  // These hooks capture the main window by reference but are kept outside it, so they are emptied
  // when it is destroyed; a later call would otherwise reach a dead window.
  QObject::connect(&main, &QObject::destroyed, [] {
    MonitSrvBufHooks().addHistory = nullptr;
    Hooks().showSetRtc = nullptr;
  });
}

}  // namespace tavi
