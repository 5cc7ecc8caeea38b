// The axis selection dialog: listing, moving entries, OK and Cancel, keys,
// and the calling protocol.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "axis/SelectForm.h"
#include "axis/SlctAxis.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "tests/data/DataTestUtil.h"
#include "tests/dialogs/DlgTestUtil.h"

namespace tavi::test {
namespace {

// Gives each test default settings, no busy axis and a message box hook that records the box and
// answers OK.
class SelectFormTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    DefaultSettings();
    AxisBusyMask = 0;
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return kIdOk;
    });
  }
  void TearDown() override {
    SetMsgBoxHook(nullptr);
    // Dialogs that were scheduled for deletion are destroyed here, while the data store they may
    // refer to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DataTest::TearDown();
  }
  // Model 8 together with the connected flag makes an axis that the selection types used here can
  // offer.
  static void Connect(std::initializer_list<int> axes) {
    for (int a : axes) {
      SetAxisModel(a, 8);
      SetAxisCnct(a, 1);
    }
  }
  // A form whose controls are looked up by name.
  struct Form {
    TSelectForm* f;
    QListWidget* l1;
    QListWidget* l2;
    QPushButton *one, *all, *back, *backAll, *ok, *cancel;
  };
  // Building the form already writes the offered axes to mask. The form is not shown, so a test
  // that never runs it has to delete it itself.
  static Form Make(int type, int32_t* mask) {
    Form x{};
    x.f = new TSelectForm(nullptr, type, mask);
    x.l1 = x.f->findChild<QListWidget*>("ListBox1");
    x.l2 = x.f->findChild<QListWidget*>("ListBox2");
    x.one = x.f->findChild<QPushButton*>("bSelectOne");
    x.all = x.f->findChild<QPushButton*>("bSelectAll");
    x.back = x.f->findChild<QPushButton*>("bCancelOne");
    x.backAll = x.f->findChild<QPushButton*>("bCancelAll");
    x.ok = x.f->findChild<QPushButton*>("bOK");
    x.cancel = x.f->findChild<QPushButton*>("bCancel");
    return x;
  }
  static QStringList Texts(const QListWidget* l) {
    QStringList s;
    for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
    return s;
  }
  // Goes by list position, so the result comes in display order whatever the order of selecting.
  static QStringList Selected(const QListWidget* l) {
    QStringList s;
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->isSelected()) s << l->item(i)->text();
    return s;
  }
  // Builds the expected texts with the number padded to two digits: 3 becomes 軸No.03 and 10
  // becomes 軸No.10.
  static QStringList Entries(std::initializer_list<int> axes) {
    QStringList s;
    for (int a : axes) s << QStringLiteral("軸No.%1").arg(a, 2, 10, QLatin1Char('0'));
    return s;
  }
  std::vector<MsgBoxRequest> boxes;
};

TEST_F(SelectFormTest, ConstructorListsTheOfferedAxesAndWritesTheirMask) {
  Connect({1, 3, 10});
  // An open position editor takes axis 3 out of the offer, though it stays connected.
  SetPntEditOpen(3, 1);
  // Starts with all bits set, so a constructor that only added bits or wrote nothing would be
  // noticed.
  int32_t mask = -1;
  Form x = Make(kSlctEditPnt, &mask);
  // Bits 1 and 10, that is 2 + 1024 = 1026. Axis 3 is missing from both the mask and the list.
  EXPECT_EQ(mask, (1 << 1) | (1 << 10));
  EXPECT_EQ(Texts(x.l1), Entries({1, 10}));
  EXPECT_EQ(Selected(x.l1), Entries({1}));
  EXPECT_EQ(x.l2->count(), 0);
  EXPECT_EQ(x.f->windowTitle(), MsgText(200));
  EXPECT_EQ(x.f->findChild<QLabel*>("Label2")->text(), MsgText(207));
  EXPECT_EQ(x.f->findChild<QLabel*>("Label3")->text(), MsgText(208));
  EXPECT_EQ(x.f->font().pointSize(), 10);
  for (const char* name : {"Panel1", "Panel2", "Panel3", "Label1", "Label4", "Label5"})
    EXPECT_NE(x.f->findChild<QWidget*>(name), nullptr) << name;
  delete x.f;
}

