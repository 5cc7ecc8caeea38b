/*
 * Checks the layout helpers: moving the current cell of a grid, fitting controls to their
 * captions, aligning pairs, measuring a form's extent, setting fonts and choosing a folder.
 * Expected sizes are computed from the same QFontMetrics that is handed to the helper, so they
 * hold for whatever font the platform supplies. The folder dialog is modal, so its answer is
 * queued before the call that opens it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "common/Layout.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"

namespace tavi {
namespace {

TEST(MoveCell, ArrowKeysSkipFixedCellsAndWrapRows) {
  // Grid of 4 rows x 3 columns with one fixed row and one fixed column.
  struct Case {
    // The position is passed in and out through pointers. When no move is possible the result is
    // false and row and column keep their values, which is why those cases repeat the start as the
    // target.
    int key, row, col;
    bool moved;
    int toRow, toCol;
  } const cases[] = {
      {39, 1, 1, true, 1, 2},   // right
      {39, 1, 2, true, 2, 1},   // right at the last column: next row, first free column
      {39, 3, 2, false, 3, 2},  // right in the last cell
      {37, 2, 2, true, 2, 1},   // left
      {37, 2, 1, true, 1, 2},   // left at the first free column: row above, last column
      {37, 1, 1, false, 1, 1},  // left in the first free cell
      {38, 2, 1, true, 1, 1},   // up
      {38, 1, 2, false, 1, 2},  // up in the first free row
      {40, 2, 2, true, 3, 2},   // down
      {40, 3, 1, false, 3, 1},  // down in the last row
      {Qt::Key_Right, 1, 1, true, 1, 2},
      {13, 1, 1, false, 1, 1},  // other keys
  };
  for (const Case& c : cases) {
    int row = c.row, col = c.col;
    EXPECT_EQ(MoveCellPos(c.key, 4, 3, 1, 1, &row, &col), c.moved) << c.key << " " << c.row << "," << c.col;
    EXPECT_EQ(row, c.toRow) << c.key << " " << c.row << "," << c.col;
    EXPECT_EQ(col, c.toCol) << c.key << " " << c.row << "," << c.col;
  }
}

TEST(MoveCell, OnATable) {
  QStandardItemModel model(3, 3);
  QTableView grid;
  grid.setModel(&model);
  grid.setCurrentIndex(model.index(0, 2));
  // Without fixed counts the first free column is 0, so moving right from (0, 2) wraps to (1, 0).
  // Moving left with explicit zero counts goes back the same way.
  EXPECT_TRUE(MoveCellGridKey(&grid, 39));
  EXPECT_EQ(grid.currentIndex(), model.index(1, 0));
  EXPECT_TRUE(MoveCellGridKey(&grid, 37, 0, 0));
  EXPECT_EQ(grid.currentIndex(), model.index(0, 2));
}

TEST(FitRadioGroup, RowsAndColumns) {
  struct Case {
    // Rows are items divided by columns, rounded up. Columns then shrink to what those rows need:
    // 4 items in 3 columns take 2 rows, and 2 rows filled downwards need only 2 columns.
    int items, columns, rows, columnsAfter;
  } const cases[] = {{7, 2, 4, 2}, {5, 3, 2, 3}, {4, 3, 2, 2}, {1, 4, 1, 1}};
  for (const Case& c : cases) {
    CRadioGroup g;
    g.setTitle("Group");
    QStringList items;
    for (int i = 0; i < c.items; ++i) items << QStringLiteral("Item %1").arg(i);
    g.SetItems(items);
    g.SetColumns(c.columns);
    const QFontMetrics fm(g.font());
    FitRadioGroup(fm, &g);
    EXPECT_EQ(g.Columns(), c.columnsAfter) << c.items << "/" << c.columns;
    // The extra row is room for the title: 7 items in 2 columns give 4 rows, so 5 line heights
    // plus 10.
    EXPECT_EQ(g.height(), (c.rows + 1) * (fm.height() + 5) + 10) << c.items << "/" << c.columns;
  }
}

TEST(FitRadioGroup, WidthFromTheWidestRow) {
  CRadioGroup g;
  g.setTitle("T");
  g.SetItems({"a", "a much longer item text", "b", "c", "d"});
  g.SetColumns(2);  // 3 rows: (a, c) (long, d) (b)
  const QFontMetrics fm(g.font());
  FitRadioGroup(fm, &g);
  // The expected width counts the long caption twice, with 20 added each time, although its
  // neighbour in the row is only "d".
  const int row1 = CRadioGroup::kButtonLeft + (fm.horizontalAdvance("a much longer item text") + 20) * 2;
  EXPECT_EQ(g.width(), row1 + 10);
  // Without items: the caption alone.
  CRadioGroup empty;
  empty.setTitle("Caption");
  FitRadioGroup(fm, &empty);
  EXPECT_EQ(empty.width(), fm.horizontalAdvance("Caption") + 30);
  // With no items the row count is 0, which leaves the title line and the margin of 10.
  EXPECT_EQ(empty.height(), fm.height() + 5 + 10);
}

TEST(RadioGroup, FilledColumnByColumn) {
  CRadioGroup g;
  g.resize(300, 200);
  g.SetItems({"0", "1", "2", "3", "4"});
  g.SetColumns(2);
  // Five items in two columns make three rows, so item 3 starts the second column level with item
  // 0.
  EXPECT_EQ(g.Button(1)->x(), g.Button(0)->x());   // 0, 1, 2 in the first column
  EXPECT_GT(g.Button(3)->x(), g.Button(0)->x());   // 3, 4 in the second
  EXPECT_EQ(g.Button(3)->y(), g.Button(0)->y());
  EXPECT_EQ(g.ItemIndex(), -1);
  g.SetItemIndex(4);
  EXPECT_EQ(g.ItemIndex(), 4);
  // -1 is both the initial state and the way to clear a choice.
  g.SetItemIndex(-1);
  EXPECT_EQ(g.ItemIndex(), -1);
}

TEST(FitSize, ControlsFollowTheirCaptions) {
  QWidget form;
  const QFontMetrics fm(form.font());
  QPushButton button("Caption text", &form);
  FitSizeCtrl(fm, &button);
  EXPECT_EQ(button.width(), fm.horizontalAdvance("Caption text") + 20);
  EXPECT_EQ(button.height(), fm.height() + 10);
  QCheckBox check("Check", &form);
  FitSizeCheckBox(fm, &check);
  EXPECT_EQ(check.width(), fm.horizontalAdvance("Check") + 30);
  // The height never drops below 16, even when a small font would give less.
  EXPECT_EQ(check.height(), std::max(16, fm.height() + 4));
  QComboBox combo(&form);
  combo.addItems({"x", "the widest entry", "yy"});
  FitWidthCombo(fm, &combo);
  EXPECT_EQ(combo.width(), fm.horizontalAdvance("the widest entry") + 30);
}

TEST(TextLines, WidthAndHeight) {
  QWidget w;
  const QFontMetrics fm(w.font());
  EXPECT_EQ(GetHeightTextLines(fm, "one line"), fm.height());
  EXPECT_EQ(GetHeightTextLines(fm, "a\nb\nc"), 3 * fm.height());
  EXPECT_EQ(GetWidthTextLines(fm, "ab\nlonger line\nc"), fm.horizontalAdvance("longer line"));
}

TEST(Align, CentresTheSmallerOnTheLarger) {
  QWidget form;
  QWidget a(&form), b(&form);
  a.setGeometry(5, 0, 40, 30);
  b.setGeometry(60, 0, 20, 10);
  // The taller widget goes to the given top and the other is centred on it: 100 + (30 - 10) / 2 =
  // 110. The result is the lower edge, 100 + 30, ready as the top of whatever comes next.
  EXPECT_EQ(AlignCenterVert2(&a, &b, 100), 130);
  EXPECT_EQ(a.y(), 100);
  EXPECT_EQ(b.y(), 110);
  // The same rule applies across: b lands at 10 + (40 - 20) / 2 = 20, and the right edge 10 + 40
  // is returned.
  EXPECT_EQ(AlignCenterHorz2(&a, &b, 10), 50);
  EXPECT_EQ(a.x(), 10);
  EXPECT_EQ(b.x(), 20);
  // Equal heights: b counts as the taller one.
  b.resize(20, 30);
  EXPECT_EQ(AlignCenterVert2(&a, &b, 0), 30);
  EXPECT_EQ(b.y(), 0);
  EXPECT_EQ(a.y(), 0);
}

TEST(Extent, VisibleChildrenOnly) {
  QWidget form;
  EXPECT_EQ(GetExtentCtrls(&form), QPoint(0, 0));
  QWidget a(&form), b(&form);
  a.setGeometry(10, 10, 50, 20);
  b.setGeometry(100, 100, 50, 50);
  // The form is never shown, so isVisible() is false for both children. Only b, hidden explicitly,
  // may be left out; counting it would give (150, 150) instead of (60, 30).
  b.hide();
  EXPECT_EQ(GetExtentCtrls(&form), QPoint(60, 30));
}

TEST(Fonts, OneLevelOfOwnedControls) {
  QWidget form;
  auto* panel = new QWidget(&form);
  auto* label = new QLabel("x", panel);
  // Qt passes a parent's font down to children that have none of their own. The label needs its
  // own size, or it would take 17 by inheritance and hide whether the helper had reached it.
  QFont own = label->font();
  own.setPointSize(23);
  label->setFont(own);
  QFont f = form.font();
  f.setPointSize(17);
  SetFontAllCtrl(&form, f);
  EXPECT_EQ(form.font().pointSize(), 17);
  EXPECT_EQ(panel->font().pointSize(), 17);
  EXPECT_EQ(label->font().pointSize(), 23);  // not descended into
}

TEST(FolderDialog, CancelGivesAnEmptyText) {
  QTemporaryDir dir;
  QString title;
  // The call below blocks until the dialog closes, so the answer is queued first and runs inside
  // the dialog's event loop.
  QTimer::singleShot(0, [&title] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->objectName(), "SlctFolderDlg");
    title = dlg->windowTitle();
    dlg->reject();
  });
  EXPECT_TRUE(SlctFolderDlg(nullptr, dir.path(), true).isEmpty());
  EXPECT_EQ(title, MsgText(980));

  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    // QFileDialog declares accept() protected. Calling it through the public base member still
    // runs the override, as it is virtual.
    static_cast<QDialog*>(dlg)->accept();
  });
  // Accepting without touching the selection returns the starting folder.
  EXPECT_EQ(SlctFolderDlg(nullptr, dir.path(), false), dir.path());
}

}  // namespace
}  // namespace tavi
