// The old-protocol initialisation dialog as its user meets it: the program
// started as its entry starts it against the simulator program, the right
// to initialise granted with the access code, the dialog opened from the
// settings menu, and every key typed into the widget that has the focus.
// Nothing reaches the controller's memory until the initialise button is
// clicked; the reserved rows of the first model row take no characters;
// no model row shows an error box, at the connection or after the
// initialisation; the home direction shows the controller's home method.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScopeGuard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <map>
#include <string>

#include "app/MainForm.h"
#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "parameter/ui/InitForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/MenuPath.h"
#include "tests/app/ProgramRun.h"

namespace tavi {
namespace {

// Each old-protocol model row the simulator offers (--old-model).
class InitKeys : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    run.sim.traceLine = true;
    ASSERT_TRUE(run.Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--protocol"),
                           QStringLiteral("ascii"), QStringLiteral("--old-model"), QString::number(GetParam())}))
        << "the simulator did not start";
    w = run.w.get();
    // The old protocol asks no MANU mode.
    ASSERT_TRUE(test::WaitScanFound(
        *w, [this] { return test::ScanMark{0, scans.scansEnded}; }, {}, 1, [this] { return test::AxisTreeNodes(*w); },
        30000, &run.sim.late, false));
  }

  // Requests that change the controller: memory writes, stores and resets.
  int Changes() {
    int n = 0;
    for (const QByteArray& f : run.sim.Received())
      if (f.size() == 16 && f[0] == '\x02' && QByteArrayView("WVr").contains(f[2])) ++n;
    return n;
  }
  // A key typed into the widget that has the focus.
  static void Key(Qt::Key key) { QTest::keyClick(test::KeyTarget(), key); }
  // Characters typed one by one, each into the widget that has the focus
  // then (the first opens a cell's editor, which takes the rest).
  static void Type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(test::KeyTarget(), *c);
  }

  test::ScanEndCounter scans;
  test::ProgramRun run;
  TMainForm* w = nullptr;
};

