// The controller clock dialog against a simulated controller: the live
// reading, a set, a refused set, an invalid date and the synchronisation
// with the PC's clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/RtcCalendar.h"
#include "parameter/ui/SetRtcForm.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi {
namespace {

class RtcFormTest : public test::SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    });
    ctl = &AddAxis(0, 0xAE30);
    StartLink();
  }
  void TearDown() override {
    SetMsgBoxHook(nullptr);
    SimLinkFixture::TearDown();
  }
  // Picks a date and time in the lists as a user does.
  static void Pick(TSetRtcForm& f, int y, int mo, int d, int h, int mi, int s) {
    f.cmbDropDown();
    const int idx[6] = {y, mo - 1, d - 1, h, mi, s};
    for (int k = 0; k < 6; ++k) f.cmb[k]->setCurrentIndex(idx[k]);
  }
  bool Shown(int msg) const {
    for (const QString& t : boxes)
      if (t == MsgText(msg)) return true;
    return false;
  }

  sim::CSimAxis* ctl = nullptr;
  std::vector<QString> boxes;
};

TEST_F(RtcFormTest, SetShowsTheNewClockLive) {
  TSetRtcForm f(nullptr, 0, 0);
  EXPECT_FALSE(f.btnSet->isEnabled());
  Pick(f, 24, 2, 29, 12, 34, 56);
  EXPECT_TRUE(f.btnSet->isEnabled());
  f.btnSetClick();
  ASSERT_TRUE(test::PumpUntil([&] { return !f.IsWaiting(); }, 3000));
  EXPECT_TRUE(Shown(1931));
  EXPECT_FALSE(f.btnSet->isEnabled());
  const SRtcDateTime want{24, 2, 29, 12, 34, 56};
  EXPECT_EQ(ctl->Recorder().Clock(), CnvDateToSecRtc(want));
  // The live display reads the clock as it ticks on.
  ctl->Recorder().Advance(61000);
  ASSERT_TRUE(test::PumpUntil([&] { return f.cmb[4]->currentIndex() == 35; }, 3000));
  EXPECT_EQ(f.ListedTime(), (SRtcDateTime{24, 2, 29, 12, 35, 57}));
}

TEST_F(RtcFormTest, RefusalKeepsSetEnabled) {
  ctl->Recorder().RefuseAt(0x18, 1);
  const uint32_t before = ctl->Recorder().Clock();
  TSetRtcForm f(nullptr, 0, 0);
  Pick(f, 30, 1, 1, 0, 0, 0);
  f.btnSetClick();
  ASSERT_TRUE(test::PumpUntil([&] { return !f.IsWaiting(); }, 3000));
  EXPECT_TRUE(Shown(1932));
  EXPECT_TRUE(f.btnSet->isEnabled());
  EXPECT_EQ(ctl->Recorder().Clock(), before);
}

TEST_F(RtcFormTest, InvalidDatesSendNothing) {
  TSetRtcForm f(nullptr, 0, 0);
  const uint32_t before = ctl->Recorder().Clock();
  Pick(f, 23, 2, 29, 0, 0, 0);  // 2023 is a common year
  f.btnSetClick();
  EXPECT_TRUE(Shown(1927));
  EXPECT_FALSE(f.IsWaiting());
  // A PC clock outside 2000..2099 cannot be taken over.
  boxes.clear();
  f.SetNowSource([] { return QDateTime(QDate(1999, 12, 31), QTime(23, 0, 0)); });
  f.btnSyncPCClick();
  EXPECT_TRUE(Shown(1927));
  EXPECT_FALSE(f.IsWaiting());
  test::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(ctl->Recorder().Clock(), before);
}

TEST_F(RtcFormTest, SynchroniseWithThePc) {
  TSetRtcForm f(nullptr, 0, 0);
  f.SetNowSource([] { return QDateTime(QDate(2031, 7, 4), QTime(5, 6, 7)); });
  f.btnSyncPCClick();
  ASSERT_TRUE(test::PumpUntil([&] { return !f.IsWaiting(); }, 3000));
  EXPECT_TRUE(Shown(1931));
  EXPECT_EQ(ctl->Recorder().Clock(), CnvDateToSecRtc(SRtcDateTime{31, 7, 4, 5, 6, 7}));
  ASSERT_TRUE(test::PumpUntil([&] { return f.cmb[0]->currentIndex() == 31; }, 3000));
  EXPECT_EQ(f.ListedTime(), (SRtcDateTime{31, 7, 4, 5, 6, 7}));
}

// Enter in a list of the open dialog presses none of its buttons: the
// controller's clock stays as it was.
TEST_F(RtcFormTest, EnterInAListSetsNothing) {
  TSetRtcForm f(nullptr, 0, 0);
  f.SetNowSource([] { return QDateTime(QDate(2031, 7, 4), QTime(5, 6, 7)); });
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  const uint32_t before = ctl->Recorder().Clock();
  f.cmb[0]->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), f.cmb[0]);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  test::PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(f.IsWaiting());
  EXPECT_FALSE(Shown(1931));
  EXPECT_EQ(ctl->Recorder().Clock(), before);
  EXPECT_TRUE(f.isVisible());
}

}  // namespace
}  // namespace tavi
