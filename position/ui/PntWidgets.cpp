#include "position/ui/PntWidgets.h"

#include <QFrame>
#include <QPainter>
#include <QPixmap>

namespace tavi {

QIcon GlyphIcon(PntGlyph g) {
  QColor c(150, 150, 150);
  if (g == PntGlyph::ServoOn || g == PntGlyph::HomeOn) c = QColor(0, 190, 0);
  if (g == PntGlyph::AlarmOn) c = QColor(230, 0, 0);
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(c.darker(160));
  p.setBrush(c);
  p.drawEllipse(QRectF(2, 2, 12, 12));
  return QIcon(pm);
}

QColor ColourOf(PntColour c, const QPalette& pal) {
  switch (c) {
    case PntColour::Red: return Qt::red;
    case PntColour::Yellow: return Qt::yellow;
    case PntColour::White: return Qt::white;
    case PntColour::Black: return Qt::black;
    case PntColour::ButtonFace: return pal.button().color();
  }
  return Qt::white;
}

void SetLook(QLabel* panel, const SPntPanelLook& look) {
  panel->setText(look.text);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, ColourOf(look.back, panel->parentWidget()->palette()));
  pal.setColor(QPalette::WindowText, ColourOf(look.fore, pal));
  panel->setPalette(pal);
}

QToolButton* NewTool(QWidget* parent, const char* name, QStyle::StandardPixmap pix) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoRaise(true);
  if (pix != QStyle::SP_CustomBase) b->setIcon(parent->style()->standardIcon(pix));
  return b;
}

// A tool button with a short text picture.
QToolButton* NewTextTool(QWidget* parent, const char* name, const QString& glyph) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoRaise(true);
  b->setText(glyph);
  return b;
}

QIcon ClipIcon(ClipPic pic) {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 60, 110);
  p.setPen(QPen(ink, 1.2));
  switch (pic) {
    case ClipPic::Copy:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 2.5, 9, 11));
      p.drawRect(QRectF(7.5, 6.5, 9, 11));
      break;
    case ClipPic::Paste:
      p.setBrush(QColor(210, 180, 120));
      p.drawRoundedRect(QRectF(3.5, 3.5, 13, 14), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6.5, 7.5, 7, 8));
      p.setBrush(ink);
      p.drawRect(QRectF(7.5, 2, 5, 3));
      break;
    case ClipPic::Cut:
      p.drawEllipse(QRectF(3, 12, 5, 5));
      p.drawEllipse(QRectF(12, 12, 5, 5));
      p.drawLine(QPointF(7, 13), QPointF(14, 2));
      p.drawLine(QPointF(13, 13), QPointF(6, 2));
      break;
    case ClipPic::Divide:
      p.setBrush(ink);
      p.drawEllipse(QRectF(8.5, 3, 3, 3));
      p.drawEllipse(QRectF(8.5, 14, 3, 3));
      p.drawLine(QPointF(3, 10), QPointF(17, 10));
      break;
  }
  return QIcon(pm);
}

// Shows or hides a button of a tool bar (through its action).
void SetToolVisible(QToolBar* bar, QToolButton* b, bool on) {
  for (QAction* a : bar->actions())
    if (bar->widgetForAction(a) == b) a->setVisible(on);
}

QLabel* NewPanel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setAutoFillBackground(true);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QLabel* NewLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

QFrame* NewFrame(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  return f;
}

int WidthW(const QWidget* w) { return w->fontMetrics().horizontalAdvance(u'W'); }

}  // namespace tavi
