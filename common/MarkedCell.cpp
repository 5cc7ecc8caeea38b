#include "common/MarkedCell.h"

#include <QAbstractItemView>

namespace tavi {

void CMarkedCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!(option->state & QStyle::State_Selected)) return;
  const QVariant own = index.data(Qt::ForegroundRole);
  if (!own.canConvert<QBrush>()) return;
  const QBrush brush = qvariant_cast<QBrush>(own);
  if (option->widget) {
    const QPalette& plain = option->widget->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      if (brush.color() == plain.color(g, QPalette::Text)) return;
  }
  // Every colour group: the current cell of a view without the focus, or
  // of an inactive window, shows it as well.
  option->palette.setBrush(QPalette::HighlightedText, brush);
}

void PaintMarkedCells(QAbstractItemView* view) { view->setItemDelegate(new CMarkedCellDelegate(view)); }

}  // namespace tavi
