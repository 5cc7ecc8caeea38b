/*
 * Gives tool buttons their picture, tip and accessible name, and adds up a table view's current
 * rows, columns, headers and frame to the size it needs.
 */
#include "common/WidgetFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace tavi {

QIcon ToolPicture(ToolPic pic) {
  struct Kind {
    const char* theme;
    QStyle::StandardPixmap own;
  };
  static const Kind kKinds[] = {
      {"document-save", QStyle::SP_DialogSaveButton},     {"document-print", QStyle::SP_FileDialogDetailedView},
      {"x-office-spreadsheet", QStyle::SP_FileIcon},      {"media-playback-start", QStyle::SP_MediaPlay},
      {"media-playback-stop", QStyle::SP_MediaStop},      {"view-refresh", QStyle::SP_BrowserReload},
      {"edit-clear", QStyle::SP_DialogResetButton},       {"document-open", QStyle::SP_DialogOpenButton},
  };
  // The enum value is the index, so kKinds must keep the order and length of ToolPic: Start is 3
  // and picks "media-playback-start".
  const Kind& k = kKinds[size_t(pic)];
  const QIcon themed = QIcon::fromTheme(QString::fromLatin1(k.theme));
  return themed.isNull() ? QApplication::style()->standardIcon(k.own) : themed;
}

void SetToolPicture(QToolButton* button, ToolPic pic, const QString& hint) {
  // A name already set stays, so a later call with another hint changes the tip but not the name.
  if (button->accessibleName().isEmpty()) button->setAccessibleName(hint);
  button->setIcon(ToolPicture(pic));
  button->setToolTip(hint);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QSize GridFullSize(const QTableView* grid, int rows) {
  const QHeaderView* h = grid->horizontalHeader();
  const QHeaderView* v = grid->verticalHeader();
  // Asking for more rows than the grid has gives the height of those it has; row heights must be
  // set before this call.
  const int n = rows < 0 ? v->count() : std::min(rows, v->count());
  int height = 0;
  for (int r = 0; r < n; ++r) height += grid->rowHeight(r);
  int width = h->length();
  if (!v->isHidden()) width += v->sizeHint().width();
  if (!h->isHidden()) height += h->sizeHint().height();
  const int frame = 2 * grid->frameWidth();
  return {width + frame, height + frame};
}

}  // namespace tavi
