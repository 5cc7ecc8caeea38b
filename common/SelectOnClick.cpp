#include "common/SelectOnClick.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>

namespace tavi {

namespace {

class CEnteringClick final : public QObject {
 public:
  explicit CEnteringClick(QLineEdit* edit) : QObject(edit), edit_(edit) {
    setObjectName(QStringLiteral("SelectAllOnEnteringClick"));
  }

  bool eventFilter(QObject*, QEvent* ev) override {
    switch (ev->type()) {
      case QEvent::FocusIn:
        pending_ = false;
        armed_ = static_cast<QFocusEvent*>(ev)->reason() == Qt::MouseFocusReason;
        // The press that brought the focus follows at once, in the same
        // event; a focus the click on another widget passed on (a focus
        // proxy) leaves no mark for a later click.
        if (armed_) QMetaObject::invokeMethod(this, [this] { armed_ = false; }, Qt::QueuedConnection);
        break;
      case QEvent::FocusOut:
        armed_ = pending_ = false;
        break;
      case QEvent::MouseButtonPress: {
        const auto* m = static_cast<QMouseEvent*>(ev);
        pending_ = armed_ && m->button() == Qt::LeftButton;
        armed_ = false;
        pressAt_ = m->position().toPoint();
        break;
      }
      case QEvent::MouseButtonDblClick:
        armed_ = pending_ = false;
        break;
      case QEvent::MouseMove:
        if (pending_ && (static_cast<QMouseEvent*>(ev)->position().toPoint() - pressAt_).manhattanLength() >=
                            QApplication::startDragDistance())
          pending_ = false;
        break;
      case QEvent::MouseButtonRelease:
        if (pending_ && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
          pending_ = false;
          edit_->selectAll();
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QLineEdit* edit_;
  bool armed_ = false;    // the focus came with a click
  bool pending_ = false;  // that click's press reached the edit
  QPoint pressAt_;
};

}  // namespace

void SelectAllOnEnteringClick(QLineEdit* edit) {
  if (!edit || edit->findChild<QObject*>(QStringLiteral("SelectAllOnEnteringClick"), Qt::FindDirectChildrenOnly))
    return;
  edit->installEventFilter(new CEnteringClick(edit));
}

}  // namespace tavi
