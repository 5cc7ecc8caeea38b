#pragma once
// Which parts of a chart the user does not see: its plot, the labels and
// titles of its shown axes, its legend and each legend entry, measured
// against what the widgets that hold the canvas leave in sight, up to its
// window or up to `area` (a work area's viewport) when given. What a
// scroll area holds beyond its edge is out of sight.
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "chart/CustomChart.h"

namespace tavi::test {

// The part of w in sight, in w's own pixels.
inline QRect VisibleRect(const QWidget* w, const QWidget* area = nullptr) {
  QRect r = w->rect();
  QPoint off(0, 0);
  for (const QWidget* p = w; p != area && !p->isWindow(); p = p->parentWidget()) {
    const QWidget* up = p->parentWidget();
    if (!up) break;
    off += p->pos();
    r = r.translated(p->pos()).intersected(up->rect());
  }
  return r.translated(-off);
}

// One line per part of the canvas's chart out of sight; empty when the
// whole chart can be read.
inline QStringList ChartPartsOutOfSight(const CChartCanvas* c, const QWidget* area = nullptr) {
  QStringList out;
  const QRect vis = VisibleRect(c, area);
  const SChartLayout& l = c->Chart().Layout();
  const QString where = QStringLiteral("chart '%1' (%2 x %3, %4 x %5 in sight)")
                            .arg(c->parentWidget() ? c->parentWidget()->objectName() : QString())
                            .arg(c->width())
                            .arg(c->height())
                            .arg(vis.width())
                            .arg(vis.height());
  auto need = [&](const QRect& r, const QString& what) {
    if (!r.isEmpty() && !vis.contains(r))
      out << where + QStringLiteral(": %1 at %2,%3 %4 x %5 out of sight")
                         .arg(what)
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
  };
  need(l.plot, QStringLiteral("plot"));
  const QFontMetrics fm(l.font);
  static const char* const kAxisName[4] = {"left axis", "bottom axis", "right axis", "top axis"};
  for (int k = 0; k < 4; ++k) {
    const SChartAxisLayout& a = l.axes[k];
    if (!a.shown) continue;
    need(a.titleRect, QString::fromLatin1(kAxisName[k]) + QStringLiteral(" title"));
    int wide = 0;
    for (const SChartTick& t : a.ticks) wide = std::max(wide, fm.horizontalAdvance(t.text));
    if (a.ticks.empty()) continue;
    QRect labels;
    if (k == 0) labels = QRect(a.labelEdge - wide, l.plot.top(), wide, l.plot.height());
    if (k == 2) labels = QRect(a.labelEdge, l.plot.top(), wide, l.plot.height());
    if (k == 1) labels = QRect(l.plot.left(), a.labelEdge, l.plot.width(), fm.height());
    if (k == 3) labels = QRect(l.plot.left(), a.labelEdge - fm.height(), l.plot.width(), fm.height());
    need(labels, QString::fromLatin1(kAxisName[k]) + QStringLiteral(" labels"));
  }
  need(l.legend, QStringLiteral("legend"));
  for (const SChartLegendItem& it : l.legendItems) need(it.text, QStringLiteral("legend entry %1").arg(it.series));
  return out;
}

}  // namespace tavi::test