// Moved entries are sorted into place by axis number and not appended, in both directions. The
// test also follows which entry is selected after each move.
TEST_F(SelectFormTest, MovingEntriesKeepsAxisOrder) {
  Connect({0, 2, 4, 6});
  int32_t mask = 0;
  Form x = Make(kSlctErrorList, &mask);
  x.one->click();  // the selected first entry
  EXPECT_EQ(Texts(x.l2), Entries({0}));
  EXPECT_EQ(Selected(x.l2), Entries({0}));  // the target was empty
  EXPECT_EQ(Selected(x.l1), Entries({2}));  // the entry that took its place

  x.l1->clearSelection();
  // The left list now holds 2, 4 and 6, so the indexes 0 and 2 mean the axes 2 and 6.
  x.l1->item(0)->setSelected(true);  // 2
  x.l1->item(2)->setSelected(true);  // 6
  x.one->click();
  // Axes 2 and 6 join the 0 that was moved earlier, leaving only 4 on the left.
  EXPECT_EQ(Texts(x.l2), Entries({0, 2, 6}));
  EXPECT_EQ(Texts(x.l1), Entries({4}));
  EXPECT_EQ(Selected(x.l1), Entries({4}));  // index past the end: the first entry

  x.l2->clearSelection();
  x.back->click();  // nothing selected: the first entry goes back
  EXPECT_EQ(Texts(x.l1), Entries({0, 4}));
  x.backAll->click();
  EXPECT_EQ(Texts(x.l1), Entries({0, 2, 4, 6}));
  EXPECT_EQ(x.l2->count(), 0);
  x.all->click();
  EXPECT_EQ(Texts(x.l2), Entries({0, 2, 4, 6}));
  EXPECT_EQ(Selected(x.l2), Entries({0}));
  x.all->click();  // empty source: nothing
  EXPECT_EQ(x.l2->count(), 4);
  delete x.f;
}

// In single choice the buttons that move everything are hidden, and a move is carried out only
// with exactly one entry selected and an empty target.
TEST_F(SelectFormTest, SingleChoiceTakesOneAxis) {
  Connect({1, 2, 3});
  int32_t mask = 0;
  Form x = Make(kSlctBkup, &mask);
  // isHidden reports the explicit hiding even though the form was never shown; isVisible would be
  // false for each control here.
  EXPECT_TRUE(x.all->isHidden());
  EXPECT_TRUE(x.backAll->isHidden());
  EXPECT_LT(x.l2->height(), x.l1->height());

  // The constructor has already selected the first entry, so this makes axes 1 and 2 selected
  // together.
  x.l1->item(1)->setSelected(true);  // two selected
  x.one->click();
  EXPECT_EQ(x.l2->count(), 0);

  x.l1->clearSelection();
  x.l1->item(1)->setSelected(true);
  x.one->click();
  EXPECT_EQ(Texts(x.l2), Entries({2}));
  EXPECT_FALSE(x.one->isEnabled());
  QTest::keyClick(x.l1, Qt::Key_Right);  // the key acts even with the button off: still nothing
  EXPECT_EQ(Texts(x.l2), Entries({2}));
  // Returning the entry empties the target, so the button for moving one entry becomes usable
  // again.
  x.back->click();
  EXPECT_TRUE(x.one->isEnabled());
  EXPECT_EQ(Texts(x.l1), Entries({1, 2, 3}));
  delete x.f;
}

