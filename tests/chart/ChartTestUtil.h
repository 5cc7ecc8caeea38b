#pragma once
// A chart view in a shown window of known size, and synthetic mouse
// events on its canvas.
#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QWidget>

#include "chart/CustomChart.h"

namespace tavi::test {

struct ChartWindow {
  explicit ChartWindow(int series, QSize size = QSize(640, 400)) : chart(&host, series) {
    host.resize(size);
    chart.SetParentCtrl(&host);
    host.show();
    host.layout()->activate();
    QApplication::processEvents();
    chart.SetViewSize(chart.Canvas()->size());
  }

  // The canvas pixel of a point in bottom and left axis values.
  QPoint At(double x, double y) const { return QPoint(chart.PixelOfX(x), chart.PixelOfY(y)); }

  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p) {
    QMouseEvent e(type, QPointF(p), QPointF(chart.Canvas()->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(chart.Canvas(), &e);
  }
  void Press(Qt::MouseButton b, QPoint p, Qt::MouseButtons held = {}) {
    Mouse(QEvent::MouseButtonPress, b, held | b, p);
  }
  void Move(Qt::MouseButtons held, QPoint p) { Mouse(QEvent::MouseMove, Qt::NoButton, held, p); }
  void Release(Qt::MouseButton b, QPoint p, Qt::MouseButtons held = {}) {
    Mouse(QEvent::MouseButtonRelease, b, held, p);
  }

  QWidget host;
  CCustomChart chart;
};

}  // namespace tavi::test
