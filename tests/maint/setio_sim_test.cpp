// The small controllers' I/O settings dialog and settings table against a
// simulated small controller, offscreen.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <vector>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "parameter/ui/PIOSlctForm.h"
#include "parameter/ui/SetIOForm.h"
#include "tests/maint/MaintRig.h"

namespace tavi {
namespace {

// Runs the small controllers' I/O settings dialog against a simulated axis and checks the IOPN and
// SPIO items it leaves there. Constructing TSetIOForm already opens the pattern choice, so a test
// calls Controller, then ChooseNext, then the constructor. CloseAtOnce then tells whether a dialog
// is left to run; if so, a zero timer queued before ShowModal clicks its buttons. The last test
// fills the register image itself and reads the settings table.
constexpr uint16_t kTypeSmall = 0xAC20;       // a small controller without pattern 6
constexpr uint16_t kTypePositioner = 0xAC28;  // one with pattern 6

class SetIOSim : public test::MaintSimRig {
 protected:
  void SetUp() override {
    MaintSimRig::SetUp();
    answer = [this](const MsgBoxRequest& r) { return (r.flags & kMbYesNo) == kMbYesNo ? yesNo : kIdOk; };
  }

  sim::CSimAxis& Controller(uint16_t type, int pattern, uint32_t spio) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = type;
    c.Positions = 4;
    sim::CSimAxis& a = bus.AddAxis(c);
    a.SetItemLong(mi::IOPN.Area, mi::IOPN.Item, 0, uint32_t(pattern));
    a.SetItemLong(mi::SPIO.Area, mi::SPIO.Item, 0, spio);
    test::InstallSimMap(0, a);
    StartLink();
    return a;
  }

  // Answers the pattern choice that opens next: item `pattern` (-1 Cancel).
  static void ChooseNext(int pattern) {
    // Queued rather than run directly: the choice is modal, so the timer has to fire in its event
    // loop, and PIOSlctForm is looked up then, once the form is open.
    QTimer::singleShot(0, [pattern] {
      ASSERT_TRUE(PIOSlctForm);
      auto* g = PIOSlctForm->findChild<CRadioGroup*>(QStringLiteral("RadioGroup1"));
      if (pattern >= 0) g->Button(pattern)->click();
      PIOSlctForm->findChild<QPushButton*>(QString::fromLatin1(pattern >= 0 ? "btOk" : "btCancel"))->click();
    });
  }
  static CRadioGroup* Group(int n) { return SetIOForm->findChild<CRadioGroup*>(QStringLiteral("RadioGroup%1").arg(n)); }
  static void Click(const char* name) { SetIOForm->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }

  // Reply to the Yes/No boxes. The default No turns down the restart, so a plain save ends with
  // boxes 213 and 405.
  int yesNo = kIdNo;
};

TEST_F(SetIOSim, OwnPatternShowsTheControllersValuesAndWritesThem) {
  // 0x10013 has bits 0, 1, 4 and 16 set. Bit 1 belongs to group 3, which is disabled for pattern 2
  // and shows 0, so saving without an edit still writes 0x10011.
  sim::CSimAxis& ctl = Controller(kTypeSmall, 2, 0x10013);
  ChooseNext(2);
  auto* f = new TSetIOForm(nullptr, 0);
  ASSERT_FALSE(f->CloseAtOnce());
  QTimer::singleShot(0, [] {
    EXPECT_EQ(Group(1)->ItemIndex(), 1);  // double solenoid
    EXPECT_EQ(Group(2)->ItemIndex(), 1);  // servo control
    EXPECT_FALSE(Group(3)->isEnabled());
    EXPECT_EQ(Group(3)->ItemIndex(), 0);  // not the controller's bit 1
    EXPECT_EQ(Group(4)->ItemIndex(), 0);
    EXPECT_FALSE(Group(5)->isVisible());
    EXPECT_EQ(Group(8)->ItemIndex(), 1);
    EXPECT_TRUE(Group(8)->isEnabled());
    Click("Button2");
  });
  EXPECT_EQ(f->ShowModal(), 1);
  EXPECT_EQ(ctl.ItemLong(mi::IOPN.Area, mi::IOPN.Item), 2u);
  EXPECT_EQ(ctl.ItemLong(mi::SPIO.Area, mi::SPIO.Item), 0x10011u);
  EXPECT_EQ(ctl.Stores(), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], MsgText(213));
  EXPECT_EQ(boxes[1], MsgText(405));
  EXPECT_TRUE(restarts.empty());
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
}

