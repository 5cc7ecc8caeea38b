// The shipping-parameter area save as its user meets it: the program
// started as its entry starts it against the simulator program, with the
// settings line that offers the save, the command chosen from the
// controller settings menu, the save started with its button and every box
// answered with its own buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/MainForm.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "parameter/ui/CntlrCmdForms.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/MenuPath.h"
#include "tests/app/ModalUser.h"
#include "tests/app/ProgramRun.h"

namespace tavi {
namespace {

// Every box of the save carries the program's title, whatever its icon.
TEST(ShipArea, SaveBoxesCarryTheProgramTitle) {
  test::ProgramRun run;
  test::ManuChoiceAnswerer manu;
  ASSERT_TRUE(run.Start({QStringLiteral("--axes"), QStringLiteral("1")}, QStringLiteral("EnbSaveShipArea:1\r\n")))
      << "the simulator did not start";
  TMainForm* w = run.w.get();
  ASSERT_TRUE(test::WaitScanFound(*w, manu, {}, 1, [w] { return test::AxisTreeNodes(*w); }, 30000, &run.sim.late));

  // 設定 > ｺﾝﾄﾛｰﾗ設定 > 出荷時ﾊﾟﾗﾒｰﾀｴﾘｱ書込み
  QAction* save = test::MenuAction(*w, {MsgText(5), MsgText(32), MsgText(834)});
  ASSERT_NE(save, nullptr) << "not offered";
  ASSERT_TRUE(test::WaitFor([save] { return save->isVisible() && save->isEnabled(); }, 5000));

  struct Case {
    const char* what;
    QMessageBox::StandardButton confirm;
    std::vector<int> boxes;  // what the user reads, in order
    int result;
  } cases[] = {
      {"declined", QMessageBox::Cancel, {830, 831}, -1},
      {"saved", QMessageBox::Ok, {830, 827}, 4},
  };
  for (const Case& c : cases) {
    test::CModalUser user(run.home);
    user.byText[MsgText(830)] = c.confirm;
    int bar = -1;
    bool ran = false;
    test::OnNextModal([&](QDialog* d) {
      ASSERT_NE(qobject_cast<TSaveShipParaAreaForm*>(d), nullptr) << c.what;
      ran = true;
      EXPECT_EQ(d->windowTitle(), MsgText(0));
      QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btOk")), Qt::LeftButton);
      if (c.result < 0) {
        // Not confirmed: the dialog stays open until its cancel button.
        EXPECT_TRUE(d->isVisible()) << c.what;
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btCancel")), Qt::LeftButton);
        return;
      }
      auto* progress = d->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
      QObject::connect(progress, &QProgressBar::valueChanged, [&bar](int v) { bar = v; });
    });
    save->trigger();
    ASSERT_TRUE(test::WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 20000)) << c.what;
    EXPECT_TRUE(ran) << c.what;
    if (c.result >= 0) {
      EXPECT_EQ(bar, c.result) << c.what;
    }
    ASSERT_EQ(user.boxes.size(), c.boxes.size()) << c.what;
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(user.boxes[i].text, MsgText(c.boxes[i])) << c.what;
      EXPECT_EQ(user.boxes[i].title, MsgText(0)) << c.what << ": the box of message " << c.boxes[i];
    }
  }
}

}  // namespace
}  // namespace tavi
