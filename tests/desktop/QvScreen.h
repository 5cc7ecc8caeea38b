#pragma once
// The second family's screen on the desktop: the program started as a new
// user starts it against a second-family controller holding an actuator
// setting, the screen opened from the tool bar (the axis chosen, the
// position password typed), once it has read its controller.
#include <gtest/gtest.h>

#include <QMdiSubWindow>

#include "position/qv/ui/EditPntQVForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/FrameDrag.h"

namespace tavi::test {

// The screen idle: no transfer and no motion.
inline bool QvIdle(TEditPntQVForm* f) { return f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0; }

// *out: the screen, or null after a fatal failure that says why.
inline void OpenQvScreen(DesktopProgram& p, TEditPntQVForm** out) {
  *out = nullptr;
  p.Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("EC00"),
           QStringLiteral("--actuator"), QStringLiteral("0,2,300")},
          1);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(p.w.get(), [&p] { return p.StartQuestionsAnswered(); }))
      << ::testing::PrintToString(p.user.met);
  p.user.Will(ChooseAxis(0));
  p.user.Will(PositionPassword());
  p.ClickTool("tbPnt");
  if (::testing::Test::HasFatalFailure()) return;
  TEditPntQVForm* f = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        f = ChildOf<TEditPntQVForm>(*p.w);
        return f && f->isVisible() && QvIdle(f) && f->Screen().Online;
      },
      60000))
      << ::testing::PrintToString(p.user.met);
  p.user.StepDone();
  ASSERT_TRUE(QuietInFront(p.w.get())) << ::testing::PrintToString(p.user.met);
  // What the controller's values ask of the face is fitted by the frame
  // after the read: the user goes on once the frame has taken it.
  QWidget* frame = f;
  while (frame && !qobject_cast<QMdiSubWindow*>(frame)) frame = frame->parentWidget();
  ASSERT_NE(frame, nullptr) << "the screen has no frame";
  ASSERT_TRUE(FrameSettled(static_cast<QMdiSubWindow*>(frame))) << "the frame keeps changing";
  *out = f;
}

}  // namespace tavi::test
