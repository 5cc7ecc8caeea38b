#include "common/MdiChild.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QFont>
#include <QLayout>
#include <QResizeEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QVariant>
#include <QWindowStateChangeEvent>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace tavi {

namespace {

// The size the form asked before the frame took it in.
constexpr char kPropAskedSize[] = "tavi_askedSize";
// The size the user last gave the form's frame by hand (none: not sized).
constexpr char kPropUserSize[] = "tavi_userSize";

QSize AskedSize(const QWidget* form) {
  QSize s = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize(0, 0);
  return s.expandedTo(form->sizeHint()).expandedTo(form->minimumSizeHint()).expandedTo(form->minimumSize());
}

// The frame's borders and title bar around its form.
QSize FrameMargins(const QMdiSubWindow* sub) {
  const QMargins m = sub->contentsMargins();
  return {m.left() + m.right(), m.top() + m.bottom()};
}

// The frame no larger than what holds its form at the form's largest size.
void BoundFrameToForm(QMdiSubWindow* sub, const QWidget* form) {
  const QSize most = form->maximumSize();
  const QSize margins = FrameMargins(sub);
  sub->setMaximumSize(std::min(QWIDGETSIZE_MAX, most.width() + margins.width()),
                      std::min(QWIDGETSIZE_MAX, most.height() + margins.height()));
}

// While the rule sizes a frame: what it gives is not the user's size.
int gFitting = 0;

// Bounds the frame to the area's visible part (not below the frame's own
// minimum) and moves it inside: the area placed the frame by the size it
// had before.
void KeepInside(QMdiSubWindow* sub, QSize size) {
  ++gFitting;
  struct Done {
    ~Done() { --gFitting; }
  } done;
  QMdiArea* area = sub->mdiArea();
  if (!area || !area->isVisible() || sub->isMaximized() || sub->isMinimized()) {
    sub->resize(size);
    return;
  }
  QSize room = area->viewport()->size();
  const QSize least = sub->minimumSizeHint();
  // A frame whose minimum overflows the area one way brings the area's
  // scroll bar the other way, which takes its room.
  if (least.height() > room.height() && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
      !area->verticalScrollBar()->isVisible())
    room.rwidth() -= area->verticalScrollBar()->sizeHint().width();
  if (least.width() > room.width() && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
      !area->horizontalScrollBar()->isVisible())
    room.rheight() -= area->horizontalScrollBar()->sizeHint().height();
  sub->resize(size.boundedTo(room).expandedTo(least));
  const QSize s = sub->size();
  sub->move(std::clamp(sub->x(), 0, std::max(0, room.width() - s.width())),
            std::clamp(sub->y(), 0, std::max(0, room.height() - s.height())));
}

// Whether the frame lies wholly in the area's visible part.
bool WhollyInside(const QMdiSubWindow* sub) {
  const QMdiArea* area = sub->mdiArea();
  return !area || area->viewport()->rect().contains(sub->geometry());
}

// The frame takes what its form asks now: where the form asks another size
// than it asked last, that size, and no smaller than the user made the
// frame; else the size it has. Either no larger than the area and wholly
// inside it.
void FitFrame(QMdiSubWindow* sub, QWidget* form) {
  if (sub->isMaximized() || sub->isMinimized()) return;
  // The parts that scroll ask their bodies' sizes as they stand now.
  for (QScrollArea* s : form->findChildren<QScrollArea*>()) s->updateGeometry();
  if (QLayout* l = form->layout()) l->activate();
  const QSize asked = form->sizeHint().expandedTo(form->minimumSizeHint());
  QSize want = sub->size();
  // A frame the user sized stays as it is until the form asks another size.
  if (asked != form->property(kPropAskedSize).toSize()) {
    form->setProperty(kPropAskedSize, asked);
    // Then it holds what the form asks, and is no smaller than the user
    // made it: larger only where the form asks more.
    want = asked + FrameMargins(sub);
    if (const QSize user = form->property(kPropUserSize).toSize(); user.isValid()) want = want.expandedTo(user);
  }
  if (want != sub->size() || !WhollyInside(sub)) KeepInside(sub, want);
}

// Keeps the frame large enough for its form's minimum as the form fills
// (texts and pages that arrive after the opening). A frame the area cut
// short of the size its form asks, filling the area that way, keeps
// filling it as the area grows (the main window laid out anew or made
// larger), up to that size. A frame restored from maximised or minimised
// takes what its form asks then. Notes the size the user gives the frame
// by hand: by dragging its border, or through its window menu's Size with
// the keys (or the mouse, which the frame holds meanwhile).
class CFrameKeeper final : public QObject {
 public:
  CFrameKeeper(QMdiSubWindow* sub, QWidget* form) : QObject(sub), sub_(sub), form_(form) {
    sub->installEventFilter(this);
    if (QMdiArea* area = sub->mdiArea()) area->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == form_) {
      if (e->type() == QEvent::LayoutRequest) QMetaObject::invokeMethod(this, [this] { Grow(); }, Qt::QueuedConnection);
    } else if (o == sub_) {
      WatchHand(e);
      if (e->type() == QEvent::WindowStateChange) Restored(static_cast<const QWindowStateChangeEvent*>(e));
    } else if (e->type() == QEvent::Resize) {
      FollowArea(static_cast<QResizeEvent*>(e)->oldSize());
    }
    return false;
  }

