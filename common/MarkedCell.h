#pragma once
// Table cells whose text has a colour of its own (a changed value in red,
// an item that cannot be edited in grey) keep it when the cell is the
// current or a selected one: the selection colour behind, the cell's own
// colour in front, whether the view has the focus or not. A cell in the
// view's plain text colour, or without a colour, takes the selection's
// text colour as before.
//
// A cell's colour is its Qt::ForegroundRole; one equal to the view's text
// colour (in any of its colour groups) is the plain one.
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace tavi {

class CMarkedCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The view's cells painted by a CMarkedCellDelegate the view owns.
void PaintMarkedCells(QAbstractItemView* view);

}  // namespace tavi
