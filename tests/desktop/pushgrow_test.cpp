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
// A frame the user has sized by dragging its border (larger, narrower,
// shorter) keeps that size through the same changes where what the screen
// shows fits in it, and grows where it does not: after each change it is
// as large as the user made it and, where the screen asks more, as large
// as the frame nobody sized was after the same change.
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

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "common/MdiChild.h"
#include "common/MsgText.h"
#include "position/qv/QvRules.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/FrameDrag.h"
#include "tests/desktop/QvScreen.h"
#include "tests/support/InSight.h"

namespace tavi::test {
namespace pushgrow_test {
namespace {

constexpr int kMsgSend = 1642;  // the manual-operation box's 転送

template <class Base>
class QvScreenOnTheDesktop : public OnTheDesktop<Base> {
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
  static void ClickBox(TEditPntQVForm* f, int side) {
    QCheckBox* box = f->PushBox(side);
    ASSERT_TRUE(box->isEnabled());
    const bool was = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_NE(box->isChecked(), was) << "the click did not reach the box";
  }
  static void ClickUnit(TEditPntQVForm* f) {
    QTest::mouseClick(f->findChild<QToolButton*>(QStringLiteral("btnChngUnit")), Qt::LeftButton);
  }
};

using QvPushOnTheDesktop = QvScreenOnTheDesktop<::testing::Test>;

TEST_F(QvPushOnTheDesktop, TheWindowShowsEveryFieldAfterEachChange) {
  TEditPntQVForm* f = nullptr;
  OpenQvScreen(*this, &f);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(f->PushBox(0)->isChecked() || f->PushBox(1)->isChecked());
  EXPECT_TRUE(AllInSight(f, "the opening"));
  const QSize opened = FrameOf(f)->size();
  ShotOfScreen(QStringLiteral("qv-push-none"));

  ClickBox(f, 1);
  EXPECT_TRUE(AllInSight(f, "ticking the outward push"));
  ShotOfScreen(QStringLiteral("qv-push-outward"));
  ClickUnit(f);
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
  ClickUnit(f);
  EXPECT_TRUE(AllInSight(f, "the unit switched back"));
  EXPECT_TRUE(FrameAsBefore(f, opened, "the unit switched back, no push"));
  ShotOfScreen(QStringLiteral("qv-push-none-again"));
}

// The user's drags, one after the other: where the frame is taken and how
// far the hand moves it (a move past the work area's edge goes as far as
// the edge).
struct SDrag {
  Grip grip;
  QPoint by;
};
struct SizedCase {
  const char* name;
  std::vector<SDrag> drags;
};

void PrintTo(const SizedCase& c, std::ostream* os) { *os << c.name; }

const SizedCase kSizedCases[] = {
    {"LargerByHand", {{Grip::Corner, QPoint(150, 100)}}},
    {"WiderThenShorter", {{Grip::Right, QPoint(150, 0)}, {Grip::Bottom, QPoint(0, -120)}}},
    {"TallerThenNarrower", {{Grip::Bottom, QPoint(0, 100)}, {Grip::Right, QPoint(-150, 0)}}},
};

// A change of what the screen shows, as the user makes it.
struct SChange {
  const char* name;
  int box;  // the push box clicked; -1: the unit switch
};
const SChange kChanges[] = {
    {"the unit switch", -1},           {"ticking the outward push", 1}, {"unticking the outward push", 1},
    {"ticking the return push", 0},    {"unticking the return push", 0}, {"the unit switched back", -1},
};

class QvSizedByHandOnTheDesktop : public QvScreenOnTheDesktop<::testing::TestWithParam<SizedCase>> {
 protected:
  // The change made, and taken by the screen and its frame.
  static void Make(TEditPntQVForm* f, const SChange& c) {
    if (c.box < 0)
      ClickUnit(f);
    else
      ClickBox(f, c.box);
    ASSERT_TRUE(FrameSettled(qobject_cast<QMdiSubWindow*>(FrameOf(f)))) << "the frame keeps changing";
  }
  static std::string SizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }
};

TEST_P(QvSizedByHandOnTheDesktop, TheFrameKeepsTheUsersSizeAndGrowsWhereTheScreenAsksMore) {
  const SizedCase& c = GetParam();
  TEditPntQVForm* f = nullptr;
  OpenQvScreen(*this, &f);
  if (HasFatalFailure()) return;
  auto* sub = qobject_cast<QMdiSubWindow*>(FrameOf(f));
  ASSERT_NE(sub, nullptr);
  ASSERT_FALSE(f->PushBox(0)->isChecked() || f->PushBox(1)->isChecked());
  EXPECT_TRUE(AllInSight(f, "the opening"));
  const QString shot = QStringLiteral("qv-sized-%1").arg(QString::fromLatin1(c.name));

  // The changes while nobody has sized the frame: the frame after each.
  std::vector<QSize> fitted;
  for (const SChange& change : kChanges) {
    Make(f, change);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(AllInSight(f, change.name)) << "before the frame was sized by hand";
    fitted.push_back(sub->size());
  }

  // The user drags the border.
  for (const SDrag& d : c.drags) {
    const QRect room = sub->mdiArea()->viewport()->rect();
    const QRect g = sub->geometry();
    const QPoint by(std::min(d.by.x(), room.right() - 2 - g.right()),
                    std::min(d.by.y(), room.bottom() - 2 - g.bottom()));
    ASSERT_FALSE(by.isNull()) << "no room to drag the frame";
    const QSize before = sub->size();
    ASSERT_TRUE(DragFrameBorder(sub, d.grip, by));
    ASSERT_TRUE(FrameSettled(sub));
    ASSERT_EQ(SizeText(sub->size()), SizeText(before + QSize(by.x(), by.y()))) << "the drag did not size the frame";
  }
  const QSize user = sub->size();
  ShotOfScreen(shot + QStringLiteral("-0-dragged"));

  for (size_t i = 0; i < std::size(kChanges); ++i) {
    Make(f, kChanges[i]);
    if (HasFatalFailure()) return;
    ShotOfScreen(shot + QStringLiteral("-%1").arg(i + 1));
    EXPECT_EQ(SizeText(sub->size()), SizeText(user.expandedTo(fitted[i])))
        << "after " << kChanges[i].name << ": the user made the frame " << SizeText(user)
        << ", the frame nobody sized was " << SizeText(fitted[i]);
    EXPECT_TRUE(AllInSight(f, kChanges[i].name)) << "the frame sized by hand";
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, QvSizedByHandOnTheDesktop, ::testing::ValuesIn(kSizedCases),
                         [](const ::testing::TestParamInfo<SizedCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace pushgrow_test
}  // namespace tavi::test
