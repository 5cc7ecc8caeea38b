/*
 * Shows and edits a table whose cell texts stay with a host object; the Qt model merely forwards
 * them, and a delegate paints the cells from the grid's own cursor, anchor and mode flags. Typed
 * characters pass through the host's key filter and are written to the host at once. The text a
 * cell had when entered is kept apart, so that Escape can put it back and the host can be given it
 * on commit. Keys and mouse end in a few cursor routines, which differ in whether they commit the
 * cell left and tell the host of the new one. Setup must supply host and columns before there is
 * anything to show.
 */
#include "position/ui/EditGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <algorithm>

#include "position/ui/PntWidgets.h"

namespace tavi {

namespace {

constexpr int kTextInset = 2;  // text drawn this far inside its cell
const QColor kReadOnlyText(128, 128, 128);

int HeightW(const QWidget* w) { return w->fontMetrics().height(); }

// Draws a fixed cell: the button face with a raised edge and its text.
void DrawFixedCell(QPainter* p, const QWidget* w, const QRect& r, const QString& text, int flags) {
  // The dark edges are drawn after the light ones, so the two corners they share, top right and
  // bottom left, end up dark.
  const QPalette& pal = w->palette();
  p->fillRect(r, pal.button());
  p->setPen(pal.light().color());
  p->drawLine(r.topLeft(), r.topRight());
  p->drawLine(r.topLeft(), r.bottomLeft());
  p->setPen(pal.dark().color());
  p->drawLine(r.bottomLeft(), r.bottomRight());
  p->drawLine(r.topRight(), r.bottomRight());
  p->setPen(pal.buttonText().color());
  p->drawText(r.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset), flags, text);
}

}  // namespace

// ---- Model: a view of the host's texts ------------------------------------------------------

class CEditGrid::Model : public QAbstractTableModel {
 public:
  explicit Model(CEditGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}
  int rowCount(const QModelIndex& parent) const override {
    // Without a host there are no rows, so the delegate is not asked to paint a cell and can use
    // the host without a check.
    return parent.isValid() || !grid_->host_ ? 0 : grid_->host_->RowCount();
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : int(grid_->cols_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !grid_->host_) return {};
    return grid_->host_->Text(index.column(), index.row());
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return section < int(grid_->cols_.size()) ? grid_->cols_[section].header : QString();
    // The row captions are the texts of column 0, which is itself hidden as a data column.
    return grid_->host_ ? grid_->host_->Text(0, section) : QString();
  }
  // Nothing is cached here, so a reset only makes the views ask for the row and column counts and
  // the texts again.
  void ResetAll() {
    beginResetModel();
    endResetModel();
  }
  void Rows(int first, int last) {
    // An empty range, or a grid that has no columns yet, would give invalid indexes, so nothing is
    // emitted.
    if (first > last || columnCount({}) == 0) return;
    emit dataChanged(index(first, 0), index(last, columnCount({}) - 1));
  }

 private:
  CEditGrid* grid_;
};

// ---- Delegate: the one owner-draw routine of the data cells ---------------------------------

