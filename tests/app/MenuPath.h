#pragma once
// The action a path of menu texts leads to in a main window's menu bar, as
// the user finds it (menu, sub-menu, command); null when the path is not
// there.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace tavi::test {

inline QAction* MenuAction(QMainWindow& w, const QStringList& path) {
  QList<QAction*> actions = w.menuBar()->actions();
  QAction* found = nullptr;
  for (const QString& text : path) {
    found = nullptr;
    for (QAction* a : actions)
      if (a->text() == text) found = a;
    if (!found) return nullptr;
    if (found->menu()) actions = found->menu()->actions();
  }
  return found;
}

}  // namespace tavi::test