 private:
  // The frame resized while the left button holds its border, or while the
  // frame holds the mouse (its window menu's Size: the arrow keys, or the
  // mouse moved without a button): the user's size. What the rule gives
  // meanwhile is not.
  void WatchHand(const QEvent* e) {
    const bool press = e->type() == QEvent::MouseButtonPress, release = e->type() == QEvent::MouseButtonRelease;
    if ((press || release) && static_cast<const QMouseEvent*>(e)->button() == Qt::LeftButton) held_ = press;
    if (e->type() != QEvent::Resize || gFitting > 0 || !form_ || sub_->isMaximized() || sub_->isMinimized()) return;
    const bool dragged = held_ && (QGuiApplication::mouseButtons() & Qt::LeftButton);
    if (dragged || QWidget::mouseGrabber() == sub_) form_->setProperty(kPropUserSize, sub_->size());
  }
  // Left maximised or minimised: once the frame has its restored size (set
  // after the state has changed), the rule holds again: the form may have
  // asked another size meanwhile, and the area may have changed.
  void Restored(const QWindowStateChangeEvent* e) {
    const Qt::WindowStates was = e->oldState(), now = sub_->windowState();
    if (!(was & (Qt::WindowMaximized | Qt::WindowMinimized)) || (now & (Qt::WindowMaximized | Qt::WindowMinimized)))
      return;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (form_) FitFrame(sub_, form_);
        },
        Qt::QueuedConnection);
  }
  void Grow() {
    if (!form_ || sub_->isMaximized() || sub_->isMinimized()) return;
    const QSize need = form_->minimumSizeHint();
    const QSize more(std::max(0, need.width() - form_->width()), std::max(0, need.height() - form_->height()));
    if (!more.isNull()) KeepInside(sub_, sub_->size() + more);
  }
  void FollowArea(QSize before) {
    if (!form_ || !before.isValid() || sub_->isMaximized() || sub_->isMinimized()) return;
    const QSize asked = form_->property(kPropAskedSize).toSize();
    const bool fillsW = sub_->width() >= before.width() && form_->width() < asked.width();
    const bool fillsH = sub_->height() >= before.height() && form_->height() < asked.height();
    if (!fillsW && !fillsH) return;
    const QSize more(fillsW ? asked.width() - form_->width() : 0, fillsH ? asked.height() - form_->height() : 0);
    KeepInside(sub_, sub_->size() + more);
  }
  QMdiSubWindow* sub_;
  QPointer<QWidget> form_;
  bool held_ = false;  // the left button pressed on the frame itself (its border or title bar)
};

// A scroll area that asks its body's whole size and room for the vertical
// scroll bar, which a lower area brings: without it the bar would take the
// body's width and bring the horizontal one too.
class CBodyScroll final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const QWidget* body = widget();
    if (!body) return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    return body->sizeHint().expandedTo(body->minimumSizeHint()) +
           QSize(f + verticalScrollBar()->sizeHint().width(), f);
  }
};

// The widget of the frame that takes the focus: the one its form last had
// it in, else the first in the order Tab goes, else the form or the frame.
QWidget* FocusTarget(QMdiSubWindow* sub) {
  auto takes = [sub](QWidget* w) {
    return w && sub->isAncestorOf(w) && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
  };
  QWidget* form = sub->widget();
  if (!form) return sub;
  if (takes(form->focusWidget())) return form->focusWidget();
  for (QWidget* w = sub->nextInFocusChain(); w && w != sub; w = w->nextInFocusChain())
    if (takes(w) && (w->focusPolicy() & Qt::TabFocus)) return w;
  return takes(form) ? form : sub;
}

