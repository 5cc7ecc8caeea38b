/*
 * Drives three small modal dialogs without a parent window: the grid cell chooser, the MANU mode
 * choice and the communication-log limit. The tests find widgets by object name and compare
 * captions with MsgText numbers, so a renamed widget or a renumbered message shows up here. Where
 * leaving the dialog matters, ExecWith runs it while a lambda clicks, types or closes, and the
 * test then compares the result code and the stored values. The chooser writes through the pointer
 * it was given; the other two hand their values out through getters.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include "common/MsgText.h"
#include "common/dialogs/InputGridDlgForm.h"
#include "common/dialogs/SetLogCommForm.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "DlgTestUtil.h"
#include "tests/support/ListLines.h"

namespace tavi {
namespace {

using test::ExecWith;
using test::LinesShown;
using test::kWatchdogResult;
using test::ShowActive;

// ---- Grid cell chooser -------------------------------------------------

QStringList Items(QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// The stored value is the list index, not the program number: entry 0 means no link, so program 1
// is stored as 2. A count of 3 therefore gives four entries.
TEST(InputGridDlgTest, LinkedProgramListStartsWithNone) {
  int32_t idx = 2;  // linked to program 1
  TInputGridDlgForm dlg(nullptr, 3, &idx, kInputGridLink, 4);
  auto* list = dlg.findChild<QComboBox*>(QStringLiteral("cbSlctVal"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Items(list), (QStringList{MsgText(1388), QStringLiteral("0"), QStringLiteral("1"),
                                      QStringLiteral("2")}));
  EXPECT_EQ(list->currentIndex(), 2);
  EXPECT_EQ(dlg.windowTitle(), MsgText(1391) + QStringLiteral("[Prg No.4]"));
}

TEST(InputGridDlgTest, PressModesAndGainSets) {
  // 9 is the last of the ten entries. Its text, 1568, does not follow on from 1346 to 1354, so the
  // message numbers cannot be computed from the index.
  int32_t idx = 9;
  TInputGridDlgForm modes(nullptr, 0, &idx, kInputGridPrssMode, 0);
  QStringList expect;
  for (int m : {1346, 1347, 1348, 1349, 1350, 1351, 1352, 1353, 1354, 1568}) expect << MsgText(m);
  auto* list = modes.findChild<QComboBox*>(QStringLiteral("cbSlctVal"));
  EXPECT_EQ(Items(list), expect);
  EXPECT_EQ(list->currentIndex(), 9);
  EXPECT_EQ(modes.windowTitle(), MsgText(1345) + QStringLiteral("[Prg No.0]"));

  // The count is 0 here too, yet four sets are listed: this kind has a fixed length. idx is still
  // 9, outside those four, so only the items and the title are checked.
  TInputGridDlgForm gains(nullptr, 0, &idx, kInputGridGainSet, 1);
  EXPECT_EQ(Items(gains.findChild<QComboBox*>(QStringLiteral("cbSlctVal"))),
            (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
  EXPECT_EQ(gains.windowTitle(), MsgText(1390) + QStringLiteral("[Prg No.1]"));
}

// Every case starts from 1 with entry 3 selected. Escape, close and Cancel must leave 1 in idx;
// Enter and OK must store 3.
TEST(InputGridDlgTest, OnlyOkWritesTheChoice) {
  struct {
    const char* way;
    std::function<void(TInputGridDlgForm&)> leave;
    int result;
    int32_t idx;
  } const cases[] = {
      {"Escape", [](TInputGridDlgForm& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); },
       QDialog::Rejected, 1},
      {"close", [](TInputGridDlgForm& d) { d.close(); }, QDialog::Rejected, 1},
      {"Cancel", [](TInputGridDlgForm& d) { d.findChild<QPushButton*>(QStringLiteral("btCancel"))->click(); },
       QDialog::Rejected, 1},
      {"Enter", [](TInputGridDlgForm& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); },
       QDialog::Accepted, 3},
      {"OK", [](TInputGridDlgForm& d) { d.findChild<QPushButton*>(QStringLiteral("btOk"))->click(); },
       QDialog::Accepted, 3},
  };
  for (const auto& c : cases) {
    int32_t idx = 1;
    TInputGridDlgForm dlg(nullptr, 0, &idx, kInputGridGainSet, 0);
    dlg.findChild<QComboBox*>(QStringLiteral("cbSlctVal"))->setCurrentIndex(3);
    // The Escape and Enter cases send their key to the dialog's focusWidget(), so the dialog has
    // to be up with a focused child before ExecWith runs them.
    ShowActive(&dlg);
    EXPECT_EQ(ExecWith(&dlg, [&] { c.leave(dlg); }), c.result) << c.way;
    EXPECT_EQ(idx, c.idx) << c.way;
  }
}

// The list opens with nine lines, a scroll bar for the rest; a shorter
// list shows all of its lines.
TEST(InputGridDlgTest, TheListOpensWithNineLines) {
  // 32 programs make 33 entries with the "none" line. The ten press modes are one more than fits,
  // the smallest list that needs the scroll bar.
  const struct {
    const char* what;
    int kind, count, lines;
    bool scrolls;
  } cases[] = {
      {"32 programs to link", kInputGridLink, 32, 9, true},
      {"the ten press modes", kInputGridPrssMode, 0, 9, true},
      {"the four gain sets", kInputGridGainSet, 0, 4, false},
  };
  for (const auto& c : cases) {
    int32_t idx = 0;
    TInputGridDlgForm dlg(nullptr, c.count, &idx, c.kind, 0);
    ShowActive(&dlg);
    auto* list = dlg.findChild<QComboBox*>(QStringLiteral("cbSlctVal"));
    // The key below goes to the list directly; this check shows that a user's F4 would reach it as
    // well.
    ASSERT_EQ(QApplication::focusWidget(), list) << c.what;
    // F4 opens a combo box's list. It appears through the event loop, hence the waits instead of
    // immediate checks.
    QTest::keyClick(list, Qt::Key_F4);
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000)) << c.what;
    // Shown once the list's window has laid it out.
    ASSERT_TRUE(QTest::qWaitFor([view] { return LinesShown(view).whole > 0; }, 5000)) << c.what;
    const test::SListLines shown = LinesShown(view);
    EXPECT_EQ(shown.whole, c.lines) << c.what;
    EXPECT_FALSE(shown.cut) << c.what;
    EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.scrolls) << c.what;
    // Escape goes to the open list, not to the dialog, and the list must be gone before the dialog
    // is destroyed at the end of the pass.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 5000)) << c.what;
  }
}

// ---- MANU operation mode -----------------------------------------------

TEST(SlctModeManuTest, ListsTheFourModesAndPreselectsTheCurrentOne) {
  TSlctModeManuForm dlg(nullptr, 2);
  auto* list = dlg.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Items(list), (QStringList{MsgText(503), MsgText(504), MsgText(505), MsgText(506)}));
  EXPECT_EQ(list->currentIndex(), 2);
  EXPECT_EQ(dlg.windowTitle(), MsgText(507));
  EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("Label1"))->text(), MsgText(508));
  EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("Button1"))->text(), MsgText(69));
  // Without this hint the title bar asks for no close button, in line with OnlyOkCloses below.
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(SlctModeManuTest, OnlyOkCloses) {
  TSlctModeManuForm dlg(nullptr, 0);
  auto* list = dlg.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
  auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("Button1"));
  bool stayedOpen = false;
  // The four attempts to leave run inside the dialog's own loop. Had one of them ended it,
  // stayedOpen would be false.
  const int rc = ExecWith(&dlg, [&] {
    QTest::keyClick(&dlg, Qt::Key_Escape);
    dlg.close();
    dlg.reject();
    QTest::keyClick(&dlg, Qt::Key_F4, Qt::AltModifier);
    // Lets events still queued by the attempts take effect before the visibility is read.
    QCoreApplication::processEvents();
    stayedOpen = dlg.isVisible();
    list->setCurrentIndex(3);
    ok->click();
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(rc, QDialog::Accepted);
  EXPECT_EQ(dlg.ModeManu(), 3);

  // Opened again, it shows the mode chosen the first time.
  TSlctModeManuForm again(nullptr, dlg.ModeManu());
  EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex(), 3);
}

// Mode 7 lies outside 0..3, so entry 0 is selected and OK returns 0: the unusable value is
// replaced, unlike in the log dialog, which keeps it.
TEST(SlctModeManuTest, AModeOutsideTheTableOffersTheDefault) {
  TSlctModeManuForm dlg(nullptr, 7);
  EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex(), 0);
  auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("Button1"));
  EXPECT_EQ(ExecWith(&dlg, [ok] { ok->click(); }), QDialog::Accepted);
  EXPECT_EQ(dlg.ModeManu(), 0);
}

// ---- Communication-log limit -------------------------------------------

struct LogParts {
  QRadioButton* limit;
  QRadioButton* never;
  QComboBox* list;
  QLabel* unit;
  QPushButton* ok;
};

// The initialisers follow the member order of LogParts, so the two must change together. findChild
// gives null for an unknown name; OpensWithTheStoredLimit is the test that checks all five
// pointers.
LogParts Parts(TSetLogCommForm& dlg) {
  return {dlg.findChild<QRadioButton*>(QStringLiteral("rbClrLogLmt")),
          dlg.findChild<QRadioButton*>(QStringLiteral("rbNotClrLog")),
          dlg.findChild<QComboBox*>(QStringLiteral("cbValCol")),
          dlg.findChild<QLabel*>(QStringLiteral("lblUnitCol")),
          dlg.findChild<QPushButton*>(QStringLiteral("btnOK"))};
}

// The limit is stored in thousands, one above the list index: 2 selects index 1, and the twenty
// entries run from 1000 to 20000.
TEST(SetLogCommTest, OpensWithTheStoredLimit) {
  TSetLogCommForm dlg(nullptr, 2, false);
  const LogParts p = Parts(dlg);
  ASSERT_TRUE(p.limit && p.never && p.list && p.unit && p.ok);
  EXPECT_EQ(dlg.windowTitle(), MsgText(1096));
  EXPECT_EQ(dlg.findChild<QGroupBox*>(QStringLiteral("gbDispLog"))->title(), MsgText(1049));
  EXPECT_EQ(p.limit->text(), MsgText(1093));
  EXPECT_EQ(p.never->text(), MsgText(1094));
  EXPECT_EQ(p.unit->text(), MsgText(1095));
  ASSERT_EQ(p.list->count(), 20);
  EXPECT_EQ(p.list->itemText(0), QStringLiteral("1000"));
  EXPECT_EQ(p.list->itemText(19), QStringLiteral("20000"));
  EXPECT_TRUE(p.limit->isChecked());
  EXPECT_EQ(p.list->currentIndex(), 1);
  EXPECT_TRUE(p.list->isEnabled());
  EXPECT_TRUE(p.unit->isEnabled());
  EXPECT_EQ(dlg.font().pointSize(), 10);
}

TEST(SetLogCommTest, NeverClearDisablesTheListAndKeepsTheLimit) {
  TSetLogCommForm dlg(nullptr, 5, false);
  const LogParts p = Parts(dlg);
  // Index 6 stands for a limit of 7. It is chosen before the list is disabled and must still be
  // returned after OK.
  p.list->setCurrentIndex(6);
  p.never->click();
  EXPECT_FALSE(p.list->isEnabled());
  EXPECT_FALSE(p.unit->isEnabled());
  EXPECT_EQ(ExecWith(&dlg, [&p] { p.ok->click(); }), QDialog::Accepted);
  EXPECT_TRUE(dlg.NotClrLog());
  EXPECT_EQ(dlg.ClrLogComm(), 7);

  // The other direction: opened with "never" set, the stored 5 has to survive behind the disabled
  // list and come back once the limit is chosen again.
  TSetLogCommForm back(nullptr, 5, true);
  const LogParts q = Parts(back);
  EXPECT_TRUE(q.never->isChecked());
  EXPECT_FALSE(q.list->isEnabled());
  q.limit->click();
  EXPECT_TRUE(q.list->isEnabled());
  EXPECT_EQ(ExecWith(&back, [&q] { q.ok->click(); }), QDialog::Accepted);
  EXPECT_FALSE(back.NotClrLog());
  EXPECT_EQ(back.ClrLogComm(), 5);
}

// 0 and 21 are the nearest values outside 1..20. With nothing selected the index is -1, and index
// plus one would give 0, so 21 and -3 show that OK returns the stored value instead of computing
// one.
TEST(SetLogCommTest, AStoredLimitOutsideTheListSelectsNothingAndIsKept) {
  for (int stored : {0, 21, -3}) {
    TSetLogCommForm dlg(nullptr, stored, false);
    const LogParts p = Parts(dlg);
    EXPECT_EQ(p.list->currentIndex(), -1) << stored;
    EXPECT_EQ(ExecWith(&dlg, [&p] { p.ok->click(); }), QDialog::Accepted);
    EXPECT_EQ(dlg.ClrLogComm(), stored);
  }
}

TEST(SetLogCommTest, ClosingWithoutOkChangesNothing) {
  TSetLogCommForm dlg(nullptr, 2, false);
  const LogParts p = Parts(dlg);
  p.never->click();
  // Index 9 would be a limit of 10. Both changes stay in the widgets, because only OK carries them
  // into the getters.
  p.list->setCurrentIndex(9);
  EXPECT_EQ(ExecWith(&dlg, [&dlg] { dlg.close(); }), QDialog::Rejected);
  EXPECT_FALSE(dlg.NotClrLog());
  EXPECT_EQ(dlg.ClrLogComm(), 2);
}

}  // namespace
}  // namespace tavi
