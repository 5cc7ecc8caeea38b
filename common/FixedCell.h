#pragma once
// The fixed cells of a grid, its heading row and column: the button face
// (or a colour of the grid's own) with a raised edge. A table view can keep
// its model's first row and first column in sight as its fixed row and
// column, drawn so, while the other cells scroll under them.
#include <QColor>
#include <QHeaderView>

class QPainter;
class QPalette;
class QRect;
class QTableView;

namespace tavi {

// Fills r with bg (the palette's button face when bg is not valid) and
// draws a raised edge of one pixel along its border.
void DrawFixedCell(QPainter* p, const QRect& r, const QPalette& pal, const QColor& bg = QColor());

// A header view that shows the texts of its model's first row (horizontal)
// or first column (vertical) as fixed cells: centred, at the bottom of the
// cell shrunk by the inset on every side, in the view's font and text
// colour. It takes no clicks and cannot be resized by the user.
class CFixedLineHeader final : public QHeaderView {
 public:
  CFixedLineHeader(Qt::Orientation o, QTableView* view, int inset);

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override;

 private:
  QTableView* view_;
  int inset_;
};

// The view's row 0 and column 0 in sight whatever is scrolled: their cells
// become the view's header views (the corner shows cell (0, 0)), the first
// row rowHeight pixels high and the first column colWidth pixels wide. The
// model keeps its rows and columns as they are; row 0 and column 0 are
// hidden in the body, so the user's keys and clicks never land on them.
// Call it again after the model's row or column count changed; size the
// other rows and columns after it (its first call puts in new header
// views, which hold the sizes).
void FixFirstRowAndColumn(QTableView* view, int rowHeight, int colWidth, int inset);

}  // namespace tavi
