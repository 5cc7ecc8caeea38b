#pragma once
// Whether the user sees a widget: shown, and wholly inside every widget that
// holds it up to its top-level window as they stand now (a part that
// scrolls counts as scrolled; what lies below its fold is out of sight).
#include <QRect>
#include <QWidget>

namespace tavi::test {

inline bool WhollyInSight(const QWidget* w) {
  if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0) return false;
  QRect r = w->rect();
  for (const QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
    const QWidget* up = p->parentWidget();
    if (!up) return false;
    r = r.translated(p->pos()).intersected(up->rect());
  }
  return r.size() == w->size();
}

}  // namespace tavi::test
