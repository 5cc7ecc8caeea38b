#pragma once
// The editing grid of the position editors: a table of cell texts whose
// column 0 is the fixed row number and whose first row is the fixed header,
// drawn by one owner-draw delegate, with a compact and a full view (each a
// set of columns in its navigation order) and the keys of a spreadsheet:
// the first accepted character replaces a cell's text, Backspace removes
// the last one, Esc restores the text the cell had, Tab, Enter and the
// arrows commit the cell and move along the view's order, Shift with the
// arrows and a drag select whole rows, Ctrl+C/X/V and Ctrl+Insert/Delete
// run the host's row commands. Characters from an input method pass the
// same filter as typed ones.
//
// The grid holds no data of its own: the texts, the checks and the row
// commands belong to its host, so that another editor can use it with its
// own columns and navigation order.
#include <QHeaderView>
#include <QString>
#include <QTableView>

#include <vector>

class QAbstractTableModel;

namespace tavi {

// One column of a grid.
struct SGridCol {
  QString header;          // may hold one line break
  int widthChr = 4;        // width in half-width characters
  bool compact = false;    // shown in the compact view
  bool full = false;       // shown in the full view
  bool compactWide = false;  // twice as wide in the compact view
  bool leftAlign = false;  // text drawn from the left (else from the right)
  bool headerOneLine = false;  // header centred both ways on one line
};

class IEditGridHost {
 public:
  virtual ~IEditGridHost() = default;
  virtual int RowCount() const = 0;
  virtual const QString& Text(int col, int row) const = 0;
  virtual void SetText(int col, int row, const QString& text) = 0;
  virtual bool IsReadOnly(int col) const = 0;
  // Rows drawn in red (changed).
  virtual bool IsMarked(int row) const = 0;
  // Commits an edited cell: 0 accepted, -1 refused (the cell has its old
  // text back). textOrg: the text before the edit; it may take a new value.
  virtual int Commit(int col, int row, QString* textOrg) = 0;
  // The key filter of a character; may replace the character (the decimal
  // separator). text: the cell's text while an edit runs, else empty.
  virtual bool FilterKey(int col, int row, const QString& text, QChar* key) = 0;
  // The current cell has moved (after the commit of the old one).
  virtual void CellSelected(int col, int row) = 0;
  // The column the cursor takes when the view changes.
  virtual int ViewCursorCol(bool full, int col) const { return col; }
  // Row commands.
  virtual void CopyRows(bool cut) = 0;
  virtual void PasteRows() = 0;
  virtual void InsertRow() = 0;
  virtual void DeleteRow() = 0;
};

class CEditGrid : public QTableView {
  Q_OBJECT

 public:
  explicit CEditGrid(QWidget* parent = nullptr);
  ~CEditGrid() override;

  // The columns (column 0 the row number) and the navigation orders of the
  // compact and full views; shows the full view at column `first` of row 0.
  void Setup(IEditGridHost* host, std::vector<SGridCol> cols, std::vector<int> compactOrder,
             std::vector<int> fullOrder);
  // Row count or every text changed.
  void Reset();
  // The title of one column.
  void SetHeader(int col, const QString& text);
  QString Header(int col) const { return col >= 0 && col < int(cols_.size()) ? cols_[size_t(col)].header : QString(); }
  // Texts of rows first..last changed.
  void RowsChanged(int first, int last);
  // Font, column widths and row heights again.
  void Relayout();

  void SetViewFull();
  void SetViewCompact();
  bool IsViewFull() const { return viewFull_; }
  const std::vector<int>& ViewOrder() const { return viewFull_ ? fullOrder_ : compactOrder_; }
  bool IsColVisible(int col) const;

  // The current cell and the selection (rows first..last, columns
  // firstCol..lastCol).
  int Col() const { return col_; }
  int Row() const { return row_; }
  int SelTop() const;
  int SelBottom() const;
  bool SelOneRow() const { return SelTop() == SelBottom(); }
  bool SelOneCol() const;
  bool SelOneCell() const { return SelOneRow() && SelOneCol(); }
  // Puts the cursor on a cell without committing the old one (a refused
  // row being shown): selection off, editing off.
  void ShowCell(int col, int row);
  // Moves the cursor as a click would (the old cell is committed).
  void SelectCell(int col, int row);
  // Leaves editing and selects the whole row (a move's target), scrolled
  // to the first data column.
  void SelectRow(int row);

  bool IsEditingCell() const { return editing_; }
  const QString& TextCellOrg() const { return textOrg_; }
  void SetTextCellOrg(const QString& t) { textOrg_ = t; }
  // The edit of the current cell ends: commit, then on acceptance move right.
  int CommitCurrent();
  // Selected cells drawn in plain colours.
  void SetPlainSelection(bool on);
  // Drawn in the button-face colour (no entry possible now) or the window
  // colour.
  void SetReadOnlyLook(bool on);

  // Width in pixels a column takes in the given view (-1 hidden).
  int ColWidthPx(int col, bool full) const;

 signals:
  // The right button was pressed on the grid (for the row menu).
  void rowMenuRequested(const QPoint& globalPos);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  friend class CEditGridDelegate;
  class Model;

  enum class Move { Left, Up, Right, Down };
  void ApplyView();
  void KeyChar(QChar ch);
  void MoveCellAfterCommit(Move m);
  void PlainMove(Move m);
  // The cursor to (col, row): the remembered cell is committed first.
  void GoTo(int col, int row, bool extend);
  void SetCursor(int col, int row);
  void EndEditing();
  bool InSelection(int col, int row) const;
  void RepaintCell(int col, int row);
  void RepaintRows(int first, int last);

  IEditGridHost* host_ = nullptr;
  Model* model_ = nullptr;
  std::vector<SGridCol> cols_;
  std::vector<int> compactOrder_, fullOrder_;
  bool viewFull_ = true;
  int col_ = 1, row_ = 0;              // current cell
  int anchorCol_ = 1, anchorRow_ = 0;  // other corner of the selection
  bool rowSelect_ = false;
  bool editing_ = false;
  bool skipKeyPress_ = false;
  bool plainSel_ = false;
  QString textOrg_;
  int pressCol_ = -1, pressRow_ = -1;
  bool dragging_ = false;
};

// The fixed header row and column, drawn in the button-face colour with a
// raised edge.
class CEditGridHeader : public QHeaderView {
 public:
  CEditGridHeader(Qt::Orientation o, QWidget* parent);
  void SetLines(int lines) { lines_ = lines; }
  // Sections whose header is one line centred both ways.
  void SetOneLine(std::vector<bool> oneLine) { oneLine_ = std::move(oneLine); }
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  int lines_ = 1;
  std::vector<bool> oneLine_;
};

}  // namespace tavi