TEST_F(SetIOSim, AnotherPatternStartsFromDefaultsAndOffersTheRestart) {
  sim::CSimAxis& ctl = Controller(kTypeSmall, 2, 0x10013);
  yesNo = kIdYes;
  // The controller holds pattern 2, so choosing 3 drops its settings: bits 4 and 16 of 0x10013 are
  // gone and the defaults give 0x3.
  ChooseNext(3);
  auto* f = new TSetIOForm(nullptr, 0);
  QTimer::singleShot(0, [] {
    EXPECT_FALSE(Group(1)->isVisible());
    EXPECT_EQ(Group(2)->ItemIndex(), 0);
    EXPECT_EQ(Group(8)->Count(), 2);
    Click("Button2");
  });
  EXPECT_EQ(f->ShowModal(), 1);
  EXPECT_EQ(ctl.ItemLong(mi::IOPN.Area, mi::IOPN.Item), 3u);
  EXPECT_EQ(ctl.ItemLong(mi::SPIO.Area, mi::SPIO.Item), 0x3u);
  EXPECT_EQ(restarts, std::vector<int>{0});
}

TEST_F(SetIOSim, BackChoosesAgainWithDefaults) {
  sim::CSimAxis& ctl = Controller(kTypeSmall, 2, 0x10013);
  ChooseNext(2);
  auto* f = new TSetIOForm(nullptr, 0);
  QTimer::singleShot(0, [] {
    // Must be queued before the click: Button1 opens the choice and returns after it has closed,
    // so the title and groups can be checked on the next lines. Text 916 is 911 + 5, the name of
    // pattern 5.
    ChooseNext(5);
    Click("Button1");
    EXPECT_TRUE(SetIOForm->windowTitle().endsWith(QLatin1Char('(') + MsgText(916) + QLatin1Char(')')));
    EXPECT_EQ(Group(1)->ItemIndex(), 0);
    EXPECT_EQ(Group(2)->ItemIndex(), 0);
    Click("Button2");
  });
  EXPECT_EQ(f->ShowModal(), 1);
  EXPECT_EQ(ctl.ItemLong(mi::IOPN.Area, mi::IOPN.Item), 5u);
  EXPECT_EQ(ctl.ItemLong(mi::SPIO.Area, mi::SPIO.Item), 0x0u);
}

TEST_F(SetIOSim, PatternSixKeptWritesNothing) {
  sim::CSimAxis& ctl = Controller(kTypePositioner, 6, 0x8000);
  ChooseNext(6);
  auto* f = new TSetIOForm(nullptr, 0);
  // The controller already has pattern 6, so there is nothing to write. ShowModal is never run,
  // which leaves the test to delete the form.
  EXPECT_TRUE(f->CloseAtOnce());
  delete f;
  EXPECT_EQ(ctl.Stores(), 0);
  EXPECT_EQ(ctl.ItemLong(mi::SPIO.Area, mi::SPIO.Item), 0x8000u);
}

TEST_F(SetIOSim, PatternSixChosenAnewIsWrittenAtOnce) {
  sim::CSimAxis& ctl = Controller(kTypePositioner, 1, 0x8000);
  ChooseNext(6);
  auto* f = new TSetIOForm(nullptr, 0);
  EXPECT_FALSE(f->CloseAtOnce());
  // The constructor has already begun the write, with no button clicked; ShowModal runs the event
  // loop until the write ends and returns 1.
  EXPECT_TRUE(f->Writing());
  EXPECT_EQ(f->ShowModal(), 1);
  EXPECT_EQ(ctl.Stores(), 1);
  EXPECT_EQ(ctl.ItemLong(mi::IOPN.Area, mi::IOPN.Item), 6u);
  EXPECT_EQ(ctl.ItemLong(mi::SPIO.Area, mi::SPIO.Item), 0x0u) << "bit 15 cleared";
}

