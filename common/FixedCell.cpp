/*
 * Shows row 0 and column 0 of a table's model as fixed, raised cells that stay put while the rest
 * scrolls. FixFirstRowAndColumn replaces both headers with ones that paint those cells, and hides
 * the real row and column so they don't appear twice. The corner button gets an event filter that
 * paints cell (0, 0) through the same two drawing helpers, so all fixed cells look alike.
 */
#include "common/FixedCell.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QTableView>
#include <qdrawutil.h>

namespace tavi {

namespace {

// The text of a fixed cell: centred, at the bottom of the cell shrunk by
// the inset.
void DrawFixedText(QPainter* p, const QRect& r, const QTableView* view, int inset, const QString& text) {
  // An inset of 2 turns a 60 x 20 cell into a 56 x 16 text area.
  p->setFont(view->font());
  p->setPen(view->palette().color(QPalette::Text));
  p->drawText(r.adjusted(inset, inset, -inset, -inset), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
              text);
}

// Paints the view's corner button as cell (0, 0).
class CFixedCorner final : public QObject {
 public:
  CFixedCorner(QTableView* view, int inset, QObject* parent) : QObject(parent), view_(view), inset_(inset) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    auto* corner = qobject_cast<QWidget*>(obj);
    if (!corner || e->type() != QEvent::Paint) return false;
    QPainter p(corner);
    const QRect r = corner->rect();
    DrawFixedCell(&p, r, view_->palette());
    const QAbstractItemModel* m = view_->model();
    if (m && m->rowCount() > 0 && m->columnCount() > 0)
      DrawFixedText(&p, r, view_, inset_, m->index(0, 0).data().toString());
    // Returning true keeps the button from painting itself over the cell; events other than paint
    // pass through.
    return true;
  }

 private:
  QTableView* view_;
  int inset_;
};

}  // namespace

void DrawFixedCell(QPainter* p, const QRect& r, const QPalette& pal, const QColor& bg) {
  p->fillRect(r, bg.isValid() ? bg : pal.color(QPalette::Button));
  qDrawShadePanel(p, r, pal, false, 1);
}

CFixedLineHeader::CFixedLineHeader(Qt::Orientation o, QTableView* view, int inset)
    : QHeaderView(o, view), view_(view), inset_(inset) {
  setSectionsClickable(false);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Fixed);
}

void CFixedLineHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
  // The text helper changes font and pen, which must not carry over to whatever the header paints
  // next.
  p->save();
  DrawFixedCell(p, rect, view_->palette());
  if (const QAbstractItemModel* m = model()) {
    // The section number is a model column in the horizontal header and a model row in the
    // vertical one.
    const QModelIndex i = orientation() == Qt::Horizontal ? m->index(0, logicalIndex) : m->index(logicalIndex, 0);
    DrawFixedText(p, rect, view_, inset_, i.data().toString());
  }
  p->restore();
}

void FixFirstRowAndColumn(QTableView* view, int rowHeight, int colWidth, int inset) {
  // Headers and filter are installed once; a later call only renews sizes and hiding, and its
  // inset has no effect.
  if (!dynamic_cast<CFixedLineHeader*>(view->horizontalHeader())) {
    view->setHorizontalHeader(new CFixedLineHeader(Qt::Horizontal, view, inset));
    view->setVerticalHeader(new CFixedLineHeader(Qt::Vertical, view, inset));
    // The corner above the first column shows cell (0, 0).
    if (auto* corner = view->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      corner->setEnabled(false);
      // The button owns the filter, so both go together.
      corner->installEventFilter(new CFixedCorner(view, inset, corner));
    }
  }
  view->horizontalHeader()->show();
  view->verticalHeader()->show();
  view->horizontalHeader()->setFixedHeight(rowHeight);
  view->verticalHeader()->setFixedWidth(colWidth);
  if (view->model()) {
    // Only a row or column that already exists is hidden, so call this again once an empty model
    // has been filled.
    if (view->model()->rowCount() > 0) view->setRowHidden(0, true);
    if (view->model()->columnCount() > 0) view->setColumnHidden(0, true);
  }
}

}  // namespace tavi