TEST_P(InitKeys, OnlyTheInitialiseButtonWrites) {
  // The access code grants the initialisation: Ctrl and a click on the
  // tool bar's free end, the code typed and Enter.
  QToolBar* bar = w->findChild<QToolBar*>(QStringLiteral("ToolBar2"));
  const QPoint free(bar->width() - 3, bar->height() / 2);
  ASSERT_EQ(bar->childAt(free), nullptr);
  test::OnNextModal([](QDialog* d) {
    ASSERT_NE(qobject_cast<TPasswordForm*>(d), nullptr);
    Type("0739");
    Key(Qt::Key_Return);
  });
  QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, free);
  ASSERT_EQ(EnvSetting.EnbInitFnc, 1);

  // While another window is open the command is not offered; once it is
  // closed it is.
  const QStringList path = {MsgText(5), MsgText(32), MsgText(35)};  // 設定 > ｺﾝﾄﾛｰﾗ設定 > 初期化
  test::MenuAction(*w, {MsgText(4), MsgText(25)})->trigger();  // ﾓﾆﾀ > ｽﾃｰﾀｽ
  ASSERT_TRUE(test::WaitFor([&] { return !w->MdiArea()->subWindowList().isEmpty(); }, 5000));
  QAction* init = test::MenuAction(*w, path);
  ASSERT_NE(init, nullptr);
  EXPECT_TRUE(test::WaitFor([&] { return init->isVisible() && !init->isEnabled(); }, 2000));
  w->MdiArea()->subWindowList().constFirst()->close();
  ASSERT_TRUE(test::WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty() && init->isEnabled(); }, 5000));
  const int before = Changes();

  bool ran = false;
  test::OnNextModal([&](QDialog* d) {
    auto* f = qobject_cast<TInitForm*>(d);
    ASSERT_NE(f, nullptr);
    ran = true;
    // A failed check leaves no dialog behind.
    auto close = qScopeGuard([f] {
      test::WaitFor([f] { return !f->Busy(); }, 30000);
      if (f->isVisible()) f->done(2);
    });
    auto* axes = f->findChild<QComboBox*>(QStringLiteral("cbNoAxis"));
    auto* grid = f->findChild<QTableWidget*>(QStringLiteral("Grid"));
    ASSERT_EQ(test::KeyTarget(), axes);
    // Down chooses axis 0, whose values are read; Enter then moves into
    // the grid.
    Key(Qt::Key_Down);
    ASSERT_EQ(axes->currentText(), QStringLiteral("0"));
    ASSERT_TRUE(test::WaitFor([&] { return !f->Busy() && grid->isEnabled(); }, 15000));
    EXPECT_EQ(test::KeyTarget(), axes) << "the focus stays where the user left it";
    // The home direction shows the controller's home method: one item
    // checked, the one of the method read (7 to 10).
    {
      const std::map<int32_t, int> itemText = {{7, 366}, {9, 367}, {8, 368}, {10, 369}};
      QStringList checked;
      for (QRadioButton* b : f->findChild<QGroupBox*>(QStringLiteral("rgOrg"))->findChildren<QRadioButton*>())
        if (b->isVisible() && b->isChecked()) checked << b->text();
      const int32_t method = GetRawPara(0, 6);
      EXPECT_EQ(checked, itemText.count(method) ? QStringList{MsgText(itemText.at(method))} : QStringList{})
          << "home method " << method;
      EXPECT_EQ(checked.size(), 1) << "home method " << method;
    }
    Key(Qt::Key_Return);
    test::WaitFor([] { return false; }, 300);
    EXPECT_EQ(Changes(), before) << "written by Enter in the axis list";
    ASSERT_EQ(QApplication::focusWidget(), grid);
    ASSERT_EQ(grid->currentRow(), 0);
    const int rows = grid->rowCount();
    auto cell = [grid](int row) { return grid->item(row, 2)->text(); };
    const QString stroke = cell(0), lead = cell(1);
    ASSERT_FALSE(stroke.isEmpty());

    // Enter on a cell not typed into moves down; Up from the first row and
    // Enter on the last wrap.
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), 1);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(grid->currentRow(), rows - 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(cell(0), stroke);
    // Typed and Enter: committed, on to the next row.
    Type("150");
    Key(Qt::Key_Return);
    EXPECT_EQ(cell(0), QStringLiteral("150"));
    EXPECT_EQ(grid->currentRow(), 1);
    // Typed and Escape: what the cell held comes back, the row stays, and
    // a second Escape does not close the dialog.
    Type("12");
    Key(Qt::Key_Escape);
    EXPECT_EQ(cell(1), lead);
    EXPECT_EQ(grid->currentRow(), 1);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    // Typed and Down: committed in the row's form, on to the next row.
    Key(Qt::Key_Up);
    Type("15");
    Key(Qt::Key_Down);
    EXPECT_EQ(cell(0), QStringLiteral("15"));
    EXPECT_EQ(grid->currentRow(), 1);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Type(".3");
    Key(Qt::Key_Down);
    EXPECT_EQ(cell(4), QStringLiteral("0.30"));
    EXPECT_EQ(grid->currentRow(), 5);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Type("150");
    Key(Qt::Key_Return);
    ASSERT_EQ(cell(0), QStringLiteral("150"));
    // Left and Right stay in the value column; Delete empties the cell.
    Key(Qt::Key_Left);
    EXPECT_EQ(grid->currentColumn(), 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(cell(1), QString());
    Type(lead.toLatin1().constData());
    Key(Qt::Key_Up);
    ASSERT_EQ(cell(1), lead);

    // The reserved rows take no characters: typed there, no editor opens,
    // the selection stays and no cell changes; Enter moves on.
    QStringList held;
    for (int r = 0; r < rows; ++r) held << cell(r);
    int reserved = 0;
    for (int r = 0; r < rows; ++r) {
      if (grid->item(r, 1)->text() != MsgText(385)) continue;  // "(予約)"
      ++reserved;
      for (int i = 0; i < rows && grid->currentRow() != r; ++i) Key(Qt::Key_Down);
      ASSERT_EQ(grid->currentRow(), r);
      Type("1");
      EXPECT_EQ(grid->currentRow(), r) << "the selection moved";
      EXPECT_EQ(QApplication::focusWidget(), grid) << "a cell's editor opened";
      Type("5");
      EXPECT_EQ(QApplication::focusWidget(), grid) << "a cell's editor opened";
      Key(Qt::Key_Return);
      EXPECT_EQ(grid->currentRow(), (r + 1) % rows);
    }
    EXPECT_EQ(reserved, GetParam() == 0 ? 2 : 0);
    for (int r = 0; r < rows; ++r) EXPECT_EQ(cell(r), held[r]) << "row " << r + 1;

    test::SaveShot(f, QStringLiteral("init-dialog"));
    // Nothing has gone to the controller: no box, no write on the line.
    test::WaitFor([] { return false; }, 500);
    EXPECT_EQ(Changes(), before) << "written before the initialise button was clicked";
    EXPECT_FALSE(run.home.boxes.Shown(MsgText(360)));
    ASSERT_TRUE(f->isVisible());

    // The click initialises with what was typed.
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("bbInit")), Qt::LeftButton);
    EXPECT_TRUE(f->Busy());
    ASSERT_TRUE(test::WaitFor([&] { return !f->Busy(); }, 30000));
    EXPECT_TRUE(run.home.boxes.Shown(MsgText(360)));
    EXPECT_GT(Changes(), before);
    EXPECT_EQ(GetInitSysPara(0, 0), 150);
    EXPECT_EQ(GetInitSysPara(0, 1), qRound(lead.toDouble() * 10));
    EXPECT_EQ(GetInitSysPara(0, 4), 30);
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("bbClose")), Qt::LeftButton);
  }, 10000);
  init->trigger();
  EXPECT_TRUE(ran);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // From the connection to the end no error box came: the boxes were the
  // report that the line now speaks the old protocol (a new user's
  // settings name the other) and the completion.
  const QStringList fine = {FormatMsg(MsgTextAbs(470), {MsgTextAbs(443)}), MsgText(360)};
  for (const MsgBoxRequest& b : run.home.boxes.boxes) EXPECT_TRUE(fine.contains(b.text)) << b.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ModelRows, InitKeys, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& i) { return "Row" + std::to_string(i.param); });

}  // namespace
}  // namespace tavi
