#pragma once
// The program started as a new user starts it against one servo press,
// and its press program table opened as the user opens it on the desktop:
// the programs node's menu in the axis tree, once the tree has read the
// programs; a double click on one of program 0's cells; and a program's
// editor opened with a double click on its node in the tree.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "app/AxisTree.h"
#include "press/PrssItem.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/TreeClick.h"
#include "tests/desktop/DesktopUser.h"

namespace tavi::test {

// *form: the table, open with the main window back in front. The answers
// the user will give to the dialogs of the start are set before.
inline void OpenPressProgramTable(DesktopProgram& p, TPrgrmTblSrvPrssForm** form) {
  *form = nullptr;
  p.Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--press")}, 1);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(p.w.get(), [&p] { return p.StartQuestionsAnswered(); }))
      << ::testing::PrintToString(p.user.met);
  p.user.StepDone();
  TMainForm& w = *p.w;
  QTreeWidgetItem* prgs = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        prgs = w.AxisTree()->FindChildNodeAxis(0, kTagPnt);
        return prgs && prgs->childCount() > 0 && !w.IsGaugeVisible();
      },
      60000));
  auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
  tree->scrollToItem(prgs);
  const QPoint at = tree->visualItemRect(prgs).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  // The right click, as the window system reports it to the tree.
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &rightClick);
  QMenu* menu = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000));
  QAction* table = w.Act(QStringLiteral("MenuEdtPrgrmTbl"));
  ASSERT_TRUE(menu->actions().contains(table) && table->isVisible() && table->isEnabled());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(table).center());
  TPrgrmTblSrvPrssForm* open = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        open = ChildOf<TPrgrmTblSrvPrssForm>(w);
        return open && open->isVisible() && open->isEnabled();
      },
      60000))
      << ::testing::PrintToString(p.user.met);
  ASSERT_TRUE(QuietInFront(&w)) << ::testing::PrintToString(p.user.met);
  *form = open;
}

// Program 0's cell of the item clicked, then double-clicked.
inline void DoubleClickProgramCell(TPrgrmTblSrvPrssForm* form, int item) {
  QTableView* grid = nullptr;
  QModelIndex cell;
  for (QTableView* g : form->findChildren<QTableView*>()) {
    auto* m = dynamic_cast<CPrssGrpModel*>(g->model());
    for (int r = 0; m && r < m->rowCount() && !cell.isValid(); ++r)
      if (m->Item(r) == item) grid = g, cell = m->index(r, 0);
  }
  ASSERT_TRUE(cell.isValid()) << "no cell of item " << item;
  grid->scrollTo(cell);
  const QPoint at = grid->visualRect(cell).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The press program editor of the program, opened with a double click on
// its node in the axis tree once the tree has read the programs, and read;
// null when it did not come up.
inline TProgramSrvPrssForm* OpenPrgEditor(DesktopProgram& p, int program) {
  QTreeWidgetItem* prgs = nullptr;
  if (!WaitFor(
          [&] {
            prgs = p.w->AxisTree()->FindChildNodeAxis(0, kTagPnt);
            return prgs && prgs->childCount() > program && !p.w->IsGaugeVisible();
          },
          60000)) {
    ADD_FAILURE() << "the tree did not read program " << program;
    return nullptr;
  }
  DoubleClickTreeItem(p.w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), prgs->child(program));
  TProgramSrvPrssForm* editor = nullptr;
  if (!WaitFor(
          [&] {
            editor = TProgramSrvPrssForm::Find(0, program);
            return editor && editor->isVisible() && editor->Xfer().Idle();
          },
          60000)) {
    ADD_FAILURE() << "the editor of program " << program << " did not come up: " << ::testing::PrintToString(p.user.met);
    return nullptr;
  }
  if (const ::testing::AssertionResult quiet = QuietInFront(p.w.get()); !quiet) {
    ADD_FAILURE() << quiet.message() << " " << ::testing::PrintToString(p.user.met);
    return nullptr;
  }
  return editor;
}

}  // namespace tavi::test
