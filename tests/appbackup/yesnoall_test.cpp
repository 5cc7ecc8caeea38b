// The five-button question as a window: each button answers with its ID,
// Escape cancels where the box offers Cancel and says No where it does not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/YesNoAllBox.h"
#include "common/MsgText.h"

namespace tavi {
namespace {

// Runs act on the box once it is shown; the box's answer.
int Answer(bool cancel, std::function<void(QMessageBox*)> act, QStringList* buttons = nullptr) {
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("caption"));
    EXPECT_EQ(box->text(), QStringLiteral("C:/x <y>\n?"));
    if (buttons)
      for (QAbstractButton* b : box->buttons()) buttons->push_back(b->text());
    act(box);
  });
  return ShowYesNoAllBox(nullptr, QStringLiteral("caption"), QStringLiteral("C:/x <y>\n?"), cancel);
}

void Click(QMessageBox* box, int msg) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == MsgText(msg)) return b->click();
  ADD_FAILURE() << "no button " << msg;
  box->reject();
}

TEST(YesNoAllBox, ButtonsAnswerWithTheirIds) {
  struct Case {
    int msg;
    int id;
  } cases[] = {{1531, kIdYes}, {1532, kIdNo}, {1533, kIdCancel}, {1534, kIdNoToAll}, {1535, kIdYesToAll}};
  for (const Case& c : cases) EXPECT_EQ(Answer(true, [&](QMessageBox* b) { Click(b, c.msg); }), c.id) << c.msg;

  QStringList with, without;
  Answer(true, [](QMessageBox* b) { b->reject(); }, &with);
  Answer(false, [](QMessageBox* b) { b->reject(); }, &without);
  EXPECT_EQ(with.size(), 5);
  EXPECT_TRUE(with.contains(MsgText(1533)));
  EXPECT_EQ(without.size(), 4);
  EXPECT_FALSE(without.contains(MsgText(1533)));
}

TEST(YesNoAllBox, EscapeCancelsOrSaysNo) {
  auto escape = [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); };
  EXPECT_EQ(Answer(true, escape), kIdCancel);
  EXPECT_EQ(Answer(false, escape), kIdNo);
}

}  // namespace
}  // namespace tavi