class CEditGridDelegate : public QStyledItemDelegate {
 public:
  explicit CEditGridDelegate(CEditGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const CEditGrid& g = *grid_;
    const int col = index.column(), row = index.row();
    const QRect r = option.rect;
    const QPalette& pal = g.palette();
    const bool focused = col == g.col_ && row == g.row_;
    // In plain selection mode no cell counts as selected; the cursor cell is treated separately
    // below.
    const bool selected = !g.plainSel_ && g.InSelection(col, row);
    const QString& text = g.host_->Text(col, row);
    const SGridCol& c = g.cols_[col];
    const int align = (c.leftAlign ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine;
    const QRect inner = r.adjusted(kTextInset, 0, -kTextInset, 0);

    if (focused && g.editing_) {
      // The cell being edited: the plain colours and a caret after the text.
      p->fillRect(r, pal.base());
      p->setPen(pal.text().color());
      p->drawText(inner, align, text);
      const int w = g.fontMetrics().horizontalAdvance(text);
      // Left-aligned text pushes the caret along as it grows. Right-aligned text grows to the
      // left, so its caret stays at the right edge.
      const int x = c.leftAlign ? inner.left() + w : inner.right();
      p->drawLine(x, r.top() + 3, x, r.bottom() - 3);
      p->setPen(pal.highlight().color());
      p->drawRect(r.adjusted(0, 0, -1, -1));
      return;
    }
    QColor back = pal.base().color();
    QColor fore = pal.text().color();
    // The order sets the priority: cursor or selection first, then a marked row in red, then the
    // grey of a read-only column. A marked row inside the selection therefore does not show red.
    if (focused || selected) {
      back = pal.highlight().color();
      fore = pal.highlightedText().color();
    } else if (g.host_->IsMarked(row)) {
      fore = Qt::red;
    } else if (g.host_->IsReadOnly(col)) {
      fore = kReadOnlyText;
    }
    // Plain selection takes the highlight back from the cursor cell. It gets the ordinary text
    // colour even in a marked row or a read-only column.
    if (g.plainSel_ && focused) {
      back = pal.base().color();
      fore = pal.text().color();
    }
    p->fillRect(r, back);
    p->setPen(fore);
    p->drawText(inner, align, text);
    if (focused && !g.plainSel_) {
      QStyleOptionFocusRect fo;
      fo.rect = r;
      fo.palette = pal;
      fo.backgroundColor = back;
      g.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, p, &g);
    }
  }

 private:
  CEditGrid* grid_;
};

// ---- Header -------------------------------------------------------------------------------------

CEditGridHeader::CEditGridHeader(Qt::Orientation o, QWidget* parent) : QHeaderView(o, parent) {
  setSectionsClickable(false);
  setHighlightSections(false);
}

QSize CEditGridHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  // Uses the same formula as the fixed height set in Relayout: with 2 lines of 16 pixels, 2 * 16 +
  // 4 = 36.
  if (orientation() == Qt::Horizontal) s.setHeight(lines_ * fontMetrics().height() + 4);
  return s;
}

void CEditGridHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
  const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
  int flags = Qt::AlignRight | Qt::AlignVCenter;
  if (orientation() == Qt::Horizontal) {
    // The flags arrive only with Setup, so the index is checked against their number; a section
    // without a flag is drawn as a multi-line title from the top.
    const bool oneLine = logicalIndex >= 0 && logicalIndex < int(oneLine_.size()) && oneLine_[logicalIndex];
    flags = oneLine ? Qt::AlignCenter : (Qt::AlignHCenter | Qt::AlignTop);
  }
  p->save();
  DrawFixedCell(p, this, rect, text, flags);
  p->restore();
}

// ---- Grid ---------------------------------------------------------------------------------------

CEditGrid::CEditGrid(QWidget* parent) : QTableView(parent) {
  model_ = new Model(this);
  setModel(model_);
  setItemDelegate(new CEditGridDelegate(this));
  auto* hh = new CEditGridHeader(Qt::Horizontal, this);
  // Must agree with the two text lines that Relayout reserves for the header.
  hh->SetLines(2);
  setHorizontalHeader(hh);
  setVerticalHeader(new CEditGridHeader(Qt::Vertical, this));
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Qt's own selection and editors are switched off because the grid keeps its cursor, anchor and
  // edit state itself; two selections side by side would drift apart.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setTabKeyNavigation(false);
  setFocusPolicy(Qt::StrongFocus);
  // Without this attribute, text composed by an input method would not be delivered to
  // inputMethodEvent.
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setWordWrap(false);
  // The corner above the row numbers shows the title of column 0.
  if (auto* corner = findChild<QAbstractButton*>()) {
    // The button takes no clicks; it serves only as a surface that eventFilter paints.
    corner->setEnabled(false);
    corner->installEventFilter(this);
  }
}

CEditGrid::~CEditGrid() = default;

