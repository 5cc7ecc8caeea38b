// Closing the main window while the real communication thread waits for a
// controller that does not answer.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "data/AxisData.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"
#include "platform/FakeLine.h"
#include "tests/app/AppTestUtil.h"

namespace tavi {
namespace {

using test::SettingsText;
using test::TempHome;
using test::WaitFor;

TEST(MainFormLink, ClosingEndsTheWaitingThreadWithinASecondAndWritesSettings) {
  TempHome home;
  home.WriteSettings(SettingsText());
  InstallLink();

  FakeLinePair pair;
  auto far = pair.TakeEnd(1);
  std::string why;
  ASSERT_TRUE(far->Open("controller", 115200, &why));
  CommUnit().SetLine(pair.TakeEnd(0));
  ASSERT_EQ(CommUnit().Open("fake", 4), 0);
  CommUnit().SetAbort(0);

  MainFormOptions opt;
  opt.programFolder = home.programFolder;
  auto w = std::make_unique<TMainForm>(opt);
  w->show();
  ASSERT_TRUE(WaitFor([&] { return w->findChild<QTimer*>("Timer1")->isActive(); }));

  // The thread sends a request nobody answers and waits for the reply.
  SetAxisCnct(0, 1);
  ASSERT_NE(CreateCommThread(kProtocolModbus, false, nullptr, nullptr), nullptr);
  ASSERT_EQ(ModbusReadRegisters(0, 0x9000, 2, 0), 0);
  ASSERT_TRUE(WaitFor([&] { return pair.BytesWritten(0) > 0; }));

  w->Act("SetFontSmallest")->trigger();
  QElapsedTimer clock;
  clock.start();
  w->close();
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_EQ(pCommThread.load(), nullptr);
  EXPECT_FALSE(w->isVisible());
  w.reset();
  EXPECT_TRUE(home.ReadSettings().contains("Font:8\r\n"));
  SetAxisCnct(0, 0);
  CommUnit().Close();
}

}  // namespace
}  // namespace tavi
