#pragma once
// A double click on a node of a tree, as the user gives it: its branch
// opened and the node scrolled into view, a click, then the double click.
// For tests that link Qt's test library.
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

namespace tavi::test {

inline void DoubleClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
  for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
  tree->scrollToItem(item);
  QApplication::processEvents();
  const QPoint at = tree->visualItemRect(item).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace tavi::test
