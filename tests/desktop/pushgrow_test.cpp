// The second family's screen shows all it holds after each change of what
// it shows, on a desktop with a window manager (tests/support/run_under_wm.sh
// runs this program on Xvfb managed by openbox, at 1280 x 800 and, as a
// test of its own, at 1600 x 1000): the program started as a new user starts
// it against a second-family controller, the screen opened from the tool
// bar. A push box ticked brings the push force's field; the window grows to
// show it, and every field of both motions, 転送 and the transfer history's
// last column stay in sight without scrolling, inside the work area. So
// after the other box, the unit switch and with no push again, when the
// window is as large as it was when it showed the same.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <string>

#include "common/MdiChild.h"
#include "common/MsgText.h"
#include "position/qv/QvRules.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/QvScreen.h"
#include "tests/support/InSight.h"

namespace tavi::test {
namespace pushgrow_test {
namespace {

constexpr int kMsgSend = 1642;  // the manual-operation box's 転送

class QvPushOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  // What the user does not see of the screen: each control named that is
  // not wholly in sight, a scroll bar shown, the frame outside the work
  // area. Empty when everything is in sight.
  static std::string Unseen(TEditPntQVForm* f) {
    std::string out;
    const auto look = [&](const QWidget* w, const std::string& name) {
      if (!WhollyInSight(w)) out += " " + name;
    };
    for (int side : {1, 0}) {
      const std::string s = side == 1 ? "outward " : "return ";
      look(f->Field(kQvTagAcc, side), s + "acceleration");
      look(f->Field(kQvTagVel, side), s + "speed");
      look(f->Field(kQvTagDcl, side), s + "deceleration");
      look(f->PushBox(side), s + "push box");
      if (f->PushBox(side)->isChecked()) look(f->Field(kQvTagPush, side), s + "push force");
    }
    for (int field : {kQvPosBackward, kQvPosForward})
      look(f->Field(kQvTagPos, field), "end position " + std::to_string(field));
    if (f->PushBox(0)->isChecked() || f->PushBox(1)->isChecked())
      look(f->Field(kQvTagPos, kQvPosPush), "push start");
    QToolButton* send = nullptr;
    for (QToolButton* b : f->findChildren<QToolButton*>())
      if (b->text() == MsgText(kMsgSend) && b->isVisible()) send = b;
    look(send, "転送");
    QTableWidget* h = f->History();
    look(h, "history");
    if (h->viewport()->width() < h->horizontalHeader()->length()) out += " history's last column";
    for (QScrollArea* a : f->findChildren<QScrollArea*>())
      if (a->horizontalScrollBar()->isVisible() || a->verticalScrollBar()->isVisible()) out += " scroll bar";
    auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    if (!sub || !sub->mdiArea()) return out + " no frame";
    const QRect room = sub->mdiArea()->viewport()->rect();
    if (!room.contains(sub->geometry())) out += " frame outside the work area";
    return out;
  }
  // Waits until everything is in sight; the frame grows once the layouts
  // have taken the change.
  ::testing::AssertionResult AllInSight(TEditPntQVForm* f, const char* after) {
    if (WaitFor([&] { return Unseen(f).empty(); }, 5000)) return ::testing::AssertionSuccess();
    const QRect g = FrameOf(f)->geometry();
    auto* body = f->findChild<QWidget*>(QStringLiteral("body"));
    const QSize need = body ? body->sizeHint() : QSize();
    return ::testing::AssertionFailure() << "after " << after << " out of sight:" << Unseen(f) << " (frame "
                                         << g.width() << "x" << g.height() << ", the scrolling part's body needs "
                                         << need.width() << "x" << need.height() << ")";
  }
  // Waits until the frame is as large as it was when the screen showed the
  // same: it shrinks again with the fields gone.
  static ::testing::AssertionResult FrameAsBefore(TEditPntQVForm* f, QSize before, const char* after) {
    if (WaitFor([&] { return FrameOf(f)->size() == before; }, 5000)) return ::testing::AssertionSuccess();
    const QSize now = FrameOf(f)->size();
    return ::testing::AssertionFailure() << "after " << after << " the frame is " << now.width() << "x"
                                         << now.height() << ", as it showed the same it was " << before.width()
                                         << "x" << before.height();
  }
  void ClickBox(TEditPntQVForm* f, int side) {
    QCheckBox* box = f->PushBox(side);
    ASSERT_TRUE(box->isEnabled());
    const bool was = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_NE(box->isChecked(), was) << "the click did not reach the box";
  }
};

TEST_F(QvPushOnTheDesktop, TheWindowShowsEveryFieldAfterEachChange) {
  TEditPntQVForm* f = nullptr;
  OpenQvScreen(*this, &f);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(f->PushBox(0)->isChecked() || f->PushBox(1)->isChecked());
  EXPECT_TRUE(AllInSight(f, "the opening"));
  const QSize opened = FrameOf(f)->size();
  ShotOfScreen(QStringLiteral("qv-push-none"));

  QToolButton* unit = f->findChild<QToolButton*>(QStringLiteral("btnChngUnit"));
  ClickBox(f, 1);
  EXPECT_TRUE(AllInSight(f, "ticking the outward push"));
  ShotOfScreen(QStringLiteral("qv-push-outward"));
  QTest::mouseClick(unit, Qt::LeftButton);
  EXPECT_TRUE(AllInSight(f, "the unit switch"));
  ShotOfScreen(QStringLiteral("qv-push-outward-newton"));
  ClickBox(f, 1);
  EXPECT_TRUE(AllInSight(f, "unticking the outward push"));
  const QSize newtonNone = FrameOf(f)->size();
  ClickBox(f, 0);
  EXPECT_TRUE(AllInSight(f, "ticking the return push"));
  ShotOfScreen(QStringLiteral("qv-push-return"));
  ClickBox(f, 0);
  EXPECT_TRUE(AllInSight(f, "unticking the return push"));
  EXPECT_TRUE(FrameAsBefore(f, newtonNone, "unticking the return push"));
  QTest::mouseClick(unit, Qt::LeftButton);
  EXPECT_TRUE(AllInSight(f, "the unit switched back"));
  EXPECT_TRUE(FrameAsBefore(f, opened, "the unit switched back, no push"));
  ShotOfScreen(QStringLiteral("qv-push-none-again"));
}

}  // namespace
}  // namespace pushgrow_test
}  // namespace tavi::test
