#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include "common/MdiChild.h"
#include "tests/support/EventWait.h"

namespace tavi {
namespace {

// Handles events until done() holds; the deadline leaves room for a slow
// (sanitized, loaded) run.
bool Settle(const std::function<bool()>& done) { return test::PumpUntil(done, 10000); }

// A form that asks more height than the work area has.
QWidget* TallForm() {
  auto* form = new QWidget;
  form->setMinimumSize(100, 80);
  form->resize(300, 900);
  return form;
}

// A frame cut to the work area's height fills it still when the area
// grows afterwards (the main window laid out anew), up to the size its
// form asks; a frame the user made smaller than the area keeps its size.
TEST(MdiChildTest, CutFrameFollowsTheAreaAsItGrows) {
  QMdiArea area;
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.resize(700, 400);
  area.show();
  QCoreApplication::processEvents();
  QMdiSubWindow* cut = OpenMdiChild(&area, TallForm());
  QMdiSubWindow* small = OpenMdiChild(&area, TallForm());
  small->resize(small->width(), 200);
  small->move(350, 0);
  ASSERT_EQ(cut->height(), area.viewport()->height());

  area.resize(700, 403);
  EXPECT_TRUE(Settle([&] { return cut->height() == area.viewport()->height(); }));
  EXPECT_EQ(cut->y(), 0);
  EXPECT_EQ(small->height(), 200);

  // No taller than its form asks.
  area.resize(700, 2000);
  EXPECT_TRUE(Settle([&] { return cut->widget()->height() >= 900; }));
  EXPECT_LT(cut->height(), area.viewport()->height());
  EXPECT_EQ(small->height(), 200);
}

// A form that asks the size of its one part, which a test changes as a
// window's contents change; it tells its frame as a window does.
class CAskingForm {
 public:
  explicit CAskingForm(QSize asks) : form(new QWidget), part_(new QWidget(form)) {
    auto* lay = new QVBoxLayout(form);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(part_);
    part_->setMinimumSize(asks);
  }
  void Ask(QSize s) {
    part_->setMinimumSize(s);
    FitFrameToAsked(form);
  }
  QWidget* form;

 private:
  QWidget* part_;
};

struct SAreaFixture : ::testing::Test {
  SAreaFixture() {
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(1000, 700);
    area.show();
    QCoreApplication::processEvents();
  }
  static QSize Margins(const QMdiSubWindow* sub) {
    const QMargins m = sub->contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
  }
  QMdiArea area;
};

using MdiChildFrameTest = SAreaFixture;

// Size in the frame's window menu, then the arrow keys and Enter: the size
// the keys gave is the user's, and the frame is not made smaller than that
// when the form asks less one way, nor when it asks the size it asked
// before.
TEST_F(MdiChildFrameTest, SizeGivenWithTheKeysIsTheUsers) {
  CAskingForm f(QSize(300, 200));
  QMdiSubWindow* sub = OpenMdiChild(&area, f.form);
  const QSize opened = sub->size();
  QAction* size = nullptr;
  for (QAction* a : sub->systemMenu()->actions())
    if (a->text() == QCoreApplication::translate("QMdiSubWindow", "&Size")) size = a;
  ASSERT_NE(size, nullptr);
  size->trigger();
  ASSERT_EQ(QWidget::mouseGrabber(), sub) << "Size did not start";
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(sub, Qt::Key_Right);
    QTest::keyClick(sub, Qt::Key_Down);
  }
  QTest::keyClick(sub, Qt::Key_Return);
  ASSERT_EQ(sub->size(), opened + QSize(20, 20));
  const QSize keyed = sub->size();

  f.Ask(QSize(320, 150));  // wider, lower
  EXPECT_TRUE(Settle([&] { return sub->width() == 320 + Margins(sub).width(); }));
  EXPECT_EQ(sub->height(), keyed.height());
  f.Ask(QSize(300, 200));  // as it opened
  EXPECT_TRUE(Settle([&] { return sub->width() == keyed.width(); }));
  EXPECT_EQ(sub->size(), keyed);
}

// What the form asked while its frame was maximised is what the frame takes
// once restored, within the area; a frame the user sized keeps that size.
TEST_F(MdiChildFrameTest, RestoredFrameTakesWhatTheFormAskedMeanwhile) {
  CAskingForm f(QSize(300, 200));
  QMdiSubWindow* sub = OpenMdiChild(&area, f.form);
  sub->showMaximized();
  ASSERT_TRUE(Settle([&] { return sub->size() == area.viewport()->size(); }));
  f.Ask(QSize(500, 300));
  EXPECT_EQ(sub->size(), area.viewport()->size()) << "a maximised frame keeps the area";
  sub->showNormal();
  EXPECT_TRUE(Settle([&] { return sub->size() == QSize(500, 300) + Margins(sub); }));

  // Minimised low in the area while the form asked more than there is room
  // below: the frame takes it, moved up to stay inside.
  sub->move(400, 300);
  sub->showMinimized();
  f.Ask(QSize(550, 380));
  sub->showNormal();
  EXPECT_TRUE(Settle([&] {
    return sub->size() == QSize(550, 380) + Margins(sub) && area.viewport()->rect().contains(sub->geometry());
  })) << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
}

// The frames as the main window's tile and cascade leave them keep those
// sizes as the user's: wholly inside the area, and no smaller when their
// forms ask less.
TEST_F(MdiChildFrameTest, ArrangedFramesKeepTheirSizesAsTheUsers) {
  CAskingForm a(QSize(300, 200)), b(QSize(250, 150));
  QMdiSubWindow* left = OpenMdiChild(&area, a.form);
  QMdiSubWindow* right = OpenMdiChild(&area, b.form);
  // Side by side, as the tile leaves them; the right one sticks out below.
  left->setGeometry(0, 0, 500, 700);
  right->setGeometry(500, 100, 500, 700);
  KeepArrangedSizes(&area);
  EXPECT_TRUE(area.viewport()->rect().contains(right->geometry()));
  EXPECT_EQ(right->size(), QSize(500, 700));
  a.Ask(QSize(320, 150));
  b.Ask(QSize(200, 100));
  EXPECT_TRUE(Settle([&] { return left->width() == 500 && left->height() == 700; }));
  EXPECT_EQ(right->size(), QSize(500, 700));
}

}  // namespace
}  // namespace tavi
