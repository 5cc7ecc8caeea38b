// A program node of a connected main window's axis tree opens the single
// program editor, which reads the program from the simulated servo press.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

#include "app/AxisTree.h"
#include "common/MsgBox.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "press/PrssItem.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "sim/SimStation.h"
#include "tests/app/TreeClick.h"
#include "tests/monitor/MonitRig.h"

namespace tavi {
namespace {

using test::WaitFor;

class PrgEditApp : public ::testing::Test, public test::MonitSession {
 protected:
  void TearDown() override {
    SetMsgBoxHook({});
    Close();
  }
  // A double click on the node, as the user gives it.
  void DoubleClick(QTreeWidgetItem* item) {
    test::DoubleClickTreeItem(w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), item);
  }
};

TEST_F(PrgEditApp, ProgramFiveOfTheTreeOpensItsEditor) {
  test::SimLine line;
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = 0xAA0D;
  c.ServoPress = true;
  line.Bus().AddAxis(c);
  SetMsgBoxHook([](const MsgBoxRequest&) { return kIdNo; });
  line.Start();
  Open(QStringLiteral("00000001"));
  ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 1 && manu.answered >= 1; }, 15000));
  ASSERT_TRUE(WaitFor([&] { return IsModeTeach(0) && !w->IsGaugeVisible(); }, 10000));
  QTreeWidgetItem* prgs = w->AxisTree()->FindChildNodeAxis(0, kTagPnt);
  ASSERT_NE(prgs, nullptr);
  ASSERT_GT(prgs->childCount(), 5);
  DoubleClick(prgs->child(5));
  TProgramSrvPrssForm* form = TProgramSrvPrssForm::Find(0, 5);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsOnline());
  EXPECT_EQ(form->NoPrg(), 5);
  ASSERT_TRUE(WaitFor([&] { return form->Xfer().Idle() && form->Edit().ModePrss >= 0; }, 10000));
  EXPECT_EQ(PrssCmntText(form->Edit().Prg), QStringLiteral("PRG05"));
  EXPECT_NE(IsPntEditOpen(0), 0);
  // A second double click shows the same editor.
  DoubleClick(prgs->child(5));
  EXPECT_EQ(TProgramSrvPrssForm::Find(0, 5), form);
  w->MdiArea()->closeAllSubWindows();
  EXPECT_TRUE(WaitFor([] { return TProgramSrvPrssForm::Find(0, 5) == nullptr; }, 2000));
  EXPECT_EQ(IsPntEditOpen(0), 0);
}

}  // namespace
}  // namespace tavi
