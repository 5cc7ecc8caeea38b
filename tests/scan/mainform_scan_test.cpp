// The main window runs the connection scan when it is shown, over the
// configured port, and keeps the thread the scan created.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTreeWidget>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "tests/app/AppTestUtil.h"
#include "tests/scan/ScanLine.h"

namespace tavi {
namespace {

TEST(MainFormScan, ShowingTheWindowScansConnectsAndMaximisesOnce) {
  test::TempHome home;
  home.WriteSettings(test::SettingsText({{"Baud:", "115200"}, {"Axis:", "2"}}));
  test::ResetForScan();
  CommUnit().SetCnctChk(0);
  test::SimLine line;
  sim::SAxisConfig c;
  c.Station = 2;
  line.Bus().AddAxis(c);
  line.Start();
  InstallLink();
  ScanHookOptions opt;
  opt.timing = test::FastTiming();
  InstallScanHooks(opt);
  ASSERT_TRUE(Hooks().connectionScan);
  ASSERT_TRUE(Hooks().rawCommandWindow);

  MainFormOptions mo;
  mo.programFolder = home.programFolder;
  auto w = std::make_unique<TMainForm>(mo);
  w->show();  // the scan runs modally inside
  ASSERT_TRUE(test::WaitFor([&] { return IsAxisCnct(1) == 1; }, 10000));
  EXPECT_TRUE(w->windowState().testFlag(Qt::WindowMaximized));
  EXPECT_FALSE(w->IsWndStateFirst());
  EXPECT_EQ(CommUnit().IsCnctChk(), 0);
  ASSERT_NE(pCommThread.load(), nullptr);
  EXPECT_EQ(CommUnit().Rate(), 115200);

  // The thread's traffic reaches the communication log.
  auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(test::WaitFor([&] { return memo->toPlainText().contains(QStringLiteral("[Tx:0]02 03 ")); }));
  EXPECT_TRUE(home.boxes.boxes.empty());

  // A second scan does not maximise again: the user's state stays.
  w->showNormal();
  w->ReConnectExecute();
  EXPECT_TRUE(IsAxisCnct(1));
  EXPECT_FALSE(w->windowState().testFlag(Qt::WindowMaximized));
  w->close();
  EXPECT_EQ(pCommThread.load(), nullptr);
  w.reset();
}

// A scan that found nobody (here the controllers are silent until the
// first scan is over, as a simulator held back by a loaded machine would
// be) is started again with the connect button; a second scan in a row
// that finds nobody is a failure.
TEST(MainFormScan, AScanThatFoundNobodyIsStartedAgainOnce) {
  for (const bool answerLater : {true, false}) {
    SCOPED_TRACE(answerLater ? "the controller answers from the second scan on" : "the controller never answers");
    test::TempHome home;
    home.WriteSettings(test::SettingsText({{"Baud:", "115200"}, {"Axis:", "0"}}));
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    test::SimLine line;
    sim::SAxisConfig c;
    c.Station = 1;
    line.Bus().AddAxis(c);
    InstallLink();
    ScanHookOptions opt;
    opt.timing = test::FastTiming();
    InstallScanHooks(opt);
    test::ManuChoiceAnswerer manu;
    QTimer late;
    bool started = false;
    QObject::connect(&late, &QTimer::timeout, [&] {
      if (answerLater && !started && manu.scansEnded > 0) {
        started = true;
        line.Start();
      }
    });
    late.start(5);
    MainFormOptions mo;
    mo.programFolder = home.programFolder;
    const test::ScanMark atOpen = manu.Mark();
    auto w = std::make_unique<TMainForm>(mo);
    w->show();
    const bool found = test::WaitScanFound(*w, manu, atOpen, 1, [&] {
      QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItem(0);
      return root ? root->childCount() : 0;
    });
    EXPECT_EQ(found, answerLater);
    EXPECT_EQ(manu.scansEnded, 2);
    EXPECT_EQ(IsAxisCnct(0) == 1, answerLater);
    late.stop();
    w->close();
    w.reset();
  }
}

}  // namespace
}  // namespace tavi
