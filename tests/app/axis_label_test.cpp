// Where the program shows an axis's name, as its user sets it up: the
// program started as its entry starts it against the simulator program,
// the name written into the controller from the axis tree, the display
// options chosen in the settings dialog with its buttons; the name then
// shows in the tree, in a window's caption and in the name a save dialog
// proposes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>


#include "app/AxisTree.h"
#include "app/MainForm.h"
#include "app/SetApplForm.h"
#include "axis/SetNameAxisForm.h"
#include "axis/SlctDspNameAxisForm.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/MenuPath.h"
#include "tests/app/ProgramRun.h"

namespace tavi {
namespace {

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
// A radio button is clicked where its mark is drawn.
void Choose(CRadioGroup* group, int item) {
  QRadioButton* b = group->Button(item);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->height() / 2, b->height() / 2));
}

class AxisLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.Start({QStringLiteral("--axes"), QStringLiteral("1")})) << "the simulator did not start";
    w = run.w.get();
    ASSERT_TRUE(
        test::WaitScanFound(*w, manu, {}, 1, [this] { return test::AxisTreeNodes(*w); }, 30000, &run.sim.late));
  }
  QTreeWidgetItem* AxisNode() { return w->AxisTree()->AxisNode(0); }

  test::ProgramRun run;
  test::ManuChoiceAnswerer manu;
  TMainForm* w = nullptr;
};

TEST_F(AxisLabel, NameShowsInTreeCaptionAndFileName) {
  const QString name = QStringLiteral("Lift Z");
  // The name written from the axis node's context menu.
  run.home.boxes.answer = kIdOk;  // the write is confirmed
  auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
  ASSERT_NE(AxisNode(), nullptr);
  tree->scrollToItem(AxisNode());
  emit tree->customContextMenuRequested(tree->visualItemRect(AxisNode()).center());
  QAction* nameAct = w->Act(QStringLiteral("MenuEdtNameAxis"));
  ASSERT_TRUE(nameAct->isVisible());
  w->findChild<QMenu*>(QStringLiteral("pmTreeView"))->close();
  test::OnNextModal([&](QDialog* d) {
    ASSERT_NE(qobject_cast<TSetNameAxisForm*>(d), nullptr);
    QTest::keyClicks(test::KeyTarget(), name);
    Click(d->findChild<QPushButton*>(QStringLiteral("btnSetNameAxis")));
  });
  nameAct->trigger();
  ASSERT_EQ(AxisNameText(0), name);
  // Until the options say otherwise, the axis is shown by its number.
  EXPECT_FALSE(AxisNode()->text(0).contains(name));

  // 設定 > ｱﾌﾟﾘｹｰｼｮﾝ設定, its 軸名称表示設定 button: the tree shows the
  // name, captions the number and the name, saved files the name.
  bool chosen = false;
  test::OnNextModal([&](QDialog* d) {
    ASSERT_NE(qobject_cast<TSetApplForm*>(d), nullptr);
    auto* button = d->findChild<QPushButton*>(QStringLiteral("btSlctDspNameAxis"));
    EXPECT_TRUE(button->isEnabled());
    test::OnNextModal(
        [&](QDialog* o) {
          if (!qobject_cast<TSlctDspNameAxisForm*>(o)) return;
          chosen = true;
          Choose(o->findChild<CRadioGroup*>(QStringLiteral("rgDspNameAxisTV")), 1);
          Choose(o->findChild<CRadioGroup*>(QStringLiteral("rgDspNameAxisCaption")), 2);
          Choose(o->findChild<CRadioGroup*>(QStringLiteral("rgDspNameAxisFileName")), 1);
          test::SaveShot(o, QStringLiteral("axis-label-options"));
          Click(o->findChild<QPushButton*>(QStringLiteral("btnOk")));
        },
        2000);
    Click(button);
    Click(d->findChild<QPushButton*>(QStringLiteral("BitBtn1")));  // OK
  });
  QAction* settings = test::MenuAction(*w, {MsgText(5), MsgText(31)});
  ASSERT_NE(settings, nullptr);
  settings->trigger();
  ASSERT_TRUE(chosen) << "the display options did not open";

  // The tree: the name in place of the number.
  EXPECT_TRUE(test::WaitFor([&] { return AxisNode()->text(0).startsWith(name + u'['); }, 5000))
      << AxisNode()->text(0).toStdString();
  EXPECT_FALSE(AxisNode()->text(0).contains(MsgText(342)));

  // ﾊﾟﾗﾒｰﾀ > 編集: the caption carries the number and the name.
  test::MenuAction(*w, {MsgText(3), MsgText(24)})->trigger();
  ASSERT_TRUE(test::WaitFor([&] { return !w->MdiArea()->subWindowList().isEmpty(); }, 5000));
  QMdiSubWindow* sub = w->MdiArea()->subWindowList().constFirst();
  auto* editor = qobject_cast<TEditParaModbusForm*>(sub->widget());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(sub->windowTitle().endsWith(FormatMsg(MsgText(107), {0}) + u'<' + name + u'>'))
      << sub->windowTitle().toStdString();

  test::SaveShot(w, QStringLiteral("axis-label-main-window"));
  // Its save to a file proposes the name.
  auto* save = editor->findChild<QToolButton*>(QStringLiteral("tbSaveFile"));
  ASSERT_TRUE(test::WaitFor([&] { return editor->Step() == 0 && save->isEnabled(); }, 20000));
  QString proposed;
  test::OnNextModal(
      [&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(f, nullptr);
        proposed = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        f->reject();
      },
      20000);
  Click(save);
  EXPECT_TRUE(test::WaitFor([&] { return !proposed.isEmpty(); }, 20000));
  EXPECT_EQ(proposed, name);
}

}  // namespace
}  // namespace tavi
