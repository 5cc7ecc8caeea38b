#pragma once
// A work area such as the main window's for a window test: a form goes in
// as the main window puts it there (common/MdiChild.h), the user closes it
// with the X of its frame's title bar (tests/app/FrameClose.h), and the test
// looks at what the user then sees.
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "common/MdiChild.h"

namespace tavi::test {

struct WorkArea {
  QMdiArea area;
  WorkArea() {
    area.resize(1280, 740);
    area.show();
  }
  // Puts the form in, in its frame; the frame goes (with the form) when it
  // closes.
  QMdiSubWindow* Put(QWidget* form) {
    QMdiSubWindow* sub = AddMdiChild(&area, form);
    ShowMdiChild(sub);
    return sub;
  }
  // The form shown in its frame, the area's only window.
  bool Shows(const QWidget* form) const {
    const auto subs = area.subWindowList();
    return form && form->isVisible() && subs.size() == 1 && subs.front()->isVisible() && subs.front()->widget() == form;
  }
  // No window left in the area, not even an empty frame.
  bool Empty() const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return area.subWindowList().isEmpty();
  }
};

}  // namespace tavi::test
