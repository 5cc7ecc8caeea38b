// The main window runs the connection scan when it is shown, over the
// configured port, and keeps the thread the scan created.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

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

}  // namespace
}  // namespace tavi
