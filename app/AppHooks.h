#pragma once
// Where the windows and services of other parts of the program plug into
// the main window. Each layer sets its entries once at start; an entry left
// empty means the service is not there yet and the main window does the
// least that keeps the program sound.
#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>

#include "app/AxisWindows.h"

class QWidget;

#include "alarm/DspMsgErr.h"

namespace tavi {

// Windows of one axis that the axis tree opens beyond the editors and
// monitors of the window registry. Empty: not available in this version.
struct SAxisOpeners {
  std::function<void(int axis)> showSrvPrssCtrl;
  std::function<void(int axis)> showMainteInfo;
  std::function<void(int axis)> showMonitFb;
};

struct AppHooks {
  // The modal connection scan over the configured port: opens it, finds the
  // axes and marks them connected. Empty: the scan finds nothing.
  std::function<void(QWidget* owner)> connectionScan;

  // A PC-side motion of the axis runs (motion sequencer).
  std::function<bool(int axis)> isPcMotionActive;
  // Axes the servo monitor samples now.
  std::function<uint32_t()> srvBufAxisMask;

  // Settings dialog sub-dialog: the servo-monitor file format (returns -1
  // when it cannot be shown).
  std::function<int(QWidget* owner, const QFont& font)> setFileSavMonitSrvBuf;

  // Windows opened from the axis tree.
  SAxisOpeners axisOpeners;
  // The press program editor of an axis (program -1: the program table).
  std::function<void(int axis, int program)> showPrgEdit;

  // The raw-command test window, shown modally.
  std::function<void(QWidget* owner)> rawCommandWindow;

  // The frequency tool's settings file, read at start and written at exit.
  std::function<void()> readFileCfgFrana;
  std::function<void()> wrtFileCfgFrana;

  // The controller clock dialog of an axis (after alarm 0x69). Empty: not
  // available in this version.
  std::function<void(int axis)> showSetRtc;

  // A monitor MANU mode was chosen: the small-controller position editor of
  // the axis releases its speed-change button.
  std::function<void(int axis)> monitorModeChosen;
};

AppHooks& Hooks();

// Enters a window into the per-axis registry (AxisWins) until it is
// destroyed (windows are deleted when they close): closing it without
// asking closes the window (its sub-window in the work area), showing it
// raises it.
// closeUnlessBusy: the window's own check (empty: a plain close, which the
// window's close event may refuse). Returns the registry id.
int RegisterAxisWindow(QWidget* window, AxisWinKind kind, int axis, int index = 0,
                       std::function<bool()> closeUnlessBusy = {});

}  // namespace tavi
