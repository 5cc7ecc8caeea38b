/*
 * Sizes and places widgets by the measured width of their texts, and moves the current cell of a
 * grid. The fitting functions take their font metrics from the caller, so the metrics must be
 * those of the font the control will show. Sizes are set at once from the present captions and
 * items, and have to be fitted again when these change. The grid part keeps the arithmetic of a
 * move in MoveCellPos, apart from the view that MoveCellGridKey applies it to.
 */
#include "common/Layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTableWidget>

#include "common/MsgText.h"
#include "common/RadioGroup.h"

namespace tavi {

namespace {

QString Caption(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  // Other widgets are asked for a property named text; one without it gives an empty caption, and
  // so only the fixed margins as its width.
  return w->property("text").toString();
}

int WidestItem(const QFontMetrics& canvas, const QComboBox* combo) {
  int w = 0;
  for (int i = 0; i < combo->count(); ++i) w = std::max(w, canvas.horizontalAdvance(combo->itemText(i)));
  return w;
}

// Text height of the font (what a line of "W" takes).
int HeightW(const QFontMetrics& canvas) { return canvas.height(); }

}  // namespace

void SetFontAllCtrl(QObject* component, const QFont& font) {
  if (!component) return;
  // Objects that are not widgets get the font only when their class declares a font property;
  // setProperty would otherwise add a dynamic one that has no effect.
  auto apply = [&font](QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o))
      w->setFont(font);
    else if (o->metaObject()->indexOfProperty("font") >= 0)
      o->setProperty("font", font);
  };
  apply(component);
  for (QObject* child : component->children()) apply(child);
}

void FitWidthCombo(const QFontMetrics& canvas, QComboBox* combo) {
  combo->resize(WidestItem(canvas, combo) + 30, combo->height());
}

void FitWidthList(const QFontMetrics& canvas, QComboBox* combo) {
  const int arrow = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The width goes to the list's view as a minimum; the closed combo box keeps its own.
  combo->view()->setMinimumWidth(WidestItem(canvas, combo) + arrow + 8);
}

void FitRadioGroup(const QFontMetrics& canvas, CRadioGroup* group) {
  const int captionWidth = canvas.horizontalAdvance(group->title());
  int w = captionWidth + 20;
  const int n = group->Count();
  const int lineHeight = HeightW(canvas) + 5;
  // Without items rows would be 0, and it is a divisor below.
  if (n <= 0) {
    group->resize(w + 10, lineHeight * (n + 1) + 10);
    return;
  }
  // Both divisions round up. Five items in four columns need two rows, and two rows fill only
  // three columns, so the group is set to three.
  const int rows = (n + group->Columns() - 1) / group->Columns();
  const int columns = (n + rows - 1) / rows;
  if (columns != group->Columns()) group->SetColumns(columns);
  // Filled column by column: every row is full up to the last column,
  // which lacks the rows from n mod rows on.
  const QStringList items = group->Items();
  for (int r = 0; r < rows; ++r) {
    int widest = 0, count = 0;
    // Steps along one row: with five items in two rows, row 0 holds items 0, 2 and 4, and row 1
    // holds items 1 and 3.
    for (int i = r; i < n; i += rows) {
      widest = std::max(widest, canvas.horizontalAdvance(items[i]));
      ++count;
    }
    // Each row is reckoned as if all its buttons were as wide as its widest, and the widest row or
    // the caption decides.
    w = std::max(w, CRadioGroup::kButtonLeft + (widest + 20) * count);
  }
  // One line more than the rows, for the group's title.
  group->resize(w + 10, (rows + 1) * lineHeight + 10);
}

void FitSizeCtrl(const QFontMetrics& canvas, QWidget* control) {
  const QString c = Caption(control);
  control->resize(canvas.horizontalAdvance(c) + 20, canvas.height() + 10);
}

void FitSizeCtrlMin(const QFontMetrics& canvas, QWidget* control) {
  FitSizeCtrl(canvas, control);
  if (control->height() < 16) control->resize(control->width(), 16);
}

void FitSizeCheckBox(const QFontMetrics& canvas, QWidget* checkBox) {
  const QString c = Caption(checkBox);
  checkBox->resize(canvas.horizontalAdvance(c) + 30, std::max(16, canvas.height() + 4));
}

void FitSizeRadioBtn(const QFontMetrics& canvas, QWidget* radioButton) {
  FitSizeCheckBox(canvas, radioButton);
}

QPoint GetExtentCtrls(const QWidget* container) {
  QPoint extent(0, 0);
  for (QObject* o : container->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // Windows owned by the container are placed in screen coordinates, so their edges say nothing
    // about the room needed inside it.
    if (!w || w->isHidden() || w->isWindow()) continue;
    extent.setX(std::max(extent.x(), w->x() + w->width()));
    extent.setY(std::max(extent.y(), w->y() + w->height()));
  }
  return extent;
}

int GetWidthTextLines(const QFontMetrics& canvas, const QString& text) {
  int w = 0;
  for (const QString& line : text.split(u'\n')) w = std::max(w, canvas.horizontalAdvance(line));
  return w;
}