// Gives the frame the focus unless a control of it has it.
void FocusInto(QMdiSubWindow* sub) {
  const QWidget* now = sub->window()->focusWidget();
  if (now && (now == sub || sub->isAncestorOf(now))) return;
  FocusTarget(sub)->setFocus(Qt::OtherFocusReason);
}

void PutInFront(QMdiSubWindow* sub);

// Keeps the keyboard focus in the work area's active window, one per work
// area:
// - A frame put in front while the main window is not the active window
//   (a dialog has the focus: an axis choice, a warning) becomes the area's
//   active window, but the main window keeps its focus where it last was,
//   in the window the user came from; the window manager gives the focus
//   back to the main window only once the dialog has gone, and that window
//   would then become the active one again. So the frame is held until the
//   main window is activated, and put in front then once more, now with
//   the focus. The newest frame counts; the hold ends with that activation
//   or with the frame.
// - A window disables its controls while it reads its controller: the one
//   that had the focus gives it up, and no other takes it. The active
//   frame takes it (its first control that still takes it, else the form
//   or the frame), so that the window in front keeps it, also when a
//   dialog comes and goes meanwhile (a question the program asks by
//   itself): the main window, activated again, puts the focus back where
//   it was, and where that was nowhere, into its own first control, the
//   tool bar's mode selector.
// - A window that disables its controls while a dialog has the focus (a
//   write after its question, a restart after it) leaves the main window's
//   focus nowhere when the dialog goes. Once the main window is activated
//   again the focus goes back to the control of the active frame that last
//   had it, not to the tool bar's mode selector, where a key would switch
//   the mode. While that control is still disabled, the focus waits in the
//   frame, as above, and goes back to it as soon as it takes the focus
//   again (a control disabled while it had the focus, too), unless the
//   user has put the focus elsewhere meanwhile.
class CAreaFocus final : public QObject {
 public:
  static CAreaFocus* Of(QMdiArea* area) {
    for (QObject* o : area->children())
      if (auto* self = dynamic_cast<CAreaFocus*>(o)) return self;
    return new CAreaFocus(area);
  }
  void Hold(QMdiSubWindow* sub) { held_ = sub; }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == waiting_ && e->type() == QEvent::EnabledChange)
      QMetaObject::invokeMethod(this, [this] { GiveBack(); }, Qt::QueuedConnection);
    if (o == top_ && e->type() == QEvent::WindowActivate) {
      if (held_) {
        QMdiSubWindow* sub = held_;
        held_.clear();
        if (sub->isVisible()) PutInFront(sub);
      } else if (!top_->focusWidget()) {
        FocusBack();
      }
    }
    return false;
  }

 private:
  // It watches the area's window, which is told of its activation before
  // the area and the frames are and before its focus is put back.
  explicit CAreaFocus(QMdiArea* area) : QObject(area), area_(area), top_(area->window()) {
    top_->installEventFilter(this);
    // Checked once the change is done: a control that gives the focus up
    // may be on its way to another that takes it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
      if (!now) {
        // A control of the area disabled while it had the focus.
        if (old && area_->isAncestorOf(old) && !old->isEnabled()) lost_ = old;
        QMetaObject::invokeMethod(this, [this] { KeepInActive(); }, Qt::QueuedConnection);
      }
      if (now && area_->isAncestorOf(now)) last_ = now;
      // The user put the focus elsewhere in the main window (a dialog that
      // takes it meanwhile is no choice of a control).
      if (now && now->window() == top_ && now != parked_) {
        lost_.clear();
        Wait(nullptr);
      }
    });
  }
  void KeepInActive() {
    if (QApplication::focusWidget() || QApplication::activeWindow() != top_ || QApplication::activePopupWidget()) return;
    QMdiSubWindow* sub = area_->activeSubWindow();
    QWidget* lost = lost_;
    lost_.clear();
    if (sub && sub->isVisible() && !sub->isMinimized()) Park(sub, lost);
  }
  static bool Takes(const QWidget* w) { return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }
  void FocusBack() {
    QMdiSubWindow* sub = area_->activeSubWindow();
    if (!sub || !sub->isVisible() || sub->isMinimized()) return;
    QWidget* last = last_;
    if (last && !sub->isAncestorOf(last)) last = nullptr;
    if (last && Takes(last)) {
      last->setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
    Park(sub, last);
  }
  // The focus into the frame, waiting there for the control that had it
  // until that takes it again.
  void Park(QMdiSubWindow* sub, QWidget* control) {
    FocusInto(sub);
    if (!control || !sub->isAncestorOf(control)) return;
    parked_ = sub->window()->focusWidget();
    Wait(control);
  }
  // The control that had the focus takes it again.
  void GiveBack() {
    QWidget* w = waiting_;
    if (!w || !Takes(w)) return;
    Wait(nullptr);
    if (top_->focusWidget() == parked_ && !QApplication::activePopupWidget()) w->setFocus(Qt::OtherFocusReason);
  }
  void Wait(QWidget* w) {
    if (waiting_) waiting_->removeEventFilter(this);
    waiting_ = w;
    if (w) w->installEventFilter(this);
  }
  QMdiArea* area_;
  QWidget* top_;
  QPointer<QMdiSubWindow> held_;
  QPointer<QWidget> last_;     // the area's control that last had the focus
  QPointer<QWidget> lost_;     // the one of them disabled while it had it
  QPointer<QWidget> waiting_;  // the control the focus goes back to once it takes it again
  QPointer<QWidget> parked_;   // where the focus waits for it meanwhile
};

