#pragma once
// Widgets shared by the live monitors: value panels coloured by the
// monitors' cell colours, the grid delegate that paints the port and data
// grids, tool-bar pictures, and closing a monitor with its frame in the
// main window's work area.
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QStyledItemDelegate>

#include "monitor/MonitTexts.h"

class QTableWidget;

namespace tavi {

QColor CellBgColor(CellBg bg, const QPalette& pal);
QColor CellFgColor(CellFg fg);

// A sunken value panel (a label filling its background).
QLabel* NewValuePanel(QWidget* parent, const char* name, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
// Shows text and colours on a value panel.
void ShowCell(QLabel* panel, const QString& text, CellBg bg, CellFg fg);

// Paints the cells of the monitor grids: the first fixedRows rows and
// fixedCols columns in the button face with a raised edge, "ON" cells lime
// (port grids) or cells marked out of range red (data grids), the rest in
// the window colour.
class CMonitGridDelegate final : public QStyledItemDelegate {
 public:
  enum class Kind { Port, Data };
  static constexpr int kRoleRed = Qt::UserRole + 1;  // bool: the cell is out of range

  CMonitGridDelegate(QObject* parent, Kind kind, int fixedRows, int fixedCols)
      : QStyledItemDelegate(parent), kind_(kind), fixedRows_(fixedRows), fixedCols_(fixedCols) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Kind kind_;
  int fixedRows_, fixedCols_;
};

// A read-only grid without header views, scroll bars or selection, painted
// by the delegate.
QTableWidget* NewMonitGrid(QWidget* parent, const char* name, int rows, int cols, CMonitGridDelegate* delegate);
// Width and height of a grid whose columns and rows have their sizes.
QSize GridExtent(const QTableWidget* grid);

// A small picture of a tool button: a glyph on a coloured tile.
QIcon MonitIcon(const QString& glyph, const QColor& colour);

}  // namespace tavi
