// Draws the cycle-time calculator for docs/screenshots/tact.sh (not a
// test): the plan page with three patterns and the result page of pattern 2.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>

#include "app/ToolLibs.h"
#include "common/MsgBox.h"
#include "tuning/tact/ui/TactTimeCalcForm.h"

using namespace tavi;
using namespace tavi::tact;

// Builds the calculator form without a controller or a tuning window, then drives it through its
// own grid, button and pattern list. The library's function table comes first, because reading the
// actuator database and making the starting record both go through it. A failure in any of these
// steps returns 1 before the form exists.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont font = app.font();
  font.setPointSize(9);
  ToolLib lib(kRavEriZeviDesc);
  static RavEriZeviFnTbl rav;
  if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0 ||
      !FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &rav)) {
    std::fprintf(stderr, "libRavEriZevi.so did not load\n");
    return 1;
  }
  char16_t name[64];
  rav.GetDfltNameFileAtrDatActuatorRavEriZevi(name, 64, 0, 0, 0);
  const std::u16string path = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/").toStdU16String() + name;
  if (rav.ReadFileAtrDatActuatorRavEriZevi(path.c_str()) != 0) return 1;
  // Boxes go to stderr and are answered Yes, so none waits for a user.
  SetMsgBoxHook([](const MsgBoxRequest& r) {
    std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
    return int(kIdYes);
  });
  SDatTactTimeCalc dat;
  if (!TactRecordOfModel(rav, 1, 0, 3, &dat)) return 1;
  STactEnv env;
  env.rav = &rav;
  env.makerMode = true;
  TTactTimeCalcForm w(nullptr, -1, 0, font, dat, env);
  w.show();
  const QStringList rows[3] = {
      {"5.000", "100.000", "120.00", "0.30", "0.30", "0.100", "0", "0", "0", "0.500"},
      {"5.000", "300.000", "100.00", "0.20", "0.25", "0.050", "0", "0", "1", "1.000"},
      {"2.000", "-150.000", "80.00", "0.30", "0.30", "0.100", "0", "1", "0", "0.250"}};
  // Item row 0 is the start row, so rows[0][0] lands in item (1, 1), the load of pattern 1.
  for (int p = 0; p < 3; ++p)
    for (int c = 0; c < 10; ++c) w.Grid()->item(p + 1, c + 1)->setText(rows[p][c]);
  const QString dir = qEnvironmentVariable("TAVI_SHOTS_DIR", ".");
  auto shot = [&](const char* file) {
    // Lets pending layout and paint events run before the grab.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    w.grab().save(dir + "/" + file);
  };
  shot("tact-plan.png");
  w.Button("Execute")->click();
  w.PatternList()->setCurrentIndex(1);
  // QComboBox emits activated only for a user's choice, so setCurrentIndex alone would not send
  // it.
  emit w.PatternList()->activated(1);
  shot("tact-result.png");
  return 0;
}