void CEditGrid::Setup(IEditGridHost* host, std::vector<SGridCol> cols, std::vector<int> compactOrder,
                      std::vector<int> fullOrder) {
  host_ = host;
  cols_ = std::move(cols);
  compactOrder_ = std::move(compactOrder);
  fullOrder_ = std::move(fullOrder);
  // Each setup starts in the full view, so the cursor goes to the first column of the full order.
  // Column 1 is the fallback, because column 0 only holds the row captions.
  viewFull_ = true;
  std::vector<bool> oneLine;
  for (const SGridCol& c : cols_) oneLine.push_back(c.headerOneLine);
  static_cast<CEditGridHeader*>(horizontalHeader())->SetOneLine(std::move(oneLine));
  col_ = anchorCol_ = fullOrder_.empty() ? 1 : fullOrder_.front();
  row_ = anchorRow_ = 0;
  rowSelect_ = editing_ = false;
  // The reset comes first: it makes the header learn the new columns, and only then can column 0
  // be hidden and the others be sized.
  model_->ResetAll();
  setColumnHidden(0, true);
  Relayout();
  // The text of the first cell is the starting point for Escape and for the first commit; with no
  // rows it is empty.
  textOrg_ = host_ && host_->RowCount() > 0 ? host_->Text(col_, row_) : QString();
}

void CEditGrid::SetHeader(int col, const QString& text) {
  if (col < 0 || col >= int(cols_.size())) return;
  cols_[size_t(col)].header = text;
  horizontalHeader()->viewport()->update();
}

void CEditGrid::Reset() {
  // Cursor and view survive a reset. Column 0 is hidden again and the widths are applied again, as
  // the header has just been rebuilt.
  model_->ResetAll();
  setColumnHidden(0, true);
  ApplyView();
  const int rows = host_ ? host_->RowCount() : 0;
  // If the table shrank, the cursor goes to the last row and the anchor follows: row 9 of a table
  // that now has 5 rows becomes row 4. An empty table gives row 0.
  if (row_ >= rows) row_ = anchorRow_ = std::max(0, rows - 1);
  viewport()->update();
}

void CEditGrid::RowsChanged(int first, int last) {
  if (!host_ || host_->RowCount() == 0) return;
  // The range is cut to the rows that exist, so callers may pass a generous one: -1 to 99 with 10
  // rows becomes 0 to 9.
  first = std::max(first, 0);
  last = std::min(last, host_->RowCount() - 1);
  model_->Rows(first, last);
  // The row captions are host texts too and may have changed with the rows.
  verticalHeader()->viewport()->update();
}

void CEditGrid::changeEvent(QEvent* e) {
  QTableView::changeEvent(e);
  // The window's font (from the main window) sizes the rows and columns.
  if (e->type() == QEvent::FontChange) Relayout();
}

void CEditGrid::Relayout() {
  verticalHeader()->setDefaultSectionSize(HeightW(this) + 4);
  verticalHeader()->setMinimumSectionSize(HeightW(this) + 4);
  // Widths are counted in characters of the current font plus 4 pixels: 4 characters of 8 pixels
  // give 36. This is why a font change has to run the whole layout again.
  const int w0 = cols_.empty() ? 0 : cols_[0].widthChr * WidthW(this) + 4;
  verticalHeader()->setFixedWidth(w0);
  horizontalHeader()->setFixedHeight(2 * HeightW(this) + 4);
  ApplyView();
}

int CEditGrid::ColWidthPx(int col, bool full) const {
  // -1 stands for "not shown" and is returned for column 0, for an index out of range and for a
  // column that is not part of the asked view. Callers test the sign.
  if (col <= 0 || col >= int(cols_.size())) return -1;
  const SGridCol& c = cols_[col];
  if (!(full ? c.full : c.compact)) return -1;
  const int w = c.widthChr * WidthW(this) + 4;
  // Columns marked compactWide get double width in the compact view only: 6 characters of 8 pixels
  // are 52 pixels in the full view and 104 in the compact one.
  return !full && c.compactWide ? 2 * w : w;
}

bool CEditGrid::IsColVisible(int col) const { return ColWidthPx(col, viewFull_) > 0; }

void CEditGrid::ApplyView() {
  // Starts at 1, as column 0 is hidden by Setup and Reset and must stay so.
  for (int c = 1; c < int(cols_.size()); ++c) {
    const int w = ColWidthPx(c, viewFull_);
    setColumnHidden(c, w < 0);
    if (w > 0) setColumnWidth(c, w);
  }
  viewport()->update();
  horizontalHeader()->viewport()->update();
}

