#pragma once
// Whether the user sees a widget: shown, and wholly inside every widget that
// holds it up to its top-level window as they stand now (a part that
// scrolls counts as scrolled; what lies below its fold is out of sight).
#include <QRect>
#include <QWidget>

namespace tavi::test {

// The part of the widget in sight, in its own coordinates: what every
// widget that holds it leaves of it; empty when it is not shown.
inline QRect PartInSight(const QWidget* w) {
  if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0) return {};
  QRect r = w->rect();
  QPoint at(0, 0);
  for (const QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
    const QWidget* up = p->parentWidget();
    if (!up) return {};
    at += p->pos();
    r = r.translated(p->pos()).intersected(up->rect());
  }
  return r.isEmpty() ? QRect() : r.translated(-at);
}

inline bool WhollyInSight(const QWidget* w) {
  const QRect r = PartInSight(w);
  return !r.isEmpty() && r.size() == w->size();
}

}  // namespace tavi::test
