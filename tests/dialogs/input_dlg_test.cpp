/*
 * Drives the input dialog in both of its forms: four octet fields for an IPv4 address, and a
 * single line whose kind decides which characters may be typed. The address tests share a fixture
 * that opens the dialog on a member string, then send keys and watch the field texts, the
 * selection and where the focus goes. Modal runs through ExecWith check that OK writes the joined
 * text back and that Cancel leaves it alone. Focus matters throughout, because leaving a field
 * tidies its text and entering one by typing or arrow selects it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common/MsgText.h"
#include "common/dialogs/InputDlg.h"
#include "DlgTestUtil.h"

namespace tavi {
namespace {

using test::ExecWith;
using test::ShowActive;

// The dialog is given a pointer to address_, so address_ is declared before dlg_: members are
// destroyed in reverse order and the string outlives the dialog. A second Open in one test
// replaces the dialog and renews the memo_ pointers, and pointers taken from the earlier dialog
// are then dead.
class IPv4DlgTest : public ::testing::Test {
 protected:
  void Open(const QString& address, const QString& firstKey = QString()) {
    address_ = address;
    dlg_ = std::make_unique<TInputDlg>(nullptr, &address_, firstKey, QStringLiteral("<b>IP</b>"),
                                       MsgText(55));
    // Memo1 is the line of the text form, so octet i is Memo(i + 2): memo_[0] is Memo2 and
    // memo_[3] is Memo5.
    for (int i = 0; i < 4; ++i)
      memo_[i] = dlg_->findChild<QLineEdit*>(QStringLiteral("Memo%1").arg(i + 2));
    ShowActive(dlg_.get());
  }
  // Empties an octet and gives it the focus.
  void Start(int i) {
    memo_[i]->setFocus();
    memo_[i]->clear();
  }
  // Asks the dialog for its focus child, not the application, so the answer does not hang on the
  // window being active. It is null when the focus is on something other than a line edit, such as
  // a button.
  QLineEdit* Focused() const { return qobject_cast<QLineEdit*>(dlg_->focusWidget()); }

  QString address_;
  std::unique_ptr<TInputDlg> dlg_;
  QLineEdit* memo_[4] = {};
};

TEST_F(IPv4DlgTest, SplitsTheAddressIntoNamedFields) {
  Open(QStringLiteral("192.168.10.1"));
  for (int i = 0; i < 4; ++i) ASSERT_NE(memo_[i], nullptr);
  EXPECT_EQ(memo_[0]->text(), QStringLiteral("192"));
  EXPECT_EQ(memo_[3]->text(), QStringLiteral("1"));
  EXPECT_EQ(memo_[0]->selectedText(), QStringLiteral("192"));
  EXPECT_EQ(dlg_->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("."));
  auto* prompt = dlg_->findChild<QLabel*>(QStringLiteral("Label1"));
  EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
  EXPECT_FALSE(dlg_->findChild<QLineEdit*>(QStringLiteral("Memo1"))->isVisible());
  EXPECT_EQ(dlg_->windowTitle(), MsgText(55));
  EXPECT_EQ(dlg_->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), MsgText(69).trimmed());
}

TEST_F(IPv4DlgTest, ThreeDigitsMoveOnAndValuesStayAtMost255) {
  Open(QStringLiteral("0.0.0.0"));
  Start(0);
  // All three keys go to field 0; the focus moves once the third digit has completed it.
  QTest::keyClicks(memo_[0], QStringLiteral("192"));
  EXPECT_EQ(memo_[0]->text(), QStringLiteral("192"));
  EXPECT_EQ(Focused(), memo_[1]);
  EXPECT_EQ(memo_[1]->selectedText(), QStringLiteral("0"));

  Start(1);
  // 25 still has room for 250 to 255, so the focus stays. The 6 would make 256 and is refused.
  QTest::keyClicks(memo_[1], QStringLiteral("256"));
  EXPECT_EQ(memo_[1]->text(), QStringLiteral("25"));
  EXPECT_EQ(Focused(), memo_[1]);
}

TEST_F(IPv4DlgTest, LeadingZeros) {
  Open(QStringLiteral("0.0.0.0"));
  Start(2);
  // The 0 is taken into the empty field, then the 7 replaces it, which gives 7 and not 07.
  QTest::keyClicks(memo_[2], QStringLiteral("07"));
  EXPECT_EQ(memo_[2]->text(), QStringLiteral("7"));
  memo_[2]->setCursorPosition(0);
  // With the caret in front of the 7, a typed 0 would make 07, so it is refused.
  QTest::keyClick(memo_[2], Qt::Key_0);
  EXPECT_EQ(memo_[2]->text(), QStringLiteral("7"));
}

TEST_F(IPv4DlgTest, DotMovesOnOnlyFromAFilledField) {
  Open(QStringLiteral("0.0.0.0"));
  Start(0);
  QTest::keyClick(memo_[0], Qt::Key_Period);
  EXPECT_EQ(Focused(), memo_[0]);
  EXPECT_TRUE(memo_[0]->text().isEmpty());
  // 10 may still grow to 100 to 109, so the digits alone do not move on. The point does, without
  // entering the text.
  QTest::keyClicks(memo_[0], QStringLiteral("10."));
  EXPECT_EQ(memo_[0]->text(), QStringLiteral("10"));
  EXPECT_EQ(Focused(), memo_[1]);
  // Letters are never typed either.
  QTest::keyClicks(memo_[1], QStringLiteral("x"));
  EXPECT_EQ(memo_[1]->text(), QStringLiteral("0"));
}

TEST_F(IPv4DlgTest, LeavingAFieldTidiesIt) {
  Open(QStringLiteral("007.0.0.0"));
  memo_[0]->setFocus();
  // setText bypasses the key rules, so the zeros stay until the focus leaves the field.
  memo_[0]->setText(QStringLiteral("007"));
  memo_[1]->setFocus();
  EXPECT_EQ(memo_[0]->text(), QStringLiteral("7"));
  memo_[1]->clear();
  memo_[2]->setFocus();
  EXPECT_EQ(memo_[1]->text(), QStringLiteral("0"));
}

TEST_F(IPv4DlgTest, BackspaceAndArrowsWalkBetweenFields) {
  Open(QStringLiteral("1.2.3.4"));
  Start(1);
  // In an empty field Backspace has nothing to delete and steps back. The caret lands behind the 1
  // with nothing selected, so a further Backspace would delete there, and the field left empty
  // becomes 0.
  QTest::keyClick(memo_[1], Qt::Key_Backspace);
  EXPECT_EQ(Focused(), memo_[0]);
  EXPECT_EQ(memo_[0]->cursorPosition(), 1);
  EXPECT_FALSE(memo_[0]->hasSelectedText());
  EXPECT_EQ(memo_[1]->text(), QStringLiteral("0"));

  // Without a selection the arrows leave the field wherever the caret is.
  memo_[0]->setCursorPosition(0);
  QTest::keyClick(memo_[0], Qt::Key_Right);
  EXPECT_EQ(Focused(), memo_[1]);
  EXPECT_EQ(memo_[1]->selectedText(), QStringLiteral("0"));
  // With a selection they work inside the field.
  QTest::keyClick(memo_[1], Qt::Key_Left);
  EXPECT_EQ(Focused(), memo_[1]);
  // The first Left has dropped the selection, so this one leaves the field.
  QTest::keyClick(memo_[1], Qt::Key_Left);
  EXPECT_EQ(Focused(), memo_[0]);
}

TEST_F(IPv4DlgTest, LastFieldMovesOnToOk) {
  Open(QStringLiteral("1.2.3.4"));
  Start(3);
  // 3 could still become 30 to 39, but after 30 any further digit would exceed 255, so two digits
  // are enough to move on.
  QTest::keyClicks(memo_[3], QStringLiteral("30"));
  EXPECT_EQ(dlg_->focusWidget(), dlg_->findChild<QPushButton*>(QStringLiteral("BitBtn1")));
}

TEST_F(IPv4DlgTest, FirstKeyReplacesTheFirstField) {
  Open(QStringLiteral("192.168.0.1"), QStringLiteral("5"));
  // Lets events still queued from the opening run before the field is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(memo_[0]->text(), QStringLiteral("5"));
  EXPECT_EQ(memo_[0]->cursorPosition(), 1);
  EXPECT_FALSE(memo_[0]->hasSelectedText());
  QTest::keyClicks(memo_[0], QStringLiteral("0"));  // the next digit adds to it
  EXPECT_EQ(memo_[0]->text(), QStringLiteral("50"));
}

TEST_F(IPv4DlgTest, OkJoinsTidiedFieldsCancelKeepsTheText) {
  Open(QStringLiteral("10.0.0.1"));
  memo_[2]->setText(QStringLiteral("05"));
  memo_[3]->clear();
  const int rc = ExecWith(dlg_.get(), [this] {
    // Return is pressed without leaving the empty field, so OK itself has to tidy: 05 becomes 5
    // and the empty field becomes 0.
    QTest::keyClick(memo_[3], Qt::Key_Return);  // OK while still in the last field
  });
  EXPECT_EQ(rc, QDialog::Accepted);
  EXPECT_EQ(address_, QStringLiteral("10.0.5.0"));

  Open(QStringLiteral("10.0.0.1"));
  memo_[0]->setText(QStringLiteral("99"));
  const int rc2 = ExecWith(dlg_.get(), [this] { QTest::keyClick(memo_[0], Qt::Key_Escape); });
  EXPECT_EQ(rc2, QDialog::Rejected);
  EXPECT_EQ(address_, QStringLiteral("10.0.0.1"));
}

TEST_F(IPv4DlgTest, AnAddressThatDoesNotSplitIsNotEdited) {
  // The first has three parts, the second a first part of four digits. The dialog must end by
  // itself with Rejected; one that stayed open would return the watchdog's result instead.
  for (const char* bad : {"192.168.0", "1234.1.1.1"}) {
    QString address = QString::fromLatin1(bad);
    TInputDlg dlg(nullptr, &address, QString(), QStringLiteral("p"), QStringLiteral("c"));
    EXPECT_FALSE(dlg.IsAddressValid());
    EXPECT_EQ(ExecWith(&dlg, nullptr), QDialog::Rejected) << bad;
    EXPECT_EQ(address, QString::fromLatin1(bad));
  }
}

TEST(TextInputDlgTest, KindsFilterTypedCharacters) {
  struct {
    int kind;
    const char* typed;
    const char* expect;
  } const cases[] = {
      {kInptDlgSigned, "-12a", "-12"},
      {kInptDlgUnsigned, "-12", "12"},
      {kInptDlgHex, "aFg9", "aF9"},
      {3, "1,5x", "1.5x"},  // the decimal separator enters as a point
  };
  // A refused character is dropped and the typing goes on, so the expected text is what remains of
  // the whole string.
  for (const auto& c : cases) {
    QString text;
    TInputDlg dlg(nullptr, 10, c.kind, &text, QStringLiteral("p"), MsgText(531));
    dlg.SetDecimalPoint(u',');
    auto* memo = dlg.findChild<QLineEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    ShowActive(&dlg);
    QTest::keyClicks(memo, QString::fromLatin1(c.typed));
    EXPECT_EQ(memo->text(), QString::fromLatin1(c.expect)) << c.typed;
  }
}

TEST(TextInputDlgTest, OkReturnsTheLineWithinItsMaximumLength) {
  QString text = QStringLiteral("12");
  TInputDlg dlg(nullptr, 4, kInptDlgUnsigned, &text, QStringLiteral("p"), QStringLiteral("c"));
  auto* memo = dlg.findChild<QLineEdit*>(QStringLiteral("Memo1"));
  EXPECT_EQ(memo->selectedText(), QStringLiteral("12"));
  ShowActive(&dlg);
  const int rc = ExecWith(&dlg, [memo] {
    // The line opens with its text selected. Moving to the end drops the selection, so the digits
    // are added to 12 instead of replacing it; 3 and 4 fill the four places, and 5 and 6 are
    // refused.
    memo->end(false);
    QTest::keyClicks(memo, QStringLiteral("3456"));
    QTest::keyClick(memo, Qt::Key_Return);
  });
  EXPECT_EQ(rc, QDialog::Accepted);
  EXPECT_EQ(text, QStringLiteral("1234"));
}

}  // namespace
}  // namespace tavi
