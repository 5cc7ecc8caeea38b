// The wait that pumps events for a synchronous call: it ends when its
// condition holds, at its deadline, when its axis drops and when its window
// is closed meanwhile, and the caller goes on in each case.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "data/AxisData.h"
#include "link/NestedWait.h"

namespace tavi {
namespace {

// The tests share this axis through the global axis state, so each one must find it on line at its
// start and leave it off line at its end.
constexpr int kAxis = 3;

// Brings the axis on line before each test, because a wait for an axis that is off line ends at
// once and would reach neither its condition nor its deadline.
class NestedWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAxisCnct(kAxis, 1); }
  void TearDown() override { SetAxisCnct(kAxis, 0); }
};

TEST_F(NestedWaitTest, EndsDoneWhenTheConditionHoldsAndPollsMeanwhile) {
  bool ready = false;
  int polls = 0;
  // The timer fires in this thread's event loop, so the flag can change only if the wait pumps
  // events; a wait that merely blocked would end stalled after 5000 ms.
  QTimer::singleShot(60, [&] { ready = true; });
  SNestedWait how;
  how.axis = kAxis;
  how.deadlineMs = 5000;
  how.poll = [&] { ++polls; };
  EXPECT_EQ(WaitNested(how, [&] { return ready; }), ESeq::kDone);
  EXPECT_GT(polls, 0);
}

TEST_F(NestedWaitTest, EndsStalledAtItsDeadline) {
  SNestedWait how;
  how.axis = kAxis;
  how.deadlineMs = 150;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(WaitNested(how, [] { return false; }), ESeq::kStalled);
  EXPECT_GE(clock.elapsed(), 150);
  EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(NestedWaitTest, EndsLostWhenItsAxisDropsLongBeforeTheDeadline) {
  SNestedWait how;
  how.axis = kAxis;
  how.deadlineMs = 30000;
  QTimer::singleShot(50, [] { SetAxisCnct(kAxis, 0); });
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(WaitNested(how, [] { return false; }), ESeq::kLost);
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(NestedWaitTest, AnAxisOffLineAtTheStartEndsLostWithoutWaiting) {
  SetAxisCnct(kAxis, 0);
  SNestedWait how;
  how.axis = kAxis;
  // The condition holds from the start and the result is still kLost: the state of the axis counts
  // before the condition.
  EXPECT_EQ(WaitNested(how, [] { return true; }), ESeq::kLost);
}

TEST_F(NestedWaitTest, WithoutAnAxisNoAxisEndsIt) {
  SNestedWait how;
  how.axis = -1;
  how.deadlineMs = 5000;
  bool ready = false;
  QTimer::singleShot(50, [&] { ready = true; });
  EXPECT_EQ(WaitNested(how, [&] { return ready; }), ESeq::kDone);
}

TEST_F(NestedWaitTest, AWindowClosedWhileWaitingEndsTheWaitStoppedAndTheCallerGoesOn) {
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  // Turns null once the window is deleted, which WA_DeleteOnClose brings about after close(); the
  // raw pointer must not be used after the wait.
  QPointer<QWidget> alive(window);
  SNestedWait how;
  how.axis = kAxis;
  how.deadlineMs = 30000;
  how.guard = window;
  int looks = 0;
  QTimer::singleShot(50, window, [window] { window->close(); });
  QElapsedTimer clock;
  clock.start();
  const ESeq r = WaitNested(how, [&] {
    ++looks;
    return false;
  });
  EXPECT_EQ(r, ESeq::kStopped);
  EXPECT_TRUE(alive.isNull());
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_GT(looks, 0);
}

}  // namespace
}  // namespace tavi