// Right and Left move entries like the buttons, Shift moves all of them, and Ctrl suppresses the
// move.
TEST_F(SelectFormTest, ArrowKeysMoveEntries) {
  Connect({1, 2, 3});
  int32_t mask = 0;
  Form x = Make(kSlctErrorList, &mask);
  QTest::keyClick(x.l1, Qt::Key_Right, Qt::ControlModifier);  // Ctrl: nothing
  EXPECT_EQ(x.l2->count(), 0);
  EXPECT_EQ(Selected(x.l1), Entries({1}));  // and the list did not move its cursor
  QTest::keyClick(x.l1, Qt::Key_Right);
  EXPECT_EQ(Texts(x.l2), Entries({1}));
  // Sent to the OK button, not to a list: the form handles the arrow keys wherever the focus is.
  QTest::keyClick(x.ok, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Texts(x.l2), Entries({1, 2, 3}));
  // Axis 1 is the one that returns, as it was selected when it arrived in the empty list.
  QTest::keyClick(x.l2, Qt::Key_Left);
  EXPECT_EQ(Texts(x.l1), Entries({1}));
  QTest::keyClick(x.l2, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(x.l2->count(), 0);
  delete x.f;
}

TEST_F(SelectFormTest, OkReturnsTheChosenAxesAndCancelNone) {
  Connect({1, 5, 12});
  int32_t mask = 0;
  Form x = Make(kSlctErrorList, &mask);
  // Make builds the form directly, so the global pointer is set by hand here. It must be null
  // again once the dialog has ended.
  SelectForm = x.f;
  const int r = ExecWith(x.f, [&] {
    x.l1->item(1)->setSelected(true);  // 1 and 5
    x.one->click();
    x.ok->click();
  });
  EXPECT_EQ(r, QDialog::Accepted);
  // Axis 1 was selected from the start and 5 was added, giving 2 + 32 = 34. Axis 12 stays on the
  // left and is not returned.
  EXPECT_EQ(mask, (1 << 1) | (1 << 5));
  EXPECT_EQ(SelectForm, nullptr);

  x = Make(kSlctErrorList, &mask);
  EXPECT_EQ(ExecWith(x.f, [&] {
              x.all->click();
              x.cancel->click();
            }),
            QDialog::Rejected);
  // The constructor had filled the mask with the offered axes, so Cancel has to clear it even
  // though all entries had been moved.
  EXPECT_EQ(mask, 0);

  // Nothing chosen: OK is off and the dialog stays until an axis is chosen
  // (or it is cancelled).
  mask = -1;
  x = Make(kSlctErrorList, &mask);
  // Collected while the dialog runs and checked after it has closed, because these button states
  // exist only during the run.
  bool stayed = false, offEmpty = false, onChosen = false, offAgain = false;
  EXPECT_EQ(ExecWith(x.f, [&] {
              offEmpty = !x.ok->isEnabled();
              // Return must not get past the disabled OK button, so the dialog has to be still
              // visible afterwards.
              QTest::keyClick(x.f, Qt::Key_Return);
              stayed = x.f->isVisible();
              x.one->click();
              onChosen = x.ok->isEnabled();
              x.backAll->click();
              offAgain = !x.ok->isEnabled();
              x.cancel->click();
            }),
            QDialog::Rejected);
  EXPECT_TRUE(offEmpty);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(onChosen);
  EXPECT_TRUE(offAgain);
  EXPECT_EQ(mask, 0);
}

TEST_F(SelectFormTest, ShowModalGivesOneOrTwo) {
  Connect({1, 5});
  int32_t mask = 0;
  Form x = Make(kSlctErrorList, &mask);
  // Queued before ShowModal starts its event loop, so it runs once the dialog is waiting. Called
  // directly, the clicks would come before the modal run.
  QTimer::singleShot(0, x.f, [&] {
    x.all->click();
    x.ok->click();
  });
  // OK is returned as 1 and Cancel as 2, unlike the QDialog codes that the previous test gets.
  EXPECT_EQ(x.f->ShowModal(), 1);
  EXPECT_EQ(mask, 0b100010);
  x = Make(kSlctErrorList, &mask);
  QTimer::singleShot(0, x.f, [&] { x.f->reject(); });
  EXPECT_EQ(x.f->ShowModal(), 2);
  EXPECT_EQ(mask, 0);
}

TEST_F(SelectFormTest, CallingProtocol) {
  // No axis: the information box, and nothing chosen.
  EXPECT_EQ(SelectAxes(nullptr, kSlctErrorList), 0);
  // The number of boxes is carried through the whole test: one here, still one after the direct
  // choice, two after the refused clock.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, MsgText(1211));
  EXPECT_EQ(boxes[0].flags, unsigned{kMbIconInformation});

  // One axis: taken without a dialog.
  Connect({7});
  EXPECT_EQ(SelectAxes(nullptr, kSlctErrorList), 1 << 7);
  EXPECT_EQ(boxes.size(), 1u);

  // Under the ASCII protocol the clock offers nothing.
  EnvSetting.Prt = 0;
  EXPECT_EQ(SelectAxes(nullptr, kSlctRtc), 0);
  EXPECT_EQ(boxes.size(), 2u);
  // Put back to Modbus before the transfer steps, so that they run under the same protocol as the
  // first ones.
  EnvSetting.Prt = 1;

  // The editor transfers always ask, even for one axis; it stands alone in
  // the offered list, selected.
  int32_t mask = 0;
  Form x = Make(kSlctXferPara, &mask);
  EXPECT_EQ(mask, 1 << 7);
  EXPECT_EQ(Selected(x.l1), Entries({7}));
  EXPECT_GT(x.ok->width(), 0);
  delete x.f;
  // SelectAxes creates its form itself, so the timer reaches it through the global pointer, which
  // is null if no dialog was opened.
  QTimer::singleShot(0, [] {
    if (SelectForm) SelectForm->reject();
  });
  EXPECT_EQ(SelectAxes(nullptr, kSlctXferPara), 0);  // shown, then cancelled
  EXPECT_EQ(SelectForm, nullptr);
}

}  // namespace
}  // namespace tavi::test
