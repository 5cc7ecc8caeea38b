/*
 * Exercises the text box with a 64-byte limit as a user would, with typed keys, pastes and direct
 * changes to the line edit. The fixture hooks the message boxes, so a notice is recorded in boxes_
 * instead of opening a second modal window, and the tests can tell a cut with a notice from a
 * silent one. Full-width characters count two bytes, so most tests start from a text at or just
 * under the limit. The last ones run the dialog modally to check what OK and Cancel return.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/dialogs/InputBoxLmtStrLenForm.h"
#include "common/dialogs/InputRules.h"
#include "platform/CodePage.h"
#include "DlgTestUtil.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace lmt_str_len_test {
namespace {

using test::ExecWith;
using test::ShowActive;

QString FullWidth(int n) { return QString(n, QChar(u'\x3042')); }

// Types characters one key press each (QTest's key helpers know ASCII only).
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    // The key code is 0 and the character travels in the event's text. sendEvent delivers before
    // it returns, so events on the stack are enough.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

class LmtStrLenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes_.push_back(r);
      return kIdOk;
    });
  }
  // The hook captures this, so it has to be gone before the fixture is destroyed.
  void TearDown() override { SetMsgBoxHook(nullptr); }

  // The form takes encoded text, so the string is converted first. A failed ASSERT here returns
  // from Open alone; the calling test goes on.
  void Open(const QString& text) {
    dlg_ = std::make_unique<TInputBoxLmtStrLenForm>(nullptr, 64, EncodeText(text),
                                                    MsgText(1355), QApplication::font());
    edit_ = dlg_->findChild<QLineEdit*>(QStringLiteral("edtInputStr"));
    ASSERT_NE(edit_, nullptr);
    ShowActive(dlg_.get());
    edit_->setFocus();
  }
  // Goes through the keyboard shortcut, the path that reports a cut; edit_->insert() in a later
  // test takes the silent one.
  void Paste(const QString& clip) {
    QApplication::clipboard()->setText(clip);
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
  }

  std::vector<MsgBoxRequest> boxes_;
  std::unique_ptr<TInputBoxLmtStrLenForm> dlg_;
  QLineEdit* edit_ = nullptr;
};

TEST_F(LmtStrLenTest, OpensWithTheDecodedTextAndCaption) {
  Open(QStringLiteral("ﾌﾟﾚｽ 1"));
  EXPECT_EQ(edit_->text(), QStringLiteral("ﾌﾟﾚｽ 1"));
  EXPECT_EQ(dlg_->windowTitle(), MsgText(1355));
  EXPECT_EQ(dlg_->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(), MsgText(70));
}

TEST_F(LmtStrLenTest, TypingStopsAtSixtyFourBytes) {
  Open(FullWidth(32));
  edit_->end(false);
  // 32 characters fill all 64 bytes, so even one more byte is refused, and without a notice.
  QTest::keyClicks(edit_, QStringLiteral("a"));
  EXPECT_EQ(edit_->text(), FullWidth(32));
  QTest::keyClick(edit_, Qt::Key_Backspace);
  EXPECT_EQ(edit_->text(), FullWidth(31));
  QTest::keyClicks(edit_, QStringLiteral("ab"));  // 62 + 1, then full
  QTest::keyClicks(edit_, QStringLiteral("c"));
  EXPECT_EQ(edit_->text(), FullWidth(31) + u'a' + u'b');
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(LmtStrLenTest, ADoubleByteCharacterAtSixtyThreeIsTakenBack) {
  Open(FullWidth(31) + u'a');
  edit_->end(false);
  // 63 + 2 = 65 bytes. The character must go as a whole, with the caret back at 32.
  Type(edit_, QStringLiteral("か"));
  EXPECT_EQ(edit_->text(), FullWidth(31) + u'a');
  EXPECT_EQ(edit_->cursorPosition(), 32);
}

TEST_F(LmtStrLenTest, APasteThatIsTooLongIsCutOnceWithANotice) {
  Open(FullWidth(30));  // 60 bytes
  edit_->end(false);
  Paste(QStringLiteral("かきくけこ"));  // would reach 70 bytes
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, MsgTextAbs(2092));
  // The mask keeps other bits of the flags out of the comparison.
  EXPECT_EQ(boxes_[0].flags & 0x70u, unsigned(kMbIconInformation));
  EXPECT_EQ(edit_->text(), FullWidth(30) + QStringLiteral("かき"));
  EXPECT_EQ(edit_->cursorPosition(), 32);
}

TEST_F(LmtStrLenTest, APasteOverASelectionCountsWhatItReplaces) {
  Open(FullWidth(32));
  edit_->setSelection(5, 5);  // 10 bytes
  // 64 - 10 + 8 = 62 bytes, so the paste fits and no notice may appear.
  Paste(QStringLiteral("abcdefgh"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(edit_->text(), FullWidth(5) + QStringLiteral("abcdefgh") + FullWidth(22));
}

TEST_F(LmtStrLenTest, OtherChangesAreCutSilently) {
  // Text that arrives past the key filter (menu or mouse paste, input
  // methods) is cut back before the caret.
  Open(FullWidth(30));
  edit_->setCursorPosition(10);
  // 60 + 6 = 66 bytes, two too many. The e and f just before the caret are removed, and the caret
  // goes from 16 to 14.
  edit_->insert(QStringLiteral("abcdef"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(edit_->text(), FullWidth(10) + QStringLiteral("abcd") + FullWidth(20));
  EXPECT_EQ(edit_->cursorPosition(), 14);
}

TEST_F(LmtStrLenTest, EnterIsOkEscapeIsCancel) {
  Open(QStringLiteral("abc"));
  EXPECT_EQ(ExecWith(dlg_.get(), [this] {
              edit_->end(false);
              QTest::keyClicks(edit_, QStringLiteral("d"));
              QTest::keyClick(edit_, Qt::Key_Return);
            }),
            QDialog::Accepted);
  EXPECT_EQ(dlg_->Text(), QStringLiteral("abcd"));

  Open(QStringLiteral("abc"));
  EXPECT_EQ(ExecWith(dlg_.get(), [this] { QTest::keyClick(edit_, Qt::Key_Escape); }),
            QDialog::Rejected);
}

TEST_F(LmtStrLenTest, OkNeverReturnsTooLongAText) {
  // A text that came in longer than the limit (and was never edited).
  Open(FullWidth(33));
  auto* ok = dlg_->findChild<QPushButton*>(QStringLiteral("btnOk"));
  const int rc = ExecWith(dlg_.get(), [&] {
    // 33 characters are 66 bytes. The first click shortens the text to 64, shows the notice and
    // keeps the dialog open; the second finds a text that fits and accepts it. A single recorded
    // box shows that the second click gave no notice.
    ok->click();
    EXPECT_TRUE(dlg_->isVisible());  // stays open with the shortened text
    ok->click();
  });
  EXPECT_EQ(rc, QDialog::Accepted);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, MsgTextAbs(2092));
  EXPECT_EQ(dlg_->Text(), FullWidth(32));
}

}  // namespace
}  // namespace lmt_str_len_test
}  // namespace tavi
