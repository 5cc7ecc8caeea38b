// Closing the main window while the real communication thread waits for a
// controller that does not answer.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"
#include "link/TryLog.h"
#include "platform/FakeLine.h"
#include "tests/app/AppTestUtil.h"

namespace tavi {
namespace {

using test::SettingsText;
using test::TempHome;
using test::WaitFor;

// The thread waits for the reply without limit (as the user's setting
// without a receive time-out has it), so only the close can end its wait:
// the thread has ended when the close returns, no try of the request was
// given up on a time-out, and the close has written the settings.
TEST(MainFormLink, ClosingEndsTheWaitingThreadAndWritesSettings) {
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
  const uint64_t since = TimeGetUs();
  ASSERT_NE(CreateCommThread(kProtocolModbus, true, nullptr, nullptr), nullptr);
  ASSERT_EQ(ModbusReadRegisters(0, 0x9000, 2, 0), 0);
  ASSERT_TRUE(WaitFor([&] { return pair.BytesWritten(0) > 0; }));

  w->Act("SetFontSmallest")->trigger();
  w->close();
  EXPECT_EQ(pCommThread.load(), nullptr) << "the close left the thread waiting";
  for (const SGivenUpTry& t : TriesGivenUpSince(since))
    EXPECT_NE(t.Code, kErrRecvTimeout) << "try " << t.Try << " was given up on its time-out";
  EXPECT_FALSE(w->isVisible());
  w.reset();
  EXPECT_TRUE(home.ReadSettings().contains("Font:8\r\n"));
  SetAxisCnct(0, 0);
  CommUnit().Close();
}

}  // namespace
}  // namespace tavi
