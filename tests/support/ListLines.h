#pragma once
// The lines an open drop-down list shows: those whole in its view, and
// whether one is cut at the view's top or bottom.
#include <QAbstractItemView>
#include <QRect>

namespace tavi::test {

struct SListLines {
  int whole = 0;
  bool cut = false;
};

inline SListLines LinesShown(const QAbstractItemView* view) {
  SListLines out;
  const int height = view->viewport()->height();
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    const QRect line = view->visualRect(view->model()->index(r, 0));
    if (line.isEmpty() || line.bottom() < 0 || line.top() >= height) continue;
    if (line.top() >= 0 && line.bottom() < height)
      ++out.whole;
    else
      out.cut = true;
  }
  return out;
}

}  // namespace tavi::test
