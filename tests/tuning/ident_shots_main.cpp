// Draws the tuning window's carrier-load page for docs/screenshots/ident.sh
// (not a test): identification chosen, the settings of the end-to-end
// test's 2 kg run and the results it identified on the simulator, shown
// through the page's own result display, into the folder named by
// TAVI_SHOTS_DIR.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>

#include "app/ToolLibs.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tuning/ident/ui/IdentPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

int main(int argc, char** argv) {
  // Has to exist before the font is read and the window is built.
  QApplication app(argc, argv);
  using namespace tavi;
  ToolLib lib(kRavEriZeviDesc);
  // The entries are copied into the table RavFns() returns, before the window is built. Either
  // step failing ends the run with 1.
  if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0 ||
      !FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &RavFns())) {
    std::fprintf(stderr, "libRavEriZevi.so did not load from %s\n", TAVI_RAV_DIR);
    return 1;
  }
  tune::FakeTuneAxis axes;
  QFont f9 = app.font();
  f9.setPointSize(9);
  SVozAzuTuningEnv env;
  env.axes = &axes;
  env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
  env.fileExists = [](const QString& p) { return QFile::exists(p); };
  env.modeManu = [] { return 0; };
  env.setModeManu = [](int) {};
  try {
    TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, f9, env);
    // The window lives on the stack, so Qt must not delete it when it closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // Comes before the page is shown and filled; the pointer is needed below to display the
    // results.
    TIdentPage* page = InstallIdentPage(&w);
    w.ShowPage(1);
    w.Ctrl<QRadioButton>(QStringLiteral("rdbMassTransportSystemIdentification"))->setChecked(true);
    const std::pair<const char*, const char*> texts[] = {
        {"edtMassTransportStartPosition", "10.00"}, {"edtMassTransportEndPosition", "110.00"},
        {"edtMassTransport_MassTransport", "2.000"}, {"edtMassTransportAcceleration", "0.30"},
        {"edtMassTransportDeceleration", "0.30"},   {"edtMassTransportVelocity", "200.00"}};
    // The texts are matched to their fields by object name, and a name without a line edit is
    // passed over.
    for (const auto& [name, text] : texts)
      if (auto* e = w.Ctrl<QLineEdit>(QString::fromLatin1(name))) e->setText(QString::fromLatin1(text));
    page->Results(QStringLiteral("0.000023531"), QStringLiteral("0.000158720"), QStringLiteral("0.015116"));
    w.show();
    // No event loop runs here, so the events waiting after show() are handled once by hand before
    // the window is grabbed.
    QApplication::processEvents();
    // Without TAVI_SHOTS_DIR the picture goes to the current folder. The folder is not created
    // here, so it must already exist.
    const QString path = qEnvironmentVariable("TAVI_SHOTS_DIR", QStringLiteral(".")) + QStringLiteral("/tuning-ident.png");
    if (!w.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  } catch (...) {
    std::fprintf(stderr, "the tuning window did not open\n");
    return 1;
  }
  return 0;
}
