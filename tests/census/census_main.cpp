// The census's own start: the windows on a 1280 x 800 screen, the smallest
// the program is made for. The offscreen platform's screen is 800 x 800
// unless a configuration file gives it another size; a display server
// (docs/screenshots/census.sh) gives its own.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/app/ProgramRun.h"

int main(int argc, char** argv) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen")
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + TAVI_CENSUS_SCREEN);
  QApplication app(argc, argv);
  tavi::test::UseProgramFont(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
