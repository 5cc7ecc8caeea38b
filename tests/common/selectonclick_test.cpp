#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>

#include "common/SelectOnClick.h"
#include "tests/support/EventWait.h"

namespace tavi {
namespace {

// A window of two edits, the first selecting all on its entering click;
// the mouse goes through the window system's path, where Qt gives the
// clicked edit the focus before the press reaches it, and where it makes a
// double click of two clicks in a row.
class SelectOnClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* v = new QVBoxLayout(&window);
    for (QLineEdit** e : {&edit, &other}) {
      *e = new QLineEdit(QStringLiteral("12.5 mm"), &window);
      (*e)->setContextMenuPolicy(Qt::NoContextMenu);  // the right button opens nothing
      v->addWidget(*e);
    }
    SelectAllOnEnteringClick(edit);
    SelectAllOnEnteringClick(edit);  // once only
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(test::PumpUntil([this] { return other->hasFocus(); }, 5000));
    // No double click with the click before.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
  }
  // Where the edit's point is in the window.
  QPoint At(QPoint p) const { return edit->mapTo(&window, p); }
  QPoint Middle() const { return At(edit->rect().center()); }
  QWindow* Win() const { return window.windowHandle(); }
  void Click(Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(Win(), b, {}, Middle());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
  }

  QWidget window;
  QLineEdit* edit = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(SelectOnClickTest, TheEnteringClickSelectsAllAndLaterClicksPlaceTheCaret) {
  Click();
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText().toStdString(), edit->text().toStdString());
  Click();
  EXPECT_EQ(edit->selectedText().toStdString(), "");
  // Entered again from the other edit.
  other->setFocus(Qt::MouseFocusReason);
  Click();
  EXPECT_EQ(edit->selectedText().toStdString(), edit->text().toStdString());
}

// The focus that comes otherwise leaves the next click to place the caret:
// the keys (Qt selects all by itself on the Tab key), the program, another
// button's click.
TEST_F(SelectOnClickTest, OnlyTheLeftClickThatBringsTheFocusSelects) {
  struct Case {
    const char* how;
    std::function<void()> enter;
  } cases[] = {
      {"the Tab key", [this] { QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier); }},
      {"the program", [this] { edit->setFocus(Qt::OtherFocusReason); }},
      {"the right button", [this] { Click(Qt::RightButton); }},
      {"the middle button", [this] { Click(Qt::MiddleButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(test::PumpUntil([this] { return other->hasFocus(); }, 5000));
    c.enter();
    ASSERT_TRUE(test::PumpUntil([this] { return edit->hasFocus(); }, 5000));
    edit->deselect();
    Click();
    EXPECT_EQ(edit->selectedText().toStdString(), "");
  }
}

// The entering press dragged over part of the text selects that part; an
// entering double click selects its word.
TEST_F(SelectOnClickTest, ADragOrADoubleClickSelectsWhatItSelects) {
  // The middle of the text between characters n - 1 and n.
  auto between = [this](int n) {
    const int keep = edit->cursorPosition();
    edit->setCursorPosition(n);
    const QPoint p = At(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
    edit->setCursorPosition(keep);
    return p;
  };
  const QPoint from = between(1), to = between(5);
  ASSERT_GT(to.x() - from.x(), QApplication::startDragDistance());
  QTest::mousePress(Win(), Qt::LeftButton, {}, from);
  QTest::mouseMove(Win(), to);
  QTest::mouseRelease(Win(), Qt::LeftButton, {}, to);
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText().toStdString(), "2.5 ");

  other->setFocus(Qt::MouseFocusReason);
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseDClick(Win(), Qt::LeftButton, {}, between(6));
  EXPECT_EQ(edit->selectedText().toStdString(), "mm");
}

}  // namespace
}  // namespace tavi