TEST_F(SetIOSim, CancelledChoiceClosesAtOnce) {
  Controller(kTypeSmall, 0, 0);
  ChooseNext(-1);
  auto* f = new TSetIOForm(nullptr, 0);
  EXPECT_TRUE(f->CloseAtOnce());
  delete f;
}

TEST_F(SetIOSim, OutsideTeachModeNothingIsWritten) {
  sim::CSimAxis& ctl = Controller(kTypeSmall, 0, 0x8000);
  SetMapItemLong(0, mi::DSSE.Area, mi::DSSE.Item, 0, 0);  // AUTO: the PC may not operate it
  teach = -1;
  ChooseNext(0);
  auto* f = new TSetIOForm(nullptr, 0);
  QTimer::singleShot(0, [this] {
    // The one box appears within the click and no write begins. The dialog stays open, so Button3
    // has to close it, with result 2.
    Click("Button2");
    EXPECT_FALSE(SetIOForm->Writing());
    ASSERT_EQ(boxes.size(), 1u);
    Click("Button3");
  });
  EXPECT_EQ(f->ShowModal(), 2);
  EXPECT_EQ(ctl.ItemLong(mi::SPIO.Area, mi::SPIO.Item), 0x8000u);
}

TEST_F(SetIOSim, AxisLostDuringTheWriteClosesWithTheBusyBitCleared) {
  Controller(kTypeSmall, 0, 0x8000);
  ChooseNext(0);
  auto* f = new TSetIOForm(nullptr, 0);
  QTimer::singleShot(0, [] {
    Click("Button2");
    // The busy bit of axis 0 is set by the time the click returns, so the axis is dropped with the
    // write still under way. Closing with 2 must clear the bit again.
    EXPECT_NE(AxisBusyMask.load() & 1, 0);
    SetAxisCnct(0, 0);
  });
  EXPECT_EQ(f->ShowModal(), 2);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), MsgText(1732) + QLatin1Char('\n') + MsgText(1835));
}

TEST_F(SetIOSim, TableShowsTheImagesSettings) {
  Controller(kTypeSmall, 0, 0);
  struct Case {
    int pattern;
    uint32_t spio;
    int rows;
    bool notSet;
  } cases[] = {{2, 0x18011, 8, true}, {6, 0x0, 2, false}, {4, 0x10, 7, false}};
  // Bit 15 of SPIO goes with the label: 0x18011 has it and shows text 939 in red, while 0x0 and
  // 0x10 lack it and show 940. The table is 8 rows long for pattern 2 here, but 2 for pattern 6.
  for (const Case& c : cases) {
    SetMapItemLong(0, mi::IOPN.Area, mi::IOPN.Item, 0, c.pattern);
    SetMapItemLong(0, mi::SPIO.Area, mi::SPIO.Item, 0, int32_t(c.spio));
    auto* f = new TDovaIoDspForm(nullptr, 0);
    auto* grid = f->findChild<QTableWidget*>(QStringLiteral("sgMovePtn"));
    auto* state = f->findChild<QLabel*>(QStringLiteral("lblSetVal"));
    EXPECT_EQ(grid->rowCount(), c.rows) << c.pattern;
    EXPECT_EQ(grid->item(1, 1)->text(), MsgText(911 + c.pattern));
    EXPECT_EQ(state->text(), MsgText(c.notSet ? 939 : 940));
    EXPECT_EQ(state->palette().color(QPalette::WindowText) == QColor(Qt::red), c.notSet);
    QTimer::singleShot(0, [] { DovaIoDspForm->findChild<QPushButton*>(QStringLiteral("bOk"))->click(); });
    EXPECT_EQ(f->ShowModal(), 1);
  }
}

}  // namespace
}  // namespace tavi
