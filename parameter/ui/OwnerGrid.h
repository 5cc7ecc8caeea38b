#pragma once
// The cell painting shared by the small tables of the backup dialogs: a
// table whose first rows and columns are headings drawn in the button-face
// colour with a raised edge, other cells in the window colour; each cell's
// text in its own colour (Qt::ForegroundRole, else black) and alignment,
// inside the cell shrunk by a margin; and, where a cell carries a check
// state, a check box drawn over the cell. The view never edits or toggles
// anything itself; the dialogs act on mouse presses.
#include <QStyledItemDelegate>

class QTableWidget;

namespace tavi {

class COwnerGridDelegate : public QStyledItemDelegate {
 public:
  COwnerGridDelegate(int fixedRows, int fixedCols, int marginX, int marginY, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  int fixedRows_;
  int fixedCols_;
  int marginX_;
  int marginY_;
};

// A read-only table without headers, scroll bars, selection or focus,
// painted by a COwnerGridDelegate; every cell holds an empty item.
void SetupOwnerGrid(QTableWidget* grid, int rows, int cols, int fixedRows, int fixedCols, int marginX,
                    int marginY);

}  // namespace tavi
