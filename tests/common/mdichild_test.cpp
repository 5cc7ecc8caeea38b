#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <functional>
#include <QWidget>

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

}  // namespace
}  // namespace tavi