void CEditGrid::SetViewFull() {
  viewFull_ = true;
  ApplyView();
  if (host_) {
    // The host chooses the cursor column for the new view, since the present one may be hidden
    // there. The move uses ShowCell, so the cell left is not committed.
    const int c = host_->ViewCursorCol(true, col_);
    if (c != col_) ShowCell(c, row_);
  }
}

void CEditGrid::SetViewCompact() {
  viewFull_ = false;
  ApplyView();
  if (host_) {
    // As in the full view, the host names the column and the move commits nothing.
    const int c = host_->ViewCursorCol(false, col_);
    if (c != col_) ShowCell(c, row_);
  }
}

// The anchor may lie above or below the cursor, so both ends are found by comparing.
int CEditGrid::SelTop() const { return std::min(row_, anchorRow_); }
int CEditGrid::SelBottom() const { return std::max(row_, anchorRow_); }
// A row selection counts as several columns even when cursor and anchor share one; this keeps it
// from being committed as a cell.
bool CEditGrid::SelOneCol() const { return !rowSelect_ && col_ == anchorCol_; }

bool CEditGrid::InSelection(int col, int row) const {
  if (row < SelTop() || row > SelBottom()) return false;
  // In row selection the columns of cursor and anchor play no part; the row range alone decides.
  if (rowSelect_) return true;
  return col >= std::min(col_, anchorCol_) && col <= std::max(col_, anchorCol_);
}

void CEditGrid::SetPlainSelection(bool on) {
  plainSel_ = on;
  viewport()->update();
}

void CEditGrid::SetReadOnlyLook(bool on) {
  QPalette pal = palette();
  // Switching off takes the base colour from the application's palette, because the grid's own
  // palette has been overwritten by then.
  pal.setColor(QPalette::Base, on ? pal.color(QPalette::Button) : QApplication::palette(this).color(QPalette::Base));
  setPalette(pal);
}

void CEditGrid::SelectRow(int row) {
  if (!host_ || row < 0 || row >= host_->RowCount()) return;
  EndEditing();
  // The old range is read before cursor and anchor move; afterwards the rows that lose the
  // highlight could no longer be found.
  const int oldTop = SelTop(), oldBottom = SelBottom();
  rowSelect_ = true;
  anchorRow_ = row_ = row;
  const int first = ViewOrder().empty() ? 1 : ViewOrder().front();
  anchorCol_ = col_ = first;
  RepaintRows(oldTop, oldBottom);
  RepaintRows(row, row);
  scrollTo(model_->index(row, first));
  // The host is told of the new cell, but the cell left is not committed here.
  textOrg_ = host_->Text(col_, row_);
  host_->CellSelected(col_, row_);
}

void CEditGrid::RepaintCell(int col, int row) { viewport()->update(visualRect(model_->index(row, col))); }

