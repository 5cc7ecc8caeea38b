#pragma once
// Controls fitted to what they show: a grid's full size, and the pictures
// of tool buttons.
#include <QIcon>
#include <QSize>
#include <QString>

class QTableView;
class QToolButton;

namespace tavi {

// The outer size a grid needs to show all its columns and its first rows
// rows (all rows when rows < 0) without scroll bars: the column widths and
// row heights as set, the visible headers and the frame.
QSize GridFullSize(const QTableView* grid, int rows = -1);

// Tool-button pictures: the desktop's icon theme by its freedesktop name
// (ToolPic), else Qt's own picture of that kind. SetToolPicture shows the
// button as that picture with the hint as its tip; without a text of its
// own the hint becomes its accessible name.
enum class ToolPic { Save, Print, Table, Start, Stop, Refresh, Clear, Open };
QIcon ToolPicture(ToolPic pic);
void SetToolPicture(QToolButton* button, ToolPic pic, const QString& hint);

}  // namespace tavi
