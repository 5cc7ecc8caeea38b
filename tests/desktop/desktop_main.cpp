// The desktop tests' own start: the program's font, on the X display that
// tests/support/run_under_wm.sh gives them (Xvfb managed by openbox). Run
// anywhere else (offscreen, as when CTest lists the cases) the program
// starts, and every case fails saying where it must run.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/app/ProgramRun.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tavi::test::UseProgramFont(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