void CEditGrid::RepaintRows(int first, int last) {
  if (first > last) std::swap(first, last);
  // By the rows' own places: column 0 is hidden, so a cell of it has none.
  const int top = rowViewportPosition(first);
  const int bottom = rowViewportPosition(last) + rowHeight(last);
  viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

void CEditGrid::SetCursor(int col, int row) {
  // Moves the cursor only. The anchor stays, which is how a range grows, and there is no commit
  // and no notice to the host; callers that need these do them themselves.
  const int oldTop = SelTop(), oldBottom = SelBottom();
  col_ = col;
  row_ = row;
  RepaintRows(std::min(oldTop, row), std::max(oldBottom, row));
  scrollTo(model_->index(row, col));
}

void CEditGrid::ShowCell(int col, int row) {
  // Places the cursor without committing the cell left, for moves in which its text must not be
  // judged. The new cell's text becomes the one Escape restores.
  if (!host_ || row < 0 || row >= host_->RowCount()) return;
  EndEditing();
  rowSelect_ = false;
  anchorCol_ = col;
  anchorRow_ = row;
  SetCursor(col, row);
  textOrg_ = host_->Text(col, row);
  host_->CellSelected(col, row);
}

void CEditGrid::GoTo(int col, int row, bool extend) {
  if (!host_ || row < 0 || row >= host_->RowCount() || col <= 0 || col >= int(cols_.size())) return;
  // Going to the present cell neither commits nor notifies, so a click on the cell being edited
  // keeps its original text available to Escape.
  const bool moved = col != col_ || row != row_;
  if (moved) {
    // The cell left is committed; a refusal has restored its text.
    EndEditing();
    // Must run before SetCursor, while the cursor still names the cell being left. The result is
    // not looked at, so a refusal does not stop this move; callers that want to stay call
    // CommitCurrent first.
    if (SelOneCol()) host_->Commit(col_, row_, &textOrg_);
  }
  // With extend the anchor stays and the selection spans from it to the new cell.
  if (!extend) {
    anchorCol_ = col;
    anchorRow_ = row;
  }
  SetCursor(col, row);
  if (moved) {
    textOrg_ = host_->Text(col, row);
    host_->CellSelected(col, row);
  }
}

void CEditGrid::SelectCell(int col, int row) {
  // Cleared before GoTo, because a row selection would make it skip the commit.
  rowSelect_ = false;
  GoTo(col, row, false);
}

void CEditGrid::EndEditing() {
  // Ends only the edit look. The typed text is already with the host, and neither commit nor undo
  // happens here.
  if (!editing_) return;
  editing_ = false;
  RepaintCell(col_, row_);
}

int CEditGrid::CommitCurrent() {
  // Returns 0 when the caller may move on, which includes an empty table and a selection over
  // several columns, where nothing is committed. Any other value is the host's refusal.
  if (!host_ || host_->RowCount() == 0) return 0;
  EndEditing();
  if (!SelOneCol()) return 0;
  const int rc = host_->Commit(col_, row_, &textOrg_);
  RepaintCell(col_, row_);
  return rc;
}

void CEditGrid::MoveCellAfterCommit(Move m) {
  EndEditing();
  rowSelect_ = false;
  const std::vector<int>& order = ViewOrder();
  if (order.empty() || !host_) return;
  const int last = host_->RowCount() - 1;
  int col = col_, row = row_;
  switch (m) {
    case Move::Left: {
      // Left from the first column of the view wraps to the last column of the row above; in the
      // top row the cursor stays.
      if (col == order.front()) {
        if (row == 0) return;
        --row;
      }
      const auto it = std::find(order.begin(), order.end(), col);
      // A column that is not in the current order is not found and leads to the last one, in the
      // same row.
      col = (it == order.end() || it == order.begin()) ? order.back() : *(it - 1);
      break;
    }
    case Move::Right: {
      // Right wraps the other way: with the order 1, 3, 2, a step from column 2 in row 4 lands on
      // column 1 in row 5.
      if (col == order.back()) {
        if (row == last) {
          // At the very last cell there is nowhere to go, so the text just committed becomes the
          // new one for Escape.
          textOrg_ = host_->Text(col_, row_);
          return;
        }
        ++row;
      }
      const auto it = std::find(order.begin(), order.end(), col);
      col = (it == order.end() || it + 1 == order.end()) ? order.front() : *(it + 1);
      break;
    }
    case Move::Up:
      if (row > 0) --row;
      break;
    case Move::Down:
      if (row < last) ++row;
      break;
  }
  // The cell was committed already: the move does not commit it again.
  textOrg_ = host_->Text(col_, row_);
  GoTo(col, row, false);
}

void CEditGrid::PlainMove(Move m) {
  // Used for the arrow keys after a refused commit. It stops at the edges instead of wrapping, and
  // a column outside the order stays as it is.
  const std::vector<int>& order = ViewOrder();
  if (order.empty() || !host_) return;
  int col = col_, row = row_;
  const auto it = std::find(order.begin(), order.end(), col);
  switch (m) {
    case Move::Left:
      if (it != order.end() && it != order.begin()) col = *(it - 1);
      break;
    case Move::Right:
      if (it != order.end() && it + 1 != order.end()) col = *(it + 1);
      break;
    case Move::Up:
      row = std::max(0, row - 1);
      break;
    case Move::Down:
      row = std::min(host_->RowCount() - 1, row + 1);
      break;
  }
  rowSelect_ = false;
  GoTo(col, row, false);
}

// Qt offers Tab to the focus chain before keyPressEvent sees it; returning false lets the key
// through to move between cells.
bool CEditGrid::focusNextPrevChild(bool) { return false; }

void CEditGrid::keyPressEvent(QKeyEvent* e) {
  if (!host_ || host_->RowCount() == 0) {
    QTableView::keyPressEvent(e);
    return;
  }
  // The flag concerns only characters that follow the key that set it, so each new key press
  // clears it.
  skipKeyPress_ = false;
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers();
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  auto arrow = [](int k, Move* m) {
    switch (k) {
      case Qt::Key_Left: *m = Move::Left; return true;
      case Qt::Key_Right: *m = Move::Right; return true;
      case Qt::Key_Up: *m = Move::Up; return true;
      case Qt::Key_Down: *m = Move::Down; return true;
      default: return false;
    }
  };
  Move m{};
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    // On a refusal the cursor stays in the cell, unlike with the arrow keys.
    if (CommitCurrent() == 0) MoveCellAfterCommit(key == Qt::Key_Backtab || shift ? Move::Left : Move::Right);
    e->accept();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (CommitCurrent() == 0) MoveCellAfterCommit(Move::Right);
    e->accept();
    return;
  }
  if (key == Qt::Key_Escape) {
    // Undoes the typing by writing back the text from when the cell was entered, then shrinks any
    // selection to the cursor cell.
    host_->SetText(col_, row_, textOrg_);
    EndEditing();
    rowSelect_ = false;
    anchorCol_ = col_;
    anchorRow_ = row_;
    viewport()->update();
    e->accept();
    return;
  }
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End) {
    // These keys do nothing during editing but are still accepted, so the base class does not
    // scroll or move on its own.
    if (!editing_) {
      // A page is one row less than fits: 200 pixels with rows of 20 give 9. The inner limit
      // prevents a division by zero, the outer one a page of no rows.
      const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
      const std::vector<int>& order = ViewOrder();
      if (key == Qt::Key_PageUp) SelectCell(col_, std::max(0, row_ - page));
      if (key == Qt::Key_PageDown) SelectCell(col_, std::min(host_->RowCount() - 1, row_ + page));
      if (key == Qt::Key_Home && !order.empty()) SelectCell(order.front(), row_);
      if (key == Qt::Key_End && !order.empty()) SelectCell(order.back(), row_);
    }
    e->accept();
    return;
  }
  if (arrow(key, &m)) {
    if (shift) {
      EndEditing();
      // Entering row selection from a single row puts the cursor in the last column of the view.
      // Shift with Left or Right then just selects the row, while Up and Down move the cursor away
      // from the fixed anchor row.
      if (SelOneRow() && !rowSelect_) col_ = ViewOrder().empty() ? col_ : ViewOrder().back();
      rowSelect_ = true;
      if (m == Move::Up || m == Move::Down) {
        const int row = m == Move::Up ? std::max(0, row_ - 1) : std::min(host_->RowCount() - 1, row_ + 1);
        SetCursor(col_, row);
        viewport()->update();
      }
    } else if (CommitCurrent() == 0) {
      MoveCellAfterCommit(m);
    } else {
      // The commit was refused, yet the arrow key still moves, without wrapping.
      PlainMove(m);
    }
    e->accept();
    return;
  }
  if (ctrl && (key == Qt::Key_Insert || key == Qt::Key_Delete)) {
    // Rows are not inserted or deleted in the middle of typing; the key is swallowed.
    if (!editing_) {
      if (key == Qt::Key_Insert)
        host_->InsertRow();
      else
        host_->DeleteRow();
    }
    e->accept();
    return;
  }
  if (ctrl && (key == Qt::Key_C || key == Qt::Key_X || key == Qt::Key_V)) {
    if (key == Qt::Key_V)
      host_->PasteRows();
    else
      host_->CopyRows(key == Qt::Key_X);
    // Swallows one character that may still arrive through the input method before the next key
    // press.
    skipKeyPress_ = true;
    EndEditing();
    e->accept();
    return;
  }
  // Any other key: its character goes through the filter below.
  if (SelOneCol() && !host_->IsReadOnly(col_)) rowSelect_ = false;
  e->accept();
  // Shortcuts must not leave their character in the cell.
  if (ctrl || (mods & Qt::AltModifier)) return;
  const QString text = e->text();
  for (QChar ch : text) KeyChar(ch);
}