// Makes the frame the area's active window, on top, with the focus in it
// (at once where the main window is the active window, else once it is).
void PutInFront(QMdiSubWindow* sub) {
  QMdiArea* area = sub->mdiArea();
  if (!area) return;
  CAreaFocus* keeper = CAreaFocus::Of(area);
  sub->raise();
  area->setActiveSubWindow(sub);
  if (sub->isActiveWindow())
    FocusInto(sub);
  else
    keeper->Hold(sub);
}

}  // namespace

QWidget* NewScrollingPart(QWidget* parent, QWidget** body) {
  auto* scroll = new CBodyScroll(parent);
  scroll->setObjectName(QStringLiteral("scrollBody"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  *body = new QWidget(scroll);
  (*body)->setObjectName(QStringLiteral("body"));
  scroll->setWidget(*body);
  return scroll;
}

QWidget* AddScrollingBody(QWidget* form) {
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  QWidget* body = nullptr;
  column->addWidget(NewScrollingPart(form, &body));
  return body;
}

QWidget* MoveOntoScrollingBody(QWidget* form) {
  const QSize whole = form->size();
  std::vector<std::pair<QWidget*, bool>> placed;
  for (QObject* o : form->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) placed.emplace_back(w, !w->isHidden());
  form->setMinimumSize(0, 0);
  form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QWidget* body = AddScrollingBody(form);
  body->setFixedSize(whole);
  for (const auto& [w, shown] : placed) {
    const QRect at = w->geometry();
    w->setParent(body);
    w->setGeometry(at);
    w->setVisible(shown);
  }
  form->resize(whole);
  return body;
}

QMdiSubWindow* AddMdiChild(QMdiArea* area, QWidget* form, Qt::WindowFlags flags) {
  form->setProperty(kPropAskedSize, AskedSize(form));
  QMdiSubWindow* sub = area->addSubWindow(form, flags);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  return sub;
}

void ShowMdiChild(QMdiSubWindow* sub) {
  QWidget* form = sub->widget();
  sub->show();
  if (form) {
    BoundFrameToForm(sub, form);
    const QSize asked = form->property(kPropAskedSize).toSize().expandedTo(AskedSize(form));
    form->setProperty(kPropAskedSize, asked);
    form->installEventFilter(new CFrameKeeper(sub, form));
    // The frame's margins are measured on the shown frame, whose layout has
    // put the form in place.
    KeepInside(sub, sub->size() - form->size() + asked);
  }
  PutInFront(sub);
}

void FitFrameToAsked(QWidget* form) {
  auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
  if (sub && sub->widget() == form) FitFrame(sub, form);
}

void KeepArrangedSizes(QMdiArea* area) {
  for (QMdiSubWindow* sub : area->subWindowList()) {
    QWidget* form = sub->widget();
    if (!form || !sub->isVisible() || sub->isMaximized() || sub->isMinimized()) continue;
    KeepInside(sub, sub->size());
    form->setProperty(kPropUserSize, sub->size());
  }
}

void SetFormSizeMost(QWidget* form, QSize size) {
  form->setMaximumSize(size);
  auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
  if (!sub || sub->widget() != form) {
    form->resize(size);
    return;
  }
  BoundFrameToForm(sub, form);
  form->setProperty(kPropAskedSize, size);
  if (sub->isMaximized() || sub->isMinimized()) return;
  // The frame takes the size and its layout gives it to the form: the form
  // grows with the frame. A form made larger inside a frame the user has
  // made smaller, the frame grown after, would show the part the frame hid
  // until then only where its controls are not opaque (value panels with
  // their own background, grids' cells): Qt repaints the frame's newly
  // uncovered part as the frame's own, and takes the opaque controls in it
  // for painted already.
  KeepInside(sub, size + FrameMargins(sub));
}

QMdiSubWindow* OpenMdiChild(QMdiArea* area, QWidget* form, Qt::WindowFlags flags) {
  QMdiSubWindow* sub = AddMdiChild(area, form, flags);
  ShowMdiChild(sub);
  return sub;
}

QSize MdiFormRoom(const QMdiArea* area) {
  // A frame's title bar is the style's and 4 pixels of border under it.
  QStyleOptionTitleBar bar;
  bar.initFrom(area);
  bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  const QStyle* st = area->style();
  const int border = st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, area);
  const int title = st->pixelMetric(QStyle::PM_TitleBarHeight, &bar, area) + 4;
  return area->viewport()->size() - QSize(2 * border, title + border);
}

void ShrinkFonts(QWidget* form, int points) {
  std::vector<std::pair<QWidget*, int>> sized{{form, form->font().pointSize() - points}};
  for (QWidget* w : form->findChildren<QWidget*>())
    if (w->testAttribute(Qt::WA_SetFont) && w->font().pointSize() > 0)
      sized.emplace_back(w, std::max(1, w->font().pointSize() - points));
  for (const auto& [w, size] : sized) {
    QFont g = w->font();
    g.setPointSize(size);
    w->setFont(g);
  }
}

int ShrinkFontsToRoom(QWidget* form, QSize room, int leastPoints) {
  const int was = form->font().pointSize();
  const auto fits = [form, room] {
    if (QLayout* l = form->layout()) l->activate();
    const QSize s = form->sizeHint();
    return s.width() <= room.width() && s.height() <= room.height();
  };
  while (room.isValid() && form->font().pointSize() > leastPoints && !fits()) ShrinkFonts(form, 1);
  return was - form->font().pointSize();
}

QWidget* FrameOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    if (p->isWindow()) break;
  }
  return w;
}

