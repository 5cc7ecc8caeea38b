/*
 * Holds the single hook table of the program and ties a window's registry entry to the window's
 * lifetime.
 */
#include "app/AppHooks.h"

#include <QPointer>
#include <QWidget>

#include "common/MdiChild.h"
#include "common/MsgBox.h"

namespace tavi {

AppHooks& Hooks() {
  static AppHooks hooks;
  return hooks;
}

int RegisterAxisWindow(QWidget* window, AxisWinKind kind, int axis, int index,
                       std::function<bool()> closeUnlessBusy) {
  // The guarded pointer turns null when the window is deleted, so the stored closures never hold a
  // dangling address.
  QPointer<QWidget> w(window);
  if (!closeUnlessBusy) closeUnlessBusy = [w] { return CloseFrameOf(w); };
  AxisWinOps ops;
  ops.closeUnlessBusy = std::move(closeUnlessBusy);
  ops.close = [w] { CloseFrameOf(w); };
  ops.show = [w] { RaiseFrameOf(w); };
  const int id = AxisWins().Add(kind, axis, index, std::move(ops));
  QObject::connect(window, &QObject::destroyed, [id] { AxisWins().Remove(id); });
  return id;
}

}  // namespace tavi
