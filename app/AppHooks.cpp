#include "app/AppHooks.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include "common/MsgBox.h"

namespace tavi {

AppHooks& Hooks() {
  static AppHooks hooks;
  return hooks;
}

int RegisterAxisWindow(QWidget* window, AxisWinKind kind, int axis, int index,
                       std::function<bool()> closeUnlessBusy) {
  QPointer<QWidget> w(window);
  // A child window of the work area is framed by its sub-window.
  auto frame = [w]() -> QWidget* {
    if (!w) return nullptr;
    for (QWidget* p = w; p; p = p->parentWidget())
      if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return w.data();
  };
  if (!closeUnlessBusy)
    closeUnlessBusy = [frame] {
      QWidget* f = frame();
      return !f || f->close();
    };
  AxisWinOps ops;
  ops.closeUnlessBusy = std::move(closeUnlessBusy);
  ops.close = [frame] {
    if (QWidget* f = frame()) f->close();
  };
  ops.show = [frame] {
    if (QWidget* f = frame()) {
      f->show();
      f->raise();
      f->activateWindow();
    }
  };
  const int id = AxisWins().Add(kind, axis, index, std::move(ops));
  QObject::connect(window, &QObject::destroyed, [id] { AxisWins().Remove(id); });
  return id;
}

}  // namespace tavi