void CEditGrid::inputMethodEvent(QInputMethodEvent* e) {
  if (host_ && host_->RowCount() > 0)
    for (QChar ch : e->commitString()) KeyChar(ch);
  e->accept();
}

void CEditGrid::KeyChar(QChar ch) {
  if (skipKeyPress_) {
    skipKeyPress_ = false;
    return;
  }
  // Typing needs a single selected cell in a writable column; a range or a row selection ignores
  // it.
  if (host_->IsReadOnly(col_) || !SelOneCell()) return;
  if (ch == u'"') return;
  const bool backspace = ch == QChar(8);
  if (!backspace && !ch.isPrint()) return;
  // The first character replaces the whole text, later ones are appended: in a cell with "12.5",
  // typing 7 gives "7" and then 3 gives "73". A first Backspace therefore empties the cell.
  const QString current = editing_ ? host_->Text(col_, row_) : QString();
  QChar key = ch;
  // The host may refuse the character or exchange it for another through the pointer. It sees
  // Backspace too.
  if (!host_->FilterKey(col_, row_, current, &key)) return;
  QString next = current;
  if (backspace) {
    // A character outside the basic plane takes two code units; both are removed so that no half
    // of a pair remains.
    if (!next.isEmpty()) next.chop(next.size() >= 2 && next[next.size() - 1].isLowSurrogate() ? 2 : 1);
  } else {
    next += key;
  }
  editing_ = true;
  host_->SetText(col_, row_, next);
  RepaintCell(col_, row_);
}