bool IsFrameInFront(QWidget* w) {
  auto* sub = qobject_cast<QMdiSubWindow*>(FrameOf(w));
  return !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
}

bool CloseFrameOf(QWidget* w) { return !w || FrameOf(w)->close(); }

void RaiseFrameOf(QWidget* w) {
  if (!w) return;
  QWidget* f = FrameOf(w);
  f->show();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(f); sub && sub->mdiArea()) {
    PutInFront(sub);
  } else {
    f->raise();
    f->activateWindow();
  }
}

namespace {

// A row that scrolls sideways only: as high as the row, and the scroll
// bar's height more while the row is wider than the area.
class CRowScroll final : public QScrollArea {
 public:
  CRowScroll(QWidget* row, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("scrollRow"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWidgetResizable(true);
    setWidget(row);
    row->installEventFilter(this);
    FitHeight();
  }
  QSize sizeHint() const override {
    const QWidget* row = widget();
    return QSize(RowWidth(), row ? row->sizeHint().height() : 0);
  }
  QSize minimumSizeHint() const override { return QSize(0, height()); }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    FitHeight();
  }
  // The row's contents change its size (texts filled in later).
  bool eventFilter(QObject* o, QEvent* e) override {
    const bool r = QScrollArea::eventFilter(o, e);
    if (o == widget() && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize)) FitHeight();
    return r;
  }

 private:
  int RowWidth() const {
    const QWidget* row = widget();
    return row ? row->sizeHint().expandedTo(row->minimumSizeHint()).width() : 0;
  }
  void FitHeight() {
    const QWidget* row = widget();
    if (!row) return;
    const QSize least = row->minimumSizeHint().expandedTo(row->sizeHint());
    const int bar = width() < least.width() ? horizontalScrollBar()->sizeHint().height() : 0;
    const int h = least.height() + bar;
    if (height() != h || minimumHeight() != h) setFixedHeight(h);
  }
};

}  // namespace

QWidget* PutInSideScrollingRow(QWidget* row) {
  const bool hidden = row->isHidden();
  auto* scroll = new CRowScroll(row, row->parentWidget());
  row->setVisible(!hidden);
  scroll->setVisible(!hidden && scroll->parentWidget());
  return scroll;
}

}  // namespace tavi
