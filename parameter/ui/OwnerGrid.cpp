/*
 * Paints each cell of a small read-only table straight from its item's data, without the base
 * delegate's painting, so no selection or focus marks appear. SetupOwnerGrid fills the table with
 * items and attaches a delegate holding the heading counts and margins; from then on the view
 * calls paint for the cells it shows. A cell's look is changed by setting roles on its item.
 */
#include "parameter/ui/OwnerGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>
#include <qdrawutil.h>

namespace tavi {

COwnerGridDelegate::COwnerGridDelegate(int fixedRows, int fixedCols, int marginX, int marginY, QObject* parent)
    : QStyledItemDelegate(parent), fixedRows_(fixedRows), fixedCols_(fixedCols), marginX_(marginX), marginY_(marginY) {}

void COwnerGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Either test makes a heading: with one fixed row and one fixed column, cells (0,3) and (2,0)
  // are headings, (1,1) is not.
  const bool fixed = index.row() < fixedRows_ || index.column() < fixedCols_;
  const QRect r = option.rect;
  const QPalette& pal = option.palette;
  painter->save();
  painter->fillRect(r, fixed ? pal.color(QPalette::Button) : pal.color(QPalette::Base));
  if (fixed) qDrawShadePanel(painter, r, pal, false, 1);

  // An item without a check state gives an invalid variant and gets no box; a partially checked
  // one is drawn as off.
  const QVariant check = index.data(Qt::CheckStateRole);
  if (check.isValid()) {
    QStyleOptionButton box;
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    const QSize sz(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w),
                   style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w));
    // Centred by halves: a 13-pixel indicator in a cell spanning 0 to 19 starts at 9 - 6 = 3.
    box.rect = QRect(r.center() - QPoint(sz.width() / 2, sz.height() / 2), sz);
    box.state = QStyle::State_Enabled |
                (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
  }

  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty()) {
    const QVariant fg = index.data(Qt::ForegroundRole);
    painter->setPen(fg.isValid() ? fg.value<QBrush>().color() : QColor(Qt::black));
    painter->setFont(option.font);
    const QVariant al = index.data(Qt::TextAlignmentRole);
    const int align = al.isValid() ? al.toInt() : int(Qt::AlignCenter);
    // Qt honours the vertical alignment flags only together with TextSingleLine.
    painter->drawText(r.adjusted(marginX_, marginY_, -marginX_, -marginY_), align | Qt::TextSingleLine, text);
  }
  painter->restore();
}

bool COwnerGridDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) {
  return false;  // the dialog decides what a click does
}

void SetupOwnerGrid(QTableWidget* grid, int rows, int cols, int fixedRows, int fixedCols, int marginX, int marginY) {
  grid->setRowCount(rows);
  grid->setColumnCount(cols);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->setShowGrid(true);
  grid->setFrameShape(QFrame::NoFrame);
  // A view doesn't own its delegate, so the grid is also its parent and deletes it.
  grid->setItemDelegate(new COwnerGridDelegate(fixedRows, fixedCols, marginX, marginY, grid));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      auto* it = new QTableWidgetItem();
      it->setFlags(Qt::ItemIsEnabled);
      grid->setItem(r, c, it);
    }
}

}  // namespace tavi