void CEditGrid::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  const QModelIndex idx = indexAt(e->position().toPoint());
  if (e->button() == Qt::RightButton) {
    // A right click leaves cursor, selection and editing alone, so the menu applies to what was
    // selected before.
    emit rowMenuRequested(e->globalPosition().toPoint());
    return;
  }
  EndEditing();
  rowSelect_ = false;
  // The pressed cell is remembered so that mouseMoveEvent can tell a shaky click from a drag; -1
  // marks a press outside the cells.
  pressCol_ = idx.isValid() ? idx.column() : -1;
  pressRow_ = idx.isValid() ? idx.row() : -1;
  dragging_ = e->button() == Qt::LeftButton;
  // Goes through GoTo, which commits the cell left and sets the anchor from which a drag extends.
  if (idx.isValid()) SelectCell(idx.column(), idx.row());
}

void CEditGrid::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || !(e->buttons() & Qt::LeftButton) || !host_) return;
  const QModelIndex idx = indexAt(e->position().toPoint());
  if (!idx.isValid()) return;
  // Once a row selection has begun, coming back to the pressed cell keeps it and shrinks it to
  // that row.
  if (idx.column() == pressCol_ && idx.row() == pressRow_ && !rowSelect_) return;
  // Once the pointer has left the pressed cell, whole rows are selected.
  EndEditing();
  rowSelect_ = true;
  const std::vector<int>& order = ViewOrder();
  const int first = order.empty() ? 1 : order.front();
  if (idx.row() != row_ || col_ != first) {
    // The anchor row stays where the button went down: pressing in row 3 and dragging to row 6
    // selects rows 3 to 6. The host is not notified during the drag.
    SetCursor(first, idx.row());
    viewport()->update();
  }
}

void CEditGrid::mouseReleaseEvent(QMouseEvent* e) {
  dragging_ = false;
  QTableView::mouseReleaseEvent(e);
}

// Qt sends a double click in place of the second press, so it is handled as a press to keep fast
// clicking from losing one.
void CEditGrid::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

bool CEditGrid::eventFilter(QObject* obj, QEvent* e) {
  auto* corner = qobject_cast<QAbstractButton*>(obj);
  if (corner && e->type() == QEvent::Paint && !cols_.empty()) {
    QPainter p(corner);
    DrawFixedCell(&p, corner, corner->rect().adjusted(0, 0, -1, -1), cols_[0].header, Qt::AlignCenter);
    // Returning true stops the button from painting its own face over the title.
    return true;
  }
  return QTableView::eventFilter(obj, e);
}

}  // namespace tavi

#include "moc_EditGrid.cpp"