int GetHeightTextLines(const QFontMetrics& canvas, const QString& text) {
  // An empty text still counts as one line, and a trailing LF adds an empty one.
  return int(text.count(u'\n') + 1) * HeightW(canvas);
}

int CaptionRoomWidth(const QWidget* window) {
  QFont bold = window->font();
  bold.setBold(true);
  QStyleOptionTitleBar bar;
  bar.initFrom(window);
  bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  const int square = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, window);
  // A button is taken to be as wide as the title bar is high: a bar of 24 pixels adds 2 * 3 * 24 =
  // 144 to the caption's width.
  return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 2 * 3 * square;
}

int AlignCenterVert2(QWidget* a, QWidget* b, int top) {
  QWidget* tall = a->height() > b->height() ? a : b;
  QWidget* other = tall == a ? b : a;
  tall->move(tall->x(), top);
  // Only the vertical positions change. With heights 30 and 20 and top 100, the lower control goes
  // to 105 and 130 is returned.
  other->move(other->x(), top + (tall->height() - other->height()) / 2);
  return top + tall->height();
}

int AlignCenterHorz2(QWidget* a, QWidget* b, int left) {
  QWidget* wide = a->width() > b->width() ? a : b;
  QWidget* other = wide == a ? b : a;
  wide->move(left, wide->y());
  other->move(left + (wide->width() - other->width()) / 2, other->y());
  return left + wide->width();
}

void CentreOnScreen(QWidget* w) {
  // Uses the window's present size, so size it before centring it. Without a screen it stays where
  // it is.
  if (const QScreen* scr = QGuiApplication::primaryScreen())
    w->move(scr->availableGeometry().center() - w->rect().center());
}

bool MoveCellPos(int key, int rowCount, int colCount, int fixedRows, int fixedCols, int* row,
                 int* col) {
  // The position is changed in place, so the start is kept to tell at the end whether the cell
  // moved.
  const int r0 = *row, c0 = *col;
  const int firstRow = fixedRows, lastRow = rowCount - 1;
  const int firstCol = fixedCols, lastCol = colCount - 1;
  // There are no cells beside the headings, so there is nowhere to go.
  if (lastRow < firstRow || lastCol < firstCol) return false;
  switch (key) {
    case 37:
    case Qt::Key_Left:
      if (*col > firstCol) {
        --*col;
      } else if (*row > firstRow) {
        --*row;
        *col = lastCol;
      }
      break;
    case 39:
    case Qt::Key_Right:
      // With four columns, one of them fixed, right from (2, 3) goes to (3, 1). In the last cell
      // of the last row nothing changes and the result is false.
      if (*col < lastCol) {
        ++*col;
      } else if (*row < lastRow) {
        ++*row;
        *col = firstCol;
      }
      break;
    case 38:
    case Qt::Key_Up:
      // Up and down stop at the edges and do not wrap into the next column.
      if (*row > firstRow) --*row;
      break;
    case 40:
    case Qt::Key_Down:
      if (*row < lastRow) ++*row;
      break;
    default:
      break;
  }
  return *row != r0 || *col != c0;
}

bool MoveCellGridKey(QTableView* grid, int key, int fixedRows, int fixedCols) {
  QAbstractItemModel* model = grid->model();
  if (!model) return false;
  const QModelIndex cur = grid->currentIndex();
  // Without a current cell the move starts from the first cell after the headings, so a first
  // press of right lands on the second one.
  int row = cur.isValid() ? cur.row() : fixedRows;
  int col = cur.isValid() ? cur.column() : fixedCols;
  if (!MoveCellPos(key, model->rowCount(), model->columnCount(), fixedRows, fixedCols, &row, &col))
    return false;
  // Reached only when the cell moved; otherwise the view's current cell and selection are left
  // alone.
  grid->setCurrentIndex(model->index(row, col));
  return true;
}

bool SetGridText(QTableWidget* grid, int row, int col, const QString& text) {
  QTableWidgetItem* it = grid->item(row, col);
  if (!it) {
    // The table takes ownership of the new item. Creating one counts as a change even when the
    // text is empty.
    grid->setItem(row, col, new QTableWidgetItem(text));
    return true;
  }
  if (it->text() == text) return false;
  it->setText(text);
  return true;
}

QString SlctFolderDlg(QWidget* owner, const QString& startFolder, bool save) {
  QFileDialog dlg(owner, MsgText(save ? 980 : 971), startFolder);
  dlg.setObjectName(QStringLiteral("SlctFolderDlg"));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  // Qt's own dialog is used in place of the platform's.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  if (dlg.exec() != QDialog::Accepted) return QString();
  const QStringList chosen = dlg.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

QLabel* NewNoticeLine(QWidget* parent, const QString& text, const char* name) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setWordWrap(true);
  l->setContentsMargins(4, 2, 4, 2);
  // Hidden explicitly, so that showing the parent does not bring the line up; the caller shows it
  // when there is something to say. The parent owns the label.
  l->hide();
  return l;
}

}  // namespace tavi
