/*
 * Draws indicator and clipboard pictures on transparent pixmaps, builds child widgets with object
 * names, and turns timer, jog button and close events into decisions for an editor. The drawing
 * and creating functions keep no state. CPntFormTimers holds two timers together with a flag set
 * that replaces them while they are driven from outside. JogButtonEvent keeps its only state in
 * the caller's held pointer, and PntCloseEvent carries out the step PntCloseQuery picks by
 * accepting the event or calling one of the editor's actions.
 */
#include "position/ui/PntWidgets.h"

#include <QCloseEvent>
#include <QFrame>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

#include "common/MsgBoxFlags.h"
#include <QPainter>
#include <QMouseEvent>
#include <QPixmap>

namespace tavi {

QIcon LampIcon(const QColor& c) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(c.darker(160));
  p.setBrush(c);
  p.drawEllipse(QRectF(2, 2, 12, 12));
  p.end();
  QIcon icon;
  // A lamp keeps its colour on a disabled button (the state it shows still
  // holds while a run has the button locked).
  icon.addPixmap(pm, QIcon::Normal);
  icon.addPixmap(pm, QIcon::Disabled);
  return icon;
}

QIcon GlyphIcon(PntGlyph g) {
  // Grey is the fallback: a glyph that is not one of the three "on" states below keeps it.
  QColor c(150, 150, 150);
  if (g == PntGlyph::ServoOn || g == PntGlyph::HomeOn) c = QColor(0, 190, 0);
  if (g == PntGlyph::AlarmOn) c = QColor(230, 0, 0);
  return LampIcon(c);
}

QColor ColourOf(PntColour c, const QPalette& pal) {
  switch (c) {
    case PntColour::Red: return Qt::red;
    case PntColour::Yellow: return Qt::yellow;
    case PntColour::White: return Qt::white;
    case PntColour::Black: return Qt::black;
    case PntColour::ButtonFace: return pal.button().color();
  }
  // Reached only by a value outside the listed colours, which then shows as white.
  return Qt::white;
}

void SetLook(QLabel* panel, const SPntPanelLook& look) {
  panel->setText(look.text);
  QPalette pal = panel->palette();
  // ButtonFace as the back colour comes from the parent's palette, so the panel must have a
  // parent. The result shows only on a label that fills its own background, as NewPanel sets up.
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
      // The white brush is still set, so the second sheet covers the corner of the first where
      // they overlap.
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
      // No brush is set in this case, so the two finger rings stay hollow.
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
  // A widget placed in a tool bar is shown and hidden by its action; calling setVisible on the
  // button itself would not last. A button that is not in the bar matches no action, and nothing
  // changes.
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

// ---- Parts of the editors' windows ------------------------------------------------------

CPntFormTimers::CPntFormTimers(QObject* owner, int ms1, int ms2, std::function<void()> tick1,
                               std::function<void()> tick2) {
  const int ms[2] = {ms1, ms2};
  std::function<void()> ticks[2] = {std::move(tick1), std::move(tick2)};
  for (int i = 0; i < 2; ++i) {
    // The owner is both parent and connection context, so the timers die with it and no tick runs
    // after it is gone.
    t_[i] = new QTimer(owner);
    t_[i]->setObjectName(QStringLiteral("Timer%1").arg(i + 1));
    t_[i]->setInterval(ms[i]);
    t_[i]->setSingleShot(true);
    QObject::connect(t_[i], &QTimer::timeout, owner, ticks[i]);
  }
}

// Takes 1 or 2, not a zero-based index. Arming a timer that already runs leaves its remaining time
// alone, so repeated calls can't postpone a tick. In driven mode only the flag changes.
void CPntFormTimers::Set(int which, bool on) {
  QTimer* t = t_[which - 1];
  if (driven_)
    armed_[which - 1] = on;
  else if (!on)
    t->stop();
  else if (!t->isActive())
    t->start();
}

bool CPntFormTimers::Armed(int which) const { return driven_ ? armed_[which - 1] : t_[which - 1]->isActive(); }

void CPntFormTimers::SetDriven(bool driven) {
  if (driven == driven_) return;
  if (driven) {
    for (int i = 0; i < 2; ++i) {
      // The state has to be read before the stop, or a running timer would be remembered as
      // disarmed.
      armed_[i] = t_[i]->isActive();
      t_[i]->stop();
    }
    driven_ = true;
  } else {
    // Cleared before the two Set calls, since Set would otherwise touch just the flags and start
    // nothing. A timer armed again here begins a full interval.
    driven_ = false;
    Set(1, armed_[0]);
    Set(2, armed_[1]);
  }
}

JogEvt JogButtonEvent(QToolButton* b, QEvent* e, QToolButton** held) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case a quick second
    // press would not start a jog.
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return JogEvt::None;
      *held = b;
      return JogEvt::Down;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return JogEvt::None;
      *held = nullptr;
      return JogEvt::Up;
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::UngrabMouse:
      // Only the held button can lose its press, and being enabled is no loss. A normal release
      // has already cleared the pointer, so a later loss of the grab reports nothing, and hiding a
      // held button reports Lost once even if the grab goes too.
      if (b != *held || (e->type() == QEvent::EnabledChange && b->isEnabled())) return JogEvt::None;
      *held = nullptr;
      return JogEvt::Lost;
    default:
      return JogEvt::None;
  }
}

void ShowGaugeBar(QProgressBar* g, int max) {
  // A range of 0 to 0 would turn the bar into Qt's busy indicator, so the maximum is at least 1.
  g->setRange(0, std::max(max, 1));
  g->setValue(0);
  g->show();
}

// QProgressBar ignores a value outside its range, so it is clamped: 12 on a bar of 10 shows as 10
// instead of leaving the old position.
void SetGaugeBar(QProgressBar* g, int pos) { g->setValue(std::clamp(pos, 0, g->maximum())); }

void HideGaugeBar(QProgressBar* g) {
  g->setValue(0);
  g->hide();
}

void PntCloseEvent(QCloseEvent* e, const SPntCloseFacts& f, IPntAsk& ask, int axis, const SPntCloseActs& acts) {
  // Staying open is the default; only the Close step and the answer No below accept the event.
  // Cancel therefore needs no branch of its own.
  e->ignore();
  const PntCloseStep step = PntCloseQuery(f);
  switch (step) {
    case PntCloseStep::Stay:
      return;
    case PntCloseStep::StopAndStay:
      acts.stop();
      return;
    case PntCloseStep::CommitAndStay:
      acts.commit();
      return;
    case PntCloseStep::Close:
      e->accept();
      return;
    case PntCloseStep::AskSave:
    case PntCloseStep::AskTransfer: {
      const bool save = step == PntCloseStep::AskSave;
      const int answer = ask.BoxAxisPnt(412, save ? 415 : 414, axis, -1, kMbYesNoCancel | kMbIconWarning);
      // Yes: the window stays until the file is written or the write ends.
      if (answer == kIdNo)
        e->accept();
      else if (answer == kIdYes)
        (save ? acts.saveAndClose : acts.xferAndClose)();
      return;
    }
  }
}

}  // namespace tavi
