#include "common/MdiChild.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>

#include <algorithm>

namespace tavi {

namespace {

// The size the form asked before the frame took it in.
constexpr char kPropAskedSize[] = "tavi_askedSize";

QSize AskedSize(const QWidget* form) {
  QSize s = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize(0, 0);
  return s.expandedTo(form->sizeHint()).expandedTo(form->minimumSizeHint()).expandedTo(form->minimumSize());
}

// Keeps the frame large enough for its form's minimum as the form fills
// (texts and pages that arrive after the opening).
class CKeepMinimum final : public QObject {
 public:
  CKeepMinimum(QMdiSubWindow* sub, QWidget* form) : QObject(sub), sub_(sub), form_(form) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == form_ && e->type() == QEvent::LayoutRequest)
      QMetaObject::invokeMethod(this, [this] { Grow(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  void Grow() {
    if (!form_ || sub_->isMaximized() || sub_->isMinimized()) return;
    const QSize need = form_->minimumSizeHint();
    const QSize more(std::max(0, need.width() - form_->width()), std::max(0, need.height() - form_->height()));
    if (!more.isNull()) sub_->resize(sub_->size() + more);
  }
  QMdiSubWindow* sub_;
  QPointer<QWidget> form_;
};

}  // namespace

QMdiSubWindow* AddMdiChild(QMdiArea* area, QWidget* form, Qt::WindowFlags flags) {
  form->setProperty(kPropAskedSize, AskedSize(form));
  QMdiSubWindow* sub = area->addSubWindow(form, flags);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  return sub;
}

void ShowMdiChild(QMdiSubWindow* sub) {
  QWidget* form = sub->widget();
  sub->show();
  if (!form) return;
  form->installEventFilter(new CKeepMinimum(sub, form));
  const QSize asked = form->property(kPropAskedSize).toSize().expandedTo(AskedSize(form));
  // The frame's margins are measured on the shown frame, whose layout has
  // put the form in place.
  sub->resize(sub->size() - form->size() + asked);
}

QMdiSubWindow* OpenMdiChild(QMdiArea* area, QWidget* form, Qt::WindowFlags flags) {
  QMdiSubWindow* sub = AddMdiChild(area, form, flags);
  ShowMdiChild(sub);
  return sub;
}

}  // namespace tavi
